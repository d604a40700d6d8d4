// TRUNCATE, INFO and DUMP: one operation in three modes.
#include "inspect.h"

#include "../catalogue/nls.h"
#include "../host/host.h"
#include "compile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

enum { NAME_SIZE = 260 };
static const size_t BASE_NAME = 8;
static const unsigned RECORD_MAX = 255;  // a header, 250 text bytes and the NUL  // a DOS base name has at most 8 characters

// Opens the executable and locates its container; -1 after a message.
static int open_catalogue(const char *name, int mode, nls_container *container, nls_entry *directory)
{
    int fd = host_open(name, HOST_READ_WRITE);
    // The host refuses to write a running program's file; INFO and DUMP only read.
    if (fd < 0 && errno == ETXTBSY && mode != INSPECT_TRUNCATE)
        fd = host_open(name, HOST_READ);
    if (fd < 0) {
        printf("can't open %s because<%s>\n", name, host_error_text(errno));
        return -1;
    }
    if (nls_locate(fd, name, container, directory) != 0) {
        host_close(fd);
        return -1;
    }
    return fd;
}

static unsigned read16(host_input *in)
{
    int low = host_read_byte(in), high = host_read_byte(in);
    return high < 0 ? 0x10000 : (unsigned)low | (unsigned)high << 8;
}

// A block as the compiler writes it: empty, or whole records (each at least a
// header and a NUL, at most 255 bytes, the NUL its last byte) and a zero
// record as its last 4 bytes.
static int block_well_formed(int fd, int32_t start, uint32_t size)
{
    if (size == 0)
        return 1;
    if (host_seek(fd, start, HOST_SEEK_SET) != start)
        return 0;
    host_input in;
    host_input_init(&in, fd, 0);
    for (uint32_t left = size; left >= sizeof(nls_record); ) {
        unsigned length = read16(&in);
        if (length == 0)
            return left == sizeof(nls_record) && read16(&in) == 0;
        if (length <= sizeof(nls_record) || length > RECORD_MAX || length > left || read16(&in) > 0xFFFF)
            return 0;
        int last = 0;
        for (unsigned i = sizeof(nls_record); i < length; i++)
            last = host_read_byte(&in);
        if (last != 0)
            return 0;
        left -= length;
    }
    return 0;
}

// An entry as ATTACH writes it: two code characters taken from a file name, then a NUL.
static int entry_well_formed(const nls_entry *entry)
{
    return (unsigned char)entry->code[0] >= 0x20 && (unsigned char)entry->code[1] >= 0x20 && entry->code[2] == 0;
}

// Where the container begins: at entry 0, or at the directory when it has no
// entry. It is cut only when it is laid out as ATTACH writes it: the blocks
// back to back from there up to the directory, each well formed, the
// directory's entries well formed and ending where the trailer begins. So a
// damaged or crafted container can neither lengthen the file nor make the cut
// fall anywhere its own bytes do not support.
static int64_t cut_point(int fd, const char *name, const nls_container *container, const nls_entry *directory)
{
    int64_t length = host_seek(fd, 0, HOST_SEEK_END);
    int32_t cut = container->count ? (int32_t)(directory[0].start + (uint32_t)container->delta) : container->directory;
    int32_t at = cut;
    int sound = cut >= 0 &&
                (int64_t)container->directory + (int64_t)(container->count * sizeof(nls_entry) + sizeof(nls_trailer)) == length;
    for (uint32_t i = 0; sound && i < container->count; i++) {
        int32_t start = (int32_t)(directory[i].start + (uint32_t)container->delta);
        int32_t end = (int32_t)(directory[i].end + (uint32_t)container->delta);
        sound = entry_well_formed(&directory[i]) && start == at && end >= start && end <= container->directory &&
                block_well_formed(fd, start, (uint32_t)(end - start));
        at = end;
    }
    if (!sound || at != container->directory) {
        printf("container of %s is damaged, nothing cut\n", name);
        return -1;
    }
    return cut;
}

int64_t container_start(const char *name)
{
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int fd = open_catalogue(name, INSPECT_TRUNCATE, &container, directory);
    if (fd < 0)
        return -1;
    int64_t cut = cut_point(fd, name, &container, directory);
    host_close(fd);
    return cut;
}

static void truncate_catalogue(int fd, const char *name, const nls_container *container, const nls_entry *directory)
{
    int64_t cut = cut_point(fd, name, container, directory);
    if (cut >= 0 && host_set_length(fd, cut) != 0)
        printf("can't truncate %s because<%s>\n", name, host_error_text(errno));
}

