// The C library's gettext for a domain that is not the program's own: a
// file of its own, the one of the reader that includes the C library's
// <libintl.h> (MORVELC_C_GETTEXT: the build found dcgettext).
#include "nls_gettext.h"

#if MORVELC_C_GETTEXT
#include <libintl.h>

char *nls_other_dcgettext(const char *domain, const char *msgid, int category)
{
    return dcgettext(domain, msgid, category);
}
char *nls_other_dcngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n, int category)
{
    return dcngettext(domain, msgid, msgid_plural, n, category);
}
void nls_other_bind(const char *domain, const char *directory, const char *codeset)
{
    if (directory)
        bindtextdomain(domain, directory);
    if (codeset)
        bind_textdomain_codeset(domain, codeset);
}
const char *nls_other_default_directory(void)
{
    // What bindtextdomain answers for a domain never bound: the C library's own folder.
    return bindtextdomain("morvelc-unbound-domain", nullptr);
}
#else
char *nls_other_dcgettext(const char *, const char *msgid, int) { return (char *)msgid; }
char *nls_other_dcngettext(const char *, const char *msgid, const char *msgid_plural, unsigned long n, int)
{
    return (char *)(n == 1 ? msgid : msgid_plural);
}
void nls_other_bind(const char *, const char *, const char *) {}
const char *nls_other_default_directory(void) { return "/usr/share/locale"; }
#endif
