#include "output.h"
#include "shown.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int output_refused(const char *name, int how, FILE *reports, const char *link)
{
    if (how == HOST_UNSAFE_LINK)
        report(reports, "%s: error: %s is another user's link in a sticky directory: not followed, nothing written\n",
               name, link);
    else if (how == HOST_SWAPPED)
        report(reports, "%s: error: was replaced while it was being written; nothing changed\n", name);
    else if (how == HOST_LINKED)
        report(reports, "%s: error: has other hard links: it is not written in place (name a copy)\n", name);
    else if (how == HOST_IN_PLACE)
        report(reports, "%s: error: can't be replaced whole: its directory keeps its names\n", name);
    else if (how == HOST_WRONG_KIND)
        report(reports, "%s: error: not a regular file, a character device or a pipe\n", name);
    else if (how == HOST_IS_KEPT)
        report(reports, "%s: error: names a file this run reads\n", name);
    else if (errno == EISDIR)
        report(reports, "%s: error: is a directory: name a file\n", name);
    else if (errno == EACCES || errno == EPERM || errno == EROFS)
        report(reports, "%s: error: is read-only: left as it is\n", name);
    else
        report(reports, "%s: error: can't write because<%s>\n", name, host_error_text(errno));
    return 1;
}

static int refused(const output_file *o, int how)
{
    return output_refused(o->name, how, o->reports, o->replacement.link);
}

FILE *output_open(output_file *o, const char *name, FILE *reports)
{
    o->name = name;
    o->reports = reports;
    o->stream = NULL;
    o->how = !name ? OUTPUT_STANDARD : host_replace_output(name, -1, &o->replacement, HOST_FOLLOW | HOST_WRITABLE_ONLY);
    int fd = -1;
    if (o->how == OUTPUT_STANDARD) {
        // A stream of its own on standard output, so that a failed write is known.
        fflush(stdout);
        fd = dup(1);
        o->stream = fd >= 0 ? host_output_stream(fd, &o->error) : NULL;
        if (!o->stream) {
            report(reports, "standard output: error: can't write because<%s>\n", host_error_text(errno));
            if (fd >= 0)
                close(fd);
        }
        return o->stream;
    }
    if (o->how == HOST_REPLACE) {
        // The stream has a handle of its own, so that closing it leaves the
        // replacement's open for the commit.
        fd = dup(o->replacement.fd);
    } else if (o->how == HOST_NOT_FILE) {
        fd = host_replace_direct(&o->replacement);
    } else {
        refused(o, o->how);
        return NULL;
    }
    o->stream = fd >= 0 ? host_output_stream(fd, &o->error) : NULL;
    if (!o->stream) {
        int error = errno;
        if (fd >= 0)
            close(fd);
        host_replace_abandon(&o->replacement);
        errno = error;
        refused(o, fd == HOST_SWAPPED ? HOST_SWAPPED : -1);
        return NULL;
    }
    return o->stream;
}

// Flushes a stream and tells whether every byte written to it went out: 0,
// or the errno of the first failed write (known is the stream's own record
// of it, 0 where it has none: then the errno that the failure left).
static int flushed(FILE *stream, int known)
{
    if (fflush(stream) != 0 || ferror(stream))
        return known ? known : errno ? errno : EIO;
    return 0;
}

// Said once output_ready has failed: the old file stands, nothing more to do.
enum { OUTPUT_GIVEN_UP = -101 };

int output_ready(output_file *o)
{
    int error = flushed(o->stream, o->error);
    if (fclose(o->stream) != 0 && !error)
        error = o->error ? o->error : errno ? errno : EIO;
    o->stream = NULL;
    if (!error && o->how == HOST_REPLACE) {
        int ready = host_replace_ready(&o->replacement);
        if (ready == HOST_CANT_KEEP) {
            report(o->reports, "%s: error: can't keep what it was; nothing changed\n", o->name);
            host_replace_abandon(&o->replacement);
            o->how = OUTPUT_GIVEN_UP;
            return 1;
        }
        if (ready != 0)
            error = errno ? errno : EIO;
    }
    if (!error)
        return 0;
    if (o->how == HOST_REPLACE || o->how == HOST_NOT_FILE)
        host_replace_abandon(&o->replacement);
    report(o->reports, "%s: error: can't write because<%s>\n", o->name ? o->name : "standard output",
           host_error_text(error));
    o->how = OUTPUT_GIVEN_UP;
    return 1;
}

