// The index stored with a block against the walk it stands for: a block
// of arbitrary records, cut where a walk stops and ended by a zero record as
// the compiler ends one (so that every reader stops there), its
// index as morvelc-attach writes it, then bytes of the index changed as the
// input says (or the index cut short). Whether the mapped load takes it or
// puts it aside, at load or when a cell is read, nls_text gives what the
// walk gives for every id the block holds and the input's own, and
// nls_format the uncached answer.
#include "files.h"
#include "walk.h"

#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    size_t length = ((size_t)data[0] << 8 | data[1]) % (size - 2);
    unsigned cut = data[2];
    const uint8_t *records = data + 3, *changes = records + length, *end = data + size;
    // The whole records, up to where a walk stops.
    size_t whole = 0;
    while (length - whole >= 4) {
        size_t record = (size_t)records[whole] | (size_t)records[whole + 1] << 8;
        if (record <= 4 || record > length - whole)
            break;
        whole += record;
    }
    std::vector<unsigned char> block(records, records + whole);
    block.insert(block.end(), 4, 0);  // the zero record the compiler ends a block with
    uint32_t bytes = nls_stored_index_size(block.data(), (uint32_t)block.size());
    size_t at = block.size();
    block.resize(at + bytes);
    nls_stored_index_write(block.data(), (uint32_t)at, block.data() + at);
    // Each change: two bytes of a position within the index, one to xor there.
    for (; end - changes >= 3; changes += 3) {
        size_t where = at + (((size_t)changes[0] << 8 | changes[1]) % bytes);
        block[where] ^= changes[2];
    }
    if (cut & 0x80)
        block.resize(block.size() - (cut & 0x7F) % (bytes + 1));
    // Exactly the block and the room, so that a read or write past either is caught.
    std::vector<unsigned char> entry(block);
    nls_messages = entry.data();
    nls_messages_length = (uint32_t)entry.size();
    uint32_t room_size = nls_stored_room(entry.data(), (uint32_t)entry.size());
    std::vector<unsigned char> room(room_size);
    if (room_size)
        nls_index_adopt(entry.data(), (uint32_t)entry.size(), room.data(), room_size);
    std::vector<unsigned> ids = {NLS_PLURAL_RULE, 0};
    for (size_t i = 0; i + 4 <= whole; i++)
        ids.push_back((unsigned)records[i + 2] | (unsigned)records[i + 3] << 8);
    for (unsigned id : ids) {
        FUZZ_CHECK(nls_text(id, "default") == nls_walk_lookup(entry.data(), (uint32_t)entry.size(), id, "default", nullptr));
        FUZZ_CHECK(nls_format(id, "%d apples") == walk_format(id, "%d apples"));
    }
    nls_messages = nullptr;
    nls_messages_length = 0;
    nls_loaded_index = nullptr;
    return 0;
}
