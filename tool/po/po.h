// morvelc-po's parts: message sources to PO files (po_export.cpp, reading
// a source whole with po_source.cpp), PO files to message sources
// (po_import.cpp), a reference from a template with its ids file
// (po_reference.cpp), the PO reader import and reference share
// (po_read.cpp), and the driver (po_main.cpp).
#pragma once

#include "../../catalogue/nls_core.h"
#include "../common/compile.h"

#include <stdint.h>
#include <stdio.h>

enum { IDS = 0x10000, FIELD_SIZE = 0x10000, COMMENTS_SIZE = 4096, SOURCE_LINE_LIMIT = SOURCE_LINE_SIZE - 2 };

// A run's state, owned by main.
struct po_run {
    const char *sources_charset;  // the message sources' character set (--charset)
    bool template_mode;   // writing a template: each entry says the limit of a translation
    unsigned errors;
    unsigned left_out;          // messages import leaves out, writing the rest
    bool leave_out_refused;     // import: an entry refused is left out, the rest written (status 0)
    int header_forms;           // the nplurals of the PO header's Plural-Forms (0: none yet)
    char header_rule[FIELD_SIZE];  // and its rule
    bool raw_msgids;            // msgids as written, their system-dependent segments left in (for the ids file)
    // import --reference: each msgid's id, by its context and text (UTF-8, "context\x04msgid")
    const char *reference;
    char **keys;
    unsigned *key_ids;
    bool *key_plural;  // a plural message of the reference,
    char **key_plural_text;  // with its plural default (UTF-8), which its forms are judged against
    unsigned key_count;
    unsigned char written[IDS];  // the ids import has written
    const char *output;          // import: the source's name (NULL: standard output)
    char language_mark[16];      // the "# @language" mark import wrote, "" for none
    const char *refused_why;     // import: why the entry just read was left out, NULL when it was not
    char name_charset[64];       // import: the charset the PO file's name carries (pl.cp1250.po), "" for none
};

// A PO file's language and charset as gettext's build names it,
// LL[_CC][.charset][@modifier].po: the language with its modifier
// ("sr@latin" of sr.UTF-8@latin.po), a script as the territory gettext's
// users find it under (zh_Hant as zh_TW, zh_Hans as zh_CN), and the charset
// ("" for none). False for a name that is no PO file's (no ".po").
bool po_name_language(const char *po, char *language, size_t size, char *charset, size_t charset_size);
// The language's own PO file beside po, where po's name carries a charset
// and that file is there (po/pl.po beside po/pl.cp1250.po; the charset
// into charset): its name, in a buffer of the function's own; else NULL.
const char *po_plain_sibling(const char *po, char *charset, size_t charset_size);

// A message source read whole: each message's text and line, the comment
// lines directly above it, and the ids given more than once.
struct source_messages {
    unsigned count;
    unsigned ids[IDS];                  // in the order of the file, first occurrences
    unsigned line[IDS];                 // 0: not given
    char *text[IDS];
    char *comments[IDS];                // '\n'-separated, or NULL
    bool plural[IDS];                   // marked "# @plural NAME": its forms follow it
    bool plain[IDS];                    // marked "# @text", or no printf format: no-c-format
    bool marked[IDS];                   // a "# @from" mark stands above it,
    uint32_t from[IDS];                 // with this hash
    char *from_text[IDS];               // and this text (in source escapes), or NULL
    char *context[IDS];                 // a "# @context" mark's text above it, or NULL
    // What import kept of the PO file, in "# @po LINE" comments (LINE in
    // source escapes, continued by "# @po+ " lines): the compiler skips them.
    char *po_lines[IDS];                // the translator comments of its entry, '\n'-separated, or NULL
    char *po_head;                      // the header's comments and fields, '\n'-separated, or NULL
    char **po_tail;                     // the obsolete entries (#~), each its lines, '\n'-separated
    unsigned po_tail_count;
    unsigned repeats;
};

// A growing text (malloc'd; data NULL while empty).
struct kept_text {
    char *data;
    size_t length, size;
};
// Appends length bytes of text and keeps a NUL behind them: false when
// there is no memory for them (the text stays as it was).
bool kept_text_append(kept_text *t, const char *text, size_t length);

// Reads path as the compiler does, into m: 0, or 1 after reporting why not.
int read_source(const char *path, source_messages *m);
void free_source(source_messages *m);

