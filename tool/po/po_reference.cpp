// morvelc-po reference: a reference source made from a gettext template. The
// id of each msgid (with its context) is kept in an ids file that the author
// commits beside the sources: a msgid keeps its id whatever the template
// does, a new one takes a free id, and one the template no longer has keeps
// its id reserved, so that no translation ever lands on another message.
//
// The ids file, a line per msgid: "set,number NAME:key", or for a plural
// message "set,first-last NAME:key" (its six form slots), the key the msgid
// in message source escapes, behind its context and a \x04 where it has one.
#include "../common/escape.h"
#include "../common/marks.h"
#include "../common/output.h"
#include "po.h"
#include "../common/names.h"
#include "../common/shown.h"
#include "../../catalogue/nls_format.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Every id a catalogue has may be a msgid's; the tables that find a key and
// a name hold twice as many slots, so that a search stays short.
enum { KEYS_MAX = IDS, NAME_SIZE = 40, SLOTS = 2 * IDS };

struct known_id {
    char *key;
    unsigned id;
    bool plural;
    bool in_template;  // met in this template
    unsigned line;     // of the ids file, 0 for one this run gives
    char name[NAME_SIZE];
};

// A name's stem ("OPEN_FILE" of OPEN_FILE_2), and the next number to try behind it.
struct name_stem {
    char stem[NAME_SIZE];
    unsigned next;
};

struct reference_run {
    known_id ids[KEYS_MAX];
    unsigned count;
    unsigned char used[IDS];          // ids taken, by the file and by this run
    unsigned owner[IDS];              // the ids file's entry (index + 1) that holds each id, 0: none
    unsigned key_slots[SLOTS];        // ids' index + 1 by key and plurality, 0: empty
    unsigned name_slots[SLOTS];       // ids' index + 1 by name
    name_stem stems[KEYS_MAX];
    unsigned stem_count;
    unsigned stem_slots[SLOTS];       // stems' index + 1 by stem
    unsigned free_single, free_plural;  // no free place for one lies before these ids
    const known_id *order[KEYS_MAX];  // the template's entries, in its order
    unsigned entries;
    bool plain[KEYS_MAX];
    char *notes[KEYS_MAX];  // the template's extracted comments ("#."), '\n'-ended lines, or NULL
    char *context[KEYS_MAX];
    char *text[KEYS_MAX], *plural_text[KEYS_MAX];  // as the platform spells their segments
    unsigned id_contexts;  // the msgctxts read as a set,number (said once: morvelc-po template's own output)
    bool read_only;        // the ids file is read, never written: a msgid it lacks is an error
    unsigned missing;      // the msgids it lacks, said once, by the first
    unsigned missing_line;
    char *missing_key;
};

char *copy_of(const char *text, size_t length)
{
    char *copy = (char *)malloc(length + 1);
    if (copy) {
        memcpy(copy, text, length);
        copy[length] = 0;
    }
    return copy;
}

// The slot of a table of SLOTS that holds what matches, or the empty one
// where it would go (linear probing from its hash).
template <typename Matches> unsigned *slot_of(unsigned *table, uint32_t hash, Matches matches)
{
    for (unsigned i = hash % SLOTS;; i = (i + 1) % SLOTS)
        if (!table[i] || matches(table[i] - 1))
            return &table[i];
}

// A key's entry: a msgid keeps one id as a singular message and one as a
// plural one, each for good (one that turns plural and back keeps both).
unsigned *key_slot(reference_run *r, const char *key, bool plural)
{
    return slot_of(r->key_slots, from_hash(key) ^ (plural ? 0x9E3779B9u : 0), [&](unsigned i) {
        return r->ids[i].plural == plural && !strcmp(r->ids[i].key, key);
    });
}

known_id *find(reference_run *r, const char *key, bool plural)
{
    unsigned *slot = key_slot(r, key, plural);
    return *slot ? &r->ids[*slot - 1] : nullptr;
}

unsigned *name_slot(reference_run *r, const char *name)
{
    return slot_of(r->name_slots, from_hash(name), [&](unsigned i) { return !strcmp(r->ids[i].name, name); });
}

// Enters ids[i] into the tables of keys and names.
void enter(reference_run *r, unsigned i)
{
    *key_slot(r, r->ids[i].key, r->ids[i].plural) = i + 1;
    *name_slot(r, r->ids[i].name) = i + 1;
}

