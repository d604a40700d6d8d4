// The lookup index against the walk it stands for: arbitrary blocks (bad
// lengths, repeated ids, zero records, a block cut short, the rule message),
// arbitrary room behind them and arbitrary ids. Wherever an index is built,
// nls_text gives what the walk gives for every id the block holds and for
// the input's own, and nls_format and nls_plural give their uncached answers,
// asked twice (the second time from what the first remembered).
#include "files.h"
#include "walk.h"

#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"

#include <algorithm>
#include <cstring>
#include <vector>

static const char *const defaults[] = {"%d apples", "%s apples", "no conversion", "%lu file", "%2$s %1$d", "%%"};

static const char *walk_plural(unsigned id, unsigned long n)
{
    const nls_index *saved = nls_loaded_index;
    nls_loaded_index = nullptr;
    const char *answer = nls_plural(id, "%lu file", "%lu files", n);
    nls_loaded_index = saved;
    return answer;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    unsigned room = (unsigned)data[0] << 8 | data[1];
    unsigned extra_id = (unsigned)data[2] << 8 | data[3];
    data += 4;
    size -= 4;
    // Exactly the block and the room, so that a read or write past either is caught.
    std::vector<unsigned char> buffer(size + room);
    if (size)
        memcpy(buffer.data(), data, size);
    nls_messages = buffer.data();
    nls_messages_length = (uint32_t)size;
    const nls_index *index = nls_index_build(buffer.data(), (uint32_t)buffer.size(), (uint32_t)size);
    // What the header's formula asks for is always enough.
    if (buffer.size() >= nls_buffer_needed(buffer.data(), (uint32_t)size))
        FUZZ_CHECK(index != nullptr);
    std::vector<unsigned> ids = {extra_id, NLS_PLURAL_RULE, 0, 0x10000 + extra_id};
    for (size_t at = 0; at + 4 <= size; at++)
        ids.push_back((unsigned)data[at + 2] | (unsigned)data[at + 3] << 8);
    // Each id once: a second ask of one is the "twice" below.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (unsigned id : ids) {
        const char *walked = nls_walk_lookup(nls_messages, nls_messages_length, id, "default", nullptr);
        FUZZ_CHECK(nls_text(id, "default") == walked);
        for (const char *text : defaults)
            for (int twice = 0; twice < 2; twice++)
                FUZZ_CHECK(nls_format(id, text) == walk_format(id, text));
    }
    for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 22ul, 101ul, (unsigned long)extra_id, ~0ul})
        for (int twice = 0; twice < 2; twice++)
            FUZZ_CHECK(nls_plural(extra_id & 0xFF00, "%lu file", "%lu files", n) == walk_plural(extra_id & 0xFF00, n));
    nls_messages = nullptr;
    nls_messages_length = 0;
    nls_loaded_index = nullptr;
    return 0;
}
