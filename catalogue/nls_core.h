// What every module of the reader shares, and the tool with it: the
// container's records and limits, the host's reading calls, the container
// found in a file, the comparison of two texts without the C library's,
// and the one hash of a default's text (its fingerprint). Each module has
// a header of its own beside it: nls_format.h (the printf conversions and
// the checked lookup), nls_printer.h (the numbered printer), nls_plural.h
// (the plural rule), nls_index.h (the lookup index, built and stored),
// nls_language.h (a locale's language as the directory tags it),
// nls_load.h (the loader's steps) and nls_convert.h (a block in the
// screen's character set). C++ only; none is installed, and a program
// includes morvelc/nls.h alone.
#pragma once

#include "morvelc/nls_container.h"

#include "../host/host_read.h"

#include <string.h>

// What nls_find found: a container, or why there is none.
// A read the system failed (errno says why) is read_error, never the end of the file.
enum class nls_found { container, no_signature, too_many, cannot_seek, cannot_read_directory, read_error };

// nls_locate without its messages.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);

// Whether two texts are equal: strcmp's answer, without importing it (each
// C library function the reader imports costs every program its link entries).
inline bool nls_same_text(const char *a, const char *b)
{
    while (*a && *a == *b)
        a++, b++;
    return *a == *b;
}

// A record is a 4-byte header and, within its 16-bit length, a text and a
// NUL: at most 65,530 text bytes. morvelc's own ATTACH keeps a text to 250
// bytes (a record of 255); every other writer takes what a record holds.
enum { NLS_TEXT_MAX = 250, NLS_RECORD_MAX = 0xFFFF, NLS_LONG_TEXT_MAX = NLS_RECORD_MAX - (int)sizeof(nls_record) - 1 };

// --- the fingerprint of a default's text -------------------------------------------
//
// The 32-bit FNV-1a hash of its bytes (the hash of the source marks'
// "# @from" too), folded to 16 bits, never 0 or 1. The header made by
// morvelc-check --header gives each id its default's fingerprint in bits 16
// to 31 (NLS_HEADER_ID), so that the checked lookup finds its verdict on a
// translation by id and fingerprint without reading the text; an id without
// one (written by hand, a default made at run time) has its text hashed.
constexpr uint32_t NLS_FNV_OFFSET = 2166136261u, NLS_FNV_PRIME = 16777619u;
// The hash carried on over text's bytes (the one FNV-1a of the reader and
// the tool: the marks hash two texts and the NUL between them with it).
inline uint32_t nls_text_hash_on(uint32_t hash, const char *text)
{
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        hash = (hash ^ *p) * NLS_FNV_PRIME;
    return hash;
}
inline uint32_t nls_text_hash(const char *text) { return nls_text_hash_on(NLS_FNV_OFFSET, text); }
constexpr unsigned nls_fingerprint_of_hash(uint32_t hash)
{
    return ((hash >> 16 ^ hash) & 0xFFFFu) < 2 ? ((hash >> 16 ^ hash) & 0xFFFFu) + 2 : (hash >> 16 ^ hash) & 0xFFFFu;
}
inline unsigned nls_fingerprint(const char *text) { return nls_fingerprint_of_hash(nls_text_hash(text)); }
// The id of a record, without the fingerprint an id from the header carries.
constexpr unsigned nls_record_id(unsigned id) { return id & 0xFFFFu; }

// --- the hash of a msgid, by which the gettext interface finds its id --------
//
// Of its length and of its first and last sixteen bytes (little-endian
// words, as the tool writing the table and the reader reading it agree on
// every platform), multiplied in: a few turns whatever its length. Two
// msgids alike in those and in their length share a hash; the lookup tells
// them apart by their bytes.
inline uint64_t nls_msgid_word(const unsigned char *p)
{
    uint64_t word;
    memcpy(&word, p, 8);  // one load
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}
inline uint32_t nls_msgid_hash(const char *text, size_t length)
{
    const unsigned char *p = (const unsigned char *)text;
    uint64_t first = 0, second = 0, last = 0, next_to_last = 0;
    if (length >= 16) {
        first = nls_msgid_word(p), second = nls_msgid_word(p + 8);
        next_to_last = nls_msgid_word(p + length - 16), last = nls_msgid_word(p + length - 8);
    } else if (length >= 8) {
        first = nls_msgid_word(p), second = nls_msgid_word(p + length - 8);
    } else {
        for (size_t i = 0; i < length; i++)
            first |= (uint64_t)p[i] << (8 * i);
    }
    uint64_t a = (0x9E3779B97F4A7C15ull ^ length ^ first) * 0xFF51AFD7ED558CCDull,
             b = (0xC2B2AE3D27D4EB4Full ^ second) * 0xC4CEB9FE1A85EC53ull;
    a = (a ^ a >> 29 ^ next_to_last) * 0xC4CEB9FE1A85EC53ull;
    b = (b ^ b >> 31 ^ last) * 0xFF51AFD7ED558CCDull;
    uint64_t hash = (a ^ a >> 32 ^ b ^ b >> 29) * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(hash >> 32 ^ hash);
}
