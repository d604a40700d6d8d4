/* A small translated program in C: its texts come from the catalogue attached
   to its own file, in the user's language, with a built-in default for each.
   hello_messages.h is made by the build from NLS/HELLO.EN: each HELLO_ macro
   is a message's id and default text. Set HELLO_DEBUG to see what loaded. */
#include <morvelc/nls.h>

#include "hello_messages.h"

#include <stdio.h>
#include <stdlib.h>

/* Room for the largest language block this program carries, and for the
   lookup index the reader builds behind it. */
static unsigned char messages[HELLO_BUFFER_MAX];

int main(int argc, char **argv)
{
    nls_status status = nls_load_program(argv[0], messages, sizeof messages);
    if (getenv("HELLO_DEBUG")) {
        char text[100];
        fprintf(stderr, "hello: %s\n", nls_status_text(status, text, sizeof text));
    }
    printf(nls_format(HELLO_GREETING));
    printf(nls_format(HELLO_LANGUAGE), nls_text(HELLO_LANGUAGE_NAME));
    printf(nls_format(HELLO_APPLES), 3, 1.5);
    {
        /* A count: each language's rule picks the form. */
        static const int counts[] = {1, 2, 5, 22};
        size_t i;
        for (i = 0; i < sizeof counts / sizeof counts[0]; i++)
            printf(nls_plural(HELLO_FILES, (unsigned long)counts[i]), counts[i]);
    }
    /* Another word order: nls_printf prints %2$d ... %1$s right on every platform. */
    nls_printf(HELLO_OWNER, argc > 1 ? argv[1] : "friend", 3);
    printf(nls_format(HELLO_BYE), argc > 1 ? argv[1] : "friend");
    return 0;
}
