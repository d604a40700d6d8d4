// morvelc-po import: a PO file to a message source.
#include "marks.h"
#include "plural_rules.h"
#include "po.h"
#include "shown.h"

#include "../host/host.h"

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

// --- PO to message source ------------------------------------------------------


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

struct import_counts {
    unsigned messages, fuzzy, untranslated;
    unsigned context_only;  // fuzzy only for a context the move gave them: taken as translated
};


// One text as the source line of message id; 0, or 1 after an error.
// One message line (mark, when not NULL, the "# @from" line above it).
static int write_message(po_run *run, const char *po, unsigned line, unsigned id, const char *utf8, size_t length, FILE *out,
                         const char *mark)
{
    static char bytes[FIELD_SIZE], text[SOURCE_ENCODED_SIZE];
    if (host_convert("UTF-8", run->charset, utf8, length, bytes, sizeof bytes) != 0) {
        report(stderr, "%s:%u: error: the translation is not valid UTF-8, or has a character %s cannot hold\n", po,
                line, run->charset);
        run->errors++;
        return 1;
    }
    if (strlen(bytes) > SOURCE_LONG_TEXT_LIMIT) {
        // This one message is left out; the rest of the file is written.
        report(stderr, "%s:%u: error: message %u,%u: the translation is %u bytes in %s, more than the %d a message "
               "holds: left out\n", po, line, NLS_SET(id), NLS_NUMBER(id), (unsigned)strlen(bytes), run->charset,
               SOURCE_LONG_TEXT_LIMIT);
        run->left_out++;
        run->refused_why = "the translation is longer than a message holds";
        return 1;
    }
    char prefix[16];
    int prefix_length = snprintf(prefix, sizeof prefix, "%u,%u:", NLS_SET(id), NLS_NUMBER(id));
    if (encode_source_text(bytes, strlen(bytes), SOURCE_LINE_CHARS - (size_t)prefix_length, text, sizeof text) < 0) {
        report(stderr, "%s:%u: error: the translation can't be written as source lines\n", po, line);
        run->errors++;
        return 1;
    }
    run->written[id] = 1;
    if (mark)
        fputs(mark, out);
    fprintf(out, "%s%s\n", prefix, text);
    return 0;
}

// The "# @from" mark of an entry: the hash of its msgid (and msgid_plural)
// in the sources' character set, and the msgid; NULL when they cannot be
// converted (nothing is known then).
static const char *mark_of_entry(po_run *run, const po_entry *e, bool plural_message)
{
    static char singular[FIELD_SIZE], plural[FIELD_SIZE], mark[600];
    if (host_convert("UTF-8", run->charset, e->msgid, e->msgid_length, singular, sizeof singular) != 0 ||
        (plural_message && host_convert("UTF-8", run->charset, e->msgid_plural, e->msgid_plural_length, plural, sizeof plural) != 0))
        return NULL;
    // A text that is no printf format says so to the checker: "# @text" above
    // it; the numbers a plural message is shown for, "# @range".
    size_t at = e->plain ? (size_t)snprintf(mark, sizeof mark, "# @text\n") : 0;
    if (plural_message && e->has_range)
        at += (size_t)snprintf(mark + at, sizeof mark - at, "# @range %lu..%lu\n", e->range_min, e->range_max);
    format_from_mark(plural_message ? from_hash_plural(singular, plural) : from_hash(singular), singular, mark + at,
                     sizeof mark - at);
    return mark;
}

// The forms the PO file's Plural-Forms header gives (nplurals), once it is read.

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
// One line of the PO file kept in the source, for export to give back:
// "# @po LINE", LINE in source escapes and in the sources' character set,
// split into "# @po+ " lines where it would pass 510 characters (so that
// no tail of it is ever read as a message). 0; 1 when the line is not kept
// (said); -1 when out is full (said): nothing of the line is kept.
static int keep_po_line(po_run *run, const char *po, unsigned line, const char *utf8, size_t length, char *out,
                        size_t size, size_t *used)
{
    static char bytes[FIELD_SIZE * 4], text[SOURCE_ENCODED_SIZE * 2];
    if (host_convert("UTF-8", run->charset, utf8, length, bytes, sizeof bytes) != 0) {
        report(stderr, "%s:%u: warning: a line has a character %s cannot hold: not kept\n", po, line, run->charset);
        return 1;
    }
    long encoded = encode_source_lines(bytes, strlen(bytes), SOURCE_LINE_CHARS - 6, "# @po+ ", text, sizeof text);
    int written = encoded < 0 ? -1 : snprintf(out + *used, size - *used, "# @po %s\n", text);
    if (written < 0 || (size_t)written >= size - *used) {
        report(stderr, "%s:%u: warning: too much to keep of this entry's comments: the rest left out\n", po, line);
        out[*used] = 0;  // never half a line
        return -1;
    }
    *used += (size_t)written;
    return 0;
}