int output_close(output_file *o, bool failed)
{
    if (o->how == OUTPUT_GIVEN_UP)
        return 1;  // said by output_ready
    int error = 0;
    if (o->stream) {
        error = failed ? 0 : flushed(o->stream, o->error);
        if (fclose(o->stream) != 0 && !failed && !error)
            error = o->error ? o->error : errno ? errno : EIO;
    }
    o->stream = NULL;
    if (o->how == OUTPUT_STANDARD) {
        ;  // nothing to put in place
    } else if (o->how == HOST_NOT_FILE) {
        host_replace_abandon(&o->replacement);  // only lets go of the name: nothing was made
    } else if (failed || error) {
        host_replace_abandon(&o->replacement);
    } else {
        int committed = host_replace_commit(&o->replacement);
        if (committed == HOST_SWAPPED || committed == HOST_CANT_KEEP) {
            report(o->reports, "%s: error: %s; nothing changed\n", o->name,
                   committed == HOST_SWAPPED ? "was replaced while it was being written" : "can't keep what it was");
            return 1;
        }
        if (committed != 0)
            error = errno ? errno : EIO;
    }
    if (failed)
        return 1;
    if (error) {
        report(o->reports, "%s: error: can't write because<%s>\n", o->name ? o->name : "standard output",
               host_error_text(error));
        return 1;
    }
    return 0;
}

int output_standard_done(const char *program)
{
    int error = flushed(stdout, 0);
    if (!error)
        return 0;
    report(stderr, "%s: error: can't write the standard output because<%s>\n", program, host_error_text(error));
    return 1;
}

FILE *output_staged(output_stage *s, const char *name, FILE *reports)
{
    s->name = name;
    s->reports = reports;
    s->scratch = name ? tmpfile() : NULL;
    return s->scratch ? s->scratch : output_open(&s->file, name, reports);
}

// Whether the regular file name holds exactly the length bytes at text
// (read a piece at a time; a device, a pipe or a missing file never does).
static bool holds_exactly(const char *name, const char *text, size_t length)
{
    int fd = host_open(name, host_access::read);
    if (fd < 0)
        return false;
    bool same = host_length(fd) == (int64_t)length;
    static char piece[65536];
    for (size_t at = 0; same && at < length;) {
        size_t want = length - at < sizeof piece ? length - at : sizeof piece;
        long got = host_read_at(fd, (int64_t)at, piece, want);
        same = got == (long)want && memcmp(piece, text + at, want) == 0;
        at += want;
    }
    host_close(fd);
    return same;
}

int output_staged_close(output_stage *s, bool failed)
{
    if (!s->scratch)
        return output_close(&s->file, failed);
    FILE *scratch = s->scratch;
    s->scratch = NULL;
    // A write of the text that failed (the scratch file's disk full) fails
    // the output: the old file stays.
    int error = failed ? 0 : flushed(scratch, 0);
    long length = failed || error || fseek(scratch, 0, SEEK_END) != 0 ? -1 : ftell(scratch);
    char *text = length >= 0 ? (char *)malloc((size_t)length + 1) : NULL;
    bool read = text && fseek(scratch, 0, SEEK_SET) == 0 && fread(text, 1, (size_t)length, scratch) == (size_t)length;
    if (!failed && !error && !read)
        error = errno ? errno : EIO;
    fclose(scratch);
    if (failed || error) {
        free(text);
        if (error)
            report(s->reports, "%s: error: can't write because<%s>\n", s->name, host_error_text(error));
        return 1;
    }
    int result = 0;
    if (!holds_exactly(s->name, text, (size_t)length)) {
        FILE *out = output_open(&s->file, s->name, s->reports);
        if (out)
            fwrite(text, 1, (size_t)length, out);  // a failed write is found and said by the close
        result = !out ? 1 : output_close(&s->file, false);
    }
    free(text);
    return result;
}
