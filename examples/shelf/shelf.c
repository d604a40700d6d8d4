/* shelf: the shelves of a small library, what stands on each, and how many
   books. Written for gettext, as any gettext program is: gnulib's
   gettext.h, _() and N_(), ngettext, pgettext. The same source builds on
   gettext (its .mo files under LOCALEDIR) and on the reader's gettext
   interface (the include folder of pkg-config morvelc-gettext first, its
   library linked, the catalogue attached to the program). */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "gettext.h"

#define _(text) gettext(text)
#define N_(text) gettext_noop(text)

#ifndef LOCALEDIR
#define LOCALEDIR "/usr/share/locale"
#endif

/* A table of texts, looked up when shown: _(variable). */
static const struct shelf {
    const char *name, *about;
    unsigned long books;
} shelves[] = {
    {N_("poetry"), N_("verse of every age, from the ballads on"), 1},
    {N_("history"), N_("wars, kings and harvests"), 21},
    {N_("travel"), N_("roads, rivers and maps"), 5},
    {N_("reference"), N_("dictionaries and atlases"), 0},
};
static const char *const notes[] = {N_("Shelves are counted from the door."), N_("An empty shelf is shown as empty.")};

static void usage(const char *program)
{
    printf(_("Usage: %s [--help] [--count N] [SHELF]...\n"
             "Show the shelves of the library, what stands on each, and how many\n"
             "books it holds; with SHELF names, those shelves alone.\n"
             "\n"
             "Options:\n"
             "  --count N   show how N books and N shelves are counted, and exit\n"
             "  --help      display this help and exit\n"
             "\n"
             "Exit status is 0, or 1 when a SHELF named is none of the library's.\n"),
           program);
}

int main(int argc, char **argv)
{
    int failed = 0, i;
    setlocale(LC_ALL, "");
    bindtextdomain("shelf", LOCALEDIR);
    textdomain("shelf");
    if (argc == 2 && strcmp(argv[1], "--help") == 0) {
        usage("shelf");
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--count") == 0) {
        unsigned long n = strtoul(argv[2], NULL, 10);
        printf(ngettext("%lu book\n", "%lu books\n", n), n);
        printf(npgettext("furniture", "%lu shelf\n", "%lu shelves\n", n), n);
        return 0;
    }
    for (i = 0; i < (int)(sizeof shelves / sizeof shelves[0]); i++) {
        const struct shelf *s = &shelves[i];
        int named = argc == 1, k;
        for (k = 1; k < argc; k++)
            named |= strcmp(argv[k], s->name) == 0;
        if (!named)
            continue;
        printf("%-12s %s\n", _(s->name), _(s->about));
        if (s->books)
            printf(ngettext("  %lu book\n", "  %lu books\n", s->books), s->books);
        else
            printf("  %s\n", pgettext("shelf state", "empty"));
    }
    for (i = 1; i < argc; i++) {
        int k, known = 0;
        for (k = 0; k < (int)(sizeof shelves / sizeof shelves[0]); k++)
            known |= strcmp(argv[i], shelves[k].name) == 0;
        if (!known) {
            fprintf(stderr, _("shelf: no shelf is named '%s'\n"), argv[i]);
            failed = 1;
        }
    }
    for (i = 0; i < (int)(sizeof notes / sizeof notes[0]); i++)
        puts(_(notes[i]));
    printf("%s: %s\n", pgettext("noun", "Total"), _("every shelf"));
    /* xgettext:no-c-format */
    puts(_("Read: 100% of the shelves."));
    return failed;
}
