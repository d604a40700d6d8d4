#include "escape.h"

#include <stdio.h>
#include <string.h>

const char escape_letters[10] = "\\nrtvbafx";
const char escape_bytes[10] = "\x5C\n\r\t\v\b\a\fx";

unsigned escape_byte(unsigned char c, char to[5])
{
    if (c >= 0x20) {
        to[0] = (char)c;
        return 1;
    }
    const char *at = (const char *)memchr(escape_bytes, c, sizeof escape_bytes - 1);
    if (at) {
        to[0] = '\\';
        to[1] = escape_letters[at - escape_bytes];
        return 2;
    }
    return (unsigned)snprintf(to, 5, "\\x%02x", c);
}

// The text bytes as a message source line's text: escapes for the backslash
// and control bytes, and a trailing blank as \x20 (the compiler cuts trailing
// blanks). Returns the length, or -1 when it does not fit.
int encode_source_text(const char *text, char *out, size_t size)
{
    size_t n = 0, length = strlen(text);
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        // Unlike DUMP, the backslash and a last blank are escaped too, so that
        // the compiler reads back every byte.
        char piece[8];
        size_t piece_length = c == '\\' ? (size_t)snprintf(piece, sizeof piece, "\\\\")
                              : c == ' ' && i + 1 == length ? (size_t)snprintf(piece, sizeof piece, "\\x20")
                                                            : escape_byte(c, piece);
        if (n + piece_length + 1 > size)
            return -1;
        memcpy(out + n, piece, piece_length);
        out[n + piece_length] = 0;
        n += piece_length;
    }
    return (int)n;
}
