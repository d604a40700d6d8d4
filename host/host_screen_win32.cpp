// The character set of a Windows user's screen: the console's output code
// page where standard output is a console, else the ANSI code page
// (host_read.h). The console's code page is never changed.
#include "host_win32.h"

static UINT screen_page;

// The C runtime has no LC_MESSAGES: the user's language comes from the
// environment and the interface language (host_user_language).
bool host_program_locale(char *, size_t) { return false; }

bool host_screen_converts(void)
{
    DWORD mode;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    screen_page = out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode) ? GetConsoleOutputCP() : GetACP();
    return screen_page != CP_UTF8;
}

int host_screen_character(uint32_t character, char *out) { return host_win32_page_character(screen_page, character, out); }

// A code page has no language: the common spellings serve every user.
bool host_screen_language(char *) { return false; }

int host_win32_page_character(UINT page, uint32_t character, char *out)
{
    wchar_t units[2];
    int count = 1;
    if (character >= 0x10000) {
        character -= 0x10000;
        units[0] = (wchar_t)(0xD800 + (character >> 10));
        units[1] = (wchar_t)(0xDC00 + (character & 0x3FF));
        count = 2;
    } else {
        units[0] = (wchar_t)character;
    }
    // No "best fit" of Windows' own: a character the page lacks is ours to replace.
    BOOL lacking = FALSE;
    int length = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, units, count, out, HOST_CHARACTER_MAX, NULL,
                                     &lacking);
    return length > 0 && !lacking ? length : 0;
}
