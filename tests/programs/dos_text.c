/* The DOS reader's lookup (dos/nls_dos.c, C89), built for this machine
   over a host seam that has no files: each block of a table, good and
   damaged, is placed so that its last byte is the last of a readable page,
   a page that may not be read behind it, and nls_text is asked for its ids.
   A read past the block ends the program on that page; a wrong answer is
   printed. Prints "dos_text: N passed, N failed". */
#include <morvelc/nls.h>

#include "dos_host.h"

#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

int dos_environment_byte(unsigned at) { (void)at; return 0; }
int dos_open(const char *path, int *error) { (void)path; *error = 2; return -1; }
int dos_seek(int handle, unsigned low, unsigned high, int whence, unsigned position[2], int *error)
{
    (void)handle, (void)low, (void)high, (void)whence, (void)position;
    *error = 6;
    return -1;
}
int dos_read(int handle, void *buffer, unsigned size, int *error)
{
    (void)handle, (void)buffer, (void)size;
    *error = 6;
    return -1;
}
void dos_close(int handle) { (void)handle; }

struct block_case {
    const char *what;
    unsigned length;
    const unsigned char *bytes;
    unsigned id;
    const char *expected; /* NULL: the default */
};

int main(void)
{
    static const unsigned char good[] = {9, 0, 1, 1, 'h', 'a', 'l', 'l', 0, 0, 0, 0, 0};
    static const unsigned char no_nul_last[] = {9, 0, 1, 1, 'h', 'a', 'l', 'l', 'o'};
    static const unsigned char no_nul_before_next[] = {6, 0, 1, 1, 'a', 'b', 9, 0, 2, 1, 'x', 'y', 'z', 'w', 0};
    static const unsigned char runs_past[] = {40, 0, 1, 1, 'a', 0};
    static const unsigned char too_short[] = {4, 0, 1, 1, 'a', 0};
    static const unsigned char cut_header[] = {9, 0, 1};
    const struct block_case cases[] = {
        {"a good record", sizeof good, good, 0x0101, "hall"},
        {"its last record without a NUL, at the block's end", sizeof no_nul_last, no_nul_last, 0x0101, NULL},
        {"a record without a NUL before the next", sizeof no_nul_before_next, no_nul_before_next, 0x0101, NULL},
        {"the record after it", sizeof no_nul_before_next, no_nul_before_next, 0x0102, "xyzw"},
        {"a record longer than the block", sizeof runs_past, runs_past, 0x0101, NULL},
        {"a record too short for a NUL", sizeof too_short, too_short, 0x0101, NULL},
        {"a header cut short", sizeof cut_header, cut_header, 0x0101, NULL},
    };
    const long page = sysconf(_SC_PAGESIZE);
    unsigned char *pages = mmap(NULL, (size_t)page * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    unsigned passed = 0, failed = 0, k;
    if (pages == MAP_FAILED || mprotect(pages + page, (size_t)page, PROT_NONE) != 0) {
        perror("dos_text: mmap");
        return 2;
    }
    for (k = 0; k < sizeof cases / sizeof cases[0]; k++) {
        static const char fallback[] = "the default";
        unsigned char *at = pages + page - cases[k].length;
        const char *got, *expected = cases[k].expected ? cases[k].expected : fallback;
        memcpy(at, cases[k].bytes, cases[k].length);
        nls_messages = at;
        nls_messages_length = cases[k].length;
        got = nls_text(cases[k].id, fallback);
        if (strcmp(got, expected) == 0 && (cases[k].expected || got == fallback)) {
            passed++;
        } else {
            failed++;
            printf("%s: nls_text gave \"%s\", expected \"%s\"\n", cases[k].what, got, expected);
        }
    }
    printf("dos_text: %u passed, %u failed\n", passed, failed);
    return failed ? 1 : 0;
}
