// morvelc-po template and export: message sources to a PO file.
#include "../common/marks.h"
#include "po.h"
#include "../common/names.h"
#include "../common/shown.h"

#include "../../host/host.h"
#include "../../catalogue/nls_plural.h"
#include "../../catalogue/nls_format.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// --- PO strings ---------------------------------------------------------------

// The bytes of a PO string between its quotes, escaped as the gettext tools
// escape them; with split, a new quoted line (behind prefix) after each
// newline but the last.
static void put_po_bytes(FILE *out, const char *text, size_t length, bool split, const char *prefix)
{
    for (const unsigned char *p = (const unsigned char *)text, *end = p + length; p < end; p++) {
        unsigned char c = *p;
        switch (c) {
        case '"': fputs("\\\"", out); break;
        case '\\': fputs("\\\\", out); break;
        case '\n':
            fputs("\\n", out);
            if (split && p + 1 < end)
                fprintf(out, "\"\n%s\"", prefix);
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
}

// Writes text as the lines of a PO string after keyword: split behind each
// newline, as the gettext tools write them; each line begins with prefix
// ("#| " for a previous msgid).
static void put_po_string(FILE *out, const char *keyword, const char *text, const char *prefix = "")
{
    fprintf(out, "%s%s ", prefix, keyword);
    const char *newline = strchr(text, '\n');
    bool split = newline && newline[1];
    if (split)
        fprintf(out, "\"\"\n%s", prefix);
    fputc('"', out);
    put_po_bytes(out, text, strlen(text), split, prefix);
    fputs("\"\n", out);
}

// The language code of a source's name ("de" of "NLS/PROG.DE"), or "".
// The Language header: the source's whole language ("de", "pt_BR", "fil"),
// from its "# @language" mark or its name; "" when neither gives one.
static void language_of(const char *path, char code[16])
{
    source_language language;
    if (language_of_source(path, &language, NULL) != 0) {
        code[0] = 0;
        return;
    }
    snprintf(code, 16, "%s", language.name);
    if (!language.tag)
        for (int i = 0; i < 2; i++)
            code[i] = code[i] >= 'A' && code[i] <= 'Z' ? (char)(code[i] - 'A' + 'a') : code[i];
}

// The file's time, as PO headers write dates (reproducible: the same file gives the same date).
static void file_date(const char *path, char *out, size_t size)
{
    int64_t when = 0;
    if (host_file_time(path, &when) != 0)
        when = 0;
    const char *epoch = getenv("SOURCE_DATE_EPOCH");
    if (epoch && *epoch)
        when = (int64_t)strtoll(epoch, NULL, 10);
    // The days since 1970 as a date of the proleptic Gregorian calendar,
    // counted in eras of 400 years from 0000-03-01.
    int64_t days = when >= 0 ? when / 86400 : -((-when + 86399) / 86400), seconds = when - days * 86400;
    int64_t z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t day_of_era = z - era * 146097;
    int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    int64_t month_index = (5 * day_of_year + 2) / 153;
    int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1, month = month_index < 10 ? month_index + 3 : month_index - 9;
    int64_t year = year_of_era + era * 400 + (month <= 2);
    char date[64];
    snprintf(date, sizeof date, "%04lld-%02u-%02u %02u:%02u+0000", (long long)year, (unsigned)month % 100u,
             (unsigned)day % 100u, (unsigned)(seconds / 3600) % 100u, (unsigned)(seconds / 60 % 60) % 100u);
    snprintf(out, size, "%s", date);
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
static const char *to_utf8(po_run *run, const char *path, unsigned line, const char *text, char *out, size_t size)
{
    if (host_convert(run->sources_charset, "UTF-8", text, strlen(text), out, size) != 0) {
        report(stderr, "%s:%u: error: a byte that is not valid %s\n", path, line, run->sources_charset);
        run->errors++;
        return NULL;
    }
    return out;
}

// Lines import kept of a PO file (in the sources' character set), above
// the message at line (0: none), in UTF-8; NULL after reporting.
static const char *kept_utf8(po_run *run, const char *path, unsigned line, const char *kept, char *out, size_t size)
{
    if (host_convert(run->sources_charset, "UTF-8", kept, strlen(kept), out, size) != 0) {
        if (line)
            report(stderr, "%s:%u: error: a line kept of the PO file is not valid %s, or too long\n", path, line,
                   run->sources_charset);
        else
            report(stderr, "%s: error: a line kept of the PO file is not valid %s, or too long\n", path, run->sources_charset);
        run->errors++;
        return NULL;
    }
    return out;
}

// One entry; for a plural message msgid_plural is its plural default and
// forms (count of them) its translations, msgstr unused.
// A translation made from another reference text than today's: fuzzy,
// with the text it was made from as the previous msgid (or a note).
struct staleness {
    bool stale;
    const char *previous;  // UTF-8, or NULL
    bool kept_fuzzy;       // fuzzy in the PO file it came from: no note of why
    const char *previous_lines = NULL;  // its "#|" lines as they were (msgctxt, msgid, msgid_plural), or NULL
};

// Why the check refuses a translation of a message (both in the sources'
// character set), in import's words; NULL when it takes it.
static const char *refused_by_check(const char *translation, const char *text, bool plain)
{
    nls_judgement judged;
    nls_judge(translation, text, &judged, plain);
    if (judged.takes != 0 || judged.kind == nls_text_kind::refused)
        return NULL;
    return judged.kind == nls_text_kind::plain
               ? "the msgid is plain text, no printf format, and the translation takes arguments"
               : "the translation's conversions are not the msgid's";
}

// Whether a text is a printf format with a conversion in it.
static bool takes_conversions(const char *text)
{
    nls_format_parse parse;
    nls_parse_format(text, &parse);
    return nls_kind_of(&parse) == nls_text_kind::format && (parse.count > 0 || parse.errno_text);
}

static void put_entry(po_run *run, FILE *out, const source_messages *reference, const char *reference_path, unsigned id,
                      const char *msgid, const char *msgstr, const char *note, const char *msgid_plural = NULL,
                      const char *const *forms = NULL, int count = 0, staleness stale = {false, NULL, false},
                      const char *translator_comments = NULL)
{
    // The msgctxt is the message's set,number, or the gettext context its
    // "# @context" mark keeps (import --reference finds it by that and its msgid).
    static char context[FIELD_SIZE * 4];
    const char *kept = reference->line[id] ? reference->context[id] : NULL;
    unsigned s, n;
    if (!kept) {
        snprintf(context, sizeof context, "%u,%u", NLS_SET(id), NLS_NUMBER(id));
    } else if (parse_po_id(kept, &s, &n)) {
        report(stderr, "%s:%u: error: the context \"%s\" reads as a set,number: a PO file could not tell them apart\n",
               reference_path, reference->line[id], kept);
        run->errors++;
        return;
    } else if (!to_utf8(run, reference_path, reference->line[id], kept, context, sizeof context)) {
        return;
    }
    const char *comments = reference->line[id] ? reference->comments[id] : NULL;
    char converted[COMMENTS_SIZE * 2];
    if (comments && *comments) {
        // Comments too are text of the PO file, which says UTF-8.
        if (host_convert(run->sources_charset, "UTF-8", comments, strlen(comments), converted, sizeof converted) == 0) {
            comments = converted;
        } else {
            report(stderr, "%s:%u: error: a comment above this message has a byte that is not valid %s\n",
                   reference_path, reference->line[id], run->sources_charset);
            run->errors++;
            comments = NULL;
        }
    }
    fputc('\n', out);
    if (translator_comments)
        fputs(translator_comments, out);
    for (const char *c = comments; c && *c;) {
        const char *end = strchr(c, '\n');
        fprintf(out, "#. %.*s\n", (int)(end - c), c);
        c = end + 1;
    }
    if (note)
        fprintf(out, "#. %s\n", note);
    if (stale.stale && !stale.previous && !stale.kept_fuzzy)
        fputs("#. the default changed since this was translated\n", out);
    if (run->template_mode)
        fprintf(out, "#. a translation holds at most %d bytes (in the program's character set)\n", SOURCE_LONG_TEXT_LIMIT);
    static shown_name name;
    if (reference->line[id])
        fprintf(out, "#: %s:%u\n", shown(reference_path, &name), reference->line[id]);
    // c-format where the text is one (a conversion in it, as xgettext flags
    // it), no-c-format where the reference says it is plain text, else none.
    const char *format = reference->line[id] && reference->plain[id] ? "no-c-format"
                         : takes_conversions(msgid) || (msgid_plural && takes_conversions(msgid_plural)) ? "c-format"
                                                                                                         : NULL;
    if (stale.stale || format)
        fprintf(out, "#, %s%s%s\n", stale.stale ? "fuzzy" : "", stale.stale && format ? ", " : "", format ? format : "");
    if (stale.previous_lines)
        fputs(stale.previous_lines, out);
    else if (stale.previous)
        put_po_string(out, "msgid", stale.previous, "#| ");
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
    // The forms of the message at id - k, when k of them reach id within its set.
    for (unsigned k = 0; k < NLS_PLURAL_FORMS_MAX && k <= NLS_NUMBER(id); k++)
        if (reference->line[id - k] && reference->plural[id - k])
            return id - k;
    return IDS;
}

// A plural message of the reference as an entry, with the translation's forms
// (translation NULL: a template's two empty ones).
// Whether the translation of id was made from another reference text than
// today's (its mark says so), and the text it was made from, in UTF-8.
static staleness staleness_of(po_run *run, const source_messages *reference, const source_messages *translation,
                              const char *translation_path, unsigned id, bool plural)
{
    staleness found = {false, NULL, false};
    if (!translation || !translation->line[id] || !translation->marked[id] || !reference->line[id])
        return found;
    uint32_t now = plural && reference->line[id + 1] ? from_hash_plural(reference->text[id], reference->text[id + 1])
                                                     : from_hash(reference->text[id]);
    if (translation->from[id] == now)
        return found;
    found.stale = true;
    static char escaped[SOURCE_LINE_SIZE], previous[FIELD_SIZE * 4];
    if (translation->from_text[id]) {
        snprintf(escaped, sizeof escaped, "%s", translation->from_text[id]);
        unescape_text(escaped);
        if (host_convert(run->sources_charset, "UTF-8", escaped, strlen(escaped), previous, sizeof previous) == 0)
            found.previous = previous;
        else
            report(stderr, "%s:%u: warning: the mark above this message is not valid %s: no previous msgid\n",
                   translation_path, translation->line[id], run->sources_charset);
    }
    return found;
}

static void put_plural(po_run *run, FILE *out, const source_messages *reference, const char *reference_path,
                       const source_messages *translation, const char *translation_path, unsigned id, int forms)
{
    static char singular[FIELD_SIZE * 4], plural[FIELD_SIZE * 4], texts[NLS_PLURAL_FORMS_MAX][FIELD_SIZE * 4];
    const char *form_texts[NLS_PLURAL_FORMS_MAX];
    if (!to_utf8(run, reference_path, reference->line[id], reference->text[id], singular, sizeof singular))
        return;
    const char *plural_text = reference->line[id + 1] ? reference->text[id + 1] : reference->text[id];
    if (!to_utf8(run, reference_path, reference->line[id], plural_text, plural, sizeof plural))
        return;
    int given = 0;
    for (int k = 0; k < forms; k++) {
        form_texts[k] = "";
        unsigned form = id + (unsigned)k;
        if (translation && translation->line[form]) {
            if (!to_utf8(run, translation_path, translation->line[form], translation->text[form], texts[k], sizeof texts[k]))
                return;
            form_texts[k] = texts[k];
            given++;
        }
    }
    // The translator's comments import kept, converted where the text is.
    static char comments[COMMENTS_SIZE * 2];
    const char *kept = translation && translation->line[id] ? translation->po_lines[id] : NULL;
    if (kept && !kept_utf8(run, translation_path, translation->line[id], kept, comments, sizeof comments))
        return;
    // Some forms and not all (an old catalogue's singular, now form 0): the
    // translator's to finish, fuzzy (msgfmt -c refuses a plural half given).
    staleness stale = staleness_of(run, reference, translation, translation_path, id, true);
    if (given && given < forms)
        stale.stale = true;
    put_entry(run, out, reference, reference_path, id, singular, "", NULL, plural, form_texts, forms, stale,
              kept ? comments : NULL);
}

// --- what import kept of the PO file ---------------------------------------------

// The lines (each '\n'-ended) that chosen takes, into out: its size.
static size_t lines_where(const char *lines, bool (*chosen)(const char *line, size_t length), char *out, size_t size)
{
    size_t used = 0;
    out[0] = 0;
    for (const char *p = lines; *p;) {
        size_t length = strcspn(p, "\n");
        if (chosen(p, length) && used + length + 2 <= size) {
            memcpy(out + used, p, length);
            used += length;
            out[used++] = '\n';
            out[used] = 0;
        }
        p += length + (p[length] == '\n');
    }
    return used;
}


// A previous text of a fuzzy entry: "#| msgctxt", "#| msgid", their continuations.
static bool previous_text(const char *line, size_t) { return line[0] == '#' && line[1] == '|'; }

// An entry kept (UTF-8: an obsolete one's "#~" lines, a fuzzy one's own),
// read into e, its previous msgid ("#| msgid") into previous: false when it
// holds no msgid.
static bool parse_kept_entry(const char *lines, po_entry *e, char *previous = NULL)
{
    size_t previous_length = 0;
    if (previous)
        previous[0] = 0;
    e->fuzzy = false;
    e->has_context = e->plural = false;
    e->context_length = e->msgid_length = e->msgid_plural_length = e->msgstr_length = 0;
    e->context[0] = e->msgid[0] = e->msgid_plural[0] = e->msgstr[0] = 0;
    e->form_count = 0;
    for (int k = 0; k < NLS_PLURAL_FORMS_MAX; k++)
        e->forms[k][0] = 0, e->form_length[k] = 0;
    bool msgid = false, in_previous = false;
    char *field = NULL;
    size_t *length = NULL;
    static char line[FIELD_SIZE * 4];
    for (const char *p = lines; *p;) {
        size_t n = strcspn(p, "\n");
        snprintf(line, sizeof line, "%.*s", (int)n, p);
        p += n + (p[n] == '\n');
        if (!strncmp(line, "#,", 2) && strstr(line, "fuzzy"))
            e->fuzzy = true;
        if (!strncmp(line, "#|", 2) || !strncmp(line, "#~|", 3)) {
            // The previous msgid, and its continuation lines ("#| msgctxt" and the rest are skipped).
            const char *q = line + (line[1] == '|' ? 2 : 3);
            q += strspn(q, " \t");
            if (!strncmp(q, "msgid ", 6))
                in_previous = true, q += 6 + strspn(q + 6, " \t");
            else if (*q != '"')
                in_previous = false;
            if (in_previous && previous && *q == '"' && append_po_string(q + 1, previous, &previous_length) != 0)
                previous[0] = 0;
            field = NULL;
            continue;
        }
        in_previous = false;
        if (line[0] == '#' && line[1] != '~')
            continue;  // a comment
        const char *q = line + (line[0] == '#' ? 2 : 0);
        q += strspn(q, " \t");
        if (!strncmp(q, "msgctxt ", 8))
            field = e->context, length = &e->context_length, e->has_context = true, q += 8;
        else if (!strncmp(q, "msgid_plural ", 13))
            field = e->msgid_plural, length = &e->msgid_plural_length, e->plural = true, q += 13;
        else if (!strncmp(q, "msgid ", 6))
            field = e->msgid, length = &e->msgid_length, msgid = true, q += 6;
        else if (!strncmp(q, "msgstr ", 7))
            field = e->msgstr, length = &e->msgstr_length, q += 7;
        else if (!strncmp(q, "msgstr[", 7) && q[7] >= '0' && q[7] < '0' + NLS_PLURAL_FORMS_MAX && q[8] == ']') {
            int k = q[7] - '0';
            field = e->forms[k], length = &e->form_length[k], q += 9;
            if (k + 1 > e->form_count)
                e->form_count = k + 1;
        } else if (*q != '"')
            field = NULL;
        q += strspn(q, " \t");
        if (field && *q == '"' && append_po_string(q + 1, field, length) != 0)
            field = NULL;
    }
    return msgid;
}

// The obsolete entries a translation source keeps, by the key gettext finds
// an entry by ("context\x04msgid"), each written once: given back to life,
// or as it was at the end.
struct kept_entries {
    unsigned count;
    char **keys;
    bool *used;
};

static int kept_entries_read(po_run *run, const source_messages *translation, const char *path, kept_entries *kept)
{
    kept->count = translation->po_tail_count;
    kept->keys = (char **)calloc(kept->count + 1, sizeof *kept->keys);
    kept->used = (bool *)calloc(kept->count + 1, sizeof *kept->used);
    if (!kept->keys || !kept->used) {
        report(stderr, "%s: error: no memory for the obsolete entries it keeps\n", path);
        run->errors++;
        return 1;
    }
    static char utf8[FIELD_SIZE * 16];
    static po_entry e;
    for (unsigned i = 0; i < kept->count; i++)
        if (kept_utf8(run, path, 0, translation->po_tail[i], utf8, sizeof utf8) && parse_kept_entry(utf8, &e))
            kept->keys[i] = strdup(po_entry_key(&e));
    return 0;
}

static void kept_entries_free(kept_entries *kept)
{
    for (unsigned i = 0; i < kept->count; i++)
        free(kept->keys[i]);
    free(kept->keys);
    free(kept->used);
}

// The key of the reference's message id as its entry has it (its msgctxt,
// \x04, its msgid, in UTF-8), its msgid, and the length of its msgctxt.
static bool reference_key(po_run *run, const source_messages *reference, const char *reference_path, unsigned id,
                          char *msgid, size_t msgid_size, char *key, size_t key_size, size_t *context_length)
{
    static char context[FIELD_SIZE * 4];
    if (!to_utf8(run, reference_path, reference->line[id], reference->text[id], msgid, msgid_size))
        return false;
    if (reference->context[id]) {
        if (!to_utf8(run, reference_path, reference->line[id], reference->context[id], context, sizeof context))
            return false;
    } else {
        snprintf(context, sizeof context, "%u,%u", NLS_SET(id), NLS_NUMBER(id));
    }
    snprintf(key, key_size, "%s\x04%s", context, msgid);
    *context_length = strlen(context);
    return true;
}

// Whether an entry of the reference has the key: it is written as a live
// entry, and an obsolete one with its msgctxt and msgid would be a second.
static bool reference_has_key(po_run *run, const source_messages *reference, const char *reference_path, const char *key)
{
    static char msgid[FIELD_SIZE * 4], own[FIELD_SIZE * 8];
    size_t context_length;
    for (unsigned i = 0; i < reference->count; i++) {
        unsigned id = reference->ids[i];
        if (id != NLS_PLURAL_RULE && (id == 0 || !reference->plural[id - 1] || !reference->line[id - 1]) &&
            reference_key(run, reference, reference_path, id, msgid, sizeof msgid, own, sizeof own, &context_length) &&
            !strcmp(own, key))
            return true;
    }
    return false;
}

// The reference's message id, which the translation lacks, with what an
// obsolete entry kept for it: one with its msgctxt and msgid comes back
// translated, as msgmerge brings it back; one with its set,number but another
// msgid comes back fuzzy, that msgid its previous one. true when written.
static bool revive(po_run *run, FILE *out, const source_messages *reference, const char *reference_path,
                   const source_messages *translation, const char *translation_path, kept_entries *kept, unsigned id,
                   int forms)
{
    if (!kept->count)
        return false;
    static char msgid[FIELD_SIZE * 4], plural[FIELD_SIZE * 4], key[FIELD_SIZE * 8];
    bool is_plural = reference->plural[id];
    size_t context_length;
    if (!reference_key(run, reference, reference_path, id, msgid, sizeof msgid, key, sizeof key, &context_length))
        return false;
    if (is_plural && !to_utf8(run, reference_path, reference->line[id],
                              reference->line[id + 1] ? reference->text[id + 1] : reference->text[id], plural, sizeof plural))
        return false;
    unsigned found = kept->count;
    bool same = false;
    for (unsigned i = 0; i < kept->count && !same; i++) {
        if (kept->used[i] || !kept->keys[i])
            continue;
        // Its msgctxt and msgid, or (a message of no context of its own, as a
        // gettext file imported by msgid has it) its msgid alone.
        if (!strcmp(kept->keys[i], key) || (!reference->context[id] && !strcmp(kept->keys[i], msgid)))
            found = i, same = true;
        else if (found == kept->count && !reference->context[id] && !strncmp(kept->keys[i], key, context_length + 1))
            found = i;
    }
    if (found == kept->count)
        return false;
    static char utf8[FIELD_SIZE * 16], comments[COMMENTS_SIZE], previous[FIELD_SIZE];
    static po_entry e;
    if (!kept_utf8(run, translation_path, 0, translation->po_tail[found], utf8, sizeof utf8) ||
        !parse_kept_entry(utf8, &e, previous))
        return false;
    kept->used[found] = true;
    lines_where(utf8, po_translator_comment, comments, sizeof comments);
    // Fuzzy as it was in its PO file (with the previous msgid it had), or
    // fuzzy now, its own msgid the previous one.
    staleness stale = {!same || e.fuzzy, !same ? e.msgid : previous[0] ? previous : NULL, same && e.fuzzy};
    // A fuzzy entry kept gives its previous texts back as they were: context, msgid, plural.
    static char previous_lines[FIELD_SIZE * 4];
    if (same && e.fuzzy && lines_where(utf8, previous_text, previous_lines, sizeof previous_lines))
        stale.previous_lines = previous_lines;
    if (!is_plural) {
        put_entry(run, out, reference, reference_path, id, msgid, e.form_count ? e.forms[0] : e.msgstr, NULL, NULL, NULL,
                  0, stale, comments);
        return true;
    }
    const char *form_texts[NLS_PLURAL_FORMS_MAX];
    for (int k = 0; k < forms; k++)
        form_texts[k] = k < e.form_count ? e.forms[k] : k == 0 ? e.msgstr : "";
    put_entry(run, out, reference, reference_path, id, msgid, "", NULL, plural, form_texts, forms, stale, comments);
    return true;
}

// An entry kept that nothing brought back, as an obsolete one: its lines as
// they were, those of a fuzzy entry behind "#~" (as msgmerge retires one).
static void put_kept_obsolete(FILE *out, const char *lines)
{
    fputc('\n', out);
    // An entry is its msgid and a msgstr: one kept without its msgstr gets an empty one.
    bool msgstr = false, plural = false;
    for (const char *p = lines; *p;) {
        size_t length = strcspn(p, "\n");
        const char *keyword = p + (p[0] == '#' && p[1] == '~' ? 2 + strspn(p + 2, " ") : 0);
        msgstr = msgstr || !strncmp(keyword, "msgstr", 6);
        plural = plural || !strncmp(keyword, "msgid_plural", 12);
        p += length + (p[length] == '\n');
    }
    for (const char *p = lines; *p;) {
        size_t length = strcspn(p, "\n");
        if (p[0] == '#' && p[1] == '|')
            fprintf(out, "#~%.*s\n", (int)length, p + 1);
        else if (p[0] != '#' && length)
            fprintf(out, "#~ %.*s\n", (int)length, p);
        else
            fprintf(out, "%.*s\n", (int)length, p);
        p += length + (p[length] == '\n');
    }
    if (!msgstr)
        fputs(plural ? "#~ msgstr[0] \"\"\n" : "#~ msgstr \"\"\n", out);
}

// A translation's message that the reference no longer has, as an obsolete
// entry (#~), as msgmerge writes one: the reference text it was made from
// (its mark's) as the msgid where the mark keeps it, else its own text.
static void put_obsolete(po_run *run, FILE *out, const source_messages *translation, const char *translation_path,
                         unsigned id)
{
    static char msgid[FIELD_SIZE * 4], msgstr[FIELD_SIZE * 4], escaped[SOURCE_LINE_SIZE], comments[COMMENTS_SIZE * 2];
    const char *original = translation->text[id];
    if (translation->marked[id] && translation->from_text[id]) {
        snprintf(escaped, sizeof escaped, "%s", translation->from_text[id]);
        unescape_text(escaped);
        original = escaped;
    }
    if (!to_utf8(run, translation_path, translation->line[id], original, msgid, sizeof msgid) ||
        !to_utf8(run, translation_path, translation->line[id], translation->text[id], msgstr, sizeof msgstr))
        return;
    fputc('\n', out);
    if (translation->po_lines[id] &&
        kept_utf8(run, translation_path, translation->line[id], translation->po_lines[id], comments, sizeof comments))
        fputs(comments, out);
    char context[16];
    snprintf(context, sizeof context, "%u,%u", NLS_SET(id), NLS_NUMBER(id));
    put_po_string(out, "msgctxt", context, "#~ ");
    put_po_string(out, "msgid", msgid, "#~ ");
    put_po_string(out, "msgstr", msgstr, "#~ ");
}

// One header field as a line of the header's msgstr.
static void put_header_field(FILE *out, const char *field, size_t length)
{
    fputc('"', out);
    put_po_bytes(out, field, length, false, "");
    fputs("\\n\"\n", out);
}

// The header import kept (comments, then fields, UTF-8) as it was, but for
// its charset (the file is UTF-8) and its Plural-Forms (the translation's rule).
static void put_kept_header(FILE *out, const char *head, const char *rule)
{
    for (const char *p = head; *p;) {
        size_t length = strcspn(p, "\n");
        if (*p == '#')
            fprintf(out, "%.*s\n", (int)length, p);
        p += length + (p[length] == '\n');
    }
    fputs("msgid \"\"\nmsgstr \"\"\n", out);
    bool content_type = false, plural_forms = false;
    for (const char *p = head; *p;) {
        size_t length = strcspn(p, "\n");
        if (*p != '#' && length) {
            if (!strncmp(p, "Content-Type:", 13)) {
                fputs("\"Content-Type: text/plain; charset=UTF-8\\n\"\n", out);
                content_type = true;
            } else if (!strncmp(p, "Plural-Forms:", 13) && rule) {
                fprintf(out, "\"Plural-Forms: %s\\n\"\n", rule);
                plural_forms = true;
            } else {
                put_header_field(out, p, length);
            }
        }
        p += length + (p[length] == '\n');
    }
    if (!content_type)
        fputs("\"Content-Type: text/plain; charset=UTF-8\\n\"\n", out);
    if (rule && !plural_forms)
        fprintf(out, "\"Plural-Forms: %s\\n\"\n", rule);
}

// A template (translation NULL) or a translation as a PO file.
// The header of the PO file: the one import kept, else one made here; *forms
// the translation's plural forms (2 where it has no rule).
static void put_po_header(po_run *run, FILE *out, source_messages *reference, const char *reference_path,
                          source_messages *translation, const char *translation_path, int *forms_out)
{
    char project[128], created[64], revised[64], code[16] = "";
    project_of(reference_path, project, sizeof project);
    file_date(reference_path, created, sizeof created);
    if (translation_path) {
        file_date(translation_path, revised, sizeof revised);
        language_of(translation_path, code);
    }
    // The translation's plural rule is the Plural-Forms header, and no entry.
    bool plurals = false;
    for (unsigned i = 0; i < reference->count; i++)
        plurals |= reference->plural[reference->ids[i]];
    int forms = 2;
    const char *rule = translation_path && translation->line[NLS_PLURAL_RULE] ? translation->text[NLS_PLURAL_RULE] : NULL;
    if (rule && (rule[strcspn(rule, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12"
                                      "\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f")] ||
                 nls_plural_rule(rule, 1, &forms) < 0)) {
        report(stderr, "%s:%u: error: the plural rule does not parse, or holds a control character\n", translation_path,
               translation->line[NLS_PLURAL_RULE]);
        run->errors++;
        rule = NULL;
    }
    // A header import kept comes back as it was; else one made here.
    static char head[FIELD_SIZE * 16];
    const char *kept_head = NULL;
    bool fields = false;
    for (const char *p = translation_path ? translation->po_head : NULL; p && *p; p += strcspn(p, "\n") + 1)
        fields |= *p != '#' && *p != '\n';
    if (fields)
        kept_head = kept_utf8(run, translation_path, 0, translation->po_head, head, sizeof head);
    if (kept_head) {
        put_kept_header(out, kept_head, rule);
    } else {
        fputs("msgid \"\"\nmsgstr \"\"\n", out);
        fprintf(out, "\"Project-Id-Version: %s\\n\"\n", project);
        fprintf(out, "\"POT-Creation-Date: %s\\n\"\n", created);
        fprintf(out, "\"PO-Revision-Date: %s\\n\"\n", translation_path ? revised : "YEAR-MO-DA HO:MI+ZONE");
        fputs("\"Last-Translator: FULL NAME <EMAIL@ADDRESS>\\n\"\n", out);
        fputs("\"Language-Team: LANGUAGE <LL@li.org>\\n\"\n", out);
        fprintf(out, "\"Language: %s\\n\"\n", code);
        fputs("\"MIME-Version: 1.0\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n", out);
        fputs("\"Content-Transfer-Encoding: 8bit\\n\"\n", out);
        // A template has gettext's placeholder, which a translator must fill in
        // (msgfmt -c and the import refuse it as it stands).
        if (rule)
            fprintf(out, "\"Plural-Forms: %s\\n\"\n", rule);
        else if (plurals && !translation_path)
            fputs("\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n", out);
        else if (plurals)
            fputs("\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n", out);
    }

    *forms_out = forms;
}

// What the export of one translation (or of a template) goes through.
struct export_pass {
    po_run *run;
    FILE *out;
    source_messages *reference, *translation;
    const char *reference_path, *translation_path;
    int forms;
    unsigned char *done;  // each plural message once
    kept_entries *kept;
};
static char msgid[FIELD_SIZE * 4], msgstr[FIELD_SIZE * 4], comments[COMMENTS_SIZE * 2];

// A template: every message of the reference, untranslated.
static void put_template_entries(export_pass *e)
{
    for (unsigned i = 0; i < e->reference->count; i++) {
        unsigned id = e->reference->ids[i];
        unsigned owner = plural_owner(e->reference, id);
        if (owner != IDS) {
            if (!e->done[owner])
                put_plural(e->run, e->out, e->reference, e->reference_path, NULL, NULL, owner, 2);
            e->done[owner] = 1;
        } else if (id != NLS_PLURAL_RULE &&
                   to_utf8(e->run, e->reference_path, e->reference->line[id], e->reference->text[id], msgid, sizeof msgid)) {
            put_entry(e->run, e->out, e->reference, e->reference_path, id, msgid, "", NULL);
        }
    }
}

// A translation's messages in its own order, so that the way back compiles
// to the same block.
static void put_translated_entries(export_pass *e)
{
    for (unsigned i = 0; i < e->translation->count; i++) {
        unsigned id = e->translation->ids[i];
        if (id == NLS_PLURAL_RULE)
            continue;
        unsigned owner = plural_owner(e->reference, id);
        if (owner != IDS) {
            if (!e->done[owner])
                put_plural(e->run, e->out, e->reference, e->reference_path, e->translation, e->translation_path, owner, e->forms);
            e->done[owner] = 1;
            continue;
        }
        if (!e->reference->line[id])
            continue;  // no longer the reference's: obsolete, at the end
        if (to_utf8(e->run, e->reference_path, e->reference->line[id], e->reference->text[id], msgid, sizeof msgid) &&
            to_utf8(e->run, e->translation_path, e->translation->line[id], e->translation->text[id], msgstr, sizeof msgstr) &&
            (!e->translation->po_lines[id] ||
             kept_utf8(e->run, e->translation_path, e->translation->line[id], e->translation->po_lines[id], comments, sizeof comments)))
        {
            // A translation the check refuses (the build leaves it out) goes to its
            // translator fuzzy, with a note that says why.
            staleness stale = staleness_of(e->run, e->reference, e->translation, e->translation_path, id, false);
            const char *kept_comments = e->translation->po_lines[id] ? comments : NULL;
            if (const char *why = refused_by_check(e->translation->text[id], e->reference->text[id], e->reference->plain[id])) {
                static char noted[COMMENTS_SIZE * 2 + 256];
                snprintf(noted, sizeof noted, "%s%s\n%s", PO_REFUSED_NOTE, why, kept_comments ? kept_comments : "");
                kept_comments = noted;
                stale.stale = stale.kept_fuzzy = true;
            }
            put_entry(e->run, e->out, e->reference, e->reference_path, id, msgid, msgstr, NULL, NULL, NULL, 0, stale,
                      kept_comments);
        }
    }
}

// The reference's messages the translation lacks: an entry import kept
// fuzzy or obsolete revived, else empty.
static void put_lacking_entries(export_pass *e)
{
    for (unsigned i = 0; i < e->reference->count; i++) {
        unsigned id = e->reference->ids[i];
        unsigned owner = plural_owner(e->reference, id);
        if (owner != IDS) {
            if (!e->done[owner] &&
                (e->translation->line[owner] ||
                 !revive(e->run, e->out, e->reference, e->reference_path, e->translation, e->translation_path, e->kept, owner, e->forms)))
                put_plural(e->run, e->out, e->reference, e->reference_path, e->translation, e->translation_path, owner, e->forms);
            e->done[owner] = 1;
        } else if (id != NLS_PLURAL_RULE && !e->translation->line[id] &&
                   !revive(e->run, e->out, e->reference, e->reference_path, e->translation, e->translation_path, e->kept, id, e->forms) &&
                   to_utf8(e->run, e->reference_path, e->reference->line[id], e->reference->text[id], msgid, sizeof msgid)) {
            put_entry(e->run, e->out, e->reference, e->reference_path, id, msgid, "", NULL);
        }
    }
}

// What the reference no longer has, as msgmerge keeps it: obsolete; the
// obsolete entries import kept; the repeats said.
static void put_obsolete_entries(export_pass *e)
{
    for (unsigned i = 0; i < e->translation->count; i++) {
        unsigned id = e->translation->ids[i];
        if (id != NLS_PLURAL_RULE && !e->reference->line[id] && plural_owner(e->reference, id) == IDS)
            put_obsolete(e->run, e->out, e->translation, e->translation_path, id);
    }
    static char utf8[FIELD_SIZE * 16];
    for (unsigned i = 0; i < e->kept->count; i++)
        if (!e->kept->used[i] && (!e->kept->keys[i] || !reference_has_key(e->run, e->reference, e->reference_path, e->kept->keys[i])) &&
            kept_utf8(e->run, e->translation_path, 0, e->translation->po_tail[i], utf8, sizeof utf8))
            put_kept_obsolete(e->out, utf8);
    if (e->translation->repeats)
        report(stderr, "%s: %u repeated messages left out (only the first of an id is used)\n", e->translation_path,
                e->translation->repeats);
}

int write_po(po_run *run, FILE *out, const char *reference_path, const char *translation_path)
{
    run->template_mode = !translation_path;
    static source_messages reference, translation;
    int failed = read_source(reference_path, &reference);
    if (translation_path)
        failed |= read_source(translation_path, &translation);
    if (failed) {
        run->errors++;
        return 1;
    }
    int forms = 2;
    put_po_header(run, out, &reference, reference_path, &translation, translation_path, &forms);
    static unsigned char done[IDS];
    kept_entries kept = {0, NULL, NULL};
    if (translation_path && kept_entries_read(run, &translation, translation_path, &kept) != 0)
        return 1;
    memset(done, 0, sizeof done);
    export_pass e = {run, out, &reference, &translation, reference_path, translation_path, forms, done, &kept};
    if (!translation_path) {
        put_template_entries(&e);
    } else {
        put_translated_entries(&e);
        put_lacking_entries(&e);
        put_obsolete_entries(&e);
    }
    kept_entries_free(&kept);
    free_source(&reference);
    if (translation_path)
        free_source(&translation);
    return run->errors ? 1 : 0;
}

