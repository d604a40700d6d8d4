// The PO file reader that import and reference share: a file read as
// msgfmt reads it, entry by entry, each line converted from the charset its
// header names; its strings decoded, glibc's system-dependent segments put
// in as the platform spells them, and the rules for its comments.
#include "../common/marks.h"
#include "po.h"
#include "../common/shown.h"

#include "../../host/host.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Decodes the C string at p (just behind its opening quote) and appends it
// to field. Returns 0, or -1 for a malformed string or a field too long.
int append_po_string(const char *p, char *field, size_t *length, const char **end, size_t *extra)
{
    for (;;) {
        unsigned char c = (unsigned char)*p++;
        if (c == '"') {
            if (end) {
                *end = p;
                return 0;
            }
            return *p == 0 || *p == '\n' || *p == '\r' || *p == ' ' || *p == '\t' ? 0 : -1;
        }
        if (c == 0 || c == '\n')
            return -1;
        if (c == '\\') {
            c = (unsigned char)*p++;
            switch (c) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'r': c = '\r'; break;
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'v': c = '\v'; break;
            case '\\': case '"': case '\'': case '?': break;
            case 'x': {
                unsigned value = 0, digits = 0;
                for (; digits < 2; digits++, p++) {
                    char h = *p;
                    int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                    if (d < 0)
                        break;
                    value = value * 16 + (unsigned)d;
                }
                if (digits == 0)
                    return -1;
                c = (unsigned char)value;
                break;
            }
            default:
                if (c >= '0' && c <= '7') {
                    unsigned value = c - '0';
                    for (int digits = 1; digits < 3 && *p >= '0' && *p <= '7'; digits++)
                        value = value * 8 + (unsigned)(*p++ - '0');
                    if (value > 0xFF)
                        return -1;
                    c = (unsigned char)value;
                } else {
                    return -1;
                }
            }
            if (c == 0)
                return -1;  // a text ends at its NUL: none inside
        }
        if (*length + 1 >= FIELD_SIZE) {
            if (!extra)
                return -1;
            ++*extra;  // counted, not kept
            continue;
        }
        field[(*length)++] = (char)c;
        field[*length] = 0;
    }
}

