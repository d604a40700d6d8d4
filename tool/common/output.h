// The one writer of every text the checker, the converter and morvelc-attach
// write for a translator or a build: marked sources, headers, PO files and
// sources, and standard output. Whatever fails, the old file stays byte for
// byte and the run says why; only a file the run made itself is removed.
//
// The name is resolved once, when the output is opened, and what it holds
// decides how it is written:
// - nothing, or a regular file: the new text goes to a temporary file beside
//   it, every write and the final flush checked, flushed to disk, given the
//   old file's mode, owner and group, and renamed over it;
// - a symbolic link: followed, and the file it leads to replaced so (the link
//   stays a link), or made when it leads to nothing; but never another
//   user's link in a sticky directory anyone may write (refused, named);
// - the name of an open descriptor (/dev/stdout, /dev/fd/N): written into
//   it as it stands, appending where it appends;
// - a character device or a pipe (/dev/null, a FIFO): written straight into,
//   never removed;
// - a file with other hard links, a read-only file, a directory, anything
//   else: refused with the reason, nothing written.
#pragma once

#include "../../host/host.h"
#include "results.h"

#include <stdio.h>

struct output_file {
    FILE *stream;
    const char *name;  // NULL: standard output
    FILE *reports;     // where a failure is said
    int how;           // HOST_REPLACE, HOST_NOT_FILE (straight into it), or OUTPUT_STANDARD
    int error;         // the errno of the stream's first failed write
    host_replacement replacement;
};

// The stream to write name's new text to (NULL: standard output), or NULL
// once the reason is said on reports.
FILE *output_open(output_file *o, const char *name, FILE *reports);
// Ends the output. With failed (the caller has said why), the old file
// stays and nothing is said. Else the text is flushed and put in place:
// 0, or 1 once the system's words are said (the old file then as it was).
int output_close(output_file *o, bool failed);
// The close's first half, for two outputs put in place together (a
// reference and its ids file): every byte written, flushed to disk, what is
// left to output_close the rename. 0, or 1 once the system's words are
// said: the old file then stays, and output_close says no more.
int output_ready(output_file *o);
// Says why host_replace_output (HOST_FOLLOW) gave how for name (link: the
// link not followed, for HOST_UNSAFE_LINK), or, for -1, what errno says: 1.
int output_refused(const char *name, int how, FILE *reports, const char *link);
// A text made whole before it is put in place, so that a file whose bytes
// it would not change is left as it stands (its time too: a build that
// depends on it does not run again). output_staged gives the stream to
// write to (a scratch file of the C library's; where it has none, the
// output itself, opened as output_open opens it); output_staged_close puts
// the text in place unless name is a regular file of those very bytes. 0,
// or 1 once the reason is said on reports; with failed, nothing is written.
struct output_stage {
    FILE *scratch;      // the text made, or NULL: written straight into file
    output_file file;
    const char *name;
    FILE *reports;
};
FILE *output_staged(output_stage *s, const char *name, FILE *reports);
int output_staged_close(output_stage *s, bool failed);
// Whether standard output took every byte written to it: 0, or 1 once said
// on standard error (as program: error: ...).
int output_standard_done(const char *program);
