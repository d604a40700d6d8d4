// TRUNCATE, INFO and DUMP: one operation in three modes.
#include "inspect.h"

#include "../catalogue/morvelc/nls.h"
#include "../catalogue/nls_core.h"
#include "../host/host.h"
#include "compile.h"
#include "shown.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const size_t BASE_NAME = 8;       // a DOS base name has at most 8 characters

// For reading and writing, as the verbs open it, or, a running program's
// file, which the system lets nobody write, for reading.
static int open_executable(const char *path, int *writable)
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
            return -1;
        // Without locks (some network file systems) the run goes on unguarded.
        if (host_lock(fd) != 0 || host_names_file(path, fd))
            return fd;
        host_close(fd);  // replaced by another run while we waited: take the new one
    }
    errno = EAGAIN;
    return -1;
}

// Opens the executable and locates its container; -1 after a message, -2
// after a read error's.
static int open_catalogue(const char *name, const char *path, inspect_mode mode, int *writable, nls_container *container,
                          nls_entry *directory)
{
    // INFO and DUMP only read.
    int fd = mode == inspect_mode::truncate ? open_for_change(path, writable) : open_executable(path, writable);
    if (fd < 0) {
        printf("can't open %s because<%s>\n", name, host_error_text(errno));
        return -1;
    }
    int located = nls_locate(fd, name, container, directory);
    if (located != 0) {
        host_close(fd);
        return located < 0 ? -2 : -1;
    }
    return fd;
}

bool code_is_valid(unsigned char first, unsigned char second)
{
    auto name_byte = [](unsigned char c) { return c > 0x20 && c != 0x7F && !strchr("\"*+,./:;<=>?[\\]|", c); };
    return name_byte(first) && name_byte(second);
}

// A block as the compiler writes it: empty, or whole records (each at least a
// header and a NUL, at most 255 bytes, the NUL its last byte) and a zero
// record as its last 4 bytes. 1 or 0, or -1 when the system failed a read.
static int block_well_formed(int fd, int32_t start, uint32_t size)
{
    if (size == 0)
        return 1;
    if (host_seek(fd, start, host_whence::start) != start)
        return -1;
    host_input in;
    host_input_init(&in, fd, host_mode::binary);
    nls_walker w;
    nls_walk_stream(&w, &in, size);
    int sound = 0;
    for (;;) {
        unsigned length, id;
        nls_header header = nls_walk_header(&w, &length, &id);
        if (header == nls_header::end) {
            sound = w.left == 0 && id == 0;
            break;
        }
        const char *text;
        bool nul_last;
        if (header == nls_header::short_block || length > NLS_RECORD_MAX ||
            !nls_walk_by_length(&w, length, &text, &nul_last) || !nul_last)
            break;
    }
    if (in.error) {
        errno = in.error;
        return -1;
    }
    return sound;
}

// An entry as ATTACH writes it: two code characters taken from a file name, then a NUL.
static int entry_well_formed(const nls_entry *entry)
{
    return code_is_valid((unsigned char)entry->code[0], (unsigned char)entry->code[1]) && entry->code[2] == 0;
}

// Where the container begins: at entry 0, or at the directory when it has no
// entry. It is cut only when it is laid out as ATTACH writes it: the blocks
// back to back from there up to the directory, each well formed, the
// directory's entries well formed and ending where the trailer begins. So a
// damaged or crafted container can neither lengthen the file nor make the cut
// fall anywhere its own bytes do not support. -1 after the message that it is
// damaged, -2 after a read error's.
static int64_t cut_point(int fd, const char *name, const nls_container *container, const nls_entry *directory)
{
    int64_t length = host_length(fd);
    if (length < 0) {
        printf("can't read %s because<%s>\n", name, host_error_text(errno));
        return -2;
    }
    int32_t cut = container->count ? (int32_t)(directory[0].start + (uint32_t)container->delta) : container->directory;
    int32_t at = cut;
    int sound = cut >= 0 &&
                (int64_t)container->directory + (int64_t)(container->count * sizeof(nls_entry) + sizeof(nls_trailer)) == length;
    for (uint32_t i = 0; sound && i < container->count; i++) {
        int32_t start = (int32_t)(directory[i].start + (uint32_t)container->delta);
        int32_t end = (int32_t)(directory[i].end + (uint32_t)container->delta);
        sound = entry_well_formed(&directory[i]) && start == at && end >= start && end <= container->directory;
        int block = sound ? block_well_formed(fd, start, (uint32_t)(end - start)) : 0;
        if (block < 0) {
            printf("can't read %s because<%s>\n", name, host_error_text(errno));
            return -2;
        }
        sound = block;
        at = end;
    }
    if (!sound || at != container->directory) {
        printf("container of %s is damaged, nothing cut\n", name);
        return -1;
    }
    return cut;
}

