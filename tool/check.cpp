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
#include "../catalogue/nls_core.h"
#include "compile.h"
#include "inspect.h"
#include "output.h"
#include "shown.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const unsigned IDS = 0x10000;
enum { TYPES = NLS_ARGUMENTS_MAX + 1 };

// A run's state, owned by main and handed to each step.
struct check_state {
    // The reference's messages, by id: the line of the first one (0: none),
    // its arguments, and a hash of its text (to find texts left as they were).
    unsigned reference_line[IDS];
    char reference_types[IDS][TYPES];
    uint64_t reference_hash[IDS];
    // The plural messages of the reference: plural_of[id] is the id of the
    // plural message whose form id is, plus 1 (0: none).
    unsigned plural_of[IDS];
    unsigned seen_line[IDS];  // of the source being read
    unsigned char plural_marked[IDS];
    bool statistics;          // --statistics
    bool attached;            // --attached
    unsigned errors;
    source_file source;
};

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

static void error(check_state *c, const char *path, const char *what)
{
    report(stdout, "%s:%u: error: message %u,%u: %s\n", path, c->source.line_number, NLS_SET(c->source.id), NLS_NUMBER(c->source.id), what);
    c->errors++;
}

static void warning_at(check_state *c, const char *path, const char *what)
{
    report(stdout, "%s:%u: warning: message %u,%u: %s\n", path, c->source.line_number, NLS_SET(c->source.id), NLS_NUMBER(c->source.id), what);
}

// Why a format is refused, in words.
static const char *refusal(const nls_format_parse *parse, char *out, size_t size)
{
    switch (parse->error) {
    case nls_format_error::percent_n:
        return "%n is never allowed";
    case nls_format_error::stray_percent:
        return "a '%' that is no conversion (write %% for a '%')";
    case nls_format_error::not_accepted:
        snprintf(out, size, "%s is not accepted", parse->conversion);
        return out;
    case nls_format_error::width_too_large:
        snprintf(out, size, "a width or precision above %d (the program would write that much): %s", NLS_WIDTH_MAX,
                 parse->conversion);
        return out;
    case nls_format_error::too_many:
        snprintf(out, size, "more than %d conversions", NLS_ARGUMENTS_MAX);
        return out;
    case nls_format_error::numbered_mixed:
        return "numbered conversions must all be numbered, a '*' width or precision too (%1$*2$d)";
    case nls_format_error::numbered_gap:
        return "numbered conversions must use every number from 1 up to the last";
    case nls_format_error::numbered_types:
        snprintf(out, size, "%s gives its argument another type than before", parse->conversion);
        return out;
    default:
        return "";
    }
}

static uint64_t text_hash(const char *text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        hash = (hash ^ *p) * 1099511628211ull;
    return hash;
}

// A mark in a comment line directly above a message: "# @name GREETING"
// names it, "# @plural FILES" names it and makes it a plural message.
enum class mark { none, name, plural, bad };

