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

// The mapped load from the file open as fd, which it closes.
static nls_status map_opened(int fd)
{
    nls_status status;
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int chosen = nls_entry_of(fd, &container, directory, &status);
    if (chosen >= 0) {
        const nls_entry *entry = &directory[chosen];
        int64_t start = (int32_t)(entry->start + (uint32_t)container.delta), length = host_length(fd);
        uint32_t bytes = entry->end - entry->start;
        // As a read stops at the end of the file, the mapping does (a byte
        // mapped past it would fault).
        if (start >= 0 && length >= 0 && start + (int64_t)bytes > length)
            bytes = start < length ? (uint32_t)(length - start) : 0;
        static const unsigned char empty[sizeof(nls_record)] = {0};
        host_mapping mapped = {nullptr, 0, (unsigned char *)empty};
        bool converts = nls_block_converts(entry);
        if (start >= 0 && (bytes == 0 || (converts ? read_converted(fd, start, &bytes, &mapped)
                                                   : host_map_file(fd, start, bytes, &mapped)) == 0)) {
            // What served the block before is given back first.
            nls_loaded_index = nullptr;
            nls_messages = nullptr;
            host_unmap(&index_mapping);
            host_unmap(&block_mapping);
            block_mapping = mapped;
            nls_messages = mapped.at;
            nls_messages_length = bytes;
            uint32_t room = nls_stored_room(mapped.at, bytes);
            if (room && host_map_zeroed(room, &index_mapping) == 0 &&
                !nls_index_adopt(mapped.at, bytes, index_mapping.at, room))
                host_unmap(&index_mapping);
            if (!nls_loaded_index) {
                room = nls_buffer_needed(mapped.at, bytes) - bytes;
                if (host_map_zeroed(room, &index_mapping) == 0 &&
                    !nls_index_build_at(mapped.at, bytes, index_mapping.at, room))
                    host_unmap(&index_mapping);  // no index: lookups walk the block
            }
            status.result = NLS_LOADED;
            memcpy(status.code, entry->code, 2);
            status.tag = entry->tag;
        }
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
