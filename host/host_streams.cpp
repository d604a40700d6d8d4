// Buffered text and binary streams over the platform's handles, the same on
// every platform: DOS text mode is done here, never by the system.
#include "host_system.h"

#include <errno.h>
#include <string.h>

void host_input_init(host_input *in, int fd, host_mode mode)
{
    in->fd = fd;
    in->mode = mode;
    in->at_end = false;
    in->error = 0;
    in->next = in->fill = 0;
}

static bool refill(host_input *in)
{
    if (in->at_end)
        return false;
    long n = host_read(in->fd, in->buffer, sizeof in->buffer);
    if (n <= 0) {
        // A failed read ends the input as the end of the file does, but is
        // kept, so that nobody takes what was read for the whole file.
        if (n < 0)
            in->error = errno ? errno : EIO;
        in->at_end = true;
        in->next = in->fill = 0;
        return false;
    }
    in->next = 0;
    in->fill = (unsigned)n;
    return true;
}

// Copies size bytes to to, leaving out every CR; returns the number copied.
static unsigned copy_without_cr(char *to, const unsigned char *from, unsigned size)
{
    memcpy(to, from, size);
    char *cr = (char *)memchr(to, '\r', size);
    if (!cr)
        return size;
    char *w = cr;
    for (const char *r = cr; r < to + size; r++)
        if (*r != '\r')
            *w++ = *r;
    return (unsigned)(w - to);
}

int host_read_line(host_input *in, char *line, int size)
{
    unsigned n = 0, limit = size > 0 ? (unsigned)size - 1 : 0;
    while (n < limit) {
        if (in->next == in->fill && !refill(in))
            break;
        const unsigned char *from = in->buffer + in->next;
        unsigned available = in->fill - in->next, room = limit - n;
        unsigned take = available < room ? available : room;
        const unsigned char *newline = (const unsigned char *)memchr(from, '\n', take);
        unsigned span = newline ? (unsigned)(newline - from) + 1 : take;
        if (in->mode == host_mode::binary) {
            memcpy(line + n, from, span);
            n += span;
        } else {
            const unsigned char *stop = (const unsigned char *)memchr(from, 0x1A, span);
            if (stop) {
                unsigned before = (unsigned)(stop - from);
                n += copy_without_cr(line + n, from, before);
                in->next += before + 1;
                if (n == 0) {
                    // Ctrl-Z at the start of a line ends the input for good.
                    in->at_end = true;
                    in->next = in->fill = 0;
                    return -1;
                }
                break;  // inside a line it ends that line
            }
            // Dropped CRs leave room: the loop reads on until the line is full.
            n += copy_without_cr(line + n, from, span);
        }
        in->next += span;
        if (newline)
            break;
    }
    if (n == 0 && in->at_end)
        return -1;
    line[n] = 0;
    return (int)n;
}

unsigned host_read_bytes(host_input *in, void *data, unsigned size)
{
    unsigned done = 0;
    while (done < size) {
        if (in->next == in->fill && !refill(in))
            break;
        unsigned available = in->fill - in->next, take = size - done < available ? size - done : available;
        memcpy((unsigned char *)data + done, in->buffer + in->next, take);
        in->next += take;
        done += take;
    }
    return done;
}

unsigned host_input_peek(host_input *in, const unsigned char **bytes)
{
    if (in->next == in->fill && !refill(in))
        return 0;
    *bytes = in->buffer + in->next;
    return in->fill - in->next;
}

void host_input_take(host_input *in, unsigned count) { in->next += count; }

void host_output_init(host_output *out, int fd, host_mode mode, int64_t position)
{
    out->fd = fd;
    out->mode = mode;
    out->error = 0;
    out->fill = 0;
    out->position = position;
}

int host_flush(host_output *out)
{
    if (out->error)
        return -1;
    if (out->fill && host_write(out->fd, out->buffer, out->fill) != (long)out->fill) {
        out->error = errno ? errno : EIO;
        return -1;
    }
    out->position += out->fill;
    out->fill = 0;
    return 0;
}

void host_put(host_output *out, const void *data, unsigned size)
{
    const unsigned char *p = (const unsigned char *)data;
    while (size && !out->error) {
        if (out->fill + 2 > sizeof out->buffer && host_flush(out) != 0)
            return;
        unsigned room = (unsigned)sizeof out->buffer - out->fill;
        unsigned n = size < room ? size : room;
        if (out->mode == host_mode::text) {
            // A run up to a newline is copied as it is; the newline becomes CR LF,
            // one byte more than it was: a newline is looked for only where
            // its CR LF still fits.
            if (n == room)
                n = room - 1;
            const unsigned char *newline = (const unsigned char *)memchr(p, '\n', n);
            if (newline) {
                n = (unsigned)(newline - p);
                memcpy(out->buffer + out->fill, p, n);
                out->fill += n;
                out->buffer[out->fill++] = '\r';
                out->buffer[out->fill++] = '\n';
                p += n + 1;
                size -= n + 1;
                continue;
            }
        }
        memcpy(out->buffer + out->fill, p, n);
        out->fill += n;
        p += n;
        size -= n;
    }
}

void host_put_run(host_output *out, const void *data, unsigned size)
{
    if (out->fill + size <= sizeof out->buffer) {
        memcpy(out->buffer + out->fill, data, size);
        out->fill += size;
        return;
    }
    host_put(out, data, size);
}

int64_t host_tell(const host_output *out) { return out->position + out->fill; }

void host_discard(host_output *out) { out->fill = 0; }

int host_copy(int from, int64_t size, int to)
{
    int64_t at = host_copy_range(from, size, to);
    if (at < 0)
        return -1;
    char buffer[HOST_STREAM_BUFFER];
    while (at < size) {
        long chunk = size - at < (int64_t)sizeof buffer ? (long)(size - at) : (long)sizeof buffer;
        long got = host_read_at(from, at, buffer, (unsigned long)chunk);
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // the file is shorter than it was
            return -1;
        }
        if (host_write(to, buffer, (unsigned long)got) != got)
            return -1;
        at += got;
    }
    return 0;
}
