/* The example program's four messages, printed with no catalogue at all. */
#include <stdio.h>

int main(int argc, char **argv)
{
    printf("hello, world\n");
    printf("this program speaks %s\n", "English");
    printf("%d apples cost %.2f euros\n", 3, 1.5);
    printf("goodbye, %s!\n", argc > 1 ? argv[1] : "friend");
    return 0;
}
