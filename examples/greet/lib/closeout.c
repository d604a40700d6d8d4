/* closeout.c: close standard output at exit, and fail loudly if that fails
   (a full disk, a closed pipe): the output a program did not write must
   not pass for written. */
#include <config.h>

#include "closeout.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "gettext.h"
#define _(msgid) gettext (msgid)

void
close_stdout (void)
{
  if (fclose (stdout) != 0)
    {
      int e = errno;
      fprintf (stderr, "%s: %s: %s\n", program_name, _("write error"), strerror (e));
      _exit (EXIT_FAILURE);
    }
}
