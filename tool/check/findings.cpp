// How the checker says what it found: argument types in C's words, and why
// a format is refused.
#include "check.h"

#include <stdio.h>

// Puts the checker's findings into words for its messages. One part spells a string of type
// letters, one letter per argument, as a bracketed list of C types, looking each letter up in a
// switch. The other turns a parse's error into a sentence. Both write into the caller's buffer and
// cut what does not fit, but a refusal may instead be a constant string that leaves the buffer
// untouched, so callers must use the returned pointer.
static const char *type_name(char letter)
{
    switch (letter) {
    case 'i': return "int";
    case 'c': return "int (a character)";
    case 'u': return "unsigned int";
    case 'a': return "signed char (%hhd)";
    case 'b': return "short";
    case 'A': return "unsigned char (%hhu)";
    case 'B': return "unsigned short";
    case 'l': return "long";
    case 'm': return "unsigned long";
    case 'q': return "long long";
    case 'Q': return "unsigned long long";
    case 'j': return "intmax_t";
    case 'J': return "uintmax_t";
    case 'z': return "ssize_t";
    case 'Z': return "size_t";
    case 't': return "ptrdiff_t";
    case 'T': return "ptrdiff_t (unsigned)";
    case 'd': return "double";
    case 'D': return "long double";
    case 's': return "char *";
    case 'S': return "wchar_t *";
    case 'w': return "wint_t";
    // Any letter without a case above reads as a pointer, so a new letter needs its own case.
    default: return "void *";
    }
}

// "(int, char *)" for "is".
const char *argument_list(const char *types, char *out, size_t size)
{
    size_t used = (size_t)snprintf(out, size, "(");
    // snprintf returns the length it wanted, so used can pass size; testing it first keeps size -
    // used from wrapping. For "is", used goes 1, 4, 12; with size 8 the list ends as "(int, c".
    for (const char *t = types; *t && used < size; t++)
        used += (size_t)snprintf(out + used, size - used, "%s%s", t == types ? "" : ", ", type_name(*t));
    if (used < size)
        snprintf(out + used, size - used, ")");
    return out;
}

// Why a format is refused, in words.
const char *refusal(const nls_format_parse *parse, char *out, size_t size)
{
    switch (parse->error) {
    case nls_format_error::percent_n:
        return "%n is never allowed";
    case nls_format_error::stray_percent:
        // Returned as it stands, not formatted, so both signs of %% are shown.
        return "a '%' that is no conversion (write %% for a '%')";
    case nls_format_error::not_accepted:
        snprintf(out, size, "%s is not accepted", parse->conversion);
        return out;
    case nls_format_error::width_too_large:
        snprintf(out, size, "a width or precision above %d, which the reader does not take: %s", NLS_WIDTH_MAX,
                 parse->conversion);
        return out;
    case nls_format_error::too_many:
        snprintf(out, size, "more than %d conversions", NLS_ARGUMENTS_MAX);
        return out;
    case nls_format_error::numbered_mixed:
        return "numbered conversions must all be numbered, a '*' width or precision too (%1$*2$d)";
    case nls_format_error::numbered_gap:
        return "numbered conversions must use every number from 1 up to the last";
    case nls_format_error::numbered_types:
        snprintf(out, size, "%s gives its argument another type than before", parse->conversion);
        return out;
    case nls_format_error::numbered_errno:
        // This one is formatted: position 3 gives "%3$m", and %%m comes out as "%m".
        snprintf(out, size, "%%%d$m, a number no other conversion takes: glibc's checked printf (_FORTIFY_SOURCE) "
                 "stops the program on it (write %%m)", parse->errno_position);
        return out;
    default:
        return "";
    }
}