// A name for the header from the msgid's words: upper-case letters and
// digits joined by '_', at most four words, unique among the file's, and
// none the header defines itself.
void name_from_text(reference_run *r, const char *text, bool plain, char *name)
{
    char base[NAME_SIZE - 4];
    size_t n = 0;
    int words = 0;
    for (const char *p = text; *p && words < 4 && n + 2 < sizeof base;) {
        while (*p && !((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))) {
            if (*p++ != '%' || plain)
                continue;  // a plain text's '%' is no conversion
            // A conversion is no word: its flags, width, length and letter, or a system segment.
            if (*p == '<')
                while (*p && *p++ != '>')
                    ;
            else
                p += strspn(p, "-+ #0'I123456789.*$hlLqjzt") + (*p ? 1 : 0);
        }
        if (!*p)
            break;
        if (n)
            base[n++] = '_';
        while (n + 1 < sizeof base &&
               ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')))
            base[n++] = (char)host_upper(*p++);
        words++;
    }
    base[n] = 0;
    if (!n || (base[0] >= '0' && base[0] <= '9')) {
        // No letter to begin with ("24px", "--3way", "%d"): a name all the same.
        char words_found[sizeof base];
        memcpy(words_found, base, n + 1);
        snprintf(base, sizeof base, "MSG%s%.28s", n ? "_" : "", words_found);
    }
    // A stem cut short never ends in the '_' a number would follow ("__").
    for (n = strlen(base); n > 1 && base[n - 1] == '_';)
        base[--n] = 0;
    // The numbers behind a stem are tried from where the last search ended.
    unsigned *stem_slot = slot_of(r->stem_slots, from_hash(base), [&](unsigned i) { return !strcmp(r->stems[i].stem, base); });
    if (!*stem_slot) {
        name_stem *stem = &r->stems[r->stem_count++];
        snprintf(stem->stem, sizeof stem->stem, "%s", base);
        stem->next = 2;
        *stem_slot = r->stem_count;
    }
    name_stem *stem = &r->stems[*stem_slot - 1];
    snprintf(name, NAME_SIZE, "%s", base);
    // A number behind a long stem cuts the stem, never the number.
    while (*name_slot(r, name) || name_the_header_defines(name)) {
        char number[16];
        int digits = snprintf(number, sizeof number, "_%u", stem->next++);
        int kept = NAME_SIZE - 1 - digits;
        while (kept > 1 && kept <= (int)strlen(base) && base[kept - 1] == '_')
            kept--;
        snprintf(name, NAME_SIZE, "%.*s%s", kept, base, number);
    }
}

// Whether a message of need ids can stand at first: all free, within its
// set, never on the plural rule's id.
bool place_is_free(const reference_run *r, unsigned first, unsigned need)
{
    if (NLS_NUMBER(first) + need > 256)
        return false;
    for (unsigned k = 0; k < need; k++)
        if (r->used[first + k] || first + k == NLS_PLURAL_RULE)
            return false;
    return true;
}

// The first free id for one message, or for a plural one's six forms in one
// set, from set 1 on. A place found taken stays taken, so each search goes
// on from where the last one of its kind ended.
bool take_free_id(reference_run *r, bool plural, unsigned *id)
{
    unsigned need = plural ? NLS_PLURAL_FORMS_MAX : 1;
    unsigned *from = plural ? &r->free_plural : &r->free_single;
    for (unsigned first = *from < NLS_ID(1, 0) ? NLS_ID(1, 0) : *from; first < IDS; first++)
        if (place_is_free(r, first, need)) {
            for (unsigned k = 0; k < need; k++)
                r->used[first + k] = 1;
            *id = *from = first;
            return true;
        }
    *from = IDS;
    return false;
}

// Why the ids file's line is refused, or NULL when it is taken: the ids it
// holds, its name.
const char *refused_line(const known_id *k)
{
    unsigned need = k->plural ? NLS_PLURAL_FORMS_MAX : 1;
    if (k->id + need - 1 >= NLS_PLURAL_RULE)
        return "its ids reach 255,255, the plural rule's";
    if (NLS_NUMBER(k->id) + need > 256)
        return "a plural message's six ids run past message number 255";
    if (!((k->name[0] >= 'A' && k->name[0] <= 'Z') || (k->name[0] >= 'a' && k->name[0] <= 'z')) ||
        strstr(k->name, "__"))
        return "its name is no C identifier of letters, digits and single '_', begun by a letter";
    if (name_the_header_defines(k->name))
        return "its name is one the header defines itself";
    return nullptr;
}

// Reads the ids file and checks it whole: 0 (a missing file is an empty
// one), or 1 when a line is refused (each said with its line).
int read_ids(reference_run *r, const char *path)
{
    FILE *in = host_input_stream(path, false);
    if (!in)
        return errno == ENOENT ? 0 : (report(stderr, "%s: error: can't open: %s\n", path,
                                             host_error_text(errno)), 1);
    static char line[SOURCE_ENCODED_SIZE + 64];
    unsigned number = 0;
    int failed = 0;
    while (fgets(line, sizeof line, in)) {
        number++;
        size_t length = strlen(line);
        if (length == sizeof line - 1 && line[length - 1] != '\n') {
            // Longer than any line the ids file is written with: read whole and refused whole.
            int c;
            while ((c = getc(in)) != EOF && c != '\n')
                length++;
            report(stderr, "%s:%u: error: the line is %lu bytes, more than the %lu a line of an ids file holds\n", path,
                   number, (unsigned long)length, (unsigned long)(sizeof line - 2));
            failed = 1;
            continue;
        }
        line[strcspn(line, "\r\n")] = 0;
        if (!line[0] || line[0] == '#')
            continue;
        unsigned set, first, last = 0;
        int used = 0;
        char name[NAME_SIZE];
        bool read = (sscanf(line, "%3u,%3u-%3u %39[A-Za-z0-9_]:%n", &set, &first, &last, name, &used) == 4 ||
                     (last = 0, sscanf(line, "%3u,%3u %39[A-Za-z0-9_]:%n", &set, &first, name, &used) == 3)) &&
                    used > 0 && set < 256 && first < 256 && (!last || last == first + NLS_PLURAL_FORMS_MAX - 1) &&
                    last < 256 && r->count < KEYS_MAX;
        if (!read) {
            report(stderr, "%s:%u: error: not a line of an ids file (set,number NAME:msgid)\n", path, number);
            failed = 1;
            continue;
        }
        known_id *k = &r->ids[r->count];
        k->key = copy_of(line + used, strlen(line + used));
        unescape_text(k->key);
        k->id = NLS_ID(set, first);
        k->plural = last != 0;
        k->in_template = false;
        k->line = number;
        snprintf(k->name, sizeof k->name, "%s", name);
        if (const char *why = refused_line(k)) {
            report(stderr, "%s:%u: error: %s\n", path, number, why);
            failed = 1;
            continue;
        }
        // One id for a key, one key for an id, one entry for a name.
        const known_id *again = find(r, k->key, k->plural);
        unsigned *named = name_slot(r, k->name);
        unsigned holder = 0;
        for (unsigned f = 0; f < (k->plural ? (unsigned)NLS_PLURAL_FORMS_MAX : 1) && !holder; f++)
            holder = r->owner[k->id + f];
        if (again) {
            report(stderr, "%s:%u: error: the msgid has an id already (line %u)%s\n", path, number, again->line,
                   k->plural ? " as a plural message" : "");
            failed = 1;
        } else if (holder) {
            report(stderr, "%s:%u: error: %u,%u is another msgid's (line %u)\n", path, number, set, first,
                   r->ids[holder - 1].line);
            failed = 1;
        } else if (*named) {
            report(stderr, "%s:%u: error: the name %s is another msgid's (line %u)\n", path, number, k->name,
                   r->ids[*named - 1].line);
            failed = 1;
        }
        if (again || holder || *named)
            continue;
        for (unsigned f = 0; f < (k->plural ? (unsigned)NLS_PLURAL_FORMS_MAX : 1); f++) {
            r->used[k->id + f] = 1;
            r->owner[k->id + f] = r->count + 1;
        }
        enter(r, r->count++);
    }
    fclose(in);
    return failed;
}

// The characters a "# @context " line leaves its context.
enum { CONTEXT_CHARS = SOURCE_LINE_CHARS - 11 };

// Whether the entry's context, in the sources' character set and escaped,
// fits its line.
bool context_fits(po_run *run, const po_entry *e)
{
    static char bytes[FIELD_SIZE], text[SOURCE_ENCODED_SIZE];
    return !e->context_extra &&
           host_convert("UTF-8", run->sources_charset, e->context, e->context_length, bytes, sizeof bytes) == 0 &&
           encode_source_line(bytes, CONTEXT_CHARS, text, sizeof text) >= 0;
}

void visit_template(po_run *run, const char *pot, po_entry *e, void *context)
{
    reference_run *r = (reference_run *)context;
    if (e->obsolete || (!e->has_context && e->msgid_length == 0))
        return;  // a retired entry, or the header
    // The length a message has: its segments put in.
    static char expanded[FIELD_SIZE], expanded_plural[FIELD_SIZE];
    size_t expanded_length = e->msgid_length, expanded_plural_length = e->msgid_plural_length;
    memcpy(expanded, e->msgid, e->msgid_length + 1);
    memcpy(expanded_plural, e->msgid_plural, e->msgid_plural_length + 1);
    expand_system_segments(expanded, &expanded_length);
    expand_system_segments(expanded_plural, &expanded_plural_length);
    size_t longest = expanded_length > expanded_plural_length ? expanded_length : expanded_plural_length;
    // A string longer than a PO field holds was counted, not kept: its real length.
    size_t read_whole = e->msgid_length + e->msgid_extra, plural_whole = e->msgid_plural_length + e->msgid_plural_extra;
    if (e->msgid_extra || e->msgid_plural_extra)
        longest = read_whole > plural_whole ? read_whole : plural_whole;
    if (longest > SOURCE_LONG_TEXT_LIMIT) {
        report(stderr, "%s:%u: warning: the msgid is %u bytes, more than the %d a message holds: left out of the "
               "reference (the program shows its own text)\n", pot, e->line, (unsigned)longest,
               SOURCE_LONG_TEXT_LIMIT);
        return;
    }
    // A context stands on one "# @context" line of the reference: one it
    // does not hold is passed over as a msgid longer than a message is.
    if (e->has_context && !context_fits(run, e)) {
        report(stderr, "%s:%u: warning: the msgctxt is %u bytes, more than a '# @context' line holds (%d characters "
               "as written): left out of the reference (the program shows its own text)\n", pot, e->line,
               (unsigned)(e->context_length + e->context_extra), CONTEXT_CHARS);
        return;
    }
    unsigned s, n;
    if (e->has_context && parse_po_id(e->context, &s, &n)) {
        // Said once for the file: a template morvelc-po template made from a
        // reference has one on every entry.
        if (!r->id_contexts++)
            report(stderr, "%s:%u: error: the msgctxt \"%s\" reads as a set,number: an exported PO file could not "
                   "tell them apart (a template morvelc-po template wrote is made from a reference, not one to "
                   "make it from: run reference on the template xgettext makes, or keep the reference as the "
                   "master, edit it, and run template again)\n", pot, e->line, e->context);
        run->errors++;
        return;
    }
    const char *key = po_entry_key(e);
    known_id *k = find(r, key, e->plural);
    if ((k && k->in_template) || (!k && (k = find(r, key, !e->plural)) && k->in_template))
        return;  // given twice: msgfmt says so; the first stands
    k = find(r, key, e->plural);
    if (!k && r->read_only) {
        // The build reads the ids the project keeps; only its update gives new ones.
        if (!r->missing++) {
            r->missing_line = e->line;
            r->missing_key = copy_of(key, strlen(key));
        }
        return;
    }
    if (!k) {
        // A new msgid, or one that turned plural (or back) for the first time: a free id, kept from then on.
        unsigned id;
        if (r->count >= KEYS_MAX || !take_free_id(r, e->plural, &id)) {
            report(stderr, "%s:%u: error: no free id left for this msgid\n", pot, e->line);
            run->errors++;
            return;
        }
        // A name from the context's words and the msgid's, before the entry joins the names it must differ from.
        static char words[FIELD_SIZE * 2];
        snprintf(words, sizeof words, "%s %s", e->has_context ? e->context : "", e->msgid);
        char name[NAME_SIZE];
        name_from_text(r, words, e->plain, name);
        k = &r->ids[r->count];
        k->key = copy_of(key, strlen(key));
        k->id = id;
        k->plural = e->plural;
        k->line = 0;
        snprintf(k->name, sizeof k->name, "%s", name);
        enter(r, r->count++);
    }
    k->in_template = true;
    // What the checker would refuse stays out of the reference, its id kept:
    // a format no translation may stand for (%n writes through a pointer),
    // and a singular that leaves out any but the plural's last conversions
    // (printf would read the wrong argument). The program shows its default.
    if (!e->plain) {
        // The singular judged as a translation of the plural tells both defaults' kinds and whether they fit.
        nls_judgement judged;
        nls_judge(expanded, e->plural ? expanded_plural : expanded, &judged);
        const char *why = nls_kind_of(&judged.found) == nls_text_kind::refused || judged.kind == nls_text_kind::refused
                              ? "a printf format no translation may stand for"
                          : e->plural && judged.kind == nls_text_kind::format && !judged.takes
                              ? "a singular that leaves out more than the plural's last conversions"
                              : NULL;
        if (why) {
            report(stderr, "%s:%u: warning: message %u,%u: %s: left out of the reference (the program shows its "
                   "default), its id kept\n", pot, e->line, NLS_SET(k->id), NLS_NUMBER(k->id), why);
            return;
        }
    }
    unsigned at = r->entries++;
    r->order[at] = k;
    r->plain[at] = e->plain;
    r->notes[at] = e->extracted_length ? copy_of(e->extracted, e->extracted_length) : nullptr;
    r->context[at] = e->has_context ? copy_of(e->context, e->context_length) : nullptr;
    r->text[at] = copy_of(expanded, expanded_length);
    r->plural_text[at] = e->plural ? copy_of(expanded_plural, expanded_plural_length) : nullptr;
}

// A text in the sources' character set as a source line's text, behind a
// prefix of prefix characters; with lines, continued on further lines where
// one does not hold it. 0, or 1 (said).
static int put_source_text(po_run *run, const char *pot, FILE *out, const char *utf8, size_t prefix, bool lines)
{
    static char bytes[FIELD_SIZE], text[SOURCE_ENCODED_SIZE];
    if (host_convert("UTF-8", run->sources_charset, utf8, strlen(utf8), bytes, sizeof bytes) != 0 ||
        (lines ? encode_source_text(bytes, strlen(bytes), SOURCE_LINE_CHARS - prefix, text, sizeof text)
               : encode_source_line(bytes, SOURCE_LINE_CHARS - prefix, text, sizeof text)) < 0) {
        report(stderr, "%s: error: a msgid is not valid UTF-8, or has a character %s cannot hold\n", pot, run->sources_charset);
        return 1;
    }
    fputs(text, out);
    return 0;
}

// The template's notes for translators above a message, as comment lines
// ("# TRANSLATORS: ..."), which template and export give back as "#.": a
// note longer than a line holds goes on over several. 0, or 1 (said).
int put_notes(po_run *run, const char *pot, FILE *out, const char *notes)
{
    static char bytes[COMMENTS_SIZE * 4];
    if (host_convert("UTF-8", run->sources_charset, notes, strlen(notes), bytes, sizeof bytes) != 0) {
        report(stderr, "%s: error: a translators' note is not valid UTF-8, or has a character %s cannot hold\n", pot,
               run->sources_charset);
        return 1;
    }
    for (const char *p = bytes; *p;) {
        size_t length = strcspn(p, "\n"), room = SOURCE_LINE_CHARS - 2;
        do {
            size_t piece = length < room ? length : room;
            while (piece < length && piece > 0 && ((unsigned char)p[piece] & 0xC0) == 0x80)
                piece--;  // never within a UTF-8 character
            fprintf(out, "# %.*s\n", (int)piece, p);
            p += piece, length -= piece;
        } while (length);
        p += *p == '\n';
    }
    return 0;
}

reference_run state;

}  // namespace

