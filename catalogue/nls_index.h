// The lookup index of a loaded block: built behind it in the buffer or in
// pages of the system's (nls_index.cpp, nls_buffer.cpp), or stored with
// the block and taken where it agrees with it (nls_stored.cpp, written by
// nls_stored_write.cpp); and the walk it stands for.
#pragma once

#include "nls_plural.h"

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
    // For an index stored with the block (offsets NULL): its offsets (32-bit
    // little-endian), where its zero record stands, and the lookup of an
    // id's text offset by it, checked against the block (0xFFFFFFFF for
    // none, NLS_DISAGREES), its cell into *cell.
    const unsigned char *stored;
    uint32_t records_end;
    uint32_t (*stored_text)(const nls_index *index, unsigned id, long *cell);
    uint32_t *checked;           // the key of the default text each cell's verdict is for, or 0
    uint8_t *verdicts;           // each cell's conversion check against that text
    nls_rule rule;
};
enum { NLS_INDEX_ALIGN = 16 };
extern const nls_index *nls_loaded_index;  // the last index built, NULL for none
// The blocks of the user's later languages (LANGUAGE=pl:de: German behind
// Polish), each with its index, in the order listed: a message the loaded
// block lacks is looked up in each in turn. Set by a load, after the
// loaded block and its index; none after a load of one block.
enum { NLS_LISTED_MAX = 8 };  // the user's languages a load takes, the first among them
extern const nls_index *nls_later_indexes[NLS_LISTED_MAX - 1];
extern unsigned nls_later_count;
// Forgets the later languages: a load's first step.
inline void nls_later_forget(void) { nls_later_count = 0; }
// The language whose block serves id: 0 the loaded one (and where no block
// has it), k the kth later one (its index is nls_later_indexes[k - 1]).
int nls_language_of(unsigned id);
// A cell of a stored index that disagrees with its block puts the index
// aside (nls_loaded_index NULL), and the walk answers.
enum : uint32_t { NLS_DISAGREES = 0xFFFFFFFEu };

// The cells a block's index takes: for each set it uses, one for each number
// from its lowest to its highest. For each set, numbers gets its cells (0
// for a set not used) and lowest its lowest number.
unsigned nls_index_shape(const unsigned char *block, uint32_t length, uint16_t numbers[256], uint8_t lowest[256]);

// --- the index stored with a block (nls_stored.cpp) -----------------------------
//
// morvelc-attach --index writes a block's lookup index behind its zero
// record, where every reader stops, so that a block mapped from the file is
// looked up without a walk of it at load. Little-endian, from the first
// offset behind the zero record that is a multiple of 4 from the block's
// start (zero bytes between) to the block's end:
//   each set's first cell (256 of 16 bits), its cells (256 of 16 bits), its
//   lowest number (256 bytes);
//   each cell's text offset from the block's start (32 bits): 0 for no
//   record, 0xFFFFFFFF for a record without a NUL;
//   the footer, the block's last 24 bytes, where a reader finds it: "MVIX",
//   version (16 bits, 2; a reader puts version 1's aside), footer size (16 bits, 24), the offset of the zero
//   record, the cells, the cells with a record, and the sum of the shape
//   and the cells (32 bits each; nls_stored_sum).
// A reader takes it only when it agrees with the block: its footer, its
// zero record, its shape and its sum at load (a cell changed, one that
// says no record where there was one, is found there), each cell's record
// (its id, its bounds, its NUL) when the cell is read; one that disagrees
// is put aside, and the walk answers.
enum : uint32_t { NLS_STORED_FOOTER = 24, NLS_STORED_SHAPE = 256 * 5, NLS_STORED_VERSION = 2 };
// The bytes the index adds to a block of length bytes that ends with its
// zero record (the compiler's), and the index itself written into out.
uint32_t nls_stored_index_size(const unsigned char *block, uint32_t length);
void nls_stored_index_write(const unsigned char *block, uint32_t length, unsigned char *out);
// The stored index of a block of length bytes (the entry's, from its start
// to its end), when its footer, zero record and shape let the reader take
// it. False for a block without one, or with one that disagrees.
struct nls_stored_view {
    uint32_t records_end, cells, records;
    const unsigned char *shape, *offsets;
};
bool nls_stored_index_find(const unsigned char *block, uint32_t length, nls_stored_view *view);
// Where the zero record stands by the footer (the block's last 24 bytes) of
// a block of length bytes, when the footer is this version's and its parts
// fill the block; else 0xFFFFFFFF.
uint32_t nls_stored_footer_zero(const unsigned char *footer, uint32_t length);
// The sum of count 32-bit little-endian words at p: each word mixed into
// one of four lanes (word i into lane i % 4) by a multiply and a shift, the
// lanes then into one, so that no change of a few bytes cancels out (as two
// changes 256 words apart did in the running sums of version 1), at about
// the cost of those sums: the four lanes are worked on side by side.
inline uint32_t nls_stored_mix(uint32_t h, uint32_t word)
{
    h = (h ^ word) * 0x01000193u;
    return h ^ (h >> 13);
}
inline uint32_t nls_stored_word(const unsigned char *p)
{
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t word;  // one load, wherever the block lies (the compiler's own copy, no library call)
    __builtin_memcpy(&word, p, sizeof word);
    return word;
#else
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
#endif
}
inline uint32_t nls_stored_sum(const unsigned char *p, uint32_t count)
{
    uint32_t a = 0x811C9DC5u, b = 0x9E3779B9u, c = 0x85EBCA6Bu, d = 0xC2B2AE35u, i = 0;
    for (; i + 4 <= count; i += 4, p += 16) {
        a = nls_stored_mix(a, nls_stored_word(p));
        b = nls_stored_mix(b, nls_stored_word(p + 4));
        c = nls_stored_mix(c, nls_stored_word(p + 8));
        d = nls_stored_mix(d, nls_stored_word(p + 12));
    }
    for (; i < count; i++, p += 4)
        a = nls_stored_mix(a, nls_stored_word(p));
    return nls_stored_mix(nls_stored_mix(nls_stored_mix(a, b), c), d);
}
// The bytes an index over a stored one takes in memory (its record, the
// verdicts, the plural rule's code), and that index made at room, which
// they fit, and made the loaded one. NULL when the stored one disagrees.
uint32_t nls_stored_room(const unsigned char *block, uint32_t length);
const nls_index *nls_index_adopt(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size);

// Builds the index of the block that fills the first length bytes of buffer
// in the size - length bytes behind it, and makes it the loaded index; NULL
// (and none loaded) when they are too few.
// The same for a block that stands elsewhere (mapped), the index in the
// size bytes at room.
const nls_index *nls_index_build_at(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size);
inline const nls_index *nls_index_build(unsigned char *buffer, uint32_t size, uint32_t length)
{
    return length <= size ? nls_index_build_at(buffer, length, buffer + length, size - length) : (nls_loaded_index = nullptr);
}
// The bytes a buffer needs to hold the block and its index: the one formula
// for the reader and for the header's BUFFER_MAX.
uint32_t nls_buffer_needed(const unsigned char *block, uint32_t length);
// The cell of id's first record, or -1; probes (when not NULL) counts the
// index cells read.
long nls_index_find(const nls_index *index, unsigned id, unsigned *probes);
// The walk in memory: the text of the first record with id, or text; probes
// counts the records read.
const char *nls_walk_lookup(const unsigned char *block, uint32_t length, unsigned id, const char *text, unsigned *probes);
