#!/usr/bin/env bash
# Installs the project into a scratch prefix, then builds a program of another
# project against it: find_package, the reader library and morvelc_attach. A
# source with a bad line must fail that build, naming the line.
set -euo pipefail
build=$1 source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

"$scratch/prefix/bin/morvelc" "$scratch/prefix/bin/morvelc" INFO | grep -q "3 languages supported" ||
  { echo "the installed tool lost its catalogue"; exit 1; }
test -f "$scratch/prefix/share/man/man1/morvelc.1"

cmake -S "$source" -B "$scratch/good" -DCMAKE_PREFIX_PATH="$scratch/prefix" -DSOURCES="$source/CONSUMER.DE" >/dev/null
cmake --build "$scratch/good" >/dev/null
out=$(env LANG=de "$scratch/good/consumer")
[ "$out" = "1 Paket gefunden" ] || { echo "consumer said: $out"; exit 1; }
out=$(env LANG=en_US "$scratch/good/consumer")
[ "$out" = "1 packages found" ] || { echo "consumer said: $out"; exit 1; }

cmake -S "$source" -B "$scratch/bad" -DCMAKE_PREFIX_PATH="$scratch/prefix" -DSOURCES="$source/BROKEN.ES" >/dev/null
if cmake --build "$scratch/bad" >"$scratch/bad.log" 2>&1; then
  echo "a source with a bad line did not fail the build"; exit 1
fi
grep -q "BROKEN.ES:2: error: not a message line (missing 'num, num :'): this line is no message" "$scratch/bad.log" ||
  { cat "$scratch/bad.log"; exit 1; }

# The example program with one translation whose conversions are swapped:
# the checker stops the build and names the file and the line.
example=$source/../../examples/hello
sed 's/^1,0:.*/1,0:%.2f Euro kosten %d Äpfel\\n/' "$example/NLS/HELLO.DE" > "$scratch/HELLO.DE"
cmake -S "$source" -B "$scratch/swapped" -DCMAKE_PREFIX_PATH="$scratch/prefix" -DMAIN="$example/hello.cpp" \
  -DSOURCES="$scratch/HELLO.DE;$example/NLS/HELLO.FR" -DREFERENCE="$example/NLS/HELLO.EN" >/dev/null
if cmake --build "$scratch/swapped" >"$scratch/swapped.log" 2>&1; then
  echo "a translation with swapped conversions did not fail the build"; exit 1
fi
grep -q "HELLO.DE:5: error: message 1,0: takes (double, int), the reference (.*HELLO.EN:5) (int, double)" \
  "$scratch/swapped.log" || { cat "$scratch/swapped.log"; exit 1; }
echo "package test passed"
