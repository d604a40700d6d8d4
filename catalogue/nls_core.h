// The format's core, one reading of it for everyone: the parser of printf
// conversions, the plural rule, the limits and the
// lookup index. Its users: the reader (catalogue/), the tool's compiler,
// inspector, checker and PO converter (tool/), and the tests, fuzz harnesses
// and benchmarks. C++ only; it is not installed, and a program includes
// morvelc/nls.h alone.
#pragma once

#include "morvelc/nls_container.h"

#include "../host/host_read.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// What nls_find found: a container, or why there is none.
// A read the system failed (errno says why) is read_error, never the end of the file.
enum class nls_found { container, no_signature, too_many, cannot_seek, cannot_read_directory, read_error };

// nls_locate without its messages.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);

// --- the printf format parser, shared by the reader and the checker ----------

// The most arguments a format may consume.
enum { NLS_ARGUMENTS_MAX = 31 };

enum class nls_format_error {
    none,
    percent_n,        // %n, which writes through a pointer
    stray_percent,    // a '%' that begins no conversion
    not_accepted,     // a conversion printf knows that is not accepted here (%hs, %lp, %hf, %hm ...)
    width_too_large,  // a width or precision above NLS_WIDTH_MAX
    too_many,         // more than NLS_ARGUMENTS_MAX arguments
    numbered_mixed,   // numbered and unnumbered conversions (or '*') together
    numbered_gap,     // an argument number left out
    numbered_types    // one argument number used with two types
};

// What a format consumes: one letter per argument, by position: i int, a
// signed char (%hhd), b short (%hd), c a character (%c), l long, q long
// long, j intmax_t, z ssize_t, t ptrdiff_t; u unsigned int, A unsigned char,
// B unsigned short, m unsigned long, Q unsigned long long, J uintmax_t,
// Z size_t, T unsigned ptrdiff_t; d double, D long double, s string,
// S wide string, w wint_t, p pointer. Every one of them arrives as C's
// default promotions make it (a, b, c as an int; A, B as an unsigned int).
struct nls_format_parse {
    nls_format_error error;
    int count;                             // arguments consumed
    bool numbered;                         // with %n$ conversions
    bool local_digits;                     // with the I flag (the locale's digits, as glibc prints them)
    bool errno_text;                       // with %m, glibc's text of errno (no argument)
    char types[NLS_ARGUMENTS_MAX + 1];     // count letters and a NUL
    char conversion[16];                   // for an error: the conversion in question, as written
};

void nls_parse_format(const char *format, nls_format_parse *parse);
// Whether a parsed translation must be printed by the reader's own printer
// where the C library's cannot print it: numbered conversions where printf
// takes none, the I flag where printf does not know it (nls_print_numbered
// then prints ASCII digits), %m where printf does not know it (the
// reader's printer prints the C library's text of errno).
bool nls_needs_own_printer(const nls_format_parse *parse);
extern const bool nls_printf_local_digits;  // the C library's printf takes the I flag
extern const bool nls_printf_errno_text;    // the C library's printf takes %m

// What a default is, to the checked lookup and to every check of the tool:
// a printf format, whose translation must take its arguments; plain text
// (no printf format: a '%' that begins no conversion, or one this reader
// does not take, "Use%", "%b %e  %Y"), shown as it stands; or a format no
// translation may stand for (%n, which writes through a pointer; a width
// over NLS_WIDTH_MAX; numbering printf would read otherwise).
enum class nls_text_kind : uint8_t { format, plain, refused };
nls_text_kind nls_kind_of(const nls_format_parse *parse);

// The one judgement of a translation against the default it stands for,
// made by the reader's checked lookup and by the tool's reference, check,
// import and attach alike. takes: 2 when the translation may stand for the
// default (a format: the same arguments, of the same types, in the default's
// order or numbered; plain text: a translation that takes no argument);
// 1 when it takes only the first of a format's arguments (the last left out:
// printf passes over arguments no conversion takes, which a plural form the
// rule gives seldom may do); 0 otherwise. numbered: the translation needs
// the reader's own printer.
struct nls_judgement {
    nls_text_kind kind;       // the default's
    int takes;
    bool numbered;
    nls_format_parse wanted;  // the default's parse
    nls_format_parse found;   // the translation's (its error says why it is no format)
};
// plain: the default is plain text by its author's word ("# @text",
// no-c-format), whatever it holds: shown as it stands, and so is any
// translation of it.
void nls_judge(const char *translation, const char *text, nls_judgement *j, bool plain = false);

