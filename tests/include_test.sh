#!/usr/bin/env bash
# The include rules hold over the tree, and the check catches an include of
# the tool's host header planted in the reader.
set -euo pipefail
root=$1
"$root/scripts/check-includes" "$root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$root/catalogue" "$root/host" "$root/dos" "$scratch/"
sed -i 's|^#include "nls_core.h"|#include "nls_core.h"\n#include "../host/host.h"|' "$scratch/catalogue/nls_load.cpp"
if out=$("$root/scripts/check-includes" "$scratch"); then
  echo "the check passed an include of host/host.h in catalogue/nls_load.cpp"
  exit 1
fi
grep -q 'catalogue/nls_load.cpp: #include "../host/host.h"' <<<"$out" || { echo "$out"; exit 1; }
echo "a planted include of host/host.h is caught"
