// The lookup index: built once, when a block is loaded, in the part of the
// program's buffer that the block leaves free, so that a lookup reads two
// table cells instead of walking the block, the conversion check of a
// translation is made once per message, and the plural rule is parsed once.
// Without room for it, lookups walk the block as they always did.
#include "nls_core.h"
#include "nls_format.h"
#include "nls_plural.h"
#include "nls_index.h"

#include <stdint.h>
#include <string.h>

namespace {

// A text with no NUL inside its record: the lookup gives the default.
const uint32_t NO_TEXT = 0xFFFFFFFFu;

// The verdict on a translation's conversions, against one default.
enum : uint8_t { VERDICT_MATCH = 1, VERDICT_NUMBERED = 2, VERDICT_FIRST = 4 };

// A cell's key while its verdict is being written, and before any.
const uint32_t NO_KEY = 0, CLAIMING = 1;

// The key a verdict is remembered by: for a text, not for the address it
// stands at, so that a buffer the program reuses for another default is
// checked again. It is the text's hash: its fingerprint in the low 16 bits,
// 16 more bits of the hash above them, bit 16 set where a bare id's call
// made it and clear where a header id's did (never 0 or 1: the fingerprint
// is at least 2). A bare id's call is served by the key of its own text's
// hash, whichever call made it; a header id's call by a header call's key of
// its fingerprint (the header gives one id one default), else by a key of
// its text's hash. So a verdict never serves a text whose 16 bits alone meet
// its own.
constexpr uint32_t BARE_BIT = 0x10000u;
inline uint32_t key_of_hash(uint32_t hash) { return ((hash >> 16) | 1) << 16 | nls_fingerprint_of_hash(hash); }
inline bool key_serves(uint32_t stored, uint32_t key) { return (stored | BARE_BIT) == key; }
inline bool header_key_serves(uint32_t stored, unsigned fingerprint)
{
    return !(stored & BARE_BIT) && stored > CLAIMING && (stored & 0xFFFFu) == fingerprint;
}

uintptr_t align_up(uintptr_t value, uintptr_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// The little-endian number of two bytes at p.
inline unsigned le16(const unsigned char *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }

// The walk over a block, in memory, as the lookup has always stepped: by
// each record's length, ended by a zero record or by a record too short for
// its header and a NUL or running past the block. visit(offset of the
// header, id, length) returns false to stop.
template <typename Visit> void walk_records(const unsigned char *block, uint32_t length, Visit visit)
{
    for (uint32_t at = 0; length - at >= sizeof(nls_record);) {
        unsigned size = le16(block + at), id = le16(block + at + 2);
        if (size <= sizeof(nls_record) || size - sizeof(nls_record) > length - at - sizeof(nls_record))
            return;
        if (!visit(at, id, size))
            return;
        at += size;
    }
}

// Whether a NUL lies among the count bytes at p (a loop of its own, not
// memchr: each C library function the reader imports costs every program
// its link entries).
bool has_nul(const unsigned char *p, unsigned long count)
{
    for (unsigned long i = 0; i < count; i++)
        if (!p[i])
            return true;
    return false;
}

// Where a record's text begins, or NO_TEXT when no NUL lies inside it.
uint32_t text_offset(const unsigned char *block, uint32_t at, unsigned size)
{
    const unsigned char *text = block + at + sizeof(nls_record);
    unsigned body = size - (unsigned)sizeof(nls_record);
    // The compiler ends every text with the record's last byte, a NUL.
    return text[body - 1] == 0 || has_nul(text, body - 1) ? at + (uint32_t)sizeof(nls_record) : NO_TEXT;
}

// Where the parts of an index of cells cells lie, for its header at start
// (aligned to NLS_INDEX_ALIGN): behind the header each cell's text offset,
// then the fingerprint of the default its verdict was found against, the
// verdict, and the plural rule's code (room for rule_room operations), up to end.
struct index_parts {
    uintptr_t checked, verdicts, code, end;
};

index_parts parts_of(uintptr_t start, unsigned cells, unsigned rule_length)
{
    index_parts parts;
    parts.checked = align_up(start + sizeof(nls_index) + cells * sizeof(uint32_t), alignof(uint32_t));
    parts.verdicts = parts.checked + cells * sizeof(uint32_t);
    parts.code = align_up(parts.verdicts + cells, alignof(nls_rule_op));
    parts.end = parts.code + nls_rule_room(rule_length) * sizeof(nls_rule_op);
    return parts;
}


// The offset of id's text by the index: NO_TEXT for none (or a record
// without a NUL), NLS_DISAGREES where a stored index is found not to agree
// with its block (put aside then: the walk answers from now on). The cell
// into *at. Inlined where a lookup takes it: a call more is a fifth of one.
__attribute__((always_inline)) inline uint32_t cell_text(const nls_index *index, unsigned id, long *at)
{
    if (index->stored_text)
        return index->stored_text(index, id, at);
    long cell = nls_index_find(index, id, nullptr);
    *at = cell;
    return cell < 0 ? NO_TEXT : index->offsets[cell];
}

// The text of the plural rule, whose cell is found in index, or NULL.
const char *rule_of(const nls_index *index)
{
    long cell = nls_index_find(index, NLS_PLURAL_RULE, nullptr);  // a built index's (a stored one reads its own)
    uint32_t offset = cell < 0 ? NO_TEXT : index->offsets[cell];
    return offset == NO_TEXT ? nullptr : (const char *)index->block + offset;
}

// The pages in one walk, for a block whose sets come one after another,
// each from its lowest number (as sources usually are written; numbers may repeat
// or come in any order after the first): each set's page grows at the end
// of the offsets as its records come. The cells used, or -1 when a record
// comes out of that order or the room of capacity cells runs out. It steps
// the records in a loop of its own, by pointer: through walk_records and
// text_offset the load took a fifth to a quarter longer.
long pages_in_order(nls_index *index, uint32_t *offsets, unsigned capacity)
{
    const unsigned char *const block = index->block, *r = block, *const end = block + index->length;
    uint32_t *next = offsets, *const room_end = offsets + capacity, *page = offsets;
    // The last set's page holds its numbers from low; expect is the id that
    // adds the next cell to it (none before the first set).
    unsigned last = 256, low = 0, expect = 0x10000, gaps = 0, filled = 0;
    while (end - r >= (long)sizeof(nls_record)) {
        unsigned size = le16(r), id = le16(r + 2);
        if (size <= sizeof(nls_record) || size > (unsigned long)(end - r))
            break;
        uint32_t text = (uint32_t)(r - block) + (uint32_t)sizeof(nls_record);
        if (r[size - 1] && !has_nul(r + sizeof(nls_record), size - sizeof(nls_record) - 1))
            text = NO_TEXT;  // no NUL inside the record
        r += size;
        // Most records are the next number of the set before them. (Past a
        // page's number 255, expect names the next set's number 0.)
        if (id == expect && NLS_NUMBER(id) && next != room_end) {
            *next++ = text;
            expect++;
            continue;
        }
        unsigned set = NLS_SET(id), number = NLS_NUMBER(id);
        if (set != last) {
            if (last < 256)
                index->numbers[last] = (uint16_t)(expect - (last << 8) - low);
            if (index->numbers[set])
                return -1;  // a set met again
            index->first[set] = (uint16_t)(next - offsets);
            index->lowest[set] = (uint8_t)number;
            page = next;
            low = number;
            expect = id;
            last = set;
        }
        unsigned high = expect - (set << 8);  // the page holds low to high - 1
        if (number >= high) {
            if (number - high >= (unsigned long)(room_end - next))
                return -1;
            if (number != high) {  // numbers without a record
                memset(next, 0, (number - high) * sizeof *next);
                next += number - high;
                gaps += number - high;
            }
            *next++ = text;
            expect = id + 1;
        } else if (number < low) {
            return -1;
        } else if (!page[number - low]) {  // the first record of an id is the one found
            page[number - low] = text;
            filled++;
        }
    }
    if (last < 256)
        index->numbers[last] = (uint16_t)(expect - (last << 8) - low);
    index->records = (unsigned)(next - offsets) - gaps + filled;
    return next - offsets;
}

// The pages of any block: its shape first, each set's page placed where the
// records first meet the set, then each record to its cell. The cells used,
// or -1 when the room of capacity cells is too small.
long pages_in_any_order(nls_index *index, uint32_t *offsets, unsigned capacity)
{
    unsigned cells = nls_index_shape(index->block, index->length, index->numbers, index->lowest);
    if (cells > capacity)
        return -1;
    memset(offsets, 0, cells * sizeof offsets[0]);
    // No page begins at 0xFFFF: the sets before it would need 65,535 cells.
    memset(index->first, 0xFF, sizeof index->first);
    unsigned next = 0, records = 0;
    walk_records(index->block, index->length, [&](uint32_t at, unsigned id, unsigned size) {
        unsigned set = NLS_SET(id);
        if (index->first[set] == 0xFFFF) {  // the set's page is placed where the records first meet it
            index->first[set] = (uint16_t)next;
            next += index->numbers[set];
        }
        uint32_t *cell = &offsets[index->first[set] + NLS_NUMBER(id) - index->lowest[set]];
        if (!*cell) {  // the first record of an id is the one found
            *cell = text_offset(index->block, at, size);
            records++;
        }
        return true;
    });
    index->records = records;
    return cells;
}

// The index that serves the block loaded now: built for it, and it is still
// the block the program looks messages up in.
const nls_index *current_index(void)
{
    // (A stored index that disagrees with its block puts itself aside here.)
    const nls_index *index = __atomic_load_n(&nls_loaded_index, __ATOMIC_RELAXED);
    return index && index->block == nls_messages && index->length == nls_messages_length ? index : nullptr;
}

}  // namespace


// The cells a block's index takes: for each set it uses, one for each number
// from its lowest to its highest. For each set, numbers gets its cells (0
// for a set not used) and lowest its lowest number.
unsigned nls_index_shape(const unsigned char *block, uint32_t length, uint16_t numbers[256], uint8_t lowest[256])
{
    unsigned cells = 0;
    memset(numbers, 0, 256 * sizeof numbers[0]);
    walk_records(block, length, [&](uint32_t, unsigned id, unsigned) {
        unsigned set = NLS_SET(id), number = NLS_NUMBER(id);
        unsigned low = numbers[set] ? lowest[set] : number, high = numbers[set] ? low + numbers[set] : number + 1;
        low = number < low ? number : low;
        high = number >= high ? number + 1 : high;
        cells += high - low - numbers[set];
        numbers[set] = (uint16_t)(high - low);
        lowest[set] = (uint8_t)low;
        return true;
    });
    return cells;
}

const nls_index *nls_loaded_index = nullptr;



const nls_index *nls_index_build_at(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size)
{
    nls_loaded_index = nullptr;
    uintptr_t start = align_up((uintptr_t)room, NLS_INDEX_ALIGN), limit = (uintptr_t)room + size;
    if (start + sizeof(nls_index) > limit || start + sizeof(nls_index) < start)
        return nullptr;  // no room: lookups walk the block
    nls_index *index = (nls_index *)start;
    memset(index, 0, sizeof *index);
    index->block = block;
    index->length = length;
    uint32_t *offsets = (uint32_t *)(index + 1);
    unsigned capacity = (unsigned)((limit - (uintptr_t)offsets) / sizeof(uint32_t));
    long cells = pages_in_order(index, offsets, capacity);
    if (cells < 0)
        cells = pages_in_any_order(index, offsets, capacity);
    if (cells < 0)
        return nullptr;
    index->offsets = offsets;
    const char *rule = rule_of(index);
    unsigned rule_length = rule ? (unsigned)strlen(rule) : 0;
    index_parts parts = parts_of(start, (unsigned)cells, rule_length);
    if (parts.end > limit || parts.end < start)
        return nullptr;
    index->checked = (uint32_t *)parts.checked;
    index->verdicts = (uint8_t *)parts.verdicts;
    memset(index->checked, 0, parts.verdicts + (unsigned)cells - parts.checked);
    // The plural rule, parsed once.
    if (rule)
        nls_rule_compile(rule, (nls_rule_op *)parts.code, nls_rule_room(rule_length), &index->rule);
    nls_loaded_index = index;
    return index;
}

long nls_index_find(const nls_index *index, unsigned id, unsigned *probes)
{
    id = nls_record_id(id);  // an id from the header carries its default's fingerprint above
    if (probes)
        ++*probes;
    unsigned set = NLS_SET(id), number = NLS_NUMBER(id) - index->lowest[set];
    if (number >= index->numbers[set])
        return -1;  // below the lowest wraps round too
    if (probes)
        ++*probes;
    long cell = (long)index->first[set] + (long)number;
    return index->offsets[cell] ? cell : -1;
}

const char *nls_walk_lookup(const unsigned char *block, uint32_t length, unsigned id, const char *text, unsigned *probes)
{
    const char *found = text;
    id = nls_record_id(id);
    walk_records(block, length, [&](uint32_t at, unsigned record_id, unsigned size) {
        if (probes)
            ++*probes;
        if (record_id != id)
            return true;
        uint32_t offset = text_offset(block, at, size);
        found = offset == NO_TEXT ? text : (const char *)block + offset;
        return false;
    });
    return found;
}

// What the check of a translation against a default finds, as verdict bits:
// a format's translation takes its arguments; plain text's ("Use%", a
// strftime pattern) takes none, as the check holds it.
static uint8_t judge_translation(const char *translation, const char *text)
{
    nls_judgement j;
    nls_judge(translation, text, &j);
    return (uint8_t)((j.takes == 2 ? VERDICT_MATCH : j.takes == 1 ? VERDICT_FIRST : 0) | (j.numbered ? VERDICT_NUMBERED : 0));
}

// The translation, when the verdict lets it be used, else text.
static const char *by_verdict(uint8_t verdict, const char *translation, const char *text, bool numbered_allowed,
                              int *numbered, bool first_allowed)
{
    bool usable = ((verdict & VERDICT_MATCH) || (first_allowed && (verdict & VERDICT_FIRST))) &&
                  (numbered_allowed || !(verdict & VERDICT_NUMBERED));
    if (numbered)
        *numbered = usable ? (verdict & VERDICT_NUMBERED) != 0 : -1;
    return usable ? translation : text;
}

// The verdict on the translation of cell against text, remembered for the
// first default text it is asked with: the verdict is written first, the
// text's key last (release), and read first (acquire), so that no thread
// sees one default's key with another's verdict. A call with another text
// (at any address) is checked on that call.
static uint8_t verdict_of(const nls_index *index, long cell, const char *translation, const char *text, unsigned id)
{
    uint32_t *slot = &index->checked[cell];
    uint32_t stored = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    // (A header call's fingerprint of 1, which none is, is served by no key.)
    unsigned fingerprint = id >> 16;
    if (fingerprint && header_key_serves(stored, fingerprint))
        return __atomic_load_n(&index->verdicts[cell], __ATOMIC_RELAXED);
    // The text's own hash: read only where the fingerprint found no verdict.
    uint32_t key = key_of_hash(nls_text_hash(text));
    if (key_serves(stored, key))
        return __atomic_load_n(&index->verdicts[cell], __ATOMIC_RELAXED);
    uint8_t verdict = judge_translation(translation, text);
    uint32_t expected = NO_KEY;
    if (stored == NO_KEY &&
        __atomic_compare_exchange_n(slot, &expected, CLAIMING, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED)) {
        __atomic_store_n(&index->verdicts[cell], verdict, __ATOMIC_RELAXED);
        __atomic_store_n(slot, fingerprint ? key & ~BARE_BIT : key, __ATOMIC_RELEASE);
    }
    return verdict;
}

const nls_index *nls_later_indexes[NLS_LISTED_MAX - 1];
unsigned nls_later_count = 0;

// id's text in the blocks of the user's later languages: each in turn
// (language -1), or the kth one's alone (language k); or the loaded
// block's alone (language 0: its index, else the walk). The text, or text
// where none has it; *index and *cell where an index found it (*index NULL
// where the walk did). Apart from the lookups, which reach it only past a
// miss in the loaded block.
static __attribute__((noinline)) const char *in_language(unsigned id, const char *text, int language,
                                                         const nls_index **index, long *cell)
{
    *index = language == 0 ? current_index() : nullptr;
    *cell = -1;
    if (language == 0) {
        uint32_t offset = *index ? cell_text(*index, id, cell) : NLS_DISAGREES;
        if (offset == NLS_DISAGREES)
            return *index = nullptr, nls_walk_lookup(nls_messages, nls_messages_length, id, text, nullptr);
        return offset == NO_TEXT ? text : (const char *)(*index)->block + offset;
    }
    // Each later block has its index (a stored one that disagrees with its
    // block serves nothing).
    for (unsigned k = language > 0 ? (unsigned)language - 1 : 0; k < nls_later_count; k++) {
        const nls_index *later = nls_later_indexes[k];
        uint32_t offset = cell_text(later, id, cell);
        if (offset != NLS_DISAGREES && offset != NO_TEXT)
            return *index = later, (const char *)later->block + offset;
        if (language > 0)
            break;
    }
    return text;
}

int nls_language_of(unsigned id)
{
    if (!nls_later_count || !nls_messages)
        return 0;
    const nls_index *index;
    long cell;
    if (in_language(id, nullptr, 0, &index, &cell) || !in_language(id, nullptr, -1, &index, &cell))
        return 0;
    for (unsigned k = 0; k < nls_later_count; k++)
        if (nls_later_indexes[k] == index)
            return (int)k + 1;
    return 0;
}

const char *nls_text(unsigned id, const char *text)
{
    if (!nls_messages)
        return text;
    const nls_index *index = current_index();
    long cell;
    uint32_t offset = index ? cell_text(index, id, &cell) : NLS_DISAGREES;
    const char *translation = offset == NLS_DISAGREES ? nls_walk_lookup(nls_messages, nls_messages_length, id, text, nullptr)
                              : offset != NO_TEXT     ? (const char *)index->block + offset
                                                      : text;
    // A message the loaded block lacks: the user's later languages'.
    return translation != text || !nls_later_count ? translation : in_language(id, text, -1, &index, &cell);
}

const char *nls_text_in(unsigned id, const char *text, int language)
{
    if (language < 0 || !nls_messages)
        return nls_text(id, text);
    const nls_index *index;
    long cell;
    return in_language(id, text, language, &index, &cell);
}

// The translation found (by index's cell, or by the walk where index is
// NULL), when its verdict against check_against lets it be used; else text.
static __attribute__((always_inline)) inline const char *judged(const nls_index *index, long cell, unsigned id,
                                                                 const char *translation, const char *text,
                                                                 const char *check_against, bool numbered_allowed,
                                                                 int *numbered, bool first_allowed)
{
    // The verdict, remembered where an index serves (each block's its
    // own); else found on the call.
    uint8_t verdict = index ? verdict_of(index, cell, translation, check_against, id)
                            : judge_translation(translation, check_against);
    return by_verdict(verdict, translation, text, numbered_allowed, numbered, first_allowed);
}

const char *nls_checked_lookup(unsigned id, const char *text, const char *check_against, bool numbered_allowed,
                               int *numbered, int form_language)
{
    if (numbered)
        *numbered = -1;
    if (!nls_messages)
        return text;
    const nls_index *index = form_language > 0 ? nullptr : current_index();
    long cell = -1;
    uint32_t offset = index ? cell_text(index, id, &cell) : NLS_DISAGREES;
    const char *translation = offset == NO_TEXT || form_language > 0 ? text
                              : offset == NLS_DISAGREES ? nls_walk_lookup(nls_messages, nls_messages_length, id, text, nullptr)
                                                        : (const char *)index->block + offset;
    if (offset == NLS_DISAGREES)
        index = nullptr;  // found by the walk, if at all
    // A message the loaded block lacks: the user's later languages' (a
    // plural form the block of its message's language's alone).
    if (translation == text && nls_later_count && form_language != 0)
        translation = in_language(id, text, form_language > 0 ? form_language : -1, &index, &cell);
    if (translation == text)
        return text;
    return judged(index, cell, id, translation, text, check_against, numbered_allowed, numbered, form_language >= 0);
}

int nls_loaded_plural_form(unsigned long n, int language)
{
    const nls_index *index = language > 0 && (unsigned)language <= nls_later_count ? nls_later_indexes[language - 1]
                                                                                    : current_index();
    if (index) {
        if (!index->rule.count)
            return -1;
        return nls_rule_run(&index->rule, n);
    }
    const char *rule = nls_messages ? nls_walk_lookup(nls_messages, nls_messages_length, NLS_PLURAL_RULE, nullptr, nullptr)
                                    : nullptr;
    return rule ? nls_plural_rule(rule, n, nullptr) : -1;
}
