// morvelc-po: message sources to PO files and back, for translators who work
// in PO editors and with the gettext tools.
//   morvelc-po [--charset CS] [-o FILE] template REFERENCE
//   morvelc-po [--charset CS] [-o FILE] export REFERENCE TRANSLATION
//   morvelc-po [--charset CS] [-o FILE] import PO-FILE
// Message sources are bytes in the character set CS (UTF-8 unless given; a
// program for DOS is translated in its code page, CP850 say); PO files are
// UTF-8. Each entry's msgctxt is the message's "set,number", so that equal
// texts stay apart; every entry is a c-format. Import leaves out fuzzy and
// untranslated entries, so that the program shows its default rather than a
// stale text, and says how many. The converted file goes to FILE (or
// standard output); reports go to standard error. Exit status: 0, 1 when an
// error was found (nothing is written then), 2 for wrong usage.
#include "../catalogue/morvelc/nls.h"
#include "../catalogue/nls_core.h"
#include "compile.h"
#include "output.h"
#include "shown.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

enum { IDS = 0x10000, FIELD_SIZE = 4096, COMMENTS_SIZE = 4096, SOURCE_LINE_LIMIT = SOURCE_LINE_SIZE - 2 };

static const char *charset = "UTF-8";
static unsigned errors;
static unsigned left_out;  // messages import leaves out, writing the rest

// --- character sets ---------------------------------------------------------

// Converts text (length bytes) from one character set to another into out
// (size bytes, NUL-ended). 0, or -1 when a byte is not valid in from or has
// no equivalent in to, or the result does not fit.
static int convert(const char *from, const char *to, const char *text, size_t length, char *out, size_t size)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return -1;
    char *in = (char *)text, *put = out;
    size_t left = length, room = size - 1;
    size_t done = iconv(cd, &in, &left, &put, &room);
    if (done != (size_t)-1)
        done = iconv(cd, NULL, NULL, &put, &room);  // the shift back to the initial state
    iconv_close(cd);
    if (done == (size_t)-1)
        return -1;
    *put = 0;
    return 0;
}

// --- PO strings ---------------------------------------------------------------

// Writes text as the lines of a PO string after keyword: split behind each
// newline, as the gettext tools write them.
static void put_po_string(FILE *out, const char *keyword, const char *text)
{
    fprintf(out, "%s ", keyword);
    const char *newline = strchr(text, '\n');
    bool split = newline && newline[1];
    if (split)
        fputs("\"\"\n", out);
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        unsigned char c = *p;
        switch (c) {
        case '"': fputs("\\\"", out); break;
        case '\\': fputs("\\\\", out); break;
        case '\n':
            fputs("\\n", out);
            if (split && p[1])
                fputs("\"\n\"", out);
            break;
        case '\t': fputs("\\t", out); break;
        case '\r': fputs("\\r", out); break;
        case '\a': fputs("\\a", out); break;
        case '\b': fputs("\\b", out); break;
        case '\f': fputs("\\f", out); break;
        case '\v': fputs("\\v", out); break;
        default:
            if (c < 0x20 || c == 0x7F)
                fprintf(out, "\\%03o", c);
            else
                fputc(c, out);
        }
    }
    fputs("\"\n", out);
}

// Decodes the C string at p (just behind its opening quote) and appends it
// to field. Returns 0, or -1 for a malformed string or a field too long.
static int append_po_string(const char *p, char *field, size_t *length)
{
    for (;;) {
        unsigned char c = (unsigned char)*p++;
        if (c == '"')
            return *p == 0 || *p == '\n' || *p == '\r' || *p == ' ' || *p == '\t' ? 0 : -1;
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
        if (*length + 1 >= FIELD_SIZE)
            return -1;
        field[(*length)++] = (char)c;
        field[*length] = 0;
    }
}

// --- message sources ------------------------------------------------------------

// The text bytes as a message source line's text: escapes for the backslash
// and control bytes, and a trailing blank as \x20 (the compiler cuts trailing
// blanks). Returns the length, or -1 when it does not fit.
static int encode_source_text(const char *text, char *out, size_t size)
{
    size_t n = 0, length = strlen(text);
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)text[i];
        // Unlike DUMP, the backslash and a last blank are escaped too, so that
        // the compiler reads back every byte.
        char piece[8];
        size_t piece_length = c == '\\' ? (size_t)snprintf(piece, sizeof piece, "\\\\")
                              : c == ' ' && i + 1 == length ? (size_t)snprintf(piece, sizeof piece, "\\x20")
                                                            : escape_byte(c, piece);
        if (n + piece_length + 1 > size)
            return -1;
        memcpy(out + n, piece, piece_length);
        out[n + piece_length] = 0;
        n += piece_length;
    }
    return (int)n;
}

