// The container of the message catalogue, for programs written to the
// original design's interface and for programs that read a container
// themselves: its records, how a container is found at the end of a file,
// the loaded block, and the original loader, which prints its English lines.
// Everything here reads; nothing writes, and it links nothing of the tool.
//
// A container is: language blocks back to back, a directory of nls_entry,
// and an nls_trailer as the last 20 bytes of the file. A block is a run of
// message records (nls_record, the text, a NUL) ended by a zero record.
// Stored positions are file offsets at the moment of writing; a reader adds
// delta = actual file length - trailer.total to each one it uses, so a
// container moved unchanged behind another host stays readable.
//
// #include <morvelc/nls_container.h> (it includes <morvelc/nls.h>); link
// morvelc_nls, as for the author's reader.
#ifndef MORVELC_NLS_CONTAINER_H
#define MORVELC_NLS_CONTAINER_H

#include "nls.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "records are read as little-endian integers"
#endif

// A declaration that fails to compile unless the condition holds (C99 has no
// static assertion of its own).
#define NLS_ASSERT_SIZE(name, condition) typedef char nls_size_check_##name[(condition) ? 1 : -1]

#ifdef __cplusplus
extern "C" {
#endif

// --- the records ----------------------------------------------------------------

typedef struct nls_record {
    uint16_t length;  // 4 + text bytes + 1; 0 ends the block
    uint16_t id;      // set number * 256 + message number
} nls_record;
NLS_ASSERT_SIZE(record, sizeof(nls_record) == 4);  // a record header is 4 bytes on disk

typedef struct nls_entry {
    char code[3];       // two code characters and a NUL
    uint8_t charset;    // the character set of the block's texts (NLS_CHARSET_*): 0 for
                        // UTF-8, as ATTACH writes every block; the original loader and
                        // the DOS reader never read it
    uint32_t start;     // stored position of the block's first byte
    uint32_t end;       // stored position one past its last byte
    uint32_t tag;       // the block's language tag: 0 for a plain block, as ATTACH writes
                        // every one; morvelc-attach writes a region, a modifier or a
                        // three-letter language here, which the original loader and the
                        // DOS reader never read (README: Regional and three-letter languages)
} nls_entry;
NLS_ASSERT_SIZE(entry, sizeof(nls_entry) == 16);  // a language entry is 16 bytes on disk

// The character sets of a block's texts (nls_entry.charset), by number: a
// list that only grows. morvelc-attach --charset writes the DOS code pages.
enum {
    NLS_CHARSET_UTF8 = 0,
    NLS_CHARSET_CP437 = 1,
    NLS_CHARSET_CP850 = 2,
    NLS_CHARSET_CP852 = 3,
    NLS_CHARSET_CP866 = 4,
    NLS_CHARSET_CP858 = 5
};

typedef struct nls_trailer {
    uint32_t directory;  // stored position of the directory
    uint32_t count;      // number of language entries
    uint32_t total;      // file length when the trailer was written
    char signature[8];   // "MORVELC" and a NUL
} nls_trailer;
NLS_ASSERT_SIZE(trailer, sizeof(nls_trailer) == 20);  // the trailer is 20 bytes on disk

enum { NLS_MAX_LANGUAGES = 100 };
extern const char nls_signature[8];

// What nls_locate found, in the file's own widths: positions and delta are
// signed 32-bit, as on the system the format was made for.
typedef struct nls_container {
    int32_t delta;      // actual length - total
    uint32_t count;     // entries read into the directory, 0 to 100
    int32_t directory;  // file offset of the directory (stored position + delta)
} nls_container;

// The loaded block, null and 0 until nls_load succeeds.
extern const unsigned char *nls_messages;
extern uint32_t nls_messages_length;

// Finds the container at the end of the open file fd and reads its directory
// (count entries) into directory. Returns 0, or 1 after printing one of
// "no MORVELC record found\n", "resource > 100\n", "can't seek 1\n" or
// "can't read directory of %s\n" (name), or -1 after printing
// "can't read %s because<%s>\n" when the system failed a read (an I/O error,
// not the end of the file). The caller opens and closes fd.
int nls_locate(int fd, const char *name, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);

// --- the original loader ------------------------------------------------------
//
// Loads the block of the language that LANG names from the file at path
// (or path + ".exe") into buffer. Returns 0 when it was loaded or when the
// built-in texts stay in force (after printing "can't open %s\n" or a message
// of nls_locate, or silently), and 1 after printing
// "nls_buffer too small(%d). we need at least %lu\n" when the block does not fit.
int nls_load(const char *path, void *buffer, unsigned size);

#ifdef __cplusplus
}
#endif

#endif
