// The run-time reader of the message catalogue, for the program author: load
// one language of the catalogue the program carries at the end of its own
// file, then look messages up by id, with a default for each. Nothing else:
// the container's records and the original design's loader are in
// <morvelc/nls_container.h>, for programs that read a container themselves.
//
// The header is C (C99 and later) and C++ alike, and the functions have C
// linkage: #include <morvelc/nls.h>, link morvelc_nls (pkg-config morvelc,
// or the CMake package's Morvelc::morvelc_nls).
#ifndef MORVELC_NLS_H
#define MORVELC_NLS_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(__GNUC__) || defined(__clang__)
#define NLS_FORMAT_ARG(n) __attribute__((format_arg(n)))
#if defined(__MINGW32__)
#define NLS_PRINTF(string, first) __attribute__((format(gnu_printf, string, first)))
#else
#define NLS_PRINTF(string, first) __attribute__((format(printf, string, first)))
#endif
#else
#define NLS_FORMAT_ARG(n)
#define NLS_PRINTF(string, first)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// --- for programs: load once, then look up ------------------------------------
//
// Once at start, before the first lookup:
//
//     static unsigned char messages[PROG_BUFFER_MAX];  // the block and its index
//     nls_status status = nls_load_program(argv[0], messages, sizeof messages);
//
// It prints nothing, on any stream: what happened is in the status, which
// nls_status_text turns into a short text for the program to show where it
// chooses (on standard error, under a debug option of its own). Whatever the
// status, every lookup works: without a loaded block it gives the default.
//
// The user's language is read as the system's other programs read it: the
// locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty (none: "C"). For "C" and "POSIX" the built-in texts stay. Otherwise
// the entries of LANGUAGE (a colon-separated list), then the locale, are tried
// in order, each as gettext tries a name: its language with its territory
// and modifier, then without the territory, then without the modifier, then
// the language alone (two letters, or three: "fil"), without regard to case.
// The first that names a block is loaded: "pt_BR" picks the PT block tagged
// BR, else the plain PT one; "pt_PT" the plain one, never BR's; "sr_RS@latin"
// the SR@latin block, else plain SR; "fil_PH" the fil block, never Finnish.
// The locale counts only where LANGUAGE names no block. The blocks of the
// other languages LANGUAGE lists (LANGUAGE=pl:de) are loaded behind it, as
// gettext looks a message up in each in turn: a message the first block
// lacks is taken from the next that has it, counted by that block's plural
// rule. The buffer load takes each where the buffer has room for it and
// its index (a buffer of k times the header's PREFIX_BUFFER_MAX holds any
// k); where it has not, needed says so. The mapped load maps each.
//
// The locale is the one the program set, where it called setlocale
// (setlocale(LC_MESSAGES, NULL), as gettext reads it): nls_load_program,
// nls_load_file and the mapped loads; the environment's where it set none.
typedef enum nls_result {
    NLS_LOADED = 0,    // a block was loaded: code names its language
    NLS_BUILT_IN,      // the locale is C or POSIX: the built-in texts
    NLS_NO_LANGUAGE,   // no block for any of the user's languages
    NLS_NO_CATALOGUE,  // the file carries no catalogue (a strip drops it), or a damaged one
    NLS_TOO_LARGE,     // the block does not fit the buffer: needed is its size
    NLS_UNREADABLE     // the file could not be opened or read
} nls_result;

typedef struct nls_status {
    nls_result result;
    char code[3];     // NLS_LOADED: the language code of the block, and a NUL
    uint32_t needed;  // NLS_TOO_LARGE: the bytes the block needs; NLS_LOADED: 0, or where the
                      // buffer had no room for another language LANGUAGE lists, the bytes
                      // a buffer needs at least to hold it too (k times
                      // PREFIX_BUFFER_MAX hold k languages)
    uint32_t tag;     // NLS_LOADED: the block's tag (its region, modifier, a three-letter
                      // language's letters; 0 for a plain block): nls_status_text names it
} nls_status;

// The running program's own file, as the system names it (argv0, the
// program's argument 0, when the system cannot say).
nls_status nls_load_program(const char *argv0, void *buffer, unsigned size);
// The same for the file at path (or path + ".exe"): a shared library, say,
// that carries its catalogue in a file beside it.
nls_status nls_load_file(const char *path, void *buffer, unsigned size);
// The same loads with no buffer of the program's: the block is mapped
// read-only from the file, and the system gives the mapping back at exit
// (or at the next load). With the index morvelc-attach --index stores
// behind the block, the load reads a few pages however large the block,
// and each lookup reads the message's own; without it, the load builds the
// index in pages of the system's. The file must not be cut short while it
// is mapped (a running program's file cannot be).
nls_status nls_map_program(const char *argv0);
nls_status nls_map_file(const char *path);
// A short text for a status, such as "loaded DE" or "no catalogue in the
// program's file", written into text (size bytes at most); returns text.
const char *nls_status_text(nls_status status, char *text, unsigned size);

