// Checked lookup: a translation is used as a printf format only when it takes
// the same arguments as the default it replaces.
#include "nls_core.h"
#include "nls_format.h"
#include "nls_printer.h"

#include <stddef.h>
#include <string.h>

static int is_digit(char c) { return c >= '0' && c <= '9'; }

// "digits$" at p: the argument number (from 1), and p behind the '$'; else
// 0 and p as it was.
static const char *read_position(const char *p, int *position)
{
    const char *q = p;
    int value = 0;
    for (; is_digit(*q); q++)
        if (value <= NLS_ARGUMENTS_MAX)
            value = value * 10 + (*q - '0');
    if (q > p && *q == '$' && value > 0) {
        *position = value;
        return q + 1;
    }
    *position = 0;
    return p;
}

struct parser {
    nls_format_parse *parse;
    bool unnumbered;  // a conversion or '*' without a number was seen
};

static bool fail(parser *s, nls_format_error error, const char *start, const char *end)
{
    if (s->parse->error == nls_format_error::none) {
        s->parse->error = error;
        size_t length = (size_t)(end - start);
        if (length >= sizeof s->parse->conversion)
            length = sizeof s->parse->conversion - 1;
        memcpy(s->parse->conversion, start, length);
        s->parse->conversion[length] = 0;
    }
    return false;
}

// One argument of the given type, at position (0: the next one in order).
static bool take(parser *s, int position, char type, const char *start, const char *end)
{
    nls_format_parse *parse = s->parse;
    if (position == 0) {
        s->unnumbered = true;
        if (parse->numbered)
            return fail(s, nls_format_error::numbered_mixed, start, end);
        if (parse->count >= NLS_ARGUMENTS_MAX)
            return fail(s, nls_format_error::too_many, start, end);
        parse->types[parse->count++] = type;
        return true;
    }
    parse->numbered = true;
    if (s->unnumbered)
        return fail(s, nls_format_error::numbered_mixed, start, end);
    if (position > NLS_ARGUMENTS_MAX)
        return fail(s, nls_format_error::too_many, start, end);
    char *slot = &parse->types[position - 1];
    if (*slot && *slot != type)
        return fail(s, nls_format_error::numbered_types, start, end);
    *slot = type;
    if (position > parse->count)
        parse->count = position;
    return true;
}

// A width or precision at p: digits, '*' or '*m$' (an int argument). One
// above NLS_WIDTH_MAX sets *too_large: refused only when a conversion
// letter follows (without one, the '%' begins no conversion at all).
static const char *read_count(parser *s, const char *p, const char *start, bool *too_large)
{
    if (*p == '*') {
        int position;
        const char *end = read_position(p + 1, &position);
        return take(s, position, 'i', start, end) ? end : NULL;
    }
    unsigned value = 0;
    for (; is_digit(*p); p++)
        if (value <= NLS_WIDTH_MAX)
            value = value * 10 + (unsigned)(*p - '0');
    if (value > NLS_WIDTH_MAX)
        *too_large = true;
    return p;
}

// The conversion that starts at start (a '%'); returns the character behind
// it, or NULL after recording why it is refused. The types are those C's
// default promotions give, kept apart where msgfmt -c holds them apart:
// signed from unsigned, each length its own (%hhd a signed char, %hd a
// short, %d an int), %c from %hhd.
static const char *read_conversion(parser *s, const char *start)
{
    const char *p = start + 1;
    if (*p == '%')
        return p + 1;
    int position;
    p = read_position(p, &position);
    for (; *p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'' || *p == 'I'; p++)
        if (*p == 'I')
            s->parse->local_digits = true;
    bool too_large = false;
    p = read_count(s, p, start, &too_large);  // the width
    if (!p)
        return NULL;
    if (*p == '.') {
        p = read_count(s, p + 1, start, &too_large);  // the precision
        if (!p)
            return NULL;
    }
    char length = 0;
    if (p[0] == 'h') {
        length = p[1] == 'h' ? 'H' : 'h';
        p += p[1] == 'h' ? 2 : 1;
    } else if (p[0] == 'l' && p[1] == 'l') {
        length = 'q';
        p += 2;
    } else if (*p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 'Z' || *p == 't') {
        // L and q are long long to glibc's integers; Z is its old spelling of z.
        length = *p == 'L' ? 'q' : *p == 'Z' ? 'z' : *p;
        p++;
    }
    char type;
    bool accepted = true;
    switch (*p) {
    case 'd': case 'i':
        type = length == 0 ? 'i' : length == 'H' ? 'a' : length == 'h' ? 'b' : length;
        break;
    case 'o': case 'u': case 'x': case 'X':
        // Unsigned apart from signed, as msgfmt -c holds them apart: each
        // length's letter in upper case (an unsigned int 'u', long 'm').
        type = length == 0 ? 'u' : length == 'H' ? 'A' : length == 'h' ? 'B' : length == 'l' ? 'm'
                                                                                           : (char)(length - 'a' + 'A');
        break;
    case 'c':
        accepted = !length || length == 'l';
        type = length == 'l' ? 'w' : 'c';
        break;
    case 's':
        accepted = !length || length == 'l';
        type = length == 'l' ? 'S' : 's';
        break;
    case 'C':  // the old spellings of %lc and %ls
        accepted = !length;
        type = 'w';
        break;
    case 'S':
        accepted = !length;
        type = 'S';
        break;
    case 'p':
        accepted = !length;
        type = 'p';
        break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        accepted = !length || length == 'l' || length == 'q';
        type = length == 'q' ? 'D' : 'd';
        break;
    case 'm':  // glibc's text of errno: no argument
        if (length)
            return fail(s, nls_format_error::not_accepted, start, p + 1), nullptr;
        if (too_large)
            return fail(s, nls_format_error::width_too_large, start, p + 1), nullptr;
        s->parse->errno_text = true;
        if (position) {
            // Numbered, as a translation that numbers its other conversions
            // writes it ("%2$s: %1$s: %3$m"). It takes nothing, but glibc's
            // checked printf (_FORTIFY_SOURCE) stops the program where its
            // number is no other conversion's: kept to be judged at the end.
            if (s->unnumbered)
                return fail(s, nls_format_error::numbered_mixed, start, p + 1), nullptr;
            s->parse->numbered = true;
            if (position > s->parse->errno_position)
                s->parse->errno_position = position;
        }
        return p + 1;
    case 'n':
        return fail(s, nls_format_error::percent_n, start, p + 1), nullptr;
    default:  // no conversion at all, or a '%' at the very end
        return fail(s, nls_format_error::stray_percent, start, *p ? p + 1 : p), nullptr;
    }
    if (!accepted)
        return fail(s, nls_format_error::not_accepted, start, p + 1), nullptr;
    if (too_large)
        return fail(s, nls_format_error::width_too_large, start, p + 1), nullptr;
    return take(s, position, type, start, p + 1) ? p + 1 : NULL;
}

