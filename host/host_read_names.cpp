// The reader's names, the same on every platform: a DOS name as the
// platform's path, and the environment looked up without regard to case.
#include "host_read.h"

#include <errno.h>
#include <string.h>

int host_native_path(const char *name, char *path, size_t size)
{
    if (!host_has_drives)
        name += host_drive_length(name);
    // One pass and no library call: this runs at every program's start.
    for (size_t i = 0; i < size; i++) {
        char c = name[i];
        path[i] = host_is_separator(c) ? host_separator : c;
        if (c == 0)
            return 0;
    }
    errno = ENAMETOOLONG;
    return -1;
}

const char *host_env(const char *name)
{
    size_t length = strlen(name);
    for (char **e = host_environment(); e && *e; e++) {
        const char *entry = *e;
        size_t i = 0;
        while (i < length && entry[i] && host_upper(entry[i]) == host_upper(name[i]))
            i++;
        if (i == length && entry[i] == '=')
            return entry + i + 1;
    }
    return NULL;
}
