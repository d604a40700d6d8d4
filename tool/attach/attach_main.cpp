// morvelc-attach: the build's one command. Checks every source as
// morvelc-check does, attaches exactly the sources named (without the
// translations whose reference text changed since they were made), verifies the
// result byte for byte against the blocks it attached, and only then puts
// the output in place: a failure leaves OUTPUT as it was, never a
// half-attached file. Findings only,
// GCC-style, on standard error; no banner.
//   morvelc-attach [--reference REF] [--keep-stale] [--leave-out-refused] [--no-fill] [--charset SET] [--buffer N]
//                  [--header FILE --prefix P] [-o OUTPUT] INPUT SOURCE...
#include "../morvelc/attach.h"
#include "../common/block.h"
#include "../common/charset.h"
#include "../check/check.h"
#include "../morvelc/inspect.h"
#include "../common/options.h"
#include "../common/output.h"
#include "../common/run_files.h"
#include "../common/shown.h"

#include "../../host/host.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char usage_text[] =
    "Usage: morvelc-attach [OPTION]... INPUT SOURCE...\n"
    "Check each message SOURCE, attach exactly the SOURCEs named to a copy of the\n"
    "executable INPUT (its old catalogue replaced), verify the copy byte for byte,\n"
    "and only then put it in place as OUTPUT (or INPUT, without -o). On any error\n"
    "nothing is attached and no OUTPUT is left behind.\n"
    "\n"
    "  -o, --output OUTPUT  the attached program (it must not name INPUT)\n"
    "  --reference REF  check each SOURCE against the reference source REF, as\n"
    "                   morvelc-check does (without it, each SOURCE alone), and\n"
    "                   leave out a translation whose reference text changed since\n"
    "                   (its '# @from' mark says so): the program shows the default\n"
    "  --keep-stale     attach such translations too\n"
    "  --leave-out-refused  leave a translation the check refuses out of its block\n"
    "                   with a warning (the program shows its default), and attach\n"
    "                   the rest; without it any refusal fails the run\n"
    "  --verbose        name each message a SOURCE lacks on a line of its own (else\n"
    "                   one line names them, where there are more than one)\n"
    "  --no-fill        give a regional or modified language's block (pt_BR,\n"
    "                   sr@latin) only its own source's translations; without it,\n"
    "                   the block also takes those it lacks from its language's\n"
    "                   sources (pt), as gettext falls back\n"
    "  --index          store each block's lookup index behind it, for a program\n"
    "                   that maps its catalogue (nls_map_program); without it, an\n"
    "                   index is stored only where the program's buffer holds the\n"
    "                   block with it and with the one the load builds\n"
    "  --charset SET    write the blocks' texts in SET, a DOS code page (CP437,\n"
    "                   CP850, CP852, CP858, CP866; UTF-8, as compiled, without it),\n"
    "                   each character a page lacks spelled as the reader spells it\n"
    "                   (EUR, ASCII quotes) or '?'\n"
    "  --buffer BYTES   fail when a block is larger than the program's buffer\n"
    "  --buffer-from HEADER  the buffer's BYTES: the PREFIX_BUFFER_MAX of HEADER,\n"
    "                   the header the program was compiled with\n"
    "  --header FILE    also write FILE, the C header of REF's messages\n"
    "  --prefix PREFIX  the prefix of the header's macros (needed by --header)\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Findings go to standard error, as FILE:LINE: error: ...\n"
    "Exit status: 0 when every SOURCE was attached, 1 on any error, 2 for wrong usage.\n";

static const program_info attacher = {"morvelc-attach", stderr, usage_text};

