// The rules for the names the tool takes and forms.
#pragma once

// The names the tool forms, shows and searches are DOS names: at most 260
// characters, their NUL included.
enum { DOS_NAME_MAX = 260 };

// The language code a source's name gives, as ATTACH takes it: the two
// characters behind the name's last '.', in upper case, and a NUL; false
// when there are not exactly two.
bool source_code(const char *name, char code[3]);

// The one rule for a language code: two bytes that can stand in a file name
// here and on DOS (bytes from 0x80 up included; no blank, control byte,
// DEL or any of "*+,./:;<=>?[\]|).
bool code_is_valid(unsigned char first, unsigned char second);

// Both: the language a source's name gives, when ATTACH would take it.
bool language_code(const char *name, char code[3]);