// A message source read whole: each message's text and line, the comment
// lines directly above it, and the ids given more than once.
struct source_messages {
    unsigned count;
    unsigned ids[IDS];                  // in the order of the file, first occurrences
    unsigned line[IDS];                 // 0: not given
    char *text[IDS];
    char *comments[IDS];                // '\n'-separated, or NULL
    bool plural[IDS];                   // marked "# @plural NAME": its forms follow it
    unsigned repeats;
};

static char *copy_text(const char *text)
{
    size_t length = strlen(text);
    char *copy = (char *)malloc(length + 1);
    if (copy)
        memcpy(copy, text, length + 1);
    return copy;
}

// Reads path as the compiler does. 0, or 1 after reporting why not.
static int read_source(const char *path, source_messages *m)
{
    static source_file source;
    memset(m->line, 0, sizeof m->line);
    memset(m->plural, 0, sizeof m->plural);
    m->count = m->repeats = 0;
    bool plural_mark = false;
    if (source_open(&source, path) != 0) {
        report(stderr, "%s: error: can't open because<%s>\n", path, strerror(errno));
        return 1;
    }
    if (source_starts_with_bom(&source)) {
        report(stderr, "%s:1: error: the file starts with a UTF-8 byte-order mark: save it without one\n", path);
        source_close(&source);
        return 1;
    }
    source.report_comments = true;
    char comments[COMMENTS_SIZE];
    size_t comments_length = 0;
    int failed = 0;
    for (int kind; (kind = source_next(&source)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK) {
            comments_length = 0;
            plural_mark = false;
            continue;
        }
        if (kind == SOURCE_COMMENT) {
            const char *c = source.line + strspn(source.line, " \t") + 1;
            const char *mark = c + strspn(c, " \t");
            if (!strncmp(mark, "@plural", 7))
                plural_mark = true;
            // The marks are the program author's (for the header): nothing a
            // translator can act on, so no note of the PO file.
            if (!strncmp(mark, "@name", 5) || !strncmp(mark, "@plural", 7))
                continue;
            if (*c == ' ')
                c++;
            size_t length = strlen(c);
            if (comments_length + length + 2 < sizeof comments) {
                memcpy(comments + comments_length, c, length);
                comments_length += length;
                comments[comments_length++] = '\n';
            }
            continue;
        }
        if (kind == SOURCE_BAD_LINE) {
            report(stderr, "%s:%u: error: not a message line (missing 'num, num :')\n", path, source.line_number);
            failed = 1;
            comments_length = 0;
            continue;
        }
        if (m->line[source.id]) {
            report(stderr, "%s:%u: warning: message %u,%u given again (first at line %u): left out\n", path,
                    source.line_number, NLS_SET(source.id), NLS_NUMBER(source.id), m->line[source.id]);
            m->repeats++;
            comments_length = 0;
            continue;
        }
        m->ids[m->count++] = source.id;
        m->line[source.id] = source.line_number;
        m->plural[source.id] = plural_mark;
        plural_mark = false;
        m->text[source.id] = copy_text(source.text);
        comments[comments_length] = 0;
        m->comments[source.id] = comments_length ? copy_text(comments) : NULL;
        comments_length = 0;
    }
    source_close(&source);
    return failed;
}

static void free_source(source_messages *m)
{
    for (unsigned i = 0; i < m->count; i++) {
        free(m->text[m->ids[i]]);
        free(m->comments[m->ids[i]]);
    }
    m->count = 0;
}

// The language code of a source's name ("de" of "NLS/PROG.DE"), or "".
static void language_of(const char *path, char code[3])
{
    const char *dot = strrchr(path, '.');
    code[0] = 0;
    if (dot && strlen(dot + 1) == 2 && !strchr(dot, '/') && !strchr(dot, '\\')) {
        for (int i = 0; i < 2; i++)
            code[i] = dot[1 + i] >= 'A' && dot[1 + i] <= 'Z' ? (char)(dot[1 + i] - 'A' + 'a') : dot[1 + i];
        code[2] = 0;
    }
}

