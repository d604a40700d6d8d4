// The format's core, one reading of it for everyone: the record walker,
// the parser of printf conversions, the plural rule, the limits and the
// lookup index. Its users: the reader (catalogue/), the tool's compiler,
// inspector, checker and PO converter (tool/), and the tests, fuzz harnesses
// and benchmarks. C++ only; it is not installed, and a program includes
// morvelc/nls.h alone.
#pragma once

#include "morvelc/nls.h"

#include "../host/host.h"  // the tool's streams, for the walker over a file

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// What nls_find found: a container, or why there is none.
// A read the system failed (errno says why) is read_error, never the end of the file.
enum class nls_found { container, no_signature, too_many, cannot_seek, cannot_read_directory, read_error };

// nls_locate without its messages.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);

// --- the printf format parser, shared by the reader and the checker ----------

// The most arguments a format may consume.
enum { NLS_ARGUMENTS_MAX = 31 };

enum class nls_format_error {
    none,
    percent_n,        // %n, which writes through a pointer
    stray_percent,    // a '%' that begins no conversion
    not_accepted,     // a conversion printf knows that is not accepted here (%C, %S, %m, %hs ...)
    width_too_large,  // a width or precision above NLS_WIDTH_MAX
    too_many,         // more than NLS_ARGUMENTS_MAX arguments
    numbered_mixed,   // numbered and unnumbered conversions (or '*') together
    numbered_gap,     // an argument number left out
    numbered_types    // one argument number used with two types
};

// What a format consumes: one letter per argument, by position: i int (char
// and short promoted), l long, q long long, j intmax_t, z size_t,
// t ptrdiff_t, d double, D long double, s string, S wide string, w wint_t,
// p pointer.
struct nls_format_parse {
    nls_format_error error;
    int count;                             // arguments consumed
    bool numbered;                         // with %n$ conversions
    char types[NLS_ARGUMENTS_MAX + 1];     // count letters and a NUL
    char conversion[16];                   // for an error: the conversion in question, as written
};

void nls_parse_format(const char *format, nls_format_parse *parse);

// The check of a translation against its default: whether it takes the
// arguments the default takes, the same number of the same types (in the
// default's order, or numbered), and (*numbered) whether it numbers them.
bool nls_conversions_match(const char *translation, const char *text, bool *numbered);

// The form that a Plural-Forms rule picks for n, with *forms (when not NULL)
// set to its nplurals; -1 when the rule does not parse, would divide by zero
// for n, or picks a form beyond its nplurals (1 to NLS_PLURAL_FORMS_MAX).
int nls_plural_rule(const char *rule, unsigned long n, int *forms);

// Whether form (from 0) of the plural message at id stays within id's set:
// a number past 255 would be another set's. The one rule for the reader,
// the checker and the PO converter.
constexpr bool nls_form_in_set(unsigned id, unsigned form) { return NLS_NUMBER(id) + form <= 0xFFu; }

// A rule compiled once (nls_rule_compile, reading it as nls_plural_rule
// does) into operations on a stack of numbers, which nls_rule_run evaluates
// for each n with nls_plural_rule's result. The code needs at most as many
// operations as the rule has characters, and a rule needing more than
// NLS_RULE_OPS_MAX does not parse (every rule the tool stores, at most 250
// bytes, fits).
enum class nls_rule_code : uint8_t {
    push_n, push, logical_not, truth, and_jump, or_jump, else_jump, jump,
    multiply, divide, remainder, add, subtract, less, greater, less_equal, greater_equal, equal, not_equal
};
struct nls_rule_op {
    uint8_t op;           // an nls_rule_code
    uint16_t jump;        // where a jump goes
    unsigned long value;  // what push pushes
};
struct nls_rule {
    const nls_rule_op *code;
    uint16_t count;   // operations; 0 for a rule that does not parse
    uint16_t plural;  // where plural's operations begin, behind nplurals'
};
enum { NLS_RULE_OPS_MAX = 256 };
bool nls_rule_compile(const char *rule, nls_rule_op *code, unsigned capacity, nls_rule *compiled);
int nls_rule_run(const nls_rule *rule, unsigned long n);
// How many times a rule's text has been read, for the tests.
unsigned long nls_rule_parse_count(void);

