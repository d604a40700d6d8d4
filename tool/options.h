// The command-line conventions that morvelc-check and morvelc-po share (GNU
// style: --help, --version, "unrecognized option", status 2 for wrong usage).
#pragma once

#include <stdio.h>

struct program_info {
    const char *name;  // "morvelc-check"
    FILE *reports;     // where a usage error goes
    const char *help;  // the text of --help
};

// Says what was wrong and where to look ("Try 'NAME --help' ..."): returns 2.
int usage_error(const program_info *program, const char *what);
// --help and --version answered on standard output: 0; -1 for any other option.
int standard_option(const program_info *program, const char *option);
// An option the program does not know, or one given without its value: 2.
int unknown_option(const program_info *program, const char *option);
int missing_value(const program_info *program, const char *option);

// A --buffer value: a number of bytes, 0 to 2147483647 (a block's positions
// are 32-bit signed). false for anything else.
bool buffer_value(const char *value, long *bytes);