// The file's time, as PO headers write dates (reproducible: the same file gives the same date).
static void file_date(const char *path, char *out, size_t size)
{
    struct stat st;
    time_t when = stat(path, &st) == 0 ? st.st_mtime : 0;
    const char *epoch = getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch)
        when = (time_t)strtoll(epoch, NULL, 10);
    struct tm tm;
    gmtime_r(&when, &tm);
    strftime(out, size, "%Y-%m-%d %H:%M+0000", &tm);
}

// The project's name for the header: the source's base name ("PROG").
static void project_of(const char *path, char *out, size_t size)
{
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    size_t length = strcspn(base, ".");
    snprintf(out, size, "%.*s", (int)length, base);
}

// One text of a source, in UTF-8; NULL after reporting a byte not valid in the charset.
static const char *to_utf8(const char *path, unsigned line, const char *text, char *out, size_t size)
{
    if (convert(charset, "UTF-8", text, strlen(text), out, size) != 0) {
        report(stderr, "%s:%u: error: a byte that is not valid %s\n", path, line, charset);
        errors++;
        return NULL;
    }
    return out;
}

// One entry; for a plural message msgid_plural is its plural default and
// forms (count of them) its translations, msgstr unused.
static void put_entry(FILE *out, const source_messages *reference, const char *reference_path, unsigned id,
                      const char *msgid, const char *msgstr, const char *note, const char *msgid_plural = NULL,
                      const char *const *forms = NULL, int count = 0)
{
    const char *comments = reference->line[id] ? reference->comments[id] : NULL;
    char converted[COMMENTS_SIZE * 2];
    if (comments && *comments) {
        // Comments too are text of the PO file, which says UTF-8.
        if (convert(charset, "UTF-8", comments, strlen(comments), converted, sizeof converted) == 0) {
            comments = converted;
        } else {
            report(stderr, "%s:%u: error: a comment above this message has a byte that is not valid %s\n",
                   reference_path, reference->line[id], charset);
            errors++;
            comments = NULL;
        }
    }
    fputc('\n', out);
    for (const char *c = comments; c && *c;) {
        const char *end = strchr(c, '\n');
        fprintf(out, "#. %.*s\n", (int)(end - c), c);
        c = end + 1;
    }
    if (note)
        fprintf(out, "#. %s\n", note);
    if (reference->line[id])
        fprintf(out, "#: %s:%u\n", reference_path, reference->line[id]);
    fputs("#, c-format\n", out);
    char context[16];
    snprintf(context, sizeof context, "%u,%u", NLS_SET(id), NLS_NUMBER(id));
    put_po_string(out, "msgctxt", context);
    put_po_string(out, "msgid", msgid);
    if (!msgid_plural) {
        put_po_string(out, "msgstr", msgstr);
        return;
    }
    put_po_string(out, "msgid_plural", msgid_plural);
    for (int k = 0; k < count; k++) {
        char keyword[32];
        snprintf(keyword, sizeof keyword, "msgstr[%d]", k);
        put_po_string(out, keyword, forms[k]);
    }
}

// The reference's plural message whose forms include id, or IDS.
static unsigned plural_owner(const source_messages *reference, unsigned id)
{
    for (unsigned k = 0; k < NLS_PLURAL_FORMS_MAX && k <= NLS_NUMBER(id); k++)
        if (reference->line[id - k] && reference->plural[id - k])
            return id - k;
    return IDS;
}

// A plural message of the reference as an entry, with the translation's forms
// (translation NULL: a template's two empty ones).
static void put_plural(FILE *out, const source_messages *reference, const char *reference_path,
                       const source_messages *translation, const char *translation_path, unsigned id, int forms)
{
    static char singular[FIELD_SIZE * 4], plural[FIELD_SIZE * 4], texts[NLS_PLURAL_FORMS_MAX][FIELD_SIZE * 4];
    const char *form_texts[NLS_PLURAL_FORMS_MAX];
    if (!to_utf8(reference_path, reference->line[id], reference->text[id], singular, sizeof singular))
        return;
    const char *plural_text = reference->line[id + 1] ? reference->text[id + 1] : reference->text[id];
    if (!to_utf8(reference_path, reference->line[id], plural_text, plural, sizeof plural))
        return;
    for (int k = 0; k < forms; k++) {
        form_texts[k] = "";
        unsigned form = id + (unsigned)k;
        if (translation && translation->line[form]) {
            if (!to_utf8(translation_path, translation->line[form], translation->text[form], texts[k], sizeof texts[k]))
                return;
            form_texts[k] = texts[k];
        }
    }
    put_entry(out, reference, reference_path, id, singular, "", NULL, plural, form_texts, forms);
}

