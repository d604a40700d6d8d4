#include "options.h"

#include <errno.h>
#include <stdlib.h>

#include "shown.h"

#include <string.h>

int usage_error(const program_info *program, const char *what)
{
    report(program->reports, "%s: %s\nTry '%s --help' for more information.\n", program->name, what, program->name);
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
    // strtol doesn't clear errno, so an ERANGE left from before would refuse a good number.
    errno = 0;
    long n = strtol(value, &end, 10);
    if (end == value || *end || errno == ERANGE || n < 0 || n > 0x7FFFFFFFL)
        return false;
    *bytes = n;
    return true;
}
