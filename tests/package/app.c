/* A program of another project as the README builds one: compiled with the
   header made from its reference and every translation, its buffer the
   header's. */
#include <morvelc/nls.h>

#include "app_messages.h"

#include <locale.h>
#include <stdio.h>

static unsigned char messages[APP_BUFFER_MAX];

int main(int argc, char **argv)
{
    (void)argc;
    setlocale(LC_ALL, "");
    nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(APP_1_1), 1);
    return 0;
}