static mark mark_of(const char *line, char *name, size_t size)
{
    const char *p = line + strspn(line, " \t");
    p++;  // the '#'
    p += strspn(p, " \t");
    mark kind = !strncmp(p, "@name", 5) ? mark::name : !strncmp(p, "@plural", 7) ? mark::plural : mark::none;
    if (kind == mark::none)
        return mark::none;
    p += kind == mark::name ? 5 : 7;
    if (*p != ' ' && *p != '\t')
        return mark::bad;
    p += strspn(p, " \t");
    size_t length = strcspn(p, " \t");
    if (length == 0 || length >= size || p[length])
        return mark::bad;
    memcpy(name, p, length);
    name[length] = 0;
    if (!((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z') || name[0] == '_'))
        return mark::bad;
    for (const char *c = name; *c; c++)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return mark::bad;
    return kind;
}


static void message_note(check_state *c, const char *path, unsigned line, unsigned id, const char *kind,
                         const char *what)
{
    report(stdout, "%s:%u: %s: message %u,%u: %s\n", path, line, kind, NLS_SET(id), NLS_NUMBER(id), what);
    if (!strcmp(kind, "error"))
        c->errors++;
}

// The reference's plural messages laid out as the reader takes them: the
// singular and plural defaults alike in their arguments, room for every
// form up to NLS_PLURAL_FORMS_MAX, and none past number 255.
static void check_plural_layout(check_state *c, const char *reference, unsigned id)
{
    unsigned line = c->reference_line[id];
    if (NLS_NUMBER(id) + NLS_PLURAL_FORMS_MAX - 1 > 0xFF) {
        message_note(c, reference, line, id, "error", "the forms of a plural message must not run past message number 255: "
                                                  "give it a number of 250 or less");
        return;
    }
    if (!c->reference_line[id + 1]) {
        message_note(c, reference, line, id, "error", "a plural message needs its plural default at the next number");
        return;
    }
    if (strcmp(c->reference_types[id], c->reference_types[id + 1]) != 0)
        message_note(c, reference, c->reference_line[id + 1], id + 1, "error",
                     "the singular and plural defaults take other arguments: write \"%d file\", not \"one file\"");
    for (unsigned k = 2; k < NLS_PLURAL_FORMS_MAX; k++)
        if (c->reference_line[id + k]) {
            char note[160];
            snprintf(note, sizeof note, "this number is where form %u of the plural message %u,%u goes: leave room for %d forms",
                     k + 1, NLS_SET(id), NLS_NUMBER(id), NLS_PLURAL_FORMS_MAX);
            message_note(c, reference, c->reference_line[id + k], id + k, "error", note);
        }
    for (unsigned k = 0; k < NLS_PLURAL_FORMS_MAX; k++)
        c->plural_of[id + k] = id + 1;
}

// Reads one source; for the reference, records its messages, else compares
// with them. Returns 0 when the file could not be read.
static int check_source(check_state *c, const char *path, const char *reference)
{
    if (source_open(&c->source, path) != 0) {
        report(stdout, "%s: error: can't open because<%s>\n", path, host_error_text(errno));
        c->errors++;
        return 0;
    }
    c->source.report_comments = true;
    memset(c->seen_line, 0, sizeof c->seen_line);
    if (!reference) {
        memset(c->plural_marked, 0, sizeof c->plural_marked);
        memset(c->plural_of, 0, sizeof c->plural_of);
    }
    char note[256], mine[160], theirs[160];
    unsigned translated = 0, extra = 0, identical = 0, missing = 0;
    int rule_forms = 0, rule_line = 0;  // the translation's plural rule
    bool plural_mark = false;
    int bom = source_starts_with_bom(&c->source);
    if (bom) {
        report(stdout, "%s:1: error: the file starts with a UTF-8 byte-order mark: save it without one\n", path);
        c->errors++;
    }
    for (int kind; (kind = source_next(&c->source)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK) {
            plural_mark = false;
            continue;
        }
        if (kind == SOURCE_COMMENT) {
            char name[128];
            mark found = mark_of(c->source.line, name, sizeof name);
            if (found == mark::bad)
                report(stdout, "%s:%u: error: a mark needs one C identifier: # @name NAME or # @plural NAME\n", path,
                       c->source.line_number), c->errors++;
            if (found == mark::plural)
                plural_mark = true;
            continue;
        }
        bool marked = plural_mark;
        plural_mark = false;
        if (kind == SOURCE_BAD_LINE && bom && c->source.line_number == 1)
            continue;  // said above
        if (kind == SOURCE_BAD_LINE) {
            report(stdout, "%s:%u: error: not a message line (missing 'num, num :'): %.40s\n", path, c->source.line_number,
                   c->source.line);
            c->errors++;
            continue;
        }
        if (kind == SOURCE_LONG_TEXT) {
            snprintf(note, sizeof note, "the text is %u bytes, only the first 250 are kept",
                     (unsigned)c->source.decoded_length);
            error(c, path, note);
        }
        if (c->source.set >= 256 || c->source.number >= 256) {
            snprintf(note, sizeof note, "%s number %u folds: the message is read as %u,%u",
                     c->source.number >= 256 ? "message" : "set", c->source.number >= 256 ? c->source.number : c->source.set,
                     NLS_SET(c->source.id), NLS_NUMBER(c->source.id));
            warning_at(c, path, note);
        }
        if (c->seen_line[c->source.id]) {
            snprintf(note, sizeof note, "given again (first at line %u): only the first is used", c->seen_line[c->source.id]);
            warning_at(c, path, note);
            continue;
        }
        c->seen_line[c->source.id] = c->source.line_number;
        // The plural rule is no format: it is read as a rule, and counts nowhere else.
        if (c->source.id == NLS_PLURAL_RULE) {
            int forms = 0;
            const char *control = c->source.text;
            while (*control && (unsigned char)*control >= 0x20 && *control != 0x7F)
                control++;
            if (*control) {
                // A PO file's header holds the rule on one line, as the converter writes it.
                snprintf(note, sizeof note, "the plural rule holds a control character (\\x%02X): write it on one line",
                         (unsigned char)*control);
                error(c, path, note);
            } else if (nls_plural_rule(c->source.text, 1, &forms) < 0) {
                error(c, path, "the plural rule does not parse (write it as in a PO file's Plural-Forms: "
                            "nplurals=2; plural=(n != 1);)");
            } else {
                rule_forms = forms;
                rule_line = (int)c->source.line_number;
            }
            continue;
        }
        if (!reference && marked)
            c->plural_marked[c->source.id] = 1;
        // A form of a plural message behind its two defaults belongs to that message.
        unsigned owner = reference && !c->reference_line[c->source.id] && c->plural_of[c->source.id] ? c->plural_of[c->source.id] - 1 : IDS;
        if (reference && !c->reference_line[c->source.id] && owner == IDS) {
            extra++;
        } else if (reference && owner == IDS) {
            translated++;
            if (text_hash(c->source.text) == c->reference_hash[c->source.id]) {
                identical++;
                if (c->statistics)
                    warning_at(c, path, "the same text as the reference: not translated?");
            }
        }
        nls_format_parse parse;
        nls_parse_format(c->source.text, &parse);
        if (parse.error != nls_format_error::none) {
            error(c, path, refusal(&parse, note, sizeof note));
            continue;
        }
        const char *types = parse.types;
        unsigned compared = owner != IDS ? owner : c->source.id;
        if (!reference) {
            c->reference_line[c->source.id] = c->source.line_number;
            memcpy(c->reference_types[c->source.id], types, TYPES);
            c->reference_hash[c->source.id] = text_hash(c->source.text);
        } else if (!c->reference_line[compared]) {
            warning_at(c, path, "not in the reference");
        } else if (strcmp(types, c->reference_types[compared]) != 0) {
            snprintf(note, sizeof note, "takes %s, the reference (%s:%u) %s", argument_list(types, mine, sizeof mine),
                     reference, c->reference_line[compared], argument_list(c->reference_types[compared], theirs, sizeof theirs));
            error(c, path, note);
        }
    }
    source_close(&c->source);
    if (!reference) {
        for (unsigned id = 0; id < IDS; id++)
            if (c->plural_marked[id])
                check_plural_layout(c, path, id);
        return 1;
    }
    for (unsigned id = 0; id < IDS; id++) {
        if (!c->reference_line[id] || id == NLS_PLURAL_RULE)
            continue;
        bool plural = c->plural_of[id] == id + 1;
        if (!c->seen_line[id] && (!plural || !rule_forms)) {
            report(stdout, "%s: warning: message %u,%u of the reference (%s:%u) is missing: its default is shown\n", path,
                   NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id]);
            missing++;
        }
        if (!plural)
            continue;
        if (!rule_forms) {
            report(stdout, "%s: warning: message %u,%u of the reference (%s:%u) is a plural message, and the file has no plural "
                   "rule (message 255,255): its defaults are shown\n",
                   path, NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id]);
            continue;
        }
        for (int k = 0; k < NLS_PLURAL_FORMS_MAX; k++) {
            unsigned form = id + (unsigned)k;
            if (k < rule_forms && !c->seen_line[form]) {
                report(stdout, "%s: warning: form %d of the plural message %u,%u (%s:%u) is missing (the rule at line %d has %d): "
                       "the default is shown for its numbers\n",
                       path, k + 1, NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id], rule_line, rule_forms);
                if (k > 0 || c->seen_line[id])
                    missing++;
            } else if (k >= rule_forms && c->seen_line[form] && (k >= 2 || !c->reference_line[form])) {
                snprintf(note, sizeof note, "form %d of the plural message %u,%u, and the rule at line %d has %d: never shown",
                         k + 1, NLS_SET(id), NLS_NUMBER(id), rule_line, rule_forms);
                message_note(c, path, c->seen_line[form], form, "warning", note);
            }
        }
    }
    if (c->statistics)
        report(stdout, "%s: %u translated, %u missing, %u extra, %u identical to the reference\n", path, translated, missing,
               extra, identical);
    return 1;
}

