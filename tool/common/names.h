// The rules for the names the tool takes and forms.
#pragma once

#include <stdint.h>
#include <stdio.h>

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

// A source's language as morvelc-attach takes it: its code's two bytes and
// its tag (catalogue/nls_language.cpp), from a "# @language pt_BR" mark
// before its first message, else from its name's extension: two characters
// as ATTACH takes them (no tag), or a language name ("pt_BR", "fil",
// "sr@latin"). 0; 1 when the name gives none (said: "not a message source
// name"), or the mark and the name disagree (said).
struct source_language {
    char code[3];
    uint32_t tag;
    char name[16];  // as INFO shows it: "pt_BR", or the code ("DE") for a plain block
};
int language_of_source(const char *path, source_language *language, FILE *reports);
// The same for a source named path whose mark is mark ("" for none): for a
// source about to be written.
int language_of_name(const char *path, const char *mark, source_language *language, FILE *reports);
// The name of a language as the directory keeps it, for the tool's lines:
// "pt_BR", "fil", or the code's two bytes for a plain block.
void language_label(const char code[2], uint32_t tag, char label[16]);
// Whether a message's name (# @name NAME) would make a macro the header
// defines itself: PREFIX_BLOCK_MAX, PREFIX_BUFFER_MAX, PREFIX_MESSAGES_H.
bool name_the_header_defines(const char *name);

// The order in which a catalogue holds the sources' blocks: the plain ones
// (no tag) first, in the order given, then the tagged ones, so that a reader
// that takes the first block of a code (the DOS reader, the tool's loader)
// takes the plain one.
void language_order(const source_language *languages, int count, int order[]);
