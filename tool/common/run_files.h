// The table of a run's files: every name morvelc-check, morvelc-attach and
// morvelc-po read or write, handed over before anything is read, so that
// no output is one of the run's inputs or another of its outputs, whatever
// the names' spelling ("./ids", a link, a name not there yet). Each name
// is taken as its program takes it: an input as host_open finds it, an
// output as the writer would write it (host_output_key).
#pragma once

#include "../../host/host.h"
#include "options.h"

struct run_file {
    const char *name;
    const char *option;  // an output: the option that names it, as a refusal begins ("--header")
    const char *noun;    // how a refusal names it as the other file ("the template"); NULL: a file the run reads
    const char *hint;    // said when the run's first output names it ("attach in place without -o"), or NULL
    bool written;      // an output (an ids file, read and written, is one too)
    bool known;        // key holds what it names
    host_file_key key;
};
enum { RUN_FILES_MAX = 1024 };  // more than any run names (a catalogue holds 100 languages)
struct run_files {
    const char *reads;  // "the check reads": a file that a refusal names without a name of its own
    unsigned count;
    bool overflowed;    // more names than the table holds: refused
    run_file files[RUN_FILES_MAX];
};

void run_files_start(run_files *t, const char *reads);
// Adds a name the run reads, or one it writes. NULL names are left out.
void run_files_read(run_files *t, const char *name, const char *noun = nullptr, const char *hint = nullptr);
void run_files_write(run_files *t, const char *name, const char *option, const char *noun);
// Whether two of them are one file, an output among them (two inputs may
// be one file; two outputs written straight into one device or
// descriptor may too): 0, or 2 once program's usage error says which
// ("-o names the template").
int run_files_check(const run_files *t, const program_info *program);
