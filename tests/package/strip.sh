#!/usr/bin/env bash
# Stripped installs keep their catalogue: the project's own tool and the
# example, each installed with `cmake --install --strip`. The check that a
# packager runs after any strip fails on a plainly stripped copy and passes
# once the catalogue is attached again.
. "$(dirname "$0")/common.sh"
install_project --strip
speaks "$prefix/bin/morvelc" de "MORVELC 1.0
 Hallo Welt
MORVELC - MORVEL compiler
usage
MORVELC program.exe ATTACH NLS\\program.??
MORVELC program.exe ATTACH NLS\\program.DE
MORVELC program.exe ATTACH NLS\\program.DE NLS\\program.fr
MORVELC program.exe INFO     : show info about language resources
MORVELC program.exe DUMP     : recreate language resources
MORVELC program.exe TRUNCATE : delete attached resources"

example=$root/examples
cmake -S "$example" -B "$scratch/example" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/example" >/dev/null
cmake --install "$scratch/example" --strip --prefix "$scratch/installed" >/dev/null
hello=$scratch/installed/bin/hello
speaks "$hello" de "hallo, Welt
dieses Programm spricht Deutsch
3 Äpfel kosten 1.50 Euro
1 Datei gefunden
2 Dateien gefunden
5 Dateien gefunden
22 Dateien gefunden
3 Dateien gehören friend
auf Wiedersehen, friend!"
sources=("$example/hello/NLS/HELLO.DE" "$example/hello/NLS/HELLO.FR" "$example/hello/NLS/HELLO.ES" "$example/hello/NLS/HELLO.PL")
"$prefix/bin/morvelc-check" --program "$hello" "${sources[@]}" >/dev/null || fail "the installed example does not verify"

strip -o "$scratch/stripped" "$hello"
if "$prefix/bin/morvelc-check" --program "$scratch/stripped" "${sources[@]}" >"$scratch/verify.log"; then
  fail "a stripped program passed the verification"
fi
grep -q "carries no catalogue" "$scratch/verify.log" || { cat "$scratch/verify.log"; exit 1; }
"$prefix/bin/morvelc" "$scratch/stripped" ATTACH "${sources[@]}" >/dev/null
"$prefix/bin/morvelc-check" --program "$scratch/stripped" "${sources[@]}" >/dev/null ||
  fail "the program attached again does not verify"
echo "strip passed"
