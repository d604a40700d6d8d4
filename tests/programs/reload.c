/* Loads its catalogue, waits until the file named by argument 2 exists
   (meanwhile its own file may be replaced), loads again, and writes both
   results to the file named by argument 1: status and text, a line each. */
#include <morvelc/nls.h>

#include <stdio.h>
#include <unistd.h>

static unsigned char messages[4096];

static void report(FILE *out, const char *argv0)
{
    char text[100];
    nls_status status = nls_load_program(argv0, messages, sizeof messages);
    fprintf(out, "%s: %s\n", nls_status_text(status, text, sizeof text), nls_text(NLS_ID(1, 1), "default"));
    fflush(out);
}

int main(int argc, char **argv)
{
    int waited;
    FILE *out;
    if (argc < 3 || !(out = fopen(argv[1], "w")))
        return 2;
    report(out, argv[0]);
    for (waited = 0; waited < 1000 && access(argv[2], F_OK) != 0; waited++)
        usleep(10000);
    report(out, argv[0]);
    return fclose(out) == 0 ? 0 : 1;
}
