/* A program of the kind a program author writes: one translated line on
   standard output and nothing else, whatever the reader finds; with the
   argument "status" it also prints the reader's status as a text. */
#include <morvelc/nls.h>

#include <stdio.h>
#include <string.h>

static unsigned char messages[64];

int main(int argc, char **argv)
{
    nls_status status = nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(NLS_ID(1, 10), "%d files\n"), 2);
    if (argc > 1 && strcmp(argv[1], "status") == 0) {
        char text[100];
        printf("%s\n", nls_status_text(status, text, sizeof text));
    }
    return 0;
}
