// morvelc-check's parts: the checker of sources (check.cpp), the verifier
// of a program's catalogue and the measure of blocks (verify.cpp), the
// header generator (header.cpp), and the driver (check_main.cpp).
#pragma once

#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_format.h"
#include "../common/compile.h"

#include <stdint.h>
#include <stdio.h>

enum : unsigned { IDS = 0x10000 };
enum { TYPES = NLS_ARGUMENTS_MAX + 1 };

// A run's state, owned by main and handed to each step.
struct check_state {
    // The reference's messages, by id: the line of the first one (0: none),
    // its arguments, and a hash of its text (to find texts left as they were).
    unsigned reference_line[IDS];
    char reference_types[IDS][TYPES];
    uint64_t reference_hash[IDS];
    // The plural messages of the reference: plural_of[id] is the id of the
    // plural message whose form id is, plus 1 (0: none).
    unsigned plural_of[IDS];
    unsigned seen_line[IDS];  // of the source being read
    unsigned char plural_marked[IDS];
    char *reference_text[IDS];  // the reference's texts, for the "# @from" marks
    // Of the translation being read: the ids whose mark says the reference
    // text changed since (stale), and those identical to the reference.
    unsigned char stale_ids[IDS], identical_ids[IDS];
    // Of the translation being read: the line of each plural form that leaves
    // out the defaults' trailing conversions (allowed for a form the rule
    // gives seldom), and the text of its rule.
    unsigned short_form_line[IDS];
    // Of the translation being read: the numbers a plural message is shown
    // for, where a "# @range MIN..MAX" mark stands above its first form.
    unsigned char range_marked[IDS];
    unsigned long range_min[IDS], range_max[IDS];
    char rule_text[SOURCE_LINE_SIZE];
    // The reference's messages that are plain texts, no printf formats: 1 by
    // a "# @text" mark, 2 found so (a '%' that is no conversion).
    unsigned char text_only[IDS];
    unsigned refused_line[IDS];  // a reference message refused as a format: its line
    // The reference's ids, in rising order (read_reference).
    unsigned reference_ids[IDS];
    unsigned reference_count;
    // The ids at which the reading of a source wrote the tables of the
    // source being read (seen_line, stale_ids, identical_ids,
    // short_form_line, range_marked), so that the next reading clears just
    // those; written_all when they were more than the list holds.
    unsigned written_ids[IDS];
    unsigned written_count;
    bool written_all;
    // The forms of the translation being read that leave out trailing
    // conversions (short_form_line), as read.
    unsigned short_form_ids[IDS];
    unsigned short_form_count;
    bool text_marked;         // the message just read has a "# @text" mark
    bool from_marked;         // the message just read has a "# @from" mark,
    uint32_t from_value;      // with this hash
    bool statistics;          // --statistics
    bool verbose;             // --verbose: each missing message a line of its own
    bool attached;            // --attached
    unsigned errors;
    // While a translation is checked for morvelc-attach --leave-out-refused:
    // the ids its refused messages leave out (8 a byte); NULL: every refusal an error.
    unsigned char *leave_out;
    // morvelc-attach --leave-out-refused: a reference message refused as a
    // format is left out with a warning, and its translations with it.
    bool leave_out_reference;
    unsigned left_out;        // how many were left out so
    FILE *reports;            // where the findings go (morvelc-check: standard output)
    source_file source;
};

// A mark in a comment line directly above a message: "# @name GREETING"
// names it, "# @plural FILES" names it and makes it a plural message (the
// name goes into name, size bytes); "# @text" says its text is no printf
// format, so that its translations are compared as plain texts.
enum class mark { none, name, plural, text, bad };
[[nodiscard]] mark mark_of(const char *line, char *name, size_t size);
// Why a --prefix cannot make the header's names (not a C identifier; names
// C reserves; the reader's own), or NULL when it can.
[[nodiscard]] const char *prefix_refused(const char *prefix);
// Whether a mark's name, behind "PREFIX_", makes an identifier C and C++
// reserve (a leading '_', a "__").
[[nodiscard]] bool name_reserved(const char *name);

