// What the gettext interface asks of the C library's gettext, for a domain
// that is not the program's own (nls_gettext_other.cpp): where the C
// library has none, the msgid.
#pragma once

char *nls_other_dcgettext(const char *domain, const char *msgid, int category);
char *nls_other_dcngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n, int category);
// The folder or character set of another domain, told to the C library.
void nls_other_bind(const char *domain, const char *directory, const char *codeset);
// The folder the C library looks for catalogues in by default.
const char *nls_other_default_directory(void);