// The buffer a program was compiled with: the one PREFIX_BUFFER_MAX its
// header defines. 0, or 1 (said).
static int buffer_from_header(const char *path, long *buffer)
{
    FILE *in = host_input_stream(path, false);
    if (!in) {
        report(stderr, "%s: error: can't open: %s\n", path, host_error_text(errno));
        return 1;
    }
    char line[512];
    long found = -1;
    unsigned number = 0, found_line = 0;
    int failed = 0;
    while (fgets(line, sizeof line, in)) {
        number++;
        char name[256];
        long value;
        int used = 0;
        if (sscanf(line, " #define %255s %ld %n", name, &value, &used) < 2 || strlen(name) < 11 ||
            strcmp(name + strlen(name) - 11, "_BUFFER_MAX") != 0)
            continue;
        if (found >= 0 && value != found) {
            report(stderr, "%s:%u: error: a second BUFFER_MAX (the first at line %u): name the header of one "
                   "program\n", path, number, found_line);
            failed = 1;
        }
        if (found < 0)
            found = value, found_line = number;
    }
    bool read_error = ferror(in) != 0;
    fclose(in);
    if (read_error) {
        report(stderr, "%s: error: can't read because<%s>\n", path, host_error_text(EIO));
        return 1;
    }
    if (found < 0 || found > 2147483647) {
        report(stderr, "%s: error: it defines no PREFIX_BUFFER_MAX: make it with morvelc-check --header\n", path);
        return 1;
    }
    *buffer = found;
    return failed;
}

// The format's positions are signed 32-bit numbers.
static const int64_t POSITION_LIMIT = 0x7FFFFFFF;

struct attach_run {
    const char *input = nullptr, *output = nullptr, *reference = nullptr, *header = nullptr, *prefix = nullptr;
    long buffer = -1;  // --buffer, --buffer-from; -1: none given
    char **sources = nullptr;
    int count = 0;
    bool keep_stale = false;  // --keep-stale: stale translations attached too
    bool leave_out_refused = false;  // --leave-out-refused: a refused translation left out with a warning
    bool fill = true;  // a tagged language's block takes what it lacks from its language's sources (--no-fill: not)
    bool index = false;  // --index: every block with its lookup index stored behind it
    int charset = NLS_CHARSET_UTF8;  // --charset: the set every block's texts are written in (NLS_CHARSET_*)
    bool indexed[NLS_MAX_LANGUAGES] = {};  // which blocks carry it (--index, or a buffer that holds it)
    // For each source, the ids left out of its block: stale translations.
    unsigned char *skip[NLS_MAX_LANGUAGES] = {};
    source_language languages[NLS_MAX_LANGUAGES] = {};  // each source's language and tag
};

static unsigned char stale_ids[NLS_MAX_LANGUAGES][IDS / 8];

// The sources as named: each one file (no pattern), each language once.
static int check_names(check_state *c, attach_run *a)
{
    source_language *languages = a->languages;
    if (a->count > NLS_MAX_LANGUAGES) {
        report(stderr, "morvelc-attach: error: %d sources, and a catalogue holds at most %d languages\n", a->count,
               NLS_MAX_LANGUAGES);
        c->errors++;
        return 0;
    }
    for (int i = 0; i < a->count; i++) {
        const char *source = a->sources[i];
        languages[i].code[0] = 0;  // none known yet
        host_path_parts parts = host_split_path(source);
        if (strpbrk(source + parts.drive + parts.directory, "*?")) {
            report(stderr, "morvelc-attach: '%s' is a pattern: name each source (the shell or the build lists them)\n",
                   source);
            return 2;
        }
        for (int j = 0; j < i; j++)
            if (!strcmp(a->sources[j], source)) {
                report(stderr, "morvelc-attach: %s is named twice: name each source once\n", source);
                return 2;
            }
        int fd = host_open(source, host_access::read);
        if (fd < 0) {
            report(stderr, "%s: error: can't open: %s\n", source, host_error_text(errno));
            c->errors++;
            continue;
        }
        host_close(fd);
        if (language_of_source(source, &languages[i], stderr) != 0) {
            c->errors++;
            languages[i].code[0] = 0;  // no language to compare
            continue;
        }
        for (int j = 0; j < i; j++)
            if (languages[j].code[0] && !strcmp(languages[j].code, languages[i].code) &&
                languages[j].tag == languages[i].tag) {
                report(stderr, "%s: error: a second source for language %s (the first: %s)\n", source,
                       languages[i].name, a->sources[j]);
                c->errors++;
            }
    }
    return 0;
}

