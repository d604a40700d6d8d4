/* A program whose defaults come from its reference source, through the header
   the build makes of it. */
#include <morvelc/nls.h>

#include "consumer_messages.h"

#include <stdio.h>

static unsigned char messages[APP_BLOCK_MAX];

int main(int argc, char **argv)
{
    (void)argc;
    nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(APP_FOUND), 1);
#ifdef USE_MISSING
    printf(nls_format(APP_MISSING));
#endif
    return 0;
}