// A template (translation NULL) or a translation as a PO file.
static int write_po(FILE *out, const char *reference_path, const char *translation_path)
{
    static source_messages reference, translation;
    int failed = read_source(reference_path, &reference);
    if (translation_path)
        failed |= read_source(translation_path, &translation);
    if (failed) {
        errors++;
        return 1;
    }
    char project[128], created[64], revised[64], code[3] = "";
    project_of(reference_path, project, sizeof project);
    file_date(reference_path, created, sizeof created);
    if (translation_path) {
        file_date(translation_path, revised, sizeof revised);
        language_of(translation_path, code);
    }
    fputs("msgid \"\"\nmsgstr \"\"\n", out);
    fprintf(out, "\"Project-Id-Version: %s\\n\"\n", project);
    fprintf(out, "\"POT-Creation-Date: %s\\n\"\n", created);
    fprintf(out, "\"PO-Revision-Date: %s\\n\"\n", translation_path ? revised : "YEAR-MO-DA HO:MI+ZONE");
    fputs("\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n", out);
    fputs("\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n", out);
    fprintf(out, "\"Language: %s\\n\"\n", code);
    fputs("\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n", out);
    fputs("\"Content-Transfer-Encoding: 8bit\\n\"\n", out);
    // The translation's plural rule is the Plural-Forms header, and no entry.
    bool plurals = false;
    for (unsigned i = 0; i < reference.count; i++)
        plurals |= reference.plural[reference.ids[i]];
    int forms = 2;
    const char *rule = translation_path && translation.line[NLS_PLURAL_RULE] ? translation.text[NLS_PLURAL_RULE] : NULL;
    if (rule && (rule[strcspn(rule, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12"
                                      "\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f")] ||
                 nls_plural_rule(rule, 1, &forms) < 0)) {
        report(stderr, "%s:%u: error: the plural rule does not parse, or holds a control character\n", translation_path,
               translation.line[NLS_PLURAL_RULE]);
        errors++;
        rule = NULL;
    }
    // A template has the reference's two defaults, and the rule that goes with them.
    if (rule)
        fprintf(out, "\"Plural-Forms: %s\\n\"\n", rule);
    else if (plurals && !translation_path)
        fputs("\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n", out);
    else if (plurals)
        fputs("\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n", out);

    static char msgid[FIELD_SIZE * 4], msgstr[FIELD_SIZE * 4];
    static unsigned char done[IDS];
    memset(done, 0, sizeof done);
    if (!translation_path) {
        for (unsigned i = 0; i < reference.count; i++) {
            unsigned id = reference.ids[i];
            unsigned owner = plural_owner(&reference, id);
            if (owner != IDS) {
                if (!done[owner])
                    put_plural(out, &reference, reference_path, NULL, NULL, owner, 2);
                done[owner] = 1;
            } else if (id != NLS_PLURAL_RULE &&
                       to_utf8(reference_path, reference.line[id], reference.text[id], msgid, sizeof msgid)) {
                put_entry(out, &reference, reference_path, id, msgid, "", NULL);
            }
        }
    } else {
        // The translation's messages in its own order, so that the way back
        // compiles to the same block; then the reference's it lacks, empty.
        for (unsigned i = 0; i < translation.count; i++) {
            unsigned id = translation.ids[i];
            if (id == NLS_PLURAL_RULE)
                continue;
            unsigned owner = plural_owner(&reference, id);
            if (owner != IDS) {
                if (!done[owner])
                    put_plural(out, &reference, reference_path, &translation, translation_path, owner, forms);
                done[owner] = 1;
                continue;
            }
            bool known = reference.line[id] != 0;
            const char *text = known ? reference.text[id] : translation.text[id];
            unsigned line = known ? reference.line[id] : translation.line[id];
            if (to_utf8(known ? reference_path : translation_path, line, text, msgid, sizeof msgid) &&
                to_utf8(translation_path, translation.line[id], translation.text[id], msgstr, sizeof msgstr))
                put_entry(out, &reference, reference_path, id, msgid, msgstr,
                          known ? NULL : "not in the reference: its own text stands for the original");
        }
        for (unsigned i = 0; i < reference.count; i++) {
            unsigned id = reference.ids[i];
            unsigned owner = plural_owner(&reference, id);
            if (owner != IDS) {
                if (!done[owner])
                    put_plural(out, &reference, reference_path, &translation, translation_path, owner, forms);
                done[owner] = 1;
            } else if (id != NLS_PLURAL_RULE && !translation.line[id] &&
                       to_utf8(reference_path, reference.line[id], reference.text[id], msgid, sizeof msgid)) {
                put_entry(out, &reference, reference_path, id, msgid, "", NULL);
            }
        }
        if (translation.repeats)
            report(stderr, "%s: %u repeated messages left out (only the first of an id is used)\n", translation_path,
                    translation.repeats);
    }
    free_source(&reference);
    if (translation_path)
        free_source(&translation);
    return errors ? 1 : 0;
}