// The id of message number of set, for ids written by hand: NLS_ID(1, 10) is 0x010A.
#define NLS_ID(set, number) ((unsigned)(set) * 256u + (unsigned)(number))
// An id as the header made by morvelc-check --header gives it: bits 16 to
// 31 carry its default's fingerprint (the 32-bit FNV-1a hash of the
// default's bytes folded to 16 bits), by which the checked lookups keep
// their verdict on a translation without reading the default each call.
// The fingerprint must be the header's own: a default whose text differs
// from the one it was made for is passed with an id written by hand.
#define NLS_HEADER_ID(id, fingerprint) ((unsigned)(fingerprint) << 16 | (unsigned)(id))
// And back: the set and the number of an id (NLS_SET(0x010A) is 1, NLS_NUMBER(0x010A) is 10).
#define NLS_SET(id) (((unsigned)(id) >> 8) & 0xFFu)
#define NLS_NUMBER(id) ((unsigned)(id) & 0xFFu)

// The text of the first record with this id in the loaded block, or
// the default itself.
const char *nls_text(unsigned id, const char *text) NLS_FORMAT_ARG(2);

// As nls_text, but a translation is returned only when its printf conversions
// consume the same arguments, of the same types, in the same order as the
// default's, and it holds no %n; else the default. A translation may number
// its conversions to put them in another order ("%2$s: %1$d"): all of them,
// a '*' width or precision too ("%1$*2$d"), from 1 without a gap up to the
// default's number of arguments, each with the type the default gives it.
const char *nls_format(unsigned id, const char *text) NLS_FORMAT_ARG(2);

// Plural forms. The forms of a plural message are the messages at its id and
// the numbers behind it (1,8 the first form, 1,9 the second, ...; at most
// NLS_PLURAL_FORMS_MAX, and never past number 255). The language's rule is
// the text of message NLS_PLURAL_RULE (255,255), in the Plural-Forms syntax
// of PO files: "nplurals=2; plural=(n != 1);". nls_plural returns the form
// the loaded block's rule picks for n, when the block has it and it takes the
// plural default's arguments (as nls_format checks; a form the rule gives
// seldom may leave out the last of them); else the default for n under the
// English rule: singular for 1, plural for every other n. The singular
// default takes the plural's arguments, or the first of them:
//     printf(nls_plural(0x0108, "%lu file\n", "%lu files\n", n), n);
//     printf(nls_plural(0x0109, "one file\n", "%lu files\n", n), n);
// A reader that knows nothing of plurals sees the forms as ordinary messages
// and shows form 0.
enum { NLS_PLURAL_RULE = 0xFFFF, NLS_PLURAL_FORMS_MAX = 6 };
const char *nls_plural(unsigned id, const char *singular, const char *plural, unsigned long n)
    NLS_FORMAT_ARG(2) NLS_FORMAT_ARG(3);
// As nls_plural for a plural message that is plain text by its author's
// word ("# @text", no-c-format: "({percent}% done)"), whose '%' is no
// conversion: the form is returned as it stands, as nls_text returns a text.
const char *nls_plural_text(unsigned id, const char *singular, const char *plural, unsigned long n);

// Printing a message. Where the platform's printf does not take numbered
// conversions ("%2$s %1$d": the Microsoft C runtime and mingw-w64's, DOS C
// libraries), nls_format and nls_plural give the default for a translation
// that numbers them; these functions print such a translation in its order
// on every platform. The translation is checked as nls_format checks it; one
// without numbered conversions goes straight to the C library, a numbered one
// is printed conversion by conversion with the arguments the default's types
// give them. They return what printf, fprintf and snprintf return
// (nls_snprintf the full length, as snprintf does), and allocate nothing.
//     nls_printf(PROG_OWNER, name, count);   // DE: "%2$d Dateien gehören %1$s\n"
int nls_printf(unsigned id, const char *text, ...) NLS_PRINTF(2, 3);
int nls_fprintf(FILE *stream, unsigned id, const char *text, ...) NLS_PRINTF(3, 4);
int nls_snprintf(char *buffer, size_t size, unsigned id, const char *text, ...) NLS_PRINTF(4, 5);
int nls_printf_plural(unsigned id, const char *singular, const char *plural, unsigned long n, ...)
    NLS_PRINTF(2, 5) NLS_PRINTF(3, 5);

// The bound of a width or precision written as a number: a translation with
// more (%999999999d) is not used.
enum { NLS_WIDTH_MAX = 255 };

#ifdef __cplusplus
}
#endif

#endif
