#!/usr/bin/env bash
# A program written for gettext (examples/shelf: gnulib's gettext.h, _(),
# an N_() table looked up by variable, ngettext, pgettext, npgettext, a
# --help of over 250 bytes), built two ways from one source tree: on
# gettext, its PO files compiled by msgfmt; and on the reader's gettext
# interface, its compile line the same but for the include folder and the
# libraries (pkg-config morvelc-gettext, and the table of its msgids that
# morvelc-check --texts writes, in a library of its own), the catalogue
# attached. Both print the same, byte for byte, for every run, in every
# language it carries, under LANG and under each LANGUAGE, plurals at
# 0, 1, 2, 5, 11, 21 and 101. The build is -Wall -Wextra -Werror, and the
# program defines none of gettext's names.
. "$(dirname "$0")/common.sh"
for tool in msgfmt xgettext cc localedef; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH
cp -r "$root/examples/shelf" "$scratch/shelf"
cd "$scratch/shelf"

# The translators' files stay theirs: the template is xgettext's of the
# unchanged code, and the blocks are made from the PO files as they are.
xgettext --from-code=UTF-8 -k_ -kN_ -kpgettext:1c,2 -knpgettext:1c,2,3 --add-comments=xgettext \
  --package-name=shelf --msgid-bugs-address=shelf@example.org -o shelf.pot shelf.c
grep -q 'msgid "Shelves are counted from the door."' shelf.pot || fail "xgettext found no N_() text"
mkdir -p NLS
morvelc-po --ids NLS/ids.txt reference -o NLS/SHELF.EN shelf.pot >/dev/null
languages=(de fr pl)
for language in "${languages[@]}"; do
  upper=$(echo "$language" | tr a-z A-Z)
  morvelc-po --reference NLS/SHELF.EN import -o "NLS/SHELF.$upper" "po/$language.po" >/dev/null
  mkdir -p "locale/$language/LC_MESSAGES"
  msgfmt -c -o "locale/$language/LC_MESSAGES/shelf.mo" "po/$language.po"
done
morvelc-check --texts shelf_texts.c --domain shelf NLS/SHELF.EN NLS/SHELF.DE NLS/SHELF.FR NLS/SHELF.PL >/dev/null \
  || fail "morvelc-check --texts failed"
cc -Wall -Wextra -Werror -c shelf_texts.c $(pkg-config --cflags morvelc) -o shelf_texts.o
ar rcs libshelf_texts.a shelf_texts.o

flags=(-Wall -Wextra -Werror -DENABLE_NLS=1 "-DLOCALEDIR=\"$scratch/shelf/locale\"")
cc "${flags[@]}" shelf.c -o shelf-gettext
# shellcheck disable=SC2046
cc "${flags[@]}" $(pkg-config --cflags morvelc-gettext) shelf.c $(pkg-config --libs --static morvelc-gettext) \
  -L. -lshelf_texts -o shelf.bare
morvelc-attach --reference NLS/SHELF.EN -o shelf shelf.bare NLS/SHELF.DE NLS/SHELF.FR NLS/SHELF.PL >/dev/null

# None of gettext's names is the program's own: the C library keeps them.
defined=$(nm shelf | awk '$2 ~ /^[TtWwDdBb]$/ {print $3}' |
  grep -xE 'gettext|dgettext|dcgettext|ngettext|dngettext|dcngettext|textdomain|bindtextdomain|bind_textdomain_codeset' || true)
[ -z "$defined" ] || fail "the program defines $defined"

shelf_locales
same_as_shelf_gettext ./shelf ./shelf-gettext
# Spelled out: the N_() table and the plural forms, in Polish.
out=$(env -i LOCPATH="$locales" LANG=pl_PL.UTF-8 ./shelf --count 22)
[ "$out" = "$(printf '22 książki\n22 półki')" ] || fail "Polish counts 22 as: $out"
out=$(env -i LOCPATH="$locales" LANG=de_DE.UTF-8 ./shelf poetry)
case $out in "Lyrik        Verse jeder Zeit, von den Balladen an"*) ;; *) fail "German shows: $out" ;; esac
echo "the reader's gettext interface printed what gettext printed in $compared runs"

# Another domain than the program's own goes to the C library's gettext,
# its folder bound through the interface; textdomain, bindtextdomain and
# bind_textdomain_codeset answer as gettext's; a category other than
# LC_MESSAGES gives the msgid. The same program on gettext prints the same.
cat > other.c <<'C'
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
int main(void)
{
    const char *codeset;
    setlocale(LC_ALL, "");
    printf("%s\n", textdomain(NULL));
    printf("%s\n", textdomain("shelf"));
    printf("%s\n", bindtextdomain("shelf", LOCALEDIR));
    printf("%s\n", bindtextdomain("other", LOCALEDIR));
    printf("%s\n", bindtextdomain("third", "/nowhere/else"));
    printf("%s %s\n", bindtextdomain("shelf", NULL), bindtextdomain("third", NULL));
    printf("%s %s\n", bindtextdomain(NULL, "/x") ? "bound" : "(null)", bindtextdomain("", "/x") ? "bound" : "(null)");
    codeset = bind_textdomain_codeset("shelf", NULL);
    printf("%s\n", codeset ? codeset : "(none)");
    printf("%s\n", bind_textdomain_codeset("shelf", "UTF-8"));
    printf("%s\n", gettext("every shelf"));
    printf("%s\n", dgettext("other", "Hello from another domain"));
    printf(dngettext("other", "%d apple\n", "%d apples\n", 3), 3);
    printf("%s\n", dcgettext("shelf", "every shelf", LC_TIME));
    printf("%s\n", dgettext("shelf", "An empty shelf is shown as empty."));
    return 0;
}
C
cat > other.po <<'PO'
msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n != 1);\n"

msgid "Hello from another domain"
msgstr "Hallo aus einer anderen Domäne"

#, c-format
msgid "%d apple\n"
msgid_plural "%d apples\n"
msgstr[0] "%d Apfel\n"
msgstr[1] "%d Äpfel\n"
PO
msgfmt -o locale/de/LC_MESSAGES/other.mo other.po
cc "${flags[@]}" other.c -o other-gettext
# shellcheck disable=SC2046
cc "${flags[@]}" $(pkg-config --cflags morvelc-gettext) other.c $(pkg-config --libs --static morvelc-gettext) \
  -L. -lshelf_texts -o other.bare
morvelc-attach --reference NLS/SHELF.EN -o other other.bare NLS/SHELF.DE NLS/SHELF.FR NLS/SHELF.PL >/dev/null 2>&1
ours=$(env -i LOCPATH="$locales" LANG=de_DE.UTF-8 ./other)
theirs=$(env -i LOCPATH="$locales" LANG=de_DE.UTF-8 ./other-gettext)
[ "$ours" = "$theirs" ] || { diff <(echo "$theirs") <(echo "$ours"); fail "another domain: the reader's (>) is not gettext's (<)"; }
case $ours in *"Hallo aus einer anderen Domäne"*"3 Äpfel"*) ;; *) fail "another domain was not the C library's: $ours" ;; esac
echo "another domain, the bindings and a category other than LC_MESSAGES: as gettext answers"
