// Mappings on Windows (host_read.h): the block of a program's file mapped
// read-only, and zeroed pages for the index kept beside it.
#include "host_win32.h"

#include <errno.h>

int host_map_file(int fd, int64_t position, uint32_t length, host_mapping *mapping)
{
    mapping->base = nullptr;
    if (position < 0 || length == 0) {
        errno = EINVAL;
        return -1;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    int64_t granularity = info.dwAllocationGranularity ? info.dwAllocationGranularity : 65536;
    int64_t aligned = position - position % granularity;
    size_t size = (size_t)(position - aligned) + length;
    HANDLE section = CreateFileMappingW(host_win32_handle(fd), nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!section)
        return host_win32_fail();
    void *base = MapViewOfFile(section, FILE_MAP_READ, (DWORD)((uint64_t)aligned >> 32), (DWORD)(aligned & 0xFFFFFFFF), size);
    // The view keeps the section: its handle is not needed beside it.
    int failed = base ? 0 : host_win32_fail();
    CloseHandle(section);
    if (failed)
        return -1;
    mapping->base = base;
    mapping->size = size;
    mapping->at = (unsigned char *)base + (position - aligned);
    return 0;
}

int host_map_zeroed(uint32_t length, host_mapping *mapping)
{
    mapping->base = nullptr;
    void *base = VirtualAlloc(nullptr, length ? length : 1, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base)
        return host_win32_fail();
    mapping->base = base;
    mapping->size = length ? length : 1;
    mapping->at = (unsigned char *)base;
    return 0;
}

void host_unmap(host_mapping *mapping)
{
    if (mapping->base) {
        // A view and an allocation are given back by their own calls, and
        // told apart by what the system says of the pages.
        MEMORY_BASIC_INFORMATION about;
        if (VirtualQuery(mapping->base, &about, sizeof about) && about.Type == MEM_MAPPED)
            UnmapViewOfFile(mapping->base);
        else
            VirtualFree(mapping->base, 0, MEM_RELEASE);
    }
    mapping->base = nullptr;
}
