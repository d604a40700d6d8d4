/* The same program on gettext: its twin, for the tests that compare what
   the two show. lookup_gettext LOCALEDIR DOMAIN, then the groups of lookup.c
   (the SET,NUMBER ignored: gettext looks a message up by its msgid). */
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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
    if (argc < 3)
        return 2;
    setlocale(LC_ALL, "");
    bindtextdomain(argv[2], argv[1]);
    textdomain(argv[2]);
    for (int i = 3; i < argc;) {
        if (i + 2 >= argc)
            return 2;
        if (!strcmp(argv[i], "t")) {
            show(gettext(argv[i + 2]));
            i += 3;
        } else if (!strcmp(argv[i], "p") && i + 4 < argc) {
            show(ngettext(argv[i + 2], argv[i + 3], strtoul(argv[i + 4], NULL, 10)));
            i += 5;
        } else {
            return 2;
        }
    }
    return 0;
}
