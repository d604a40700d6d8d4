#!/usr/bin/env bash
# Installs the project into a scratch prefix, then builds a program of another
# project against it: find_package, the reader library and morvelc_attach. A
# source with a bad line must fail that build, naming the line.
. "$(dirname "$0")/common.sh"
install_project

"$prefix/bin/morvelc" "$prefix/bin/morvelc" INFO | grep -q "3 languages supported" ||
  fail "the installed tool lost its catalogue"
test -f "$prefix/include/morvelc/nls.h"
# Each page where man looks for it, a function's name finding the reader's.
for page in morvelc morvelc-check morvelc-po morvelc_nls nls_format nls_load_program nls_plural; do
  MANPATH="$prefix/share/man" man -w "$page" >/dev/null || fail "man finds no page for $page"
done
MANPATH="$prefix/share/man" man -P cat nls_plural 2>/dev/null | grep -q "MORVELC_NLS(3)" ||
  fail "man nls_plural does not show the reader's page"

cmake -S "$here" -B "$scratch/good" -DCMAKE_PREFIX_PATH="$prefix" -DSOURCES="$here/CONSUMER.DE" >/dev/null
cmake --build "$scratch/good" >/dev/null
speaks "$scratch/good/consumer" de "1 Paket gefunden"
speaks "$scratch/good/consumer" en_US "1 packages found"

cmake -S "$here" -B "$scratch/bad" -DCMAKE_PREFIX_PATH="$prefix" -DSOURCES="$here/BROKEN.ES" >/dev/null
if cmake --build "$scratch/bad" >"$scratch/bad.log" 2>&1; then
  fail "a source with a bad line did not fail the build"
fi
grep -q "BROKEN.ES:2: error: not a message line (missing 'num, num :'): this line is no message" "$scratch/bad.log" ||
  { cat "$scratch/bad.log"; exit 1; }

# The example program with one translation whose conversions are swapped:
# the checker stops the build and names the file and the line.
example=$root/examples/hello
sed 's/^1,0:.*/1,0:%.2f Euro kosten %d Äpfel\\n/' "$example/NLS/HELLO.DE" > "$scratch/HELLO.DE"
cmake -S "$here" -B "$scratch/swapped" -DCMAKE_PREFIX_PATH="$prefix" -DMAIN="$example/hello.c" \
  -DSOURCES="$scratch/HELLO.DE;$example/NLS/HELLO.FR" -DREFERENCE="$example/NLS/HELLO.EN" \
  -DHEADER=hello_messages.h -DPREFIX=HELLO >/dev/null
if cmake --build "$scratch/swapped" >"$scratch/swapped.log" 2>&1; then
  fail "a translation with swapped conversions did not fail the build"
fi
grep -q "HELLO.DE:5: error: message 1,0: takes (double, int), the reference (.*HELLO.EN:11) (int, double)" \
  "$scratch/swapped.log" || { cat "$scratch/swapped.log"; exit 1; }

echo "package test passed"
