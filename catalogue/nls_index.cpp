// The lookup index: built once, when a block is loaded, in the part of the
// program's buffer that the block leaves free, so that a lookup reads two
// table cells instead of walking the block, the conversion check of a
// translation is made once per message, and the plural rule is parsed once.
// Without room for it, lookups walk the block as they always did.
#include "nls_core.h"

#include <stdint.h>
#include <string.h>

namespace {

// A text with no NUL inside its record: the lookup gives the default.
const uint32_t NO_TEXT = 0xFFFFFFFFu;

// The verdict on a translation's conversions, against one default.
enum : uint32_t { VERDICT_MATCH = 1, VERDICT_NUMBERED = 2 };

// A default's address in the making: its verdict is being written.
const char claiming = 0;

uintptr_t align_up(uintptr_t value) { return (value + NLS_INDEX_ALIGN - 1) & ~(uintptr_t)(NLS_INDEX_ALIGN - 1); }

// The walk over a block, in memory, as the lookup has always stepped: by
// each record's length, ended by a zero record or by a record too short for
// its header and a NUL or running past the block. visit(offset of the
// header, id, length) returns false to stop.
template <typename Visit> void walk_records(const unsigned char *block, uint32_t length, Visit visit)
{
    for (uint32_t at = 0; length - at >= sizeof(nls_record);) {
        unsigned size = (unsigned)block[at] | (unsigned)block[at + 1] << 8;
        unsigned id = (unsigned)block[at + 2] | (unsigned)block[at + 3] << 8;
        if (size <= sizeof(nls_record) || size - sizeof(nls_record) > length - at - sizeof(nls_record))
            return;
        if (!visit(at, id, size))
            return;
        at += size;
    }
}

// Where a record's text begins, or NO_TEXT when no NUL lies inside it.
uint32_t text_offset(const unsigned char *block, uint32_t at, unsigned size)
{
    const unsigned char *text = block + at + sizeof(nls_record);
    unsigned body = size - (unsigned)sizeof(nls_record);
    // The compiler ends every text with the record's last byte, a NUL.
    return text[body - 1] == 0 || memchr(text, 0, body - 1) ? at + (uint32_t)sizeof(nls_record) : NO_TEXT;
}

// What a block's index takes, by count: its cells (for each set it uses,
// one for each number from its lowest to its highest), its records (those
// the walk reaches, repeats included) and the length of its plural rule.
// For each set, numbers gets its cells (0 for a set not used) and lowest
// its lowest number; where offsets is not NULL, the place of each record,
// while there is room for it (downward from offsets, capacity of them).
struct index_shape {
    unsigned cells, records, rule_length;
};

index_shape shape_of(const unsigned char *block, uint32_t length, uint16_t numbers[256], uint8_t lowest[256],
                     uint32_t *offsets, unsigned capacity)
{
    index_shape shape = {0, 0, 0};
    memset(numbers, 0, 256 * sizeof numbers[0]);
    bool rule_seen = false;
    walk_records(block, length, [&](uint32_t at, unsigned id, unsigned size) {
        if (shape.records < capacity)
            *(offsets - shape.records) = at;
        shape.records++;
        unsigned set = NLS_SET(id), number = NLS_NUMBER(id);
        if (!numbers[set]) {
            lowest[set] = (uint8_t)number;
            numbers[set] = 1;
            shape.cells++;
        } else if (number < lowest[set]) {
            shape.cells += lowest[set] - number;
            numbers[set] = (uint16_t)(numbers[set] + lowest[set] - number);
            lowest[set] = (uint8_t)number;
        } else if (number >= lowest[set] + numbers[set]) {
            shape.cells += number + 1u - lowest[set] - numbers[set];
            numbers[set] = (uint16_t)(number + 1u - lowest[set]);
        }
        if (id == NLS_PLURAL_RULE && !rule_seen) {
            rule_seen = true;
            uint32_t text = text_offset(block, at, size);
            if (text != NO_TEXT)
                shape.rule_length = (unsigned)strlen((const char *)block + text);
        }
        return true;
    });
    return shape;
}

// The bytes of the index of that shape, behind the block.
uintptr_t index_size(index_shape shape)
{
    return sizeof(nls_index) + shape.cells * sizeof(nls_cell) + (shape.rule_length + 1) * sizeof(nls_rule_op);
}

// The bytes a buffer needs behind its block: alignment slack, the index, and
// room for the place of each record (which saves the build a second walk).
uint32_t index_bytes(index_shape shape)
{
    return (uint32_t)(NLS_INDEX_ALIGN - 1 + index_size(shape) + sizeof(uint32_t) - 1 + shape.records * sizeof(uint32_t));
}

// The index that serves the block loaded now: built for it, and it is still
// the block the program looks messages up in.
const nls_index *current_index(void)
{
    const nls_index *index = nls_loaded_index;
    return index && index->block == nls_messages && index->length == nls_messages_length ? index : nullptr;
}

}  // namespace

