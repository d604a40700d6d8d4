// The lookup index morvelc-attach stores behind a block's zero record
// (nls_core.h has the layout): the tool's side of it, which a program does
// not link.
#include "nls_core.h"
#include "nls_index.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

const unsigned char MAGIC[4] = {'M', 'V', 'I', 'X'};

inline void put16(unsigned char *p, unsigned v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
inline void put32(unsigned char *p, uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// Where the index begins behind a block whose zero record ends at length.
inline uint32_t index_start(uint32_t length) { return (length + 3) & ~3u; }

}  // namespace

uint32_t nls_stored_index_size(const unsigned char *block, uint32_t length)
{
    uint16_t numbers[256];
    uint8_t lowest[256];
    unsigned cells = nls_index_shape(block, length, numbers, lowest);
    return index_start(length) - length + NLS_STORED_SHAPE + 4 * cells + NLS_STORED_FOOTER;
}

void nls_stored_index_write(const unsigned char *block, uint32_t length, unsigned char *out)
{
    // The index the load builds, built in scratch room (the loaded index
    // left as it was), is the one stored.
    uint32_t room_size = nls_buffer_needed(block, length) - length;
    unsigned char *room = (unsigned char *)calloc(room_size ? room_size : 1, 1);
    const nls_index *saved = nls_loaded_index;
    const nls_index *built = room ? nls_index_build_at(block, length, room, room_size) : nullptr;
    nls_loaded_index = saved;
    nls_index index;
    memset(&index, 0, sizeof index);
    if (built)
        index = *built;
    uint16_t numbers[256];
    uint8_t lowest[256];
    long cells = nls_index_shape(block, length, numbers, lowest);
    const uint32_t *offsets = built ? built->offsets : nullptr;
    uint32_t pad = index_start(length) - length;
    memset(out, 0, pad);
    unsigned char *shape = out + pad;
    for (int set = 0; set < 256; set++) {
        put16(shape + 2 * set, index.first[set]);
        put16(shape + 512 + 2 * set, index.numbers[set]);
        shape[1024 + set] = index.lowest[set];
    }
    for (long cell = 0; cell < cells; cell++)
        put32(shape + NLS_STORED_SHAPE + 4 * cell, offsets ? offsets[cell] : 0);
    unsigned char *footer = shape + NLS_STORED_SHAPE + 4 * (uint32_t)cells;
    memcpy(footer, MAGIC, 4);
    put16(footer + 4, NLS_STORED_VERSION);
    put16(footer + 6, NLS_STORED_FOOTER);
    put32(footer + 8, length - (uint32_t)sizeof(nls_record));  // the zero record the compiler ends the block with
    put32(footer + 12, (uint32_t)cells);
    put32(footer + 16, index.records);
    put32(footer + 20, nls_stored_sum(shape, (NLS_STORED_SHAPE + 4 * (uint32_t)cells) / 4));
    free(room);
}