void report_running(const char *name)
{
    printf("%s can't be replaced: it is a running program (or its directory may not be written); nothing changed\n",
           name);
}

int64_t catalogue_cut(int fd, const char *name)
{
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int located = nls_locate(fd, name, &container, directory);
    if (located != 0)
        return located < 0 ? -2 : -1;
    return cut_point(fd, name, &container, directory);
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

// The file becomes its first cut bytes: a new file renamed over it, or, where
// it cannot be replaced (hard links, a directory we may not write), cut in
// place. Returns the verb's status; *closed says whether fd was closed (by
// the replacement).
static int truncate_catalogue(int fd, int writable, const char *name, const char *path, const nls_container *container,
                              const nls_entry *directory, bool *closed)
{
    *closed = false;
    int64_t cut = cut_point(fd, name, container, directory);
    if (cut < 0)
        return cut == -2 ? 1 : 0;
    host_replacement r;
    int how = host_replace_begin(fd, path, &r);
    if (how == HOST_REPLACE) {
        if (host_copy(fd, cut, r.fd) != 0) {
            int error = errno;
            host_replace_abandon(&r);
            errno = error;
            return report_replacement(name, -1, &r, "truncate");
        }
        int committed = host_replace_commit(&r);
        *closed = true;
        if (committed == HOST_RUNNING) {
            report_running(name);
            return 0;
        }
        return committed == 0 ? 0 : report_replacement(name, committed, &r, "truncate");
    }
    if (how == HOST_IN_PLACE && !writable) {
        // A running program that cannot be replaced: said, as it always was.
        errno = ETXTBSY;
        report_replacement(name, -1, &r, "truncate");
        return 0;
    }
    if (how == HOST_IN_PLACE && host_set_length(fd, cut) == 0)
        return 0;
    return report_replacement(name, how == HOST_IN_PLACE ? -1 : how, &r, "truncate");
}

// A language code as "%2.2s" shows it, but a byte that a terminal would take
// as a command shown as \xHH, as every name is.
static void print_code(const char *code)
{
    char two[3] = {code[0], code[0] ? code[1] : '\0', '\0'};
    shown_name shown_code;
    printf("%*s%s", 2 - (int)strlen(two), "", shown(two, &shown_code));
}

static void list_catalogue(const char *name, const nls_container *container, const nls_entry *directory)
{
    printf("%s: %u languages supported\n", name, (unsigned)container->count);
    for (uint32_t i = 0; i < container->count; i++) {
        print_code(directory[i].code);
        printf(" %lu byte\n", (unsigned long)(uint32_t)(directory[i].end - directory[i].start));
    }
}


// A number from 0 to 255 in decimal; returns the digits written.
static unsigned put_decimal(unsigned value, char *to)
{
    unsigned n = 0;
    if (value >= 100)
        to[n++] = (char)('0' + value / 100);
    if (value >= 10)
        to[n++] = (char)('0' + value / 10 % 10);
    to[n++] = (char)('0' + value % 10);
    return n;
}

// "set,number:" for an id; returns the characters written.
static unsigned id_prefix(unsigned id, char *to)
{
    unsigned n = put_decimal(NLS_SET(id), to);
    to[n++] = ',';
    n += put_decimal(NLS_NUMBER(id), to + n);
    to[n++] = ':';
    return n;
}

// The first byte below 0x20 in [p, end), or end. Eight bytes are tested at a
// time: (x - 0x20 in every byte) & ~x & 0x80 in every byte is not 0 exactly
// when one of them is below 0x20.
static const unsigned char *find_control(const unsigned char *p, const unsigned char *end)
{
    const uint64_t low = 0x2020202020202020ull, high = 0x8080808080808080ull;
    while (end - p >= 8) {
        uint64_t x;
        memcpy(&x, p, sizeof x);
        if ((x - low) & ~x & high)
            break;
        p += 8;
    }
    while (p < end && *p >= 0x20)
        p++;
    return p;
}

// Text bytes as a message source writes them: runs as they are, control
// bytes (the newline among them) as escapes, so that no run holds a newline.
static void put_escaped(host_output *out, const unsigned char *p, unsigned size)
{
    const unsigned char *end = p + size;
    while (p < end) {
        const unsigned char *control = find_control(p, end);
        host_put_run(out, p, (unsigned)(control - p));
        if (control == end)
            return;
        char escape[8];
        host_put_run(out, escape, escape_byte(*control, escape));
        p = control + 1;
    }
}

// Writes the block [start, start + size) of fd as message source lines;
// returns the number of records. Never reads past the block or the file.
// Each record is its id and its text up to its NUL, and the next is taken
// right behind the NUL (the length field is not used). A text cut short by
// the block's end or the file's end still makes a line. *error is the errno
// of a failed seek or read, which ends the block, or 0.
static unsigned dump_block(int fd, int32_t start, uint32_t size, host_output *out, int *error)
{
    *error = 0;
    if (start < 0)
        return 0;
    if (host_seek(fd, start, host_whence::start) != start) {
        *error = errno;
        return 0;
    }
    host_input in;
    host_input_init(&in, fd, host_mode::binary);
    nls_walker w;
    nls_walk_stream(&w, &in, size);
    unsigned length, id, count = 0;
    while (nls_walk_header(&w, &length, &id) == nls_header::record) {
        char prefix[8];
        host_put_run(out, prefix, id_prefix(id, prefix));
        nls_walk_text(&w, [out](const unsigned char *bytes, unsigned n) { put_escaped(out, bytes, n); });
        host_put(out, "\n", 1);
        count++;
    }
    *error = in.error;
    return count;
}

// Each language to its source file, written whole beside it and renamed over
// it, so that a failure leaves the old file. Returns the verb's status.
static int dump_catalogue(int fd, const char *name, const char *label, const nls_container *container,
                          const nls_entry *directory)
{
    shown_name shown_output;
    host_path_parts parts = host_split_path(name);
    char base[BASE_NAME + 1];
    size_t base_length = parts.base < BASE_NAME ? parts.base : BASE_NAME;
    memcpy(base, name + parts.drive + parts.directory, base_length);
    base[base_length] = 0;
    for (uint32_t i = 0; i < container->count; i++) {
        const nls_entry *entry = &directory[i];
        unsigned char c0 = (unsigned char)entry->code[0], c1 = (unsigned char)entry->code[1];
        // The code comes from the file: it must not make the name a path.
        if (!code_is_valid(c0, c1)) {
            printf("language %u: code 0x%02X 0x%02X can't be part of a file name, skipped\n", (unsigned)i + 1, c0, c1);
            continue;
        }
        char output[DOS_NAME_MAX];
        snprintf(output, sizeof output, "%s.%c%c", base, c0, c1);
        const char *output_label = shown(output, &shown_output);
        // Exactly the name formed, and never the executable under another name.
        host_replacement r;
        int how = host_replace_output(output, fd, &r, true);
        if (how == HOST_IS_KEPT) {
            printf("language %u: %s is the executable itself, skipped\n", (unsigned)i + 1, output_label);
            continue;
        }
        int ofd = how == HOST_REPLACE ? r.fd : how == HOST_IN_PLACE ? host_create(output) : -1;
        if (ofd < 0 || (how == HOST_IN_PLACE && host_set_length(ofd, 0) != 0)) {
            if (ofd >= 0)
                host_close(ofd);
            printf("can't write resourcefile %s\n", output_label);
            return 0;
        }
        printf("%s : ", output_label);
        host_output out;
        host_output_init(&out, ofd, host_mode::text, 0);
        int read_error;
        unsigned count = dump_block(fd, (int32_t)(entry->start + (uint32_t)container->delta), entry->end - entry->start, &out,
                                    &read_error);
        int error = host_flush(&out) != 0 ? out.error : 0;
        if (read_error || error) {
            if (how == HOST_REPLACE)
                host_replace_abandon(&r);
            else
                host_close(ofd);
        } else if (how == HOST_REPLACE) {
            error = host_replace_commit(&r) != 0 ? errno : 0;
        } else if (host_close(ofd) != 0) {
            error = errno;
        }
        if (read_error) {
            printf("can't read %s because<%s>\n", label, host_error_text(read_error));
            return 1;
        }
        if (error) {
            printf("can't write resourcefile %s because<%s>\n", output_label, host_error_text(error));
            return 1;
        }
        printf("%u messages\n", count);
    }
    return 0;
}

int inspect_catalogue(const char *typed_name, const char *path, inspect_mode mode)
{
    shown_name shown_label;
    const char *name = shown(typed_name, &shown_label);  // messages show it so
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int writable;
    int fd = open_catalogue(name, path, mode, &writable, &container, directory);
    if (fd < 0)
        return fd == -2 ? 1 : 0;
    int status = 0;
    if (mode == inspect_mode::truncate) {
        bool closed;
        status = truncate_catalogue(fd, writable, name, path, &container, directory, &closed);
        if (closed)
            return status;
    } else if (mode == inspect_mode::info) {
        list_catalogue(name, &container, directory);
    } else {
        status = dump_catalogue(fd, typed_name, name, &container, directory);
    }
    host_close(fd);
    return status;
}
