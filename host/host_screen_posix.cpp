// The character set of a POSIX user's screen: the C library's locale, as
// the program's setlocale made it (host_read.h).
#include "host_read.h"

#include <limits.h>
#include <locale.h>
#include <wchar.h>

static_assert(MB_LEN_MAX <= HOST_CHARACTER_MAX, "a character of any locale fits");

// C, POSIX or C.<codeset>: what a program that never called setlocale has.
static bool no_locale_set(const char *name, bool codeset_too)
{
    return !name || (name[0] == 'C' && (!name[1] || (codeset_too && name[1] == '.'))) ||
           (name[0] == 'P' && name[1] == 'O' && name[2] == 'S' && name[3] == 'I' && name[4] == 'X' && !name[5]);
}

bool host_program_locale(char *name, size_t size)
{
    const char *set = setlocale(LC_MESSAGES, NULL);
    if (no_locale_set(set, true) || !size)
        return false;
    size_t n = 0;
    while (set[n] && n + 1 < size)
        n++;
    if (set[n])
        return false;  // longer than any locale name: none
    for (size_t i = 0; i <= n; i++)
        name[i] = set[i];
    return true;
}

bool host_screen_converts(void)
{
    // The C and POSIX locales are those of a program that never called
    // setlocale: it shows the bytes as they are, as it always has. One
    // that set a locale for its messages and left its characters' C shows
    // them in ASCII, as gettext does (LC_MESSAGES=de_DE.UTF-8 alone).
    const char *name = setlocale(LC_CTYPE, NULL);
    if (no_locale_set(name, false))
        return !no_locale_set(setlocale(LC_MESSAGES, NULL), true);
    // UTF-8 writes U+00E9 as C3 A9.
    char out[HOST_CHARACTER_MAX];
    mbstate_t state = {};
    return wcrtomb(out, (wchar_t)0xE9, &state) != 2 || out[0] != '\xC3' || out[1] != '\xA9';
}

int host_screen_character(uint32_t character, char *out)
{
    mbstate_t state = {};
    size_t length = wcrtomb(out, (wchar_t)character, &state);
    return length == (size_t)-1 ? 0 : (int)length;
}

bool host_screen_language(char code[2])
{
    const char *name = setlocale(LC_CTYPE, NULL);
    if (no_locale_set(name, true))
        return false;
    for (int i = 0; i < 2; i++)
        if (name[i] < 'a' || name[i] > 'z')
            return false;
    if (name[2] && name[2] != '_' && name[2] != '.' && name[2] != '@')
        return false;  // a language of three letters: none of those with spellings of their own
    code[0] = name[0], code[1] = name[1];
    return true;
}
