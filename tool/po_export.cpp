// morvelc-po template and export: message sources to a PO file.
#include "marks.h"
#include "po.h"
#include "shown.h"

#include "../host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// --- PO strings ---------------------------------------------------------------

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
    for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
        unsigned char c = *p;
        switch (c) {
        case '"': fputs("\\\"", out); break;
        case '\\': fputs("\\\\", out); break;
        case '\n':
            fputs("\\n", out);
            if (split && p[1])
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
    fputs("\"\n", out);
}

// The language code of a source's name ("de" of "NLS/PROG.DE"), or "".
static void language_of(const char *path, char code[3])
{
    if (!language_code(path, code)) {
        code[0] = 0;
        return;
    }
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
    if (host_convert(run->charset, "UTF-8", text, strlen(text), out, size) != 0) {
        report(stderr, "%s:%u: error: a byte that is not valid %s\n", path, line, run->charset);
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
};

static void put_entry(po_run *run, FILE *out, const source_messages *reference, const char *reference_path, unsigned id,
                      const char *msgid, const char *msgstr, const char *note, const char *msgid_plural = NULL,
                      const char *const *forms = NULL, int count = 0, staleness stale = {false, NULL})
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
        if (host_convert(run->charset, "UTF-8", comments, strlen(comments), converted, sizeof converted) == 0) {
            comments = converted;
        } else {
            report(stderr, "%s:%u: error: a comment above this message has a byte that is not valid %s\n",
                   reference_path, reference->line[id], run->charset);
            run->errors++;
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
    if (stale.stale && !stale.previous)
        fputs("#. the default changed since this was translated\n", out);
    if (run->template_mode)
        fprintf(out, "#. a translation holds at most %d bytes (in the program's character set)\n", SOURCE_TEXT_LIMIT);
    if (reference->line[id])
        fprintf(out, "#: %s:%u\n", reference_path, reference->line[id]);
    const char *format = reference->line[id] && reference->plain[id] ? "no-c-format" : "c-format";
    fprintf(out, stale.stale ? "#, fuzzy, %s\n" : "#, %s\n", format);
    if (stale.previous)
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
    staleness found = {false, NULL};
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
        if (host_convert(run->charset, "UTF-8", escaped, strlen(escaped), previous, sizeof previous) == 0)
            found.previous = previous;
        else
            report(stderr, "%s:%u: warning: the mark above this message is not valid %s: no previous msgid\n",
                   translation_path, translation->line[id], run->charset);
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
    for (int k = 0; k < forms; k++) {
        form_texts[k] = "";
        unsigned form = id + (unsigned)k;
        if (translation && translation->line[form]) {
            if (!to_utf8(run, translation_path, translation->line[form], translation->text[form], texts[k], sizeof texts[k]))
                return;
            form_texts[k] = texts[k];
        }
    }
    put_entry(run, out, reference, reference_path, id, singular, "", NULL, plural, form_texts, forms,
              staleness_of(run, reference, translation, translation_path, id, true));
}

// A template (translation NULL) or a translation as a PO file.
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
        run->errors++;
        rule = NULL;
    }
    // A template has gettext's placeholder, which a translator must fill in
    // (msgfmt -c and the import refuse it as it stands).
    if (rule)
        fprintf(out, "\"Plural-Forms: %s\\n\"\n", rule);
    else if (plurals && !translation_path)
        fputs("\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n", out);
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
                    put_plural(run, out, &reference, reference_path, NULL, NULL, owner, 2);
                done[owner] = 1;
            } else if (id != NLS_PLURAL_RULE &&
                       to_utf8(run, reference_path, reference.line[id], reference.text[id], msgid, sizeof msgid)) {
                put_entry(run, out, &reference, reference_path, id, msgid, "", NULL);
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
                    put_plural(run, out, &reference, reference_path, &translation, translation_path, owner, forms);
                done[owner] = 1;
                continue;
            }
            bool known = reference.line[id] != 0;
            const char *text = known ? reference.text[id] : translation.text[id];
            unsigned line = known ? reference.line[id] : translation.line[id];
            if (to_utf8(run, known ? reference_path : translation_path, line, text, msgid, sizeof msgid) &&
                to_utf8(run, translation_path, translation.line[id], translation.text[id], msgstr, sizeof msgstr))
                put_entry(run, out, &reference, reference_path, id, msgid, msgstr,
                          known ? NULL : "not in the reference: its own text stands for the original", NULL, NULL, 0,
                          staleness_of(run, &reference, &translation, translation_path, id, false));
        }
        for (unsigned i = 0; i < reference.count; i++) {
            unsigned id = reference.ids[i];
            unsigned owner = plural_owner(&reference, id);
            if (owner != IDS) {
                if (!done[owner])
                    put_plural(run, out, &reference, reference_path, &translation, translation_path, owner, forms);
                done[owner] = 1;
            } else if (id != NLS_PLURAL_RULE && !translation.line[id] &&
                       to_utf8(run, reference_path, reference.line[id], reference.text[id], msgid, sizeof msgid)) {
                put_entry(run, out, &reference, reference_path, id, msgid, "", NULL);
            }
        }
        if (translation.repeats)
            report(stderr, "%s: %u repeated messages left out (only the first of an id is used)\n", translation_path,
                    translation.repeats);
    }
    free_source(&reference);
    if (translation_path)
        free_source(&translation);
    return run->errors ? 1 : 0;
}

