// ATTACH. The new executable is written whole to a temporary file beside the
// old one and renamed over it: the host's bytes up to the old container, the
// new blocks, the directory and the trailer; until the rename the old file is
// untouched, after it the new one is complete. Where the file cannot be
// replaced (it has other hard links, or its directory may not be written) it
// is changed in place: the new container is written behind everything the
// file holds, so that a failure can be undone by cutting the file back to its
// old length, and moves down over the old container once it is complete;
// before the move, a copy of the old container is put behind the new one, so
// that a move that fails halfway can be undone from it.
// Either way the stored positions are those of the container's final place.
#include "attach.h"

#include "../../catalogue/morvelc/nls_container.h"
#include "../../host/host.h"
#include "../common/compile.h"
#include "../common/names.h"
#include "inspect.h"
#include "messages.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// The format's positions are signed 32-bit numbers.
static const int64_t POSITION_LIMIT = 0x7FFFFFFF;

struct attach_state {
    int fd;            // the executable, locked
    int in_place;      // changed where it is, not replaced
    int64_t original;  // its length before anything was written
    int64_t base;      // where the new container will finally start
    int64_t start;     // where out writes the container's first byte
    host_replacement replacement;
    host_output out;
    source_file source;
};

// The stored position of what is written next: its offset in the final file.
static int64_t stored(const attach_state *s) { return host_tell(&s->out) - s->start + s->base; }

static void report_damaged(const char *name) { printf("%s is damaged: TRUNCATE, then ATTACH\n", name); }

// Undoes everything written and closes; returns the status of a failed ATTACH.
static int give_up(attach_state *s, const char *name)
{
    host_discard(&s->out);
    if (s->in_place) {
        if (host_set_length(s->fd, s->original) != 0)
            report_damaged(name);
    } else {
        host_replace_abandon(&s->replacement);
    }
    host_close(s->fd);
    return 1;
}

static int write_failed(attach_state *s, const char *name, int error)
{
    printf("can't write %s because<%s>\n", name, host_error_text(error));
    return give_up(s, name);
}

static void report_too_large(const char *name)
{
    printf("%s: the catalogue would end beyond 2 GiB, where its positions cannot reach: nothing attached\n", name);
}

static int too_large(attach_state *s, const char *name)
{
    report_too_large(name);
    return give_up(s, name);
}

// Copies size bytes of the executable from one place to another that lies
// lower or does not overlap it, front to back, so that overlapping places
// come out right. 0, or -1 with errno.
static int copy_within(int fd, int64_t from, int64_t to, int64_t size)
{
    char buffer[HOST_STREAM_BUFFER];
    for (int64_t done = 0; done < size;) {
        long chunk = size - done < (int64_t)sizeof buffer ? (long)(size - done) : (long)sizeof buffer;
        long got = host_read_at(fd, from + done, buffer, (unsigned long)chunk);
        if (got != chunk) {
            if (got >= 0)
                errno = EIO;  // the file is shorter than it was
            return -1;
        }
        if (host_seek(fd, to + done, host_whence::start) != to + done || host_write(fd, buffer, (unsigned long)chunk) != chunk)
            return -1;
        done += chunk;
    }
    return 0;
}

// Moves the finished container, which ends the file, down to its place over
// the old container. The old container is first copied behind the new one,
// so that a failure on the way puts it back from there and cuts the file to
// its old length: the old file, byte for byte. 0, or 1 after the messages.
static int move_down(attach_state *s, const char *name)
{
    int64_t size = s->out.position - s->original;  // the new container
    int64_t old = s->original - s->base;          // the old one
    int64_t backup = s->out.position;
    if (copy_within(s->fd, s->base, backup, old) != 0) {
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        if (host_set_length(s->fd, s->original) != 0)
            report_damaged(name);
        return 1;
    }
    if (copy_within(s->fd, s->original, s->base, size) == 0 && host_set_length(s->fd, s->base + size) == 0)
        return 0;
    printf("can't write %s because<%s>\n", name, host_error_text(errno));
    if (copy_within(s->fd, backup, s->base, old) != 0 || host_set_length(s->fd, s->original) != 0)
        report_damaged(name);
    return 1;
}

