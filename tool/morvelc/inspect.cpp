// TRUNCATE, INFO and DUMP: one operation in three modes (DUMP's writer in
// dump.cpp, the opening of the executable in executable.cpp).
#include "inspect.h"
#include "walker.h"

#include "../../catalogue/morvelc/nls_container.h"
#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_index.h"
#include "../../host/host.h"
#include "../common/names.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// Opens the executable and locates its container; -1 after a message, -2
// after a read error's.
static int open_catalogue(const char *name, const char *path, inspect_mode mode, int *writable, nls_container *container,
                          nls_entry *directory)
{
    // INFO and DUMP only read.
    int fd = mode == inspect_mode::truncate ? open_for_change(path, writable) : open_executable(path, writable);
    if (fd == HOST_SWAPPED && mode == inspect_mode::truncate) {
        report_replacement(name, HOST_SWAPPED, NULL, "open");
        return -1;
    }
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

// A block as the compiler writes it: empty, or whole records (each at least a
// header and a NUL, the NUL its last byte) and a zero record as its last 4
// bytes, or behind it the lookup index morvelc-attach --index stores, whose
// footer names that zero record. 1 or 0, or -1 when the system failed a read.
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
            unsigned char footer[NLS_STORED_FOOTER];
            if (!sound && id == 0 && w.left >= NLS_STORED_FOOTER) {
                long got = host_read_at(fd, start + (int64_t)size - NLS_STORED_FOOTER, footer, sizeof footer);
                if (got < 0)
                    return -1;
                sound = got == (long)sizeof footer &&
                        nls_stored_footer_zero(footer, size) == size - w.left - (uint32_t)sizeof(nls_record);
            }
            break;
        }
        const char *text;
        bool nul_last;
        if (header == nls_header::short_block ||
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
// fall anywhere its own bytes do not support. CUT_DAMAGED, or CUT_READ_ERROR
// with errno.
constexpr int64_t CUT_READ_ERROR = -2, CUT_DAMAGED = -3;
static int64_t sound_cut(int fd, const nls_container *container, const nls_entry *directory)
{
    int64_t length = host_length(fd);
    if (length < 0)
        return CUT_READ_ERROR;
    int32_t cut = container->count ? (int32_t)(directory[0].start + (uint32_t)container->delta) : container->directory;
    int32_t at = cut;
    int sound = cut >= 0 &&
                (int64_t)container->directory + (int64_t)(container->count * sizeof(nls_entry) + sizeof(nls_trailer)) == length;
    for (uint32_t i = 0; sound && i < container->count; i++) {
        int32_t start = (int32_t)(directory[i].start + (uint32_t)container->delta);
        int32_t end = (int32_t)(directory[i].end + (uint32_t)container->delta);
        sound = entry_well_formed(&directory[i]) && start == at && end >= start && end <= container->directory;
        int block = sound ? block_well_formed(fd, start, (uint32_t)(end - start)) : 0;
        if (block < 0)
            return CUT_READ_ERROR;
        sound = block;
        at = end;
    }
    return sound && at == container->directory ? cut : CUT_DAMAGED;
}

// The same with TRUNCATE's messages: -1 after the one that it is damaged,
// -2 after a read error's.
static int64_t cut_point(int fd, const char *name, const nls_container *container, const nls_entry *directory)
{
    int64_t cut = sound_cut(fd, container, directory);
    if (cut == CUT_READ_ERROR) {
        printf("can't read %s because<%s>\n", name, host_error_text(errno));
        return -2;
    }
    if (cut == CUT_DAMAGED) {
        printf("container of %s is damaged, nothing cut\n", name);
        return -1;
    }
    return cut;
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

int64_t catalogue_cut_quietly(int fd, bool *damaged)
{
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    *damaged = false;
    nls_found found = nls_find(fd, &container, directory);
    if (found == nls_found::read_error)
        return -2;
    if (found == nls_found::no_signature)
        return -1;
    int64_t cut = found == nls_found::container ? sound_cut(fd, &container, directory) : CUT_DAMAGED;
    if (cut == CUT_DAMAGED) {
        *damaged = true;
        return -1;
    }
    return cut;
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
        printf(" %lu byte", (unsigned long)(uint32_t)(directory[i].end - directory[i].start));
        // A tagged block (morvelc-attach's; ATTACH writes none) names its language whole.
        char label[16];
        if (directory[i].tag) {
            language_label(directory[i].code, directory[i].tag, label);
            printf(" (%s)", directory[i].tag && label[2] ? label : "a tag this version does not know");
        }
        printf("\n");
    }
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
