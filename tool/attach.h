// ATTACH: a new container compiled from message sources, behind an executable.
#pragma once

// Replaces the container of the executable name (if any) with one block per
// source file that the patterns match, then the directory and the trailer.
// Prints the patterns, a line per file and every failure. Returns 0 when the
// container was written, 1 when the executable cannot be opened, a pattern
// matches no file, a name is too long or a write fails; then the executable
// is left as it was before, earlier container included.
int attach_catalogue(const char *name, char **patterns, int count);
