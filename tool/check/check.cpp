// morvelc-check: finds broken translations before they are attached, and
// tells whether a program still carries its catalogue.
//   morvelc-check reference-source [source ...]
//   morvelc-check --program program source ...
// Compiles every source as ATTACH does and compares each with the reference
// (the language whose texts equal the program's defaults). Errors: a line the
// compiler reports, a text longer than a message holds, %n or a '%' that is
// no conversion, conversions that take other arguments than the reference's,
// a first or last newline the reference's text does not have (or lacks one
// it has), a plural rule (message 255,255) that does not parse, divides by
// zero, gives a form past its nplurals or passes the reader's limits, a
// plural form that leaves out the defaults' last conversions where the rule
// does not give it seldom, a UTF-8 byte-order mark.
// Warnings: a message of the reference missing (its default is shown), one
// not in the reference, an id given twice (only the first is used), a set or
// message number that folds (256 or more). One line per finding, naming file,
// line and message; the exit status is 1 when there was an error, else 0.
#include "check.h"
#include "../common/names.h"
#include "../morvelc/inspect.h"
#include "../common/marks.h"
#include "../common/plural_rules.h"
#include "../common/shown.h"
#include "../../catalogue/nls_plural.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A refused message: an error, or, while refused messages are left out, a
// warning that says so, the message left out of its block.
static void refuse(check_state *c, const char *path, unsigned line, unsigned id, const char *what)
{
    if (c->leave_out) {
        report(c->reports, "%s:%u: warning: message %u,%u: %s: left out\n", path, line, NLS_SET(id), NLS_NUMBER(id), what);
        c->leave_out[id / 8] |= (unsigned char)(1u << (id % 8));
        c->left_out++;
        return;
    }
    report(c->reports, "%s:%u: error: message %u,%u: %s\n", path, line, NLS_SET(id), NLS_NUMBER(id), what);
    c->errors++;
}

static void error(check_state *c, const char *path, const char *what)
{
    refuse(c, path, c->source.line_number, c->source.id, what);
}

static void warning_at(check_state *c, const char *path, const char *what)
{
    report(c->reports, "%s:%u: warning: message %u,%u: %s\n", path, c->source.line_number, NLS_SET(c->source.id), NLS_NUMBER(c->source.id), what);
}

static uint64_t text_hash(const char *text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        hash = (hash ^ *p) * 1099511628211ull;
    return hash;
}

