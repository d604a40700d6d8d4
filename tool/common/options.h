// The command-line conventions that morvelc-check and morvelc-po share (GNU
// style: --help, --version, "unrecognized option", status 2 for wrong usage).
#pragma once

#include "results.h"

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

// The options a program takes, as a table: the long name, the short letter
// (0 for none), whether it takes a value, and the key next_option returns.
struct known_option {
    const char *name;
    char letter;
    bool takes_value;
    int key;
};
// The one parser of the three programs' command lines, by the GNU
// conventions (getopt_long): options anywhere among the operands, "--opt
// value", "--opt=value", "-o value", "-ovalue", a long name abbreviated to
// any prefix that is not ambiguous, "--" ending the options, and "-" an
// operand. --help and --version are the program's too. Returns the next
// option's key with *value (NULL for none); OPTIONS_END once every option
// is taken (the operands, in their order, are then argv[*operands..argc));
// or the status to exit with after --help or --version (0) or a usage
// error said (2): OPTIONS_EXIT + status.
int next_option(const program_info *program, int argc, char **argv, const known_option *options, int count,
                const char **value, int *operands);
// The same for a table, its size taken from it.
template <int count>
int next_option(const program_info *program, int argc, char **argv, const known_option (&options)[count],
                const char **value, int *operands)
{
    return next_option(program, argc, argv, options, count, value, operands);
}

// A --buffer value: a number of bytes, 0 to 2147483647 (a block's positions
// are 32-bit signed). false for anything else.
bool buffer_value(const char *value, long *bytes);
