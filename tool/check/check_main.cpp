// morvelc-check's driver: its options, and the steps in their order.
#include "check.h"
#include "../common/names.h"
#include "../common/options.h"
#include "../common/output.h"
#include "../common/run_files.h"
#include "../common/shown.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char usage_text[] =
    "Usage: morvelc-check [OPTION]... REFERENCE [SOURCE]...\n"
    "  or:  morvelc-check --mark REFERENCE SOURCE... [SET,NUMBER]...\n"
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
    "                   now translates (# @from ...), once its check passes; with\n"
    "                   message ids (SET,NUMBER) only those; list the new marks\n"
    "  --buffer BYTES   fail when a SOURCE's block is larger than the program's\n"
    "                   buffer of BYTES bytes\n"
    "  --header FILE    write FILE, a C header of the REFERENCE's messages: a macro\n"
    "                   PREFIX_set_number (and PREFIX_NAME for a message marked\n"
    "                   '# @name NAME') for each, PREFIX_BLOCK_MAX and\n"
    "                   PREFIX_BUFFER_MAX\n"
    "  --prefix PREFIX  the prefix of the header's macros (needed by --header)\n"
    "  --texts FILE     write FILE, a C file of the REFERENCE's msgids and their\n"
    "                   ids, by which the gettext interface (<morvelc/libintl.h>)\n"
    "                   finds a text's translation\n"
    "  --domain DOMAIN  with --texts: a text domain the program's own texts are\n"
    "                   (its own, its gnulib's); once for each (none: every domain)\n"
    "  --program PROGRAM  check that PROGRAM carries, byte for byte, the catalogue\n"
    "                   that ATTACH builds from the SOURCEs, in their order (run it\n"
    "                   after any strip)\n"
    "  --verbose        name each message a SOURCE lacks on a line of its own (else\n"
    "                   one line names them, where there are more than one)\n"
    "  --leave-out-refused  as morvelc-attach --leave-out-refused: a translation\n"
    "                   refused is a warning, left out of its block\n"
    "  --no-fill        with --buffer, --header and --program: as morvelc-attach\n"
    "                   --no-fill builds each block, of its own source only\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0 when no error was found, 1 when one was, 2 for wrong usage.\n";

static const program_info checker = {"morvelc-check", stdout, usage_text};

// With --attached, the sources are the files ATTACH is given (the lone
// file, when there is no other): their names are checked as ATTACH takes them.
static void check_attached_names(check_state *c, char **operands, int count)
{
    int sources = count == 1 ? 1 : count - 1;
    for (int i = count - sources; i < count; i++)
        check_attached_name(c, operands[i]);
    if (sources > NLS_MAX_LANGUAGES) {
        report(stdout, "%s: error: more than %d sources: ATTACH refuses the ones behind the %dth\n", operands[count - 1],
               NLS_MAX_LANGUAGES, NLS_MAX_LANGUAGES);
        c->errors++;
    }
}

// With --mark, an operand that reads as a set,number is a message to mark
// (the translator confirmed it), not a source: its bit set in only (*some
// then true), the sources kept in their order at the front of operands.
// Their number.
static int marked_messages(char **operands, int count, unsigned char *only, bool *some)
{
    int kept = 0;
    for (int i = 0; i < count; i++) {
        unsigned set, number;
        int used = 0;
        if (operands[i][0] >= '0' && operands[i][0] <= '9' &&
            sscanf(operands[i], "%3u,%3u%n", &set, &number, &used) == 2 && !operands[i][used] && set < 256 &&
            number < 256) {
            only[NLS_ID(set, number)] = 1;
            *some = true;
        } else {
            operands[kept++] = operands[i];
        }
    }
    return kept;
}

// Each source checked against the reference (read before), and with mark
// marked where its own check passes (only: the messages to mark, NULL for all).
static void check_each_source(check_state *c, const char *reference, char **sources, int count, const unsigned char *only,
                              bool mark, bool leave_out)
{
    static unsigned char left_out[IDS / 8];  // what --leave-out-refused leaves out of the block being checked
    for (int i = 0; i < count; i++) {
        memset(left_out, 0, sizeof left_out);
        c->leave_out = leave_out ? left_out : nullptr;
        if (!strcmp(sources[i], reference))
            continue;
        unsigned errors = c->errors;
        // A source morvelc-attach would refuse by its name (or its mark) is refused here too;
        // with --attached, by ATTACH's rule.
        source_language language;
        if (!c->attached && language_of_source(sources[i], &language, stdout) != 0)
            c->errors++;
        check_translation(c, sources[i], reference);
        c->leave_out = nullptr;
        if (mark && c->errors == errors && mark_source(c, sources[i], only) != 0)
            c->errors++;
    }
}

