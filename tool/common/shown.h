// Names as the tool shows them: a byte that a terminal would take as a
// command (0x01 to 0x1F, 0x7F) is written as \xHH, as INFO writes a code's;
// bytes from 0x80 stay as they are.
#pragma once

#include "../../host/host.h"

#include <stdio.h>

struct shown_name {
    char text[4 * HOST_PATH_MAX];
};
// name itself when it holds no such byte, else its shown form in buffer.
const char *shown(const char *name, shown_name *buffer);

// printf to stream for diagnostics whose arguments come from outside (file
// names, a line's text): a line, each such byte but the newline that ends
// it written as \xHH.
// A NULL stream says nothing.
void report(FILE *stream, const char *format, ...) __attribute__((format(printf, 2, 3)));
