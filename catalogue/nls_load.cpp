// Loading the block of the user's language, and looking messages up in it.
#include "morvelc/nls.h"

#include "../host/host.h"

#include <stdio.h>
#include <string.h>

const unsigned char *nls_messages = NULL;
uint32_t nls_messages_length = 0;

static unsigned read16(const unsigned char *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

static int has_nul(const unsigned char *p, unsigned size)
{
    for (unsigned i = 0; i < size; i++)
        if (p[i] == 0)
            return 1;
    return 0;
}

// The entry LANG picks, or -1 for none (the built-in texts stay).
static int choose_entry(const nls_entry *directory, uint32_t count)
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
    for (uint32_t i = 0; i < count; i++) {
        // & 0xDF folds case: 'd' and 'D' pick the same entry.
        if ((((unsigned char)directory[i].code[0] ^ first) & 0xDF) == 0 &&
            (((unsigned char)directory[i].code[1] ^ second) & 0xDF) == 0)
            return (int)i;
    }
    return -1;
}

int nls_load(const char *path, void *buffer, unsigned size)
{
    // No name at all (a program started with an empty argument list): nothing to open.
    if (!path)
        path = "";
    int fd = path[0] ? host_open(path, HOST_READ) : -1;
    if (fd < 0 && path[0]) {
        char exe[HOST_PATH_MAX];
        if ((size_t)snprintf(exe, sizeof exe, "%s.exe", path) < sizeof exe)
            fd = host_open(exe, HOST_READ);
    }
    if (fd < 0) {
        printf("can't open %s\n", path);
        return 0;
    }
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int result = 0;
    if (nls_locate(fd, path, &container, directory) == 0) {
        int chosen = choose_entry(directory, container.count);
        if (chosen >= 0) {
            const nls_entry *entry = &directory[chosen];
            int32_t start = (int32_t)(entry->start + (uint32_t)container.delta);
            uint32_t bytes = entry->end - entry->start;
            if (bytes > size) {
                printf("nls_buffer too small(%d). we need at least %lu\n", (int)size, (unsigned long)bytes);
                result = 1;
            } else if (start >= 0) {
                long got = host_read_at(fd, start, buffer, bytes);
                if (got >= 0) {
                    nls_messages = (const unsigned char *)buffer;
                    nls_messages_length = (uint32_t)got;
                }
            }
        }
    }
    host_close(fd);
    return result;
}

int nls_load_program(const char *argv0, void *buffer, unsigned size)
{
    char path[HOST_PATH_MAX];
    if (host_program_path(path, sizeof path) != 0)
        return nls_load(argv0, buffer, size);
    return nls_load(path, buffer, size);
}

const char *nls_text(unsigned id, const char *text)
{
    if (!nls_messages)
        return text;
    uint32_t at = 0;
    while (nls_messages_length - at >= sizeof(nls_record)) {
        const unsigned char *record = nls_messages + at;
        unsigned length = read16(record);
        // A record too short for its header and a NUL, or one running past the
        // loaded bytes, ends the walk as a zero record does.
        if (length <= sizeof(nls_record) || length > nls_messages_length - at)
            break;
        if (read16(record + 2) == id) {
            const unsigned char *body = record + sizeof(nls_record);
            // The compiler ends every text with the record's last byte, a NUL;
            // only a record made elsewhere needs looking through.
            unsigned last = length - sizeof(nls_record) - 1;
            if (body[last] != 0 && !has_nul(body, last))
                break;
            return (const char *)body;
        }
        at += length;
    }
    return text;
}
