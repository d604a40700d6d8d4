#!/usr/bin/env bash
# Defaults written once: the header made from the reference source. A default
# changed in the reference shows in the rebuilt program; a message the
# reference lacks does not compile; a block larger than the program's buffer
# fails the build, naming the language, its size and the buffer.
. "$(dirname "$0")/common.sh"
install_project
work=$scratch/sources
mkdir -p "$work"
printf '# @name FOUND\n1,1:%%d packages found\\n\n' > "$work/APP.EN"
printf '1,1:%%d Paket gefunden\\n\n' > "$work/APP.DE"
configure() {
  local name=$1; shift
  cmake -S "$here" -B "$scratch/$name" -DCMAKE_PREFIX_PATH="$prefix" -DMAIN="$here/messages.c" \
    -DSOURCES="$work/APP.DE" -DREFERENCE="$work/APP.EN" -DHEADER=consumer_messages.h -DPREFIX=APP "$@" >/dev/null
}

configure app
cmake --build "$scratch/app" >/dev/null
speaks "$scratch/app/consumer" de "1 Paket gefunden"
speaks "$scratch/app/consumer" C "1 packages found"
# 27 bytes of records and a stored index (1,309: its shape, one cell, its footer), which the header counts.
grep -q "#define APP_BLOCK_MAX 1336" "$scratch/app/consumer_messages.h" || fail "no block size in the header"

printf '# @name FOUND\n1,1:%%d package(s) found\\n\n' > "$work/APP.EN"
cmake --build "$scratch/app" >/dev/null
speaks "$scratch/app/consumer" C "1 package(s) found"

configure missing -DCMAKE_C_FLAGS=-DUSE_MISSING
if cmake --build "$scratch/missing" >"$scratch/missing.log" 2>&1; then
  fail "a message the reference lacks compiled"
fi
grep -q "APP_MISSING" "$scratch/missing.log" || { cat "$scratch/missing.log"; exit 1; }

configure small "-DEXTRA=BUFFER;16"
if cmake --build "$scratch/small" >"$scratch/small.log" 2>&1; then
  fail "a block larger than the buffer did not fail the build"
fi
grep -q "APP.DE: error: the DE block is 27 bytes, more than the program's buffer of 16 bytes" "$scratch/small.log" ||
  { cat "$scratch/small.log"; exit 1; }
echo "messages passed"
