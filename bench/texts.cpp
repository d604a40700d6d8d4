// The table of msgids the gettext interface finds a text's id by, for
// bench_lookup: its catalogues are made at run time, so the table is filled
// then, as morvelc-check --texts lays it out: BENCH_SLOTS slots, as many as
// it gives the most msgids measured (2^17 for 60,000; bench_gettext_2000
// has the 4,096 it gives 2,000).
#include "morvelc/nls_texts.h"
#include "../catalogue/nls_core.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
#ifndef BENCH_SLOTS
#define BENCH_SLOTS (1u << 17)
#endif
constexpr uint32_t SLOTS = BENCH_SLOTS, MSGIDS = 65535;
uint32_t slots[SLOTS], entries[2 * MSGIDS];
char texts[1 << 23];
}  // namespace

const nls_texts nls_program_texts = {MSGIDS, SLOTS - 1, slots, entries, texts, ""};

// The msgids and their ids (the fingerprint of each one's default above,
// as the header gives it), a plural one's kind NLS_TEXT_PLURAL.
void bench_texts_fill(const std::vector<std::string> &msgids, const std::vector<uint32_t> &with_ids,
                      const std::vector<uint8_t> &with_kinds)
{
    std::fill(std::begin(slots), std::end(slots), 0u);
    size_t used = 0;
    for (size_t k = 0; k < msgids.size(); k++) {
        entries[2 * k] = (uint32_t)used | (uint32_t)with_kinds[k] << 24;
        entries[2 * k + 1] = with_ids[k];
        std::copy(msgids[k].begin(), msgids[k].end(), texts + used);
        texts[used + msgids[k].size()] = 0;
        used += msgids[k].size() + 1;
        uint32_t hash = nls_msgid_hash(msgids[k].data(), msgids[k].size()), i = hash & (SLOTS - 1);
        while (slots[i])
            i = (i + 1) & (SLOTS - 1);
        slots[i] = (hash & 0xFFFF0000u) | (uint32_t)(k + 1);
    }
}
