/* The example program's four messages through catopen and catgets
   (set = id's set + 1, number = id's number + 1; NLSPATH names the catalogue). */
#include <nl_types.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    nl_catd catalogue = catopen("hello", 0);
    printf(catgets(catalogue, 1, 1, "hello, world\n"));
    printf(catgets(catalogue, 1, 2, "this program speaks %s\n"), catgets(catalogue, 1, 3, "English"));
    printf(catgets(catalogue, 2, 1, "%d apples cost %.2f euros\n"), 3, 1.5);
    printf(catgets(catalogue, 2, 2, "goodbye, %s!\n"), argc > 1 ? argv[1] : "friend");
    if (catalogue != (nl_catd)-1)
        catclose(catalogue);
    return 0;
}
