// The escapes of a message source's text, both ways: the compiler reads
// them (unescape_text in compile.cpp), DUMP and the PO converter write them.
#pragma once

// The escape table, two parallel strings: a letter behind a backslash stands
// for the byte at the same place. DUMP reads it the other way round.
extern const char escape_letters[10];  // "\\nrtvbafx"
extern const char escape_bytes[10];    // 0x5C, LF, CR, TAB, VT, BS, BEL, FF, 'x'
// One text byte as DUMP writes it into a source: a control byte as its
// escape (a letter of the table, else \xhh), any other byte as it is. The
// number of characters written into to.
unsigned escape_byte(unsigned char c, char to[5]);