int make_reference(po_run *run, const char *pot, const char *ids_path, bool read_only, FILE *out)
{
    reference_run *r = &state;
    memset(r->used, 0, sizeof r->used);
    memset(r->owner, 0, sizeof r->owner);
    memset(r->key_slots, 0, sizeof r->key_slots);
    memset(r->name_slots, 0, sizeof r->name_slots);
    memset(r->stem_slots, 0, sizeof r->stem_slots);
    r->count = r->entries = r->stem_count = r->id_contexts = r->missing = 0;
    r->free_single = r->free_plural = 0;
    r->read_only = read_only;
    run->raw_msgids = true;
    if (read_ids(r, ids_path) != 0)
        return 1;
    if (read_po_entries(run, pot, visit_template, r) != 0 || run->errors)
        return 1;
    static shown_name pot_name, ids_name;
    if (r->missing) {
        // One line for the build's log, with the command that gives the ids.
        static char text[SOURCE_ENCODED_SIZE];
        if (!r->missing_key || encode_source_line(r->missing_key, 60, text, sizeof text) < 0)
            text[0] = 0;
        const char *shown_pot = shown(pot, &pot_name), *shown_ids = shown(ids_path, &ids_name);
        report(stderr, "%s:%u: error: %u msgid%s no id in %s (the first: \"%s%s\"): run "
               "morvelc-po --ids %s ids %s (with the update of the PO files) to give %s\n", shown_pot,
               r->missing_line, r->missing, r->missing == 1 ? " has" : "s have", shown_ids, text,
               strlen(text) >= 60 ? "..." : "", shown_ids, shown_pot, r->missing == 1 ? "it one" : "them theirs");
        return 1;
    }
    if (!out)
        return 0;
    fprintf(out, "# The program's own texts, made from %.200s by morvelc-po reference (the ids are kept in %.200s)\n\n",
            shown(pot, &pot_name), shown(ids_path, &ids_name));
    int failed = 0;
    for (unsigned i = 0; i < r->entries; i++) {
        const known_id *k = r->order[i];
        const char *msgid = r->text[i];
        if (r->notes[i])
            failed |= put_notes(run, pot, out, r->notes[i]);
        if (r->context[i]) {
            fputs("# @context ", out);
            failed |= put_source_text(run, pot, out, r->context[i], 11, false);
            fputc('\n', out);
        }
        if (r->plain[i])
            fputs("# @text\n", out);
        fprintf(out, "# @%s %s\n", k->plural ? "plural" : "name", k->name);
        int prefix = fprintf(out, "%u,%u:", NLS_SET(k->id), NLS_NUMBER(k->id));
        failed |= put_source_text(run, pot, out, msgid, (size_t)prefix, true);
        fputc('\n', out);
        if (k->plural) {
            prefix = fprintf(out, "%u,%u:", NLS_SET(k->id + 1), NLS_NUMBER(k->id + 1));
            failed |= put_source_text(run, pot, out, r->plural_text[i], (size_t)prefix, true);
            fputc('\n', out);
        }
    }
    return failed;
}

