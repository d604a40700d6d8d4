// A language's block as morvelc-attach writes it, and as the checks that
// measure and verify its catalogue compile it again.
#pragma once

#include "compile.h"
#include "names.h"

// The sources of one catalogue. A tagged language's block (pt_BR, sr@latin,
// fil_PH) takes, behind its own records, the messages it lacks from the
// sources of its language, as gettext falls back message by message: the
// language without its region, then without its modifier, then without
// both (pt_BR from pt; sr_RS@latin from sr@latin, then sr_RS, then sr).
// The plural rule (255,255) is the block's own; a block without one takes
// its fallback's, which the forms it takes need.
struct block_plan {
    char **sources;
    const source_language *languages;  // each source's language (its code[0] 0: none known)
    int count;
    const unsigned char *const *skip;  // for each source, the ids left out of it (8 a byte); NULL: none
    bool fill;                         // false: each block its own source's records only (--no-fill)
    bool report;                       // the compiler's words on each block's own source, on standard output
    const bool *indexed;               // for each source, whether its block carries its lookup index; NULL: none
    int charset;                       // the set every block's texts are written in (NLS_CHARSET_*; 0: UTF-8, as read)
};
enum { BLOCK_FALLBACKS = 3 };

// The sources block i fills from, in that order, into from; their number.
int block_fallbacks(const block_plan *plan, int i, int from[BLOCK_FALLBACKS]);

// Compiles block i at out's position: its source's records, those it takes
// from each fallback (their number into filled, in block_fallbacks' order;
// may be NULL), the zero record, and where the plan asks, the lookup index
// stored behind it. 0; -1 when a source does not open, -2 when one could not
// be read: *failed then names it (its index) and errno why; -3 when the
// index could not be made (errno why: out's file unread, no memory).
// Prints nothing.
int compile_block(host_output *out, const block_plan *plan, int i, unsigned filled[BLOCK_FALLBACKS], int *failed);
// The bytes the stored index adds to a block of size bytes at position of
// fd, whose zero record ends it; -1 with errno when it could not be read.
long stored_index_bytes(int fd, int64_t position, long size);
