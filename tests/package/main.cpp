/*
 * Prints one message, translated or its default.
 */
#include <morvelc/nls.h>

#include <stdio.h>

static unsigned char messages[1000];

int main(int, char **argv)
{
    nls_load_program(argv[0], messages, sizeof messages);
    // 0x0101 is set 1, number 1.
    printf(nls_format(0x0101, "%d packages found\n"), 1);
    return 0;
}