// "(int, char *)" for the argument types "is" of a format (findings.cpp).
const char *argument_list(const char *types, char *out, size_t size);
// Why a format is refused, in words (findings.cpp).
const char *refusal(const nls_format_parse *parse, char *out, size_t size);

// Reads the reference: its messages, their arguments and its plural
// messages, into c. false when it could not be read (said).
bool read_reference(check_state *c, const char *path);
// Checks a translation against the reference read before; stale (when not
// NULL, IDS / 8 bytes) gets the bit of each id whose "# @from" mark says the
// reference text changed since it was translated (a plural message's forms too).
void check_translation(check_state *c, const char *path, const char *reference, unsigned char *stale = nullptr);
// The hash a translation's mark holds while the reference's text for id is
// as it is now (the two defaults of a plural message together); 0 for an id
// the reference does not give.
uint32_t reference_from_hash(const check_state *c, unsigned id);
// Marks each message of the translation at path that the reference gives
// with the reference's text now ("# @from", above it), old marks replaced;
// the file replaced whole. 0, or 1 (said).
// only: the ids of the messages to mark (their first forms), NULL for all;
// the others and their marks stay as they are. The messages whose mark is
// new or changed are listed.
int mark_source(check_state *c, const char *path, const unsigned char *only);
// A source's name as ATTACH takes it: a two-character extension that can be
// a language code.
void check_attached_name(check_state *c, const char *path);

// Every block must fit the program's buffer (-1: no buffer given), each
// block as morvelc-attach writes it (fill: a tagged language's block with
// what it takes from its language's sources; languages may be NULL, then
// each source's is read here). A block carries its lookup index stored
// behind it (indexed, when not NULL, says so for each) where index asks for
// it, or where the buffer holds the block with it and with the index built
// at load; the measure is then of the block with it. Returns the largest
// block's size with a stored index (written or not: the header's
// BLOCK_MAX); *room, the largest buffer a block with a stored index and
// the index built at load need (its BUFFER_MAX). The blocks' texts are in
// the set charset (NLS_CHARSET_*).
struct source_language;
long check_buffer(check_state *c, char **sources, int count, long buffer, long *room, bool index, bool *indexed,
                  const source_language *languages = nullptr, bool fill = true, int charset = 0);
// Whether the program carries, byte for byte, the blocks of the sources, in
// order (fill as above): 0, or 1 (said on reports).
int verify_program(const char *program, char **sources, int count, FILE *reports, bool fill);
// The same for the file open as fd (name, as findings show it); quiet
// leaves out the line that says it carries them.
// skip, when not NULL, gives each source the ids its block leaves out (see
// compile_opened), or NULL for none; known, when not NULL, each source's
// language as the caller has read it (else it is read here).
int verify_catalogue(int fd, const char *name, char **sources, int count, FILE *reports, bool quiet, bool fill,
                     const unsigned char *const *skip = nullptr, const source_language *known = nullptr);
// In place of a header whose sources are refused, where one stands: a
// header that stops the compiler with the reason, never one whose
// buffer size is that of blocks no longer attached. 0, or 1 (said).
int write_refused_header(const char *header, const char *prefix, FILE *reports);
// Writes the C header of the reference's messages: 0; 1 when it could not
// be written (said on reports; the old file stays); 2 when a name of the
// reference's is refused (said; nothing written).
// --texts: the table of the reference's msgids for the gettext interface
// (<morvelc/nls_texts.h>), a C file; domains: the text domains they are.
int write_texts(const char *path, const char *reference, const char *const *domains, int domain_count, FILE *reports);
int write_header(const char *header, const char *prefix, const char *reference, long largest, long room,
                 FILE *reports);
