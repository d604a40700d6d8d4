// The character sets morvelc-attach --charset writes a block's texts in:
// the DOS code pages a DOS user's screen shows, by the numbers a directory
// entry records (NLS_CHARSET_*, README: Character sets).
#pragma once

#include <stddef.h>

// The number of a set's name ("CP850", "cp850", "IBM850", "UTF-8"), or -1.
[[nodiscard]] int charset_number(const char *name);
// The names --charset takes, for the words of a refusal ("UTF-8, CP437, ...").
[[nodiscard]] const char *charset_names(void);
// A UTF-8 text (length bytes) in the set numbered charset, into out (size
// bytes, its NUL behind): each character as the system converts it, one the
// set lacks spelled as the reader spells it (EUR, ASCII quotes) or '?'.
// Its length, or -1 where the text is no UTF-8 or does not fit.
[[nodiscard]] long charset_convert(int charset, const char *text, size_t length, char *out, size_t size);