// The next '%' of a format, or its end. Texts are short: a loop of our own,
// four characters a turn, is cheaper here than a library call.
static const char *next_percent(const char *p)
{
    for (;; p += 4) {
        if (p[0] == '%' || !p[0])
            return p;
        if (p[1] == '%' || !p[1])
            return p + 1;
        if (p[2] == '%' || !p[2])
            return p + 2;
        if (p[3] == '%' || !p[3])
            return p + 3;
    }
}

void nls_parse_format(const char *format, nls_format_parse *parse)
{
    parse->error = nls_format_error::none;
    parse->count = 0;
    parse->numbered = false;
    parse->local_digits = false;
    parse->errno_text = false;
    parse->errno_position = 0;
    parse->conversion[0] = 0;
    memset(parse->types, 0, sizeof parse->types);
    parser s = {parse, false};
    for (const char *p = format;;) {
        p = next_percent(p);
        if (!*p)
            break;
        p = read_conversion(&s, p);
        if (!p)
            return;
    }
    // Numbered arguments run from 1 without a gap, and a numbered %m's
    // number is one of theirs.
    for (int i = 0; i < parse->count; i++)
        if (!parse->types[i]) {
            parse->error = nls_format_error::numbered_gap;
            parse->conversion[0] = 0;
            return;
        }
    if (parse->errno_position > parse->count) {
        parse->error = nls_format_error::numbered_errno;
        parse->conversion[0] = 0;
    }
}

nls_text_kind nls_kind_of(const nls_format_parse *parse)
{
    switch (parse->error) {
    case nls_format_error::none:
        return nls_text_kind::format;
    case nls_format_error::stray_percent:
    case nls_format_error::not_accepted:
        return nls_text_kind::plain;
    default:
        return nls_text_kind::refused;
    }
}

void nls_judge(const char *translation, const char *text, nls_judgement *j, bool plain)
{
    nls_parse_format(text, &j->wanted);
    nls_parse_format(translation, &j->found);
    j->kind = plain ? nls_text_kind::plain : nls_kind_of(&j->wanted);
    bool parsed = j->found.error == nls_format_error::none;
    j->numbered = parsed && nls_needs_own_printer(&j->found);
    j->takes = plain ? 2 : 0;  // by the author's word: shown as it stands, whatever it holds
    if (j->kind == nls_text_kind::plain && !plain) {
        // Plain text stands for plain text: a translation that is no format
        // either, or one that takes nothing; never one that takes an
        // argument (the program passes none), nor a %n.
        if ((parsed && j->found.count == 0) || nls_kind_of(&j->found) == nls_text_kind::plain)
            j->takes = 2;
        return;
    }
    if (j->kind != nls_text_kind::format || !parsed || j->found.count > j->wanted.count)
        return;
    // A loop of its own, not memcmp: each C library function the reader
    // imports costs every program its link entries.
    for (int i = 0; i < j->found.count; i++)
        if (j->wanted.types[i] != j->found.types[i])
            return;
    j->takes = j->found.count == j->wanted.count ? 2 : 1;
}

// Whether the C library's printf reads numbered conversions: the build's
// probe says (MORVELC_PRINTF_NUMBERED), so that no platform is named here.
#if !defined(MORVELC_PRINTF_NUMBERED)
#error "the build says whether printf takes numbered conversions (MORVELC_PRINTF_NUMBERED, found by a probe)"
#endif
const bool nls_printf_numbers_arguments = MORVELC_PRINTF_NUMBERED;
// The I flag is glibc's (its manual documents it); elsewhere the letter is a
// size prefix or nothing, and the reader's printer drops it.
// %m likewise.
#if defined(__GLIBC__)
const bool nls_printf_local_digits = true;
const bool nls_printf_errno_text = true;
#else
const bool nls_printf_local_digits = false;
const bool nls_printf_errno_text = false;
#endif

bool nls_needs_own_printer(const nls_format_parse *parse)
{
    return parse->numbered || (parse->local_digits && !nls_printf_local_digits) ||
           (parse->errno_text && !nls_printf_errno_text);
}