// --- the lookup index (nls_index.cpp) ---------------------------------------------
//
// Built by nls_load_file in the part of the buffer its block leaves free:
// for each set the block uses, a page of cells, one for each number from the
// lowest the set uses to its highest; for each cell, where the text of the
// id's first record lies, and the verdict of its conversion check against
// the first default text it was asked with (kept by the text's fingerprint); and the compiled plural rule. Built
// once, before the program's threads start; lookups then write only the
// verdicts, atomically.
struct nls_index {
    const unsigned char *block;  // the block it serves
    uint32_t length;
    uint32_t records;
    uint16_t first[256];         // where each set's page begins among the cells
    uint16_t numbers[256];       // how many cells the page has: 0 for a set not used
    uint8_t lowest[256];         // the number of its first cell
    uint32_t *offsets;           // of each cell's text in the block; 0: no such id; 0xFFFFFFFF: no NUL in its record, the default stands
    uintptr_t *checked;          // the fingerprint of the default text each cell's verdict is for, or 0
    uint8_t *verdicts;           // each cell's conversion check against that text
    nls_rule rule;
};
enum { NLS_INDEX_ALIGN = 16 };
extern const nls_index *nls_loaded_index;  // the last index built, NULL for none

// Builds the index of the block that fills the first length bytes of buffer
// in the size - length bytes behind it, and makes it the loaded index; NULL
// (and none loaded) when they are too few.
const nls_index *nls_index_build(unsigned char *buffer, uint32_t size, uint32_t length);
// The bytes a buffer needs to hold the block and its index: the one formula
// for the reader and for the header's BUFFER_MAX.
uint32_t nls_buffer_needed(const unsigned char *block, uint32_t length);
// The cell of id's first record, or -1; probes (when not NULL) counts the
// index cells read.
long nls_index_find(const nls_index *index, unsigned id, unsigned *probes);
// The walk in memory: the text of the first record with id, or text; probes
// counts the records read.
const char *nls_walk_lookup(const unsigned char *block, uint32_t length, unsigned id, const char *text, unsigned *probes);
// The translation of id when its conversions take the arguments that
// check_against takes (numbered ones only when numbered_allowed), else text.
// numbered, when not NULL, is set to whether the translation returned
// numbers its conversions, or to -1 when text is returned.
const char *nls_checked_lookup(unsigned id, const char *text, const char *check_against, bool numbered_allowed,
                               int *numbered = nullptr);
// The form the loaded block's rule picks for n, or -1.
int nls_loaded_plural_form(unsigned long n);
// nls_plural, with numbered conversions allowed or not.
const char *nls_plural_form_text(unsigned id, const char *singular, const char *plural, unsigned long n,
                                 bool numbered_allowed, int *numbered = nullptr);

// Whether the platform's printf takes numbered conversions (the build's
// probe found out).
extern const bool nls_printf_numbers_arguments;

// The numbered printer: translation printed to stream (or, when it is NULL,
// into buffer, size bytes, as snprintf does) with the count arguments of
// list, of the types the default's parse gives. What printf returns.
int nls_print_numbered(FILE *stream, char *buffer, size_t size, const char *translation, const char *types, int count,
                       va_list list);

// --- the record walker ------------------------------------------------------------
//
// One walk over a block's records, in memory (the loaded block) or through a
// stream (a block in a file), with the two ways of stepping that readers of
// the format use: by the record's length, as the lookup does, or right
// behind the text's NUL, as DUMP does (its length not used). The two part
// where a length disagrees with its text.

// A record is a 4-byte header and, within its length, a text and a NUL: at
// most 250 text bytes, so 255 bytes in all.
enum { NLS_TEXT_MAX = 250, NLS_RECORD_MAX = (int)sizeof(nls_record) + NLS_TEXT_MAX + 1 };

struct nls_walker {
    const unsigned char *block;  // in memory: the block; else NULL
    host_input *in;              // else the stream it is read from
    uint32_t left;               // bytes of the block not yet walked
    uint32_t at;                 // in memory: where the walk stands
};

inline void nls_walk_memory(nls_walker *w, const unsigned char *block, uint32_t size)
{
    w->block = block, w->in = nullptr, w->left = size, w->at = 0;
}

