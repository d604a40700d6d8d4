/*
 * Turns a command line into option keys, one for each call of next_option, and words the usage
 * errors. next_option lays the caller's rows out as getopt_long's tables, answers help and version
 * through standard_option, and sends bad options through unknown_option or missing_value to
 * usage_error, whose 2 comes back as OPTIONS_EXIT + 2, that is -98. The tables and getopt's optind
 * are static state carried between calls, so one command line is parsed at a time.
 */
#include "options.h"

#include <errno.h>
#include <stdlib.h>

#include "shown.h"

#include <getopt.h>

#include <string.h>

int usage_error(const program_info *program, const char *what)
{
    report(program->reports, "%s: %s\n", program->name, what);
    report(program->reports, "Try '%s --help' for more information.\n", program->name);
    return 2;
}

int standard_option(const program_info *program, const char *option)
{
    if (!strcmp(option, "--help")) {
        fputs(program->help, stdout);
        return 0;
    }
    if (!strcmp(option, "--version")) {
        report(stdout, "%s (MORVELC) 1.0\n", program->name);
        return 0;
    }
    return -1;
}

int unknown_option(const program_info *program, const char *option)
{
    char what[300];
    // The precision cuts the quoted option at 200 bytes, so the whole sentence fits in what.
    snprintf(what, sizeof what, "unrecognized option '%.200s'", option);
    return usage_error(program, what);
}

int missing_value(const program_info *program, const char *option)
{
    char what[300];
    snprintf(what, sizeof what, "option '%.200s' requires an argument", option);
    return usage_error(program, what);
}

bool buffer_value(const char *value, long *bytes)
{
    char *end;
    errno = 0;
    long n = strtol(value, &end, 10);
    // An empty value leaves end at value, and "64k" leaves it at the k. Where long has 32 bits,
    // strtol clamps a larger number to 2147483647, which passes the upper bound: only ERANGE tells
    // it apart, hence errno cleared first.
    if (end == value || *end || errno == ERANGE || n < 0 || n > 0x7FFFFFFFL)
        return false;
    *bytes = n;
    return true;
}

int next_option(const program_info *program, int argc, char **argv, const known_option *options, int count,
                const char **value, int *operands)
{
    // The negative codes stay clear of the row numbers and of getopt's -1 for the end.
    enum { MAX = 16, HELP = -2, VERSION = -3 };
    static struct option table[MAX + 3];
    static char letters[2 * MAX + 2];
    static const known_option *built;
    // The tables are known by the address of options: the same address goes on from optind,
    // another one rebuilds them and starts again at argv[1].
    if (built != options) {
        // getopt_long's tables, once: a ':' first, so that a missing value is told apart.
        built = options;
        optind = 1;
        int at = 0, l = 0;
        letters[l++] = ':';
        for (int i = 0; i < count && at < MAX; i++, at++) {
            table[at] = {options[i].name, options[i].takes_value ? required_argument : no_argument, nullptr, i};
            if (options[i].letter) {
                letters[l++] = options[i].letter;
                if (options[i].takes_value)
                    letters[l++] = ':';
            }
        }
        table[at++] = {"help", no_argument, nullptr, HELP};
        table[at++] = {"version", no_argument, nullptr, VERSION};
        table[at] = {nullptr, 0, nullptr, 0};
        letters[l] = 0;
    }
    opterr = 0;
    *value = NULL;
    int found = getopt_long(argc, argv, letters, table, nullptr);
    *operands = optind;
    if (found == -1)
        return OPTIONS_END;
    if (found == HELP || found == VERSION)
        return OPTIONS_EXIT + standard_option(program, found == HELP ? "--help" : "--version");
    // What was given: a long option as written, a short one as its letter.
    char shown[3] = {'-', (char)optopt, 0};
    const char *written = argv[optind - 1];
    const char *given = !strncmp(written, "--", 2) || !optopt ? written : shown;
    if (found == '?')
        return OPTIONS_EXIT + unknown_option(program, given);
    if (found == ':') {
        // A long option's text may carry "=": the name alone is shown.
        char name[200];
        snprintf(name, sizeof name, "%.*s", (int)strcspn(given, "="), given);
        return OPTIONS_EXIT + missing_value(program, name);
    }
    // A long option comes back as its place in the table, a short one as its letter.
    int index = found >= 0 && found < count ? found : -1;
    // Row numbers stay below 16, under the code of any printable letter, so 'o' (111) falls
    // outside the rows and is looked up here.
    for (int i = 0; index < 0 && i < count; i++)
        if (options[i].letter && options[i].letter == found)
            index = i;
    if (index < 0)
        return OPTIONS_EXIT + unknown_option(program, given);
    *value = optarg;
    return options[index].key;
}
