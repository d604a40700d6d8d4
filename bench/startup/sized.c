/* Start to first lookup on a catalogue of any size: the reader loads the
   block of its own file (built with SIZED_MAPPED, maps it) and prints one
   checked lookup, of the message whose id is argument 1 and default
   argument 2. */
#include <morvelc/nls.h>

#include <stdio.h>
#include <stdlib.h>

#ifndef SIZED_MAPPED
static unsigned char messages[16 << 20]; /* the block and its index: pages touched only as they are used */
#endif

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
#ifdef SIZED_MAPPED
    nls_map_program(argv[0]);
#else
    nls_load_program(argv[0], messages, sizeof messages);
#endif
    printf(nls_format((unsigned)strtoul(argv[1], NULL, 0), argv[2]), 1);
    return 0;
}
