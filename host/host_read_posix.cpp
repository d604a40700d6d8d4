// The reader's system calls on a POSIX host, and nothing else: open a
// file to read, read it, its length, close it, the environment (host_read.h). What only Linux has is in host_read_linux.cpp.
#include "host_read.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

const char host_separator = '/';
const bool host_has_drives = false;  // one file system: a DOS drive names it

int host_open_native(const char *path, host_access access)
{
    // Never waits for a pipe's writer or a device; only regular files are taken.
    int flags = (access == host_access::read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path, flags);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error) {
        // DOS opens no directory as a file.
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

long host_read_at(int fd, int64_t position, void *data, unsigned long size)
{
    if (position < 0) {
        errno = EINVAL;
        return -1;
    }
    unsigned long done = 0;
    while (done < size) {
        ssize_t n = pread(fd, (char *)data + done, size - done, (off_t)(position + (int64_t)done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += (unsigned long)n;
    }
    return (long)done;
}

int64_t host_length(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? (int64_t)st.st_size : -1;
}

int host_close(int fd) { return close(fd); }

char **host_environment(void) { return environ; }

// The environment is where a POSIX user keeps the language.
bool host_user_language(char *, size_t) { return false; }