// The form that a Plural-Forms rule picks for n, with *forms (when not NULL)
// set to its nplurals; -1 when the rule does not parse, would divide by zero
// for n, or picks a form beyond its nplurals (1 to NLS_PLURAL_FORMS_MAX).
int nls_plural_rule(const char *rule, unsigned long n, int *forms);

// Whether form (from 0) of the plural message at id stays within id's set:
// a number past 255 would be another set's. The one rule for the reader,
// the checker and the PO converter.
constexpr bool nls_form_in_set(unsigned id, unsigned form) { return NLS_NUMBER(id) + form <= 0xFFu; }

// A rule compiled once (nls_rule_compile, reading it as nls_plural_rule
// does) into operations on a stack of numbers, which nls_rule_run evaluates
// for each n with nls_plural_rule's result. The code needs at most as many
// operations as the rule has characters, and a rule needing more than
// NLS_RULE_OPS_MAX does not parse (every rule the tool stores, at most 250
// bytes, fits).
enum class nls_rule_code : uint8_t {
    push_n, push, logical_not, truth, and_jump, or_jump, else_jump, jump,
    multiply, divide, remainder, add, subtract, less, greater, less_equal, greater_equal, equal, not_equal
};
struct nls_rule_op {
    uint8_t op;           // an nls_rule_code
    uint16_t jump;        // where a jump goes
    unsigned long value;  // what push pushes
};
struct nls_rule {
    const nls_rule_op *code;
    uint16_t count;   // operations; 0 for a rule that does not parse
    uint16_t plural;  // where plural's operations begin, behind nplurals'
};
enum { NLS_RULE_OPS_MAX = 256, NLS_RULE_DEPTH_MAX = 32 };  // operations; levels of parentheses
// With fault, why a rule does not compile: its syntax, or one of the limits
// above (length: more operations than capacity).
enum class nls_rule_fault : uint8_t { none, syntax, depth, length };
bool nls_rule_compile(const char *rule, nls_rule_op *code, unsigned capacity, nls_rule *compiled,
                      nls_rule_fault *fault = nullptr);
int nls_rule_run(const nls_rule *rule, unsigned long n);
// The plural expression's value for n, whatever nplurals says: false where
// it divides by zero (for the checker, which holds the value to nplurals).
bool nls_rule_value(const nls_rule *rule, unsigned long n, unsigned long *value);
// How many times a rule's text has been read, for the tests.
unsigned long nls_rule_parse_count(void);

// --- the fingerprint of a default's text -------------------------------------------
//
// The 32-bit FNV-1a hash of its bytes (the hash of the source marks'
// "# @from" too), folded to 16 bits, never 0 or 1. The header made by
// morvelc-check --header gives each id its default's fingerprint in bits 16
// to 31 (NLS_HEADER_ID), so that the checked lookup finds its verdict on a
// translation by id and fingerprint without reading the text; an id without
// one (written by hand, a default made at run time) has its text hashed.
constexpr uint32_t NLS_FNV_OFFSET = 2166136261u, NLS_FNV_PRIME = 16777619u;
// The hash carried on over text's bytes (the one FNV-1a of the reader and
// the tool: the marks hash two texts and the NUL between them with it).
inline uint32_t nls_text_hash_on(uint32_t hash, const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        hash = (hash ^ *p) * NLS_FNV_PRIME;
    return hash;
}
inline uint32_t nls_text_hash(const char *text) { return nls_text_hash_on(NLS_FNV_OFFSET, text); }
constexpr unsigned nls_fingerprint_of_hash(uint32_t hash)
{
    return ((hash >> 16 ^ hash) & 0xFFFFu) < 2 ? ((hash >> 16 ^ hash) & 0xFFFFu) + 2 : (hash >> 16 ^ hash) & 0xFFFFu;
}
inline unsigned nls_fingerprint(const char *text) { return nls_fingerprint_of_hash(nls_text_hash(text)); }
// The id of a record, without the fingerprint an id from the header carries.
constexpr unsigned nls_record_id(unsigned id) { return id & 0xFFFFu; }

