/* Start to first lookup through catopen and catgets: the catalogue named by
   NLSPATH, one message printed (set argument 1, number argument 2, default
   argument 3). */
#include <nl_types.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    if (argc < 4)
        return 2;
    nl_catd catalogue = catopen("sized", 0);
    printf(catgets(catalogue, atoi(argv[1]), atoi(argv[2]), argv[3]), 1);
    if (catalogue != (nl_catd)-1)
        catclose(catalogue);
    return 0;
}
