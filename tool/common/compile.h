// The message source compiler: one source file into one language block.
#pragma once

#include "../../catalogue/nls_core.h"
#include "../../host/host.h"
#include "escape.h"

// A message source read line by line, as the compiler reads it: each call of
// source_next takes lines up to the next one worth reporting. With
// long_texts, continuation lines ("#+" and more text) join the message
// above them, up to the most a record holds; without, as morvelc's own
// ATTACH reads a source, they are comments and a text keeps 250 bytes.
enum { SOURCE_LINE_SIZE = 512, SOURCE_TEXT_LIMIT = NLS_TEXT_MAX, SOURCE_LONG_TEXT_LIMIT = NLS_LONG_TEXT_MAX };
// The characters any text a record holds takes, escaped and broken into
// lines (at most five a byte: a newline's escape and a line's break), and a NUL.
enum { SOURCE_ENCODED_SIZE = 5 * SOURCE_LONG_TEXT_LIMIT + 16 };
enum { SOURCE_END = 0, SOURCE_MESSAGE = 1, SOURCE_LONG_TEXT = 2, SOURCE_BAD_LINE = 3, SOURCE_COMMENT = 4, SOURCE_BLANK = 5 };
struct source_file {
    host_input in;
    unsigned line_number;         // of the line just read (a message's first line), from 1
    char line[SOURCE_LINE_SIZE];  // that line, trailing blanks cut, its text decoded in place
    unsigned set, number;         // as written, modulo 65536
    unsigned id;                  // (set mod 256) * 256 + number, modulo 65536
    const char *text;             // the decoded text, at most the limit
    size_t length;                // its length
    size_t decoded_length;        // its length before the cut to the limit
    char cut_byte;                // with SOURCE_LONG_TEXT: the byte the cut's NUL took (the rest stands behind it)
    bool report_comments;         // source_next also returns comments and ignored lines
    bool long_texts;              // continuation lines join their message (source_open clears it)
    size_t cut;                   // the line just read is the first 511 characters of a longer one: nonzero
                                  // (with long_texts, the whole line's length: then a SOURCE_BAD_LINE)
    int charset;                  // the set its records are written in (NLS_CHARSET_*; source_open: UTF-8, as read)
    unsigned continued;           // the continuation lines the message just read took
    // A line read ahead, past a message's last continuation, and its number.
    char ahead[SOURCE_LINE_SIZE];
    bool has_ahead;
    size_t ahead_cut;
    unsigned lines_read;
    char long_text[SOURCE_LONG_TEXT_LIMIT + 1];  // a text joined from several lines
};
// 0, or -1 when the file cannot be opened (nothing printed).
int source_open(source_file *source, const char *path);
// SOURCE_MESSAGE or SOURCE_LONG_TEXT (a message whose text was cut to the
// limit: 250 bytes, or with long_texts the most a record holds) with the message filled in, SOURCE_BAD_LINE for a line that is no
// message, comment or ignored line, SOURCE_END at the end; with
// report_comments set (source_open clears it), also SOURCE_COMMENT (line
// holds it) and SOURCE_BLANK for an ignored line. Prints nothing. A failed
// read ends the source too: in.error then says why.
int source_next(source_file *source);
void source_close(source_file *source);
// Whether the source begins with a UTF-8 byte-order mark (which the
// compiler would take as part of its first line).
bool source_starts_with_bom(const source_file *source);

// Compiles the message source at path into a block written at the current
// position of out: a record per message line, then a zero record. Prints
// "can't open %s\n" (and writes nothing) when the source cannot be opened,
// and a diagnostic per line it cannot take. Returns the number of records.
// With long_texts, continuation lines join their message (as morvelc-attach
// compiles).
unsigned compile_source(host_output *out, const char *path, bool long_texts = false);

// The same for a source already opened with source_open, which it closes;
// report false leaves the diagnostics out, and every record whose id has
// its bit set in skip (8 ids a byte) is left out too.
unsigned compile_opened(host_output *out, source_file *source, bool report = true, const unsigned char *skip = nullptr);

// Its steps: the records of an opened source (it stays open) without the
// ids set in skip, each id written set in taken (8 ids a byte; may be
// NULL); with only_untaken, the ids already set there are left out too.
// The number written. Then the zero record that ends a block.
unsigned compile_records(host_output *out, source_file *source, bool report, const unsigned char *skip,
                         unsigned char *taken, bool only_untaken);
void compile_end(host_output *out);

