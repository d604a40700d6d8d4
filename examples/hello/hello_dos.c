/* The example for DOS: the messages of hello.c that DOS's printf can print,
   through the DOS reader (dos/). Left out: the prices (this printf has no
   %f), the counts (plural forms), and the owner (numbered conversions,
   %2$d). hello_messages.h is the same header, made by morvelc-check
   --header from NLS/HELLO.EN. */
#include <morvelc/nls.h>

#include "hello_messages.h"

#include <stdio.h>

static unsigned char messages[4000];

int main(int argc, char **argv)
{
    nls_load_program(messages, sizeof messages);
    printf(nls_text(HELLO_GREETING));
    printf(nls_text(HELLO_LANGUAGE), nls_text(HELLO_LANGUAGE_NAME));
    printf(nls_text(HELLO_BYE), argc > 1 ? argv[1] : "friend");
    return 0;
}
