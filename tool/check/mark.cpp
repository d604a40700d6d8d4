// morvelc-check --mark: each message of a translation marked with the
// reference text it now translates ("# @from ..." directly above it), the
// way a translator takes away a fuzzy flag. The file is written whole
// beside itself and renamed over it (output.h): marked whole or left whole;
// every other byte stays as it was.
#include "check.h"
#include "../common/marks.h"
#include "../common/output.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// The file's bytes, read whole: NULL when it cannot be read.
static char *read_whole(const char *path, size_t *length)
{
    FILE *f = host_input_stream(path, true);
    if (!f)
        return NULL;
    size_t size = 0, room = 65536;
    char *bytes = (char *)malloc(room);
    for (size_t got; bytes && (got = fread(bytes + size, 1, room - size, f)) > 0;) {
        size += got;
        if (size == room) {
            char *grown = (char *)realloc(bytes, room *= 2);
            if (!grown)
                free(bytes);
            bytes = grown;
        }
    }
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        free(bytes);
        return NULL;
    }
    *length = size;
    return bytes;
}

// What each line of a source is, as the compiler reads it: a message to
// mark (its id + 1), an old mark to drop (-1), or anything else (0); which
// ids the source gives, and the messages whose mark is new, in order.
struct mark_plan {
    long *what;
    size_t lines;
    unsigned char given[IDS];
    unsigned marked[IDS];
    unsigned count;
};

// The plan of the source at path (only: the messages to mark, NULL for all).
// 0, or 1 when it cannot be opened (said).
static int plan_marks(check_state *c, const char *path, const unsigned char *only, mark_plan *plan)
{
    size_t room = 1024;
    plan->lines = 0;
    plan->count = 0;
    plan->what = (long *)calloc(room, sizeof *plan->what);
    if (!plan->what || source_open(&c->source, path) != 0) {
        free(plan->what);
        plan->what = NULL;
        report(c->reports, "%s: error: can't open: %s\n", path, host_error_text(errno));
        return 1;
    }
    c->source.report_comments = c->source.long_texts = true;
    memset(plan->given, 0, sizeof plan->given);
    // The old marks above the message to come (their lines), and whether
    // one holds the hash the message gets now.
    static size_t above[64];
    size_t marks = 0;
    uint32_t last_hash = 0;  // the hash of the last of them, the one that counts
    for (int kind; (kind = source_next(&c->source)) != SOURCE_END;) {
        size_t n = c->source.line_number;
        if (n >= room) {
            long *grown = (long *)realloc(plan->what, (room = n * 2) * sizeof *plan->what);
            if (!grown)
                break;
            plan->what = grown;
        }
        for (; plan->lines <= n; plan->lines++)
            plan->what[plan->lines] = 0;
        uint32_t hash;
        const char *text;
        unsigned id = c->source.id;
        if (kind == SOURCE_COMMENT && from_mark_of(c->source.line, &hash, &text)) {
            plan->what[n] = -1;
            if (marks < sizeof above / sizeof above[0])
                above[marks++] = n;
            last_hash = hash;
        } else if (kind == SOURCE_BLANK || kind == SOURCE_BAD_LINE) {
            marks = 0;  // a blank line ends the marks above nothing
        } else if (kind == SOURCE_MESSAGE || kind == SOURCE_LONG_TEXT) {
            bool to_mark = !plan->given[id]++ && id != NLS_PLURAL_RULE && c->reference_line[id] &&
                           !(c->plural_of[id] && c->plural_of[id] - 1 != id);
            if (to_mark && only && !only[id]) {
                // Not confirmed: it and its marks stay as they are.
                for (size_t k = 0; k < marks; k++)
                    plan->what[above[k]] = 0;
                to_mark = false;
            }
            if (to_mark) {
                plan->what[n] = (long)id + 1;
                if (!marks || last_hash != reference_from_hash(c, id))
                    plan->marked[plan->count++] = id;  // a new mark, not the one it had
            }
            marks = 0;
        }
    }
    source_close(&c->source);
    return 0;
}

