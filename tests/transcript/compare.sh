#!/usr/bin/env bash
# Every command the tests run, written down (see transcribe() in fixture.cpp)
# and compared with the transcript kept beside this script: a change of the
# tree that changes nothing a user sees leaves it as it is. The fault
# injection runs in parallel under strace and is left out (its traces and
# its temporary names differ from run to run). With --update the
# transcript is written anew instead.
set -euo pipefail
tests=$1 here=$(cd "$(dirname "$0")" && pwd)
taken=$(mktemp)
trap 'rm -f "$taken"' EXIT
MORVELC_TRANSCRIPT=$taken "$tests" --gtest_filter='-Injected.*' >/dev/null
if [ "${2:-}" = --update ]; then
  cp "$taken" "$here/expected.txt"
  exit 0
fi
diff -u "$here/expected.txt" "$taken" | head -200
cmp -s "$here/expected.txt" "$taken"