int main(int argc, char **argv)
{
    static check_state state;  // some megabytes: the tables of every id
    check_state *c = &state;
    c->reports = stdout;
    long buffer = -1;
    const char *header = NULL, *prefix = NULL, *program = NULL, *texts = NULL;
    const char *domains[8];
    int domain_count = 0;
    bool mark = false, fill = true;
    const char *value_of_option;
    bool leave_out = false;
    enum { STATISTICS, ATTACHED, MARK, BUFFER, HEADER, PREFIX, PROGRAM, NO_FILL, VERBOSE, LEAVE_OUT, TEXTS, DOMAIN };
    static const known_option options[] = {
        {"statistics", 0, false, STATISTICS}, {"attached", 0, false, ATTACHED}, {"mark", 0, false, MARK},
        {"buffer", 0, true, BUFFER},          {"header", 0, true, HEADER},      {"prefix", 0, true, PREFIX},
        {"program", 0, true, PROGRAM},        {"no-fill", 0, false, NO_FILL},   {"verbose", 0, false, VERBOSE},
        {"leave-out-refused", 0, false, LEAVE_OUT}, {"texts", 0, true, TEXTS}, {"domain", 0, true, DOMAIN}};
    int first = argc;
    for (int key; (key = next_option(&checker, argc, argv, options, &value_of_option, &first)) != OPTIONS_END;) {
        const char *value = value_of_option;
        if (key < 0)
            return key - OPTIONS_EXIT;  // --help, --version, or wrong usage
        if (key == STATISTICS)
            c->statistics = true;
        else if (key == ATTACHED)
            c->attached = true;
        else if (key == MARK)
            mark = true;
        else if (key == BUFFER && !buffer_value(value, &buffer))
            return usage_error(&checker, "--buffer takes a number of bytes, at most 2147483647");
        else if (key == HEADER)
            header = value;
        else if (key == PREFIX)
            prefix = value;
        else if (key == PROGRAM)
            program = value;
        else if (key == NO_FILL)
            fill = false;
        else if (key == VERBOSE)
            c->verbose = true;
        else if (key == LEAVE_OUT)
            leave_out = true;
        else if (key == TEXTS)
            texts = value;
        else if (key == DOMAIN && (domain_count == 8 || !value[0]))
            return usage_error(&checker, "--domain takes a name, at most 8 times");
        else if (key == DOMAIN)
            domains[domain_count++] = value;
    }
    if (program) {
        if (first >= argc)
            return usage_error(&checker, "--program needs the sources the program's catalogue was attached from");
        int verified = verify_program(program, argv + first, argc - first, stdout, fill);
        return output_standard_done("morvelc-check") != 0 ? 1 : verified;
    }
    if (first >= argc)
        return usage_error(&checker, "no reference source given");
    if (header && !prefix)
        return usage_error(&checker, "--header needs --prefix");
    if (prefix && prefix_refused(prefix))
        return usage_error(&checker, prefix_refused(prefix));
    const char *reference = argv[first];
    host_prepare_process();
    if (c->attached)
        check_attached_names(c, argv + first, argc - first);
    static unsigned char only[IDS];
    bool some = false;
    if (mark)
        argc = first + 1 + marked_messages(argv + first + 1, argc - first - 1, only, &some);
    if (mark && argc - first < 2)
        return usage_error(&checker, "--mark needs the reference and the sources to mark");
    // The header must be none of the files the check reads.
    static run_files files;
    run_files_start(&files, "the check reads");
    run_files_write(&files, header, "--header", "the header");
    run_files_write(&files, texts, "--texts", "the table of msgids");
    for (int i = first; i < argc; i++)
        run_files_read(&files, argv[i]);
    if (int clash = run_files_check(&files, &checker))
        return clash;
    c->leave_out_reference = leave_out;
    if (read_reference(c, reference))
        check_each_source(c, reference, argv + first + 1, argc - first - 1, mark ? (some ? only : NULL) : NULL, mark,
                          leave_out);
    unsigned refused = c->errors;  // what the check of the sources refused (apart from failures to measure)
    // Alone, the one source is the one whose block is measured.
    long room;
    long largest = argc - first == 1 ? check_buffer(c, argv + first, 1, buffer, &room, false, nullptr, nullptr, fill)
                                     : check_buffer(c, argv + first + 1, argc - first - 1, buffer, &room, false, nullptr, nullptr, fill);
    // A header is written only from sources without errors. Where the
    // sources are refused, an old one is made one that stops the compiler:
    // a build must not compile against the buffer size of blocks it no
    // longer attaches. A failure to measure or to write leaves it as it was.
    int written = header && !c->errors ? write_header(header, prefix, reference, largest, room, stdout) : 0;
    if (header && (refused || written == 2))
        write_refused_header(header, prefix, stdout);
    if (header && (c->errors || written))
        c->errors++;
    if (texts && !c->errors && write_texts(texts, reference, domains, domain_count, stdout) != 0)
        c->errors++;
    if (output_standard_done("morvelc-check") != 0)
        return 1;
    return c->errors ? 1 : 0;
}
