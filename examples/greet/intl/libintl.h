/* The <libintl.h> that gnulib's gettext.h includes where ENABLE_NLS is
   set: its _() texts are answered from the program's catalogue, by their
   English words (gnulib_texts.c), and nothing of gettext is linked. */
#ifndef GREET_LIBINTL_H
#define GREET_LIBINTL_H

const char *gnulib_text(const char *msgid);
const char *gnulib_plural(const char *msgid, const char *msgid_plural, unsigned long n);

#undef gettext
#undef dgettext
#undef dcgettext
#undef ngettext
#undef dngettext
#undef dcngettext
#define gettext(msgid) gnulib_text(msgid)
#define dgettext(domain, msgid) ((void)(domain), gnulib_text(msgid))
#define dcgettext(domain, msgid, category) ((void)(domain), (void)(category), gnulib_text(msgid))
#define ngettext(msgid, msgid_plural, n) gnulib_plural(msgid, msgid_plural, n)
#define dngettext(domain, msgid, msgid_plural, n) ((void)(domain), gnulib_plural(msgid, msgid_plural, n))
#define dcngettext(domain, msgid, msgid_plural, n, category) \
    ((void)(domain), (void)(category), gnulib_plural(msgid, msgid_plural, n))
#define textdomain(domain) ((const char *)(domain))
#define bindtextdomain(domain, directory) ((const char *)(directory))
#define bind_textdomain_codeset(domain, codeset) ((const char *)(codeset))

#endif