// The "# @po" lines of text's lines ('\n'-ended) into out (size bytes).
static void keep_po_lines(po_run *run, const char *po, unsigned line, const char *text, char *out, size_t size)
{
    size_t used = 0;
    out[0] = 0;
    for (const char *p = text; *p;) {
        size_t length = strcspn(p, "\n");
        if (keep_po_line(run, po, line, p, length, out, size, &used) < 0)
            break;
        p += length + (p[length] == '\n');
    }
}

// A regional or three-letter language goes with the source, and
// morvelc-attach tags its block with it: the language gettext installs the
// file as (its name: pt_BR.po, fil.po), where the header's Language is that
// language too. A de.po whose header says de_DE stays plain German, as
// gettext serves it to every German user.
static void put_language_mark(po_run *run, const char *po, const po_entry *e, FILE *out)
{
    host_path_parts parts = host_split_path(po);
    const char *base = po + parts.drive + parts.directory;
    size_t stem = strlen(base) > 3 && !strcmp(base + strlen(base) - 3, ".po") ? strlen(base) - 3 : 0;
    unsigned char code[2], header_code[2];
    uint32_t tag, header_tag;
    const char *language = strstr(e->msgstr, "Language:");
    if (language && language != e->msgstr && language[-1] != '\n')
        language = NULL;  // "Language:" within another field's value
    size_t length = 0;
    if (language) {
        language += 9 + strspn(language + 9, " \t");
        length = strcspn(language, " \t\r\n");
    }
    // No Language, or an empty one, agrees with any name.
    bool agrees = !length || nls_parse_language(language, length, header_code, &header_tag) == 0;
    // Without a Language, a PO file's name that is no language of the
    // source's own name (out.po into PROG.DE) says nothing.
    source_language named;
    bool from_name = stem && nls_parse_language(base, stem, code, &tag) == 0 && tag;
    bool name_disagrees = from_name && !length && run->output && host_split_path(run->output).extension &&
                          language_of_name(run->output, "", &named, nullptr) == 0 && memcmp(named.code, code, 2) != 0;
    if (from_name && agrees && (!length || !memcmp(code, header_code, 2)) && !name_disagrees) {
        char name[16];
        nls_language_name((const char *)code, tag, name);
        if (name[0]) {
            fprintf(out, "# @language %s\n", name);
            snprintf(run->language_mark, sizeof run->language_mark, "%s", name);
        }
    }
}

static void import_header(po_run *run, const char *po, const po_entry *e, FILE *out)
{
    // The header's comments and fields, kept for the way back.
    static char kept[FIELD_SIZE * 8], fields[FIELD_SIZE + COMMENTS_SIZE + 2];
    snprintf(fields, sizeof fields, "%s%s%s", e->comments, e->msgstr,
             e->msgstr_length && e->msgstr[e->msgstr_length - 1] != '\n' ? "\n" : "");
    keep_po_lines(run, po, e->line, fields, kept, sizeof kept);
    fputs(kept, out);
    put_language_mark(run, po, e, out);
    fputc('\n', out);
    const char *field = strstr(e->msgstr, "Plural-Forms:");
    if (!field)
        return;
    field += strlen("Plural-Forms:");
    field += strspn(field, " \t");
    char rule[FIELD_SIZE];
    size_t length = strcspn(field, "\n");
    snprintf(rule, sizeof rule, "%.*s", (int)length, field);
    if (!strstr(rule, "nplurals=")) {
        // No rule at all, as gettext reads such a header: the English forms.
        report(stderr, "%s:%u: warning: the Plural-Forms header holds no rule (nplurals=...; plural=...;): left out, "
               "plural messages show their defaults\n", po, e->line);
        return;
    }
    if (!strncmp(rule, "nplurals=INTEGER", 16)) {
        report(stderr, "%s:%u: error: the Plural-Forms header is the template's placeholder: give your language's rule "
               "(English: nplurals=2; plural=(n != 1);)\n", po, e->line);
        run->errors++;
        return;
    }
    int forms;
    char why_text[160];
    if (const char *why = plural_rule_refused(rule, &forms, why_text, sizeof why_text)) {
        report(stderr, "%s:%u: error: the Plural-Forms rule %s\n", po, e->line, why);
        run->errors++;
        return;
    }
    run->header_forms = forms;
    snprintf(run->header_rule, sizeof run->header_rule, "%s", rule);
    // A rule longer than morvelc's own ATTACH keeps goes without its blanks,
    // where that makes it fit there and it still picks the same forms; else
    // it stays as it is, a text like any other.
    char compact[FIELD_SIZE];
    if (length > SOURCE_TEXT_LIMIT && compact_plural_rule(rule, compact, sizeof compact) &&
        strlen(compact) <= SOURCE_TEXT_LIMIT) {
        report(stderr, "%s:%u: note: the Plural-Forms rule of %u bytes is kept without its blanks, in %u\n", po,
               e->line, (unsigned)length, (unsigned)strlen(compact));
        snprintf(rule, sizeof rule, "%s", compact);
        length = strlen(rule);
    }
    write_message(run, po, e->line, NLS_PLURAL_RULE, rule, length, out, NULL);  // the rule is never marked
}

