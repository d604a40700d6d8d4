/* The table of a program's msgids, by which the gettext interface
   (<morvelc/libintl.h>) finds the id of a text it is given: written by
   morvelc-check --texts from the program's reference, compiled into the
   program. C and C++ alike. */
#ifndef MORVELC_NLS_TEXTS_H
#define MORVELC_NLS_TEXTS_H

#include <stdint.h>

/* What a msgid is: a plural message's singular, and plain text by its
   author's word (no-c-format: its '%' is no conversion). */
enum { NLS_TEXT_PLURAL = 1, NLS_TEXT_PLAIN = 2 };

typedef struct nls_texts {
    uint32_t count;         /* msgids: at most 65,535, their texts at most 16 MiB */
    uint32_t mask;          /* the slots less one: a power of two at least twice count */
    const uint32_t *slots;  /* each 0, or the top 16 bits of its msgid's hash and the msgid's number + 1 below */
    const uint32_t *entries; /* two words for each msgid: where it stands in texts, its NLS_TEXT_ bits
                                in the top 8; its id, its default's fingerprint above (NLS_HEADER_ID) */
    const char *texts;      /* the msgids, "context\004msgid" for one with a context, each ending in a NUL */
    const char *domains;    /* the domains the program's own texts are, each ending in a NUL, then a NUL;
                               "" for every domain */
} nls_texts;

/* The program's table (the file morvelc-check --texts writes defines it). */
extern const nls_texts nls_program_texts;

#endif
