// morvelc-check: finds broken translations before they are attached, and
// tells whether a program still carries its catalogue.
//   morvelc-check reference-source [source ...]
//   morvelc-check --program program source ...
// Compiles every source as ATTACH does and compares each with the reference
// (the language whose texts equal the program's defaults). Errors: a line the
// compiler reports, a text cut to 250 bytes, %n or a '%' that is no
// conversion, conversions that take other arguments than the reference's.
// Warnings: a message of the reference missing (its default is shown), one
// not in the reference, an id given twice (only the first is used), a set or
// message number that folds (256 or more). One line per finding, naming file,
// line and message; the exit status is 1 when there was an error, else 0.
#include "../catalogue/morvelc/nls.h"
#include "compile.h"
#include "inspect.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

enum { IDS = 0x10000, TYPES = 32 };

// The reference's messages, by id: the line of the first one (0: none) and its arguments.
static unsigned reference_line[IDS];
static char reference_types[IDS][TYPES];
static unsigned seen_line[IDS];
static source_file source;
static unsigned errors, warnings;

static const char *type_name(char letter)
{
    switch (letter) {
    case 'i': return "int";
    case 'l': return "long";
    case 'q': return "long long";
    case 'j': return "intmax_t";
    case 'z': return "size_t";
    case 't': return "ptrdiff_t";
    case 'd': return "double";
    case 'D': return "long double";
    case 's': return "char *";
    case 'S': return "wchar_t *";
    case 'w': return "wint_t";
    default: return "void *";
    }
}

// "(int, char *)" for "is".
static const char *argument_list(const char *types, char *out, size_t size)
{
    size_t used = (size_t)snprintf(out, size, "(");
    for (const char *t = types; *t && used < size; t++)
        used += (size_t)snprintf(out + used, size - used, "%s%s", t == types ? "" : ", ", type_name(*t));
    if (used < size)
        snprintf(out + used, size - used, ")");
    return out;
}

static void error(const char *path, const char *what)
{
    printf("%s:%u: error: message %u,%u: %s\n", path, source.line_number, source.id >> 8, source.id & 0xFF, what);
    errors++;
}

static void warning_at(const char *path, const char *what)
{
    printf("%s:%u: warning: message %u,%u: %s\n", path, source.line_number, source.id >> 8, source.id & 0xFF, what);
    warnings++;
}

// Reads one source; for the reference, records its messages, else compares
// with them. Returns 0 when the file could not be read.
static int check_source(const char *path, const char *reference)
{
    if (source_open(&source, path) != 0) {
        printf("%s: error: can't open\n", path);
        errors++;
        return 0;
    }
    memset(seen_line, 0, sizeof seen_line);
    char note[256], mine[160], theirs[160];
    for (int kind; (kind = source_next(&source)) != SOURCE_END;) {
        if (kind == SOURCE_BAD_LINE) {
            printf("%s:%u: error: not a message line (missing 'num, num :'): %.40s\n", path, source.line_number,
                   source.line);
            errors++;
            continue;
        }
        if (kind == SOURCE_LONG_TEXT) {
            snprintf(note, sizeof note, "the text is %u bytes, only the first 250 are kept",
                     (unsigned)source.decoded_length);
            error(path, note);
        }
        if (source.set >= 256 || source.number >= 256) {
            snprintf(note, sizeof note, "%s number %u folds: the message is read as %u,%u",
                     source.number >= 256 ? "message" : "set", source.number >= 256 ? source.number : source.set,
                     source.id >> 8, source.id & 0xFF);
            warning_at(path, note);
        }
        if (seen_line[source.id]) {
            snprintf(note, sizeof note, "given again (first at line %u): only the first is used", seen_line[source.id]);
            warning_at(path, note);
            continue;
        }
        seen_line[source.id] = source.line_number;
        char types[TYPES];
        if (nls_conversions(source.text, types, sizeof types) < 0) {
            error(path, types[0] == 'n'   ? "%n is never allowed"
                        : types[0] == 'W' ? "a width or precision above 255 (the program would write that much)"
                                          : "a '%' that is no conversion (write %% for a '%')");
            continue;
        }
        if (!reference) {
            reference_line[source.id] = source.line_number;
            memcpy(reference_types[source.id], types, sizeof types);
        } else if (!reference_line[source.id]) {
            warning_at(path, "not in the reference");
        } else if (strcmp(types, reference_types[source.id]) != 0) {
            snprintf(note, sizeof note, "takes %s, the reference (%s:%u) %s", argument_list(types, mine, sizeof mine),
                     reference, reference_line[source.id],
                     argument_list(reference_types[source.id], theirs, sizeof theirs));
            error(path, note);
        }
    }
    source_close(&source);
    if (reference)
        for (unsigned id = 0; id < IDS; id++)
            if (reference_line[id] && !seen_line[id]) {
                printf("%s: warning: message %u,%u of the reference (%s:%u) is missing: its default is shown\n", path,
                       id >> 8, id & 0xFF, reference, reference_line[id]);
                warnings++;
            }
    return 1;
}