// The checks of morvelc-check: against the reference, or each source alone;
// then the buffer, then the header.
static void check_sources(check_state *c, attach_run *a)
{
    c->leave_out_reference = a->leave_out_refused;
    if (a->reference) {
        if (read_reference(c, a->reference))
            for (int i = 0; i < a->count; i++)
                if (strcmp(a->sources[i], a->reference) != 0) {
                    c->leave_out = a->leave_out_refused ? a->skip[i] : nullptr;
                    check_translation(c, a->sources[i], a->reference, a->keep_stale ? nullptr : a->skip[i]);
                    c->leave_out = nullptr;
                }
    } else {
        for (int i = 0; i < a->count; i++)
            read_reference(c, a->sources[i]);
    }
    long room;
    long largest = check_buffer(c, a->sources, a->count, a->buffer, &room, a->index, a->indexed, a->languages, a->fill,
                                a->charset);
    if (!c->errors && a->header && write_header(a->header, a->prefix, a->reference, largest, room, stderr) != 0)
        c->errors++;
}

// The new container behind the host's first base bytes, into the file open
// as to: the blocks, the directory and the trailer, as ATTACH writes them.
// 0, or 1 (said).
static int write_container(const attach_run *a, const char *name, int from, int64_t base, int to)
{
    static host_output out;
    if (host_copy(from, base, to) != 0) {
        report(stderr, "%s: error: can't write because<%s>\n", name, host_error_text(errno));
        return 1;
    }
    host_output_init(&out, to, host_mode::binary, base);
    nls_entry directory[NLS_MAX_LANGUAGES];
    memset(directory, 0, sizeof directory);
    int order[NLS_MAX_LANGUAGES];
    language_order(a->languages, a->count, order);
    for (int k = 0; k < a->count; k++) {
        int i = order[k];
        nls_entry *entry = &directory[k];
        memcpy(entry->code, a->languages[i].code, 2);
        entry->tag = a->languages[i].tag;
        entry->charset = (uint8_t)a->charset;
        entry->start = (uint32_t)host_tell(&out);
        // Its lines were checked above.
        block_plan plan = {a->sources, a->languages, a->count, a->skip, a->fill, false, a->indexed, a->charset};
        unsigned filled[BLOCK_FALLBACKS];
        int from[BLOCK_FALLBACKS], unread;
        int compiled = compile_block(&out, &plan, i, filled, &unread);
        if (compiled != 0) {
            int error = errno;
            if (compiled == -1)
                report(stderr, "%s: error: can't open: %s\n", a->sources[unread], host_error_text(error));
            else if (compiled == -3)
                report(stderr, "%s: error: can't make its block's index because<%s>\n", a->sources[i], host_error_text(error));
            else
                report(stderr, "%s: error: can't read because<%s>\n", a->sources[unread], host_error_text(error));
            return 1;
        }
        for (int f = 0, fallbacks = block_fallbacks(&plan, i, from); f < fallbacks; f++)
            if (filled[f])
                report(stderr, "%s: note: %u message%s it lacks taken from %s, as gettext falls back (--no-fill leaves "
                       "them out)\n", a->sources[i], filled[f], filled[f] == 1 ? "" : "s", a->sources[from[f]]);
        entry->end = (uint32_t)host_tell(&out);
        if (host_tell(&out) + (int64_t)((k + 1) * sizeof(nls_entry) + sizeof(nls_trailer)) > POSITION_LIMIT) {
            report(stderr, "%s: error: the catalogue would end beyond 2 GiB, where its positions cannot reach\n", name);
            return 1;
        }
    }
    put_directory_and_trailer(&out, directory, (unsigned)a->count, (uint32_t)host_tell(&out));
    if (host_flush(&out) != 0) {
        report(stderr, "%s: error: can't write because<%s>\n", name, host_error_text(out.error));
        return 1;
    }
    return 0;
}

// Says why the output could not be made (a result of the host's replacement).
static int cannot_replace(const char *name, int how, const host_replacement *r)
{
    if (how == HOST_RUNNING)
        report(stderr, "%s: error: can't be replaced: it is a running program\n", name);
    else if (how == HOST_SWAPPED)
        report(stderr, "%s: error: was replaced while it was being changed; nothing changed\n", name);
    else if (how == HOST_CANT_KEEP)
        report(stderr, "%s: error: can't keep %s; nothing changed\n", name, r->attribute);
    else if (how == HOST_IN_PLACE)
        report(stderr, "%s: error: can't be replaced whole (it has other hard links, or its directory may not be "
               "written): give -o OUTPUT\n", name);
    else
        output_refused(name, how, stderr, r->link);
    return 1;
}

