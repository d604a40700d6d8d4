/* Each message named, as a program on the reader shows it: one line per
   message, the text as looked up (not formatted). The arguments, in groups:
     t SET,NUMBER TEXT                 nls_format with TEXT as the default
     p SET,NUMBER SINGULAR PLURAL N    nls_plural for the count N
   A lookup's newlines are shown as \n, so that a message stays one line. */
#include <morvelc/nls.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char messages[16384];

static void show(const char *text)
{
    for (; *text; text++)
        if (*text == '\n')
            fputs("\\n", stdout);
        else
            putchar(*text);
    putchar('\n');
}

int main(int argc, char **argv)
{
    nls_load_program(argv[0], messages, sizeof messages);
    for (int i = 1; i < argc;) {
        unsigned set, number;
        if (i + 2 >= argc || sscanf(argv[i + 1], "%u,%u", &set, &number) != 2)
            return 2;
        if (!strcmp(argv[i], "t")) {
            show(nls_format(NLS_ID(set, number), argv[i + 2]));
            i += 3;
        } else if (!strcmp(argv[i], "p") && i + 4 < argc) {
            show(nls_plural(NLS_ID(set, number), argv[i + 2], argv[i + 3], strtoul(argv[i + 4], NULL, 10)));
            i += 5;
        } else {
            return 2;
        }
    }
    return 0;
}
