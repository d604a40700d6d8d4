// Finding a container from the end of a file.
#include "nls.h"

#include "../host/host.h"

#include <stdio.h>
#include <string.h>

const char nls_signature[8] = "MORVELC";

int nls_locate(int fd, const char *name, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES])
{
    nls_trailer trailer;
    // The trailer's position is the length less 20; a shorter file has none.
    int64_t at = host_seek(fd, -(int64_t)sizeof trailer, HOST_SEEK_END);
    int64_t length = at + (int64_t)sizeof trailer;
    if (at < 0 || host_read(fd, &trailer, sizeof trailer) != (long)sizeof trailer ||
        memcmp(trailer.signature, nls_signature, sizeof nls_signature) != 0) {
        printf("no MORVELC record found\n");
        return 1;
    }
    if (trailer.count > NLS_MAX_LANGUAGES) {
        printf("resource > 100\n");
        return 1;
    }
    // 32-bit arithmetic, wrapping as it does in the format's own widths.
    int32_t delta = (int32_t)((uint32_t)length - trailer.total);
    int32_t position = (int32_t)(trailer.directory + (uint32_t)delta);
    if (position < 0 || host_seek(fd, position, HOST_SEEK_SET) != position) {
        printf("can't seek 1\n");
        return 1;
    }
    unsigned long size = trailer.count * sizeof(nls_entry);
    if (host_read(fd, directory, size) != (long)size) {
        printf("can't read directory of %s\n", name);
        return 1;
    }
    container->delta = delta;
    container->count = trailer.count;
    container->directory = position;
    return 0;
}
