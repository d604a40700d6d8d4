/* A small translated program in C: its texts come from the catalogue attached
   to its own file, in the language LANG names, with a built-in default for
   each. */
#include <morvelc/nls.h>

#include <stdio.h>

// Room for the largest language block this program carries.
static unsigned char messages[2000];

#define HELLO_GREETING 0x0000, "hello, world\n"
#define HELLO_LANGUAGE 0x0001, "this program speaks %s\n"
#define HELLO_APPLES   0x0100, "%d apples cost %.2f euros\n"
#define HELLO_BYE      0x0101, "goodbye, %s!\n"

int main(int argc, char **argv)
{
    nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(HELLO_GREETING));
    printf(nls_format(HELLO_LANGUAGE), nls_text(0x0002, "English"));
    printf(nls_format(HELLO_APPLES), 3, 1.5);
    printf(nls_format(HELLO_BYE), argc > 1 ? argv[1] : "friend");
    return 0;
}