// 1 when the size bytes at a of fd_a equal those at b of fd_b.
static int same_bytes(int fd_a, int64_t a, int fd_b, int64_t b, uint32_t size)
{
    unsigned char one[HOST_STREAM_BUFFER], other[HOST_STREAM_BUFFER];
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
    int fd = host_open(program, host_access::read);
    if (fd < 0) {
        report(stdout, "%s: error: can't open because<%s>\n", program, host_error_text(errno));
        return 1;
    }
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    if (nls_locate(fd, program, &container, directory) != 0) {
        report(stdout, "%s: error: carries no catalogue: strip, objcopy or another rewriter dropped it; attach it again "
               "after the last of them (morvelc %s ATTACH ...)\n",
               program, program);
        host_close(fd);
        return 1;
    }
    int failed = 0;
    if (container.count != (uint32_t)count) {
        report(stdout, "%s: error: carries %u languages, the sources give %d\n", program, (unsigned)container.count, count);
        failed = 1;
    }
    host_output out;
    for (int i = 0; i < count && (uint32_t)i < container.count; i++) {
        char code[3];
        if (!source_code(sources[i], code) || !code_is_valid((unsigned char)code[0], (unsigned char)code[1])) {
            report(stdout, "%s: error: not a message source name (its extension is the two-letter language code)\n", sources[i]);
            failed = 1;
            continue;
        }
        const nls_entry *entry = &directory[i];
        if (memcmp(entry->code, code, 3) != 0) {
            report(stdout, "%s: error: language %d is %.2s, the sources give %s (%s)\n", program, i + 1, entry->code, code,
                   sources[i]);
            failed = 1;
            continue;
        }
        int scratch = host_scratch_file();
        if (scratch < 0) {
            report(stdout, "%s: error: no scratch file because<%s>\n", program, host_error_text(errno));
            host_close(fd);
            return 1;
        }
        host_output_init(&out, scratch, host_mode::binary, 0);
        compile_source(&out, sources[i]);
        uint32_t size = entry->end - entry->start;
        int64_t at = (int64_t)(int32_t)(entry->start + (uint32_t)container.delta);
        if (host_flush(&out) != 0 || host_tell(&out) != (int64_t)size || at < 0 || !same_bytes(fd, at, scratch, 0, size)) {
            report(stdout, "%s: error: language %s differs from what %s compiles to: attach it again\n", program, code,
                   sources[i]);
            failed = 1;
        }
        host_close(scratch);
    }
    host_close(fd);
    if (!failed)
        report(stdout, "%s: carries the catalogue of the sources (%d languages)\n", program, count);
    return failed;
}