// --- PO to message source ------------------------------------------------------

struct po_entry {
    unsigned line;  // where it starts
    bool fuzzy, obsolete, plural, has_context;
    unsigned seen;  // the keywords met so far, a bit each (msgstr[k]: bit 4 + k)
    char context[FIELD_SIZE], msgid[FIELD_SIZE], msgstr[FIELD_SIZE], msgid_plural[FIELD_SIZE];
    size_t context_length, msgid_length, msgstr_length, msgid_plural_length;
    char forms[NLS_PLURAL_FORMS_MAX][FIELD_SIZE];  // msgstr[k]
    size_t form_length[NLS_PLURAL_FORMS_MAX];
    int form_count;
};

static void clear_entry(po_entry *e)
{
    e->line = 0;
    e->fuzzy = e->obsolete = e->plural = e->has_context = false;
    e->seen = 0;
    e->context[0] = e->msgid[0] = e->msgstr[0] = e->msgid_plural[0] = 0;
    e->context_length = e->msgid_length = e->msgstr_length = e->msgid_plural_length = 0;
    for (int k = 0; k < NLS_PLURAL_FORMS_MAX; k++)
        e->forms[k][0] = 0, e->form_length[k] = 0;
    e->form_count = 0;
}

struct import_counts {
    unsigned messages, fuzzy, untranslated;
};

static unsigned char written[IDS];

// One text as the source line of message id; 0, or 1 after an error.
static int write_message(const char *po, unsigned line, unsigned id, const char *utf8, size_t length, FILE *out)
{
    static char bytes[FIELD_SIZE], text[SOURCE_LINE_SIZE * 2];
    if (convert("UTF-8", charset, utf8, length, bytes, sizeof bytes) != 0) {
        report(stderr, "%s:%u: error: the translation is not valid UTF-8, or has a character %s cannot hold\n", po,
                line, charset);
        errors++;
        return 1;
    }
    if (strlen(bytes) > SOURCE_TEXT_LIMIT) {
        // This one message is left out; the rest of the file is written.
        report(stderr, "%s:%u: error: message %u,%u: the translation is %u bytes in %s, more than the %d a message "
               "holds: left out\n", po, line, NLS_SET(id), NLS_NUMBER(id), (unsigned)strlen(bytes), charset,
               SOURCE_TEXT_LIMIT);
        left_out++;
        return 1;
    }
    char prefix[16];
    int prefix_length = snprintf(prefix, sizeof prefix, "%u,%u:", NLS_SET(id), NLS_NUMBER(id));
    int text_length = encode_source_text(bytes, text, sizeof text);
    if (text_length < 0 || prefix_length + text_length > SOURCE_LINE_LIMIT) {
        report(stderr, "%s:%u: error: the translation's source line would be longer than the %d characters the "
                        "compiler reads in one piece\n",
                po, line, SOURCE_LINE_LIMIT);
        errors++;
        return 1;
    }
    written[id] = 1;
    fprintf(out, "%s%s\n", prefix, text);
    return 0;
}

// The forms the PO file's Plural-Forms header gives (nplurals), once it is read.
static int header_forms;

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

