#!/usr/bin/env bash
# What the reader costs a program: a ten-line C program that loads its
# catalogue and makes a checked and a plural lookup, built as program authors
# build small programs (-Os, with and without --gc-sections, by pkg-config and
# by the CMake package) against the installed libraries,
# beside the same program without the reader. It may import nothing that
# allocates, writes, renames, locks or lists directories, nor add more than
# 512 bytes of BSS (its own buffer not counted) and 15.5 KiB of text (9 KiB
# before the conversion to the locale's character set, 11 KiB before a
# longer spelling had room of its own, 11.5 KiB before the C library's
# spellings and the user's later languages).
. "$(dirname "$0")/common.sh"
install_project
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
cd "$scratch"
cat > reader.c <<'C'
#include <morvelc/nls.h>
#include <stdio.h>
static unsigned char messages[4096];
int main(int argc, char **argv)
{
    nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(0x0001, "%d files\n"), argc);
    printf(nls_plural(0x0102, "%d file\n", "%d files\n", (unsigned long)argc), argc);
    return 0;
}
C
cat > plain.c <<'C'
#include <stdio.h>
static unsigned char messages[4096];
int main(int argc, char **argv)
{
    (void)argv;
    messages[argc & 7] = 1;
    printf("%d files\n", argc);
    printf(argc == 1 ? "%d file\n" : "%d files\n", argc);
    return messages[3];
}
C
# The CMake package's road: a project that links Morvelc::morvelc_nls.
mkdir cmake-road
cp reader.c cmake-road/
cat > cmake-road/CMakeLists.txt <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(reader C)
find_package(Morvelc REQUIRED)
add_executable(reader reader.c)
target_link_libraries(reader PRIVATE Morvelc::morvelc_nls)
CMAKE
flags="-Os -ffunction-sections -fdata-sections"
# What one link adds to the program without the reader: text and BSS at
# most, and none of the calls that write, rename, lock, list or allocate.
check_link() {
  local what=$1 program=$2 plain=$3 text_r bss_r text_p bss_p
  read -r text_r _ bss_r _ < <(size "$program" | tail -1)
  read -r text_p _ bss_p _ < <(size "$plain" | tail -1)
  echo "$what: the reader adds $((text_r - text_p)) bytes of text and $((bss_r - bss_p)) of BSS"
  [ $((bss_r - bss_p)) -le 512 ] || fail "$what: the reader adds $((bss_r - bss_p)) bytes of BSS"
  [ $((text_r - text_p)) -le 15872 ] || fail "$what: the reader adds $((text_r - text_p)) bytes of text"
  local imports call
  imports=$(nm -u "$program" | awk '{print $NF}' | sed 's/@.*//')
  for call in malloc calloc realloc free write pwrite rename renameat flock fsync ftruncate unlink unlinkat \
              opendir readdir mkostemp mkstemp copy_file_range fchmod fchown sigaction iconv_open qsort; do
    ! grep -qx "$call" <<<"$imports" || fail "$what: the reader imports $call"
  done
}
cc $flags plain.c -o plain
cc $flags plain.c -Wl,--gc-sections -o plain-gc
cc $flags reader.c $(pkg-config --cflags --libs --static morvelc) -o reader
cc $flags reader.c $(pkg-config --cflags --libs --static morvelc) -Wl,--gc-sections -o reader-gc
check_link "pkg-config --libs --static" reader plain
check_link "pkg-config --libs --static, --gc-sections" reader-gc plain-gc
for gc in "" "-Wl,--gc-sections"; do
  cmake -S cmake-road -B "cmake-road/build$gc" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$gc" >/dev/null
  cmake --build "cmake-road/build$gc" >/dev/null
done
check_link "the CMake package" cmake-road/build/reader plain
check_link "the CMake package, --gc-sections" "cmake-road/build-Wl,--gc-sections/reader" plain-gc
# A program that still names the old host library links as before, no larger.
cc $flags reader.c $(pkg-config --cflags --libs --static morvelc) -lmorvelc_host -o reader-old
check_link "with -lmorvelc_host" reader-old plain
# A program written to the original design's interface: its header and the
# same library, reading only.
cat > original.c <<'C'
#include <morvelc/nls_container.h>
#include <stdio.h>
static unsigned char messages[4096];
int main(int argc, char **argv)
{
    (void)argc;
    nls_load(argv[0], messages, sizeof messages);
    printf("%s %u\n", nls_text(0x0001, "hello"), (unsigned)nls_messages_length);
    return 0;
}
C
cc $flags original.c $(pkg-config --cflags --libs --static morvelc) -o original
check_link "the original interface" original plain
