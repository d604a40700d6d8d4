// A block's texts in the character set of the user's screen, and a text
// in any set an encoder gives (nls_convert.cpp).
#pragma once

#include "nls_core.h"

// A character in a set: its bytes into out (HOST_CHARACTER_MAX), or 0
// where the set has no such character.
typedef int (*nls_encoder)(uint32_t character, char *out);
// A UTF-8 text (length bytes) into out (room bytes), each character by
// encode, one it lacks by letters of the reader's table (the euro sign
// "EUR", typographic quotes ASCII ones, ...) or '?': the bytes written, or
// -1 where the text is no UTF-8 or does not fit. in_place: out is text
// itself or lies before it in the same buffer, and a character that would
// overwrite a byte not yet read makes it -1 too (nls_convert.cpp).
long nls_convert_text(const unsigned char *text, unsigned length, unsigned char *out, unsigned room,
                      nls_encoder encode, bool in_place = false);
// The block's texts, UTF-8, rewritten in place in the character set of the
// user's screen (host_screen_character); its new length (nls_convert.cpp).
uint32_t nls_convert_block(unsigned char *block, uint32_t length);
// Whether a load converts the block of entry: a UTF-8 block, where the
// user's screen shows another set.
inline bool nls_block_converts(const nls_entry *entry)
{
    return entry->charset == NLS_CHARSET_UTF8 && host_screen_converts();
}
