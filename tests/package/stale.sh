#!/usr/bin/env bash
# The whole story of a changed default, in the example: its translations
# marked, the reference's greeting changed; the build warns that DE and FR
# are stale for it and the program shows the new English text (the rest in
# German); morvelc-po export gives a fuzzy entry with the previous msgid,
# and msgmerge keeps it fuzzy; the translator's new text imported, the next
# build shows it in German, with no warning for German.
. "$(dirname "$0")/common.sh"
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH
example=$root/examples/hello
work=$scratch/hello
mkdir -p "$work"
cp -r "$example/NLS" "$example/hello.c" "$work/"
cd "$work"
build() {
  morvelc-check --header hello_messages.h --prefix HELLO NLS/HELLO.EN >/dev/null
  cc $(pkg-config --cflags morvelc) -o hello.bare hello.c $(pkg-config --libs morvelc)
  morvelc-attach --reference NLS/HELLO.EN -o hello hello.bare NLS/HELLO.DE NLS/HELLO.FR 2>build.log
}
# The translators' sources as they stand, marked with the texts they translate.
morvelc-check --mark NLS/HELLO.EN NLS/HELLO.DE NLS/HELLO.FR
build
[ ! -s build.log ] || { cat build.log; fail "a marked build warned"; }
[ "$(env LANG=de ./hello | head -1)" = "hallo, Welt" ] || fail "the marked build does not speak German"

# The author changes a default.
sed -i 's/^0,0:hello, world\\n$/0,0:hello, wide world\\n/' NLS/HELLO.EN
grep -q '^0,0:hello, wide world\\n$' NLS/HELLO.EN || fail "the reference was not changed"
build
for language in DE FR; do
  grep -q "NLS/HELLO.$language:[0-9]*: warning: message 0,0: the reference text changed since this was translated (NLS/HELLO.EN:4): the default is shown" build.log ||
    { cat build.log; fail "no stale warning for $language"; }
done
out=$(env LANG=de ./hello)
[ "$(sed -n 1p <<<"$out")" = "hello, wide world" ] || fail "the stale greeting was shown: $out"
[ "$(sed -n 2p <<<"$out")" = "dieses Programm spricht Deutsch" ] || fail "the rest is not German: $out"

# The translator's road: export, msgmerge with the new template, a new text.
morvelc-po export NLS/HELLO.EN NLS/HELLO.DE -o de.po
morvelc-po template NLS/HELLO.EN -o hello.pot
python3 - de.po <<'PY' || fail "the export has no fuzzy entry with the previous msgid"
import sys
entry = open(sys.argv[1]).read().split('msgctxt "0,0"')[0].rsplit('\n\n', 1)[-1]
sys.exit(0 if '\n#, fuzzy\n' in entry and '#| msgid "hello, world\\n"' in entry else 1)
PY
msgmerge --quiet -o merged.po de.po hello.pot
msgattrib --only-fuzzy merged.po | grep -q 'msgctxt "0,0"' || fail "msgmerge did not keep the entry fuzzy"
python3 - merged.po <<'PY'
import sys
text = open(sys.argv[1]).read()
head, rest = text.split('msgctxt "0,0"', 1)
entry_start = head.rfind('\n\n') + 2
entry = head[entry_start:].replace('#, fuzzy\n', '')
entry = '\n'.join(line for line in entry.split('\n') if not line.startswith('#|'))
rest = rest.replace('msgstr "hallo, Welt\\n"', 'msgstr "hallo, weite Welt\\n"', 1)
open(sys.argv[1], 'w').write(head[:entry_start] + entry + 'msgctxt "0,0"' + rest)
PY
morvelc-po import merged.po -o NLS/HELLO.DE 2>import.log || { cat import.log; fail "the import failed"; }
build
grep -q "NLS/HELLO.DE" build.log && { cat build.log; fail "German still warned after the new translation"; }
grep -q "NLS/HELLO.FR:[0-9]*: warning: message 0,0: the reference text changed" build.log || fail "French is no longer stale"
[ "$(env LANG=de ./hello | head -1)" = "hallo, weite Welt" ] || fail "the new translation is not shown"
echo "the story of a changed default passed"