// Compiles one matched file (shown as path, opened as real) into the next
// free entry; 1 when it was taken, 0 when it was refused, -1 when its block
// could not be written, -2 after the message that the source could not be read.
static int attach_source(attach_state *s, const char *path, const char *real, nls_entry *directory, unsigned filled)
{
    shown_name shown_path;
    printf("%s:", shown(path, &shown_path));
    char code[3];
    if (!source_code(path, code)) {
        printf(nls_format(MSG_NEED_CODE));
        return 0;
    }
    if (filled == NLS_MAX_LANGUAGES) {
        printf(nls_format(MSG_TOO_MANY));
        return 0;
    }
    unsigned char c0 = (unsigned char)code[0], c1 = (unsigned char)code[1];
    if (!code_is_valid(c0, c1)) {
        printf("code 0x%02X 0x%02X can't be part of a file name, skipped\n", c0, c1);
        return 0;
    }
    int opened = source_open(&s->source, real) == 0;
    if (opened && host_same_file(s->source.in.fd, s->fd)) {
        source_close(&s->source);
        printf("this is the executable itself, skipped\n");
        return 0;
    }
    nls_entry *entry = &directory[filled];
    memset(entry, 0, sizeof *entry);
    entry->code[0] = (char)c0;
    entry->code[1] = (char)c1;
    entry->start = (uint32_t)stored(s);
    unsigned messages = 0;
    if (opened) {
        messages = compile_opened(&s->out, &s->source);
        if (s->source.in.error) {
            printf("can't read %s because<%s>\n", shown(path, &shown_path), host_error_text(s->source.in.error));
            return -2;
        }
    } else {
        printf("can't open %s\n", shown(path, &shown_path));
    }
    entry->end = (uint32_t)stored(s);
    // The block is on disk before its count is reported.
    if (host_flush(&s->out) != 0)
        return -1;
    printf("%u messages, %lu byte\n", messages, (unsigned long)(entry->end - entry->start));
    return 1;
}

// Opens the executable, takes the TRUNCATE step and prepares the output.
// 0, or 1 after the messages of a failure.
static int begin(attach_state *s, const char *name, const char *path)
{
    int writable;
    s->fd = open_for_change(path, &writable);
    if (s->fd == HOST_SWAPPED)
        return report_replacement(name, HOST_SWAPPED, NULL, "open");
    if (s->fd < 0) {
        int error = errno;
        printf("can't open %s because<%s>\n", name, host_error_text(error));
        printf(nls_format(MSG_CANT_OPEN_EXE), name, host_error_text(error));
        return 1;
    }
    int64_t cut = catalogue_cut(s->fd, name);
    if (cut == -2) {
        host_close(s->fd);
        return 1;
    }
    s->original = host_length(s->fd);
    if (s->original < 0) {
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        host_close(s->fd);
        return 1;
    }
    s->base = cut >= 0 ? cut : s->original;
    s->in_place = 0;
    s->out.fill = 0;
    s->out.error = 0;
    if (s->base + (int64_t)sizeof(nls_trailer) > POSITION_LIMIT) {
        report_too_large(name);
        host_close(s->fd);
        return 1;
    }
    int how = host_replace_begin(s->fd, path, &s->replacement);
    if (how == HOST_REPLACE) {
        if (host_copy(s->fd, s->base, s->replacement.fd) != 0) {
            int error = errno;
            host_replace_abandon(&s->replacement);
            printf("can't write %s because<%s>\n", name, host_error_text(error));
            host_close(s->fd);
            return 1;
        }
        s->start = s->base;
        host_output_init(&s->out, s->replacement.fd, host_mode::binary, s->base);
        return 0;
    }
    if (how == HOST_IN_PLACE && !writable) {
        errno = ETXTBSY;
        how = -1;
    }
    if (how != HOST_IN_PLACE) {
        report_replacement(name, how, &s->replacement, "write");
        host_close(s->fd);
        return 1;
    }
    s->in_place = 1;
    s->start = s->original;
    if (host_seek(s->fd, 0, host_whence::end) != s->original) {
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        host_close(s->fd);
        return 1;
    }
    host_output_init(&s->out, s->fd, host_mode::binary, s->original);
    return 0;
}

// 1 when the pattern's file name holds a wildcard.
static int has_wildcard(const char *pattern)
{
    host_path_parts parts = host_split_path(pattern);
    return strpbrk(pattern + parts.drive + parts.directory, "*?") != NULL;
}

