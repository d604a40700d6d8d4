// morvelc-po's parts: message sources to PO files (po_export.cpp), PO files
// to message sources (po_import.cpp), and the driver (po_main.cpp).
#pragma once

#include "../catalogue/nls_core.h"
#include "compile.h"

#include <stdint.h>
#include <stdio.h>

enum { IDS = 0x10000, FIELD_SIZE = 4096, COMMENTS_SIZE = 4096, SOURCE_LINE_LIMIT = SOURCE_LINE_SIZE - 2 };

// A run's state, owned by main.
struct po_run {
    const char *charset;  // the message sources' character set
    bool template_mode;   // writing a template: each entry says the limit of a translation
    unsigned errors;
    unsigned left_out;          // messages import leaves out, writing the rest
    int header_forms;           // the nplurals of the PO header's Plural-Forms (0: none yet)
    char header_rule[FIELD_SIZE];  // and its rule
    unsigned char written[IDS];  // the ids import has written
};

// A message source read whole: each message's text and line, the comment
// lines directly above it, and the ids given more than once.
struct source_messages {
    unsigned count;
    unsigned ids[IDS];                  // in the order of the file, first occurrences
    unsigned line[IDS];                 // 0: not given
    char *text[IDS];
    char *comments[IDS];                // '\n'-separated, or NULL
    bool plural[IDS];                   // marked "# @plural NAME": its forms follow it
    bool plain[IDS];                    // marked "# @text", or no printf format: no-c-format
    bool marked[IDS];                   // a "# @from" mark stands above it,
    uint32_t from[IDS];                 // with this hash
    char *from_text[IDS];               // and this text (in source escapes), or NULL
    unsigned repeats;
};

// Reads path as the compiler does, into m: 0, or 1 after reporting why not.
int read_source(const char *path, source_messages *m);
void free_source(source_messages *m);

// A PO file (a template without translation_path) from message sources,
// written to out: 0, or 1 after reporting an error.
int write_po(po_run *run, FILE *out, const char *reference_path, const char *translation_path);
// A message source from the PO file po, written to out: 0; 1 after
// reporting an error; 2 when messages were left out (named), the rest written.
int read_po(po_run *run, const char *po, FILE *out);
