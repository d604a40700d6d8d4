/* <libintl.h> for a program built on the reader's gettext interface: the
   include folder its build puts first (pkg-config morvelc-gettext --cflags),
   so that an unchanged #include <libintl.h>, or gnulib's gettext.h, finds
   <morvelc/libintl.h>. */
#include <morvelc/libintl.h>