static void list_catalogue(const char *name, const nls_container *container, const nls_entry *directory)
{
    printf("%s: %u languages supported\n", name, (unsigned)container->count);
    for (uint32_t i = 0; i < container->count; i++)
        printf("%2.2s %lu byte\n", directory[i].code, (unsigned long)(uint32_t)(directory[i].end - directory[i].start));
}

// A code byte that can stand in a file name here and on DOS.
static int name_byte(unsigned char c) { return c > 0x20 && c != 0x7F && !strchr("\"*+,./:;<=>?[\\]|", c); }

// Appends one text byte as a message source writes it: control bytes as escapes.
static unsigned escape_byte(unsigned char c, char *to)
{
    if (c >= 0x20) {
        to[0] = (char)c;
        return 1;
    }
    const char *at = (const char *)memchr(escape_bytes, c, sizeof escape_bytes - 1);
    if (at) {
        to[0] = '\\';
        to[1] = escape_letters[at - escape_bytes];
        return 2;
    }
    return (unsigned)snprintf(to, 5, "\\x%02x", c);
}

// Writes the block [start, start + size) of fd as message source lines;
// returns the number of records. Never reads past the block or the file.
static unsigned dump_block(int fd, int32_t start, uint32_t size, host_output *out)
{
    if (start < 0 || host_seek(fd, start, HOST_SEEK_SET) != start)
        return 0;
    host_input in;
    host_input_init(&in, fd, 0);
    uint32_t left = size;
    unsigned count = 0;
    char line[600];
    while (left >= 4) {
        int b0 = host_read_byte(&in), b1 = host_read_byte(&in);
        if (b1 < 0 || (b0 | b1) == 0)
            break;
        int i0 = host_read_byte(&in), i1 = host_read_byte(&in);
        if (i1 < 0)
            break;
        left -= 4;
        unsigned used = (unsigned)snprintf(line, sizeof line, "%u,%u:", (unsigned)i1, (unsigned)i0);
        // The text runs to its NUL; the length field is not used to find the next record.
        while (left) {
            int c = host_read_byte(&in);
            if (c < 0)
                break;
            left--;
            if (c == 0)
                break;
            if (used + 4 >= sizeof line) {
                host_put(out, line, used);
                used = 0;
            }
            used += escape_byte((unsigned char)c, line + used);
        }
        line[used++] = '\n';
        host_put(out, line, used);
        count++;
    }
    return count;
}

static void dump_catalogue(int fd, const char *name, const nls_container *container, const nls_entry *directory)
{
    host_path_parts parts = host_split_path(name);
    char base[BASE_NAME + 1];
    size_t base_length = parts.base < BASE_NAME ? parts.base : BASE_NAME;
    memcpy(base, name + parts.drive + parts.directory, base_length);
    base[base_length] = 0;
    for (uint32_t i = 0; i < container->count; i++) {
        const nls_entry *entry = &directory[i];
        unsigned char c0 = (unsigned char)entry->code[0], c1 = (unsigned char)entry->code[1];
        // The code comes from the file: it must not make the name a path.
        if (!name_byte(c0) || !name_byte(c1)) {
            printf("language %u: code 0x%02X 0x%02X can't be part of a file name, skipped\n", (unsigned)i + 1, c0, c1);
            continue;
        }
        char output[NAME_SIZE];
        snprintf(output, sizeof output, "%s.%c%c", base, c0, c1);
        int ofd = host_create(output);
        if (ofd < 0) {
            printf("can't write resourcefile %s\n", output);
            return;
        }
        printf("%s : ", output);
        host_output out;
        host_output_init(&out, ofd, 1, 0);
        unsigned count = dump_block(fd, (int32_t)(entry->start + (uint32_t)container->delta), entry->end - entry->start, &out);
        int error = host_flush(&out) != 0 ? out.error : 0;
        if (host_close(ofd) != 0 && !error)
            error = errno;
        if (error) {
            host_remove(output);
            printf("can't write resourcefile %s because<%s>\n", output, host_error_text(error));
            return;
        }
        printf("%u messages\n", count);
    }
}

int inspect_catalogue(const char *name, int mode)
{
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int fd = open_catalogue(name, mode, &container, directory);
    if (fd < 0)
        return 0;
    if (mode == INSPECT_TRUNCATE)
        truncate_catalogue(fd, name, &container, directory);
    else if (mode == INSPECT_INFO)
        list_catalogue(name, &container, directory);
    else
        dump_catalogue(fd, name, &container, directory);
    host_close(fd);
    return 0;
}
