// ATTACH: a new container compiled from message sources, behind an executable.
#pragma once

#include <stdint.h>

// Replaces the container of the executable at path (if any; name is how
// messages show it) with one block per source file that the patterns match,
// then the directory and the trailer. Prints the patterns, a line per file
// and every failure. Returns 0 when the container was written, 1 when the
// executable cannot be opened, a pattern matches no file (or several spelled
// alike), a name is too long, the container would lie beyond the format's
// 2 GiB, or a write fails; then the executable is left as it was before,
// earlier container included.
int attach_catalogue(const char *name, const char *path, char **patterns, int count);

struct host_output;
struct nls_entry;
// The container's end, as ATTACH writes it: the directory of count entries,
// whose stored position is at, then the trailer.
void put_directory_and_trailer(host_output *out, const nls_entry *directory, unsigned count, uint32_t at);
