// morvelc-po import: a PO file to a message source.
#include "../common/marks.h"
#include "../common/plural_rules.h"
#include "po.h"
#include "../common/names.h"
#include "../common/shown.h"

#include "../../host/host.h"
#include "../../catalogue/nls_plural.h"
#include "../../catalogue/nls_language.h"
#include "../../catalogue/nls_format.h"

#include <errno.h>
#include <inttypes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// --- PO to message source ------------------------------------------------------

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
    if (host_convert("UTF-8", run->sources_charset, utf8, length, bytes, sizeof bytes) != 0) {
        report(stderr, "%s:%u: error: the translation is not valid UTF-8, or has a character %s cannot hold\n", po,
                line, run->sources_charset);
        run->errors++;
        return 1;
    }
    if (strlen(bytes) > SOURCE_LONG_TEXT_LIMIT) {
        // This one message is left out; the rest of the file is written.
        report(stderr, "%s:%u: error: message %u,%u: the translation is %u bytes in %s, more than the %d a message "
               "holds: left out\n", po, line, NLS_SET(id), NLS_NUMBER(id), (unsigned)strlen(bytes), run->sources_charset,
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
static const char *mark_of_entry(po_run *run, const po_entry *e, bool plural_message, bool from = true)
{
    static char singular[FIELD_SIZE], plural[FIELD_SIZE], mark[600];
    if (host_convert("UTF-8", run->sources_charset, e->msgid, e->msgid_length, singular, sizeof singular) != 0 ||
        (plural_message && host_convert("UTF-8", run->sources_charset, e->msgid_plural, e->msgid_plural_length, plural, sizeof plural) != 0))
        return NULL;
    // A text that is no printf format says so to the checker: "# @text" above
    // it; the numbers a plural message is shown for, "# @range".
    size_t at = e->plain ? (size_t)snprintf(mark, sizeof mark, "# @text\n") : 0;
    if (plural_message && e->has_range)
        at += (size_t)snprintf(mark + at, sizeof mark - at, "# @range %lu..%lu\n", e->range_min, e->range_max);
    mark[at] = 0;
    if (from)
        format_from_mark(plural_message ? from_hash_plural(singular, plural) : from_hash(singular), singular, mark + at,
                         sizeof mark - at);
    return mark;
}

// The forms the PO file's Plural-Forms header gives (nplurals), once it is read.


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
    if (host_convert("UTF-8", run->sources_charset, utf8, length, bytes, sizeof bytes) != 0) {
        report(stderr, "%s:%u: warning: a line has a character %s cannot hold: not kept\n", po, line, run->sources_charset);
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
bool po_name_language(const char *po, char *language, size_t size, char *charset, size_t charset_size)
{
    host_path_parts parts = host_split_path(po);
    const char *base = po + parts.drive + parts.directory;
    size_t length = strlen(base);
    language[0] = charset[0] = 0;
    if (length <= 3 || strcmp(base + length - 3, ".po") != 0)
        return false;
    length -= 3;
    size_t at = strcspn(base, ".@");  // LL[_CC] ends at the charset or the modifier
    if (at > length)
        at = length;
    const char *modifier = (const char *)memchr(base + at, '@', length - at);
    size_t modifier_length = modifier ? length - (size_t)(modifier - base) : 0;
    if (at < length && base[at] == '.') {
        size_t charset_length = (modifier ? (size_t)(modifier - base) : length) - at - 1;
        snprintf(charset, charset_size, "%.*s", (int)charset_length, base + at + 1);
    }
    // A script is no territory of a catalogue's: gettext's zh_Hant and
    // zh_Hans are the Chinese of Taiwan and of China.
    const char *script = NULL;
    if (at == 7 && !strncmp(base, "zh_Hant", 7))
        script = "zh_TW";
    else if (at == 7 && !strncmp(base, "zh_Hans", 7))
        script = "zh_CN";
    snprintf(language, size, "%.*s%.*s", script ? 5 : (int)at, script ? script : base, (int)modifier_length,
             modifier ? modifier : "");
    return true;
}

const char *po_plain_sibling(const char *po, char *charset, size_t charset_size)
{
    static char plain[4096];
    char language[64];
    if (!po_name_language(po, language, sizeof language, charset, charset_size) || !charset[0])
        return NULL;
    host_path_parts parts = host_split_path(po);
    const char *base = po + parts.drive + parts.directory;
    const char *dot = base + strcspn(base, ".@");  // the charset's; the modifier stands behind it
    const char *modifier = strchr(dot, '@');
    int n = snprintf(plain, sizeof plain, "%.*s%.*s.po", (int)(dot - po), po, modifier ? (int)strlen(modifier) - 3 : 0,
                     modifier ? modifier : "");
    if (n < 0 || (size_t)n >= sizeof plain)
        return NULL;
    FILE *sibling = fopen(plain, "r");
    if (!sibling)
        return NULL;
    fclose(sibling);
    return plain;
}

static void put_language_mark(po_run *run, const char *po, const po_entry *e, FILE *out)
{
    char named_language[64], charset[64];
    po_name_language(po, named_language, sizeof named_language, charset, sizeof charset);
    const char *base = named_language;
    size_t stem = strlen(named_language);
    unsigned char code[2], header_code[2];
    uint32_t tag, header_tag;
    const char *language = strstr(e->msgstr, "Language:");
    if (language && language != e->msgstr && language[-1] != '\n')
        language = NULL;  // "Language:" within another field's value
    size_t length = 0;
    if (language) {
        language += 9 + strspn(language + 9, " \t");
        length = strcspn(language, " \t\r\n");
        // A script is no territory: the header agrees with the name by its language.
        if (length == 7 && (!strncmp(language, "zh_Hant", 7) || !strncmp(language, "zh_Hans", 7)))
            length = 2;
    }
    // No Language, or an empty one, agrees with any name.
    bool agrees = !length || nls_parse_language(language, length, header_code, &header_tag) == 0;
    // Without a Language, a PO file's name that is no language of the
    // source's own name (out.po into PROG.DE) says nothing.
    source_language named;
    // A plain language needs no mark but where the name carries a charset
    // (pl.cp1250.po into PROG.pl.cp1250: the mark says the language).
    bool from_name = stem && nls_parse_language(base, stem, code, &tag) == 0 && (tag || charset[0]);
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
    // The field at the start of a line, its key in any case ("plural-Forms:",
    // as msgfmt and gettext read it); its rule from its "nplurals=" on
    // ("Plural-Forms: Plural-Forms: nplurals=2; ...", a key written twice,
    // is read so by both).
    const char *field = e->msgstr;
    while (*field && strncasecmp(field, "Plural-Forms:", 13) != 0) {
        field += strcspn(field, "\n");
        field += *field == '\n';
    }
    if (!*field)
        return;
    field += strlen("Plural-Forms:");
    field += strspn(field, " \t");
    size_t length = strcspn(field, "\n");
    for (const char *p = field; p + 9 <= field + length; p++)
        if (!strncmp(p, "nplurals=", 9)) {
            length -= (size_t)(p - field);
            field = p;
            break;
        }
    char rule[FIELD_SIZE];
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

// A translation refused (why: a reason of static storage): with
// --leave-out-refused, left out with a warning and kept for the translator,
// the rest written; else an error (the file is not written), said for every
// entry so refused in one run. False: the translation is not written.
static bool refuse(po_run *run, const char *po, const po_entry *e, unsigned id, const char *why)
{
    if (run->leave_out_refused) {
        report(stderr, "%s:%u: warning: message %u,%u: %s: left out\n", po, e->line, NLS_SET(id), NLS_NUMBER(id), why);
        run->refused_why = why;
        return false;
    }
    report(stderr, "%s:%u: error: message %u,%u: %s\n", po, e->line, NLS_SET(id), NLS_NUMBER(id), why);
    run->errors++;
    return true;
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
    if (mine && theirs && ((msgid[0] == '\n') != (msgstr[0] == '\n') || (msgid[theirs - 1] == '\n') != (msgstr[mine - 1] == '\n')) &&
        !refuse(run, po, e, id, "the msgid and the translation do not both begin and end with a newline"))
        return false;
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
    const char *why = judged.found.error == nls_format_error::numbered_errno
                          ? "the translation's numbered %m takes a number no other conversion takes: glibc's checked "
                            "printf (_FORTIFY_SOURCE) stops the program on it (write %m)"
                      : judged.kind == nls_text_kind::plain
                          ? "the msgid is plain text, no printf format, and the translation takes arguments"
                          : "the translation's conversions are not the msgid's";
    if (!e->c_format) {
        report(stderr, "%s:%u: warning: message %u,%u: %s: left out (the program would show its default)\n", po,
               e->line, NLS_SET(id), NLS_NUMBER(id), why);
        run->refused_why = why;
        return false;
    }
    return refuse(run, po, e, id, why);
}


// What stands above an entry's first message line: its translator
// comments kept ("# @po # ..."), then its mark.
// plural_message: the message is the reference's plural one (a plural
// entry whose reference message is singular is marked as that).
// from: with the "# @from" mark of the texts it was translated from (none
// for an old catalogue's singular of what is now a plural message: which
// plural it stood beside is not known, so it is not known to be stale).
static const char *entry_prefix(po_run *run, const char *po, const po_entry *e, bool plural_message, bool from = true)
{
    static char prefix[FIELD_SIZE * 4];
    keep_po_lines(run, po, e->line, e->comments, prefix, sizeof prefix - 600);
    const char *mark = mark_of_entry(run, e, plural_message, from);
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
    // What a form is judged against: the reference's plural default (an
    // older PO file's msgid_plural may differ from today's), else the file's own.
    const char *plural_default = e->msgid_plural;
    bool old_singular = false;  // an old catalogue's singular translation of what is now a plural message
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
        if (run->key_plural[i] && run->key_plural_text[i])
            plural_default = run->key_plural_text[i];
        old_singular = run->key_plural[i] && !e->plural;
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
        // msgfmt -c refuses plural translations in a file whose header gives
        // no rule (gettext would count them by the English one).
        bool translated = false;
        for (int k = 0; k < forms; k++)
            translated = translated || e->form_length[k] || e->form_extra[k];
        if (plural_message && translated && !run->header_forms &&
            !refuse(run, po, e, id, "a plural translation, and the header has no Plural-Forms rule"))
            return;
        bool any = false;
        const char *mark = entry_prefix(run, po, e, plural_message);
        for (int k = 0; k < forms; k++)
            if (e->form_extra[k]) {
                too_long(run, po, e->line, id + (unsigned)k, e->form_length[k] + e->form_extra[k]);
            } else if (e->form_length[k] && !run->written[id + (unsigned)k]) {
                // A singular message's translation taken from form 0 stands for the singular whole.
                bool judged = plural_message ? check_entry(run, po, e, id + (unsigned)k, k == 0 ? e->msgid : plural_default,
                                                           plural_default, e->forms[k], k)
                                             : check_entry(run, po, e, id, e->msgid, e->msgid, e->forms[k], -1);
                if (!judged)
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
        write_message(run, po, e->line, id, e->msgstr, e->msgstr_length, out,
                      entry_prefix(run, po, e, e->plural, !old_singular)) == 0)
        counts->messages++;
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
// The lines of the entry that begins at line, kept as "# @po" lines behind
// the messages (what: the entry, in the warnings that leave it out).
static void keep_entry_lines(po_run *run, const char *po, unsigned line, const char *lines, import_state *state,
                             const char *what)
{
    static char kept[FIELD_SIZE * 16];
    keep_po_lines(run, po, line, lines, kept, sizeof kept);
    size_t length = strlen(kept);
    kept[length] = '\n';  // a blank line ends it
    if (!kept_text_append(&state->obsolete, kept, length + 1))
        report(stderr, "%s:%u: warning: no memory to keep %s: left out\n", po, line, what);
}

static void keep_obsolete(po_run *run, const char *po, const po_entry *e, import_state *state)
{
    if (e->lines_cut) {
        report(stderr, "%s:%u: warning: an obsolete entry too long to keep: left out\n", po, e->line);
        return;
    }
    keep_entry_lines(run, po, e->line, e->lines, state, "an obsolete entry");
}

// An entry that msgmerge marked fuzzy only because the moved template gave
// it a context, the message's "set,number": its previous msgid (and
// plural) its msgid, no previous context. What an old gettext PO file
// becomes against the moved program's template. (A context of words is
// the program's own: a translator left that entry fuzzy, as gettext shows it.)
static bool fuzzy_for_its_context_only(const po_entry *e)
{
    unsigned set, number;
    return e->fuzzy && e->has_context && parse_po_id(e->context, &set, &number) && e->has_previous_msgid &&
           !e->had_previous_context && !e->previous_extra &&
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
    static char lines[FIELD_SIZE * 4 + 256];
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
    keep_entry_lines(run, po, e->line, lines, state, "an entry");
}

static void visit_import(po_run *run, const char *po, po_entry *e, void *context)
{
    import_state *state = (import_state *)context;
    if (!e->obsolete && fuzzy_for_its_context_only(e)) {
        e->fuzzy = false;
        state->counts.context_only++;
    }
    // A fuzzy entry stays out of the block, but its translation is the
    // translator's work: kept as an obsolete one is, for the way back; so is
    // an untranslated entry's translator comment (a note to the next one).
    bool untranslated = !e->msgstr_length && !e->msgstr_extra;
    for (int k = 0; k < e->form_count; k++)
        untranslated = untranslated && !e->form_length[k] && !e->form_extra[k];
    bool noted = !e->fuzzy && untranslated && e->comments_length && (e->has_context || e->msgid_length);
    if (e->obsolete || (e->fuzzy && (e->has_context || e->msgid_length)) || noted)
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
    run->key_plural_text = (char **)calloc(reference.count ? reference.count : 1, sizeof *run->key_plural_text);
    run->key_count = 0;
    if (!run->keys || !run->key_ids || !run->key_plural || !run->key_plural_text) {
        report(stderr, "%s: error: no memory for its messages\n", run->reference);
        return 1;
    }
    for (unsigned i = 0; i < reference.count; i++) {
        unsigned id = reference.ids[i];
        if (id == NLS_PLURAL_RULE || (id > 0 && reference.plural[id - 1] && reference.line[id - 1]))
            continue;  // the rule, or a plural message's second default
        static char text[FIELD_SIZE], context[FIELD_SIZE], key[FIELD_SIZE * 2];
        const char *c = reference.context[id];
        if (host_convert(run->sources_charset, "UTF-8", reference.text[id], strlen(reference.text[id]), text, sizeof text) != 0 ||
            (c && host_convert(run->sources_charset, "UTF-8", c, strlen(c), context, sizeof context) != 0)) {
            report(stderr, "%s:%u: error: the text is not valid in %s\n", run->reference, reference.line[id], run->sources_charset);
            return 1;
        }
        snprintf(key, sizeof key, "%s%s%s", c ? context : "", c ? "\x04" : "", text);
        if (reference.plural[id] && id + 1 < IDS && reference.line[id + 1]) {
            if (host_convert(run->sources_charset, "UTF-8", reference.text[id + 1], strlen(reference.text[id + 1]), text,
                             sizeof text) != 0) {
                report(stderr, "%s:%u: error: the text is not valid in %s\n", run->reference, reference.line[id + 1],
                       run->sources_charset);
                return 1;
            }
            run->key_plural_text[run->key_count] = strdup(text);
        }
        run->keys[run->key_count] = strdup(key);
        run->key_plural[run->key_count] = reference.plural[id];
        run->key_ids[run->key_count++] = id;
    }
    free_source(&reference);
    return 0;
}

int read_po(po_run *run, const char *po, FILE *out)
{
    char language[64];
    po_name_language(po, language, sizeof language, run->name_charset, sizeof run->name_charset);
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
    // A file with translations of which none comes through says why (but
    // for a build that leaves refused entries out: it ships what it can).
    if (!state.counts.messages && (state.counts.fuzzy || run->left_out) && !run->leave_out_refused) {
        report(stderr, "%s: error: none of its translations would reach the program (%u fuzzy, %u refused): "
               "nothing written\n", po, state.counts.fuzzy, run->left_out);
        return 1;
    }
    // Errors that leave a message out still let the rest be written (2);
    // asked to leave them out, the run has done what it was asked (0).
    return run->errors ? 1 : run->left_out && !run->leave_out_refused ? 2 : 0;
}

