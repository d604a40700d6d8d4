#include "output.h"

#include <errno.h>
#include <unistd.h>

FILE *output_open(output_file *o, const char *target)
{
    o->how = host_replace_output(target, -1, &o->replacement);
    if (o->how == HOST_REPLACE) {
        // The stream has a handle of its own, so that closing it leaves the
        // replacement's open for the commit.
        int fd = dup(o->replacement.fd);
        o->stream = fd >= 0 ? fdopen(fd, "w") : NULL;
        if (!o->stream) {
            int error = errno;
            if (fd >= 0)
                close(fd);
            host_replace_abandon(&o->replacement);
            errno = error;
        }
        return o->stream;
    }
    if (o->how != HOST_IN_PLACE && o->how != HOST_NOT_FILE)
        return NULL;
    o->how = 1;
    o->stream = fopen(target, "w");
    return o->stream;
}

int output_close(output_file *o, bool failed)
{
    bool closed = fclose(o->stream) == 0;
    int error = errno;
    if (o->how != HOST_REPLACE)
        return closed ? 0 : -1;
    if (failed || !closed) {
        host_replace_abandon(&o->replacement);
        errno = error;
        return -1;
    }
    return host_replace_commit(&o->replacement) == 0 ? 0 : -1;
}
