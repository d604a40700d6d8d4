/* Start to first lookup through setlocale and gettext: the domain "sized"
   in the directory of argument 1, one message printed (its msgid argument 2). */
#include <libintl.h>
#include <locale.h>
#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    setlocale(LC_ALL, "");
    bindtextdomain("sized", argv[1]);
    textdomain("sized");
    printf(gettext(argv[2]), 1);
    return 0;
}
