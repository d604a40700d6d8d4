#!/usr/bin/env bash
# The README's move of a gettext program (examples/tally): its commands run
# as they stand there against the installed package, in a copy of the
# example without its NLS/ folder. They must write the example's NLS/ files
# again byte for byte and say what the README shows; then the program as it
# was, built with gettext from the same PO files, and the moved one print
# the same, message for message, under each LANGUAGE both read alike.
. "$(dirname "$0")/common.sh"
for tool in msgfmt cc; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig PATH=$prefix/bin:$PATH

# The README section's blocks: the commands, then what they say (the tools'
# findings, then the program's output).
blocks() {
  awk -v want="$1" '/^### A gettext program, moved/ { section = 1; next }
    section && /^##/ { exit }
    section && /^```/ { if (inside) { inside = 0; n++ } else inside = 1; next }
    inside && n == want { print }' "$root/README.md"
}
blocks 0 > "$scratch/commands.sh"
{ blocks 1; blocks 2; } > "$scratch/said.expected"
[ -s "$scratch/commands.sh" ] && [ -n "$(blocks 2)" ] || fail "the README has no gettext move"

mkdir -p "$scratch/examples"
cp -r "$root/examples/tally" "$scratch/examples/"
example=$scratch/examples/tally
rm -rf "$example/NLS" "$example/tally_messages.h"
(cd "$scratch" && bash -e commands.sh) >"$scratch/said" 2>&1 || { cat "$scratch/said"; fail "the README's commands failed"; }
diff -u "$scratch/said.expected" "$scratch/said" || fail "the commands said other things than the README shows"
for file in ids.txt TALLY.EN TALLY.DE TALLY.PL; do
  diff -u "$root/examples/tally/NLS/$file" "$example/NLS/$file" || fail "NLS/$file is not what the commands make"
done

# The program as it was, with its PO files compiled as gettext has them.
for language in de pl; do
  mkdir -p "$scratch/locale/$language/LC_MESSAGES"
  msgfmt -c -o "$scratch/locale/$language/LC_MESSAGES/tally.mo" "$example/po/$language.po"
done
cc -DLOCALEDIR="\"$scratch/locale\"" -o "$example/tally-gettext" "$example/tally-gettext.c"

# Files of 1, 2 and 5 lines (the last without its newline), an empty one, a
# missing one, and 22 in all: each message, each plural form.
cd "$example"
printf 'a\n' > one; printf 'a\nb\n' > two; printf '1\n2\n3\n4\n5' > five; : > empty
many=()
for i in $(seq 1 22); do printf '%s\n' "$i" > "n$i"; many+=("n$i"); done
runs=("" "one" "one two" "one two five empty missing" "${many[*]}" "--help")
# LANGUAGE counts under a locale that is not C (nor C.UTF-8): one made
# into a scratch folder, as both programs find it.
locales=$scratch/locales
mkdir -p "$locales"
if ! localedef -i en_US -f UTF-8 "$locales/en_US.UTF-8" 2>/dev/null; then
  echo "skipped: localedef cannot make en_US.UTF-8 here"
  exit 77
fi
english="LOCPATH=$locales LC_ALL=en_US.UTF-8"
environments=("$english LANGUAGE=de" "$english LANGUAGE=pl" "$english LANGUAGE=fr:de"
              "$english LANGUAGE=fr" "$english" "")
# Where the machine has the locales, LANG alone too.
for locale in de_DE pl_PL; do
  locale -a 2>/dev/null | grep -qix "$locale.utf-\?8" && environments+=("LANG=$locale.UTF-8")
done
compared=0
for environment in "${environments[@]}"; do
  for arguments in "${runs[@]}"; do
    for program in tally-gettext tally; do
      # shellcheck disable=SC2086
      env -i PATH=/usr/bin:/bin $environment "./$program" $arguments >"$scratch/$program.out" 2>"$scratch/$program.err" &&
        status=0 || status=$?
      echo "status $status" >>"$scratch/$program.out"
    done
    for stream in out err; do
      diff -u "$scratch/tally-gettext.$stream" "$scratch/tally.$stream" ||
        fail "under '$environment' with '$arguments' the moved program's standard $stream differs"
    done
    compared=$((compared + 1))
  done
done
# Both spoke the translations, not English alone.
# shellcheck disable=SC2086
env -i $english LANGUAGE=pl ./tally one two five "${many[@]:0:2}" | grep -qx "policzono 5 plików" ||
  fail "the moved program did not speak Polish"
# shellcheck disable=SC2086
env -i $english LANGUAGE=de ./tally-gettext one | grep -qx "Summe  *2" || fail "the gettext program did not speak German"
# The --help text, 1,654 bytes in German, whole.
# shellcheck disable=SC2086
[ "$(env -i $english LANGUAGE=de ./tally --help | sed -n '1p;$p')" = "Aufruf: tally DATEI...
der Text, den Sie gerade lesen, so kurz wie das Programm." ] || fail "the moved program's --help is not the German one"
echo "the gettext program and the moved one printed the same in $compared runs"