void put_directory_and_trailer(host_output *out, const nls_entry *directory, unsigned count, uint32_t at)
{
    nls_trailer trailer;
    trailer.directory = at;
    host_put(out, directory, count * (unsigned)sizeof(nls_entry));
    trailer.count = count;
    trailer.total = at + count * (uint32_t)sizeof(nls_entry) + (uint32_t)sizeof trailer;
    memcpy(trailer.signature, nls_signature, sizeof trailer.signature);
    host_put(out, &trailer, sizeof trailer);
}

int attach_catalogue(const char *typed_name, const char *path, char **patterns, int count)
{
    shown_name shown_label, shown_pattern, shown_first, shown_second;
    const char *name = shown(typed_name, &shown_label);  // messages show it so
    attach_state s;  // this run's, and no other's
    if (begin(&s, name, path) != 0)
        return 1;

    nls_entry directory[NLS_MAX_LANGUAGES];
    unsigned filled = 0;
    for (int k = 0; k < count; k++) {
        const char *typed_pattern = patterns[k], *pattern = shown(typed_pattern, &shown_pattern);
        printf("%s\n", pattern);
        // A source is shown as the pattern's directory part and the name in
        // upper case, as the directory search gives it, and opened by its real name.
        host_path_parts parts = host_split_path(typed_pattern);
        size_t directory_length = parts.drive + parts.directory;
        host_find find;
        int found;
        if (has_wildcard(typed_pattern)) {
            found = host_find_first(typed_pattern, HOST_ALL, &find);
        } else {
            // One name: as typed, in upper case, or the one that matches without regard to case.
            found = host_resolve(typed_pattern, find.path, sizeof find.path);
            find.storage = NULL;
            find.matches = NULL;
            const char *file = typed_pattern + directory_length;
            size_t i = 0;
            for (; file[i] && i + 1 < sizeof find.name; i++)
                find.name[i] = host_upper(file[i]);
            find.name[i] = 0;
            if (found == 0 && file[i])
                found = (errno = ENAMETOOLONG, -1);
        }
        if (found == HOST_AMBIGUOUS) {
            printf("%s is ambiguous: %s and %s both match it; give the name as it is spelled\n", pattern,
                   shown(find.path, &shown_first), shown(find.path + strlen(find.path) + 1, &shown_second));
            return give_up(&s, name);
        }
        if (found != 0) {
            if (errno == ENAMETOOLONG)
                printf("%s: name too long\n", pattern);
            else
                printf(nls_format(MSG_NO_SUCH_FILE), pattern);
            return give_up(&s, name);
        }
        do {
            char source[DOS_NAME_MAX];
            if (directory_length + strlen(find.name) >= sizeof source) {
                printf("%.*s%s: name too long\n", (int)directory_length, typed_pattern, find.name);
                host_find_end(&find);
                return give_up(&s, name);
            }
            memcpy(source, typed_pattern, directory_length);
            strcpy(source + directory_length, find.name);
            int taken = attach_source(&s, source, find.path, directory, filled);
            if (taken < 0) {
                host_find_end(&find);
                return taken == -2 ? give_up(&s, name) : write_failed(&s, name, s.out.error);
            }
            filled += (unsigned)taken;
            if (stored(&s) + (int64_t)(filled * sizeof(nls_entry) + sizeof(nls_trailer)) > POSITION_LIMIT) {
                host_find_end(&find);
                return too_large(&s, name);
            }
        } while (find.matches && host_find_next(&find) == 0);
        host_find_end(&find);
    }

    put_directory_and_trailer(&s.out, directory, filled, (uint32_t)stored(&s));
    if (host_flush(&s.out) != 0)
        return write_failed(&s, name, s.out.error);
    if (!s.in_place) {
        // The commit closes the executable.
        int committed = host_replace_commit(&s.replacement);
        return committed == 0 ? 0 : report_replacement(name, committed, &s.replacement, "write");
    }
    if (s.base != s.original && move_down(&s, name) != 0) {
        host_close(s.fd);
        return 1;
    }
    if (host_close(s.fd) != 0) {
        printf("can't write %s because<%s>\n", name, host_error_text(errno));
        return 1;
    }
    return 0;
}
