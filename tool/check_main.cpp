// morvelc-check's driver: its options, and the steps in their order.
#include "check.h"
#include "options.h"
#include "output.h"
#include "shown.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Checks a reference message source against its translations, or a finished program against the
// sources of its catalogue. Options come first, and --program then takes a path of its own that
// returns early. Otherwise one check_state passes through the name checks, the reading of the
// reference, and the comparison and marking of each source. Findings add to its error count
// instead of ending the run; that count decides whether a header is written and, together with the
// state of standard output, the exit status.
static const char usage_text[] =
    "Usage: morvelc-check [OPTION]... REFERENCE [SOURCE]...\n"
    "  or:  morvelc-check --program PROGRAM SOURCE...\n"
    "Compile message sources as 'morvelc ATTACH' does and compare each SOURCE\n"
    "with the REFERENCE source, whose texts are the program's defaults.\n"
    "\n"
    "  --attached       check the SOURCEs' names as 'morvelc ATTACH' takes them\n"
    "                   (the REFERENCE's, when it is the only file)\n"
    "  --statistics     print, for each SOURCE, how many messages are translated,\n"
    "                   stale, missing, extra and identical to the reference\n"
    "                   (a plural message counted once), and name each identical\n"
    "                   text\n"
    "  --mark           mark each message of each SOURCE with the reference text it\n"
    "                   now translates (# @from ...), once its check passes\n"
    "  --buffer BYTES   fail when a SOURCE's block is larger than the program's\n"
    "                   buffer of BYTES bytes\n"
    "  --header FILE    write FILE, a C header of the REFERENCE's messages: a macro\n"
    "                   PREFIX_set_number (and PREFIX_NAME for a message marked\n"
    "                   '# @name NAME') for each, PREFIX_BLOCK_MAX and\n"
    "                   PREFIX_BUFFER_MAX\n"
    "  --prefix PREFIX  the prefix of the header's macros (needed by --header)\n"
    "  --program PROGRAM  check that PROGRAM carries, byte for byte, the catalogue\n"
    "                   that ATTACH builds from the SOURCEs, in their order (run it\n"
    "                   after any strip)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0 when no error was found, 1 when one was, 2 for wrong usage.\n";

static const program_info checker = {"morvelc-check", stdout, usage_text};

int main(int argc, char **argv)
{
    // Being static, it also starts zeroed: the flags are off and the error count is 0 without
    // further setup.
    static check_state state;  // some megabytes: the tables of every id
    check_state *c = &state;
    c->reports = stdout;
    long buffer = -1;
    const char *header = NULL, *prefix = NULL, *program = NULL;
    bool mark = false;
    int first = 1;
    // The first argument without two leading dashes ends the options, so an option placed after
    // REFERENCE is taken as a file name. A bare -- is consumed before the break, and the files
    // start behind it.
    while (first < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        const char *option = argv[first++];
        if (!strcmp(option, "--"))
            break;
        int answered = standard_option(&checker, option);
        if (answered >= 0)
            return answered;
        // The third character tells the three apart: s, a, or else m for the local mark. A further
        // flag needs a distinct letter there.
        if (!strcmp(option, "--statistics") || !strcmp(option, "--attached") || !strcmp(option, "--mark")) {
            (option[2] == 's' ? c->statistics : option[2] == 'a' ? c->attached : mark) = true;
            continue;
        }
        // Names are tested before a value is looked for, so an unknown option at the end of the
        // line is reported as unknown, not as lacking its value.
        if (strcmp(option, "--buffer") && strcmp(option, "--header") && strcmp(option, "--prefix") &&
            strcmp(option, "--program"))
            return unknown_option(&checker, option);
        if (first >= argc)
            return missing_value(&checker, option);
        const char *value = argv[first++];
        if (!strcmp(option, "--buffer")) {
            if (!buffer_value(value, &buffer))
                return usage_error(&checker, "--buffer takes a number of bytes, at most 2147483647");
        } else if (!strcmp(option, "--header")) {
            header = value;
        } else if (!strcmp(option, "--prefix")) {
            prefix = value;
        } else {
            program = value;
        }
    }
    if (program) {
        if (first >= argc)
            return usage_error(&checker, "--program needs the sources the program's catalogue was attached from");
        int verified = verify_program(program, argv + first, argc - first, stdout);
        // The verdict is the exit status unless standard output failed; 1 then replaces it, as the
        // report may be incomplete.
        return output_standard_done("morvelc-check") != 0 ? 1 : verified;
    }
    if (first >= argc)
        return usage_error(&checker, "no reference source given");
    if (header && !prefix)
        return usage_error(&checker, "--header needs --prefix");
    const char *reference = argv[first];
    // The header must be none of the files the check reads.
    for (int i = first; header && i < argc; i++)
        if (host_output_is_input(header, argv[i]))
            return usage_error(&checker, "--header names a file the check reads");
    host_prepare_process();
    // With --attached, the sources are the files ATTACH is given (the lone
    // file, when there is no other): their names are checked as ATTACH takes them.
    if (c->attached) {
        // With REFERENCE a b, three files are left, sources is 2 and the loop starts at a; with
        // REFERENCE alone it is 1 and the loop takes that file.
        int sources = argc - first == 1 ? 1 : argc - first - 1;
        for (int i = argc - sources; i < argc; i++)
            check_attached_name(c, argv[i]);
        if (sources > NLS_MAX_LANGUAGES) {
            report(stdout, "%s: error: more than %d sources: ATTACH refuses the ones behind the %dth\n", argv[argc - 1],
                   NLS_MAX_LANGUAGES, NLS_MAX_LANGUAGES);
            c->errors++;
        }
    }
    if (mark && argc - first < 2)
        return usage_error(&checker, "--mark needs the reference and the sources to mark");
    if (read_reference(c, reference))
        for (int i = first + 1; i < argc; i++) {
            // The reference may be listed again among the sources. It is not compared with itself,
            // but still counts among the files measured below. Only the same spelling of the path
            // is recognised.
            if (!strcmp(argv[i], reference))
                continue;
            // Errors found before this source must not keep it from being marked, so the count is
            // compared with its value here and not with 0.
            unsigned errors = c->errors;
            check_translation(c, argv[i], reference);
            // A source is marked only when its own check passes.
            if (mark && c->errors == errors && mark_source(c, argv[i]) != 0)
                c->errors++;
        }
    // Alone, the one source is the one whose block is measured.
    long room;
    long largest = argc - first == 1 ? check_buffer(c, argv + first, 1, buffer, &room)
                                     : check_buffer(c, argv + first + 1, argc - first - 1, buffer, &room);
    // A header is written only from sources without errors; an old one stays
    // as it was when there are any (the build runs the check again, as the
    // sources are newer).
    if (header && (c->errors || write_header(header, prefix, reference, largest, room, stdout) != 0))
        c->errors++;
    if (output_standard_done("morvelc-check") != 0)
        return 1;
    // The count itself is no exit status: where only eight bits of it are kept, 256 errors would
    // read as 0.
    return c->errors ? 1 : 0;
}
