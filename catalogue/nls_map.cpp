// Loading by mapping: the block of the user's language mapped read-only
// from the program's file, no buffer of the program's. With the index
// stored behind the block (morvelc-attach --index) the load reads the
// container's directory, the index's footer and shape, and the plural
// rule, however large the block; the pages of a message are read when it
// is looked up. Without one, the index is built in zeroed pages of the
// system's, a walk of the block. A block in another character set than
// the screen's is read into such pages and converted there instead. The
// mappings stay until the next load, and the system gives them back at exit.
#include "nls_core.h"
#include "nls_index.h"
#include "nls_load.h"
#include "nls_convert.h"

#include "../host/host_read.h"

#include <string.h>

static host_mapping block_mapping, index_mapping;

// A block whose texts are not in the screen's character set is read into
// zeroed pages of the system's and converted there, not mapped, in pages
// with the room its longer texts need: 0, or -1.
static int read_converted(int fd, int64_t start, uint32_t *bytes, host_mapping *pages)
{
    if (host_map_zeroed(*bytes, pages) != 0)
        return -1;
    if (host_read_at(fd, start, pages->at, *bytes) != (long)*bytes) {
        host_unmap(pages);
        return -1;
    }
    uint32_t lead = nls_convert_lead(pages->at, *bytes);
    host_mapping roomier;
    if (lead && host_map_zeroed(*bytes + lead, &roomier) == 0) {
        for (uint32_t i = 0; i < *bytes; i++)  // a loop of its own: no C library call more to import
            roomier.at[lead + i] = pages->at[i];
        host_unmap(pages);
        *pages = roomier;
    } else {
        lead = 0;  // no pages for it: the texts that grow past their room are left out
    }
    *bytes = nls_convert_block(pages->at, *bytes, lead);
    return 0;
}

// The index of a block mapped at block (bytes long), in pages of the
// system's: the stored one where it agrees, else one built; made the
// loaded one. NULL (no pages kept) where there is none.
static const nls_index *index_in_pages(const unsigned char *block, uint32_t bytes, host_mapping *pages)
{
    const nls_index *index = nullptr;
    uint32_t room = nls_stored_room(block, bytes);
    if (room && host_map_zeroed(room, pages) == 0 && !(index = nls_index_adopt(block, bytes, pages->at, room)))
        host_unmap(pages);
    if (!index) {
        room = nls_buffer_needed(block, bytes) - bytes;
        if (host_map_zeroed(room, pages) == 0 && !(index = nls_index_build_at(block, bytes, pages->at, room)))
            host_unmap(pages);  // no index: lookups walk the block
    }
    return index;
}

// The block of entry mapped (or read and converted) into *mapped, its
// length into *bytes: 0, or -1.
static int map_block(int fd, const nls_container *container, const nls_entry *entry, host_mapping *mapped, uint32_t *bytes)
{
    int64_t start = (int32_t)(entry->start + (uint32_t)container->delta), length = host_length(fd);
    *bytes = entry->end - entry->start;
    // As a read stops at the end of the file, the mapping does (a byte
    // mapped past it would fault).
    if (start >= 0 && length >= 0 && start + (int64_t)*bytes > length)
        *bytes = start < length ? (uint32_t)(length - start) : 0;
    static const unsigned char empty[sizeof(nls_record)] = {0};
    *mapped = {nullptr, 0, (unsigned char *)empty};
    if (start < 0)
        return -1;
    if (*bytes == 0)
        return 0;
    return nls_block_converts(entry) ? read_converted(fd, start, bytes, mapped) : host_map_file(fd, start, *bytes, mapped);
}

static host_mapping later_blocks[NLS_LISTED_MAX - 1], later_pages[NLS_LISTED_MAX - 1];

// The mapped load from the file open as fd, which it closes.
static nls_status map_opened(int fd)
{
    nls_status status;
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int later[NLS_LISTED_MAX - 1];
    unsigned later_count = 0;
    int chosen = nls_entry_of(fd, &container, directory, &status, later, &later_count);
    host_mapping mapped;
    uint32_t bytes;
    if (chosen >= 0 && map_block(fd, &container, &directory[chosen], &mapped, &bytes) == 0) {
        // What served the block before is given back first.
        nls_loaded_index = nullptr;
        nls_messages = nullptr;
        for (unsigned k = 0; k < NLS_LISTED_MAX - 1; k++)
            host_unmap(&later_pages[k]), host_unmap(&later_blocks[k]);
        nls_later_forget();
        host_unmap(&index_mapping);
        host_unmap(&block_mapping);
        block_mapping = mapped;
        nls_messages = mapped.at;
        nls_messages_length = bytes;
        const nls_index *loaded = index_in_pages(mapped.at, bytes, &index_mapping);
        // The user's later languages, each mapped with its index, where the
        // loaded block has one (without, lookups walk it alone).
        for (unsigned k = 0; loaded && k < later_count; k++) {
            unsigned n = nls_later_count;
            if (map_block(fd, &container, &directory[later[k]], &later_blocks[n], &bytes) != 0)
                continue;
            const nls_index *index = bytes ? index_in_pages(later_blocks[n].at, bytes, &later_pages[n]) : nullptr;
            if (index)
                nls_later_indexes[nls_later_count++] = index;
            else
                host_unmap(&later_blocks[n]);
        }
        nls_loaded_index = loaded;
        status.result = NLS_LOADED;
        memcpy(status.code, directory[chosen].code, 2);
        status.tag = directory[chosen].tag;
    }
    if (fd >= 0)
        host_close(fd);
    return status;
}

nls_status nls_map_file(const char *path) { return map_opened(path && path[0] ? nls_open_catalogue(path) : -1); }

nls_status nls_map_program(const char *argv0)
{
    int fd = host_open_program();
    return fd >= 0 ? map_opened(fd) : nls_map_file(argv0);
}
