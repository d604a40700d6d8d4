/* Each message named, as a program on the reader shows it: one line per
   message, the text as looked up (not formatted). The arguments, in groups:
     t SET,NUMBER TEXT                 nls_format with TEXT as the default
     p SET,NUMBER SINGULAR PLURAL N    nls_plural for the count N
   A lookup's newlines are shown as \n, so that a message stays one line.
   Built with LOOKUP_GETTEXT, the same program on the C library's gettext,
   its twin for the tests that compare what the two show: its first
   arguments LOCALEDIR DOMAIN, each message looked up by its msgid (the
   SET,NUMBER ignored). Built with LOOKUP_MAPPED, the same program that
   maps its block (nls_map_program) instead of reading it into a buffer.
   Each calls setlocale first, as a gettext program does: the texts are
   shown in the locale's character set. LOOKUP_LOCALE, where it is set,
   names the locale the program sets (setlocale(LC_ALL, "de_DE.ISO-8859-1")),
   in place of the environment's. */
#ifdef LOOKUP_GETTEXT
#include <libintl.h>
#include <locale.h>
#define TEXT(id, text) gettext(text)
#define PLURAL(id, singular, plural, n) ngettext(singular, plural, n)
#else
#include <locale.h>
#include <morvelc/nls.h>
#define TEXT(id, text) nls_format(id, text)
#define PLURAL(id, singular, plural, n) nls_plural(id, singular, plural, n)
static unsigned char messages[16384];
#endif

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
#ifdef LOOKUP_GETTEXT
    if (argc < 3)
        return 2;
    setlocale(LC_ALL, getenv("LOOKUP_LOCALE") ? getenv("LOOKUP_LOCALE") : "");
    bindtextdomain(argv[2], argv[1]);
    textdomain(argv[2]);
    int i = 3;
#else
    /* the screen's character set, as a gettext program sets it */
    setlocale(LC_ALL, getenv("LOOKUP_LOCALE") ? getenv("LOOKUP_LOCALE") : "");
#ifdef LOOKUP_MAPPED
    (void)messages;
    nls_map_program(argv[0]);
#else
    nls_load_program(argv[0], messages, sizeof messages);
#endif
    int i = 1;
#endif
    while (i < argc) {
        unsigned set, number;
        if (i + 2 >= argc || sscanf(argv[i + 1], "%u,%u", &set, &number) != 2)
            return 2;
        unsigned id = set * 256 + number;
        (void)id;
        if (!strcmp(argv[i], "t")) {
            show(TEXT(id, argv[i + 2]));
            i += 3;
        } else if (!strcmp(argv[i], "p") && i + 4 < argc) {
            show(PLURAL(id, argv[i + 2], argv[i + 3], strtoul(argv[i + 4], NULL, 10)));
            i += 5;
        } else {
            return 2;
        }
    }
    return 0;
}
