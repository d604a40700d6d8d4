// What the reader reads with: the few calls that every program linking the
// catalogue's reader makes, and nothing that writes, renames, locks, lists
// or allocates. The reader opens names as they are spelled; the tool's
// search without regard to case (host.h) is not linked into a program.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { HOST_PATH_MAX = 4096 };  // a path, its NUL included

enum class host_access { read, read_write };

// An ASCII letter in upper case; every other byte as it is.
constexpr char host_upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
// Both separate directories in a DOS name.
constexpr bool host_is_separator(char c) { return c == '\\' || c == '/'; }
// The one rule for a drive: a colon in second place ("C:"). Its length, 2, or 0.
constexpr size_t host_drive_length(const char *name) { return name[0] && name[1] == ':' ? 2 : 0; }

// The separator this platform writes between directories, and whether a
// name's drive ("C:") names one of several (host_read_posix.cpp, host_read_win32.cpp).
extern const char host_separator;
extern const bool host_has_drives;

// The value of an environment variable whose name matches without regard to
// case, or NULL when there is none. An empty value is not NULL (host_read_names.cpp).
[[nodiscard]] const char *host_env(const char *name);
// A DOS name as this platform's path: both separators as the platform's,
// and the drive dropped where the platform has none (POSIX has one file
// system). 0, or -1 with ENAMETOOLONG (host_read_names.cpp).
[[nodiscard]] int host_native_path(const char *name, char *path, size_t size);

// --- the system (host_read_posix.cpp with host_read_linux.cpp, host_read_win32.cpp)

// Opens a native path, binary, for reading or reading and writing, without
// waiting for a pipe or a device; only regular files (EISDIR, EINVAL).
[[nodiscard]] int host_open_native(const char *path, host_access access);
// Reads at a position, leaving the file position alone: what a seek and a read
// would give, in one call. Bytes read, fewer only at the end, or -1.
[[nodiscard]] long host_read_at(int fd, int64_t position, void *data, unsigned long size);
[[nodiscard]] int64_t host_length(int fd);  // the file's length, or -1
int host_close(int fd);
// The running executable's image itself, open for reading: the file the
// process was started from, even where another file has been renamed over
// its name since. A handle, or -1 where the platform cannot open it so.
[[nodiscard]] int host_open_program(void);
// The process's environment, "NAME=value" strings ending in NULL.
[[nodiscard]] char **host_environment(void);
// The user's interface language as a locale name ("de-DE"), where the
// platform keeps one apart from the environment; false where it has none.
[[nodiscard]] bool host_user_language(char *name, size_t size);
// --- the screen's character set (host_screen_posix.cpp, host_screen_win32.cpp)

// The locale the program set for its messages (setlocale's LC_MESSAGES, as
// gettext reads it), into name: false where it set none, or only C, POSIX
// or C.<codeset> (as a program that never called setlocale has it), or the
// platform has no such category.
[[nodiscard]] bool host_program_locale(char *name, size_t size);

enum { HOST_CHARACTER_MAX = 16 };  // the bytes of one character, in any set
// Whether what the program writes for its user is to be in another
// character set than UTF-8: on POSIX the C library's locale as setlocale
// set it (while its characters' is "C" or "POSIX", only where the program
// set a locale for its messages: ASCII, as gettext writes them; never in a
// program that never called setlocale); on Windows the console's output code page where
// standard output is a console, else the ANSI code page.
[[nodiscard]] bool host_screen_converts(void);
// A Unicode character in that set, into out (HOST_CHARACTER_MAX bytes):
// its length, or 0 where the set has no such character.
[[nodiscard]] int host_screen_character(uint32_t character, char *out);
// The language of the locale the program set for its characters (the two
// letters of LC_CTYPE's "de_DE.ISO-8859-1"), whose own spelling of what
// the screen lacks the conversion follows: false where it set none, or the
// platform keeps none (Windows).
[[nodiscard]] bool host_screen_language(char code[2]);

// The rest of the thread's time slice given up (host_read_yield.cpp).
void host_yield(void);

// --- mappings (host_map_posix.cpp, host_map_win32.cpp): linked only into a
// program that maps its catalogue (nls_map_program)

// A mapping the system made: at is the first byte asked for, base and size
// what the system gives back when it is released.
struct host_mapping {
    void *base;
    size_t size;
    unsigned char *at;
};
// The length bytes of fd at position, mapped read-only; 0, or -1 with errno.
// The file must hold them all: a byte past its end faults when read.
[[nodiscard]] int host_map_file(int fd, int64_t position, uint32_t length, host_mapping *mapping);
// length bytes of zeroed memory of the system's (no heap), its pages given
// when first touched; 0, or -1 with errno.
[[nodiscard]] int host_map_zeroed(uint32_t length, host_mapping *mapping);
// Gives a mapping back (one of neither kind is left as it is).
void host_unmap(host_mapping *mapping);

// The system's standard text for an error number (host_read_error.cpp).
[[nodiscard]] const char *host_error_text(int error);
