// What only Linux has, for host_posix.cpp: a scratch file with no name, the
// running program's path, the kernel's copy between files, the flags that
// keep a directory's names, and extended attributes (ACLs and capabilities).
#include "host_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

int host_scratch_file(void)
{
    const char *directory = getenv("TMPDIR");
    if (!directory || !*directory)
        directory = "/tmp";
    int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    char name[HOST_PATH_MAX];
    if ((size_t)snprintf(name, sizeof name, "%s/morvelc-XXXXXX", directory) >= sizeof name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
        unlink(name);
    return fd;
}

int host_program_path(char *path, size_t size)
{
    ssize_t length = readlink("/proc/self/exe", path, size);
    if (length <= 0 || (size_t)length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path[length] = 0;
    return 0;
}

// Whether the directory keeps every name it holds (append-only or immutable):
// a file may be made there but never renamed over another or removed, so a
// replacement could neither be committed nor cleaned up.
bool host_keeps_its_names(int directory)
{
    int flags = 0;
    return ioctl(directory, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
}

// The attribute a write or a change of owner drops; kept last.
static const char capability_attribute[] = "security.capability";

bool host_write_drops(int fd, char *attribute, size_t size)
{
    if (fgetxattr(fd, capability_attribute, NULL, 0) < 0)
        return false;
    snprintf(attribute, size, "%s", capability_attribute);
    return true;
}

// Gives the temporary file the old file's extended attributes (ACLs among
// them), security.capability left for last. 0, or HOST_CANT_KEEP with the
// attribute named, or -1 with errno.
int host_copy_attributes(host_replacement *r, bool capability)
{
    char names[8192], value[8192];
    ssize_t size = flistxattr(r->original, names, sizeof names);
    if (size < 0)
        return errno == ENOTSUP ? 0 : -1;
    for (ssize_t at = 0; at < size; at += (ssize_t)strlen(names + at) + 1) {
        const char *attribute = names + at;
        bool is_capability = !strcmp(attribute, capability_attribute);
        if (is_capability != capability)
            continue;
        ssize_t length = fgetxattr(r->original, attribute, value, sizeof value);
        if (length < 0) {
            if (errno == ENODATA)
                continue;
            return -1;
        }
        if (fsetxattr(r->fd, attribute, value, (size_t)length, 0) == 0)
            continue;
        // A security label is the system's to give; the rest is the file's.
        if (!strncmp(attribute, "security.", 9) && !is_capability)
            continue;
        snprintf(r->attribute, sizeof r->attribute, "%s", attribute);
        return HOST_CANT_KEEP;
    }
    return 0;
}

int64_t host_copy_range(int from, int64_t size, int to)
{
    off_t at = 0;
    while (at < size) {
        ssize_t n = copy_file_range(from, &at, to, NULL, (size_t)(size - at), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        // EBADF: a descriptor open to append, which the call does not write.
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EBADF)
            break;  // the rest by reads and writes
        return -1;
    }
    return at;
}
