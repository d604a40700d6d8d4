// The bytes a buffer needs to hold a block and its lookup index: the one
// formula for the reader and for the header's BUFFER_MAX, in a file of its
// own (the tool's header asks for it; a program does not).
#include "nls_core.h"
#include "nls_plural.h"
#include "nls_index.h"

#include <stdint.h>
#include <string.h>

uint32_t nls_buffer_needed(const unsigned char *block, uint32_t length)
{
    uint16_t numbers[256];
    uint8_t lowest[256];
    unsigned cells = nls_index_shape(block, length, numbers, lowest);
    const char *rule = nls_walk_lookup(block, length, NLS_PLURAL_RULE, nullptr, nullptr);
    unsigned rule_length = rule ? (unsigned)strlen(rule) : 0;
    // The parts_of layout with the least favourable alignment of the buffer and of each part.
    uintptr_t bytes = NLS_INDEX_ALIGN - 1 + sizeof(nls_index) + cells * sizeof(uint32_t) + alignof(uint32_t) - 1 +
                      cells * (sizeof(uint32_t) + 1) + alignof(nls_rule_op) - 1 + nls_rule_room(rule_length) * sizeof(nls_rule_op);
    return length + (uint32_t)bytes;
}
