// The verbs that work on a container already attached: TRUNCATE, INFO, DUMP.
#pragma once

#include <stdint.h>

enum { INSPECT_TRUNCATE = 0, INSPECT_INFO = 1, INSPECT_DUMP = 2 };

// Opens the executable name, finds its container and, by mode, removes it,
// lists its languages, or writes each block back out as a message source
// <base name>.<code> in the current directory. Prints what it finds and every
// failure. Returns 0 in every case.
int inspect_catalogue(const char *name, int mode);

// Where TRUNCATE would cut the container of name, found and checked as
// TRUNCATE does it and with the same messages; -1 when nothing is to be cut.
int64_t container_start(const char *name);
