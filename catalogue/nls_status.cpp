// The short text of a load's status, for the program to show where it chooses.
#include "nls_core.h"
#include "nls_language.h"

#include <stdio.h>

// Picks a sentence by the status's result and writes it with snprintf into the caller's buffer,
// cut to fit and ended with a NUL; the same pointer comes back, so a call can stand as an argument
// of a print.
const char *nls_status_text(nls_status status, char *text, unsigned size)
{
    // Nothing is written here, not even a NUL, so the caller must not read text as a string.
    if (!size)
        return text;
    switch (status.result) {
    case NLS_LOADED: {
        char name[16];
        nls_language_name(status.code, status.tag, name);
        // The precision stops at two characters, so code needs no NUL behind them.
        int n = status.tag && name[0] ? snprintf(text, size, "loaded %.2s (%s)", status.code, name)
                                      : snprintf(text, size, "loaded %.2s", status.code);
        // n counts the untruncated text, so n >= size means it was cut and text + n would lie
        // outside the buffer. With size 10, "loaded de" gives n = 9, leaving one byte, the NUL's.
        if (status.needed && n > 0 && (unsigned)n < size)
            snprintf(text + n, size - (unsigned)n, "; the user's other languages need a buffer of %lu bytes at least",
                     (unsigned long)status.needed);
        break;
    }
    case NLS_BUILT_IN:
        snprintf(text, size, "the built-in texts (the locale is C or POSIX)");
        break;
    case NLS_NO_LANGUAGE:
        snprintf(text, size, "no block for the user's language: the built-in texts");
        break;
    case NLS_NO_CATALOGUE:
        snprintf(text, size, "no catalogue in the program's file (stripped?): the built-in texts");
        break;
    case NLS_TOO_LARGE:
        snprintf(text, size, "the block needs %lu bytes, more than the buffer: the built-in texts",
                 (unsigned long)status.needed);
        break;
    // A result without its own case also gets this text.
    default:
        snprintf(text, size, "the program's file cannot be read: the built-in texts");
        break;
    }
    return text;
}
