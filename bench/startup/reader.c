/* The example program's four messages through the reader, as a program
   author writes them: the catalogue of its own file, looked up by id. */
#include <morvelc/nls.h>

#include <stdio.h>

static unsigned char messages[8192];  /* the block and its lookup index */

int main(int argc, char **argv)
{
    nls_load_program(argv[0], messages, sizeof messages);
    printf(nls_format(0x0000, "hello, world\n"));
    printf(nls_format(0x0001, "this program speaks %s\n"), nls_text(0x0002, "English"));
    printf(nls_format(0x0100, "%d apples cost %.2f euros\n"), 3, 1.5);
    printf(nls_format(0x0101, "goodbye, %s!\n"), argc > 1 ? argv[1] : "friend");
    return 0;
}
