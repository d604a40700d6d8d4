/* The gettext interface on the reader: a program written for gettext keeps
   its calls (gettext, ngettext, dgettext, textdomain, ...; gnulib's
   gettext.h and its pgettext over them), and they are answered from the
   catalogue the program carries in its own file. Each name is a macro for
   an nls_ entry point: nothing of gettext's names is defined, so that the C
   library's gettext stays every shared library's.

   Include this header instead of <libintl.h>, or put the include folder
   that holds its libintl.h (pkg-config morvelc-gettext --cflags) first, so
   that an unchanged #include <libintl.h> finds it. The build writes the
   table of the program's msgids (morvelc-check --texts), compiled into
   the program, and links morvelc_gettext and morvelc_nls.

   A text is found by its msgid: hashed, found in the table, confirmed byte
   for byte, and looked up by its id as nls_format and nls_plural look it up
   (a translation whose conversions are not the msgid's shows the msgid).
   Every miss returns the caller's own pointer. The catalogue is mapped at
   the first lookup, once, from the running program's own file, in the
   language of the locale at that moment (setlocale first, as a gettext
   program does; a later setlocale changes nothing), and it stays mapped
   while the program runs. */
#ifndef _LIBINTL_H
#define _LIBINTL_H 1

#include <locale.h>

/* A C library without the category (the Microsoft C runtime's) gets the
   number gettext gives it there. */
#ifndef LC_MESSAGES
#define LC_MESSAGES 1729
#endif

/* What configure scripts and gnulib test for. */
#define __USE_GNU_GETTEXT 1
#define __GNU_GETTEXT_SUPPORTED_REVISION(major) ((major) == 0 || (major) == 1 ? 1 : -1)

#if defined(__GNUC__) || defined(__clang__)
#define NLS_GETTEXT_ARG(n) __attribute__((format_arg(n)))
#else
#define NLS_GETTEXT_ARG(n)
#endif

#ifdef __cplusplus
extern "C" {
#endif

char *nls_gettext(const char *msgid) NLS_GETTEXT_ARG(1);
char *nls_dgettext(const char *domain, const char *msgid) NLS_GETTEXT_ARG(2);
char *nls_dcgettext(const char *domain, const char *msgid, int category) NLS_GETTEXT_ARG(2);
char *nls_ngettext(const char *msgid, const char *msgid_plural, unsigned long n) NLS_GETTEXT_ARG(1) NLS_GETTEXT_ARG(2);
char *nls_dngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n)
    NLS_GETTEXT_ARG(2) NLS_GETTEXT_ARG(3);
char *nls_dcngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n, int category)
    NLS_GETTEXT_ARG(2) NLS_GETTEXT_ARG(3);
/* Recorded, and answered as gettext answers: the domain set (NULL: the
   current one, "messages" before any), the folder bound (NULL: the one
   bound, else the C library's default), the character set bound (NULL:
   the one bound, else NULL). The catalogue is the program's own whatever
   the folder; a folder or set too long to keep is refused (NULL, as
   gettext's failure). They take no lock: call them before the program's
   threads start, as a program does in main. */
char *nls_textdomain(const char *domain);
char *nls_bindtextdomain(const char *domain, const char *directory);
char *nls_bind_textdomain_codeset(const char *domain, const char *codeset);

#ifdef __cplusplus
}
#endif

#undef gettext
#undef dgettext
#undef dcgettext
#undef ngettext
#undef dngettext
#undef dcngettext
#undef textdomain
#undef bindtextdomain
#undef bind_textdomain_codeset
#define gettext nls_gettext
#define dgettext nls_dgettext
#define dcgettext nls_dcgettext
#define ngettext nls_ngettext
#define dngettext nls_dngettext
#define dcngettext nls_dcngettext
#define textdomain nls_textdomain
#define bindtextdomain nls_bindtextdomain
#define bind_textdomain_codeset nls_bind_textdomain_codeset

#endif
