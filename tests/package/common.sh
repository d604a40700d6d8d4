# Shared by the package tests: a scratch folder removed at the end, the
# project installed into it, and a check of a program's German output.
# Each test is called with the build folder and this folder.
set -euo pipefail
build=$1 here=$2
root=$(cd "$here/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

install_project() { cmake --install "$build" --prefix "$prefix" "$@" >/dev/null; }

# speaks <program> <LANG> <expected output>
speaks() {
  local out
  out=$(env LANG="$2" "$1" || true)
  [ "$out" = "$3" ] || { echo "$1 under LANG=$2 said: $out (expected: $3)"; exit 1; }
}

fail() { echo "$*"; exit 1; }
