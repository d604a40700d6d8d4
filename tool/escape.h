// The escapes of a message source's text, both ways: the compiler reads
// them (unescape_text in compile.cpp), DUMP and the PO converter write them.
#pragma once

#include <stddef.h>

// The escape table, two parallel strings: a letter behind a backslash stands
// for the byte at the same place. DUMP reads it the other way round.
extern const char escape_letters[10];  // "\\nrtvbafx"
extern const char escape_bytes[10];    // 0x5C, LF, CR, TAB, VT, BS, BEL, FF, 'x'
// One text byte as DUMP writes it into a source: a control byte as its
// escape (a letter of the table, else \xhh), any other byte as it is. The
// number of characters written into to.
unsigned escape_byte(unsigned char c, char to[5]);

// The text bytes as a message source line's text: escapes for the backslash
// and control bytes, and a trailing blank as \x20 (the compiler cuts
// trailing blanks), so that the compiler reads back every byte. Returns the
// length, or -1 when it does not fit in size bytes.
int encode_source_text(const char *text, char *out, size_t size);
