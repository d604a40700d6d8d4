// DUMP: each block of a container written back out as a message source.
#include "inspect.h"
#include "walker.h"

#include "../../catalogue/nls_core.h"
#include "../../host/host.h"
#include "../common/compile.h"
#include "../common/escape.h"
#include "../common/names.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const size_t BASE_NAME = 8;  // a DOS base name has at most 8 characters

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

// Text bytes in DUMP's plain form: control bytes (the newline among them)
// as escapes, so that no line holds a newline; the rest as it is.
static void put_escaped(host_output *out, const unsigned char *p, size_t size)
{
    static char escaped[4 * 4096];
    while (size) {
        size_t piece = size < 4096 ? size : 4096;
        host_put_run(out, escaped, (unsigned)escape_plain(p, piece, escaped));
        p += piece;
        size -= piece;
    }
}

// A record's text gathered whole, so that it can be written to compile back
// to the same bytes; a text longer than a record holds (its NUL missing) is
// written as it comes.
struct gathered_text {
    unsigned char bytes[NLS_LONG_TEXT_MAX + 1];
    unsigned length;
    bool streamed;  // too long to gather: written as it came
};

// The text so that morvelc-attach reads back every byte: escapes for the
// backslash and control bytes, a last blank as \x20, and a text longer
// than a line holds continued on further lines. A text of at most 250
// bytes that does not fit one line keeps DUMP's plain form on one line.
// false when the plain form is to be written.
static bool put_faithful(host_output *out, const unsigned char *p, unsigned size, unsigned prefix)
{
    static char encoded[SOURCE_ENCODED_SIZE];
    if (size <= NLS_TEXT_MAX && prefix + faithful_length(p, size) > SOURCE_LINE_CHARS)
        return false;
    long n = encode_source_text((const char *)p, size, SOURCE_LINE_CHARS - prefix, encoded, sizeof encoded);
    if (n < 0)
        return false;
    host_put_run(out, encoded, (unsigned)n);
    return true;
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
    static gathered_text text;
    while (nls_walk_header(&w, &length, &id) == nls_header::record) {
        char prefix[8];
        unsigned prefix_length = id_prefix(id, prefix);
        host_put_run(out, prefix, prefix_length);
        text.length = 0;
        text.streamed = false;
        bool ended = nls_walk_text(&w, [out](const unsigned char *bytes, unsigned n) {
            if (!text.streamed && text.length + n <= sizeof text.bytes) {
                memcpy(text.bytes + text.length, bytes, n);
                text.length += n;
                return;
            }
            if (!text.streamed)
                put_escaped(out, text.bytes, text.length);
            text.streamed = true;
            put_escaped(out, bytes, n);
        });
        // Written to compile back to the same record where it can: a text
        // whose length agrees with its record, not empty; else as it stands.
        if (!text.streamed) {
            bool faithful = ended && text.length > 0 && text.length + sizeof(nls_record) + 1 == length &&
                            put_faithful(out, text.bytes, text.length, prefix_length);
            if (!faithful)
                put_escaped(out, text.bytes, text.length);
        }
        host_put(out, "\n", 1);
        count++;
    }
    *error = in.error;
    return count;
}

// Each language to its source file, written whole beside it and renamed over
// it, so that a failure leaves the old file. Returns the verb's status.
int dump_catalogue(int fd, const char *name, const char *label, const nls_container *container,
                          const nls_entry *directory)
{
    shown_name shown_output;
    host_path_parts parts = host_split_path(name);
    char base[BASE_NAME + 1];
    size_t base_length = parts.base < BASE_NAME ? parts.base : BASE_NAME;
    memcpy(base, name + parts.drive + parts.directory, base_length);
    base[base_length] = 0;
    static char written_names[NLS_MAX_LANGUAGES][DOS_NAME_MAX];  // the names written so far
    uint32_t written = 0;
    for (uint32_t i = 0; i < container->count; i++) {
        const nls_entry *entry = &directory[i];
        unsigned char c0 = (unsigned char)entry->code[0], c1 = (unsigned char)entry->code[1];
        // The code comes from the file: it must not make the name a path.
        if (!code_is_valid(c0, c1)) {
            printf("language %u: code 0x%02X 0x%02X can't be part of a file name, skipped\n", (unsigned)i + 1, c0, c1);
            continue;
        }
        // A tagged block goes to its own name (PROG.pt_BR, never over the plain
        // block's PROG.PT), with the mark that gives the tag back; one whose
        // tag this version does not know to PROG.SR@00C00000 (its code, the
        // tag in hex), and a second block of a name already written here to
        // that name and its place (PROG.pt_BR.3): never over an earlier one.
        char output[DOS_NAME_MAX], language[16] = "";
        if (entry->tag)
            language_label(entry->code, entry->tag, language);
        bool tagged = entry->tag && language[2], unknown = entry->tag && !tagged;
        if (tagged)
            snprintf(output, sizeof output, "%s.%s", base, language);
        else if (unknown)
            snprintf(output, sizeof output, "%s.%c%c@%08X", base, c0, c1, (unsigned)entry->tag);
        else
            snprintf(output, sizeof output, "%s.%c%c", base, c0, c1);
        bool again = false;
        for (uint32_t k = 0; entry->tag && k < written; k++)
            again = again || !strcmp(written_names[k], output);
        if (again) {
            char first[DOS_NAME_MAX];
            memcpy(first, output, sizeof first);
            snprintf(output + strlen(output), sizeof output - strlen(output), ".%u", (unsigned)i + 1);
            shown_name shown_first;
            printf("language %u: a second block for %s: written to %s\n", (unsigned)i + 1, shown(first, &shown_first),
                   shown(output, &shown_output));
        } else if (unknown) {
            printf("language %u: a tag this version does not know (0x%08X): written to %s\n", (unsigned)i + 1,
                   (unsigned)entry->tag, shown(output, &shown_output));
        }
        const char *output_label = shown(output, &shown_output);
        if (written < NLS_MAX_LANGUAGES)
            snprintf(written_names[written++], DOS_NAME_MAX, "%s", output);
        // Exactly the name formed, and never the executable under another name.
        host_replacement r;
        int how = host_replace_output(output, fd, &r, HOST_WRITABLE_ONLY);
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
        if (tagged) {
            host_put_run(&out, "# @language ", 12);
            host_put_run(&out, language, (unsigned)strlen(language));
            host_put(&out, "\n", 1);
        }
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

