// The gettext interface (<morvelc/libintl.h>): a text found by its msgid in
// the program's table (nls_program_texts, written by morvelc-check
// --texts), then looked up by its id as nls_format and nls_plural look it
// up, in the catalogue mapped from the program's own file at the first
// lookup. A text of another domain goes to the C library's gettext
// (nls_gettext_other.cpp).
#include "nls_core.h"
#include "nls_format.h"
#include "nls_gettext.h"
#include "nls_printer.h"

#include "morvelc/libintl.h"
#include "morvelc/nls.h"
#include "morvelc/nls_texts.h"

#include "../host/host_read.h"

#include <string.h>

namespace {

// 0 before the first lookup, 1 while one thread maps the catalogue, 2 once
// it is mapped: for good (a returned text stays where it is).
int state = 0;

void catalogue_mapped(void)
{
    if (__atomic_load_n(&state, __ATOMIC_ACQUIRE) == 2)
        return;
    int expected = 0;
    if (__atomic_compare_exchange_n(&state, &expected, 1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
        nls_map_program(nullptr);
        __atomic_store_n(&state, 2, __ATOMIC_RELEASE);
        return;
    }
    while (__atomic_load_n(&state, __ATOMIC_ACQUIRE) != 2)
        host_yield();
}

// The number of msgid in the table, or -1.
long find(const char *msgid)
{
    const nls_texts *t = &nls_program_texts;
    size_t length = strlen(msgid);
    uint32_t hash = nls_msgid_hash(msgid, length);
    for (uint32_t i = hash & t->mask;; i = (i + 1) & t->mask) {
        uint32_t slot = t->slots[i];
        if (!slot)
            return -1;
        if (((slot ^ hash) & 0xFFFF0000u) == 0) {
            uint32_t k = (slot & 0xFFFFu) - 1;
            if (!memcmp(t->texts + (t->entries[2 * k] & 0xFFFFFFu), msgid, length + 1))
                return (long)k;
        }
    }
}

// The domain a call names (NULL: the current one) and the domains of the
// program's own texts. Before any textdomain, every domain is the program's.
char current[128] = "messages";
bool ours(const char *domain)
{
    const char *list = nls_program_texts.domains;
    if (!list[0] || (!domain && nls_same_text(current, "messages")))
        return true;
    for (const char *d = list; *d; d += strlen(d) + 1)
        if (nls_same_text(d, domain ? domain : current))
            return true;
    return false;
}

// What textdomain's folder and character set are bound to, each domain's.
struct binding {
    char domain[128], directory[512], codeset[32];
};
binding bindings[8];

binding *binding_of(const char *domain, bool make)
{
    for (binding &b : bindings)
        if (b.domain[0] && nls_same_text(b.domain, domain))
            return &b;
    for (binding &b : bindings)
        if (make && !b.domain[0] && strlen(domain) < sizeof b.domain) {
            memcpy(b.domain, domain, strlen(domain) + 1);
            return &b;
        }
    return nullptr;
}

// The text of what follows a msgid's context, as the checked lookup
// compares a translation's conversions with it.
const char *without_context(const char *msgid)
{
    const char *glue = strchr(msgid, '\004');
    return glue ? glue + 1 : msgid;
}

}  // namespace

char *nls_dcgettext(const char *domain, const char *msgid, int category)
{
    if (!msgid || category != LC_MESSAGES)
        return (char *)msgid;
    if (!ours(domain))
        return nls_other_dcgettext(domain ? domain : current, msgid, category);
    catalogue_mapped();
    long k = find(msgid);
    if (k < 0)
        return (char *)msgid;
    uint32_t id = nls_program_texts.entries[2 * k + 1], kind = nls_program_texts.entries[2 * k] >> 24;
    if (kind & NLS_TEXT_PLURAL)
        id = nls_record_id(id);  // its fingerprint is the plural default's: the singular's text is hashed
    if (kind & NLS_TEXT_PLAIN)
        return (char *)nls_text(id, msgid);
    return (char *)nls_checked_lookup(id, msgid, without_context(msgid), nls_printf_numbers_arguments);
}

char *nls_dcngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n, int category)
{
    if (!msgid || category != LC_MESSAGES)
        return (char *)(n == 1 ? msgid : msgid_plural);
    if (!ours(domain))
        return nls_other_dcngettext(domain ? domain : current, msgid, msgid_plural, n, category);
    catalogue_mapped();
    long k = find(msgid);
    uint32_t kind = k < 0 ? 0 : nls_program_texts.entries[2 * k] >> 24, id = k < 0 ? 0 : nls_program_texts.entries[2 * k + 1];
    if (!(kind & NLS_TEXT_PLURAL))
        return (char *)(n == 1 ? msgid : msgid_plural);
    return (char *)(kind & NLS_TEXT_PLAIN ? nls_plural_text(id, msgid, msgid_plural, n)
                                          : nls_plural(id, msgid, msgid_plural, n));
}

char *nls_gettext(const char *msgid) { return nls_dcgettext(nullptr, msgid, LC_MESSAGES); }
char *nls_dgettext(const char *domain, const char *msgid) { return nls_dcgettext(domain, msgid, LC_MESSAGES); }
char *nls_ngettext(const char *msgid, const char *msgid_plural, unsigned long n)
{
    return nls_dcngettext(nullptr, msgid, msgid_plural, n, LC_MESSAGES);
}
char *nls_dngettext(const char *domain, const char *msgid, const char *msgid_plural, unsigned long n)
{
    return nls_dcngettext(domain, msgid, msgid_plural, n, LC_MESSAGES);
}

char *nls_textdomain(const char *domain)
{
    if (domain) {
        const char *name = domain[0] ? domain : "messages";  // "" names the default again
        if (strlen(name) >= sizeof current)
            return nullptr;
        memmove(current, name, strlen(name) + 1);
    }
    return current;
}

// A binding's field (its folder or its character set) set to value, where
// value is given, and told to the C library for a domain not the
// program's; the field as it stands after: NULL where the domain is none,
// or value is too long to keep, or the field was never set.
static char *bound(const char *domain, const char *value, bool directory)
{
    if (!domain || !domain[0])
        return nullptr;
    binding *b = binding_of(domain, value != nullptr);
    char *field = !b ? nullptr : directory ? b->directory : b->codeset;
    size_t size = directory ? sizeof b->directory : sizeof b->codeset;
    if (value) {
        if (!field || strlen(value) >= size)
            return nullptr;
        memmove(field, value, strlen(value) + 1);
        if (!ours(domain))  // the C library finds that domain by it
            nls_other_bind(domain, directory ? value : nullptr, directory ? nullptr : value);
    }
    return field && field[0] ? field : nullptr;
}

char *nls_bindtextdomain(const char *domain, const char *directory)
{
    char *set = bound(domain, directory, true);
    return set || !domain || !domain[0] || directory ? set : (char *)nls_other_default_directory();
}

char *nls_bind_textdomain_codeset(const char *domain, const char *codeset)
{
    return bound(domain, codeset, false);
}
