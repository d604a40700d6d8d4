// What the reader's files share and do not export.
#pragma once

#include "morvelc/nls.h"

// What nls_find found: a container, or why there is none.
enum class nls_found { container, no_signature, too_many, cannot_seek, cannot_read_directory };

// nls_locate without its messages.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);

// --- the printf format parser, shared by the reader and the checker ----------

// The most arguments a format may consume.
enum { NLS_ARGUMENTS_MAX = 31 };

enum class nls_format_error {
    none,
    percent_n,        // %n, which writes through a pointer
    stray_percent,    // a '%' that begins no conversion
    not_accepted,     // a conversion printf knows that is not accepted here (%C, %S, %m, %hs ...)
    width_too_large,  // a width or precision above NLS_WIDTH_MAX
    too_many,         // more than NLS_ARGUMENTS_MAX arguments
    numbered_mixed,   // numbered and unnumbered conversions (or '*') together
    numbered_gap,     // an argument number left out
    numbered_types    // one argument number used with two types
};

// What a format consumes: one letter per argument, by position: i int (char
// and short promoted), l long, q long long, j intmax_t, z size_t,
// t ptrdiff_t, d double, D long double, s string, S wide string, w wint_t,
// p pointer.
struct nls_format_parse {
    nls_format_error error;
    int count;                             // arguments consumed
    bool numbered;                         // with %n$ conversions
    char types[NLS_ARGUMENTS_MAX + 1];     // count letters and a NUL
    char conversion[16];                   // for an error: the conversion in question, as written
};

void nls_parse_format(const char *format, nls_format_parse *parse);

// The form that a Plural-Forms rule picks for n, with *forms (when not NULL)
// set to its nplurals; -1 when the rule does not parse, would divide by zero
// for n, or picks a form beyond its nplurals (1 to NLS_PLURAL_FORMS_MAX).
int nls_plural_rule(const char *rule, unsigned long n, int *forms);
