// The reference text a translation was made from, remembered in the
// translation's source: a comment line directly above the message,
//     # @from 3f2a9c1e hello, world\n
// the FNV-1a hash (32 bits, eight hex digits) of the reference text's
// decoded bytes in the source's own character set, then, when the line
// stays within 510 characters, the text itself in source escapes (the PO
// file's previous msgid). A plural message is marked once, above its first
// form, with the hash of its two defaults together (singular, a NUL,
// plural). The compiler skips it as any comment; the plural rule is never
// marked. A translation whose mark no longer matches the reference is stale.
#pragma once

#include <stddef.h>
#include <stdint.h>

[[nodiscard]] uint32_t from_hash(const char *text);
[[nodiscard]] uint32_t from_hash_plural(const char *singular, const char *plural);

// Whether line is a "# @from" mark: its hash, and where its text begins
// (in source escapes; NULL when it holds none).
[[nodiscard]] bool from_mark_of(const char *line, uint32_t *hash, const char **text);

// The mark line for hash and the reference text (decoded bytes), with its
// newline, into out; the text left out when the line would be longer than
// 510 characters. Its length.
size_t format_from_mark(uint32_t hash, const char *text, char *out, size_t size);

// The numbers a plural message is shown for, as a PO file's "range: 1..3"
// flag gives them, kept above its first form in a translation's source:
//     # @range 1..3
// A form the rule gives for at most one of them may leave out the plural
// default's last conversions, as msgfmt -c lets it.
[[nodiscard]] bool range_mark_of(const char *line, unsigned long *min, unsigned long *max);
// "MIN..MAX" of a "range:" flag at text (behind "range:"): false for anything else, or MIN above MAX.
[[nodiscard]] bool parse_range(const char *text, unsigned long *min, unsigned long *max);