// One entry of a PO file as read.
struct po_entry {
    unsigned line;  // where it starts
    bool fuzzy, obsolete, plural, has_context;
    bool plain;     // #, no-c-format: no printf format
    bool c_format;  // #, c-format: msgfmt -c checks its conversions
    bool singular;  // a plural msgid's translation given as msgstr alone (an old catalogue): form 0
    bool previous_context;  // a "#| msgctxt" waits for its "#| msgid"
    // What msgmerge says the entry was ("#| msgctxt", "#| msgid", "#| msgid_plural").
    bool had_previous_context, has_previous_msgid, has_previous_plural;
    char previous_msgid[FIELD_SIZE], previous_plural[FIELD_SIZE];
    size_t previous_msgid_length, previous_plural_length, previous_extra;
    bool has_range;         // #, range: MIN..MAX: the numbers a plural message is shown for
    unsigned long range_min, range_max;
    unsigned seen;  // the keywords met so far, a bit each (msgstr[k]: bit 4 + k)
    char context[FIELD_SIZE], msgid[FIELD_SIZE], msgstr[FIELD_SIZE], msgid_plural[FIELD_SIZE];
    size_t context_length, msgid_length, msgstr_length, msgid_plural_length;
    char forms[NLS_PLURAL_FORMS_MAX][FIELD_SIZE];  // msgstr[k]
    size_t form_length[NLS_PLURAL_FORMS_MAX];
    // The bytes of a string past what its field holds (FIELD_SIZE less its
    // NUL): read and counted, not kept, so that an entry of any length is
    // read whole and its real length said.
    size_t context_extra, msgid_extra, msgid_plural_extra, msgstr_extra, form_extra[NLS_PLURAL_FORMS_MAX];
    int form_count;
    // Its translator comments ("# ..."), and for an obsolete entry every
    // line of it, as read (in UTF-8, each line ending in '\n').
    char comments[COMMENTS_SIZE];
    size_t comments_length;
    // Its extracted comments ("#. ..." of a template: the program author's
    // notes for translators), their text each ending in '\n'.
    char extracted[COMMENTS_SIZE];
    size_t extracted_length;
    char lines[FIELD_SIZE * 4];
    size_t lines_length;
    bool lines_cut;  // more than lines holds
};

// The note import puts above a translation it leaves out, kept for the way
// back, and drops again from a translator comment when the entry comes in.
#define PO_REFUSED_NOTE "# left out by morvelc-po: "

// The one rule for a translator comment of a PO file: "#" and a blank or a
// tab, or "#" alone (length the line's, its newline not counted).
bool po_translator_comment(const char *line, size_t length);

// Reads the PO file's entries, handing each to visit once its lines are read
// (glibc's system-dependent segments put in as the platform spells them; a
// plural msgid's singular msgstr as its form 0, entry.singular set). Lines
// that are no PO file's are reported (run->errors). 0, or 1 when the file
// does not open (said).
typedef void (*po_visit)(po_run *run, const char *po, po_entry *e, void *context);
// The key gettext finds an entry by: its msgid, behind its context and a
// \x04 where it has one (in a buffer of the function's own).
const char *po_entry_key(const po_entry *e);
// Puts each "<PRI...>" of field (length bytes) in as the platform spells it.
void expand_system_segments(char *field, size_t *length);
int read_po_entries(po_run *run, const char *po, po_visit visit, void *context);
// Decodes the C string at p (just behind its opening quote) and appends it
// to field (FIELD_SIZE bytes). Returns 0, or -1 for a malformed string or a
// field too long.
// With end, where the string's closing quote leaves the line, whatever
// follows; with extra, the bytes past what field holds are counted there
// instead of making the string too long.
int append_po_string(const char *p, char *field, size_t *length, const char **end = nullptr, size_t *extra = nullptr);
// A msgctxt as export writes it for a message without a context of its own:
// "set,number", digits only, each 0 to 255.
bool parse_po_id(const char *context, unsigned *set, unsigned *number);

// morvelc-po reference: a reference source from a gettext template (pot),
// its ids kept in ids_path (read when it exists), the reference written to
// out (none when NULL). A new msgid takes a free id, which write_ids then
// writes with the rest; with read_only a msgid the file lacks is an error
// that names the command giving it one. 0, or 1 after reporting an error.
int make_reference(po_run *run, const char *pot, const char *ids_path, bool read_only, FILE *out);
// The ids file of the last make_reference, written to ids.
void write_ids(FILE *ids);

// A PO file (a template without translation_path) from message sources,
// written to out: 0, or 1 after reporting an error.
int write_po(po_run *run, FILE *out, const char *reference_path, const char *translation_path);
// A message source from the PO file po, written to out: 0; 1 after
// reporting an error; 2 when messages were left out (named), the rest written.
int read_po(po_run *run, const char *po, FILE *out);
