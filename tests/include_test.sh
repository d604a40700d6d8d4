#!/usr/bin/env bash
# The include rules hold over the tree, and the check catches what breaks
# them, each planted alone in a copy: an include of the tool's host header
# in the reader, an arrow back up inside tool/ (common/ including check/),
# and one room of a program including another's (po/ including check/).
set -euo pipefail
root=$1
"$root/scripts/check-includes" "$root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# plant FILE INCLUDE: the tree copied anew, the include added at FILE's first
# quoted include; the check must fail and name it.
plant() {
  rm -rf "${scratch:?}"/*
  cp -r "$root/catalogue" "$root/host" "$root/dos" "$root/tool" "$scratch/"
  sed -i "0,/^#include \"/s|^#include \"|#include \"$2\"\n#include \"|" "$scratch/$1"
  local out
  if out=$("$root/scripts/check-includes" "$scratch"); then
    echo "the check passed an include of $2 in $1"
    exit 1
  fi
  grep -q "$1: #include \"$2\"" <<<"$out" || { echo "$out"; exit 1; }
  echo "a planted include of $2 in $1 is caught"
}
plant catalogue/nls_load.cpp ../host/host.h
plant tool/common/compile.cpp ../check/check.h
plant tool/po/po_main.cpp ../check/check.h
