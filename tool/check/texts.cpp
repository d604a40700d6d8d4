// morvelc-check --texts: the table of the reference's msgids by which the
// gettext interface finds a text's id (<morvelc/nls_texts.h>).
#include "check.h"
#include "../common/escape.h"
#include "../common/shown.h"
#include "../common/output.h"

#include "../../catalogue/morvelc/nls_texts.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A msgid of the table: its key ("context\004msgid"), its id and kind.
struct text_entry {
    char *key;
    size_t length;
    uint32_t id;  // with the fingerprint of the default its lookups check against
    uint8_t kind;
};

struct text_table {
    text_entry *entries;
    unsigned count, capacity;
};

// The key of a message: its context and msgid joined by \004, or the msgid.
char *key_of(const char *context, const char *text, size_t *length)
{
    size_t c = context ? strlen(context) + 1 : 0, t = strlen(text);
    char *key = (char *)malloc(c + t + 1);
    if (!key)
        return NULL;
    if (context) {
        memcpy(key, context, c - 1);
        key[c - 1] = '\004';
    }
    memcpy(key + c, text, t + 1);
    *length = c + t;
    return key;
}

int add(text_table *t, const char *context, const char *text, uint32_t id, uint8_t kind)
{
    if (t->count == t->capacity) {
        unsigned capacity = t->capacity ? 2 * t->capacity : 256;
        text_entry *grown = (text_entry *)realloc(t->entries, capacity * sizeof *grown);
        if (!grown)
            return -1;
        t->entries = grown;
        t->capacity = capacity;
    }
    text_entry *e = &t->entries[t->count];
    e->key = key_of(context, text, &e->length);
    if (!e->key)
        return -1;
    e->id = id;
    e->kind = kind;
    t->count++;
    return 0;
}

// A text as a C string literal's characters.
void put_c_text(FILE *out, const char *text, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        if (c == '"' || c == '\\')
            fprintf(out, "\\%c", c);
        else if (c < 0x20 || c >= 0x7F || c == '?')  // '?': no trigraph
            fprintf(out, "\\%03o", c);
        else
            fputc(c, out);
        if (i % 96 == 95 && i + 1 < length)
            fputs("\"\n    \"", out);
    }
}

}  // namespace

