// The reader's system calls on Windows, and nothing else (host_read.h),
// with the few helpers the tool's calls (host_win32.cpp) share.
#include "host_win32.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const char host_separator = '\\';
const bool host_has_drives = true;

// The errno value for the last Win32 error.
int host_win32_error(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
        return ETXTBSY;  // a running program, as a POSIX host says it
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

int host_win32_fail(void)
{
    errno = host_win32_error(GetLastError());
    return -1;
}

HANDLE host_win32_handle(int fd) { return (HANDLE)_get_osfhandle(fd); }

// A Win32 handle as a descriptor; -1 (and the handle closed) when that fails.
int host_win32_descriptor(HANDLE h, bool read_only)
{
    int fd = _open_osfhandle((intptr_t)h, _O_BINARY | (read_only ? _O_RDONLY : 0));
    if (fd < 0) {
        CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}


int host_open_native(const char *path, host_access access)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;  // DOS opens no directory as a file
        return -1;
    }
    bool read_only = access == host_access::read;
    // Others may read, write and rename the file while it is open: a program
    // reads its catalogue while its file is being replaced.
    HANDLE h = CreateFileA(path, GENERIC_READ | (read_only ? 0 : GENERIC_WRITE),
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return host_win32_fail();
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        errno = EINVAL;
        return -1;
    }
    return host_win32_descriptor(h, read_only);
}

long host_win32_read(int fd, void *data, unsigned long size)
{
    unsigned long done = 0;
    while (done < size) {
        DWORD got = 0;
        DWORD chunk = size - done > 1u << 30 ? 1u << 30 : (DWORD)(size - done);
        if (!ReadFile(host_win32_handle(fd), (char *)data + done, chunk, &got, NULL))
            return host_win32_fail();
        if (got == 0)
            break;
        done += got;
    }
    return (long)done;
}

long host_read_at(int fd, int64_t position, void *data, unsigned long size)
{
    if (position < 0) {
        errno = EINVAL;
        return -1;
    }
    // The position is kept as it was, as a POSIX pread keeps it.
    int64_t was = _lseeki64(fd, 0, SEEK_CUR);
    if (was < 0 || _lseeki64(fd, position, SEEK_SET) != position)
        return -1;
    long got = host_win32_read(fd, data, size);
    int error = errno;
    _lseeki64(fd, was, SEEK_SET);
    errno = error;
    return got;
}

int64_t host_length(int fd)
{
    LARGE_INTEGER size;
    return GetFileSizeEx(host_win32_handle(fd), &size) ? (int64_t)size.QuadPart : host_win32_fail();
}

int host_close(int fd) { return _close(fd); }

int host_win32_program_path(char *path, size_t size)
{
    DWORD length = GetModuleFileNameA(NULL, path, (DWORD)size);
    if (length == 0 || length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

int host_open_program(void)
{
    // Windows renames over no running program: its name is its image.
    char path[HOST_PATH_MAX];
    return host_win32_program_path(path, sizeof path) == 0 ? host_open_native(path, host_access::read) : -1;
}

char **host_environment(void) { return _environ; }

bool host_user_language(char *name, size_t size)
{
    char language[16], country[16];
    LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (!GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, language, sizeof language))
        return false;
    if (!GetLocaleInfoA(locale, LOCALE_SISO3166CTRYNAME, country, sizeof country))
        country[0] = 0;
    return (size_t)snprintf(name, size, "%s%s%s", language, country[0] ? "_" : "", country) < size;
}