// The size of the block that ATTACH compiles from path, or -1; *needed, the
// bytes of a buffer that holds it with its lookup index.
static long block_size(const char *path, long *needed)
{
    source_file one;
    host_output out;
    if (source_open(&one, path) != 0)
        return -1;
    int scratch = host_scratch_file();
    if (scratch < 0) {
        source_close(&one);
        return -1;
    }
    host_output_init(&out, scratch, host_mode::binary, 0);
    // The check of the source reports its lines; the compile here only measures.
    compile_opened(&out, &one, false);
    long size = host_flush(&out) == 0 ? (long)host_tell(&out) : -1;
    *needed = size;
    unsigned char *block = size > 0 ? (unsigned char *)malloc((size_t)size) : NULL;
    if (block && host_read_at(scratch, 0, block, (unsigned long)size) == size)
        *needed = (long)nls_buffer_needed(block, (uint32_t)size);
    free(block);
    host_close(scratch);
    return size;
}

// Every block must fit the program's buffer. Returns the largest block's
// size; *room, the largest buffer a block and its index need.
static long check_buffer(check_state *c, char **sources, int count, long buffer, long *room)
{
    long largest = 0;
    *room = 0;
    for (int i = 0; i < count; i++) {
        long needed;
        long size = block_size(sources[i], &needed);
        if (size < 0)
            continue;  // reported by the check of the source
        if (needed > *room)
            *room = needed;
        const char *dot = strrchr(sources[i], '.');
        if (buffer >= 0 && size > buffer) {
            report(stdout, "%s: error: the %s block is %ld bytes, more than the program's buffer of %ld bytes\n", sources[i],
                   dot ? dot + 1 : "", size, buffer);
            c->errors++;
        }
        if (size > largest)
            largest = size;
    }
    return largest;
}

