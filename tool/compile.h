// The message source compiler: one source file into one language block.
#pragma once

#include "../host/host.h"

// The escape table, two parallel strings: a letter behind a backslash stands
// for the byte at the same place. DUMP reads it the other way round.
extern const char escape_letters[10];  // "\\nrtvbafx"
extern const char escape_bytes[10];    // 0x5C, LF, CR, TAB, VT, BS, BEL, FF, 'x'

// Compiles the message source at path into a block written at the current
// position of out: a record per message line, then a zero record. Prints
// "can't open %s\n" (and writes nothing) when the source cannot be opened,
// and a diagnostic per line it cannot take. Returns the number of records.
unsigned compile_source(host_output *out, const char *path);

// Decodes the backslash escapes of text in place; returns text.
char *unescape_text(char *text);

// The value of exactly width characters of text read as digits of base
// (0-9, then A-Z or a-z for 10-35), built in 16 bits; -1 when one of them is
// no digit below base; 0 for a width of 0 or less.
int parse_digits(const char *text, int base, int width);
