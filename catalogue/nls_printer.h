// The reader's own printer of numbered conversions, for a printf that
// takes none (nls_printf.cpp).
#pragma once

#include "nls_core.h"

#include <stdarg.h>
#include <stdio.h>

// Whether the platform's printf takes numbered conversions (the build's
// probe found out).
extern const bool nls_printf_numbers_arguments;

// The numbered printer: translation printed to stream (or, when it is NULL,
// into buffer, size bytes, as snprintf does) with the count arguments of
// list, of the types the default's parse gives; a %m as the text of error
// (errno as the call found it). What printf returns.
int nls_print_numbered(FILE *stream, char *buffer, size_t size, const char *translation, const char *types, int count,
                       int error, va_list list);