// --- the lookup index (nls_index.cpp) ---------------------------------------------
//
// Built by nls_load_file in the part of the buffer its block leaves free:
// for each set the block uses, a page of cells, one for each number from the
// lowest the set uses to its highest; for each cell, where the text of the
// id's first record lies, and the verdict of its conversion check against
// the first default text it was asked with (kept by the text's fingerprint); and the compiled plural rule. Built
// once, before the program's threads start; lookups then write only the
// verdicts, atomically.
struct nls_index {
    const unsigned char *block;  // the block it serves
    uint32_t length;
    uint32_t records;
    uint16_t first[256];         // where each set's page begins among the cells
    uint16_t numbers[256];       // how many cells the page has: 0 for a set not used
    uint8_t lowest[256];         // the number of its first cell
    uint32_t *offsets;           // of each cell's text in the block; 0: no such id; 0xFFFFFFFF: no NUL in its record, the default stands
    // For an index stored with the block (offsets NULL): its offsets (32-bit
    // little-endian), where its zero record stands, and the lookup of an
    // id's text offset by it, checked against the block (0xFFFFFFFF for
    // none, NLS_DISAGREES), its cell into *cell.
    const unsigned char *stored;
    uint32_t records_end;
    uint32_t (*stored_text)(const nls_index *index, unsigned id, long *cell);
    uint32_t *checked;           // the key of the default text each cell's verdict is for, or 0
    uint8_t *verdicts;           // each cell's conversion check against that text
    nls_rule rule;
};
enum { NLS_INDEX_ALIGN = 16 };
extern const nls_index *nls_loaded_index;  // the last index built, NULL for none
// A cell of a stored index that disagrees with its block puts the index
// aside (nls_loaded_index NULL), and the walk answers.
enum : uint32_t { NLS_DISAGREES = 0xFFFFFFFEu };

// --- the loader's steps, shared by the author's loader and the original one -------

