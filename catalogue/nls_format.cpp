// Checked lookup: a translation is used as a printf format only when it takes
// the same arguments as the default it replaces.
#include "nls.h"

#include <string.h>

static int is_digit(char c) { return c >= '0' && c <= '9'; }

int nls_conversions(const char *format, char *types, int size)
{
    int count = 0;
    for (const char *p = format; *p; p++) {
        if (*p != '%')
            continue;
        p++;
        if (*p == '%')
            continue;
        char argument[3];
        int arguments = 0;
        while (*p && strchr("-+ #0'", *p))
            p++;
        if (*p == '*') {
            argument[arguments++] = 'i';
            p++;
        } else {
            while (is_digit(*p))
                p++;
        }
        if (*p == '$')
            return -1;  // numbered arguments are not compared
        if (*p == '.') {
            p++;
            if (*p == '*') {
                argument[arguments++] = 'i';
                p++;
            } else {
                while (is_digit(*p))
                    p++;
            }
        }
        char length = 0;
        if (p[0] == 'h') {
            length = 'h';
            p += p[1] == 'h' ? 2 : 1;
        } else if (p[0] == 'l' && p[1] == 'l') {
            length = 'q';
            p += 2;
        } else if (*p && strchr("lLqjzt", *p)) {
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
        default:  // %n, an unknown conversion, or a '%' at the very end
            return -1;
        }
        argument[arguments++] = type;
        for (int i = 0; i < arguments; i++) {
            if (count + 1 >= size)
                return -1;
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
    char wanted[64], found[64];
    int arguments = nls_conversions(translation, found, sizeof found);
    if (arguments < 0 || arguments != nls_conversions(text, wanted, sizeof wanted) || strcmp(wanted, found) != 0)
        return text;
    return translation;
}
