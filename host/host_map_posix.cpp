// Mappings on a POSIX host (host_read.h): the block of a program's file
// mapped read-only, and zeroed pages for the index kept beside it.
#include "host_read.h"

#include <errno.h>
#include <sys/mman.h>
#include <unistd.h>

int host_map_file(int fd, int64_t position, uint32_t length, host_mapping *mapping)
{
    mapping->base = nullptr;
    long page = sysconf(_SC_PAGESIZE);
    if (position < 0 || length == 0 || page <= 0) {
        errno = EINVAL;
        return -1;
    }
    // mmap takes only page-aligned offsets, so the start is rounded down: with 4096-byte pages,
    // position 10000 maps from 8192, and size grows by the 1808 bytes that at then skips.
    int64_t aligned = position - position % page;
    size_t size = (size_t)(position - aligned) + length;
    void *base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, (off_t)aligned);
    if (base == MAP_FAILED)
        return -1;
    mapping->base = base;
    mapping->size = size;
    mapping->at = (unsigned char *)base + (position - aligned);
    return 0;
}

int host_map_zeroed(uint32_t length, host_mapping *mapping)
{
    mapping->base = nullptr;
    // mmap refuses a length of zero, so an empty request still maps one byte.
    void *base = mmap(nullptr, length ? length : 1, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return -1;
    mapping->base = base;
    mapping->size = length ? length : 1;
    mapping->at = (unsigned char *)base;
    return 0;
}

void host_unmap(host_mapping *mapping)
{
    // A null base, left by a failed mapping or an earlier unmap, makes this call do nothing;
    // munmap needs base, since at may lie inside the page.
    if (mapping->base)
        munmap(mapping->base, mapping->size);
    mapping->base = nullptr;
}
