/* LAUNCH.COM NAME VALUE PROGRAM: runs PROGRAM (a .COM in the current
   directory) with an environment of its own, larger than a shell may keep:
   twelve variables of 90 characters, then NAME=VALUE. DOS appends the
   program's path behind them, past the first kilobyte. C89, for bcc -Md. */
#include <bios.h>
#include <dos.h>
#include <stdio.h>
#include <string.h>

int int86x();

static char block[2048];

int main(argc, argv)
int argc;
char **argv;
{
    union REGS in, out;
    struct SREGS segments;
    unsigned length = 0, i, paragraphs, environment;
    static unsigned parameters[7];
    static char tail[2] = {0, '\r'};
    if (argc != 4) {
        printf("usage: LAUNCH NAME VALUE PROGRAM\n");
        return 2;
    }
    for (i = 1; i <= 12; i++) {
        sprintf(block + length, "VAR%02u=", i);
        length += strlen(block + length);
        memset(block + length, 'x', 90);
        length += 90;
        block[length++] = 0;
    }
    sprintf(block + length, "%s=%s", argv[1], argv[2]);
    length += strlen(block + length) + 1;
    block[length++] = 0;
    paragraphs = (length + 15) / 16;
    environment = __segalloc(paragraphs);
    if (!environment) {
        printf("LAUNCH: no memory for the environment\n");
        return 1;
    }
    movedata(__get_ds(), (unsigned)block, environment, 0, length);
    segread(&segments);
    parameters[0] = environment;
    parameters[1] = (unsigned)tail;
    parameters[2] = segments.ds;
    parameters[3] = 0x5C;
    parameters[4] = __psp;
    parameters[5] = 0x6C;
    parameters[6] = __psp;
    in.x.ax = 0x4B00;
    in.x.dx = (unsigned)argv[3];
    in.x.bx = (unsigned)parameters;
    segments.es = segments.ds;
    int86x(0x21, &in, &out, &segments);
    if (out.x.cflag) {
        printf("LAUNCH: can't run %s (DOS error %u)\n", argv[3], out.x.ax);
        return 1;
    }
    return 0;
}
