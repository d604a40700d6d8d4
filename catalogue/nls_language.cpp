// A language as the directory keeps it: the two bytes of its code and the
// tag in the entry's last four bytes, read from a locale's name.
//
// The tag (a little-endian 32-bit number, 0 for none):
//   bits  0-4, 5-9    a three-letter language's second and third letters
//                     (1 to 26 for a to z); its code is then the first
//                     letter and '_' ("F_" for fil), which no locale names
//   bits 10-14, 15-19 the region's two letters (1 to 26 for A to Z), 0: none
//   bits 20-27        the modifier: its place in nls_modifiers, 0: none
//   bits 28-31        0; a tag with any of them set names no language here
// A block without a tag is the language's plain block.
#include "nls_core.h"
#include "nls_language.h"

// One string, no table of pointers: a program pays no relocation for it.
const char nls_modifiers[] = NLS_MODIFIER_LIST;

static unsigned letter(char c)
{
    unsigned folded = ((unsigned char)c | 0x20u) - 'a' + 1;
    return folded <= 26 ? folded : 0;
}

int nls_parse_language(const char *name, size_t length, unsigned char code[2], uint32_t *tag)
{
    const char *p = name, *end = name + length;
    unsigned letters[3], n = 0;
    for (; p < end && letter(*p); p++) {
        if (n == 3)
            return -1;
        letters[n++] = letter(*p);
    }
    if (n < 2 || (p < end && *p != '_' && *p != '.' && *p != '@'))
        return -1;
    code[0] = (unsigned char)('@' + letters[0]);
    code[1] = n == 2 ? (unsigned char)('@' + letters[1]) : '_';
    uint32_t t = n == 3 ? nls_tag_with_letters(letters[1], letters[2]) : 0;
    // A territory of two letters (es_419 falls back to es), a modifier of the list.
    if (p < end && *p == '_') {
        const char *region = ++p;
        while (p < end && *p != '.' && *p != '@')
            p++;
        if (p - region == 2 && letter(region[0]) && letter(region[1]))
            t |= nls_tag_with_region(letter(region[0]), letter(region[1]));
    }
    while (p < end && *p != '@')
        p++;  // the codeset
    if (p++ < end) {
        unsigned m = 1;
        for (const char *known = nls_modifiers; *known; m++) {
            const char *q = p;
            while (q < end && *known && (*q | 0x20) == *known)
                q++, known++;
            if (!*known && q == end)
                t |= nls_tag_with_modifier(m);
            while (*known++)
                ;
        }
    }
    *tag = t;
    return 0;
}
