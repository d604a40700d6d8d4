/* What the tool prints when called without arguments, with plain printf. */
#include <stdio.h>

int main(void)
{
    printf("MORVELC 1.0\n");
    printf("hallo world\n");
    printf("MORVELC - MORVEL compiler\n");
    printf("usage\n");
    printf("MORVELC program.exe ATTACH NLS\\program.??\n");
    printf("MORVELC program.exe ATTACH NLS\\program.DE\n");
    printf("MORVELC program.exe ATTACH NLS\\program.DE NLS\\program.fr\n");
    printf("MORVELC program.exe INFO     : show info about language resources\n");
    printf("MORVELC program.exe DUMP     : recreate language resources\n");
    printf("MORVELC program.exe TRUNCATE : delete attached resources\n");
    /* Status 1 even after normal output, so a caller must not take non-zero for a failed run. */
    return 1;
}
