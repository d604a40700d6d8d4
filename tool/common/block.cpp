/*
 * Puts together one language's block from its own source and from the related sources that fill
 * its gaps, and can store a lookup index behind it. A bitmap of the ids already written links
 * these passes, so the block's own source has to be compiled first. The index is computed from the
 * finished block, which is read back from the output file.
 */
#include "block.h"
#include "../../catalogue/nls_language.h"
#include "../../catalogue/nls_index.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

int block_fallbacks(const block_plan *plan, int i, int from[BLOCK_FALLBACKS])
{
    const source_language *self = &plan->languages[i];
    int n = 0;
    if (!plan->fill || !self->code[0] || !self->tag)
        return 0;
    // For pt_BR the first drop gives pt; the second changes nothing, as there is no modifier, and
    // is passed over; the third gives pt again and is passed over when the first found a source.
    const uint32_t drops[BLOCK_FALLBACKS] = {NLS_TAG_REGION, NLS_TAG_MODIFIER, NLS_TAG_REGION | NLS_TAG_MODIFIER};
    uint32_t tried[BLOCK_FALLBACKS];
    for (uint32_t drop : drops) {
        uint32_t wanted = self->tag & ~drop;
        bool again = wanted == self->tag;
        for (int k = 0; k < n; k++)
            again = again || tried[k] == wanted;
        if (again)
            continue;
        // The first source that matches in both tag and code letters is taken, so a later
        // duplicate of that language is not used.
        for (int j = 0; j < plan->count; j++)
            if (j != i && plan->languages[j].code[0] && plan->languages[j].tag == wanted &&
                !memcmp(plan->languages[j].code, self->code, 2)) {
                tried[n] = wanted;
                from[n++] = j;
                break;
            }
    }
    return n;
}

// Opens source j for compiling; false with *failed set when it does not open.
static bool open_source(source_file *source, const block_plan *plan, int j, int *failed)
{
    if (source_open(source, plan->sources[j]) != 0) {
        *failed = j;
        return false;
    }
    source->long_texts = true;
    source->charset = plan->charset;
    return true;
}

// Closes source j; false with *failed set (errno why) when its read failed.
static bool read_whole(source_file *source, int j, int *failed)
{
    // A failed read ends the records just as the end of the file does, so only this field tells
    // them apart. It is put into errno after the close, which may change errno itself.
    int error = source->in.error;
    source_close(source);
    if (error) {
        *failed = j;
        errno = error;
    }
    return !error;
}

// The block of size bytes at position of fd, read whole into memory (free
// it); NULL with errno when it could not be.
static unsigned char *block_bytes(int fd, int64_t position, long size)
{
    // malloc(0) may return NULL, which would look like a lack of memory.
    unsigned char *block = (unsigned char *)malloc(size > 0 ? (size_t)size : 1);
    if (!block) {
        errno = ENOMEM;
        return nullptr;
    }
    long got = host_read_at(fd, position, block, (unsigned long)size);
    if (got != size) {
        // A short read leaves errno unset, so it is reported as EIO.
        errno = got < 0 ? errno : EIO;
        free(block);
        return nullptr;
    }
    return block;
}

long stored_index_bytes(int fd, int64_t position, long size)
{
    unsigned char *block = block_bytes(fd, position, size);
    if (!block)
        return -1;
    long bytes = (long)nls_stored_index_size(block, (uint32_t)size);
    free(block);
    return bytes;
}

// The stored index of the block from start to out's position, written behind it.
static int put_stored_index(host_output *out, int64_t start)
{
    long size = (long)(host_tell(out) - start);
    // The block is read back through the file descriptor, so bytes still buffered must reach the
    // file first.
    if (host_flush(out) != 0) {
        errno = out->error;
        return -1;
    }
    unsigned char *block = block_bytes(out->fd, start, size);
    if (!block)
        return -1;
    uint32_t bytes = nls_stored_index_size(block, (uint32_t)size);
    unsigned char *index = (unsigned char *)malloc(bytes);
    if (!index) {
        free(block);
        errno = ENOMEM;
        return -1;
    }
    nls_stored_index_write(block, (uint32_t)size, index);
    host_put_run(out, index, bytes);
    free(index);
    free(block);
    return 0;
}

int compile_block(host_output *out, const block_plan *plan, int i, unsigned filled[BLOCK_FALLBACKS], int *failed)
{
    int64_t start = host_tell(out);
    static source_file source;
    // Shared by all calls along with source, hence cleared for each block; two blocks cannot be
    // compiled at the same time.
    static unsigned char taken[0x10000 / 8];  // a bit for every id
    int from[BLOCK_FALLBACKS];
    int fallbacks = block_fallbacks(plan, i, from);
    memset(taken, 0, sizeof taken);
    if (filled)
        memset(filled, 0, BLOCK_FALLBACKS * sizeof *filled);
    if (!open_source(&source, plan, i, failed))
        return -1;
    // Ids that are skipped here, or whose text cannot be converted, stay unmarked in taken, so a
    // fallback may still supply them.
    compile_records(out, &source, plan->report, plan->skip ? plan->skip[i] : nullptr, taken, false);
    if (!read_whole(&source, i, failed))
        return -2;
    for (int k = 0; k < fallbacks; k++) {
        int j = from[k];
        if (!open_source(&source, plan, j, failed))
            return -1;
        // Each id written is marked at once, so an earlier fallback wins over a later one.
        unsigned n = compile_records(out, &source, false, plan->skip ? plan->skip[j] : nullptr, taken, true);
        if (filled)
            filled[k] = n;
        if (!read_whole(&source, j, failed))
            return -2;
    }
    // The zero record must come before the index, whose computation covers everything from start
    // up to here.
    compile_end(out);
    if (plan->indexed && plan->indexed[i] && put_stored_index(out, start) != 0)
        return -3;
    return 0;
}