// The names the header's marks give, each with the line of its mark, to find
// a name given twice: a table of names chained by hash, grown as needed.
struct mark_names {
    struct entry {
        char name[128];
        unsigned line, next;  // next: 1 + the entry behind it in its chain, 0 at the end
    } *entries;
    unsigned count, capacity;
    unsigned heads[4096];  // 1 + the first entry of each chain
};

static unsigned name_hash(const char *name)
{
    uint32_t h = 2166136261u;
    for (; *name; name++)
        h = (h ^ (unsigned char)*name) * 16777619u;
    return h % 4096;
}

// The line where name was given before, or 0 after taking it (or when memory runs out).
static unsigned earlier_mark(mark_names *names, const char *name, unsigned line)
{
    unsigned *head = &names->heads[name_hash(name)];
    for (unsigned at = *head; at; at = names->entries[at - 1].next)
        if (!strcmp(names->entries[at - 1].name, name))
            return names->entries[at - 1].line;
    if (names->count == names->capacity) {
        unsigned capacity = names->capacity ? names->capacity * 2 : 64;
        void *grown = realloc(names->entries, capacity * sizeof *names->entries);
        if (!grown)
            return 0;
        names->entries = (mark_names::entry *)grown;
        names->capacity = capacity;
    }
    mark_names::entry *e = &names->entries[names->count++];
    snprintf(e->name, sizeof e->name, "%s", name);
    e->line = line;
    e->next = *head;
    *head = names->count;
    return 0;
}

// A text as a C string literal: every byte that needs it escaped, control
// bytes in octal, '?' after '?' escaped so that no trigraph forms.
static void put_literal(FILE *out, const char *text)
{
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        unsigned char c = *p;
        if (c == '"' || c == '\\')
            fprintf(out, "\\%c", c);
        else if (c == '\n')
            fputs("\\n", out);
        else if (c == '\t')
            fputs("\\t", out);
        else if (c < 0x20 || c == 0x7F)
            fprintf(out, "\\%03o", c);
        else if (c == '?' && p > (const unsigned char *)text && p[-1] == '?')
            fputs("\\?", out);
        else
            fputc(c, out);
    }
    fputc('"', out);
}