// The verified copy, from the scratch file it was made in, into a device or
// a pipe named as OUTPUT (-o /dev/null checks without writing): 0, or 1 (said).
static int write_straight(const char *name, int scratch, host_replacement *r)
{
    int64_t size = host_length(scratch);
    int to = size >= 0 ? host_replace_direct(r) : -1;
    int copied = to >= 0 ? host_copy(scratch, size, to) : -1;
    int error = errno;
    if (to >= 0 && host_close(to) != 0 && copied == 0) {
        copied = -1;
        error = errno;
    }
    host_replace_abandon(r);  // lets go of the name; nothing was made
    if (to == HOST_SWAPPED)
        return cannot_replace(name, HOST_SWAPPED, r);
    if (copied != 0) {
        report(stderr, "%s: error: can't write because<%s>\n", name, host_error_text(error));
        return 1;
    }
    return 0;
}

// The attached copy: made beside OUTPUT (or INPUT), checked, renamed into place.
static int attach(const attach_run *a)
{
    const char *name = a->output ? a->output : a->input;
    int writable = 0;
    int fd = a->output ? host_open(a->input, host_access::read) : open_for_change(a->input, &writable);
    if (fd == HOST_SWAPPED && !a->output) {
        report(stderr, "%s: error: was replaced while it was being changed; nothing changed\n", a->input);
        return 1;
    }
    if (fd < 0) {
        report(stderr, "%s: error: can't open: %s\n", a->input, host_error_text(errno));
        return 1;
    }
    bool damaged;
    int64_t cut = catalogue_cut_quietly(fd, &damaged), length = host_length(fd);
    if (cut == -2 || length < 0) {
        report(stderr, "%s: error: can't read because<%s>\n", a->input, host_error_text(errno));
        host_close(fd);
        return 1;
    }
    if (damaged) {
        // ATTACH would put the new one behind it; a build's input is a freshly
        // linked program, and one ending so is not that.
        report(stderr, "%s: error: its catalogue is damaged (not as ATTACH writes one): nothing attached\n", a->input);
        host_close(fd);
        return 1;
    }
    host_replacement r;
    int how;
    if (a->output) {
        how = host_replace_output(a->output, fd, &r, HOST_FOLLOW | HOST_WRITABLE_ONLY);
        if (how == HOST_IS_KEPT) {
            host_close(fd);
            return usage_error(&attacher, "-o names the INPUT: attach in place without -o");  // 2: nothing removed
        }
        uint32_t mode;
        if (how == HOST_REPLACE && host_mode_of(fd, &mode) == 0)
            r.mode = mode;  // the program's own mode, not an output's
    } else {
        how = host_replace_begin(fd, a->input, &r);
    }
    // A device or a pipe takes the copy once it is made and verified in a
    // scratch file.
    bool straight = a->output && how == HOST_NOT_FILE;
    if (straight && (r.fd = host_scratch_file()) < 0) {
        report(stderr, "%s: error: can't write because<%s>\n", name, host_error_text(errno));
        host_replace_abandon(&r);
        host_close(fd);
        return 1;
    }
    if (how != HOST_REPLACE && !straight) {
        host_close(fd);
        return cannot_replace(name, how, &r);
    }
    int64_t base = cut >= 0 ? cut : length;
    if (base > POSITION_LIMIT) {
        report(stderr, "%s: error: the catalogue would end beyond 2 GiB, where its positions cannot reach\n", name);
        if (straight)
            host_close(r.fd), r.fd = -1;
        host_replace_abandon(&r);
        host_close(fd);
        return 1;
    }
    if (write_container(a, name, fd, base, r.fd) != 0 ||
        verify_catalogue(r.fd, name, a->sources, a->count, stderr, true, a->fill, a->skip, a->languages) != 0) {
        if (straight)
            host_close(r.fd), r.fd = -1;
        host_replace_abandon(&r);
        host_close(fd);
        return 1;
    }
    if (a->output)
        host_close(fd);
    if (straight) {
        int scratch = r.fd;
        r.fd = -1;
        int written = write_straight(name, scratch, &r);
        host_close(scratch);
        return written;
    }
    int committed = host_replace_commit(&r);  // closes the input too when it replaces it
    return committed == 0 ? 0 : cannot_replace(name, committed, &r);
}

