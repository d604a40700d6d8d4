// The loader's steps, shared by the author's loader and the original one,
// the buffer load and the mapped one (nls_load.cpp, nls_block.cpp).
#pragma once

#include "nls_core.h"

// Opens path, or path + ".exe"; -1 when neither opens. The names are taken
// as they are spelled: the search without regard to case of DOS names is
// the tool's, and a program's reader links none of it.
int nls_open_catalogue(const char *path);
// The entry of the user's language in the catalogue of the file open as fd
// (-1 for none), its container and directory read into the others; status
// set to what a load says when there is none (NLS_UNREADABLE,
// NLS_NO_CATALOGUE, NLS_BUILT_IN, NLS_NO_LANGUAGE) or, when there is one, to
// NLS_UNREADABLE until the caller has read it; zeroed but for that
// (nls_load.cpp).
// With later, the entries of the user's later languages that name a block
// (NLS_LISTED_MAX - 1 at most, each once) into it, their number into
// *later_count.
int nls_entry_of(int fd, nls_container *container, nls_entry *directory, nls_status *status, int *later = nullptr,
                 unsigned *later_count = nullptr);

// Reads the block of entry into buffer: the bytes read (fewer at the end
// of the file), or -1.
long nls_read_entry(int fd, const nls_container *container, const nls_entry *entry, void *buffer);
// Reads the chosen block into buffer and makes it the loaded block; the
// block's size, or -1 when it could not be read.
long nls_read_block(int fd, const nls_container *container, const nls_entry *entry, void *buffer);