const nls_index *nls_loaded_index = nullptr;

uint32_t nls_buffer_needed(const unsigned char *block, uint32_t length)
{
    uint16_t numbers[256];
    uint8_t lowest[256];
    return length + index_bytes(shape_of(block, length, numbers, lowest, nullptr, 0));
}

const nls_index *nls_index_build(unsigned char *buffer, uint32_t size, uint32_t length)
{
    nls_loaded_index = nullptr;
    const unsigned char *block = buffer;
    uintptr_t start = align_up((uintptr_t)(buffer + length)), limit = (uintptr_t)(buffer + size);
    if (length > size || start + sizeof(nls_index) > limit || start + sizeof(nls_index) < start)
        return nullptr;  // no room: lookups walk the block
    // The shape is read into the index's own tables, which are then kept,
    // and the place of each record into the top of the room, as far as it goes.
    nls_index *index = (nls_index *)start;
    uint32_t *top = (uint32_t *)(limit & ~(uintptr_t)(sizeof(uint32_t) - 1)) - 1;
    unsigned capacity = (unsigned)(((uintptr_t)(top + 1) - (start + sizeof(nls_index))) / sizeof(uint32_t));
    index_shape shape = shape_of(block, length, index->numbers, index->lowest, top, capacity);
    uintptr_t end = start + index_size(shape);
    if (end > limit || end < start)
        return nullptr;
    index->block = block;
    index->length = length;
    index->rule.code = nullptr;
    index->rule.count = index->rule.plural = 0;
    nls_cell *cells = (nls_cell *)(index + 1);
    nls_rule_op *code = (nls_rule_op *)(cells + shape.cells);
    index->cells = cells;
    memset(cells, 0, shape.cells * sizeof(nls_cell));
    // Each set's page is placed where the records first meet the set.
    uint32_t placed[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    unsigned next = 0, records = 0;
    auto take = [&](uint32_t at, unsigned id, unsigned size) {
        unsigned set = NLS_SET(id);
        if (!(placed[set >> 5] & 1u << (set & 31))) {
            placed[set >> 5] |= 1u << (set & 31);
            index->first[set] = (uint16_t)next;
            next += index->numbers[set];
        }
        nls_cell *cell = &cells[index->first[set] + NLS_NUMBER(id) - index->lowest[set]];
        if (!cell->offset) {  // the first record of an id is the one found
            cell->offset = text_offset(block, at, size);
            records++;
        }
        return true;
    };
    if (shape.records <= capacity && (uintptr_t)(top + 1 - shape.records) >= end) {
        // The places kept, read in their order: loads that wait on no other.
        for (unsigned k = 0; k < shape.records; k++) {
            uint32_t at = *(top - k);
            const unsigned char *r = block + at;
            take(at, (unsigned)r[2] | (unsigned)r[3] << 8, (unsigned)r[0] | (unsigned)r[1] << 8);
        }
    } else {
        walk_records(block, length, take);  // no room for them: the block walked again
    }
    index->records = records;
    // The plural rule, parsed once.
    const nls_cell *rule = nls_index_find(index, NLS_PLURAL_RULE, nullptr);
    if (rule && rule->offset != NO_TEXT)
        nls_rule_compile((const char *)block + rule->offset, code, shape.rule_length + 1, &index->rule);
    nls_loaded_index = index;
    return index;
}

nls_cell *nls_index_find(const nls_index *index, unsigned id, unsigned *probes)
{
    if (id > 0xFFFF)
        return nullptr;  // no record has such an id
    if (probes)
        ++*probes;
    unsigned set = NLS_SET(id), number = NLS_NUMBER(id) - index->lowest[set];
    if (number >= index->numbers[set])
        return nullptr;  // below the lowest wraps round too
    if (probes)
        ++*probes;
    nls_cell *cell = &index->cells[index->first[set] + number];
    return cell->offset ? cell : nullptr;
}

const char *nls_walk_lookup(const unsigned char *block, uint32_t length, unsigned id, const char *text, unsigned *probes)
{
    const char *found = text;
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

// What the check of a translation against a default finds, as verdict bits.
static uint32_t check_translation(const char *translation, const char *text)
{
    bool numbered;
    bool match = nls_conversions_match(translation, text, &numbered);
    return (match ? (uint32_t)VERDICT_MATCH : 0u) | (numbered ? (uint32_t)VERDICT_NUMBERED : 0u);
}

// The translation, when the verdict lets it be used, else text.
static const char *by_verdict(uint32_t verdict, const char *translation, const char *text, bool numbered_allowed,
                              int *numbered)
{
    bool usable = (verdict & VERDICT_MATCH) && (numbered_allowed || !(verdict & VERDICT_NUMBERED));
    if (numbered)
        *numbered = usable ? (verdict & VERDICT_NUMBERED) != 0 : -1;
    return usable ? translation : text;
}

// The verdict on the translation of c against text, remembered for the first
// default it is asked with: the verdict is written first, the default's
// address last (release), and read first (acquire), so that no thread sees
// one default's address with another's verdict. A call with another default
// is checked on that call.
static uint32_t verdict_of(nls_cell *c, const char *translation, const char *text)
{
    const char *checked = __atomic_load_n(&c->checked, __ATOMIC_ACQUIRE);
    if (checked == text)
        return __atomic_load_n(&c->verdict, __ATOMIC_RELAXED);
    uint32_t verdict = check_translation(translation, text);
    const char *expected = nullptr;
    if (!checked && __atomic_compare_exchange_n(&c->checked, &expected, &claiming, false, __ATOMIC_ACQUIRE,
                                                __ATOMIC_RELAXED)) {
        __atomic_store_n(&c->verdict, verdict, __ATOMIC_RELAXED);
        __atomic_store_n(&c->checked, text, __ATOMIC_RELEASE);
    }
    return verdict;
}

const char *nls_text(unsigned id, const char *text)
{
    if (!nls_messages)
        return text;
    const nls_index *index = current_index();
    if (!index)
        return nls_walk_lookup(nls_messages, nls_messages_length, id, text, nullptr);
    const nls_cell *cell = nls_index_find(index, id, nullptr);
    return cell && cell->offset != NO_TEXT ? (const char *)index->block + cell->offset : text;
}

const char *nls_checked_lookup(unsigned id, const char *text, const char *check_against, bool numbered_allowed,
                               int *numbered)
{
    if (numbered)
        *numbered = -1;
    if (!nls_messages)
        return text;
    const nls_index *index = current_index();
    if (!index) {
        const char *translation = nls_walk_lookup(nls_messages, nls_messages_length, id, text, nullptr);
        if (translation == text)
            return text;
        return by_verdict(check_translation(translation, check_against), translation, text, numbered_allowed, numbered);
    }
    nls_cell *cell = nls_index_find(index, id, nullptr);
    if (!cell || cell->offset == NO_TEXT)
        return text;
    const char *translation = (const char *)index->block + cell->offset;
    return by_verdict(verdict_of(cell, translation, check_against), translation, text, numbered_allowed, numbered);
}

int nls_loaded_plural_form(unsigned long n)
{
    const nls_index *index = current_index();
    if (index) {
        if (!index->rule.count)
            return -1;
        return nls_rule_run(&index->rule, n);
    }
    const char *rule = nls_text(NLS_PLURAL_RULE, nullptr);
    return rule ? nls_plural_rule(rule, n, nullptr) : -1;
}
