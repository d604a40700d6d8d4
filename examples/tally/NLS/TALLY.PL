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

# The fuzzy and obsolete entries of po/pl.po, kept for the PO file: never compiled
# @po # Razem or Suma? Left for review.
# @po #: tally-gettext.c:53
# @po #, fuzzy
# @po msgctxt "row"
# @po msgid "Total"
# @po msgstr "Razem"

