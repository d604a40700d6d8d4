// A block's texts in the character set of the user's screen, and a text
// in any set an encoder gives (nls_convert.cpp).
#pragma once

#include "nls_core.h"

// A character in a set: its bytes into out (HOST_CHARACTER_MAX), or 0
// where the set has no such character.
typedef int (*nls_encoder)(uint32_t character, char *out);
// A UTF-8 text (length bytes) into out (room bytes), each character by
// encode, one it lacks by letters of the reader's table (the euro sign
// "EUR", typographic quotes ASCII ones, a Latin letter without its marks,
// a ligature's letters; own: the spellings of a locale's own letters, as
// nls_own_spellings gives them), or '?': the bytes written, or
// -1 where the text is no UTF-8 or does not fit. in_place: out is text
// itself or lies before it in the same buffer, and a character that would
// overwrite a byte not yet read makes it -1 too (nls_convert.cpp).
// With out NULL, the text is measured only; ahead, where given, is set to
// the most its written bytes ever run ahead of those read.
long nls_convert_text(const unsigned char *text, unsigned length, unsigned char *out, unsigned room,
                      nls_encoder encode, bool in_place = false, long *ahead = nullptr, unsigned own = 0);
// The spellings of a locale's own letters where the screen lacks them, by
// its language ("de": "ae" for U+00E4, as the C library's German locale
// spells it): 0 for the common ones, else a group from 1 to
// NLS_OWN_SPELLINGS - 1. The screen's: by the language of the locale the
// program set for its characters.
enum { NLS_OWN_SPELLINGS = 5 };
unsigned nls_own_spellings(const char code[2]);
unsigned nls_screen_spellings(void);
// The room a block's texts need in front of them to be converted whole in
// the character set of the user's screen: the most the converted texts run
// ahead of the bytes they are read from (0 where none grows past the
// room the texts before it give up).
// (encode, own: the set and the spellings; by default the screen's.)
uint32_t nls_convert_lead(const unsigned char *block, uint32_t length, nls_encoder encode = host_screen_character,
                          unsigned own = nls_screen_spellings());
// The block's texts, UTF-8, standing lead bytes into block (lead: at most
// nls_convert_lead's), rewritten from block's start in the character set
// of the user's screen (host_screen_character); its new length. A text
// longer than the room it has is left out whole (nls_convert.cpp).
uint32_t nls_convert_block(unsigned char *block, uint32_t length, uint32_t lead = 0);
// Whether a load converts the block of entry: a UTF-8 block, where the
// user's screen shows another set.
inline bool nls_block_converts(const nls_entry *entry)
{
    return entry->charset == NLS_CHARSET_UTF8 && host_screen_converts();
}