// The checks msgfmt -c makes of a translation against its msgid: the first
// and last newline the same; the same conversions, as the checker and the
// program judge them (nls_judge): a plural form against the msgid_plural,
// and one the rule gives seldom may leave out the last; a msgid that is no
// printf format (a strftime pattern "%b %e", "Use%", flagged or not) is
// plain text, and so must its translation be. What the program would refuse
// is refused here as the checker refuses it: an error in an entry flagged
// c-format (as msgfmt -c has it), else left out with a warning (msgfmt
// checks no other entry, and the program would show its default). Whether
// the translation is written.
static bool check_entry(po_run *run, const char *po, const po_entry *e, unsigned id, const char *msgid,
                        const char *against, const char *msgstr, int form)
{
    size_t mine = strlen(msgstr), theirs = strlen(msgid);
    if (mine && theirs && ((msgid[0] == '\n') != (msgstr[0] == '\n') || (msgid[theirs - 1] == '\n') != (msgstr[mine - 1] == '\n'))) {
        report(stderr, "%s:%u: error: message %u,%u: the msgid and the translation do not both begin and end with a "
               "newline\n", po, e->line, NLS_SET(id), NLS_NUMBER(id));
        run->errors++;
    }
    nls_judgement judged;
    nls_judge(msgstr, against, &judged, e->plain);
    if (judged.takes == 2)
        return true;
    if (judged.kind == nls_text_kind::refused) {
        // The reference refuses its msgid (%n): the program shows the default, whatever the translation.
        report(stderr, "%s:%u: warning: message %u,%u: the msgid's %s is refused as a format: the program shows its "
               "default\n", po, e->line, NLS_SET(id), NLS_NUMBER(id),
               judged.wanted.conversion[0] ? judged.wanted.conversion : "numbering");
        return true;
    }
    // "ein Byte": a form the rule gives seldom, over 0 to 1,000 or the entry's range.
    const unsigned long range[2] = {e->range_min, e->range_max};
    if (judged.takes == 1 && form >= 0 && run->header_forms &&
        rule_gives_form_seldom(run->header_rule, form, e->has_range ? range : nullptr))
        return true;
    const char *why = judged.kind == nls_text_kind::plain
                          ? "the msgid is plain text, no printf format, and the translation takes arguments"
                          : "the translation's conversions are not the msgid's";
    if (!e->c_format) {
        report(stderr, "%s:%u: warning: message %u,%u: %s: left out (the program would show its default)\n", po,
               e->line, NLS_SET(id), NLS_NUMBER(id), why);
        run->refused_why = why;
        return false;
    }
    report(stderr, "%s:%u: error: message %u,%u: %s\n", po, e->line, NLS_SET(id), NLS_NUMBER(id), why);
    run->errors++;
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

// What stands above an entry's first message line: its translator
// comments kept ("# @po # ..."), then its mark.
// plural_message: the message is the reference's plural one (a plural
// entry whose reference message is singular is marked as that).
static const char *entry_prefix(po_run *run, const char *po, const po_entry *e, bool plural_message)
{
    static char prefix[FIELD_SIZE * 4];
    keep_po_lines(run, po, e->line, e->comments, prefix, sizeof prefix - 600);
    const char *mark = mark_of_entry(run, e, plural_message);
    if (mark)
        snprintf(prefix + strlen(prefix), sizeof prefix - strlen(prefix), "%s", mark);
    return prefix;
}

// A translation longer than a PO string is kept here: said with its real
// length, and left out as write_message leaves out one longer than a record holds.
static void too_long(po_run *run, const char *po, unsigned line, unsigned id, size_t bytes)
{
    run->refused_why = "the translation is longer than a message holds";
    report(stderr, "%s:%u: error: message %u,%u: the translation is %u bytes in UTF-8, more than the %d a message "
           "holds: left out\n", po, line, NLS_SET(id), NLS_NUMBER(id), (unsigned)bytes, SOURCE_LONG_TEXT_LIMIT);
    run->left_out++;
}

// One entry as source lines, or its reason for being left out.
static void import_entry(po_run *run, const char *po, const po_entry *e, FILE *out, import_counts *counts)
{
    if (e->obsolete)
        return;  // an entry msgmerge has retired
    if (!e->has_context && e->msgid_length == 0) {
        import_header(run, po, e, out);
        return;
    }
    // A msgid longer than a message holds is no reference text of this
    // version's: its entry is passed over, the rest of the file read.
    size_t msgid_bytes = e->msgid_length + e->msgid_extra, plural_bytes = e->msgid_plural_length + e->msgid_plural_extra;
    if (e->msgid_extra || e->msgid_plural_extra || e->context_extra) {
        report(stderr, "%s:%u: warning: the %s is %u bytes, more than the %d a message holds: left out\n", po, e->line,
               e->context_extra ? "msgctxt" : "msgid",
               (unsigned)(e->context_extra ? e->context_length + e->context_extra
                                           : msgid_bytes > plural_bytes ? msgid_bytes : plural_bytes),
               SOURCE_LONG_TEXT_LIMIT);
        return;
    }
    unsigned set, number;
    int forms = e->form_count;  // the plural forms taken
    bool plural_message = e->plural;  // and whether the message is plural
    if (run->reference) {
        // By msgid and context, as gettext finds a translation.
        const char *key = po_entry_key(e);
        unsigned i = 0;
        while (i < run->key_count && strcmp(run->keys[i], key) != 0)
            i++;
        // A message without a context of its own is exported with its
        // set,number as the msgctxt: found by that, as the plain import finds it.
        if (i == run->key_count && e->has_context && parse_po_id(e->context, &set, &number))
            for (i = 0; i < run->key_count; i++)
                if (run->key_ids[i] == NLS_ID(set, number) && !strchr(run->keys[i], '\x04'))
                    break;
        if (i == run->key_count) {
            if (!e->fuzzy && (e->msgstr_length || e->form_count))
                report(stderr, "%s:%u: warning: the msgid is not in the reference (%s): left out\n", po, e->line,
                       run->reference);
            return;
        }
        set = NLS_SET(run->key_ids[i]), number = NLS_NUMBER(run->key_ids[i]);
        if (run->key_plural[i] && !e->plural && e->msgstr_length && !e->fuzzy)
            // An old catalogue, from before the msgid was plural: its translation is form 0.
            report(stderr, "%s:%u: warning: message %u,%u: the reference's message is plural and the translation "
                   "singular: written as form 0 alone, the other numbers show the default\n", po, e->line, set, number);
        if (!run->key_plural[i] && e->plural && !e->fuzzy && e->form_count && e->form_length[0]) {
            // A newer catalogue, where the msgid has become plural: the program
            // looks the singular up, and gettext gives it form 0. The other
            // forms would stand on the ids of other messages.
            report(stderr, "%s:%u: warning: message %u,%u: the reference's message is singular and the translation "
                   "plural: its form 0 written as the message\n", po, e->line, set, number);
            forms = 1;
            plural_message = false;
        }
    } else if (!e->has_context || !parse_po_id(e->context, &set, &number)) {
        // A context with words is gettext's: its file comes in by msgid, against the reference.
        bool words = e->has_context && e->context[strspn(e->context, "0123456789,+- ")];
        report(stderr, "%s:%u: error: the msgctxt must be the message's \"set,number\"%s\n", po, e->line,
               words ? " (a gettext context: import with --reference)" : "");
        run->errors++;
        return;
    }
    unsigned id = NLS_ID(set, number);
    if (e->fuzzy) {
        counts->fuzzy++;
        return;
    }
    if (e->plural && e->singular) {
        report(stderr, "%s:%u: warning: message %u,%u: the msgid has a plural and the translation is singular "
               "(msgstr, not msgstr[0]...): written as form 0 alone, the other numbers show the default\n", po, e->line,
               set, number);
    }
    if (e->plural) {
        // Form k is message id + k: within the set, at most six.
        if (forms > NLS_PLURAL_FORMS_MAX || (forms && !nls_form_in_set(id, (unsigned)forms - 1))) {
            report(stderr, "%s:%u: error: %d plural forms from %u,%u run past message number 255\n", po, e->line,
                    forms, set, number);
            run->errors++;
            return;
        }
        bool any = false;
        const char *mark = entry_prefix(run, po, e, plural_message);
        for (int k = 0; k < forms; k++)
            if (e->form_extra[k]) {
                too_long(run, po, e->line, id + (unsigned)k, e->form_length[k] + e->form_extra[k]);
            } else if (e->form_length[k] && !run->written[id + (unsigned)k]) {
                if (!check_entry(run, po, e, id + (unsigned)k, k == 0 ? e->msgid : e->msgid_plural, e->msgid_plural,
                                 e->forms[k], k))
                    continue;
                // The mark stands above the first form, for the message as a whole.
                write_message(run, po, e->line, id + (unsigned)k, e->forms[k], e->form_length[k], out, k == 0 ? mark : NULL);
                any = true;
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
    if (run->written[id]) {
        report(stderr, "%s:%u: warning: message %u,%u given again: left out\n", po, e->line, set, number);
        return;
    }
    if (e->msgstr_extra) {
        too_long(run, po, e->line, id, e->msgstr_length + e->msgstr_extra);
        return;
    }
    if (check_entry(run, po, e, id, e->msgid, e->msgid, e->msgstr, -1) &&
        write_message(run, po, e->line, id, e->msgstr, e->msgstr_length, out, entry_prefix(run, po, e, e->plural)) == 0)
        counts->messages++;
}

// A PO file's lines as they are read. Its header says its character set
// (Content-Type: ...; charset=), which older catalogues give as ISO-8859-2,
// EUC-JP or KOI8-R: the lines up to the header's end are held until it is
// known (so that a pipe reads as well as a file), and every line is handed
// out converted to UTF-8.
struct po_lines {
    FILE *in;
    char charset[64];  // the file's, when it is not UTF-8; "" otherwise
    char held[FIELD_SIZE * 4];
    size_t held_length, held_at;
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
static void find_charset(const char *line, bool *in_header, bool *context, bool *done, char *found, size_t size)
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
    } else if (*in_header) {
        charset_of(p, found, size);
    }
}

static void hold_header(po_lines *lines)
{
    static char line[FIELD_SIZE * 2];
    char found[sizeof lines->charset] = "";
    bool header = false, context = false;
    lines->held_length = lines->held_at = 0;
    long start = ftell(lines->in);
    if (start >= 0 && fseek(lines->in, start, SEEK_SET) == 0) {
        bool in_header = false, in_context = false, done = false;
        while (!done && fgets(line, sizeof line, lines->in))
            find_charset(line, &in_header, &in_context, &done, found, sizeof found);
        if (fseek(lines->in, start, SEEK_SET) == 0) {
            clearerr(lines->in);
            lines->charset[0] = 0;
            if (found[0] && strcasecmp(found, "UTF-8") != 0 && strcasecmp(found, "UTF8") != 0 &&
                strcmp(found, "CHARSET") != 0)
                snprintf(lines->charset, sizeof lines->charset, "%s", found);
            return;
        }
        found[0] = 0;
    }
    while (lines->held_length + sizeof line < sizeof lines->held && fgets(line, sizeof line, lines->in)) {
        size_t length = strlen(line);
        memcpy(lines->held + lines->held_length, line, length);
        lines->held_length += length;
        if (!memchr(line, '\n', length))
            break;  // too long, or the last line: the reading says which
        const char *p = line + strspn(line, " \t");
        if (*p == '\n' || *p == '\r') {
            if (header)
                break;
            context = false;
        } else if (*p == '#') {
            continue;
        } else if (!strncmp(p, "msgctxt", 7)) {
            context = true;
        } else if (!strncmp(p, "msgid ", 6)) {
            const char *q = p + 6 + strspn(p + 6, " \t");
            if (header || context || strncmp(q, "\"\"", 2) != 0 || q[2 + strspn(q + 2, " \t\r")] != '\n')
                break;  // another entry: the header, if any, is behind
            header = true;
        } else if (header) {
            charset_of(p, found, sizeof found);
        }
    }
    lines->charset[0] = 0;
    if (found[0] && strcasecmp(found, "UTF-8") != 0 && strcasecmp(found, "UTF8") != 0 &&
        strcmp(found, "CHARSET") != 0)  // a template's placeholder: ASCII, read as UTF-8
        snprintf(lines->charset, sizeof lines->charset, "%s", found);
}

// The next line (with its newline, but for a last line without one) into
// line: its length, or 0 at the end.
static size_t next_line(po_lines *lines, char *line, size_t size)
{
    if (lines->held_at < lines->held_length) {
        const char *start = lines->held + lines->held_at;
        const char *end = (const char *)memchr(start, '\n', lines->held_length - lines->held_at);
        size_t length = end ? (size_t)(end - start) + 1 : lines->held_length - lines->held_at;
        memcpy(line, start, length);
        line[length] = 0;
        lines->held_at += length;
        return length;
    }
    return fgets(line, (int)size, lines->in) ? strlen(line) : 0;
}

int read_po_entries(po_run *run, const char *po, po_visit visit, void *context)
{
    static po_lines lines;
    lines.in = fopen(po, "r");
    if (!lines.in) {
        report(stderr, "%s: error: can't open: %s\n", po, host_error_text(errno));
        return 1;
    }
    FILE *in = lines.in;
    hold_header(&lines);
    if (lines.charset[0] && !host_knows_charset(lines.charset)) {
        report(stderr, "%s: error: the header's charset %s is not one this system converts\n", po, lines.charset);
        run->errors++;
        fclose(in);
        return 0;
    }
    static po_entry e;
    clear_entry(&e);
    char *field = NULL;  // the string that continuation lines add to
    size_t *length = NULL;
    size_t *extra = NULL;  // and where its bytes past the field are counted
    bool in_entry = false, has_msgstr = false;
    static char raw[FIELD_SIZE * 2], converted[FIELD_SIZE * 6];
    // The largest form number met before any Plural-Forms header, and its line:
    // checked against the header's nplurals once the file is read.
    unsigned long early_form = 0;
    unsigned early_line = 0;
    // What stood behind a line's strings: read next, on the same line's number.
    static char pending[FIELD_SIZE * 2];
    size_t pending_length = 0;
    unsigned header_line = 0;  // where the header entry stands
    // The previous msgid or msgid_plural that a "#| \"...\"" line goes on with.
    char *previous = NULL;
    size_t *previous_length = NULL;
    for (unsigned number = 1;; number++) {
        size_t raw_length;
        bool continued = pending_length != 0;  // kept already with the line it stood on
        if (pending_length) {
            memcpy(raw, pending, pending_length + 1);
            raw_length = pending_length;
            pending_length = 0;
            number--;
        } else {
            raw_length = next_line(&lines, raw, sizeof raw);
        }
        bool end = raw_length == 0;
        if (!end && !strchr(raw, '\n') && !feof(in)) {
            report(stderr, "%s:%u: error: line too long\n", po, number);
            run->errors++;
            break;
        }
        // Every line is UTF-8, comments too, or the charset the header names.
        const char *line = raw;
        if (!end && lines.charset[0]) {
            if (host_convert(lines.charset, "UTF-8", raw, raw_length, converted, sizeof converted) != 0) {
                report(stderr, "%s:%u: error: a byte that is not valid %s\n", po, number, lines.charset);
                run->errors++;
                continue;
            }
            line = converted;
        } else if (!end && !valid_utf8((const unsigned char *)raw, raw_length)) {
            report(stderr, "%s:%u: error: a byte that is not valid UTF-8\n", po, number);
            run->errors++;
            continue;
        }
        const char *p = end ? "" : line + strspn(line, " \t");
        bool blank = end || *p == '\n' || *p == '\r' || *p == 0;
        bool begins = *p == '#' || !strncmp(p, "msgctxt", 7) || (!strncmp(p, "msgid", 5) && strncmp(p, "msgid_plural", 12));
        // An entry ends at a blank line, at the end, or where the next one begins after its msgstr.
        if (in_entry && (blank || (begins && has_msgstr))) {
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
            field = NULL;
            previous = NULL;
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
        // Every line of an entry as read, for one that turns out obsolete or
        // fuzzy; its translator comments ("#" and a blank, or "#" alone) for any.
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
        if (!strncmp(p, "#.", 2)) {
            const char *text = p + 2 + (p[2] == ' ');
            size_t text_length = strcspn(text, "\r\n");
            if (e.extracted_length + text_length + 2 <= sizeof e.extracted) {
                memcpy(e.extracted + e.extracted_length, text, text_length);
                e.extracted_length += text_length;
                e.extracted[e.extracted_length++] = '\n';
                e.extracted[e.extracted_length] = 0;
            }
            continue;
        }
        if (!strncmp(p, "#~", 2)) {
            e.obsolete = true;
            continue;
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
            continue;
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
                continue;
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
            continue;
        }
        if (*p == '#')
            continue;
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
            continue;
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
                memmove(pending, rest, rest_length + 1);
                pending_length = rest_length;
            }
            break;
        }
    }
    fclose(in);
    if (early_line && run->header_forms && early_form >= (unsigned long)run->header_forms) {
        report(stderr, "%s:%u: error: msgstr[%lu]: more plural forms than %d\n", po, early_line, early_form,
               run->header_forms);
        run->errors++;
    }
    return 0;
}

struct import_state {
    FILE *out;
    import_counts counts;
    // The obsolete and fuzzy entries as "# @po" lines, written after the messages.
    kept_text obsolete;
};

// An obsolete (#~) or fuzzy entry kept whole in the source, never compiled:
// export gives it back, and back to life where the reference has its
// message (fuzzy as it was, or again).
static void keep_obsolete(po_run *run, const char *po, const po_entry *e, import_state *state)
{
    if (e->lines_cut) {
        report(stderr, "%s:%u: warning: an obsolete entry too long to keep: left out\n", po, e->line);
        return;
    }
    static char kept[FIELD_SIZE * 16];
    keep_po_lines(run, po, e->line, e->lines, kept, sizeof kept);
    size_t length = strlen(kept);
    kept[length] = '\n';  // a blank line ends it
    if (!kept_text_append(&state->obsolete, kept, length + 1))
        report(stderr, "%s:%u: warning: no memory to keep an obsolete entry: left out\n", po, e->line);
}

// An entry that msgmerge marked fuzzy only because the template gave it a
// context: its previous msgid (and plural) its msgid, no previous context.
// What an old gettext PO file becomes against the moved program's template.
static bool fuzzy_for_its_context_only(const po_entry *e)
{
    return e->fuzzy && e->has_context && e->has_previous_msgid && !e->had_previous_context && !e->previous_extra &&
           e->previous_msgid_length == e->msgid_length && !memcmp(e->previous_msgid, e->msgid, e->msgid_length) &&
           e->has_previous_plural == e->plural &&
           (!e->plural || (e->previous_plural_length == e->msgid_plural_length &&
                           !memcmp(e->previous_plural, e->msgid_plural, e->msgid_plural_length)));
}

// An entry import left out, kept as keep_obsolete keeps a fuzzy one: its
// lines as they were, fuzzy, behind a note that says why.
static void keep_refused(po_run *run, const char *po, const po_entry *e, import_state *state)
{
    if (e->lines_cut) {
        report(stderr, "%s:%u: warning: an entry too long to keep: left out\n", po, e->line);
        return;
    }
    static char lines[FIELD_SIZE * 4 + 256], kept[FIELD_SIZE * 16];
    size_t n = (size_t)snprintf(lines, sizeof lines, "%s%s\n", PO_REFUSED_NOTE, run->refused_why);
    bool flagged = false;
    for (const char *p = e->lines; *p && n < sizeof lines;) {
        size_t length = strcspn(p, "\n");
        bool flags = p[0] == '#' && p[1] == ',';
        if (!flagged && (flags || p[0] != '#' || p[1] == '|')) {
            // The flags line, fuzzy first; or one made where the keywords begin.
            n += (size_t)snprintf(lines + n, sizeof lines - n, "#, fuzzy%s", flags ? "," : "\n");
            flagged = true;
            if (flags)
                p += 2, length -= 2;
        }
        n += (size_t)snprintf(lines + n, sizeof lines - n, "%.*s\n", (int)length, p);
        p += length + (p[length] == '\n');
    }
    keep_po_lines(run, po, e->line, lines, kept, sizeof kept);
    size_t length = strlen(kept);
    kept[length] = '\n';  // a blank line ends it
    if (!kept_text_append(&state->obsolete, kept, length + 1))
        report(stderr, "%s:%u: warning: no memory to keep an entry: left out\n", po, e->line);
}

static void visit_import(po_run *run, const char *po, po_entry *e, void *context)
{
    import_state *state = (import_state *)context;
    if (!e->obsolete && fuzzy_for_its_context_only(e)) {
        e->fuzzy = false;
        state->counts.context_only++;
    }
    // A fuzzy entry stays out of the block, but its translation is the
    // translator's work: kept as an obsolete one is, for the way back.
    if (e->obsolete || (e->fuzzy && (e->has_context || e->msgid_length)))
        keep_obsolete(run, po, e, state);
    if (e->obsolete)
        return;
    run->refused_why = NULL;
    unsigned written = state->counts.messages;
    import_entry(run, po, e, state->out, &state->counts);
    // A translation left out whole is the translator's still: kept as a
    // fuzzy entry, with the reason, for export to give back.
    if (run->refused_why && state->counts.messages == written)
        keep_refused(run, po, e, state);
}

// The reference's msgids, each with its context, in UTF-8: the keys of
// import --reference. 0, or 1 (said).
static int load_reference(po_run *run)
{
    static source_messages reference;
    if (read_source(run->reference, &reference) != 0)
        return 1;
    run->keys = (char **)calloc(reference.count ? reference.count : 1, sizeof *run->keys);
    run->key_ids = (unsigned *)calloc(reference.count ? reference.count : 1, sizeof *run->key_ids);
    run->key_plural = (bool *)calloc(reference.count ? reference.count : 1, sizeof *run->key_plural);
    run->key_count = 0;
    if (!run->keys || !run->key_ids || !run->key_plural) {
        report(stderr, "%s: error: no memory for its messages\n", run->reference);
        return 1;
    }
    for (unsigned i = 0; i < reference.count; i++) {
        unsigned id = reference.ids[i];
        if (id == NLS_PLURAL_RULE || (id > 0 && reference.plural[id - 1] && reference.line[id - 1]))
            continue;  // the rule, or a plural message's second default
        static char text[FIELD_SIZE], context[FIELD_SIZE], key[FIELD_SIZE * 2];
        const char *c = reference.context[id];
        if (host_convert(run->charset, "UTF-8", reference.text[id], strlen(reference.text[id]), text, sizeof text) != 0 ||
            (c && host_convert(run->charset, "UTF-8", c, strlen(c), context, sizeof context) != 0)) {
            report(stderr, "%s:%u: error: the text is not valid in %s\n", run->reference, reference.line[id], run->charset);
            return 1;
        }
        snprintf(key, sizeof key, "%s%s%s", c ? context : "", c ? "\x04" : "", text);
        run->keys[run->key_count] = strdup(key);
        run->key_plural[run->key_count] = reference.plural[id];
        run->key_ids[run->key_count++] = id;
    }
    free_source(&reference);
    return 0;
}

int read_po(po_run *run, const char *po, FILE *out)
{
    if (run->reference && load_reference(run) != 0)
        return 1;
    memset(run->written, 0, sizeof run->written);
    run->header_forms = 0;
    run->header_rule[0] = 0;
    run->left_out = 0;
    run->language_mark[0] = 0;
    // The name in a comment line: its control bytes shown, never a line of
    // its own, and short enough that the line stays within 510 characters.
    static shown_name name;
    const char *po_shown = shown(po, &name);
    fprintf(out, "# From %.400s by morvelc-po: fuzzy and untranslated entries are left out\n", po_shown);
    import_state state = {out, {0, 0, 0, 0}, {NULL, 0, 0}};
    if (read_po_entries(run, po, visit_import, &state) != 0)
        return 1;
    if (state.obsolete.length)
        fprintf(out, "\n# The fuzzy and obsolete entries of %.400s, kept for the PO file: never compiled\n%s", po_shown,
                state.obsolete.data);
    free(state.obsolete.data);
    report(stderr, "%s: %u messages; left out: %u fuzzy, %u untranslated\n", po, state.counts.messages,
           state.counts.fuzzy, state.counts.untranslated);
    if (state.counts.context_only)
        report(stderr, "%s: %u of the messages were fuzzy only for the context the template gave them (msgmerge of an "
               "old PO file): taken as translated\n", po, state.counts.context_only);
    // A file with translations of which none comes through says why.
    if (!state.counts.messages && (state.counts.fuzzy || run->left_out)) {
        report(stderr, "%s: error: none of its translations would reach the program (%u fuzzy, %u refused): "
               "nothing written\n", po, state.counts.fuzzy, run->left_out);
        return 1;
    }
    // Errors that leave a message out still let the rest be written (2).
    return run->errors ? 1 : run->left_out ? 2 : 0;
}

