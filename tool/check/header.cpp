// morvelc-check --header: the C header of the reference's messages.
#include "check.h"
#include "../common/names.h"
#include "../common/output.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

static unsigned name_hash(const char *name) { return nls_text_hash(name) % 4096; }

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
// bytes in octal, '?' after '?' escaped so that no trigraph forms. A text
// longer than 250 bytes is written as literals that C joins, one per line
// of the macro (behind each newline, and at most 500 bytes each), which
// every compiler takes however long the whole.
static void put_literal(FILE *out, const char *text)
{
    fputc('"', out);
    bool pieces = strlen(text) > NLS_TEXT_MAX;
    size_t piece = 0;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        if (pieces && p > (const unsigned char *)text && (p[-1] == '\n' || piece >= 500)) {
            fputs("\" \\\n    \"", out);
            piece = 0;
        }
        piece++;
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
int write_header(const char *header, const char *prefix, const char *reference, long largest, long room,
                 FILE *reports)
{
    static source_file ref;
    static_assert(IDS == 0x10000, "an id is 16 bits");
    unsigned char given[IDS];
    if (source_open(&ref, reference) != 0) {
        report(reports, "%s: error: can't open: %s\n", reference, host_error_text(errno));
        return 1;
    }
    ref.report_comments = ref.long_texts = true;
    // Made whole first: a header whose bytes do not change is left as it
    // stands, and what includes it is not compiled again.
    output_stage file;
    FILE *out = output_staged(&file, header, reports);
    if (!out) {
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
    char name[128] = "", pending_name[128] = "";
    static char pending_text_storage[SOURCE_LONG_TEXT_LIMIT + 1];
    char *pending_text = pending_text_storage;
    bool plural = false;
    unsigned pending = IDS;  // the plural default a plural macro waits for
    fprintf(out, "/* The messages of %s and their default texts, made by morvelc-check --header: do not edit. */\n",
            reference);
    fprintf(out, "#ifndef %s_MESSAGES_H\n#define %s_MESSAGES_H\n\n#include <morvelc/nls.h>\n\n", prefix, prefix);
    // Each id carries its default's fingerprint, which the checked lookup
    // keeps its verdict by; a reader without NLS_HEADER_ID (the DOS one)
    // takes the id alone.
    fprintf(out, "#ifndef NLS_HEADER_ID\n#define NLS_HEADER_ID(id, fingerprint) (id)\n#endif\n\n");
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
            } else if (kind_of_mark == mark::name || kind_of_mark == mark::plural) {
                // A name must not redefine the header's own macros, nor another mark's.
                unsigned before;
                if (name_reserved(found)) {
                    report(reports, "%s:%u: error: the name %s makes %s_%s, a name C and C++ reserve\n", reference,
                           ref.line_number, found, prefix, found);
                    failed = 1;
                } else if (name_the_header_defines(found)) {
                    report(reports, "%s:%u: error: the name %s is one the header defines itself (%s_%s)\n", reference,
                           ref.line_number, found, prefix, found);
                    failed = 1;
                } else if ((before = earlier_mark(names, found, ref.line_number)) != 0) {
                    report(reports, "%s:%u: error: the name %s is given twice (first on line %u)\n", reference, ref.line_number,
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
        fprintf(out, "#define %s_%u_%u NLS_HEADER_ID(0x%04X, 0x%04X), ", prefix, NLS_SET(ref.id), NLS_NUMBER(ref.id), ref.id,
                nls_fingerprint(ref.text));
        put_literal(out, ref.text);
        fputc('\n', out);
        if (ref.id == pending + 1) {
            // A plural message's macro gives the id and both defaults, as nls_plural takes them.
            // Its forms are checked against the plural default: its fingerprint goes with the id.
            fprintf(out, "#define %s_%s NLS_HEADER_ID(0x%04X, 0x%04X), ", prefix, pending_name, pending,
                    nls_fingerprint(ref.text));
            put_literal(out, pending_text);
            fputs(", ", out);
            put_literal(out, ref.text);
            fputc('\n', out);
            pending = IDS;
        }
        if (name[0] && plural) {
            pending = ref.id;
            snprintf(pending_name, sizeof pending_name, "%s", name);
            snprintf(pending_text, sizeof pending_text_storage, "%s", ref.text);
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
    int closed = output_staged_close(&file, failed);
    return failed ? 2 : closed;
}


int write_refused_header(const char *header, const char *prefix, FILE *reports)
{
    FILE *old = fopen(header, "r");
    if (!old)
        return 0;  // nothing stale to stand in for
    fclose(old);
    output_file file;
    FILE *out = output_open(&file, header, reports);
    if (!out)
        return 1;
    // Older than every source, so that the build runs the check again
    // (and says why again) rather than compile against this.
    file.replacement.dated_long_ago = true;
    fprintf(out, "/* Made by morvelc-check --header, whose sources were refused: do not edit. */\n"
                 "#error \"%s's messages: morvelc-check refused the sources this header is made from; mend them (or "
                 "check with --leave-out-refused) and make it again\"\n", prefix);
    return output_close(&file, 0);
}
