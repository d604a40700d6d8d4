/* tally: the lines and bytes of each file named, and their sum. */
#include <errno.h>
#include <inttypes.h>
#include <morvelc/nls.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include "tally_messages.h"

/* Room for the largest language block, and the lookup index behind it. */
static unsigned char messages[TALLY_BUFFER_MAX];

int main(int argc, char **argv)
{
    intmax_t total = 0;
    int i, failed = 0;
    setlocale(LC_ALL, "");
    /* Stands before the first text is asked for, so that the usage text and the error for no
       arguments go through the loaded messages too. */
    nls_load_program(argv[0], messages, sizeof messages);
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        /* nls_format is used for texts that printf reads as formats, nls_text for those printed as
           they are. */
        printf(nls_format(TALLY_USAGE_FILE_COUNT_THE), "tally");
        return 0;
    }
    if (argc < 2) {
        fputs(nls_text(TALLY_USAGE_TALLY_FILE), stderr);
        return 2;
    }
    printf("%-16s %8s %8s\n", nls_text(TALLY_COLUMN_FILE), nls_text(TALLY_COLUMN_LINES), nls_text(TALLY_COLUMN_BYTES));
    for (i = 1; i < argc; i++) {
        FILE *file = fopen(argv[i], "rb");
        long lines = 0;
        intmax_t bytes = 0;
        /* Starting from a newline makes an empty file count 0 lines, not 1. */
        int c, last = '\n';
        if (!file) {
            fprintf(stderr, nls_format(TALLY_TALLY_CAN_T_OPEN), argv[i], strerror(errno));
            failed = 1;
            continue;
        }
        while ((c = getc(file)) != EOF) {
            bytes++;
            lines += c == '\n';
            last = c;
        }
        lines += last != '\n';
        fclose(file);
        if (bytes == 0)
            printf("%-16s %17s\n", argv[i], nls_text(TALLY_FILE_STATE_EMPTY));
        else
            printf("%-16s %8ld %8" PRIdMAX "\n", argv[i], lines, bytes);
        /* Reached only by files that opened; the continue above skips the rest. */
        total += bytes;
    }
    printf("%-16s %17" PRIdMAX "\n", nls_text(TALLY_ROW_TOTAL), total);
    /* The cast feeds the choice of form; the value printed stays an int. argc is at least 2 here,
       so the number can't wrap. */
    printf(nls_plural(TALLY_FILE_COUNTED, (unsigned long)(argc - 1)), argc - 1);
    printf(nls_format(TALLY_BYTES_IN_ALL), total);
    puts(nls_text(TALLY_EACH_FILE_COUNTED_100));
    return failed;
}
