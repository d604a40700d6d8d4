// The executable that ATTACH and TRUNCATE change: opened and locked against
// other runs, and what is said when it could not be changed.
#include "inspect.h"

#include "../../host/host.h"

#include <errno.h>
#include <stdio.h>

int open_executable(const char *path, int *writable)
{
    *writable = 1;
    int fd = host_open(path, host_access::read_write);
    if (fd < 0 && errno == ETXTBSY) {
        *writable = 0;
        fd = host_open(path, host_access::read);
    }
    return fd;
}

int open_for_change(const char *path, int *writable)
{
    for (int tries = 0; tries < 100; tries++) {
        // A running program's file may not be written, but it may be replaced.
        int fd = open_executable(path, writable);
        if (fd < 0)
            return fd;  // -1, or HOST_SWAPPED: the name held another file when it was opened
        // Without locks (some network file systems) the run goes on unguarded.
        if (host_lock(fd) != 0 || host_names_file(path, fd))
            return fd;
        host_close(fd);  // replaced by another run while we waited: take the new one
    }
    errno = EAGAIN;
    return -1;
}

void report_running(const char *name)
{
    printf("%s can't be replaced: it is a running program (or its directory may not be written); nothing changed\n",
           name);
}

int report_replacement(const char *name, int result, const host_replacement *r, const char *doing)
{
    if (result == HOST_RUNNING)
        report_running(name);
    else if (result == HOST_SWAPPED)
        printf("%s was replaced while it was being changed; nothing changed\n", name);
    else if (result == HOST_CANT_KEEP)
        printf("%s: can't keep %s; nothing changed\n", name, r->attribute);
    else
        printf("can't %s %s because<%s>\n", doing, name, host_error_text(errno));
    return 1;
}

