/* greet: greets the name it is given and counts the names, in the user's
   language. Standard output is closed at exit by gnulib-style closeout,
   which says "write error" through gnulib's own _(). */
#include <config.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>

#include <morvelc/nls.h>

#include "closeout.h"
#include "greet_messages.h"

const char *program_name = "greet";

int main(int argc, char **argv)
{
    static unsigned char messages[GREET_BUFFER_MAX];
    setlocale(LC_ALL, "");
    nls_load_program(argv[0], messages, sizeof messages);
    atexit(close_stdout);
    int names = argc - 1;
    printf(nls_format(GREET_HELLO), names ? argv[1] : nls_text(GREET_WORLD));
    printf(nls_plural(GREET_NAMES, names), names);
    return EXIT_SUCCESS;
}