int write_texts(const char *path, const char *reference, const char *const *domains, int domain_count, FILE *reports)
{
    static source_file ref;
    if (source_open(&ref, reference) != 0) {
        report(reports, "%s: error: can't open: %s\n", reference, host_error_text(errno));
        return 1;
    }
    ref.report_comments = ref.long_texts = true;
    text_table table = {NULL, 0, 0};
    static unsigned char given[IDS];
    memset(given, 0, sizeof given);
    // The marks above the next message: its context, plain text, plural;
    // a plural message's singular waits for its plural default.
    char *context = NULL, *singular = NULL, *singular_context = NULL;
    bool plain = false, plural = false, singular_plain = false;
    unsigned singular_id = IDS;
    int failed = 0;
    for (int kind; !failed && (kind = source_next(&ref)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK || kind == SOURCE_BAD_LINE)
            continue;
        if (kind == SOURCE_COMMENT) {
            const char *c = ref.line + strspn(ref.line, " \t") + 1;
            c += strspn(c, " \t");
            char name[128];
            mark m = mark_of(ref.line, name, sizeof name);
            if (!strncmp(c, "@context ", 9)) {
                free(context);
                context = strdup(c + 9);
                if (!context)
                    failed = 1;
                else
                    unescape_text(context);
            } else if (m == mark::text) {
                plain = true;
            } else if (m == mark::plural) {
                plural = true;
            }
            continue;
        }
        unsigned id = ref.id;
        if (singular && id == singular_id + 1) {
            // The plural default: the forms are checked against it.
            uint32_t with = (uint32_t)nls_fingerprint(ref.text) << 16 | singular_id;
            failed |= add(&table, singular_context, singular, with, NLS_TEXT_PLURAL | (singular_plain ? NLS_TEXT_PLAIN : 0));
            given[id] = 1;
            free(singular), free(singular_context);
            singular = singular_context = NULL;
            continue;
        }
        if (singular) {  // a plural mark without its plural default: the singular alone
            failed |= add(&table, singular_context, singular, (uint32_t)nls_fingerprint(singular) << 16 | singular_id,
                          singular_plain ? NLS_TEXT_PLAIN : 0);
            free(singular), free(singular_context);
            singular = singular_context = NULL;
        }
        if (!given[id]) {
            given[id] = 1;
            if (plural) {
                singular = strdup(ref.text);
                singular_context = context;
                context = NULL;
                singular_plain = plain;
                singular_id = id;
                failed |= !singular;
            } else {
                failed |= add(&table, context, ref.text, (uint32_t)nls_fingerprint(ref.text) << 16 | id,
                              plain ? NLS_TEXT_PLAIN : 0);
            }
        }
        free(context);
        context = NULL;
        plain = plural = false;
    }
    if (singular)
        failed |= add(&table, singular_context, singular, (uint32_t)nls_fingerprint(singular) << 16 | singular_id,
                      singular_plain ? NLS_TEXT_PLAIN : 0);
    free(singular), free(singular_context), free(context);
    source_close(&ref);
    size_t pool = 0;
    for (unsigned i = 0; i < table.count; i++)
        pool += table.entries[i].length + 1;
    if (failed || table.count > 0xFFFF || pool > 0xFFFFFF) {
        report(reports, "%s: error: %s\n", reference,
               failed ? "out of memory for the table of its msgids"
                      : "more than 65,535 msgids, or 16 MiB of their texts, for --texts");
        failed = 1;
    }
    // Open addressing: at least twice as many slots as msgids; a key met
    // twice (one msgid under two ids) keeps its first.
    uint32_t slots = 16;
    while (!failed && slots < 2 * table.count)
        slots *= 2;
    uint32_t *slot = failed ? NULL : (uint32_t *)calloc(slots, sizeof *slot);
    unsigned kept = 0;
    for (unsigned i = 0; slot && i < table.count; i++) {
        text_entry *e = &table.entries[i];
        uint32_t hash = nls_msgid_hash(e->key, e->length), at = hash & (slots - 1);
        bool again = false;
        for (; slot[at]; at = (at + 1) & (slots - 1)) {
            const text_entry *other = &table.entries[(slot[at] & 0xFFFF) - 1];
            if (other->length == e->length && !memcmp(other->key, e->key, e->length))
                again = true;
        }
        if (again) {
            free(e->key);
            e->key = NULL;
            continue;
        }
        table.entries[kept] = *e;
        if (kept != i)
            e->key = NULL;
        slot[at] = (hash & 0xFFFF0000u) | (kept + 1);
        kept++;
    }
    output_stage file;  // left as it stands where its bytes do not change
    FILE *out = slot ? output_staged(&file, path, reports) : NULL;
    if (out) {
        size_t bytes = 0;
        for (unsigned i = 0; i < kept; i++)
            bytes += table.entries[i].length + 1;
        fprintf(out, "/* The msgids of %s and their ids, for the gettext interface: made by morvelc-check --texts;\n"
                     "   do not edit. %u msgids in %lu bytes (%lu of them their texts). */\n"
                     "#include <morvelc/nls_texts.h>\n\n",
                reference, kept, (unsigned long)(slots * 4 + kept * 8 + bytes), (unsigned long)bytes);
        fputs("static const uint32_t slots[] = {", out);
        for (uint32_t i = 0; i < slots; i++)
            fprintf(out, "%s0x%x,", i % 10 ? " " : "\n    ", (unsigned)slot[i]);
        fputs("\n};\nstatic const uint32_t entries[] = {", out);
        size_t offset = 0;
        for (unsigned i = 0; i < kept || i == 0; i++) {
            uint32_t first = i < kept ? (uint32_t)offset | (uint32_t)table.entries[i].kind << 24 : 0;
            fprintf(out, "%s0x%x, 0x%x,", i % 5 ? " " : "\n    ", (unsigned)first, i < kept ? (unsigned)table.entries[i].id : 0u);
            offset += i < kept ? table.entries[i].length + 1 : 0;
        }
        fputs("\n};\nstatic const char texts[] =", out);
        for (unsigned i = 0; i < kept; i++) {
            fputs("\n    \"", out);
            put_c_text(out, table.entries[i].key, table.entries[i].length);
            fputs("\\000\"", out);
        }
        fprintf(out, "%s;\n\nconst nls_texts nls_program_texts = {%u, 0x%x, slots, entries, texts, \"", kept ? "" : " \"\"",
                kept, (unsigned)(slots - 1));
        for (int d = 0; d < domain_count; d++) {
            put_c_text(out, domains[d], strlen(domains[d]));
            fputs("\\000", out);
        }
        fputs("\"};\n", out);
    }
    for (unsigned i = 0; i < table.count; i++)
        free(table.entries[i].key);
    free(table.entries);
    free(slot);
    if (!out)
        return 1;
    return output_staged_close(&file, failed);
}
