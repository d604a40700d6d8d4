// The original design's loader and the finding of a container that says
// what it found, in the English lines the tool prints: nls_load (LANG
// alone) and nls_locate. A program that calls neither links neither.
#include "nls_core.h"
#include "nls_language.h"
#include "nls_load.h"

#include "../host/host_read.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// The entry LANG picks, or -1 for none (the built-in texts stay). Two bytes
// of LANG and two of each code, as the original design reads them: a tag
// (a territory, a modifier) is not read, and the first block of a code is
// taken, which the writer makes the plain one.
static int choose_by_lang(const nls_entry *directory, uint32_t count)
{
    const char *lang = host_env("LANG");
    // Only the first two bytes count; a byte behind the end of a short value counts as 0.
    unsigned char first = lang ? (unsigned char)lang[0] : 0;
    unsigned char second = first ? (unsigned char)lang[1] : 0;
    if (count == 1) {
        // A lone language is everybody's, except for those who asked for English.
        if (lang && (first & 0xDF) == 'E' && (second & 0xDF) == 'N')
            return -1;
        return 0;
    }
    if (!lang)
        return -1;
    for (uint32_t i = 0; i < count; i++)
        if (nls_names_entry(&directory[i], first, second))
            return (int)i;
    return -1;
}

int nls_load(const char *path, void *buffer, unsigned size)
{
    // No name at all (a program started with an empty argument list): nothing to open.
    if (!path)
        path = "";
    int fd = path[0] ? nls_open_catalogue(path) : -1;
    if (fd < 0) {
        printf("can't open %s\n", path);
        return 0;
    }
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int result = 0;
    if (nls_locate(fd, path, &container, directory) == 0) {
        int chosen = choose_by_lang(directory, container.count);
        if (chosen >= 0) {
            const nls_entry *entry = &directory[chosen];
            uint32_t bytes = entry->end - entry->start;
            if (bytes > size) {
                printf("nls_buffer too small(%d). we need at least %lu\n", (int)size, (unsigned long)bytes);
                result = 1;
            } else {
                nls_read_block(fd, &container, entry, buffer);
            }
        }
    }
    host_close(fd);
    return result;
}

int nls_locate(int fd, const char *name, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES])
{
    switch (nls_find(fd, container, directory)) {
    case nls_found::container:
        return 0;
    case nls_found::no_signature:
        printf("no MORVELC record found\n");
        break;
    case nls_found::too_many:
        printf("resource > 100\n");
        break;
    case nls_found::cannot_seek:
        printf("can't seek 1\n");
        break;
    case nls_found::cannot_read_directory:
        printf("can't read directory of %s\n", name);
        break;
    case nls_found::read_error:
        printf("can't read %s because<%s>\n", name, host_error_text(errno));
        return -1;
    }
    return 1;
}