// A message named to mark that this source or the reference lacks: a slip,
// said; whether there was one.
static bool named_but_missing(check_state *c, const char *path, const unsigned char *only, const mark_plan *plan)
{
    bool missing = false;
    for (unsigned id = 0; only && id < IDS; id++)
        if (only[id] && (!plan->given[id] || !c->reference_line[id] || id == NLS_PLURAL_RULE)) {
            report(c->reports, "%s: error: message %u,%u is not one of its messages the reference has: nothing "
                   "marked\n", path, NLS_SET(id), NLS_NUMBER(id));
            missing = true;
        }
    return missing;
}

// The source's bytes, when its lines are those the compiler reads: none
// longer than its 511 characters and no Ctrl-Z ending one early. NULL
// (said) otherwise, or when it cannot be read.
static char *bytes_to_mark(check_state *c, const char *path, size_t *length)
{
    char *bytes = read_whole(path, length);
    if (!bytes) {
        report(c->reports, "%s: error: can't read because<%s>\n", path, host_error_text(errno));
        return NULL;
    }
    bool plain = !memchr(bytes, 0x1A, *length);
    for (size_t at = 0, run = 0; plain && at < *length; at++) {
        run = bytes[at] == '\n' ? 0 : bytes[at] == '\r' ? run : run + 1;
        plain = run < SOURCE_LINE_SIZE - 1;
    }
    if (!plain) {
        report(c->reports, "%s: error: can't mark it: a line longer than %d characters or a Ctrl-Z byte\n", path,
               SOURCE_LINE_SIZE - 1);
        free(bytes);
        return NULL;
    }
    return bytes;
}

// The source written whole with the plan's marks, each line's end as the
// line has it. 0, or 1 (said).
static int write_marked(check_state *c, const char *path, const char *bytes, size_t length, const mark_plan *plan)
{
    output_file file;
    FILE *out = output_open(&file, path, c->reports);
    if (!out)
        return 1;
    size_t line = 1;
    for (size_t at = 0; at < length; line++) {
        const char *end = (const char *)memchr(bytes + at, '\n', length - at);
        size_t size = end ? (size_t)(end - (bytes + at)) + 1 : length - at;
        long kind = line < plan->lines ? plan->what[line] : 0;
        if (kind > 0) {
            unsigned id = (unsigned)(kind - 1);
            char mark[600];
            size_t mark_length = format_from_mark(reference_from_hash(c, id), c->reference_text[id], mark, sizeof mark);
            bool crlf = size >= 2 && bytes[at + size - 2] == '\r';
            fwrite(mark, 1, mark_length - 1, out);
            fputs(crlf ? "\r\n" : "\n", out);
        }
        if (kind >= 0)
            fwrite(bytes + at, 1, size, out);
        at += size;
    }
    return output_close(&file, false) != 0 ? 1 : 0;
}

// What the translator confirmed: the messages whose mark is new.
static void report_marked(check_state *c, const char *path, const mark_plan *plan)
{
    if (!plan->count) {
        report(c->reports, "%s: every mark was current\n", path);
        return;
    }
    char list[IDS / 8];
    size_t used = 0;
    for (unsigned i = 0; i < plan->count && used + 16 < sizeof list; i++)
        used += (size_t)snprintf(list + used, sizeof list - used, " %u,%u", NLS_SET(plan->marked[i]),
                                 NLS_NUMBER(plan->marked[i]));
    report(c->reports, "%s: marked%s\n", path, list);
}

int mark_source(check_state *c, const char *path, const unsigned char *only)
{
    static mark_plan plan;
    if (plan_marks(c, path, only, &plan) != 0)
        return 1;
    size_t length;
    char *bytes = named_but_missing(c, path, only, &plan) ? NULL : bytes_to_mark(c, path, &length);
    int failed = !bytes || write_marked(c, path, bytes, length, &plan) != 0;
    free(bytes);
    free(plan.what);
    plan.what = NULL;
    if (failed)
        return 1;
    report_marked(c, path, &plan);
    return 0;
}
