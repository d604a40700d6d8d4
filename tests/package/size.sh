#!/usr/bin/env bash
# What the reader costs a program: a ten-line C program that loads its
# catalogue and makes a checked and a plural lookup, built as program authors
# build small programs (-Os, --gc-sections) against the installed libraries,
# beside the same program without the reader. It may import nothing that
# allocates, writes, renames, locks or lists directories, nor add more than
# 512 bytes of BSS (its own buffer not counted) and 8 KiB of text.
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
flags="-Os -ffunction-sections -fdata-sections"
cc $flags reader.c $(pkg-config --cflags --libs morvelc) -Wl,--gc-sections -o reader
cc $flags plain.c -Wl,--gc-sections -o plain
read -r text_r _ bss_r _ < <(size reader | tail -1)
read -r text_p _ bss_p _ < <(size plain | tail -1)
echo "the reader adds $((text_r - text_p)) bytes of text and $((bss_r - bss_p)) of BSS"
[ $((bss_r - bss_p)) -le 512 ] || fail "the reader adds $((bss_r - bss_p)) bytes of BSS"
[ $((text_r - text_p)) -le 8192 ] || fail "the reader adds $((text_r - text_p)) bytes of text"
imports=$(nm -u reader | awk '{print $NF}' | sed 's/@.*//')
for call in malloc calloc realloc free rename renameat mkostemp mkstemp flock fsync fchown fchmod ftruncate \
            copy_file_range opendir readdir qsort sigaction write pwrite unlink unlinkat; do
  ! grep -qx "$call" <<<"$imports" || fail "the reader imports $call"
done
