// What the reader's and the tool's Windows files share: Win32 errors as
// errno values, and handles as descriptors. For host/ only.
#pragma once

#include "host_read.h"

#include <windows.h>

// The errno value for a Win32 error.
[[nodiscard]] int host_win32_error(DWORD error);
// errno set from the last Win32 error: -1.
int host_win32_fail(void);
[[nodiscard]] HANDLE host_win32_handle(int fd);
// A Win32 handle as a descriptor; -1 (and the handle closed) when that fails.
[[nodiscard]] int host_win32_descriptor(HANDLE h, bool read_only);
// Reads at the file position, fewer only at the end, or -1 (host_read, for the tool too).
[[nodiscard]] long host_win32_read(int fd, void *data, unsigned long size);
// The running program's path (host_program_path, for the tool too).
[[nodiscard]] int host_win32_program_path(char *path, size_t size);
// A Unicode character in the code page page (host_screen_character, and
// the test of the pages on their own): its bytes into out
// (HOST_CHARACTER_MAX), or 0 where the page has no such character.
[[nodiscard]] int host_win32_page_character(UINT page, uint32_t character, char *out);