inline void nls_walk_stream(nls_walker *w, host_input *in, uint32_t size)
{
    w->block = nullptr, w->in = in, w->left = size, w->at = 0;
}

// Up to count bytes of the block into to; the number had (fewer at the end).
inline uint32_t nls_walk_read(nls_walker *w, unsigned char *to, uint32_t count)
{
    if (count > w->left)
        count = w->left;
    if (w->block) {
        memcpy(to, w->block + w->at, count);
        w->at += count;
    } else {
        count = host_read_bytes(w->in, to, count);
    }
    w->left -= count;
    return count;
}

enum class nls_header { record, end, short_block };

// The next record's length and id. end: a zero length (id holds the id, or
// 0x10000 when the block has no room for it); short_block: the block ends
// inside the header.
inline nls_header nls_walk_header(nls_walker *w, unsigned *length, unsigned *id)
{
    // Most headers lie whole in the stream's buffer: taken from there.
    const unsigned char *at;
    if (!w->block && w->left >= 4 && w->in->fill - w->in->next >= 4) {
        at = w->in->buffer + w->in->next;
        *length = (unsigned)at[0] | (unsigned)at[1] << 8;
        *id = (unsigned)at[2] | (unsigned)at[3] << 8;
        host_input_take(w->in, 4);
        w->left -= 4;
        return *length == 0 ? nls_header::end : nls_header::record;
    }
    unsigned char bytes[2];
    if (nls_walk_read(w, bytes, 2) != 2)
        return nls_header::short_block;
    *length = (unsigned)bytes[0] | (unsigned)bytes[1] << 8;
    bool has_id = nls_walk_read(w, bytes, 2) == 2;
    *id = has_id ? ((unsigned)bytes[0] | (unsigned)bytes[1] << 8) : 0x10000;
    if (*length == 0)
        return nls_header::end;
    return has_id ? nls_header::record : nls_header::short_block;
}

// Step by length: passes over the rest of the record (its text and NUL).
// False when the length is too short for a header and a NUL or runs past the
// block. *nul_last says whether the record's last byte is a NUL; in memory,
// *text is the record's text when a NUL lies inside it (else NULL).
inline bool nls_walk_by_length(nls_walker *w, unsigned length, const char **text, bool *nul_last)
{
    if (length <= sizeof(nls_record) || length - sizeof(nls_record) > w->left)
        return false;
    uint32_t body = length - (uint32_t)sizeof(nls_record);
    if (w->block) {
        const unsigned char *start = w->block + w->at;
        *nul_last = start[body - 1] == 0;
        // The compiler ends every text with the record's last byte, a NUL;
        // only a record made elsewhere needs looking through.
        *text = *nul_last || memchr(start, 0, body - 1) ? (const char *)start : nullptr;
        w->at += body;
        w->left -= body;
        return true;
    }
    *text = nullptr;
    unsigned char last = 1;
    for (uint32_t rest = body; rest;) {
        const unsigned char *bytes;
        unsigned available = host_input_peek(w->in, &bytes);
        if (available == 0)
            return false;
        unsigned take = rest < available ? rest : available;
        last = bytes[take - 1];
        host_input_take(w->in, take);
        rest -= take;
    }
    w->left -= body;
    *nul_last = last == 0;
    return true;
}

// Step behind the text: hands its bytes up to its NUL (or the block's end)
// to put, a run at a time, and stands behind the NUL. False when the block
// ended before a NUL.
template <typename Put> bool nls_walk_text(nls_walker *w, Put put)
{
    while (w->left) {
        const unsigned char *bytes;
        unsigned available;
        if (w->block) {
            bytes = w->block + w->at;
            available = w->left;
        } else if ((available = host_input_peek(w->in, &bytes)) == 0) {
            return false;
        }
        if (available > w->left)
            available = w->left;
        const unsigned char *nul = (const unsigned char *)memchr(bytes, 0, available);
        unsigned run = nul ? (unsigned)(nul - bytes) : available;
        put(bytes, run);
        unsigned taken = nul ? run + 1 : run;
        if (w->block)
            w->at += taken;
        else
            host_input_take(w->in, taken);
        w->left -= taken;
        if (nul)
            return true;
    }
    return false;
}
