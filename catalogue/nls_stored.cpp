// The lookup index stored with a block, behind its zero record (nls_core.h
// has the layout; nls_stored_write.cpp writes it): found, checked, and
// taken as the loaded index by the mapped load.
#include "nls_core.h"
#include "nls_plural.h"
#include "nls_index.h"

#include <stdint.h>
#include <string.h>

namespace {

const unsigned char MAGIC[4] = {'M', 'V', 'I', 'X'};

inline unsigned le16(const unsigned char *p) { return (unsigned)p[0] | (unsigned)p[1] << 8; }
inline uint32_t le32(const unsigned char *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
uintptr_t align_up(uintptr_t value, uintptr_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// Where the index begins behind a block whose zero record ends at length.
inline uint32_t index_start(uint32_t length) { return (length + 3) & ~3u; }

// Whether a NUL lies among the count bytes at p (no memchr: each C library
// function the reader imports costs every program its link entries).
bool has_nul(const unsigned char *p, unsigned long count)
{
    for (unsigned long i = 0; i < count; i++)
        if (!p[i])
            return true;
    return false;
}

// The cell of id by the index's shape, or -1 (nls_index_find's reckoning,
// without reading a cell).
long cell_of(const nls_index *index, unsigned id)
{
    id = nls_record_id(id);
    unsigned set = NLS_SET(id), number = NLS_NUMBER(id) - index->lowest[set];
    return number < index->numbers[set] ? (long)index->first[set] + (long)number : -1;
}

// A stored cell's offset for id, checked: the text of a record of id among
// the block's records (its id, its length within them, a NUL within it);
// 0xFFFFFFFF for none, or for a record without a NUL. One that is not puts
// the index aside: NLS_DISAGREES.
uint32_t stored_text(const nls_index *index, unsigned id, long *at)
{
    long cell = *at = cell_of(index, id);
    uint32_t offset = cell < 0 ? 0 : le32(index->stored + 4 * (unsigned long)cell);
    if (offset == 0 || offset == 0xFFFFFFFFu)
        return 0xFFFFFFFFu;  // none, or a record without a NUL: the default stands
    uint32_t end = index->records_end, start = offset - (uint32_t)sizeof(nls_record);
    const unsigned char *r = index->block + start;
    unsigned size = offset >= sizeof(nls_record) && offset <= end ? le16(r) : 0;
    if (size > sizeof(nls_record) && size <= end - start && le16(r + 2) == nls_record_id(id) &&
        (r[size - 1] == 0 || has_nul(r + sizeof(nls_record), size - sizeof(nls_record) - 1)))
        return offset;
    // (Where it serves the loaded block; a later language's serves nothing.)
    const nls_index *expected = index;
    __atomic_compare_exchange_n(&nls_loaded_index, &expected, (const nls_index *)nullptr, false, __ATOMIC_RELAXED,
                                __ATOMIC_RELAXED);
    return NLS_DISAGREES;
}

}  // namespace

uint32_t nls_stored_footer_zero(const unsigned char *footer, uint32_t length)
{
    // Compared byte by byte, not by memcmp: each C library function the
    // reader imports costs every program its link entries.
    if (length < NLS_STORED_FOOTER + NLS_STORED_SHAPE + sizeof(nls_record) || footer[0] != MAGIC[0] ||
        footer[1] != MAGIC[1] || footer[2] != MAGIC[2] || footer[3] != MAGIC[3] || le16(footer + 4) != NLS_STORED_VERSION ||
        le16(footer + 6) != NLS_STORED_FOOTER)
        return 0xFFFFFFFFu;  // none, or a later version's
    uint32_t zero = le32(footer + 8), cells = le32(footer + 12);
    // The parts fill the block from the zero record to the footer exactly.
    if (zero > length - NLS_STORED_FOOTER - NLS_STORED_SHAPE - sizeof(nls_record) || cells > 0x10000)
        return 0xFFFFFFFFu;
    uint32_t start = index_start(zero + (uint32_t)sizeof(nls_record));
    return (uint64_t)start + NLS_STORED_SHAPE + 4ull * cells + NLS_STORED_FOOTER == length ? zero : 0xFFFFFFFFu;
}

bool nls_stored_index_find(const unsigned char *block, uint32_t length, nls_stored_view *view)
{
    const unsigned char *footer = block + length - NLS_STORED_FOOTER;
    uint32_t zero = length >= NLS_STORED_FOOTER ? nls_stored_footer_zero(footer, length) : 0xFFFFFFFFu;
    if (zero == 0xFFFFFFFFu)
        return false;
    uint32_t cells = le32(footer + 12), start = index_start(zero + (uint32_t)sizeof(nls_record));
    for (uint32_t i = zero; i < start; i++)
        if (block[i])
            return false;  // no zero record where the footer says, or bytes in the padding
    // Each set's page within the cells, its numbers within the set, and the
    // pages together as many as the cells.
    const unsigned char *shape = block + start;
    uint32_t total = 0;
    for (int set = 0; set < 256; set++) {
        unsigned first = le16(shape + 2 * set), numbers = le16(shape + 512 + 2 * set), lowest = shape[1024 + set];
        if (numbers && (lowest + numbers > 256 || first + numbers > cells))
            return false;
        total += numbers;
    }
    if (total != cells || nls_stored_sum(shape, (NLS_STORED_SHAPE + 4 * cells) / 4) != le32(footer + 20))
        return false;
    view->records_end = zero;
    view->cells = cells;
    view->records = le32(footer + 16);
    view->shape = shape;
    view->offsets = shape + NLS_STORED_SHAPE;
    return true;
}

// The parts of an index over a stored one, at room: its record, the keys
// and verdicts of its cells, the plural rule's code, up to end.
struct adopted_parts {
    uintptr_t checked, verdicts, code, end;
};
static adopted_parts parts_at(uintptr_t room, unsigned cells, unsigned rule_length)
{
    adopted_parts parts;
    uintptr_t start = align_up(room, NLS_INDEX_ALIGN);
    parts.checked = align_up(start + sizeof(nls_index), alignof(uint32_t));
    parts.verdicts = parts.checked + cells * sizeof(uint32_t);
    parts.code = align_up(parts.verdicts + cells, alignof(nls_rule_op));
    parts.end = parts.code + nls_rule_room(rule_length) * sizeof(nls_rule_op);
    return parts;
}

// The index over a block's stored one, at start (its offsets and the rule
// not yet read): NULL when the stored one disagrees.
static nls_index *adopted(const unsigned char *block, uint32_t length, nls_index *index, nls_stored_view *view)
{
    if (!nls_stored_index_find(block, length, view))
        return nullptr;
    memset(index, 0, sizeof *index);
    index->block = block;
    index->length = length;
    index->stored = view->offsets;
    index->stored_text = stored_text;
    index->records_end = view->records_end;
    index->records = view->records;
    for (int set = 0; set < 256; set++) {
        index->first[set] = (uint16_t)le16(view->shape + 2 * set);
        index->numbers[set] = (uint16_t)le16(view->shape + 512 + 2 * set);
        index->lowest[set] = view->shape[1024 + set];
    }
    return index;
}

// The plural rule of an adopted index: its text, NULL for none; false when
// its cell disagrees with the block.
static bool stored_rule(const nls_index *index, const char **rule)
{
    long cell;
    uint32_t offset = stored_text(index, NLS_PLURAL_RULE, &cell);
    *rule = offset < NLS_DISAGREES ? (const char *)index->block + offset : nullptr;
    return offset != NLS_DISAGREES;
}

uint32_t nls_stored_room(const unsigned char *block, uint32_t length)
{
    nls_index probe;
    nls_stored_view view;
    const char *rule;
    if (!adopted(block, length, &probe, &view) || !stored_rule(&probe, &rule))
        return 0;
    adopted_parts parts = parts_at(0, view.cells, rule ? (unsigned)strlen(rule) : 0);
    return (uint32_t)(parts.end + NLS_INDEX_ALIGN - 1);
}

const nls_index *nls_index_adopt(const unsigned char *block, uint32_t length, unsigned char *room, uint32_t size)
{
    nls_loaded_index = nullptr;
    uintptr_t start = align_up((uintptr_t)room, NLS_INDEX_ALIGN), limit = (uintptr_t)room + size;
    nls_stored_view view;
    if (start + sizeof(nls_index) > limit || !adopted(block, length, (nls_index *)start, &view))
        return nullptr;
    nls_index *index = (nls_index *)start;
    const char *rule;
    if (!stored_rule(index, &rule))
        return nullptr;
    unsigned rule_length = rule ? (unsigned)strlen(rule) : 0;
    adopted_parts parts = parts_at((uintptr_t)room, view.cells, rule_length);
    if (parts.end > limit)
        return nullptr;
    // The room comes zeroed (the system's fresh pages): the keys and the
    // verdicts are not written here, so that no page of them is touched
    // before a lookup needs it.
    index->checked = (uint32_t *)parts.checked;
    index->verdicts = (uint8_t *)parts.verdicts;
    if (rule)
        nls_rule_compile(rule, (nls_rule_op *)parts.code, nls_rule_room(rule_length), &index->rule);
    nls_loaded_index = index;
    return index;
}