// The header entry: its Plural-Forms becomes the plural rule, message 255,255.
static void import_header(const char *po, const po_entry *e, FILE *out)
{
    const char *field = strstr(e->msgstr, "Plural-Forms:");
    if (!field)
        return;
    field += strlen("Plural-Forms:");
    field += strspn(field, " \t");
    char rule[FIELD_SIZE];
    size_t length = strcspn(field, "\n");
    snprintf(rule, sizeof rule, "%.*s", (int)length, field);
    if (!strncmp(rule, "nplurals=INTEGER", 16))
        return;  // a template's placeholder
    int forms;
    if (nls_plural_rule(rule, 1, &forms) < 0) {
        report(stderr, "%s:%u: error: the Plural-Forms header does not parse\n", po, e->line);
        errors++;
        return;
    }
    header_forms = forms;
    // A rule longer than a message holds goes without its blanks, where that
    // makes it fit and it still picks the same forms.
    char compact[FIELD_SIZE];
    if (length > SOURCE_TEXT_LIMIT) {
        if (!compact_plural_rule(rule, compact, sizeof compact) || strlen(compact) > SOURCE_TEXT_LIMIT) {
            report(stderr, "%s:%u: error: the Plural-Forms rule is %u bytes, more than the %d a message holds, even "
                   "without its blanks\n", po, e->line, (unsigned)length, SOURCE_TEXT_LIMIT);
            errors++;
            return;
        }
        report(stderr, "%s:%u: note: the Plural-Forms rule of %u bytes is kept without its blanks, in %u\n", po,
               e->line, (unsigned)length, (unsigned)strlen(compact));
        snprintf(rule, sizeof rule, "%s", compact);
        length = strlen(rule);
    }
    write_message(po, e->line, NLS_PLURAL_RULE, rule, length, out);
}

// Warns when the program would not use the translation of id: its
// conversions are not those of the default (the msgid), as nls_format checks.
static void check_conversions(const char *po, unsigned line, unsigned id, const char *msgid, const char *msgstr)
{
    bool numbered;
    if (nls_conversions_match(msgstr, msgid, &numbered))
        return;
    report(stderr, "%s:%u: warning: message %u,%u: the translation's conversions are not the msgid's: the program "
           "shows its default\n", po, line, NLS_SET(id), NLS_NUMBER(id));
}

// One entry as source lines, or its reason for being left out.
static void import_entry(const char *po, const po_entry *e, FILE *out, import_counts *counts)
{
    if (e->obsolete)
        return;  // an entry msgmerge has retired
    if (!e->has_context && e->msgid_length == 0) {
        import_header(po, e, out);
        return;
    }
    unsigned set, number;
    char tail;
    if (!e->has_context || sscanf(e->context, "%u,%u%c", &set, &number, &tail) != 2 || set > 255 || number > 255) {
        report(stderr, "%s:%u: error: the msgctxt must be the message's \"set,number\"\n", po, e->line);
        errors++;
        return;
    }
    unsigned id = set * 256 + number;
    if (e->fuzzy) {
        counts->fuzzy++;
        return;
    }
    if (e->plural) {
        // Form k is message id + k: within the set, at most six.
        if (e->form_count > NLS_PLURAL_FORMS_MAX || number + (unsigned)e->form_count - 1 > 255) {
            report(stderr, "%s:%u: error: %d plural forms from %u,%u run past message number 255\n", po, e->line,
                    e->form_count, set, number);
            errors++;
            return;
        }
        bool any = false;
        for (int k = 0; k < e->form_count; k++)
            if (e->form_length[k] && !written[id + (unsigned)k]) {
                any = true;
                check_conversions(po, e->line, id + (unsigned)k, e->msgid, e->forms[k]);
                write_message(po, e->line, id + (unsigned)k, e->forms[k], e->form_length[k], out);
            }
        if (any)
            counts->messages++;
        else
            counts->untranslated++;
        return;
    }
    if (e->msgstr_length == 0) {
        counts->untranslated++;
        return;
    }
    if (written[id]) {
        report(stderr, "%s:%u: warning: message %u,%u given again: left out\n", po, e->line, set, number);
        return;
    }
    check_conversions(po, e->line, id, e->msgid, e->msgstr);
    if (write_message(po, e->line, id, e->msgstr, e->msgstr_length, out) == 0)
        counts->messages++;
}

