// A language as the directory keeps it, by its name: for the status text
// and the tool's lines. A file of its own, so that a program that never
// shows it links none of it.
#include "nls_core.h"
#include "nls_language.h"

void nls_language_name(const char code[2], uint32_t tag, char name[16])
{
    unsigned n = 0;
    unsigned second = nls_tag_letter(tag, 0), third = nls_tag_letter(tag, 1);
    unsigned region[2] = {nls_tag_region_letter(tag, 0), nls_tag_region_letter(tag, 1)};
    unsigned modifier = nls_tag_modifier(tag);
    bool three = code[1] == '_';
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (!upper(code[0]) || !(three || upper(code[1])) || (tag & NLS_TAG_LATER) || modifier > NLS_MODIFIERS ||
        three != (second != 0) || (three && !third) || second > 26 || third > 26 || (region[0] == 0) != (region[1] == 0) ||
        region[0] > 26 || region[1] > 26) {
        name[0] = 0;  // laid out by a later writer, or damaged
        return;
    }
    name[n++] = (char)(code[0] | 0x20);
    if (three) {
        name[n++] = (char)('a' - 1 + second);
        name[n++] = (char)('a' - 1 + third);
    } else {
        name[n++] = (char)(code[1] | 0x20);
    }
    if (region[0]) {
        name[n++] = '_';
        name[n++] = (char)('A' - 1 + region[0]);
        name[n++] = (char)('A' - 1 + region[1]);
    }
    if (modifier) {
        name[n++] = '@';
        const char *m = nls_modifiers;
        for (unsigned k = 1; k < modifier; k++)
            while (*m++)
                ;
        for (; *m && n < 15; m++)
            name[n++] = *m;
    }
    name[n] = 0;
}
