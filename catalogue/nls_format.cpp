// Checked lookup: a translation is used as a printf format only when it takes
// the same arguments as the default it replaces.
#include "morvelc/nls.h"

#include <stddef.h>

static int is_digit(char c) { return c >= '0' && c <= '9'; }

// A width or precision: digits, or a '*' that takes an int argument. NULL
// when the digits give more than NLS_WIDTH_MAX.
static const char *read_count(const char *p, char argument[3], int *arguments)
{
    if (*p == '*') {
        argument[(*arguments)++] = 'i';
        return p + 1;
    }
    unsigned value = 0;
    for (; is_digit(*p); p++) {
        value = value * 10 + (unsigned)(*p - '0');
        if (value > NLS_WIDTH_MAX)
            return NULL;
    }
    return p;
}

// Reads the conversion at p (just behind a '%') into the letters of the
// arguments it consumes (at most 3: a '*' width, a '*' precision, the value).
// Returns the number of letters, 0 for "%%", or -1 for a conversion that is
// not accepted (argument[0] is then 'n' for %n); *end is set behind it.
static int read_conversion(const char *p, char argument[3], const char **end)
{
    int arguments = 0;
    if (*p == '%') {
        *end = p + 1;
        return 0;
    }
    while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '\'')
        p++;
    p = read_count(p, argument, &arguments);  // the width
    if (!p) {
        argument[0] = 'W';
        return -1;
    }
    if (*p == '$')
        return -1;  // numbered arguments are not compared
    if (*p == '.') {
        p = read_count(p + 1, argument, &arguments);  // the precision
        if (!p) {
            argument[0] = 'W';
            return -1;
        }
    }
    char length = 0;
    if (p[0] == 'h') {
        length = 'h';
        p += p[1] == 'h' ? 2 : 1;
    } else if (p[0] == 'l' && p[1] == 'l') {
        length = 'q';
        p += 2;
    } else if (*p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
        length = *p == 'L' ? 'q' : *p;
        p++;
    }
    char type;
    switch (*p) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        type = (length == 0 || length == 'h') ? 'i' : length;
        break;
    case 'c':
        if (length && length != 'l')
            return -1;
        type = length == 'l' ? 'w' : 'i';
        break;
    case 's':
        if (length && length != 'l')
            return -1;
        type = length == 'l' ? 'S' : 's';
        break;
    case 'p':
        if (length)
            return -1;
        type = 'p';
        break;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        if (length && length != 'l' && length != 'q')
            return -1;
        type = length == 'q' ? 'D' : 'd';
        break;
    case 'n':
        argument[0] = 'n';
        return -1;
    default:  // an unknown conversion, or a '%' at the very end
        argument[0] = '%';
        return -1;
    }
    argument[arguments++] = type;
    *end = p + 1;
    return arguments;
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

int nls_conversions(const char *format, char *types, int size)
{
    int count = 0;
    for (const char *p = format;;) {
        p = next_percent(p);
        if (!*p)
            break;
        char argument[3] = {'%', 0, 0};
        int arguments = read_conversion(p + 1, argument, &p);
        if (arguments < 0) {
            if (size > 0)
                types[0] = argument[0] == 'n' || argument[0] == 'W' ? argument[0] : '%';
            return -1;
        }
        for (int i = 0; i < arguments; i++) {
            if (count + 1 >= size) {
                if (size > 0)
                    types[0] = '+';
                return -1;
            }
            types[count++] = argument[i];
        }
    }
    if (size > 0)
        types[count] = 0;
    return count;
}

const char *nls_format(unsigned id, const char *text)
{
    const char *translation = nls_text(id, text);
    if (translation == text)
        return text;
    char wanted[32], found[32];
    int arguments = nls_conversions(translation, found, sizeof found);
    if (arguments < 0 || arguments != nls_conversions(text, wanted, sizeof wanted))
        return text;
    for (int i = 0; i < arguments; i++)
        if (found[i] != wanted[i])
            return text;
    return translation;
}