static int read_po(const char *po, FILE *out)
{
    FILE *in = fopen(po, "r");
    if (!in) {
        report(stderr, "%s: error: can't open because<%s>\n", po, strerror(errno));
        return 1;
    }
    memset(written, 0, sizeof written);
    header_forms = 0;
    left_out = 0;
    static po_entry e;
    clear_entry(&e);
    import_counts counts = {0, 0, 0};
    char *field = NULL;  // the string that continuation lines add to
    size_t *length = NULL;
    bool in_entry = false, has_msgstr = false;
    static char line[FIELD_SIZE * 2];
    fprintf(out, "# From %s by morvelc-po: fuzzy and untranslated entries are left out\n", po);
    for (unsigned number = 1;; number++) {
        bool end = !fgets(line, sizeof line, in);
        if (!end && !strchr(line, '\n') && !feof(in)) {
            report(stderr, "%s:%u: error: line too long\n", po, number);
            errors++;
            break;
        }
        // The file says it is UTF-8 (what the converter writes and reads): every line, comments too.
        if (!end && !valid_utf8((const unsigned char *)line, strlen(line))) {
            report(stderr, "%s:%u: error: a byte that is not valid UTF-8\n", po, number);
            errors++;
            continue;
        }
        const char *p = end ? "" : line + strspn(line, " \t");
        bool blank = end || *p == '\n' || *p == '\r' || *p == 0;
        bool begins = *p == '#' || !strncmp(p, "msgctxt", 7) || (!strncmp(p, "msgid", 5) && strncmp(p, "msgid_plural", 12));
        // An entry ends at a blank line, at the end, or where the next one begins after its msgstr.
        if (in_entry && (blank || (begins && has_msgstr))) {
            import_entry(po, &e, out, &counts);
            clear_entry(&e);
            field = NULL;
            in_entry = has_msgstr = false;
        }
        if (end)
            break;
        if (blank)
            continue;
        if (!in_entry) {
            in_entry = true;
            e.line = number;
        }
        if (!strncmp(p, "#~", 2)) {
            e.obsolete = true;
            continue;
        }
        if (!strncmp(p, "#,", 2)) {
            if (strstr(p, "fuzzy"))
                e.fuzzy = true;
            continue;
        }
        if (*p == '#')
            continue;
        const char *quote;
        // Each keyword once in an entry: a second one is an error, not more text.
        const char *keyword = NULL;
        unsigned bit = 0;
        if (!strncmp(p, "msgctxt ", 8)) {
            field = e.context, length = &e.context_length, e.has_context = true, quote = p + 8;
            keyword = "msgctxt", bit = 1;
        } else if (!strncmp(p, "msgid_plural ", 13)) {
            e.plural = true, field = e.msgid_plural, length = &e.msgid_plural_length, quote = p + 13;
            keyword = "msgid_plural", bit = 4;
        } else if (!strncmp(p, "msgid ", 6)) {
            field = e.msgid, length = &e.msgid_length, quote = p + 6;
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
                errors++;
            } else if (k >= NLS_PLURAL_FORMS_MAX || (header_forms && k >= (unsigned long)header_forms)) {
                report(stderr, "%s:%u: error: msgstr[%lu]: more plural forms than %d\n", po, number, k,
                       header_forms ? header_forms : NLS_PLURAL_FORMS_MAX);
                errors++;
            } else {
                bit = 16u << k;
                field = e.forms[k], length = &e.form_length[k];
                if ((int)k + 1 > e.form_count)
                    e.form_count = (int)k + 1;
            }
        } else if (!strncmp(p, "msgstr ", 7)) {
            field = e.msgstr, length = &e.msgstr_length, has_msgstr = true, quote = p + 7;
            keyword = "msgstr", bit = 8;
        } else if (*p == '"') {
            quote = p;
        } else {
            report(stderr, "%s:%u: error: not a line of a PO file\n", po, number);
            errors++;
            continue;
        }
        if (bit && (e.seen & bit)) {
            report(stderr, "%s:%u: error: a second %s in one entry\n", po, number, keyword);
            errors++;
            field = NULL;
        }
        e.seen |= bit;
        quote += strspn(quote, " \t");
        static char ignored[FIELD_SIZE];
        size_t ignored_length = 0;
        if (*quote != '"' ||
            append_po_string(quote + 1, field ? field : ignored, field ? length : &ignored_length) != 0) {
            report(stderr, "%s:%u: error: a malformed or too long string (no quotes, a NUL, an unknown escape)\n", po,
                    number);
            errors++;
        }
    }
    fclose(in);
    report(stderr, "%s: %u messages; left out: %u fuzzy, %u untranslated\n", po, counts.messages, counts.fuzzy,
            counts.untranslated);
    // Errors that leave a message out still let the rest be written (2).
    return errors ? 1 : left_out ? 2 : 0;
}

