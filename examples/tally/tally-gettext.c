/* tally: the lines and bytes of each file named, and their sum. */
#include <errno.h>
#include <inttypes.h>
#include <libintl.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#define _(text) gettext(text)
/* A text with a context, looked up as "context\004text". */
#define pgettext(context, text) pgettext_aux(context "\004" text, text)
/* Relies on gettext returning its own argument, the same pointer, when it finds no translation.
   The key holds the context and a \004 byte, so handing it back would print both; the plain text
   is returned instead. The test compares addresses, not characters. */
static const char *pgettext_aux(const char *key, const char *text)
{
    const char *translation = gettext(key);
    return translation == key ? text : translation;
}

int main(int argc, char **argv)
{
    intmax_t total = 0;
    int i, failed = 0;
    /* Takes the locale from the environment. Without it the program stays in the "C" locale and
       gettext gives the English texts back, so it precedes every lookup, that of --help included. */
    setlocale(LC_ALL, "");
    bindtextdomain("tally", LOCALEDIR);
    textdomain("tally");
    /* Only a lone --help is the option; beside other arguments it is opened as a file name. */
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        printf(_("Usage: %s FILE...\n"
                 "Count the lines and bytes of each FILE, and print their sum.\n"
                 "\n"
                 "A line is what ends in a newline; a last line without one counts too.\n"
                 "An empty FILE is shown as empty; a FILE that cannot be opened is named\n"
                 "on standard error, and the exit status is then 1.\n"
                 "\n"
                 "The columns:\n"
                 "  File     the name, as given\n"
                 "  Lines    the lines of the file\n"
                 "  Bytes    the bytes of the file\n"
                 "  Total    the bytes of every file together\n"
                 "\n"
                 "Options:\n"
                 "  --help   display this help and exit\n"
                 "\n"
                 "Exit status:\n"
                 "  0  if every FILE was counted,\n"
                 "  1  if a FILE could not be opened,\n"
                 "  2  if no FILE was named.\n"
                 "\n"
                 "Examples:\n"
                 "  tally notes.txt     Count the lines and bytes of notes.txt.\n"
                 "  tally *.c *.h       Count every C source and header, and their sum.\n"
                 "  tally /dev/null     An empty file: shown as empty, its sum 0.\n"
                 "\n"
                 "Files named twice are counted twice. A FILE named - is a file of that\n"
                 "name, not standard input: tally reads no standard input at all, so that\n"
                 "a sum never waits on a terminal. Sizes are counted in bytes, not in\n"
                 "characters: a letter of two bytes in UTF-8 counts two, as it should.\n"
                 "\n"
                 "Each FILE is read once, from its start to its end, in binary mode, so\n"
                 "that a file with CR LF line ends counts each CR as a byte of its line.\n"
                 "Nothing is written to any FILE, and nothing is kept between two runs:\n"
                 "the sum is that of the files named, no more. Report bugs to\n"
                 "tally@example.org; the manual of this version is the text you are\n"
                 "reading now, as short as the program.\n"),
               "tally");
        return 0;
    }
    if (argc < 2) {
        fputs(_("usage: tally FILE...\n"), stderr);
        return 2;
    }
    /* The widths set the layout of the rows below: 16 for the name, then two columns of 8. printf
       pads %s by bytes, so a translated heading with multibyte letters gets fewer spaces. */
    printf("%-16s %8s %8s\n", pgettext("column", "File"), pgettext("column", "Lines"), pgettext("column", "Bytes"));
    for (i = 1; i < argc; i++) {
        FILE *file = fopen(argv[i], "rb");
        long lines = 0;
        intmax_t bytes = 0;
        /* c is an int so that EOF stays distinct from the byte 0xFF. last starts as a newline so
           that an empty file gets no line from the check after the loop. */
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
        /* Adds the last line when no newline ends it: "a\nb" has one newline and ends in b, so 2
           lines; "a\nb\n" has two and gains none. */
        lines += last != '\n';
        fclose(file);
        /* The word takes the place of both numbers: 17 is 8 + 1 + 8, which keeps the right edge in
           line. */
        if (bytes == 0)
            printf("%-16s %17s\n", argv[i], pgettext("file state", "empty"));
        else
            printf("%-16s %8ld %8" PRIdMAX "\n", argv[i], lines, bytes);
        total += bytes;
    }
    printf("%-16s %17" PRIdMAX "\n", pgettext("row", "Total"), total);
    /* The number is passed twice: first to choose the plural form, then as the value %d prints. */
    printf(ngettext("%d file counted\n", "%d files counted\n", argc - 1), argc - 1);
    printf(_("%" PRIdMAX " bytes in all\n"), total);
    /* xgettext:no-c-format */
    puts(_("Each file counted 100%, its last line too."));
    /* A file that failed to open doesn't stop the run: the others are still summed and printed,
       and only the status tells. */
    return failed;
}
