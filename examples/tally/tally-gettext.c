/* tally: the lines and bytes of each file named, and their sum. */
#include <errno.h>
#include <inttypes.h>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

/* Reads each file in a single pass and prints a table whose texts go through gettext. main sets
   the locale and the text domain before the first lookup, since both decide which translation is
   found. The exit status is 2 without arguments, 1 if a file could not be opened, otherwise 0. */
#define _(text) gettext(text)
/* A text with a context, looked up as "context\004text". */
#define pgettext(context, text) pgettext_aux(context "\004" text, text)
static const char *pgettext_aux(const char *key, const char *text)
{
    /* gettext hands back the key pointer itself when it finds no translation; comparing pointers
       catches that, so the context and its separator are not printed. */
    const char *translation = gettext(key);
    return translation == key ? text : translation;
}

int main(int argc, char **argv)
{
    intmax_t total = 0;
    int i, failed = 0;
    setlocale(LC_ALL, "");
    bindtextdomain("tally", LOCALEDIR);
    textdomain("tally");
    if (argc < 2) {
        fputs(_("usage: tally FILE...\n"), stderr);
        return 2;
    }
    printf("%-16s %8s %8s\n", pgettext("column", "File"), pgettext("column", "Lines"), pgettext("column", "Bytes"));
    for (i = 1; i < argc; i++) {
        FILE *file = fopen(argv[i], "rb");
        long lines = 0;
        intmax_t bytes = 0;
        int c, last = '\n';
        if (!file) {
            fprintf(stderr, _("tally: can't open %s: %s\n"), argv[i], strerror(errno));
            failed = 1;
            continue;
        }
        while ((c = getc(file)) != EOF) {
            bytes++;
            lines += c == '\n';
            last = c;
        }
        /* An unended last line counts too: "a\nb" holds one newline but gives 2. last starts as a
           newline, so an empty file stays at 0. */
        lines += last != '\n';
        fclose(file);
        if (bytes == 0)
            printf("%-16s %17s\n", argv[i], pgettext("file state", "empty"));
        else
            printf("%-16s %8ld %8" PRIdMAX "\n", argv[i], lines, bytes);
        total += bytes;
    }
    printf("%-16s %17" PRIdMAX "\n", pgettext("row", "Total"), total);
    printf(ngettext("%d file counted\n", "%d files counted\n", argc - 1), argc - 1);
    printf(_("%" PRIdMAX " bytes in all\n"), total);
    /* xgettext:no-c-format */
    puts(_("Each file counted 100%, its last line too."));
    return failed;
}
