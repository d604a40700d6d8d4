// A message source read whole, for the PO export: each message's text and
// line, the comments and marks above it, and the ids given more than once.
#include "../common/marks.h"
#include "po.h"
#include "../common/shown.h"
#include "../../catalogue/nls_format.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char *copy_text(const char *text)
{
    size_t length = strlen(text);
    char *copy = (char *)malloc(length + 1);
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

bool kept_text_append(kept_text *t, const char *text, size_t length)
{
    if (t->length + length + 1 > t->size) {
        size_t size = (t->size + length + 1) * 2;
        char *grown = (char *)realloc(t->data, size);
        if (!grown)
            return false;
        t->data = grown, t->size = size;
    }
    memcpy(t->data + t->length, text, length);
    t->length += length;
    t->data[t->length] = 0;
    return true;
}

// The text kept, handed over (NULL for none); t empty again.
static char *keep_take(kept_text *t)
{
    char *taken = t->length ? t->data : NULL;
    if (!taken)
        free(t->data);
    t->data = NULL;
    t->length = t->size = 0;
    return taken;
}

// What the reading of a source keeps between its lines: the comments and
// marks above the next message, and the "# @po" lines since the last
// message or blank line.
struct source_reading {
    source_messages *m;
    kept_text po;
    bool po_failed;
    char *context;  // a "# @context" mark's text, for the next message
    bool plural_mark, from_mark, text_mark;
    uint32_t from_value;
    char *from_text;
    char comments[COMMENTS_SIZE];
    size_t comments_length;
};

// The tables of m emptied for a new source.
static void start_reading(source_messages *m, source_reading *r)
{
    memset(m->po_lines, 0, sizeof m->po_lines);
    m->po_head = NULL;
    m->po_tail = NULL;
    m->po_tail_count = 0;
    memset(m->line, 0, sizeof m->line);
    memset(m->plural, 0, sizeof m->plural);
    memset(m->plain, 0, sizeof m->plain);
    memset(m->context, 0, sizeof m->context);
    memset(m->marked, 0, sizeof m->marked);
    m->count = m->repeats = 0;
    memset(r, 0, sizeof *r);
    r->m = m;
}

// "# @po" lines not directly above a message: the header's before the
// first message, an obsolete entry's after it.
static void keep_loose(source_reading *r)
{
    source_messages *m = r->m;
    if (!r->po.length)
        return;
    if (!m->count && !m->po_head) {
        m->po_head = keep_take(&r->po);
        return;
    }
    char **grown = (char **)realloc(m->po_tail, (m->po_tail_count + 1) * sizeof *grown);
    if (!grown) {
        r->po_failed = true;
        free(keep_take(&r->po));
        return;
    }
    m->po_tail = grown;
    m->po_tail[m->po_tail_count++] = keep_take(&r->po);
}

// Whatever ends a message without keeping it ends its comments and marks too.
static void forget(source_reading *r)
{
    r->comments_length = 0;
    r->plural_mark = r->from_mark = r->text_mark = false;
    free(r->from_text);
    r->from_text = NULL;
    free(r->context);
    r->context = NULL;
}

// A comment line: a line of the PO file import kept ("# @po LINE", or more
// of it, "# @po+ MORE"), a mark, or a comment for the translator.
static void read_source_comment(source_reading *r, const char *line)
{
    const char *at = line + strspn(line, " \t") + 1;
    at += strspn(at, " \t");
    if (!strncmp(at, "@po", 3) && (at[3] == ' ' || at[3] == 0 || (at[3] == '+' && (at[4] == ' ' || !at[4])))) {
        bool more = at[3] == '+';
        const char *text = at + (more ? 4 : 3);
        text += *text == ' ';
        static char unescaped[SOURCE_LINE_SIZE];
        snprintf(unescaped, sizeof unescaped, "%s", text);
        unescape_text(unescaped);
        if (more && r->po.length)
            r->po.length--;  // joined to the line before
        r->po_failed |= !kept_text_append(&r->po, unescaped, strlen(unescaped)) || !kept_text_append(&r->po, "\n", 1);
        return;
    }
    // The reference text the message was translated from: compared, not shown.
    const char *marked_text;
    if (from_mark_of(line, &r->from_value, &marked_text)) {
        r->from_mark = true;
        free(r->from_text);
        r->from_text = marked_text ? copy_text(marked_text) : NULL;
        return;
    }
    const char *c = line + strspn(line, " \t") + 1;
    const char *mark = c + strspn(c, " \t");
    if (!strncmp(mark, "@plural", 7))
        r->plural_mark = true;
    if (!strncmp(mark, "@context ", 9)) {
        // The msgctxt of the gettext template the reference was made from.
        free(r->context);
        r->context = copy_text(mark + 9);
        if (r->context)
            unescape_text(r->context);
        return;
    }
    bool text = !strncmp(mark, "@text", 5) && (!mark[5] || mark[5] == ' ' || mark[5] == '\t');
    if (text)
        r->text_mark = true;
    // The marks are the program author's (for the header): nothing a
    // translator can act on, so no note of the PO file (no-c-format says @text).
    if (!strncmp(mark, "@name", 5) || !strncmp(mark, "@plural", 7) || text)
        return;
    if (*c == ' ')
        c++;
    size_t length = strlen(c);
    if (r->comments_length + length + 2 < sizeof r->comments) {
        memcpy(r->comments + r->comments_length, c, length);
        r->comments_length += length;
        r->comments[r->comments_length++] = '\n';
    }
}

// The message just read, with the comments and marks above it.
static void take_message(source_reading *r, const source_file *source)
{
    source_messages *m = r->m;
    unsigned id = source->id;
    m->ids[m->count++] = id;
    m->line[id] = source->line_number;
    m->plural[id] = r->plural_mark;
    r->plural_mark = false;
    // A text that is no printf format is plain text too, as the checker reads it.
    nls_format_parse parse;
    nls_parse_format(source->text, &parse);
    m->plain[id] = r->text_mark || parse.error == nls_format_error::stray_percent ||
                   parse.error == nls_format_error::not_accepted;
    r->text_mark = false;
    m->marked[id] = r->from_mark;
    m->from[id] = r->from_value;
    m->from_text[id] = r->from_mark ? r->from_text : NULL;
    if (!r->from_mark)
        free(r->from_text);
    r->from_text = NULL;
    r->from_mark = false;
    m->text[id] = copy_text(source->text);
    m->context[id] = r->context;
    r->context = NULL;
    m->po_lines[id] = keep_take(&r->po);
    r->comments[r->comments_length] = 0;
    m->comments[id] = r->comments_length ? copy_text(r->comments) : NULL;
    r->comments_length = 0;
}

// Reads path as the compiler does. 0, or 1 after reporting why not.
int read_source(const char *path, source_messages *m)
{
    static source_file source;
    static source_reading r;
    start_reading(m, &r);
    if (source_open(&source, path) != 0) {
        report(stderr, "%s: error: can't open: %s\n", path, host_error_text(errno));
        return 1;
    }
    if (source_starts_with_bom(&source)) {
        report(stderr, "%s:1: error: the file starts with a UTF-8 byte-order mark: save it without one\n", path);
        source_close(&source);
        return 1;
    }
    source.report_comments = source.long_texts = true;
    int failed = 0;
    for (int kind; (kind = source_next(&source)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK) {
            keep_loose(&r);
            forget(&r);
        } else if (kind == SOURCE_COMMENT) {
            read_source_comment(&r, source.line);
        } else if (kind == SOURCE_BAD_LINE && source.cut) {
            report(stderr, "%s:%u: error: the line is %u bytes, more than the %d a line holds: continue the text on "
                   "'#+' lines\n", path, source.line_number, (unsigned)source.cut, SOURCE_LINE_SIZE - 1);
            failed = 1;
            keep_loose(&r);
            forget(&r);
        } else if (kind == SOURCE_BAD_LINE) {
            report(stderr, "%s:%u: error: not a message line (missing 'num, num :')\n", path, source.line_number);
            failed = 1;
            keep_loose(&r);
            forget(&r);
        } else if (m->line[source.id]) {
            free(keep_take(&r.po));
            report(stderr, "%s:%u: warning: message %u,%u given again (first at line %u): left out\n", path,
                   source.line_number, NLS_SET(source.id), NLS_NUMBER(source.id), m->line[source.id]);
            m->repeats++;
            forget(&r);
        } else {
            if (kind == SOURCE_LONG_TEXT) {
                // Read cut to what a record holds: the check refuses it, and so
                // does every PO file made from it (the rest would be lost).
                report(stderr, "%s:%u: error: message %u,%u: the text is %u bytes, more than the %d a message holds\n",
                       path, source.line_number, NLS_SET(source.id), NLS_NUMBER(source.id),
                       (unsigned)source.decoded_length, SOURCE_LONG_TEXT_LIMIT);
                failed = 1;
            }
            take_message(&r, &source);
        }
    }
    keep_loose(&r);
    if (r.po_failed) {
        report(stderr, "%s: error: no memory for the PO file's lines it keeps\n", path);
        failed = 1;
    }
    forget(&r);
    source_close(&source);
    return failed;
}

void free_source(source_messages *m)
{
    for (unsigned i = 0; i < m->count; i++) {
        free(m->text[m->ids[i]]);
        free(m->comments[m->ids[i]]);
        free(m->from_text[m->ids[i]]);
        free(m->context[m->ids[i]]);
        free(m->po_lines[m->ids[i]]);
    }
    free(m->po_head);
    for (unsigned i = 0; i < m->po_tail_count; i++)
        free(m->po_tail[i]);
    free(m->po_tail);
    m->po_head = NULL, m->po_tail = NULL, m->po_tail_count = 0;
    m->count = 0;
}

