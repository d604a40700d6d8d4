/* A plural rule evaluated twice, for every n from 0 to 1,000,000 and for
 * large ones: by the reader (nls_plural_rule) and by the C library's own
 * gettext (ngettext on a catalogue msgfmt made with that rule, whose form k
 * is the text "k"). Prints "agree", or the first n where they differ.
 *   plural_twin LOCALEDIR DOMAIN RULE
 * (with LANGUAGE naming the catalogue's language and a locale that is not C) */
#include "nls_plural.h"

#include <libintl.h>
#include <limits.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

// (C++: the reader's rule evaluator is a C++ function.)

int main(int argc, char **argv)
{
    static const unsigned long large[] = {1000001ul,  2147483647ul, 2147483648ul, 4294967295ul, ULONG_MAX,
                                          ULONG_MAX - 1, 4294967298ul, 9223372036854775807ul, 12345678901234ul};
    unsigned long n;
    size_t i;
    if (argc != 4) {
        fprintf(stderr, "usage: plural_twin LOCALEDIR DOMAIN RULE\n");
        return 2;
    }
    setlocale(LC_ALL, "");
    bindtextdomain(argv[2], argv[1]);
    textdomain(argv[2]);
    if (ngettext("x", "y", 1) == (const char *)0 || (ngettext("x", "y", 1)[0] == 'x' && ngettext("x", "y", 2)[0] == 'y')) {
        fprintf(stderr, "plural_twin: the catalogue was not found\n");
        return 2;
    }
    for (i = 0, n = 0;; ) {
        int forms = 0, ours = nls_plural_rule(argv[3], n, &forms);
        const char *theirs = ngettext("x", "y", n);
        int form = theirs[0] >= '0' && theirs[0] <= '9' ? atoi(theirs) : -1;
        if (ours != form) {
            printf("n = %lu: the reader gives form %d, gettext %d\n", n, ours, form);
            return 1;
        }
        if (n < 1000000ul)
            n++;
        else if (i < sizeof large / sizeof large[0])
            n = large[i++];
        else
            break;
    }
    printf("agree\n");
    return 0;
}