int main(int argc, char **argv)
{
    static check_state state;  // some megabytes: the tables of every id
    check_state *c = &state;
    c->reports = stderr;
    host_prepare_process();
    static attach_run a;
    for (int i = 0; i < NLS_MAX_LANGUAGES; i++)
        a.skip[i] = stale_ids[i];
    enum { OUTPUT, REFERENCE, BUFFER, BUFFER_FROM, HEADER, PREFIX, KEEP_STALE, LEAVE_OUT_REFUSED, NO_FILL, VERBOSE, INDEX,
           CHARSET };
    static const known_option options[] = {
        {"output", 'o', true, OUTPUT}, {"reference", 0, true, REFERENCE}, {"buffer", 0, true, BUFFER},
        {"buffer-from", 0, true, BUFFER_FROM}, {"header", 0, true, HEADER}, {"prefix", 0, true, PREFIX},
        {"keep-stale", 0, false, KEEP_STALE}, {"leave-out-refused", 0, false, LEAVE_OUT_REFUSED},
        {"no-fill", 0, false, NO_FILL}, {"verbose", 0, false, VERBOSE}, {"index", 0, false, INDEX},
        {"charset", 0, true, CHARSET}};
    const char *value, *buffer_from = NULL;
    int first = argc;
    for (int key; (key = next_option(&attacher, argc, argv, options, &value, &first)) != OPTIONS_END;) {
        if (key < 0)
            return key - OPTIONS_EXIT;  // --help, --version, or wrong usage
        if (key == OUTPUT)
            a.output = value;
        else if (key == REFERENCE)
            a.reference = value;
        else if (key == BUFFER && !buffer_value(value, &a.buffer))
            return usage_error(&attacher, "--buffer takes a number of bytes, at most 2147483647");
        else if (key == BUFFER_FROM)
            buffer_from = value;
        else if (key == HEADER)
            a.header = value;
        else if (key == PREFIX)
            a.prefix = value;
        else if (key == KEEP_STALE)
            a.keep_stale = true;
        else if (key == LEAVE_OUT_REFUSED)
            a.leave_out_refused = true;
        else if (key == NO_FILL)
            a.fill = false;
        else if (key == VERBOSE)
            c->verbose = true;
        else if (key == INDEX)
            a.index = true;
        else if (key == CHARSET && (a.charset = charset_number(value)) < 0) {
            static char why[160];
            snprintf(why, sizeof why, "--charset takes one of %s, not '%.40s'", charset_names(), value);
            return usage_error(&attacher, why);
        }
    }
    char **operands = argv + first;
    int count = argc - first;
    if (count > NLS_MAX_LANGUAGES + 2)
        return usage_error(&attacher, "more sources than a catalogue holds languages");
    if (count < 2)
        return usage_error(&attacher, count ? "no source given: name each one" : "no INPUT given");
    if (a.header && (!a.prefix || !a.reference))
        return usage_error(&attacher, "--header needs --prefix and --reference");
    if (buffer_from && a.buffer >= 0)
        return usage_error(&attacher, "--buffer and --buffer-from: give one");
    if (a.prefix && prefix_refused(a.prefix))
        return usage_error(&attacher, prefix_refused(a.prefix));
    a.input = operands[0];
    a.sources = operands + 1;
    a.count = count - 1;
    // An output naming the INPUT (or a link to it), any other file the run
    // reads, or the other output is refused before anything is done.
    static run_files files;
    run_files_start(&files, "the run reads");
    run_files_write(&files, a.output, "-o", "the OUTPUT");
    run_files_write(&files, a.header, "--header", "the header");
    run_files_read(&files, a.input, "the INPUT", a.output ? "attach in place without -o" : nullptr);
    run_files_read(&files, a.reference);
    run_files_read(&files, buffer_from, "the header --buffer-from reads");
    for (int i = 0; i < a.count; i++)
        run_files_read(&files, a.sources[i]);
    if (int clash = run_files_check(&files, &attacher))
        return clash;
    if (buffer_from && buffer_from_header(buffer_from, &a.buffer) != 0)
        return 1;
    int named = check_names(c, &a);
    if (named)
        return named;
    if (!c->errors)
        check_sources(c, &a);
    // A failure leaves OUTPUT and the header as they were: the sources are
    // newer, so the build runs again.
    return c->errors ? 1 : attach(&a);
}