// Whether text is a C identifier: letters, digits and '_', not a digit first.
static bool is_identifier(const char *text)
{
    if (!((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z') || text[0] == '_'))
        return false;
    for (const char *c = text; *c; c++)
        if (!((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return false;
    return true;
}

const char *prefix_refused(const char *prefix)
{
    if (!is_identifier(prefix))
        return "--prefix takes a C identifier (letters, digits and '_', not a digit first)";
    size_t length = strlen(prefix);
    // PREFIX_NAME: a leading '_' or a "__" anywhere makes identifiers C and C++ reserve.
    if (prefix[0] == '_' || strstr(prefix, "__") || prefix[length - 1] == '_')
        return "--prefix must not begin or end with '_' nor hold \"__\": the header's names would be reserved";
    if (!strcmp(prefix, "NLS") || !strncmp(prefix, "NLS_", 4) || !strcmp(prefix, "nls") || !strncmp(prefix, "nls_", 4))
        return "--prefix must not make the reader's names (NLS_..., nls_...)";
    return NULL;
}

bool name_reserved(const char *name) { return name[0] == '_' || strstr(name, "__") != NULL; }

mark mark_of(const char *line, char *name, size_t size)
{
    const char *p = line + strspn(line, " \t");
    p++;  // the '#'
    p += strspn(p, " \t");
    if (!strncmp(p, "@text", 5) && (!p[5] || p[5] == ' ' || p[5] == '\t'))
        return p[5 + strspn(p + 5, " \t")] ? mark::bad : mark::text;
    mark kind = !strncmp(p, "@name", 5) ? mark::name : !strncmp(p, "@plural", 7) ? mark::plural : mark::none;
    if (kind == mark::none)
        return mark::none;
    p += kind == mark::name ? 5 : 7;
    if (*p != ' ' && *p != '\t')
        return mark::bad;
    p += strspn(p, " \t");
    size_t length = strcspn(p, " \t");
    if (length == 0 || length >= size || p[length])
        return mark::bad;
    memcpy(name, p, length);
    name[length] = 0;
    return is_identifier(name) ? kind : mark::bad;
}


static void message_note(check_state *c, const char *path, unsigned line, unsigned id, const char *kind,
                         const char *what)
{
    if (!strcmp(kind, "error")) {
        refuse(c, path, line, id, what);
        return;
    }
    report(c->reports, "%s:%u: %s: message %u,%u: %s\n", path, line, kind, NLS_SET(id), NLS_NUMBER(id), what);
}

// The reference's plural messages laid out as the reader takes them: the
// singular and plural defaults alike in their arguments, room for every
// form up to NLS_PLURAL_FORMS_MAX, and none past number 255.
static void check_plural_layout(check_state *c, const char *reference, unsigned id)
{
    unsigned line = c->reference_line[id];
    if (!nls_form_in_set(id, NLS_PLURAL_FORMS_MAX - 1)) {
        message_note(c, reference, line, id, "error", "the forms of a plural message must not run past message number 255: "
                                                  "give it a number of 250 or less");
        return;
    }
    if (!c->reference_line[id + 1]) {
        message_note(c, reference, line, id, "error", "a plural message needs its plural default at the next number");
        return;
    }
    // The singular may leave out the plural's last conversions ("one file",
    // "%lu files"): printf passes over the arguments no conversion takes.
    // One that leaves out any other would read the wrong argument.
    const char *one = c->reference_types[id], *many = c->reference_types[id + 1];
    size_t taken = strlen(one);
    if (taken > strlen(many) || strncmp(one, many, taken) != 0) {
        char note[300], mine[120], theirs[120];
        snprintf(note, sizeof note, "the singular default takes %s, the plural %s: the singular may leave out the "
                 "plural's last conversions, no other", argument_list(one, mine, sizeof mine),
                 argument_list(many, theirs, sizeof theirs));
        message_note(c, reference, line, id, "error", note);
    }
    for (unsigned k = 2; k < NLS_PLURAL_FORMS_MAX; k++)
        if (c->reference_line[id + k]) {
            char note[160];
            snprintf(note, sizeof note, "this number is where form %u of the plural message %u,%u goes: leave room for %d forms",
                     k + 1, NLS_SET(id), NLS_NUMBER(id), NLS_PLURAL_FORMS_MAX);
            message_note(c, reference, c->reference_line[id + k], id + k, "error", note);
        }
    for (unsigned k = 0; k < NLS_PLURAL_FORMS_MAX; k++)
        c->plural_of[id + k] = id + 1;
}

// What every source is checked for, line by line: a byte-order mark, bad
// lines and marks, texts cut to 250 bytes, numbers that fold, ids given
// again, and the plural rule (which is no format, and counts nowhere
// else). Every other message goes to take, with whether a "# @plural" mark
// stood above it. false when the file could not be opened (said).
struct source_pass {
    int rule_forms, rule_line;  // the source's plural rule: its nplurals (0: none) and its line
};

// An id at which the source being read writes its tables.
static void written(check_state *c, unsigned id)
{
    if (c->written_count < IDS)
        c->written_ids[c->written_count++] = id;
    else
        c->written_all = true;
}

// The tables of the last source read, cleared for the next one.
static void forget_source(check_state *c)
{
    if (c->written_all) {
        memset(c->seen_line, 0, sizeof c->seen_line);
        memset(c->stale_ids, 0, sizeof c->stale_ids);
        memset(c->identical_ids, 0, sizeof c->identical_ids);
        memset(c->short_form_line, 0, sizeof c->short_form_line);
        memset(c->range_marked, 0, sizeof c->range_marked);
    } else {
        for (unsigned i = 0; i < c->written_count; i++) {
            unsigned id = c->written_ids[i];
            c->seen_line[id] = c->short_form_line[id] = 0;
            c->stale_ids[id] = c->identical_ids[id] = c->range_marked[id] = 0;
        }
    }
    c->written_count = 0;
    c->written_all = false;
    c->short_form_count = 0;
}

// The plural rule just read (message 255,255): refused in words where no
// catalogue may carry it, else its forms and line kept for the pass.
static void read_rule(check_state *c, const char *path, source_pass *pass)
{
    char note[256];
    int forms = 0;
    const char *control = c->source.text;
    while (*control && (unsigned char)*control >= 0x20 && *control != 0x7F)
        control++;
    if (*control) {
        // A PO file's header holds the rule on one line, as the converter writes it.
        snprintf(note, sizeof note, "the plural rule holds a control character (\\x%02X): write it on one line",
                 (unsigned char)*control);
        error(c, path, note);
    } else {
        // Every number must get one of the forms there are, within the reader's limits.
        char why_text[160];
        if (const char *why = plural_rule_refused(c->source.text, &forms, why_text, sizeof why_text)) {
            bool syntax = !strcmp(why, "does not parse");
            snprintf(note, sizeof note, "the plural rule %s%s", why,
                     syntax ? " (write it as in a PO file's Plural-Forms: nplurals=2; plural=(n != 1);)" : "");
            error(c, path, note);
        }
    }
    if (forms) {
        pass->rule_forms = forms;
        pass->rule_line = (int)c->source.line_number;
        snprintf(c->rule_text, sizeof c->rule_text, "%s", c->source.text);
    }
}

template <typename Take> static bool read_messages(check_state *c, const char *path, source_pass *pass, Take take)
{
    pass->rule_forms = pass->rule_line = 0;
    if (source_open(&c->source, path) != 0) {
        report(c->reports, "%s: error: can't open: %s\n", path, host_error_text(errno));
        c->errors++;
        return false;
    }
    c->source.report_comments = c->source.long_texts = true;
    forget_source(c);
    char note[256];
    bool plural_mark = false, from_mark = false, text_mark = false, range_mark = false;
    uint32_t from_value = 0;
    unsigned long range_min = 0, range_max = 0;
    int bom = source_starts_with_bom(&c->source);
    if (bom) {
        report(c->reports, "%s:1: error: the file starts with a UTF-8 byte-order mark: save it without one\n", path);
        c->errors++;
    }
    for (int kind; (kind = source_next(&c->source)) != SOURCE_END;) {
        if (kind == SOURCE_BLANK) {
            plural_mark = from_mark = text_mark = range_mark = false;
            continue;
        }
        if (kind == SOURCE_COMMENT) {
            if (continuation_text(c->source.line)) {
                report(c->reports, "%s:%u: warning: a continuation line (" SOURCE_CONTINUATION ") with no message line "
                       "above it: read as a comment\n", path, c->source.line_number);
                continue;
            }
            const char *from_text;
            if (from_mark_of(c->source.line, &from_value, &from_text)) {
                from_mark = true;
                continue;
            }
            if (range_mark_of(c->source.line, &range_min, &range_max)) {
                range_mark = true;
                continue;
            }
            char name[128];
            mark found = mark_of(c->source.line, name, sizeof name);
            if (found == mark::bad)
                report(c->reports, "%s:%u: error: a mark needs one C identifier (# @name NAME or # @plural NAME), or none (# @text)\n", path,
                       c->source.line_number), c->errors++;
            if (found == mark::plural)
                plural_mark = true;
            if (found == mark::text)
                text_mark = true;
            continue;
        }
        bool marked = plural_mark;
        plural_mark = false;
        c->text_marked = text_mark;
        text_mark = false;
        c->from_marked = from_mark;
        c->from_value = from_value;
        from_mark = false;
        if (range_mark && c->source.id < IDS) {
            written(c, c->source.id);
            c->range_marked[c->source.id] = 1;
            c->range_min[c->source.id] = range_min;
            c->range_max[c->source.id] = range_max;
        }
        range_mark = false;
        if (kind == SOURCE_BAD_LINE && bom && c->source.line_number == 1)
            continue;  // said above
        if (kind == SOURCE_BAD_LINE && c->source.cut) {
            report(c->reports, "%s:%u: error: the line is %u bytes, more than the %d a line holds: continue the text "
                   "on '#+' lines\n", path, c->source.line_number, (unsigned)c->source.cut, SOURCE_LINE_SIZE - 1);
            c->errors++;
            continue;
        }
        if (kind == SOURCE_BAD_LINE) {
            report(c->reports, "%s:%u: error: not a message line (missing 'num, num :'): %.40s\n", path, c->source.line_number,
                   c->source.line);
            c->errors++;
            continue;
        }
        if (kind == SOURCE_LONG_TEXT) {
            snprintf(note, sizeof note, "the text is %u bytes, more than the %d a message holds",
                     (unsigned)c->source.decoded_length, SOURCE_LONG_TEXT_LIMIT);
            error(c, path, note);
        }
        if (c->source.set >= 256 || c->source.number >= 256) {
            snprintf(note, sizeof note, "%s number %u folds: the message is read as %u,%u",
                     c->source.number >= 256 ? "message" : "set", c->source.number >= 256 ? c->source.number : c->source.set,
                     NLS_SET(c->source.id), NLS_NUMBER(c->source.id));
            warning_at(c, path, note);
        }
        if (c->seen_line[c->source.id]) {
            snprintf(note, sizeof note, "given again (first at line %u): only the first is used", c->seen_line[c->source.id]);
            warning_at(c, path, note);
            continue;
        }
        written(c, c->source.id);
        c->seen_line[c->source.id] = c->source.line_number;
        if (c->source.id != NLS_PLURAL_RULE) {
            take(marked);
            continue;
        }
        read_rule(c, path, pass);
    }
    source_close(&c->source);
    return true;
}

// The conversions of the message just read: NULL after reporting why they are refused.
static const char *conversions_of(check_state *c, const char *path, nls_format_parse *parse)
{
    char note[256];
    nls_parse_format(c->source.text, parse);
    if (parse->error == nls_format_error::none)
        return parse->types;
    error(c, path, refusal(parse, note, sizeof note));
    return nullptr;
}

bool read_reference(check_state *c, const char *path)
{
    source_pass pass;
    memset(c->plural_marked, 0, sizeof c->plural_marked);
    memset(c->plural_of, 0, sizeof c->plural_of);
    memset(c->text_only, 0, sizeof c->text_only);
    memset(c->refused_line, 0, sizeof c->refused_line);
    bool read = read_messages(c, path, &pass, [&](bool marked) {
        unsigned id = c->source.id;
        if (marked)
            c->plural_marked[id] = 1;
        nls_format_parse parse;
        const char *types = "";
        bool found_plain = false;  // plain text by its '%', not by a mark
        if (!c->text_marked) {
            // A text that is no printf format (a strftime pattern, "Use%": a '%'
            // that is no conversion, or one printf does not take) is read as
            // plain text: the program shows it with nls_text.
            nls_parse_format(c->source.text, &parse);
            nls_text_kind kind = nls_kind_of(&parse);
            if (kind == nls_text_kind::format) {
                types = parse.types;
            } else if (kind == nls_text_kind::refused) {
                // A printf format no translation may stand for: an error, or,
                // while refused messages are left out, the message left out
                // with its translations (the program shows its default).
                char note[256], why[200];
                c->refused_line[id] = c->source.line_number;
                if (!c->leave_out_reference) {
                    conversions_of(c, path, &parse);  // said there
                    return;
                }
                snprintf(note, sizeof note, "%s: left out, with its translations (the program shows its default)",
                         refusal(&parse, why, sizeof why));
                warning_at(c, path, note);
                c->left_out++;
                return;
            } else {
                char note[256], why[200];
                snprintf(note, sizeof note, "%s: read as plain text, not as a printf format (a '# @text' line above it says so)",
                         refusal(&parse, why, sizeof why));
                warning_at(c, path, note);
                c->text_marked = found_plain = true;
            }
        }
        c->text_only[id] = c->text_marked ? found_plain ? 2 : 1 : 0;
        c->reference_line[id] = c->source.line_number;
        // types may be a plain text's "": its letters and the NUL, the rest zeros.
        memset(c->reference_types[id], 0, TYPES);
        memcpy(c->reference_types[id], types, strlen(types) + 1);
        c->reference_hash[id] = text_hash(c->source.text);
        free(c->reference_text[id]);
        c->reference_text[id] = strdup(c->source.text);
    });
    if (!read)
        return false;
    c->reference_count = 0;
    for (unsigned id = 0; id < IDS; id++) {
        if (c->reference_line[id])
            c->reference_ids[c->reference_count++] = id;
        if (c->plural_marked[id])
            check_plural_layout(c, path, id);
    }
    return true;
}

uint32_t reference_from_hash(const check_state *c, unsigned id)
{
    if (!c->reference_line[id] || !c->reference_text[id])
        return 0;
    if (c->plural_of[id] == id + 1 && id + 1 < IDS && c->reference_text[id + 1])
        return from_hash_plural(c->reference_text[id], c->reference_text[id + 1]);
    return from_hash(c->reference_text[id]);
}

// Whether id is a form of a plural message other than its first: it belongs
// to that message, and counts with it.
static bool later_form(const check_state *c, unsigned id) { return c->plural_of[id] && c->plural_of[id] - 1 != id; }

// The messages of the reference a translation lacks, said as the check's
// verbosity asks (see check_translation).
static void report_missing(check_state *c, const char *path, const char *reference, const unsigned *ids, unsigned count)
{
    if (count == 1 || c->verbose) {
        for (unsigned i = 0; i < count; i++) {
            unsigned id = ids[i];
            bool plural = c->plural_of[id] == id + 1;
            report(c->reports, "%s: warning: message %u,%u of the reference (%s:%u) is missing: its default%s shown\n",
                   path, NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id], plural ? "s are" : " is");
        }
        return;
    }
    if (!count)
        return;
    // " SET,NUMBER" an id, each number of up to three digits, written by
    // hand: a language of a real program lacks thousands.
    static char list[IDS * 8 + 1];
    size_t n = 0;
    auto put_number = [&](unsigned number) {
        if (number >= 100)
            list[n++] = (char)('0' + number / 100);
        if (number >= 10)
            list[n++] = (char)('0' + number / 10 % 10);
        list[n++] = (char)('0' + number % 10);
    };
    for (unsigned i = 0; i < count; i++) {
        list[n++] = ' ';
        put_number(NLS_SET(ids[i]));
        list[n++] = ',';
        put_number(NLS_NUMBER(ids[i]));
    }
    list[n] = 0;
    report(c->reports, "%s: warning: %u messages of the reference (%s) are missing, their defaults shown (--verbose "
           "names each):%s\n", path, count, reference, list);
}

// One message of a translation, judged against the reference: identical
// to it, stale by its mark, its conversions, its first and last newlines.
static void check_message(check_state *c, const char *path, const char *reference, unsigned char *stale)
{
    char note[256], mine[160], theirs[160];
    unsigned id = c->source.id;
    // A form of a plural message behind its two defaults belongs to that message.
    unsigned owner = !c->reference_line[id] && c->plural_of[id] ? c->plural_of[id] - 1 : IDS;
    if (c->reference_line[id] && !later_form(c, id)) {
        if (text_hash(c->source.text) == c->reference_hash[id]) {
            c->identical_ids[id] = 1;
            if (c->statistics)
                warning_at(c, path, "the same text as the reference: not translated?");
        }
        // Translated from another text than the reference's now: the default is shown.
        if (c->from_marked && c->from_value != reference_from_hash(c, id)) {
            snprintf(note, sizeof note, "the reference text changed since this was translated (%s:%u): the default is shown",
                     reference, c->reference_line[id]);
            warning_at(c, path, note);
            unsigned forms = c->plural_of[id] == id + 1 ? NLS_PLURAL_FORMS_MAX : 1;
            for (unsigned k = 0; k < forms && nls_form_in_set(id, k); k++) {
                written(c, id + k);
                c->stale_ids[id + k] = 1;
                if (stale)
                    stale[(id + k) / 8] |= (unsigned char)(1u << ((id + k) % 8));
            }
        }
    }
    nls_format_parse parse;
    unsigned compared = owner != IDS ? owner : id;
    // Every form of a plural message stands for its plural default, which
    // takes every argument (the singular may leave out the last).
    unsigned against = c->plural_of[compared] ? c->plural_of[compared] : compared;
    // A plain text's translation is a plain text too: it takes no argument.
    // A plural message is plain text, all its forms, when its first is.
    bool plain = c->reference_line[compared] &&
                 (c->text_only[compared] || (c->plural_of[compared] && c->text_only[c->plural_of[compared] - 1]));
    // Plain text by the author's word ("# @text") is shown as it stands,
    // whatever it holds; a text found to be no printf format stands for
    // no argument, so its translation may take none.
    bool marked = plain && (c->text_only[compared] == 1 ||
                            (c->plural_of[compared] && c->text_only[c->plural_of[compared] - 1] == 1));
    nls_judgement judged;
    // The translation of a refused reference message is never shown: not judged either.
    bool refused = !c->reference_line[compared] && c->refused_line[compared];
    const char *types = plain || refused ? "" : conversions_of(c, path, &parse);
    if (plain) {
        if (!marked)
            nls_judge(c->source.text, c->reference_text[against] ? c->reference_text[against] : "", &judged);
        if (!marked && !judged.takes) {
            if (judged.found.error == nls_format_error::percent_n)
                snprintf(note, sizeof note, "%%n is never allowed");
            else
                snprintf(note, sizeof note, "takes %s, and the reference (%s:%u) is plain text, which takes none",
                         argument_list(judged.found.types, mine, sizeof mine), reference, c->reference_line[compared]);
            error(c, path, note);
        }
    } else if (!types) {
        return;
    } else if (refused) {
        snprintf(note, sizeof note, "the reference's message (%s:%u) is refused: the program's default is shown",
                 reference, c->refused_line[compared]);
        warning_at(c, path, note);
        if (c->leave_out && c->leave_out_reference)
            c->leave_out[id / 8] |= (unsigned char)(1u << (id % 8));  // left out with the reference's
    } else if (!c->reference_line[compared]) {
        warning_at(c, path, "not in the reference");
    } else {
        nls_judge(c->source.text, c->reference_text[against], &judged);
        // A plural form may leave out the defaults' trailing conversions
        // where the rule gives it seldom, as msgfmt -c lets it ("ein Byte"): known
        // once the whole file, its rule too, is read.
        if (judged.takes == 1 && c->plural_of[id]) {
            c->short_form_line[id] = c->source.line_number;
            c->short_form_ids[c->short_form_count++] = id;
        } else if (judged.takes != 2) {
            snprintf(note, sizeof note, "takes %s, the reference (%s:%u) %s", argument_list(types, mine, sizeof mine),
                     reference, c->reference_line[against],
                     argument_list(c->reference_types[against], theirs, sizeof theirs));
            error(c, path, note);
        }
    }
    // A line the default begins or ends must stay one (the program's lines would run together).
    const char *theirs_text = c->reference_text[compared];
    size_t mine_length = strlen(c->source.text), theirs_length = theirs_text ? strlen(theirs_text) : 0;
    if (types && theirs_text && theirs_length && mine_length) {
        bool begins = theirs_text[0] == '\n', ends = theirs_text[theirs_length - 1] == '\n';
        if (begins != (c->source.text[0] == '\n')) {
            snprintf(note, sizeof note, "the reference (%s:%u) %s with a newline, the translation %s", reference,
                     c->reference_line[compared], begins ? "begins" : "does not begin", begins ? "does not" : "does");
            error(c, path, note);
        }
        if (ends != (c->source.text[mine_length - 1] == '\n')) {
            snprintf(note, sizeof note, "the reference (%s:%u) %s with a newline, the translation %s", reference,
                     c->reference_line[compared], ends ? "ends" : "does not end", ends ? "does not" : "does");
            error(c, path, note);
        }
    }
}

// The forms that leave out the defaults' trailing conversions, each checked
// against the rule once the whole file, its rule too, is read.
static void check_short_forms(check_state *c, const char *path, const char *reference, int rule_forms)
{
    char note[256];
    // The forms that leave out trailing conversions: each must be one the
    // rule gives seldom (said in the order of their ids).
    qsort(c->short_form_ids, c->short_form_count, sizeof *c->short_form_ids, [](const void *a, const void *b) {
        unsigned x = *(const unsigned *)a, y = *(const unsigned *)b;
        return x < y ? -1 : x > y;
    });
    for (unsigned i = 0; i < c->short_form_count; i++) {
        unsigned id = c->short_form_ids[i];
        unsigned owner = c->plural_of[id] - 1, compared = c->reference_line[id] ? id : owner;
        int form = (int)(id - owner);
        // Over 0 to 1,000, or the numbers a "# @range" mark above the message gives.
        bool ranged = c->range_marked[owner];
        const unsigned long range[2] = {c->range_min[owner], c->range_max[owner]};
        bool unjudged = false;
        if (rule_forms && form < rule_forms &&
            rule_gives_form_seldom(c->rule_text, form, ranged ? range : nullptr, &unjudged))
            continue;
        if (unjudged)
            snprintf(note, sizeof note, "form %d leaves out the defaults' last conversions (the reference: %s:%u), and the "
                     "range %lu..%lu spans more than the %lu numbers a rule whose structure gives no window is judged "
                     "over: name a shorter range", form + 1, reference, c->reference_line[compared], c->range_min[owner],
                     c->range_max[owner], (unsigned long)RANGE_JUDGED_MAX + 1);
        else if (ranged)
            snprintf(note, sizeof note, "form %d leaves out the defaults' last conversions (the reference: %s:%u), and the "
                     "rule gives it for two numbers or more of the range %lu..%lu: only a form for one may",
                     form + 1, reference, c->reference_line[compared], c->range_min[owner], c->range_max[owner]);
        else
            snprintf(note, sizeof note, "form %d leaves out the defaults' last conversions (the reference: %s:%u), and the "
                     "rule gives it for five numbers or more of 0 to 1,000: only a form for fewer may",
                     form + 1, reference, c->reference_line[compared]);
        message_note(c, path, c->short_form_line[id], id, "error", note);
    }
}

// The reference's messages the translation lacks, and the forms of its
// plural messages missing or past its rule, said.
static void check_missing(check_state *c, const char *path, const char *reference, int rule_forms, int rule_line)
{
    char note[256];
    // The messages missing: a line each with --verbose, or when one is;
    // else one line that names them all (a build of many languages says
    // what matters in a line a language).
    static unsigned missing_ids[IDS];
    unsigned missing_count = 0;
    for (unsigned r = 0; r < c->reference_count; r++) {
        unsigned id = c->reference_ids[r];
        if (id == NLS_PLURAL_RULE || later_form(c, id))
            continue;
        bool plural = c->plural_of[id] == id + 1;
        // A plural message none of whose forms is there is one message missing.
        bool none = true;
        for (unsigned k = 0; plural && k < NLS_PLURAL_FORMS_MAX && nls_form_in_set(id, k); k++)
            none = none && !c->seen_line[id + k];
        if (!c->seen_line[id] && (!plural || !rule_forms || none)) {
            missing_ids[missing_count++] = id;
            if (plural && rule_forms)
                continue;
        }
        if (!plural)
            continue;
        if (!rule_forms) {
            report(c->reports, "%s: warning: message %u,%u of the reference (%s:%u) is a plural message, and the file has no plural "
                   "rule (message 255,255): its defaults are shown\n",
                   path, NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id]);
            continue;
        }
        for (int k = 0; k < NLS_PLURAL_FORMS_MAX; k++) {
            unsigned form = id + (unsigned)k;
            if (k < rule_forms && !c->seen_line[form]) {
                report(c->reports, "%s: warning: form %d of the plural message %u,%u (%s:%u) is missing (the rule at line %d has %d): "
                       "the default is shown for its numbers\n",
                       path, k + 1, NLS_SET(id), NLS_NUMBER(id), reference, c->reference_line[id], rule_line, rule_forms);
            } else if (k >= rule_forms && c->seen_line[form] && (k >= 2 || !c->reference_line[form])) {
                snprintf(note, sizeof note, "form %d of the plural message %u,%u, and the rule at line %d has %d: never shown",
                         k + 1, NLS_SET(id), NLS_NUMBER(id), rule_line, rule_forms);
                message_note(c, path, c->seen_line[form], form, "warning", note);
            }
        }
    }
    report_missing(c, path, reference, missing_ids, missing_count);
}

// --statistics: the counts msgfmt gives.
static void report_statistics(check_state *c, const char *path)
{
    // Counted as msgfmt counts: a plural message once; stale ones apart.
    unsigned translated = 0, stale_count = 0, missing = 0, extra = 0, identical = 0;
    for (unsigned id = 0; id < IDS; id++) {
        if (id == NLS_PLURAL_RULE || later_form(c, id))
            continue;
        if (!c->reference_line[id])
            extra += c->seen_line[id] ? 1 : 0;
        else if (c->stale_ids[id])
            stale_count++;
        else if (!c->seen_line[id])
            missing++;
        else
            translated++, identical += c->identical_ids[id];
    }
    // A block tagged by a mark the name does not show names its language whole.
    source_language language;
    char shown_language[24] = "";
    const char *dot = strrchr(path, '.');
    if (language_of_source(path, &language, NULL) == 0 && language.tag && (!dot || strcmp(dot + 1, language.name) != 0))
        snprintf(shown_language, sizeof shown_language, " (%s)", language.name);
    report(c->reports, "%s%s: %u translated, %u stale, %u missing, %u extra, %u identical to the reference\n", path,
           shown_language, translated,
           stale_count, missing, extra, identical);
}

void check_translation(check_state *c, const char *path, const char *reference, unsigned char *stale)
{
    source_pass pass;
    c->rule_text[0] = 0;
    if (!read_messages(c, path, &pass, [&](bool) { check_message(c, path, reference, stale); }))
        return;
    check_short_forms(c, path, reference, pass.rule_forms);
    check_missing(c, path, reference, pass.rule_forms, pass.rule_line);
    if (c->statistics)
        report_statistics(c, path);
}

void check_attached_name(check_state *c, const char *path)
{
    char code[3];
    if (!source_code(path, code)) {
        report(c->reports, "%s: error: ATTACH refuses it: the name must end in a two-character language code (.DE)\n", path);
        c->errors++;
    } else if (!code_is_valid((unsigned char)code[0], (unsigned char)code[1])) {
        report(c->reports, "%s: error: ATTACH refuses it: its extension can't be a language code\n", path);
        c->errors++;
    }
}