// --- driver --------------------------------------------------------------------

static const char usage_text[] =
    "Usage: morvelc-po [OPTION]... template REFERENCE\n"
    "  or:  morvelc-po [OPTION]... export REFERENCE TRANSLATION\n"
    "  or:  morvelc-po [OPTION]... import PO-FILE\n"
    "Convert message sources to PO files for translators, and PO files back.\n"
    "\n"
    "  template         a PO template of the REFERENCE source's messages\n"
    "  export           the TRANSLATION source as a PO file, checked against the\n"
    "                   REFERENCE (its texts are each entry's msgid)\n"
    "  import           a PO file as a message source; fuzzy and untranslated\n"
    "                   entries are left out (the program shows its default)\n"
    "\n"
    "  -o, --output FILE  write to FILE instead of standard output\n"
    "  --charset CS     the message sources' character set (default UTF-8; any\n"
    "                   the C library's iconv knows, CP850 say); PO files are UTF-8\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0, 1 when an error was found (nothing is written), 2 for wrong usage.\n";

static int usage_error(const char *what)
{
    report(stderr, "morvelc-po: %s\nTry 'morvelc-po --help' for more information.\n", what);
    return 2;
}

int main(int argc, char **argv)
{
    const char *output = NULL;
    // Options may stand anywhere, as in the GNU tools; "--" ends them.
    const char *operands[4];
    int count = 0;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char *option = argv[i];
        if (!options || option[0] != '-' || !option[1]) {
            if (count == 4)
                return usage_error("too many operands");
            operands[count++] = option;
            continue;
        }
        if (!strcmp(option, "--")) {
            options = false;
            continue;
        }
        if (!strcmp(option, "--help")) {
            fputs(usage_text, stdout);
            return 0;
        }
        if (!strcmp(option, "--version")) {
            printf("morvelc-po (MORVELC) 1.0\n");
            return 0;
        }
        if (strcmp(option, "-o") && strcmp(option, "--output") && strcmp(option, "--charset")) {
            static char what[300];
            snprintf(what, sizeof what, "unrecognized option '%.200s'", option);
            return usage_error(what);
        }
        if (i + 1 >= argc) {
            static char what[300];
            snprintf(what, sizeof what, "option '%.200s' requires an argument", option);
            return usage_error(what);
        }
        if (!strcmp(option, "--charset"))
            charset = argv[++i];
        else
            output = argv[++i];
    }
    if (count == 0)
        return usage_error("no command given");
    const char *command = operands[0];
    if (!((!strcmp(command, "template") && count == 2) || (!strcmp(command, "export") && count == 3) ||
          (!strcmp(command, "import") && count == 2)))
        return usage_error("give template REFERENCE, export REFERENCE TRANSLATION or import PO-FILE");
    iconv_t probe = iconv_open("UTF-8", charset);
    if (probe == (iconv_t)-1)
        return usage_error("the C library knows no such character set");
    iconv_close(probe);

    // Written beside the output and renamed over it only when all went well.
    output_file file;
    FILE *out = stdout;
    if (output) {
        out = output_open(&file, output);
        if (!out) {
            report(stderr, "%s: error: can't write because<%s>\n", output, strerror(errno));
            return 1;
        }
    }
    int failed;
    if (!strcmp(command, "import"))
        failed = read_po(operands[1], out);
    else
        failed = write_po(out, operands[1], !strcmp(command, "export") ? operands[2] : NULL);
    if (output) {
        if (output_close(&file, failed == 1) != 0) {
            if (failed != 1)
                report(stderr, "%s: error: can't write\n", output);
            return 1;
        }
    } else if (fflush(stdout) != 0) {
        return 1;
    }
    return failed ? 1 : 0;
}
