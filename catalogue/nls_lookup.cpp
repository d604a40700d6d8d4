// The checked lookups a program calls, over the modules they stand on: the
// index (or the walk) finds the translation, the format's judgement checks
// its conversions against the default's, the plural rule picks the form.
// Apart from those modules, so that none of them calls back up into it.
#include "nls_core.h"
#include "nls_format.h"
#include "nls_index.h"
#include "nls_plural.h"
#include "nls_printer.h"

const char *nls_format(unsigned id, const char *text)
{
    return nls_checked_lookup(id, text, text, nls_printf_numbers_arguments);
}

const char *nls_plural_form_text(unsigned id, const char *singular, const char *plural, unsigned long n,
                                 bool numbered_allowed, int *numbered)
{
    const char *fallback = n == 1 ? singular : plural;
    if (numbered)
        *numbered = -1;
    // The form by the rule of the language whose block has the message (a
    // later one's, where the loaded block lacks it), looked up there.
    int language = nls_later_count ? nls_language_of(id) : 0;
    int form = nls_loaded_plural_form(n, language);
    // The forms stay within the id's set: a number past 255 would be another set's.
    if (form < 0 || !nls_form_in_set(id, (unsigned)form))
        return fallback;
    // Checked as nls_format checks: the form takes the arguments of the
    // plural default, or the first of them (a form for one number may leave
    // the count out, "ein Byte", as the singular default may: printf passes
    // over the arguments no conversion takes).
    return nls_checked_lookup(id + (unsigned)form, fallback, plural, numbered_allowed, numbered, language);
}

const char *nls_plural(unsigned id, const char *singular, const char *plural, unsigned long n)
{
    return nls_plural_form_text(id, singular, plural, n, nls_printf_numbers_arguments);
}

const char *nls_plural_text(unsigned id, const char *singular, const char *plural, unsigned long n)
{
    const char *fallback = n == 1 ? singular : plural;
    int language = nls_later_count ? nls_language_of(id) : 0;
    int form = nls_loaded_plural_form(n, language);
    if (form < 0 || !nls_form_in_set(id, (unsigned)form))
        return fallback;
    return nls_text_in(id + (unsigned)form, fallback, language);
}