// The header of the program's messages, from the reference: one macro per
// message, PREFIX_set_number and, where a "# @name NAME" comment stands
// directly above it, PREFIX_NAME, each giving the id and the default text as
// nls_format takes them; PREFIX_BLOCK_MAX, the largest block; and
// PREFIX_BUFFER_MAX, the buffer that holds the largest block with its index.
static int write_header(const char *header, const char *prefix, const char *reference, long largest, long room)
{
    source_file ref;
    static_assert(IDS == 0x10000, "an id is 16 bits");
    unsigned char given[IDS];
    if (source_open(&ref, reference) != 0) {
        report(stdout, "%s: error: can't open because<%s>\n", reference, host_error_text(errno));
        return 1;
    }
    ref.report_comments = true;
    output_file file;
    FILE *out = output_open(&file, header);
    if (!out) {
        report(stdout, "%s: error: can't write because<%s>\n", header, host_error_text(errno));
        source_close(&ref);
        return 1;
    }
    memset(given, 0, sizeof given);
    mark_names names_storage;
    mark_names *names = &names_storage;
    memset(names->heads, 0, sizeof names->heads);
    names->entries = NULL;
    names->count = names->capacity = 0;
    int failed = 0;
    char name[128] = "", pending_name[128] = "", pending_text[SOURCE_TEXT_LIMIT + 1] = "";
    bool plural = false;
    unsigned pending = IDS;  // the plural default a plural macro waits for
    fprintf(out, "/* The messages of %s and their default texts, made by morvelc-check --header: do not edit. */\n",
            reference);
    fprintf(out, "#ifndef %s_MESSAGES_H\n#define %s_MESSAGES_H\n\n#include <morvelc/nls.h>\n\n", prefix, prefix);
    for (int kind; (kind = source_next(&ref)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK || kind == SOURCE_BAD_LINE) {
            name[0] = 0;
            continue;
        }
        if (kind == SOURCE_COMMENT) {
            char found[128];
            mark kind_of_mark = mark_of(ref.line, found, sizeof found);
            if (kind_of_mark == mark::bad) {
                failed = 1;  // the check has said why
            } else if (kind_of_mark != mark::none) {
                // A name must not redefine the header's own macros, nor another mark's.
                unsigned before;
                if (!strcmp(found, "BLOCK_MAX") || !strcmp(found, "BUFFER_MAX") || !strcmp(found, "MESSAGES_H")) {
                    report(stdout, "%s:%u: error: the name %s is one the header defines itself (%s_%s)\n", reference,
                           ref.line_number, found, prefix, found);
                    failed = 1;
                } else if ((before = earlier_mark(names, found, ref.line_number)) != 0) {
                    report(stdout, "%s:%u: error: the name %s is given twice (first on line %u)\n", reference, ref.line_number,
                           found, before);
                    failed = 1;
                }
                strcpy(name, found);
                plural = kind_of_mark == mark::plural;
            }
            continue;
        }
        if (given[ref.id]) {
            name[0] = 0;
            continue;  // only the first is used; the check says so
        }
        given[ref.id] = 1;
        fprintf(out, "#define %s_%u_%u 0x%04X, ", prefix, NLS_SET(ref.id), NLS_NUMBER(ref.id), ref.id);
        put_literal(out, ref.text);
        fputc('\n', out);
        if (ref.id == pending + 1) {
            // A plural message's macro gives the id and both defaults, as nls_plural takes them.
            fprintf(out, "#define %s_%s 0x%04X, ", prefix, pending_name, pending);
            put_literal(out, pending_text);
            fputs(", ", out);
            put_literal(out, ref.text);
            fputc('\n', out);
            pending = IDS;
        }
        if (name[0] && plural) {
            pending = ref.id;
            snprintf(pending_name, sizeof pending_name, "%s", name);
            snprintf(pending_text, sizeof pending_text, "%s", ref.text);
        } else if (name[0]) {
            fprintf(out, "#define %s_%s %s_%u_%u\n", prefix, name, prefix, NLS_SET(ref.id), NLS_NUMBER(ref.id));
        }
        name[0] = 0;
        plural = false;
    }
    source_close(&ref);
    free(names->entries);
    fprintf(out, "\n/* The largest block of the translations: a buffer of this size holds each. */\n");
    fprintf(out, "#define %s_BLOCK_MAX %ld\n", prefix, largest > 0 ? largest : 1);
    fprintf(out, "\n/* A buffer of this size holds each block and its lookup index: each lookup\n"
                 "   then reads two table cells instead of walking the block. */\n");
    fprintf(out, "#define %s_BUFFER_MAX %ld\n\n#endif\n", prefix, room > largest ? room : largest > 0 ? largest : 1);
    if (output_close(&file, failed) != 0) {
        if (!failed)
            report(stdout, "%s: error: can't write because<%s>\n", header, host_error_text(errno));
        return 1;
    }
    return 0;
}

// A source's name as ATTACH takes it: a two-character extension that can be a
// language code.
static void check_attached_name(check_state *c, const char *path)
{
    char code[3];
    if (!source_code(path, code)) {
        report(stdout, "%s: error: ATTACH refuses it: the name must end in a two-character language code (.DE)\n", path);
        c->errors++;
    } else if (!code_is_valid((unsigned char)code[0], (unsigned char)code[1])) {
        report(stdout, "%s: error: ATTACH refuses it: its extension can't be a language code\n", path);
        c->errors++;
    }
}

