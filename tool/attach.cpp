// ATTACH. The new container is first written behind everything the file
// holds, so that a failure can be undone by cutting the file back to its old
// length; only when it is complete does it move down over the old container.
// Its stored positions are those of its final place.
#include "attach.h"

#include "../catalogue/nls.h"
#include "../host/host.h"
#include "compile.h"
#include "inspect.h"
#include "messages.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

enum { PATH_SIZE = 260 };

struct attach_state {
    int fd;
    int64_t original;  // the file's length before anything was written
    int64_t base;      // where the new container will finally start
    host_output out;
};

// The stored position of what is written next: its offset once moved to base.
static uint32_t stored(const attach_state *s) { return (uint32_t)(host_tell(&s->out) - s->original + s->base); }

// Undoes everything written and closes; returns the status of a failed ATTACH.
static int give_up(attach_state *s)
{
    host_discard(&s->out);
    host_set_length(s->fd, s->original);
    host_close(s->fd);
    return 1;
}

static int write_failed(attach_state *s, const char *name, int error)
{
    printf("can't write %s because<%s>\n", name, host_error_text(error));
    return give_up(s);
}

// Moves the finished container from the end of the file down to its place.
static int move_down(attach_state *s)
{
    char buffer[HOST_STREAM_BUFFER];
    int64_t size = s->out.position - s->original;
    for (int64_t done = 0; done < size;) {
        long chunk = size - done < (int64_t)sizeof buffer ? (long)(size - done) : (long)sizeof buffer;
        if (host_read_at(s->fd, s->original + done, buffer, (unsigned long)chunk) != chunk ||
            host_seek(s->fd, s->base + done, HOST_SEEK_SET) < 0 || host_write(s->fd, buffer, (unsigned long)chunk) != chunk)
            return -1;
        done += chunk;
    }
    return host_set_length(s->fd, s->base + size);
}

// Length of the pattern's directory part: up to its last '\' or '/', else up to a drive's colon.
static size_t directory_part(const char *pattern)
{
    const char *slash = strrchr(pattern, '\\');
    const char *other = strrchr(pattern, '/');
    if (other && (!slash || other > slash))
        slash = other;
    if (!slash)
        slash = strrchr(pattern, ':');
    return slash ? (size_t)(slash - pattern) + 1 : 0;
}

// Compiles one matched file into the next free entry; 1 when it was taken,
// 0 when it was refused, -1 when its block could not be written.
static int attach_source(attach_state *s, const char *path, nls_entry *directory, unsigned filled)
{
    const char *dot = strrchr(path, '.');
    if (!dot || strlen(dot + 1) != 2) {
        printf(nls_format(MSG_NEED_CODE));
        return 0;
    }
    if (filled == NLS_MAX_LANGUAGES) {
        printf(nls_format(MSG_TOO_MANY));
        return 0;
    }
    nls_entry *entry = &directory[filled];
    memset(entry, 0, sizeof *entry);
    entry->code[0] = dot[1];
    entry->code[1] = dot[2];
    entry->start = stored(s);
    unsigned messages = compile_source(&s->out, path);
    entry->end = stored(s);
    // The block is on disk before its count is reported.
    if (host_flush(&s->out) != 0)
        return -1;
    printf("%u messages, %lu byte\n", messages, (unsigned long)(entry->end - entry->start));
    return 1;
}

int attach_catalogue(const char *name, char **patterns, int count)
{
    // The TRUNCATE step: find where the old container starts, cut it later.
    int64_t cut = container_start(name);
    static attach_state s;
    s.fd = host_open(name, HOST_READ_WRITE);
    if (s.fd < 0) {
        printf(nls_format(MSG_CANT_OPEN_EXE), name, host_error_text(errno));
        return 1;
    }
    s.original = host_seek(s.fd, 0, HOST_SEEK_END);
    s.base = cut >= 0 ? cut : s.original;
    host_output_init(&s.out, s.fd, 0, s.original);

    nls_entry directory[NLS_MAX_LANGUAGES];
    unsigned filled = 0;
    for (int k = 0; k < count; k++) {
        const char *pattern = patterns[k];
        printf("%s\n", pattern);
        host_find find;
        if (host_find_first(pattern, HOST_ALL, &find) != 0) {
            if (errno == ENAMETOOLONG)
                printf("%s: name too long\n", pattern);
            else
                printf(nls_format(MSG_NO_SUCH_FILE), pattern);
            return give_up(&s);
        }
        size_t directory_length = directory_part(pattern);
        do {
            char path[PATH_SIZE];
            if (directory_length + strlen(find.name) >= sizeof path) {
                printf("%.*s%s: name too long\n", (int)directory_length, pattern, find.name);
                return give_up(&s);
            }
            memcpy(path, pattern, directory_length);
            strcpy(path + directory_length, find.name);
            printf("%s:", path);
            int taken = attach_source(&s, path, directory, filled);
            if (taken < 0)
                return write_failed(&s, name, s.out.error);
            filled += (unsigned)taken;
        } while (host_find_next(&find) == 0);
    }

    nls_trailer trailer;
    trailer.directory = stored(&s);
    host_put(&s.out, directory, filled * (unsigned)sizeof(nls_entry));
    trailer.count = filled;
    trailer.total = stored(&s) + (uint32_t)sizeof trailer;
    memcpy(trailer.signature, nls_signature, sizeof trailer.signature);
    host_put(&s.out, &trailer, sizeof trailer);
    if (host_flush(&s.out) != 0)
        return write_failed(&s, name, s.out.error);
    if (s.base != s.original && move_down(&s) != 0) {
        // The old container is partly overwritten by now; nothing to undo to.
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        host_close(s.fd);
        return 1;
    }
    if (host_close(s.fd) != 0) {
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        return 1;
    }
    return 0;
}
