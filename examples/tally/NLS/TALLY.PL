# From po/pl.po by morvelc-po: fuzzy and untranslated entries are left out
# @po # Polish translation of tally.
# @po # This file is distributed under the same license as the tally package.
# @po # Piotr Przykład <piotr@example.org>, 2026.
# @po #
# @po Project-Id-Version: tally
# @po Report-Msgid-Bugs-To: tally@example.org
# @po POT-Creation-Date: 2026-12-25 08:05+0000
# @po PO-Revision-Date: 2026-12-25 09:40+0100
# @po Last-Translator: Piotr Przykład <piotr@example.org>
# @po Language-Team: Polish <pl@example.org>
# @po Language: pl
# @po MIME-Version: 1.0
# @po Content-Type: text/plain; charset=UTF-8
# @po Content-Transfer-Encoding: 8bit
# @po Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);

255,255:nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);
# @from a05daf85
1,0:Użycie: %s PLIK...\nLiczy wiersze i bajty każdego PLIKU i wypisuje ich sumę.\n\nWiersz to to, co kończy się znakiem nowego wiersza; ostatni wiersz bez\nniego też się liczy. Pusty PLIK jest pokazany jako pusty; PLIK, którego\nnie da się otworzyć, jest wymieniony na standardowym wyjściu błędów,\na kod wyjścia wynosi wtedy 1.\n\nKolumny:\n  Plik     nazwa, jak podano\n  Wiersze  wiersze pliku\n  Bajty    bajty pliku\n  Total    bajty wszystkich plików razem\n\nOpcje:\n
#+  --help   wyświetla tę pomoc i kończy\n
#+\n
#+Kod wyjścia:\n
#+  0  jeśli każdy PLIK został policzony,\n
#+  1  jeśli jakiegoś PLIKU nie dało się otworzyć,\n
#+  2  jeśli nie podano żadnego PLIKU.\n
#+\n
#+Przykłady:\n
#+  tally notatki.txt   Liczy wiersze i bajty pliku notatki.txt.\n
#+  tally *.c *.h       Liczy każde źródło i nagłówek C oraz ich sumę.\n
#+  tally /dev/null     Pusty plik: pokazany jako pusty, jego suma 0.\n
#+\n
#+Pliki podane dwa razy są liczone dwa razy. PLIK o nazwie - to plik o tej\n
#+nazwie, a nie standardowe wejście: tally w ogóle nie czyta standardowego\n
#+wejścia, aby suma nigdy nie czekała na terminal. Liczone są bajty, nie\n
#+znaki: litera z dwóch bajtów w UTF-8 liczy się za dwie, jak należy.\n
#+\n
#+Każdy PLIK jest czytany raz, od początku do końca, w trybie binarnym, tak\n
#+że plik z końcami wierszy CR LF liczy każde CR jako bajt swojego wiersza.\n
#+Do żadnego PLIKU nic nie jest zapisywane i nic nie jest zachowywane między\n
#+dwoma uruchomieniami: suma to suma podanych plików, nic więcej. Błędy\n
#+prosimy zgłaszać na tally@example.org; podręcznikiem tej wersji jest\n
#+tekst, który właśnie czytasz, krótki jak sam program.\n
# @from 0febf0da usage: tally FILE...\n
1,1:użycie: tally PLIK...\n
# @from 2b183663 File
1,2:Plik
# @from 8a1a00dc Lines
1,3:Wiersze
# @from 37ac52a4 Bytes
1,4:Bajty
# @from 3223e9b4 tally: can't open %s: %s\n
1,5:tally: nie można otworzyć %s: %s\n
# @from 18a7beee empty
1,6:pusty
# @from f14ec8ec %d file counted\n
1,8:policzono %d plik\n
1,9:policzono %d pliki\n
1,10:policzono %d plików\n
# @from c81f002d %ld bytes in all\n
1,14:łącznie bajtów: %ld\n
# @text
# @from 9ca5497e Each file counted 100%, its last line too.
1,15:Każdy plik policzony w 100%, także jego ostatni wiersz.

# The fuzzy and obsolete entries of po/pl.po, kept for the PO file: never compiled
# @po # Razem or Suma? Left for review.
# @po #: tally-gettext.c:94
# @po #, fuzzy
# @po msgctxt "row"
# @po msgid "Total"
# @po msgstr "Razem"