static const char usage_text[] =
    "Usage: morvelc-check [OPTION]... REFERENCE [SOURCE]...\n"
    "  or:  morvelc-check --program PROGRAM SOURCE...\n"
    "Compile message sources as 'morvelc ATTACH' does and compare each SOURCE\n"
    "with the REFERENCE source, whose texts are the program's defaults.\n"
    "\n"
    "  --attached       check the SOURCEs' names as 'morvelc ATTACH' takes them\n"
    "                   (the REFERENCE's, when it is the only file)\n"
    "  --statistics     print, for each SOURCE, how many messages are translated,\n"
    "                   missing, extra and identical to the reference, and name\n"
    "                   each identical text\n"
    "  --buffer BYTES   fail when a SOURCE's block is larger than the program's\n"
    "                   buffer of BYTES bytes\n"
    "  --header FILE    write FILE, a C header of the REFERENCE's messages: a macro\n"
    "                   PREFIX_set_number (and PREFIX_NAME for a message marked\n"
    "                   '# @name NAME') for each, PREFIX_BLOCK_MAX and\n"
    "                   PREFIX_BUFFER_MAX\n"
    "  --prefix PREFIX  the prefix of the header's macros (needed by --header)\n"
    "  --program PROGRAM  check that PROGRAM carries, byte for byte, the catalogue\n"
    "                   that ATTACH builds from the SOURCEs, in their order (run it\n"
    "                   after any strip)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0 when no error was found, 1 when one was, 2 for wrong usage.\n";

static int usage_error(const char *what)
{
    report(stdout, "morvelc-check: %s\nTry 'morvelc-check --help' for more information.\n", what);
    return 2;
}

int main(int argc, char **argv)
{
    static check_state state;  // some megabytes: the tables of every id
    check_state *c = &state;
    long buffer = -1;
    const char *header = NULL, *prefix = NULL, *program = NULL;
    int first = 1;
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        const char *option = argv[first++];
        if (!strcmp(option, "--"))
            break;
        if (!strcmp(option, "--help")) {
            fputs(usage_text, stdout);
            return 0;
        }
        if (!strcmp(option, "--version")) {
            report(stdout, "morvelc-check (MORVELC) 1.0\n");
            return 0;
        }
        if (!strcmp(option, "--statistics") || !strcmp(option, "--attached")) {
            (option[2] == 's' ? c->statistics : c->attached) = true;
            continue;
        }
        if (strcmp(option, "--buffer") && strcmp(option, "--header") && strcmp(option, "--prefix") &&
            strcmp(option, "--program")) {
            static char what[300];
            snprintf(what, sizeof what, "unrecognized option '%.200s'", option);
            return usage_error(what);
        }
        if (first >= argc) {
            static char what[300];
            snprintf(what, sizeof what, "option '%.200s' requires an argument", option);
            return usage_error(what);
        }
        const char *value = argv[first++];
        if (!strcmp(option, "--buffer")) {
            char *end;
            buffer = strtol(value, &end, 10);
            if (*end || buffer < 0 || end == value)
                return usage_error("--buffer takes a number of bytes");
        } else if (!strcmp(option, "--header")) {
            header = value;
        } else if (!strcmp(option, "--prefix")) {
            prefix = value;
        } else {
            program = value;
        }
    }
    if (program) {
        if (first >= argc)
            return usage_error("--program needs the sources the program's catalogue was attached from");
        return verify_program(program, argv + first, argc - first);
    }
    if (first >= argc)
        return usage_error("no reference source given");
    if (header && !prefix)
        return usage_error("--header needs --prefix");
    const char *reference = argv[first];
    // With --attached, the sources are the files ATTACH is given (the lone
    // file, when there is no other): their names are checked as ATTACH takes them.
    if (c->attached) {
        int sources = argc - first == 1 ? 1 : argc - first - 1;
        for (int i = argc - sources; i < argc; i++)
            check_attached_name(c, argv[i]);
        if (sources > NLS_MAX_LANGUAGES) {
            report(stdout, "%s: error: more than %d sources: ATTACH refuses the ones behind the %dth\n", argv[argc - 1],
                   NLS_MAX_LANGUAGES, NLS_MAX_LANGUAGES);
            c->errors++;
        }
    }
    if (check_source(c, reference, NULL))
        for (int i = first + 1; i < argc; i++)
            if (strcmp(argv[i], reference) != 0)
                check_source(c, argv[i], reference);
    // Alone, the one source is the one whose block is measured.
    long room;
    long largest = argc - first == 1 ? check_buffer(c, argv + first, 1, buffer, &room)
                                     : check_buffer(c, argv + first + 1, argc - first - 1, buffer, &room);
    // A header is written only from sources without errors, and an old one
    // goes, so that a build cannot take it for up to date.
    if (header && (c->errors || write_header(header, prefix, reference, largest, room) != 0)) {
        remove(header);
        c->errors++;
    }
    return c->errors ? 1 : 0;
}
