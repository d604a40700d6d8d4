// A locale's language as the directory keeps it: the code's two bytes and
// the tag (a region, a modifier, a three-letter language), and the name
// of one (nls_language.cpp, nls_language_name.cpp).
#pragma once

#include "nls_core.h"

// A language's name as a locale gives it ("pt_BR.UTF-8", "sr@latin",
// "fil_PH": language, territory, codeset, modifier) as the directory keeps
// it: the code's two bytes and the tag (nls_language.cpp lays it out). 0,
// or -1 when it names no language (C, a language of one or four letters).
//
// The modifiers a tag names, by their place from 1: append only, for a
// stored tag keeps its number. gettext's English with typographic quotes
// is en@quot and en@boldquot.
#define NLS_MODIFIER_LIST "latin\0cyrillic\0valencia\0devanagari\0euro\0quot\0boldquot\0shaw\0ije\0iqtelif\0latn\0"
extern const char nls_modifiers[];  // NLS_MODIFIER_LIST: one string, no table of pointers
constexpr unsigned nls_count_names(const char *list, size_t size)
{
    unsigned n = 0;
    for (size_t i = 0; i + 1 < size; i++)
        n += list[i] == 0;
    return n;
}
enum { NLS_MODIFIERS = nls_count_names(NLS_MODIFIER_LIST, sizeof NLS_MODIFIER_LIST) };
static_assert(NLS_MODIFIERS < 256, "a tag holds a modifier's number in 8 bits");

// The tag's fields: a three-letter language's second and third letters and
// the region's two (each 1 to 26 for a to z, 0 for none), the modifier's
// number (0: none). Bits 28 to 31 stay 0; a tag with one set is a later
// writer's.
constexpr uint32_t NLS_TAG_LETTERS = 0x3FFu, NLS_TAG_REGION = 0x3FFu << 10, NLS_TAG_MODIFIER = 0xFFu << 20,
                   NLS_TAG_LATER = 0xFu << 28;
constexpr unsigned nls_tag_letter(uint32_t tag, int k) { return tag >> (5 * k) & 31; }             // k: 0 or 1
constexpr unsigned nls_tag_region_letter(uint32_t tag, int k) { return tag >> (10 + 5 * k) & 31; }  // k: 0 or 1
constexpr unsigned nls_tag_modifier(uint32_t tag) { return tag >> 20 & 0xFF; }
constexpr uint32_t nls_tag_with_letters(unsigned second, unsigned third) { return second | third << 5; }
constexpr uint32_t nls_tag_with_region(unsigned first, unsigned second) { return first << 10 | second << 15; }
constexpr uint32_t nls_tag_with_modifier(unsigned modifier) { return modifier << 20; }
int nls_parse_language(const char *name, size_t length, unsigned char code[2], uint32_t *tag);
// The name of a language as the directory keeps it ("pt_BR", "sr@latin",
// "fil", "de"), at most 16 bytes with the NUL, into name; "" for a tag this
// reader does not know.
void nls_language_name(const char code[2], uint32_t tag, char name[16]);

// 1 when the entry's code is the language that the two bytes name. & 0xDF
// folds case: 'd' and 'D' pick the same entry.
int nls_names_entry(const nls_entry *entry, unsigned char first, unsigned char second);
