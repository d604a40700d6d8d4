/* The example program's four messages through setlocale and gettext
   (the catalogue directory is given as argument 2, LANGUAGE picks the language). */
#include <libintl.h>
#include <locale.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    setlocale(LC_ALL, "");
    bindtextdomain("hello", argc > 2 ? argv[2] : ".");
    textdomain("hello");
    printf(gettext("hello, world\n"));
    printf(gettext("this program speaks %s\n"), gettext("English"));
    printf(gettext("%d apples cost %.2f euros\n"), 3, 1.5);
    printf(gettext("goodbye, %s!\n"), argc > 1 ? argv[1] : "friend");
    return 0;
}
