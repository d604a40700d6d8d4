// The printf conversions of a text, parsed once for the reader and the
// checker, the judgement of a translation against its default, and the
// checked lookup (nls_format.cpp).
#pragma once

#include "nls_core.h"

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
    numbered_types,   // one argument number used with two types
    numbered_errno    // a numbered %m whose number no other conversion takes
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
    int errno_position;                    // the largest number of a numbered %m ("%3$m"), or 0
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

// The translation of id when its conversions take the arguments that
// check_against takes (numbered ones only when numbered_allowed), else
// text; where the loaded block lacks it, each of the user's later
// languages' blocks in turn. numbered, when not NULL, is set to whether
// the translation returned numbers its conversions, or to -1 when text is
// returned. form_language, for a form of a plural message: the language
// whose block has the message (nls_language_of: 0 the loaded block), in
// whose block alone the form is looked up, and which may take the first of
// check_against's arguments alone (the last left out); -1 for any other.
const char *nls_checked_lookup(unsigned id, const char *text, const char *check_against, bool numbered_allowed,
                               int *numbered = nullptr, int form_language = -1);
// nls_text in the block of one language: 0 the loaded block alone, k the
// kth later language's alone (nls_language_of); -1 nls_text itself.
const char *nls_text_in(unsigned id, const char *text, int language);
