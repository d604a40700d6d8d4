// The escapes of a message source's text, both ways, and the continuation
// line that carries a text too long for one line. The compiler decodes
// (unescape_text); DUMP, the PO converter and the marks encode.
#pragma once

#include <stddef.h>

// The escape table, two parallel strings: a letter behind a backslash stands
// for the byte at the same place; a byte's place gives its letter.
extern const char escape_letters[10];  // "\\nrtvbafx"
extern const char escape_bytes[10];    // 0x5C, LF, CR, TAB, VT, BS, BEL, FF, 'x'

// Decodes the backslash escapes of text in place; returns text.
char *unescape_text(char *text);

// The value of exactly width characters of text read as digits of base
// (0-9, then A-Z or a-z for 10-35), built in 16 bits; -1 when one of them is
// no digit below base; 0 for a width of 0 or less.
int parse_digits(const char *text, int base, int width);

// The characters of a line the compiler reads whole (one read of 511, less
// the newline), and the mark that begins a continuation line: the text
// behind it, decoded, is joined to the message above. The compiler of
// morvelc's own ATTACH reads such a line as a comment.
enum { SOURCE_LINE_CHARS = 510 };
#define SOURCE_CONTINUATION "#+"
enum { SOURCE_CONTINUATION_LENGTH = 2 };
// The text of a continuation line (its mark left out), or NULL for any
// other line.
const char *continuation_text(const char *line);

// One text byte in DUMP's plain form: a control byte as its escape (a
// letter of the table, else \xhh), any other byte, the backslash included,
// as it is. The number of characters written into to.
unsigned escape_byte(unsigned char c, char to[5]);
// A run of bytes in that form; out has room for 4 characters a byte.
// Returns the characters written.
size_t escape_plain(const unsigned char *p, size_t size, char *out);

// The characters the bytes take on one line in the form the compiler reads
// back byte for byte: escapes for control bytes and the backslash, and a
// last blank as \x20 (the compiler cuts trailing blanks).
size_t faithful_length(const unsigned char *p, size_t size);

// The text in that form, as lines the compiler reads whole: the first line
// has first_room characters behind its "set,number:", each further line
// begins with the continuation mark, and "\n" stands between them. A line
// breaks after the last newline escape that leaves the first line more than
// 250 bytes (so that a compiler keeping 250 says it cut), after every
// newline escape on later lines, else where the line is full, never within
// an escape or a UTF-8 character. Returns the characters written (no NUL
// counted, one written), or -1 when they do not fit in size.
long encode_source_text(const char *text, size_t length, size_t first_room, char *out, size_t size);
// The same with another continuation mark (a comment's own).
long encode_source_lines(const char *text, size_t length, size_t first_room, const char *continuation, char *out,
                         size_t size);
// The same for a NUL-ended text on one line only: -1 when it needs more.
long encode_source_line(const char *text, size_t first_room, char *out, size_t size);