// glibc's system-dependent segments ("%<PRIdMAX> files"): each name as the
// C library of the platform built for spells its macro, as glibc puts it in
// at run time.
#define MORVELC_PRI(letter)                                                                                      \
    {"PRI" #letter "8", PRI##letter##8}, {"PRI" #letter "16", PRI##letter##16}, {"PRI" #letter "32", PRI##letter##32}, \
        {"PRI" #letter "64", PRI##letter##64}, {"PRI" #letter "LEAST8", PRI##letter##LEAST8},                           \
        {"PRI" #letter "LEAST16", PRI##letter##LEAST16}, {"PRI" #letter "LEAST32", PRI##letter##LEAST32},               \
        {"PRI" #letter "LEAST64", PRI##letter##LEAST64}, {"PRI" #letter "FAST8", PRI##letter##FAST8},                   \
        {"PRI" #letter "FAST16", PRI##letter##FAST16}, {"PRI" #letter "FAST32", PRI##letter##FAST32},                   \
        {"PRI" #letter "FAST64", PRI##letter##FAST64}, {"PRI" #letter "MAX", PRI##letter##MAX},                         \
        {"PRI" #letter "PTR", PRI##letter##PTR}
static const struct {
    const char *name, *value;
} system_segments[] = {MORVELC_PRI(d), MORVELC_PRI(i), MORVELC_PRI(o), MORVELC_PRI(u), MORVELC_PRI(x), MORVELC_PRI(X)};

// Only where a conversion stands: behind a '%' and its argument number,
// flags, width and precision ("%<PRIdMAX>", "%-10<PRIu64>"); a "<PRIx16>"
// anywhere else is text, as gettext reads it.
static bool in_conversion(const char *field, size_t at)
{
    size_t i = at;
    while (i > 0 && strchr("0123456789$.*-+ #'I", field[i - 1]) && field[i - 1])
        i--;
    if (i == 0 || field[i - 1] != '%')
        return false;
    // That '%' begins a conversion unless an odd run of '%' ends there ("%%<PRId8>" is text).
    size_t percents = 0;
    while (i > percents && field[i - 1 - percents] == '%')
        percents++;
    return percents % 2 == 1;
}

void expand_system_segments(char *field, size_t *length)
{
    static char out[FIELD_SIZE];
    size_t n = 0;
    for (size_t i = 0; i < *length && n + 1 < sizeof out;) {
        bool replaced = false;
        if (field[i] == '<' && !strncmp(field + i + 1, "PRI", 3) && in_conversion(field, i))
            for (const auto &segment : system_segments) {
                size_t name = strlen(segment.name), value = strlen(segment.value);
                if (i + 1 + name < *length && !strncmp(field + i + 1, segment.name, name) && field[i + 1 + name] == '>' &&
                    n + value + 1 < sizeof out) {
                    memcpy(out + n, segment.value, value);
                    n += value;
                    i += name + 2;
                    replaced = true;
                    break;
                }
            }
        if (!replaced)
            out[n++] = field[i++];
    }
    memcpy(field, out, n);
    field[n] = 0;
    *length = n;
}

const char *po_entry_key(const po_entry *e)
{
    static char key[FIELD_SIZE * 2];
    size_t at = 0;
    if (e->has_context) {
        memcpy(key, e->context, e->context_length);
        at = e->context_length;
        key[at++] = '\x04';
    }
    memcpy(key + at, e->msgid, e->msgid_length + 1);
    return key;
}

bool po_translator_comment(const char *line, size_t length)
{
    return length >= 1 && line[0] == '#' && (length == 1 || line[1] == ' ' || line[1] == '\t');
}

static void clear_entry(po_entry *e)
{
    e->line = 0;
    e->fuzzy = e->obsolete = e->plural = e->has_context = e->plain = e->c_format = e->singular = e->has_range = false;
    e->previous_context = e->had_previous_context = e->has_previous_msgid = e->has_previous_plural = false;
    e->previous_msgid[0] = e->previous_plural[0] = 0;
    e->previous_msgid_length = e->previous_plural_length = e->previous_extra = 0;
    e->seen = 0;
    e->context[0] = e->msgid[0] = e->msgstr[0] = e->msgid_plural[0] = 0;
    e->context_length = e->msgid_length = e->msgstr_length = e->msgid_plural_length = 0;
    e->context_extra = e->msgid_extra = e->msgid_plural_extra = e->msgstr_extra = 0;
    for (size_t &extra : e->form_extra)
        extra = 0;
    for (int k = 0; k < NLS_PLURAL_FORMS_MAX; k++)
        e->forms[k][0] = 0, e->form_length[k] = 0;
    e->comments_length = e->lines_length = e->extracted_length = 0;
    e->comments[0] = e->lines[0] = e->extracted[0] = 0;
    e->lines_cut = false;
    e->form_count = 0;
}
// Whether text is valid UTF-8: every sequence its shortest form, no
// surrogate, nothing past U+10FFFF.
static bool valid_utf8(const unsigned char *p, size_t length)
{
    for (const unsigned char *end = p + length; p < end;) {
        unsigned c = *p++, more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
        if (more == 9 || (size_t)(end - p) < more)
            return false;
        unsigned value = more == 0 ? c : c & (0x3F >> more);
        for (unsigned i = 0; i < more; i++, p++) {
            if ((*p & 0xC0) != 0x80)
                return false;
            value = value << 6 | (*p & 0x3F);
        }
        static const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (value < least[more] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
    }
    return true;
}
bool parse_po_id(const char *context, unsigned *set, unsigned *number)
{
    unsigned *parts[] = {set, number};
    const char *p = context;
    for (int i = 0; i < 2; i++) {
        if (i == 1 && *p++ != ',')
            return false;
        if (*p < '0' || *p > '9')
            return false;
        unsigned value = 0;
        for (; *p >= '0' && *p <= '9'; p++)
            if ((value = value * 10 + (unsigned)(*p - '0')) > 255)
                return false;
        *parts[i] = value;
    }
    return *p == 0;
}

// A PO file's lines as they are read. Its header says its character set
// (Content-Type: ...; charset=), which older catalogues give as ISO-8859-2,
// EUC-JP or KOI8-R: the lines up to the header's end are held until it is
// known (so that a pipe reads as well as a file), and every line is handed
// out converted to UTF-8.
struct po_lines {
    FILE *in;
    char file_charset[64];  // the PO file's, when it is not UTF-8; "" otherwise
    char held[FIELD_SIZE * 4];
    size_t held_length, held_at;
    bool header_names_charset;  // the header names one (UTF-8 among them), not the template's CHARSET
};

// The value of the first "charset=" in text, up to a blank, ';', '\' or '"'.
static void charset_of(const char *text, char *charset, size_t size)
{
    const char *value = strstr(text, "charset=");
    if (!value || charset[0])
        return;
    value += strlen("charset=");
    size_t length = strcspn(value, " \t;\\\"\r\n");
    snprintf(charset, size, "%.*s", (int)(length < size ? length : size - 1), value);
}

// The character set the header names, as msgfmt finds the header: the
// first entry whose msgid is "" without a msgctxt, however many comments
// or entries stand before it. The file is read through once and read again
// from its start; one that cannot be (a pipe) has its lines held up to the
// header's end instead, where the header is its first entry.
// One line of the search for the header's charset (see hold_header), into
// found; *done once the header has ended, or, with first_only (a pipe,
// whose lines are held until then), once an entry other than it begins.
static void find_charset(const char *line, bool first_only, bool *in_header, bool *context, bool *done, char *found,
                         size_t size)
{
    const char *p = line + strspn(line, " \t");
    if (*p == '\n' || *p == '\r' || !*p) {
        *done = *in_header;
        *context = false;
    } else if (*p == '#') {
        ;
    } else if (!strncmp(p, "msgctxt", 7)) {
        *context = true;
    } else if (!strncmp(p, "msgid ", 6)) {
        const char *q = p + 6 + strspn(p + 6, " \t");
        if (*in_header)
            *done = true;  // the next entry, on the header's heels
        else if (!*context && !strncmp(q, "\"\"", 2) && q[2 + strspn(q + 2, " \t\r")] == '\n')
            *in_header = true;
        else
            *done = first_only;  // another entry: the header, if any, is behind
    } else if (*in_header) {
        charset_of(p, found, size);
    }
}

// Whether a charset's name is UTF-8's, which a PO file is read in anyway.
static bool names_utf8(const char *charset) { return !strcasecmp(charset, "UTF-8") || !strcasecmp(charset, "UTF8"); }

static void hold_header(po_lines *lines)
{
    static char line[FIELD_SIZE * 2];
    char found[sizeof lines->file_charset] = "";
    bool in_header = false, context = false, done = false;
    lines->held_length = lines->held_at = 0;
    long start = ftell(lines->in);
    if (start >= 0 && fseek(lines->in, start, SEEK_SET) == 0) {
        while (!done && fgets(line, sizeof line, lines->in))
            find_charset(line, false, &in_header, &context, &done, found, sizeof found);
        if (fseek(lines->in, start, SEEK_SET) == 0)
            clearerr(lines->in), done = true;  // read whole: nothing to hold
        else
            found[0] = 0, in_header = context = done = false;  // read on from where it stands, lines held
    }
    while (!done && lines->held_length + sizeof line < sizeof lines->held && fgets(line, sizeof line, lines->in)) {
        size_t length = strlen(line);
        memcpy(lines->held + lines->held_length, line, length);
        lines->held_length += length;
        if (!memchr(line, '\n', length))
            break;  // too long, or the last line: the reading says which
        find_charset(line, true, &in_header, &context, &done, found, sizeof found);
    }
    lines->file_charset[0] = 0;
    // CHARSET, a template's placeholder, names none: ASCII, read as UTF-8.
    lines->header_names_charset = found[0] && strcmp(found, "CHARSET") != 0;
    if (lines->header_names_charset && !names_utf8(found))
        snprintf(lines->file_charset, sizeof lines->file_charset, "%s", found);
}

// A line buffer that grows to the longest line read (a msgid of 400 KB on
// one line is read whole); kept for the next file.
struct line_buffer {
    char *data;
    size_t size;
};

// Room for need bytes: false when there is no memory for them.
static bool make_room(line_buffer *b, size_t need)
{
    if (need <= b->size)
        return true;
    size_t size = b->size ? b->size : 4096;
    while (size < need)
        size *= 2;
    void *grown = realloc(b->data, size);
    if (!grown)
        return false;
    b->data = (char *)grown;
    b->size = size;
    return true;
}

// The next line (with its newline, but for a last line without one) into
// line: its length, or 0 at the end. *no_memory when a line is longer
// than memory holds, *nul when it holds a NUL byte (what was read of it
// is in line).
static size_t next_line(po_lines *lines, line_buffer *line, bool *no_memory, bool *nul)
{
    *no_memory = *nul = false;
    if (lines->held_at < lines->held_length) {
        const char *start = lines->held + lines->held_at;
        const char *end = (const char *)memchr(start, '\n', lines->held_length - lines->held_at);
        size_t length = end ? (size_t)(end - start) + 1 : lines->held_length - lines->held_at;
        if (!make_room(line, length + 1)) {
            *no_memory = true;
            return 0;
        }
        memcpy(line->data, start, length);
        line->data[length] = 0;
        lines->held_at += length;
        return length;
    }
    size_t length = 0;
    for (;;) {
        if (!make_room(line, length + 4096)) {
            *no_memory = true;
            return length;
        }
        size_t room = line->size - length;
        if (!fgets(line->data + length, (int)(room > 0x40000000 ? 0x40000000 : room), lines->in))
            return length;
        size_t got = strlen(line->data + length);
        length += got;
        if (length && line->data[length - 1] == '\n')
            return length;
        if (got + 1 < room && !feof(lines->in)) {
            *nul = true;  // fgets stopped at no newline and no end: a NUL byte within the line
            return length;
        }
    }
}

// What the reading of one PO file holds from one line to the next.
struct po_reading {
    po_run *run;
    const char *po;
    po_entry *e;          // the entry being read
    char *field;          // the string that continuation lines add to
    size_t *length;
    size_t *extra;        // and where its bytes past the field are counted
    bool in_entry, has_msgstr;
    // The largest form number met before any Plural-Forms header, and its line:
    // checked against the header's nplurals once the file is read.
    unsigned long early_form;
    unsigned early_line;
    // What stood behind a line's strings (in UTF-8): read next, on the same line's number.
    line_buffer *pending;
    size_t pending_length;
    unsigned header_line;  // where the header entry stands
    // The previous msgid or msgid_plural that a "#| \"...\"" line goes on with.
    char *previous;
    size_t *previous_length;
};

// An entry read whole: refused with its line (obsolete and live lines, a
// second header), or its segments put in and handed to visit; then the
// next one begins.
static void end_entry(po_reading *r, po_visit visit, void *context)
{
    po_run *run = r->run;
    const char *po = r->po;
    po_entry &e = *r->e;
    unsigned &header_line = r->header_line;
    bool refused = false;
    if (e.obsolete && e.seen) {
        // msgfmt reads such an entry as two; which one was meant, only its translator knows.
        report(stderr, "%s:%u: error: an entry of obsolete (#~) and live lines\n", po, e.line);
        run->errors++;
        refused = true;
    } else if (!e.obsolete && !e.has_context && !e.msgid_length && !e.msgid_extra && (e.seen & 2)) {
        if (header_line) {
            report(stderr, "%s:%u: error: a second header (the first at line %u)\n", po, e.line, header_line);
            run->errors++;
            refused = true;
        } else {
            header_line = e.line;
        }
    }
    if (!run->raw_msgids) {
        expand_system_segments(e.msgid, &e.msgid_length);
        expand_system_segments(e.msgid_plural, &e.msgid_plural_length);
        expand_system_segments(e.previous_msgid, &e.previous_msgid_length);
        expand_system_segments(e.previous_plural, &e.previous_plural_length);
    }
    expand_system_segments(e.msgstr, &e.msgstr_length);
    for (int k = 0; k < e.form_count; k++)
        expand_system_segments(e.forms[k], &e.form_length[k]);
    if (e.plural && !e.form_count && e.msgstr_length) {
        // An old catalogue's singular translation of a plural msgid: its form 0.
        memcpy(e.forms[0], e.msgstr, e.msgstr_length + 1);
        e.form_length[0] = e.msgstr_length;
        e.form_count = 1;
        e.singular = true;
    }
    if (!refused)
        visit(run, po, &e, context);
    clear_entry(&e);
    r->field = NULL;
    r->previous = NULL;
    r->in_entry = r->has_msgstr = false;
}

// Every line of an entry as read, for one that turns out obsolete or
// fuzzy, and its translator comments, for any (line as read, p its text).
static void keep_line(po_reading *r, const char *line, const char *p, bool continued)
{
    po_entry &e = *r->e;
    size_t line_length = strcspn(line, "\r\n");
    if (!continued && strncmp(p, PO_REFUSED_NOTE, strlen(PO_REFUSED_NOTE)) != 0) {
        if (e.lines_length + line_length + 2 <= sizeof e.lines) {
            memcpy(e.lines + e.lines_length, line, line_length);
            e.lines_length += line_length;
            e.lines[e.lines_length++] = '\n';
            e.lines[e.lines_length] = 0;
        } else {
            e.lines_cut = true;
        }
    }
    bool refused_note = !strncmp(p, PO_REFUSED_NOTE, strlen(PO_REFUSED_NOTE));
    if (po_translator_comment(p, strcspn(p, "\r\n")) && !refused_note &&
        e.comments_length + line_length + 2 <= sizeof e.comments) {
        memcpy(e.comments + e.comments_length, line, line_length);
        e.comments_length += line_length;
        e.comments[e.comments_length++] = '\n';
        e.comments[e.comments_length] = 0;
    }
}

// A comment line of an entry (p at its '#'): its extracted comments,
// obsolete mark, flags and previous texts.
static void read_comment(po_reading *r, const char *p)
{
    po_entry &e = *r->e;
    char *&previous = r->previous;
    size_t *&previous_length = r->previous_length;
    if (!strncmp(p, "#.", 2)) {
        const char *text = p + 2 + (p[2] == ' ');
        size_t text_length = strcspn(text, "\r\n");
        if (e.extracted_length + text_length + 2 <= sizeof e.extracted) {
            memcpy(e.extracted + e.extracted_length, text, text_length);
            e.extracted_length += text_length;
            e.extracted[e.extracted_length++] = '\n';
            e.extracted[e.extracted_length] = 0;
        }
        return;
    }
    if (!strncmp(p, "#~", 2)) {
        e.obsolete = true;
        return;
    }
    if (!strncmp(p, "#,", 2)) {
        if (strstr(p, "fuzzy"))
            e.fuzzy = true;
        if (strstr(p, "no-c-format"))
            e.plain = true;
        else if (strstr(p, "c-format"))
            e.c_format = true;
        if (const char *range = strstr(p, "range:"))
            e.has_range = parse_range(range + 6, &e.range_min, &e.range_max);
        return;
    }
    if (!strncmp(p, "#|", 2)) {
        // A previous msgctxt belongs to a previous msgid, as msgfmt reads them.
        const char *q = p + 2 + strspn(p + 2, " \t");
        if (!strncmp(q, "msgctxt", 7)) {
            e.previous_context = e.had_previous_context = true;
            previous = NULL, q += 7;
        } else if (!strncmp(q, "msgid_plural", 12)) {
            e.has_previous_plural = true;
            previous = e.previous_plural, previous_length = &e.previous_plural_length, q += 12;
        } else if (!strncmp(q, "msgid", 5)) {
            e.previous_context = false, e.has_previous_msgid = true;
            previous = e.previous_msgid, previous_length = &e.previous_msgid_length, q += 5;
        } else if (*q != '"') {
            return;
        }
        // Its strings, kept where they tell whether the msgid changed.
        static char ignored_previous[FIELD_SIZE];
        size_t ignored_length = 0;
        for (q += strspn(q, " \t"); *q == '"';) {
            const char *after = NULL;
            if (append_po_string(q + 1, previous ? previous : ignored_previous,
                                 previous ? previous_length : &ignored_length, &after, &e.previous_extra) != 0)
                break;
            ignored_length = 0;
            q = after + strspn(after, " \t\r");
        }
        return;
    }
}

// A keyword line of an entry, or a string that goes on with the last one
// (p its text), read into the entry.
static void read_keyword(po_reading *r, const char *p, unsigned number)
{
    po_run *run = r->run;
    const char *po = r->po;
    po_entry &e = *r->e;
    char *&field = r->field;
    size_t *&length = r->length, *&extra = r->extra;
    bool &has_msgstr = r->has_msgstr;
    unsigned long &early_form = r->early_form;
    unsigned &early_line = r->early_line;
    if (e.previous_context) {
        report(stderr, "%s:%u: error: a previous msgctxt (#| msgctxt) without its previous msgid (#| msgid)\n", po,
               number);
        run->errors++;
        e.previous_context = false;
    }
    const char *quote;
    // Each keyword once in an entry: a second one is an error, not more text.
    const char *keyword = NULL;
    unsigned bit = 0;
    if (!strncmp(p, "msgctxt ", 8)) {
        field = e.context, length = &e.context_length, e.has_context = true, quote = p + 8, extra = &e.context_extra;
        keyword = "msgctxt", bit = 1;
    } else if (!strncmp(p, "msgid_plural ", 13)) {
        e.plural = true, field = e.msgid_plural, length = &e.msgid_plural_length, quote = p + 13;
        extra = &e.msgid_plural_extra;
        keyword = "msgid_plural", bit = 4;
    } else if (!strncmp(p, "msgid ", 6)) {
        field = e.msgid, length = &e.msgid_length, quote = p + 6, extra = &e.msgid_extra;
        keyword = "msgid", bit = 2;
    } else if (!strncmp(p, "msgstr[", 7)) {
        // The form's number: digits, at most nine, then "]".
        const char *digits = p + 7;
        size_t count = strspn(digits, "0123456789");
        unsigned long k = count && count <= 9 && digits[count] == ']' ? strtoul(digits, NULL, 10) : ~0ul;
        e.plural = true, has_msgstr = true, quote = digits + (count <= 9 ? count : 0) + 1;
        keyword = "msgstr[k]";
        field = NULL;
        if (k == ~0ul) {
            report(stderr, "%s:%u: error: msgstr[%.*s]: the form's number must be a number below 2147483648\n", po,
                   number, (int)(count > 20 ? 20 : count), digits);
            run->errors++;
        } else if (run->header_forms && k >= (unsigned long)run->header_forms && k < NLS_PLURAL_FORMS_MAX &&
                   run->leave_out_refused) {
            // A form the rule never picks: gettext's build ships the entry
            // and never shows it; so does this one.
            report(stderr, "%s:%u: warning: msgstr[%lu]: more plural forms than %d: this form left out\n", po, number,
                   k, run->header_forms);
        } else if (k >= NLS_PLURAL_FORMS_MAX || (run->header_forms && k >= (unsigned long)run->header_forms)) {
            report(stderr, "%s:%u: error: msgstr[%lu]: more plural forms than %d\n", po, number, k,
                   run->header_forms ? run->header_forms : NLS_PLURAL_FORMS_MAX);
            run->errors++;
        } else {
            if (!run->header_forms && k >= early_form)
                early_form = k, early_line = number;
            bit = 16u << k;
            field = e.forms[k], length = &e.form_length[k], extra = &e.form_extra[k];
            if ((int)k + 1 > e.form_count)
                e.form_count = (int)k + 1;
        }
    } else if (!strncmp(p, "msgstr ", 7)) {
        field = e.msgstr, length = &e.msgstr_length, has_msgstr = true, quote = p + 7, extra = &e.msgstr_extra;
        keyword = "msgstr", bit = 8;
    } else if (*p == '"') {
        quote = p;
    } else {
        report(stderr, "%s:%u: error: not a line of a PO file\n", po, number);
        run->errors++;
        return;
    }
    if (bit && (e.seen & bit)) {
        report(stderr, "%s:%u: error: a second %s in one entry\n", po, number, keyword);
        run->errors++;
        field = NULL;
    }
    e.seen |= bit;
    // The line's strings, joined ("a" "b"), as msgfmt reads them; a keyword
    // behind them begins what is read next, as if on a line of its own
    // (msgid "2" msgstr "zwei").
    static char ignored[FIELD_SIZE];
    size_t ignored_length = 0, ignored_extra = 0;
    for (const char *rest = quote;;) {
        rest += strspn(rest, " \t");
        const char *after = NULL;
        if (*rest != '"' || append_po_string(rest + 1, field ? field : ignored, field ? length : &ignored_length,
                                             &after, field && extra ? extra : &ignored_extra) != 0) {
            report(stderr, "%s:%u: error: a malformed string (no quotes, a NUL, an unknown escape)\n",
                   po, number);
            run->errors++;
            break;
        }
        rest = after + strspn(after, " \t\r");
        if (*rest == '"')
            continue;
        if (*rest && *rest != '\n') {
            size_t rest_length = strlen(rest);
            if (!make_room(r->pending, rest_length + 1)) {
                report(stderr, "%s:%u: error: no memory for the rest of the line\n", po, number);
                run->errors++;
                break;
            }
            memmove(r->pending->data, rest, rest_length + 1);
            r->pending_length = rest_length;
        }
        break;
    }
}

int read_po_entries(po_run *run, const char *po, po_visit visit, void *context)
{
    static po_lines lines;
    lines.in = host_input_stream(po, false);
    if (!lines.in) {
        report(stderr, "%s: error: can't open: %s\n", po, host_error_text(errno));
        return 1;
    }
    FILE *in = lines.in;
    hold_header(&lines);
    // A charset the header does not name is the one the file's name says (pl.cp1250.po).
    if (!lines.header_names_charset && run->name_charset[0] && !names_utf8(run->name_charset))
        snprintf(lines.file_charset, sizeof lines.file_charset, "%s", run->name_charset);
    if (lines.file_charset[0] && !host_knows_charset(lines.file_charset)) {
        report(stderr, "%s: error: the header's charset %s is not one this system converts\n", po, lines.file_charset);
        run->errors++;
        fclose(in);
        return 0;
    }
    static po_entry e;
    clear_entry(&e);
    static line_buffer raw_line, converted_line, pending;
    po_reading reading = {run, po, &e, NULL, NULL, NULL, false, false, 0, 0, &pending, 0, 0, NULL, NULL};
    po_reading *r = &reading;
    for (unsigned number = 1;; number++) {
        size_t raw_length;
        bool no_memory = false, nul = false;
        bool continued = r->pending_length != 0;  // kept already with the line it stood on
        if (r->pending_length) {
            // Converted already, with the line it stood on.
            if (!make_room(&raw_line, r->pending_length + 1)) {
                no_memory = true;
                raw_length = 0;
            } else {
                memcpy(raw_line.data, pending.data, r->pending_length + 1);
                raw_length = r->pending_length;
            }
            r->pending_length = 0;
            number--;
        } else {
            raw_length = next_line(&lines, &raw_line, &no_memory, &nul);
        }
        if (nul) {
            report(stderr, "%s:%u: error: a NUL byte in the line\n", po, number);
            run->errors++;
            break;
        }
        const char *raw = raw_length ? raw_line.data : "";
        bool end = raw_length == 0 && !no_memory;
        if (no_memory) {
            report(stderr, "%s:%u: error: no memory for a line this long\n", po, number);
            run->errors++;
            break;
        }
        // Every line is UTF-8, comments too, or the charset the header names.
        const char *line = raw;
        if (!end && lines.file_charset[0] && !continued) {
            // At most four bytes of UTF-8 for each byte of the file's.
            if (!make_room(&converted_line, raw_length * 4 + 4)) {
                report(stderr, "%s:%u: error: no memory for a line this long\n", po, number);
                run->errors++;
                break;
            }
            if (host_convert(lines.file_charset, "UTF-8", raw, raw_length, converted_line.data, converted_line.size) != 0) {
                report(stderr, "%s:%u: error: a byte that is not valid %s\n", po, number, lines.file_charset);
                run->errors++;
                continue;
            }
            line = converted_line.data;
        } else if (!end && !continued && !valid_utf8((const unsigned char *)raw, raw_length)) {
            report(stderr, "%s:%u: error: a byte that is not valid UTF-8\n", po, number);
            run->errors++;
            continue;
        }
        const char *p = end ? "" : line + strspn(line, " \t");
        bool blank = end || *p == '\n' || *p == '\r' || *p == 0;
        bool begins = *p == '#' || !strncmp(p, "msgctxt", 7) || (!strncmp(p, "msgid", 5) && strncmp(p, "msgid_plural", 12));
        // An entry ends at a blank line, at the end, or where the next one begins after its msgstr.
        if (r->in_entry && (blank || (begins && r->has_msgstr)))
            end_entry(r, visit, context);
        if (end)
            break;
        if (blank)
            continue;
        if (!r->in_entry) {
            r->in_entry = true;
            e.line = number;
        }
        keep_line(r, line, p, continued);
        if (*p == '#')
            read_comment(r, p);
        else
            read_keyword(r, p, number);
    }
    fclose(in);
    if (r->early_line && run->header_forms && r->early_form >= (unsigned long)run->header_forms) {
        report(stderr, "%s:%u: error: msgstr[%lu]: more plural forms than %d\n", po, r->early_line, r->early_form,
               run->header_forms);
        run->errors++;
    }
    return 0;
}
