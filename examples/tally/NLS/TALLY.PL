# From po/pl.po by morvelc-po: fuzzy and untranslated entries are left out
255,255:nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);
# @from 0febf0da usage: tally FILE...\n
1,0:użycie: tally PLIK...\n
# @from 2b183663 File
1,1:Plik
# @from 8a1a00dc Lines
1,2:Wiersze
# @from 37ac52a4 Bytes
1,3:Bajty
# @from 3223e9b4 tally: can't open %s: %s\n
1,4:tally: nie można otworzyć %s: %s\n
# @from 18a7beee empty
1,5:pusty
# @from f14ec8ec %d file counted\n
1,7:policzono %d plik\n
1,8:policzono %d pliki\n
1,9:policzono %d plików\n
# @from c81f002d %ld bytes in all\n
1,13:łącznie bajtów: %ld\n
# @text
# @from 9ca5497e Each file counted 100%, its last line too.
1,14:Każdy plik policzony w 100%, także jego ostatni wiersz.
