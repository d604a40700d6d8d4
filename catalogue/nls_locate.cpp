// Finding a container from the end of a file.
#include "nls_core.h"

#include "../host/host_read.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

const char nls_signature[8] = "MORVELC";

// All 8 bytes, the NUL too.
static int same_signature(const char *signature)
{
    for (size_t i = 0; i < sizeof nls_signature; i++)
        if (signature[i] != nls_signature[i])
            return 0;
    return 1;
}

// The container is filled in only on success, while directory may already be partly overwritten
// when a later step fails. After read_error, nls_locate prints errno, so nothing here may disturb
// it between the failed call and the return.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES])
{
    nls_trailer trailer;
    int64_t length = host_length(fd);
    if (length < 0)
        return nls_found::read_error;
    if (length < (int64_t)sizeof trailer)
        return nls_found::no_signature;
    long got = host_read_at(fd, length - (int64_t)sizeof trailer, &trailer, sizeof trailer);
    if (got < 0)
        return nls_found::read_error;
    if (got != (long)sizeof trailer || !same_signature(trailer.signature))
        return nls_found::no_signature;
    // Checked before the directory is read, because the caller's array has room for just
    // NLS_MAX_LANGUAGES entries.
    if (trailer.count > NLS_MAX_LANGUAGES)
        return nls_found::too_many;
    // 32-bit arithmetic, wrapping as it does in the format's own widths.
    int32_t delta = (int32_t)((uint32_t)length - trailer.total);
    // The delta moves stored offsets to where the container now lies: with length 5000, total 4000
    // and directory 3200, delta is 1000 and position 4200.
    int32_t position = (int32_t)(trailer.directory + (uint32_t)delta);
    if (position < 0)
        return nls_found::cannot_seek;
    unsigned long size = trailer.count * sizeof(nls_entry);
    got = host_read_at(fd, position, directory, size);
    if (got < 0)
        return nls_found::read_error;
    // A short read means the directory runs past the file's end.
    if (got != (long)size)
        return nls_found::cannot_read_directory;
    container->delta = delta;
    container->count = trailer.count;
    container->directory = position;
    return nls_found::container;
}
