#include "escape.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

const char escape_letters[10] = "\\nrtvbafx";
const char escape_bytes[10] = "\x5C\n\r\t\v\b\a\fx";

int parse_digits(const char *text, int base, int width)
{
    uint16_t value = 0;
    for (int i = 0; i < width; i++) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                  : c >= 'a' && c <= 'z' ? c - 'a' + 10
                  : -1;
        if (digit < 0 || digit >= base)
            return -1;
        value = (uint16_t)(value * base + digit);
    }
    return value;
}

char *unescape_text(char *text)
{
    // Up to the first backslash the text stays where it is.
    char *w = strchr(text, '\\');
    if (!w)
        return text;
    const char *r = w;
    while (*r) {
        if (*r != '\\') {
            const char *backslash = strchr(r, '\\');
            size_t run = backslash ? (size_t)(backslash - r) : strlen(r);
            memmove(w, r, run);
            w += run;
            r += run;
            continue;
        }
        char c = r[1];
        if (c == 0)  // a lone backslash at the end is dropped
            break;
        const char *letter = strchr(escape_letters, c);
        if (c == 'x') {
            int value = parse_digits(r + 2, 16, 2);
            if (value == 0)
                break;
            if (value > 0) {
                *w++ = (char)value;
                r += 4;
            } else {
                // No two hex digits: the backslash and x go, the rest is plain text.
                r += 2;
            }
        } else if (letter) {
            *w++ = escape_bytes[letter - escape_letters];
            r += 2;
        } else {
            *w++ = c;
            r += 2;
        }
    }
    *w = 0;
    return text;
}

const char *continuation_text(const char *line)
{
    return strncmp(line, SOURCE_CONTINUATION, SOURCE_CONTINUATION_LENGTH) == 0 ? line + SOURCE_CONTINUATION_LENGTH
                                                                                 : NULL;
}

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

// The first byte below 0x20 in [p, end), or end. Eight bytes are tested at a
// time: (x - 0x20 in every byte) & ~x & 0x80 in every byte is not 0 exactly
// when one of them is below 0x20.
static const unsigned char *find_control(const unsigned char *p, const unsigned char *end)
{
    const uint64_t low = 0x2020202020202020ull, high = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t x;
        memcpy(&x, p, sizeof x);
        if ((x - low) & ~x & high)
            break;
        p += 8;
    }
    while (p < end && *p >= 0x20)
        p++;
    return p;
}

size_t escape_plain(const unsigned char *p, size_t size, char *out)
{
    const unsigned char *end = p + size;
    size_t n = 0;
    while (p < end) {
        const unsigned char *control = find_control(p, end);
        memcpy(out + n, p, (size_t)(control - p));
        n += (size_t)(control - p);
        if (control == end)
            break;
        n += escape_byte(*control, out + n);
        p = control + 1;
    }
    return n;
}

// The characters byte i takes in the faithful form, were it not last on its line.
static unsigned faithful_piece(unsigned char c)
{
    return c == '\\' ? 2 : c >= 0x20 ? 1 : memchr(escape_bytes, c, sizeof escape_bytes - 1) ? 2 : 4;
}

size_t faithful_length(const unsigned char *p, size_t size)
{
    size_t n = 0;
    for (size_t i = 0; i < size; i++)
        n += faithful_piece(p[i]);
    return n + (size && p[size - 1] == ' ' ? 3 : 0);
}

// Bytes [from, to) in the faithful form, the last of them ending its line.
static size_t put_faithful(const unsigned char *p, size_t from, size_t to, char *out)
{
    size_t n = 0;
    for (size_t i = from; i < to; i++) {
        unsigned char c = p[i];
        if (c == '\\') {
            out[n++] = '\\';
            out[n++] = '\\';
        } else if (c == ' ' && i + 1 == to) {
            memcpy(out + n, "\\x20", 4);
            n += 4;
        } else {
            n += escape_byte(c, out + n);
        }
    }
    return n;
}

// Where the line that begins at byte start ends, with room characters.
static size_t line_end(const unsigned char *p, size_t start, size_t length, size_t room, bool first)
{
    size_t used = 0, fits = start, fits_whole = start, newline = start;
    for (size_t i = start; i < length; i++) {
        used += faithful_piece(p[i]);
        if (used > room)
            break;
        // A blank that ends the line takes its escape (\x20): the line may
        // end behind it only where that fits, go on past it wherever.
        if (p[i] == ' ' && used + 3 > room)
            continue;
        fits = i + 1;
        // A break between two bytes of one UTF-8 character would split it.
        if (i + 1 == length || (p[i + 1] & 0xC0) != 0x80)
            fits_whole = i + 1;
        if (p[i] == '\n' && (!first || i + 1 - start > 250)) {
            newline = i + 1;
            if (!first)
                break;
        }
    }
    if (fits == length)
        return length;
    if (newline > start)
        return newline;
    return fits - fits_whole <= 3 && fits_whole > start ? fits_whole : fits;
}

long encode_source_lines(const char *text, size_t length, size_t first_room, const char *continuation, char *out,
                         size_t size)
{
    const unsigned char *p = (const unsigned char *)text;
    size_t n = 0, start = 0, room = first_room, mark = strlen(continuation);
    const size_t later_room = SOURCE_LINE_CHARS - mark;
    do {
        size_t end = line_end(p, start, length, room, start == 0);
        if (end == start && start < length)
            return -1;  // not even one byte fits
        // Each byte takes at most 4 characters; the break one and the mark.
        if (n + 4 * (end - start) + mark + 2 > size)
            return -1;
        if (start > 0) {
            out[n++] = '\n';
            memcpy(out + n, continuation, mark);
            n += mark;
        }
        n += put_faithful(p, start, end, out + n);
        start = end;
        room = later_room;
    } while (start < length);
    out[n] = 0;
    return (long)n;
}

long encode_source_text(const char *text, size_t length, size_t first_room, char *out, size_t size)
{
    return encode_source_lines(text, length, first_room, SOURCE_CONTINUATION, out, size);
}

long encode_source_line(const char *text, size_t first_room, char *out, size_t size)
{
    size_t length = strlen(text);
    const unsigned char *p = (const unsigned char *)text;
    size_t need = faithful_length(p, length);
    if (need > first_room || need + 1 > size)
        return -1;
    size_t n = put_faithful(p, 0, length, out);
    out[n] = 0;
    return (long)n;
}