// 1 when the size bytes at a of fd_a equal those at b of fd_b.
static int same_bytes(int fd_a, int64_t a, int fd_b, int64_t b, uint32_t size)
{
    static unsigned char one[HOST_STREAM_BUFFER], other[HOST_STREAM_BUFFER];
    for (uint32_t done = 0; done < size;) {
        unsigned long chunk = size - done < sizeof one ? size - done : sizeof one;
        if (host_read_at(fd_a, a + done, one, chunk) != (long)chunk ||
            host_read_at(fd_b, b + done, other, chunk) != (long)chunk || memcmp(one, other, chunk) != 0)
            return 0;
        done += (uint32_t)chunk;
    }
    return 1;
}

// The verification a packager runs after any strip: the program carries,
// byte for byte, the blocks that ATTACH builds from the sources, in order.
static int verify_program(const char *program, char **sources, int count)
{
    int fd = host_open(program, HOST_READ);
    if (fd < 0) {
        printf("%s: error: can't open because<%s>\n", program, host_error_text(errno));
        return 1;
    }
    nls_container container;
    static nls_entry directory[NLS_MAX_LANGUAGES];
    if (nls_locate(fd, program, &container, directory) != 0) {
        printf("%s: error: carries no catalogue: strip, objcopy or another rewriter dropped it; attach it again "
               "after the last of them (morvelc %s ATTACH ...)\n",
               program, program);
        host_close(fd);
        return 1;
    }
    int failed = 0;
    if (container.count != (uint32_t)count) {
        printf("%s: error: carries %u languages, the sources give %d\n", program, (unsigned)container.count, count);
        failed = 1;
    }
    static host_output out;
    for (int i = 0; i < count && (uint32_t)i < container.count; i++) {
        const char *dot = strrchr(sources[i], '.');
        char code[3] = {0, 0, 0};
        if (dot && strlen(dot + 1) == 2)
            for (int k = 0; k < 2; k++)
                code[k] = dot[1 + k] >= 'a' && dot[1 + k] <= 'z' ? (char)(dot[1 + k] - 'a' + 'A') : dot[1 + k];
        if (!code[0] || !code_is_valid((unsigned char)code[0], (unsigned char)code[1])) {
            printf("%s: error: not a message source name (its extension is the two-letter language code)\n", sources[i]);
            failed = 1;
            continue;
        }
        const nls_entry *entry = &directory[i];
        if (memcmp(entry->code, code, 3) != 0) {
            printf("%s: error: language %d is %.2s, the sources give %s (%s)\n", program, i + 1, entry->code, code,
                   sources[i]);
            failed = 1;
            continue;
        }
        int scratch = host_scratch_file();
        if (scratch < 0) {
            printf("%s: error: no scratch file because<%s>\n", program, host_error_text(errno));
            host_close(fd);
            return 1;
        }
        host_output_init(&out, scratch, 0, 0);
        compile_source(&out, sources[i]);
        uint32_t size = entry->end - entry->start;
        int64_t at = (int64_t)(int32_t)(entry->start + (uint32_t)container.delta);
        if (host_flush(&out) != 0 || host_tell(&out) != (int64_t)size || at < 0 || !same_bytes(fd, at, scratch, 0, size)) {
            printf("%s: error: language %s differs from what %s compiles to: attach it again\n", program, code,
                   sources[i]);
            failed = 1;
        }
        host_close(scratch);
    }
    host_close(fd);
    if (!failed)
        printf("%s: carries the catalogue of the sources (%d languages)\n", program, count);
    return failed;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && strcmp(argv[1], "--program") == 0) {
        if (argc < 4) {
            printf("usage: morvelc-check --program program source ...\n");
            return 2;
        }
        return verify_program(argv[2], argv + 3, argc - 3);
    }
    if (argc < 2) {
        printf("usage: morvelc-check reference-source [source ...]\n");
        return 2;
    }
    if (check_source(argv[1], NULL))
        for (int i = 2; i < argc; i++)
            if (strcmp(argv[i], argv[1]) != 0)
                check_source(argv[i], argv[1]);
    return errors ? 1 : 0;
}