// Whether two texts are equal: strcmp's answer, without importing it (each
// C library function the reader imports costs every program its link entries).
inline bool nls_same_text(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

// A language's name as a locale gives it ("pt_BR.UTF-8", "sr@latin",
// "fil_PH": language, territory, codeset, modifier) as the directory keeps
// it: the code's two bytes and the tag (nls_language.cpp lays it out). 0,
// or -1 when it names no language (C, a language of one or four letters).
//
// The modifiers a tag names, by their place from 1: append only, for a
// stored tag keeps its number. gettext's English with typographic quotes
// is en@quot and en@boldquot.
#define NLS_MODIFIER_LIST "latin\0cyrillic\0valencia\0devanagari\0euro\0quot\0boldquot\0shaw\0ije\0iqtelif\0latn\0"
extern const char nls_modifiers[];  // NLS_MODIFIER_LIST: one string, no table of pointers
constexpr unsigned nls_count_names(const char *list, size_t size)
{
    unsigned n = 0;
    for (size_t i = 0; i + 1 < size; i++)
        n += list[i] == 0;
    return n;
}
enum { NLS_MODIFIERS = nls_count_names(NLS_MODIFIER_LIST, sizeof NLS_MODIFIER_LIST) };
static_assert(NLS_MODIFIERS < 256, "a tag holds a modifier's number in 8 bits");

// The tag's fields: a three-letter language's second and third letters and
// the region's two (each 1 to 26 for a to z, 0 for none), the modifier's
// number (0: none). Bits 28 to 31 stay 0; a tag with one set is a later
// writer's.
constexpr uint32_t NLS_TAG_LETTERS = 0x3FFu, NLS_TAG_REGION = 0x3FFu << 10, NLS_TAG_MODIFIER = 0xFFu << 20,
                   NLS_TAG_LATER = 0xFu << 28;
constexpr unsigned nls_tag_letter(uint32_t tag, int k) { return tag >> (5 * k) & 31; }             // k: 0 or 1
constexpr unsigned nls_tag_region_letter(uint32_t tag, int k) { return tag >> (10 + 5 * k) & 31; }  // k: 0 or 1
constexpr unsigned nls_tag_modifier(uint32_t tag) { return tag >> 20 & 0xFF; }
constexpr uint32_t nls_tag_with_letters(unsigned second, unsigned third) { return second | third << 5; }
constexpr uint32_t nls_tag_with_region(unsigned first, unsigned second) { return first << 10 | second << 15; }
constexpr uint32_t nls_tag_with_modifier(unsigned modifier) { return modifier << 20; }
int nls_parse_language(const char *name, size_t length, unsigned char code[2], uint32_t *tag);
// The name of a language as the directory keeps it ("pt_BR", "sr@latin",
// "fil", "de"), at most 16 bytes with the NUL, into name; "" for a tag this
// reader does not know.
void nls_language_name(const char code[2], uint32_t tag, char name[16]);

// 1 when the entry's code is the language that the two bytes name. & 0xDF
// folds case: 'd' and 'D' pick the same entry.
int nls_names_entry(const nls_entry *entry, unsigned char first, unsigned char second);
// Opens path, or path + ".exe"; -1 when neither opens. The names are taken
// as they are spelled: the search without regard to case of DOS names is
// the tool's, and a program's reader links none of it.
int nls_open_catalogue(const char *path);
// The entry of the user's language in the catalogue of the file open as fd
// (-1 for none), its container and directory read into the others; status
// set to what a load says when there is none (NLS_UNREADABLE,
// NLS_NO_CATALOGUE, NLS_BUILT_IN, NLS_NO_LANGUAGE) or, when there is one, to
// NLS_UNREADABLE until the caller has read it; zeroed but for that
// (nls_load.cpp).
int nls_entry_of(int fd, nls_container *container, nls_entry *directory, nls_status *status);
// A character in a set: its bytes into out (HOST_CHARACTER_MAX), or 0
// where the set has no such character.
typedef int (*nls_encoder)(uint32_t character, char *out);
// A UTF-8 text (length bytes) into out (room bytes), each character by
// encode, one it lacks by letters of the reader's table (the euro sign
// "EUR", typographic quotes ASCII ones, ...) or '?': the bytes written, or
// -1 where the text is no UTF-8 or does not fit. in_place: out is text
// itself or lies before it in the same buffer, and a character that would
// overwrite a byte not yet read makes it -1 too (nls_convert.cpp).
long nls_convert_text(const unsigned char *text, unsigned length, unsigned char *out, unsigned room,
                      nls_encoder encode, bool in_place = false);
// The block's texts, UTF-8, rewritten in place in the character set of the
// user's screen (host_screen_character); its new length (nls_convert.cpp).
uint32_t nls_convert_block(unsigned char *block, uint32_t length);
// Reads the chosen block into buffer and makes it the loaded block; the
// block's size, or -1 when it could not be read.
long nls_read_block(int fd, const nls_container *container, const nls_entry *entry, void *buffer);

// The cells a block's index takes: for each set it uses, one for each number
// from its lowest to its highest. For each set, numbers gets its cells (0
// for a set not used) and lowest its lowest number.
unsigned nls_index_shape(const unsigned char *block, uint32_t length, uint16_t numbers[256], uint8_t lowest[256]);
// The operations a rule's code takes room for: one more than its bytes,
// never more than the walk's evaluator compiles.
constexpr unsigned nls_rule_room(unsigned rule_length)
{
    return rule_length + 1 < (unsigned)NLS_RULE_OPS_MAX ? rule_length + 1 : (unsigned)NLS_RULE_OPS_MAX;
}

// --- the index stored with a block (nls_stored.cpp) -----------------------------
//
// morvelc-attach --index writes a block's lookup index behind its zero
// record, where every reader stops, so that a block mapped from the file is
// looked up without a walk of it at load. Little-endian, from the first
// offset behind the zero record that is a multiple of 4 from the block's
// start (zero bytes between) to the block's end:
//   each set's first cell (256 of 16 bits), its cells (256 of 16 bits), its
//   lowest number (256 bytes);
//   each cell's text offset from the block's start (32 bits): 0 for no
//   record, 0xFFFFFFFF for a record without a NUL;
//   the footer, the block's last 24 bytes, where a reader finds it: "MVIX",
//   version (16 bits, 1), footer size (16 bits, 24), the offset of the zero
//   record, the cells, the cells with a record, and the sum of the shape
//   and the cells (32 bits each; nls_stored_sum).
// A reader takes it only when it agrees with the block: its footer, its
// zero record, its shape and its sum at load (a cell changed, one that
// says no record where there was one, is found there), each cell's record
// (its id, its bounds, its NUL) when the cell is read; one that disagrees
// is put aside, and the walk answers.
enum : uint32_t { NLS_STORED_FOOTER = 24, NLS_STORED_SHAPE = 256 * 5, NLS_STORED_VERSION = 1 };
// The bytes the index adds to a block of length bytes that ends with its
// zero record (the compiler's), and the index itself written into out.
uint32_t nls_stored_index_size(const unsigned char *block, uint32_t length);
void nls_stored_index_write(const unsigned char *block, uint32_t length, unsigned char *out);
// The stored index of a block of length bytes (the entry's, from its start
// to its end), when its footer, zero record and shape let the reader take
// it. False for a block without one, or with one that disagrees.
struct nls_stored_view {
    uint32_t records_end, cells, records;
    const unsigned char *shape, *offsets;
};
bool nls_stored_index_find(const unsigned char *block, uint32_t length, nls_stored_view *view);
// Where the zero record stands by the footer (the block's last 24 bytes) of
// a block of length bytes, when the footer is this version's and its parts
// fill the block; else 0xFFFFFFFF.
uint32_t nls_stored_footer_zero(const unsigned char *footer, uint32_t length);
// The sum of count 32-bit little-endian words at p: two running sums (the
// second of the first, so that the order counts), folded into one.
inline uint32_t nls_stored_sum(const unsigned char *p, uint32_t count)
{
    uint32_t first = 0, second = 0;
    for (uint32_t i = 0; i < count; i++, p += 4) {
        first += (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
        second += first;
    }
    return first ^ (second << 16 | second >> 16);
}
// The bytes an index over a stored one takes in memory (its record, the
// verdicts, the plural rule's code), and that index made at room, which
// they fit, and made the loaded one. NULL when the stored one disagrees.
uint32_t nls_stored_room(const unsigned char *block, uint32_t length);
const nls_index *nls_index_adopt(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size);

// Builds the index of the block that fills the first length bytes of buffer
// in the size - length bytes behind it, and makes it the loaded index; NULL
// (and none loaded) when they are too few.
// The same for a block that stands elsewhere (mapped), the index in the
// size bytes at room.
const nls_index *nls_index_build_at(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size);
inline const nls_index *nls_index_build(unsigned char *buffer, uint32_t size, uint32_t length)
{
    return length <= size ? nls_index_build_at(buffer, length, buffer + length, size - length) : (nls_loaded_index = nullptr);
}
// The bytes a buffer needs to hold the block and its index: the one formula
// for the reader and for the header's BUFFER_MAX.
uint32_t nls_buffer_needed(const unsigned char *block, uint32_t length);
// The cell of id's first record, or -1; probes (when not NULL) counts the
// index cells read.
long nls_index_find(const nls_index *index, unsigned id, unsigned *probes);
// The walk in memory: the text of the first record with id, or text; probes
// counts the records read.
const char *nls_walk_lookup(const unsigned char *block, uint32_t length, unsigned id, const char *text, unsigned *probes);
// The translation of id when its conversions take the arguments that
// check_against takes (numbered ones only when numbered_allowed; with
// first_allowed, the first of them too, the last left out), else text.
// numbered, when not NULL, is set to whether the translation returned
// numbers its conversions, or to -1 when text is returned.
const char *nls_checked_lookup(unsigned id, const char *text, const char *check_against, bool numbered_allowed,
                               int *numbered = nullptr, bool first_allowed = false);
// The form the loaded block's rule picks for n, or -1.
int nls_loaded_plural_form(unsigned long n);
// nls_plural, with numbered conversions allowed or not.
const char *nls_plural_form_text(unsigned id, const char *singular, const char *plural, unsigned long n,
                                 bool numbered_allowed, int *numbered = nullptr);

// Whether the platform's printf takes numbered conversions (the build's
// probe found out).
extern const bool nls_printf_numbers_arguments;

// The numbered printer: translation printed to stream (or, when it is NULL,
// into buffer, size bytes, as snprintf does) with the count arguments of
// list, of the types the default's parse gives; a %m as the text of error
// (errno as the call found it). What printf returns.
int nls_print_numbered(FILE *stream, char *buffer, size_t size, const char *translation, const char *types, int count,
                       int error, va_list list);

// A record is a 4-byte header and, within its 16-bit length, a text and a
// NUL: at most 65,530 text bytes. morvelc's own ATTACH keeps a text to 250
// bytes (a record of 255); every other writer takes what a record holds.
enum { NLS_TEXT_MAX = 250, NLS_RECORD_MAX = 0xFFFF, NLS_LONG_TEXT_MAX = NLS_RECORD_MAX - (int)sizeof(nls_record) - 1 };
