// The DOS code pages of morvelc-attach --charset: a block's texts
// converted as it is compiled, character by character by the system's
// conversion (host_convert), with the reader's own spelling of what a page
// lacks (nls_convert_text).
#include "charset.h"

#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_convert.h"
#include "../../host/host.h"

#include <string.h>

namespace {

struct charset {
    const char *name;    // as --charset takes it, and as the system converts to it
    const char *other;   // the other name DOS gives it
    int number;
};
const charset charsets[] = {
    {"UTF-8", "UTF8", NLS_CHARSET_UTF8},     {"CP437", "IBM437", NLS_CHARSET_CP437},
    {"CP850", "IBM850", NLS_CHARSET_CP850},  {"CP852", "IBM852", NLS_CHARSET_CP852},
    {"CP866", "IBM866", NLS_CHARSET_CP866},  {"CP858", "IBM858", NLS_CHARSET_CP858},
};

const char *target;  // the set being converted to, for encode

int encode(uint32_t character, char *out)
{
    // The character's UTF-8, converted by the system.
    char utf8[5];
    size_t n = character < 0x80 ? 1 : character < 0x800 ? 2 : character < 0x10000 ? 3 : 4;
    static const unsigned char lead[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t i = n - 1; i > 0; i--, character >>= 6)
        utf8[i] = (char)(0x80 | (character & 0x3F));
    utf8[0] = (char)(n == 1 ? character : lead[n] | character);
    char converted[HOST_CHARACTER_MAX + 1];
    if (host_convert("UTF-8", target, utf8, n, converted, sizeof converted) != 0)
        return 0;
    size_t length = strlen(converted);
    memcpy(out, converted, length);
    return (int)length;
}

}  // namespace

int charset_number(const char *name)
{
    for (const charset &c : charsets)
        if (host_same_name(name, c.name) || host_same_name(name, c.other))
            return c.number;
    return -1;
}

const char *charset_names(void) { return "UTF-8, CP437, CP850, CP852, CP858, CP866"; }

long charset_convert(int number, const char *text, size_t length, char *out, size_t size)
{
    target = nullptr;
    for (const charset &c : charsets)
        if (c.number == number)
            target = c.name;
    if (!target || size == 0 || length > 0xFFFF)
        return -1;
    // The whole text at once, where the set has every character of it (one
    // conversion, not one a character); else a character at a time, what it
    // lacks spelled.
    if (memchr(text, 0, length) == NULL && host_convert("UTF-8", target, text, length, out, size) == 0)
        return (long)strlen(out);
    long used = nls_convert_text((const unsigned char *)text, (unsigned)length, (unsigned char *)out,
                                 (unsigned)(size - 1), encode);
    if (used >= 0)
        out[used] = 0;
    return used;
}
