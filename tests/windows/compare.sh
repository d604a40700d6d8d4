#!/usr/bin/env bash
# The Linux tool and the Windows tool on the same inputs give the same files,
# byte for byte, and the same output text (line ends as each console's text
# mode gives them); a catalogue attached by either is read by a program of
# the other platform.
#   compare.sh LINUX-MORVELC WINDOWS-MORVELC LINUX-HELLO WINDOWS-HELLO-RUNNER WINDOWS-HELLO-EXE SOURCE-DIR
set -euo pipefail
linux=$1 windows=$2 linux_hello=$3 run_windows_hello=$4 windows_hello_exe=$5 root=$6
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "compare: $*"; failed=1; }

# The same inputs, twice.
for side in linux windows; do
  mkdir -p "$scratch/$side/NLS"
  head -c 70000 /dev/urandom > "$scratch/$side/PROG.EXE" 2>/dev/null || true
done
cp "$scratch/linux/PROG.EXE" "$scratch/windows/PROG.EXE"
for side in linux windows; do
  cp "$root"/examples/hello/NLS/HELLO.* "$scratch/$side/NLS/"
  printf '1,1:escapes \\t\\x01 and \\\\ and \\q\n2,2:%s\nno message here\n' "$(printf 'x%.0s' $(seq 300))" > "$scratch/$side/NLS/HELLO.IT"
done

run() {  # run SIDE TOOL ARGS...: the output with CRs dropped
  local side=$1 tool=$2
  shift 2
  (cd "$scratch/$side" && env -i LANG=de "$tool" "$@" | tr -d '\r')
}
for step in "prog ATTACH NLS/HELLO.??" "prog INFO" "prog DUMP" "prog TRUNCATE" "prog INFO" "prog ATTACH NLS/HELLO.DE NLS/HELLO.IT" "prog DUMP"; do
  # shellcheck disable=SC2086
  out_linux=$(run linux "$linux" $step) || true
  # shellcheck disable=SC2086
  out_windows=$(run windows "$windows" $step) || true
  [ -n "${COMPARE_SHOW:-}" ] && printf "%s\n%s\n" "--- $step" "$out_windows"
  [ "$out_linux" = "$out_windows" ] || fail "$step: the output differs:
--- linux
$out_linux
--- windows
$out_windows"
  diff -r "$scratch/linux" "$scratch/windows" >/dev/null || fail "$step: the files differ: $(diff -rq "$scratch/linux" "$scratch/windows")"
done

# Linux attaches, Windows reads.
cp "$windows_hello_exe" "$scratch/hello.exe"
(cd "$scratch" && "$linux" hello.exe TRUNCATE >/dev/null && "$linux" hello.exe ATTACH "$root/examples/hello/NLS/HELLO.??" >/dev/null)
said=$(env -i LANG=de "$run_windows_hello" "$scratch/hello.exe" Anna | tr -d '\r' | head -1)
[ "$said" = "hallo, Welt" ] || fail "a catalogue attached on Linux, read on Windows: $said"

# Windows attaches, Linux reads.
cp "$linux_hello" "$scratch/hello"
(cd "$scratch" && "$windows" hello TRUNCATE >/dev/null && "$windows" hello ATTACH "$root/examples/hello/NLS/HELLO.??" >/dev/null)
said=$(env -i LANG=fr "$scratch/hello" Anna | head -1)
[ "$said" = "bonjour, le monde" ] || fail "a catalogue attached on Windows, read on Linux: $said"

[ "$failed" -eq 0 ] && echo "compare: the Linux and the Windows tool agree"
exit "$failed"
