/* gettext.h: the messages of this library through <libintl.h> where NLS
   is enabled, its English texts themselves where it is not. */
#ifndef LIB_GETTEXT_H
#define LIB_GETTEXT_H 1

#if ENABLE_NLS
# include <libintl.h>
#else
# undef gettext
# define gettext(Msgid) ((const char *) (Msgid))
# undef dgettext
# define dgettext(Domain, Msgid) ((void) (Domain), gettext (Msgid))
# undef ngettext
# define ngettext(Msgid1, Msgid2, N) \
    ((N) == 1 ? (const char *) (Msgid1) : (const char *) (Msgid2))
#endif

#define gettext_noop(String) String

#endif