void write_ids(FILE *ids)
{
    // Every id the file held, and the new ones, in the order of the ids.
    const reference_run *r = &state;
    fputs("# The ids of the msgids (set,number NAME:msgid), kept by morvelc-po reference: commit this file, so that\n"
          "# an id never moves; a msgid the template no longer has keeps its id reserved.\n", ids);
    static const known_id *sorted[KEYS_MAX];
    for (unsigned i = 0; i < r->count; i++)
        sorted[i] = &r->ids[i];
    qsort(sorted, r->count, sizeof sorted[0], [](const void *a, const void *b) {
        unsigned x = (*(const known_id *const *)a)->id, y = (*(const known_id *const *)b)->id;
        return x < y ? -1 : x > y;
    });
    for (unsigned i = 0; i < r->count; i++) {
        const known_id *k = sorted[i];
        unsigned id = k->id;
        // One line whatever its length: the ids file is read by its own reader.
        static char text[SOURCE_ENCODED_SIZE];
        if (encode_source_line(k->key, sizeof text, text, sizeof text) < 0)
            text[0] = 0;
        if (k->plural)
            fprintf(ids, "%u,%u-%u %s:%s\n", NLS_SET(id), NLS_NUMBER(id), NLS_NUMBER(id) + NLS_PLURAL_FORMS_MAX - 1,
                    k->name, text);
        else
            fprintf(ids, "%u,%u %s:%s\n", NLS_SET(id), NLS_NUMBER(id), k->name, text);
    }
}
