#!/usr/bin/env bash
# The manual: every page renders without a warning, and the options each
# program's --help lists are the options its page describes.
#   man_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
root=$1 build=$2
failed=0
for page in "$root"/doc/*.[0-9]; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page: $warnings"; failed=1; }
done
# The long options of a --help text, and of a page's OPTIONS section.
from_help() { "$1" --help | grep -oE '^ +(-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u; }
from_page() { sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$1" | grep -oE '\\-\\-[a-z-]+' | sed 's/\\//g' | sort -u; }
for program in morvelc-check morvelc-po morvelc-attach; do
  [ -x "$build/$program" ] || continue
  if ! diff <(from_help "$build/$program") <(from_page "$root/doc/$program.1") >/dev/null; then
    echo "$program: --help and the manual list other options:"
    diff <(from_help "$build/$program") <(from_page "$root/doc/$program.1") || true
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "manual pages passed"
exit "$failed"
