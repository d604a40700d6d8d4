// The loaded block, and the steps both loaders take to reach it: the entry a
// language names, the file opened by its name, the block read in.
#include "nls_core.h"
#include "nls_index.h"
#include "nls_language.h"
#include "nls_load.h"

#include "../host/host_read.h"

#include <string.h>

const unsigned char *nls_messages = NULL;
uint32_t nls_messages_length = 0;

int nls_names_entry(const nls_entry *entry, unsigned char first, unsigned char second)
{
    return (((unsigned char)entry->code[0] ^ first) & 0xDF) == 0 && (((unsigned char)entry->code[1] ^ second) & 0xDF) == 0;
}

int nls_open_catalogue(const char *path)
{
    char native[HOST_PATH_MAX];
    if (host_native_path(path, native, sizeof native) != 0)
        return -1;
    int fd = host_open_native(native, host_access::read);
    size_t length = strlen(native);
    if (fd < 0 && length + sizeof ".exe" <= sizeof native) {
        memcpy(native + length, ".exe", sizeof ".exe");
        fd = host_open_native(native, host_access::read);
    }
    return fd;
}

long nls_read_entry(int fd, const nls_container *container, const nls_entry *entry, void *buffer)
{
    int32_t start = (int32_t)(entry->start + (uint32_t)container->delta);
    return start >= 0 ? host_read_at(fd, start, buffer, entry->end - entry->start) : -1;
}

long nls_read_block(int fd, const nls_container *container, const nls_entry *entry, void *buffer)
{
    long got = nls_read_entry(fd, container, entry, buffer);
    if (got >= 0) {
        nls_loaded_index = NULL;  // whatever served the block before, and the languages behind it
        nls_later_forget();
        nls_messages = (const unsigned char *)buffer;
        nls_messages_length = (uint32_t)got;
    }
    return got;
}
