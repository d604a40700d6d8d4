// The record walker: one walk over a block's records, in memory (the loaded
// block) or through a stream (a block in a file), with the two ways of stepping that readers of
// the format use: by the record's length, as the lookup does, or right
// behind the text's NUL, as DUMP does (its length not used). The two part
// where a length disagrees with its text. The tool's (DUMP, INFO); the
// reader walks its loaded block itself.
#pragma once

#include "../../catalogue/nls_core.h"
#include "../../host/host.h"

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
