// The lookup index morvelc-attach stores behind a block's zero record, and
// the mapped load that takes it: taken only where its footer, zero record
// and shape agree with the block, each cell checked as it is read; one that
// disagrees (an entry off, cut short, a later version's) is put aside and
// the walk answers, every lookup the same as the walk's. And the mapped load
// beside the buffer load on one program file: every message the same.
#include "fixture.h"

#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"

#include <cstdlib>
#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <random>

namespace {

// count messages at ids in rising order (sets 0 to 3), one of them with no
// NUL in its record, and a plural rule with its forms.
Bytes messages(unsigned count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::pair<unsigned, std::string>> list;
    for (unsigned i = 0, id = 0; i < count && id < 0x400; i++, id += 1 + random() % 3)
        list.push_back({id, "Meldung " + std::to_string(i) + " zählt %d " + std::string(random() % 40, 'x')});
    list.push_back({0x0500, "%lu Datei"});
    list.push_back({0x0501, "%lu Dateien"});
    list.push_back({NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"});
    Bytes b = block(list);
    // A record without a NUL at id 0x0600, before the zero record.
    Bytes no_nul = le16(8) + le16(0x0600) + "abcd";
    return b.substr(0, b.size() - 4) + no_nul + b.substr(b.size() - 4);
}

Bytes with_index(const Bytes &b)
{
    uint32_t size = nls_stored_index_size((const unsigned char *)b.data(), (uint32_t)b.size());
    std::string index(size, '\0');
    nls_stored_index_write((const unsigned char *)b.data(), (uint32_t)b.size(), (unsigned char *)&index[0]);
    return b + index;
}

uint32_t get32(const Bytes &b, size_t at)
{
    return (uint32_t)(unsigned char)b[at] | (uint32_t)(unsigned char)b[at + 1] << 8 |
           (uint32_t)(unsigned char)b[at + 2] << 16 | (uint32_t)(unsigned char)b[at + 3] << 24;
}
void put32(Bytes &b, size_t at, uint32_t v) { b.replace(at, 4, le32(v)); }

class StoredIndex : public TempDir {
protected:
    void TearDown() override
    {
        nls_messages = nullptr;
        nls_messages_length = 0;
        nls_loaded_index = nullptr;
        unsetenv("LC_ALL");
        TempDir::TearDown();
    }
    // The block taken as the mapped load takes it: the index adopted in
    // zeroed room, or NULL.
    const nls_index *adopt(const Bytes &b)
    {
        nls_messages = (const unsigned char *)b.data();
        nls_messages_length = (uint32_t)b.size();
        uint32_t size = nls_stored_room(nls_messages, nls_messages_length);
        room.assign(size + 1, 0);
        return size ? nls_index_adopt(nls_messages, nls_messages_length, room.data(), size) : nullptr;
    }
    std::vector<unsigned char> room;
};

// Every id's text, checked lookups and plural forms against the walk's.
void expect_as_the_walk(const Bytes &b)
{
    const unsigned char *block = (const unsigned char *)b.data();
    for (unsigned id = 0; id <= 0xFFFF; id++)
        ASSERT_EQ(nls_text(id, nullptr), nls_walk_lookup(block, (uint32_t)b.size(), id, nullptr, nullptr)) << id;
    EXPECT_STREQ(nls_format(0, "message %d"), nls_walk_lookup(block, (uint32_t)b.size(), 0, nullptr, nullptr));
    EXPECT_STREQ(nls_plural(0x0500, "%lu file", "%lu files", 1), "%lu Datei");
    EXPECT_STREQ(nls_plural(0x0500, "%lu file", "%lu files", 2), "%lu Dateien");
    EXPECT_STREQ(nls_text(0x0600, "d"), "d") << "a record without a NUL";
}

}  // namespace

TEST_F(StoredIndex, TakenWhereItAgrees)
{
    Bytes b = with_index(messages(600, 1));
    const nls_index *index = adopt(b);
    ASSERT_NE(index, nullptr);
    EXPECT_NE(index->stored, nullptr);
    expect_as_the_walk(b);
    EXPECT_EQ(nls_loaded_index, index) << "an index that agrees stays";
    // The stored cells are those the load would build.
    std::vector<unsigned char> buffer(nls_buffer_needed((const unsigned char *)b.data(), (uint32_t)b.size()));
    memcpy(buffer.data(), b.data(), b.size());
    const nls_index *built = nls_index_build(buffer.data(), (uint32_t)buffer.size(), (uint32_t)b.size());
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->records, index->records);
    EXPECT_EQ(memcmp(built->numbers, index->numbers, sizeof built->numbers), 0);
    EXPECT_EQ(memcmp(built->first, index->first, sizeof built->first), 0);
    unsigned cells = 0;
    for (unsigned n : built->numbers)
        cells += n;
    for (unsigned cell = 0; cell < cells; cell++)
        ASSERT_EQ(built->offsets[cell], get32(Bytes((const char *)index->stored + 4 * cell, 4), 0)) << cell;
}

// Each way an index can disagree with its block: found at load (the footer
// or the shape), or at the first lookup of the cell (an offset); either way
// every lookup is the walk's, and the index is put aside.
TEST_F(StoredIndex, OneThatDisagreesIsPutAside)
{
    const Bytes good = with_index(messages(600, 2));
    const size_t footer = good.size() - NLS_STORED_FOOTER;
    const uint32_t zero = get32(good, footer + 8), cells = get32(good, footer + 12);
    const size_t shape = (zero + 4 + 3) & ~size_t(3), offsets = shape + NLS_STORED_SHAPE;
    // Two cells with records: the second's offset is the first's "an entry off".
    size_t first = 0, second = 0;
    for (size_t cell = 0; cell < cells && !second; cell++)
        if (get32(good, offsets + 4 * cell))
            (first ? second : first) = offsets + 4 * cell;
    ASSERT_NE(second, 0u);
    struct Case {
        const char *what;
        std::function<void(Bytes &)> spoil;
        bool at_load;
    };
    const Case cases[] = {
        {"an entry off: a cell giving the next record", [&](Bytes &b) { put32(b, first, get32(b, second)); }, false},
        {"an offset into a text", [&](Bytes &b) { put32(b, first, get32(b, first) + 1); }, false},
        {"an offset beyond the records", [&](Bytes &b) { put32(b, first, zero + 8); }, false},
        {"an offset of a record past the zero record", [&](Bytes &b) { put32(b, first, (uint32_t)b.size() - 2); }, false},
        {"cut short", [&](Bytes &b) { b.resize(b.size() - 4); }, true},
        {"a later version", [&](Bytes &b) { b[footer + 4] = (char)(NLS_STORED_VERSION + 1); }, true},
        {"version 1's, whose sum let changes cancel out", [&](Bytes &b) { b[footer + 4] = 1; }, true},
        {"a footer naming another zero record", [&](Bytes &b) { put32(b, footer + 8, zero - 4); }, true},
        {"more cells than it holds", [&](Bytes &b) { put32(b, footer + 12, cells + 1); }, true},
        {"a page beyond its cells", [&](Bytes &b) { b.replace(shape + 2, 2, le16(cells)); }, true},
        {"a page's numbers past 255", [&](Bytes &b) { b[shape + 1024] = (char)250; }, true},
        {"bytes in the padding (or a sum that is not the parts')",
         [&](Bytes &b) { b[shape > zero + 4 ? zero + 4 : footer + 21] ^= 1; }, true},
        {"a cell that says no record where there is one", [&](Bytes &b) { put32(b, first, 0); }, true},
        {"two changes 256 words apart, which running sums would add up to nothing", [&](Bytes &b) {
             b[shape + 3] = (char)(b[shape + 3] + 1);
             b[shape + 1024 + 3] = (char)(b[shape + 1024 + 3] - 1);
         }, true},
        {"two cells swapped", [&](Bytes &b) {
             uint32_t a = get32(b, first);
             put32(b, first, get32(b, second));
             put32(b, second, a);
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.spoil(b);
        // A cell that gives another record, with a sum made for it: found as the cell is read.
        if (!c.at_load)
            put32(b, footer + 20, nls_stored_sum((const unsigned char *)b.data() + shape, (NLS_STORED_SHAPE + 4 * cells) / 4));
        const nls_index *index = adopt(b);
        EXPECT_EQ(index == nullptr, c.at_load);
        expect_as_the_walk(b);
        EXPECT_EQ(nls_loaded_index, nullptr) << "the index was not put aside";
    }
}

// The sum is part of the stored index's format: an index written by one
// build is read by another. Its definition, word by word: word i of each
// whole group of four into lane i % 4, the words behind the last whole
// group into the first lane, then the lanes into one.
TEST(StoredSum, AsItsDefinitionHasIt)
{
    unsigned char words[4 * 11];
    for (unsigned i = 0; i < sizeof words; i++)
        words[i] = (unsigned char)(i * 37 + 11);
    auto mix = [](uint32_t h, uint32_t w) {
        h = (h ^ w) * 0x01000193u;
        return h ^ (h >> 13);
    };
    for (uint32_t count = 0; count <= 11; count++) {
        uint32_t lane[4] = {0x811C9DC5u, 0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u};
        const uint32_t whole = count / 4 * 4;
        for (uint32_t i = 0; i < count; i++) {
            const unsigned char *p = words + 4 * i;
            uint32_t w = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
            lane[i < whole ? i % 4 : 0] = mix(lane[i < whole ? i % 4 : 0], w);
        }
        EXPECT_EQ(nls_stored_sum(words, count), mix(mix(mix(lane[0], lane[1]), lane[2]), lane[3])) << count << " words";
    }
}

// One program file, its German block with a stored index and its French one
// without: the mapped load gives every message the buffer load gives, the
// same statuses where there is nothing to load, and a second load lets the
// first mapping go.
TEST_F(StoredIndex, MappedLoadAsTheBufferLoad)
{
    const Bytes german = with_index(messages(900, 3)), french = messages(500, 4);
    write_file("PROG", container_file(Bytes(5000, 'h'), {{"DE", german}, {"FR", french}}));
    for (const char *language : {"de", "fr"}) {
        SCOPED_TRACE(language);
        setenv("LC_ALL", language, 1);
        static unsigned char buffer[200000];
        nls_status loaded = nls_load_file("PROG", buffer, sizeof buffer);
        ASSERT_EQ(loaded.result, NLS_LOADED);
        std::vector<std::string> texts;
        for (unsigned id = 0; id <= 0xFFFF; id++) {
            const char *t = nls_format(id, "%d");
            texts.push_back(t ? t : "");
        }
        const std::string plural = nls_plural(0x0500, "%lu file", "%lu files", 5);
        nls_status mapped = nls_map_file("PROG");
        ASSERT_EQ(mapped.result, NLS_LOADED);
        EXPECT_EQ(std::string(mapped.code), std::string(loaded.code));
        ASSERT_NE(nls_loaded_index, nullptr);
        EXPECT_EQ(nls_loaded_index->stored != nullptr, std::string(language) == "de") << "the stored index is taken";
        EXPECT_NE(nls_messages, buffer) << "the block is the file's mapping";
        for (unsigned id = 0; id <= 0xFFFF; id++)
            ASSERT_EQ(nls_format(id, "%d"), texts[id]) << id;
        EXPECT_EQ(nls_plural(0x0500, "%lu file", "%lu files", 5), plural);
    }
    setenv("LC_ALL", "sv", 1);
    EXPECT_EQ(nls_map_file("PROG").result, nls_load_file("PROG", nullptr, 0).result);
    write_file("HOST", Bytes(3000, 'h'));
    EXPECT_EQ(nls_map_file("HOST").result, NLS_NO_CATALOGUE);
    EXPECT_EQ(nls_map_file("MISSING").result, NLS_UNREADABLE);
}

// Through the tools: morvelc-attach --index stores each block's index; INFO
// shows the block's size with it, morvelc-check --program takes it, the
// mapped program and the buffer one show every message alike (and as a
// program attached without it); DUMP then morvelc-attach --index gives the
// same bytes, DUMP then ATTACH the same records without the index; and the
// tool's own loader reads its catalogue with an index as without one.
TEST_F(StoredIndex, AttachedWithItsIndex)
{
    write_file("P.EN", "# @plural FILES\n2,0:%d file\\n\n2,1:%d files\\n\n1,1:hello %s\\n\n1,2:bye\\n\n");
    write_file("P.DE", "255,255:nplurals=2; plural=(n != 1);\n2,0:%d Datei\\n\n2,1:%d Dateien\\n\n1,1:hallo %s\\n\n");
    write_file("P.FR", "255,255:nplurals=2; plural=(n > 1);\n2,0:%d fichier\\n\n2,1:%d fichiers\\n\n1,2:salut\\n\n");
    write_file("bare", read_file(MORVELC_LOOKUP_PATH));
    write_file("bare_mapped", read_file(MORVELC_LOOKUP_MAPPED_PATH));
    chmod("bare", 0755);
    chmod("bare_mapped", 0755);
    for (const char *program : {"indexed", "mapped", "plain"}) {
        std::vector<std::string> attach = {MORVELC_ATTACH_PATH, "--reference", "P.EN", "-o", program,
                                           std::string(program) == "mapped" ? "bare_mapped" : "bare", "P.DE", "P.FR"};
        if (std::string(program) != "plain")
            attach.insert(attach.begin() + 1, "--index");
        Outcome r = run_program(attach);
        ASSERT_EQ(r.status, 0) << r.out;
    }
    Bytes german = with_index(compiled_block("P.DE", true)), french = with_index(compiled_block("P.FR", true));
    Outcome info = run_tool({"indexed", "info"});
    EXPECT_NE(info.out.find("DE " + std::to_string(german.size()) + " byte\nFR " + std::to_string(french.size()) + " byte\n"),
              std::string::npos)
        << info.out;
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "--program", "indexed", "P.DE", "P.FR"}).status, 0);
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "--program", "mapped", "P.DE", "P.FR"}).status, 0);
    const std::vector<std::string> lookups = {"t", "1,1", "hello %s\\n", "t", "1,2", "bye\\n", "p", "2,0",
                                              "%d file\\n", "%d files\\n", "1", "p", "2,0", "%d file\\n",
                                              "%d files\\n", "3"};
    for (const char *lang : {"LANG=de_DE.UTF-8", "LANG=fr_FR.UTF-8", "LANG=C"}) {
        std::vector<std::string> outputs;
        for (const char *program : {"indexed", "mapped", "plain"}) {
            std::vector<std::string> argv = {dir + "/" + program};
            argv.insert(argv.end(), lookups.begin(), lookups.end());
            outputs.push_back(run_program(argv, {lang}).out);
        }
        EXPECT_EQ(outputs[0], outputs[2]) << lang;
        EXPECT_EQ(outputs[1], outputs[2]) << lang;
        if (std::string(lang) == "LANG=de_DE.UTF-8")
            EXPECT_NE(outputs[1].find("hallo"), std::string::npos) << outputs[1];
    }
    // DUMP, then each way back.
    ASSERT_EQ(run_tool({"indexed", "dump"}).status, 0);
    Outcome again = run_program({MORVELC_ATTACH_PATH, "--index", "-o", "again", "bare", "INDEXED.DE", "INDEXED.FR"});
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(read_file("again"), read_file("indexed")) << "DUMP then morvelc-attach --index";
    write_file("records", read_file("bare"));
    ASSERT_EQ(run_tool({"records", "attach", "INDEXED.DE", "INDEXED.FR"}).status, 0);
    Bytes bare = read_file("bare"), records = read_file("records");
    Bytes expected_blocks = german.substr(0, compiled_block("P.DE", true).size()) +
                            french.substr(0, compiled_block("P.FR", true).size());
    EXPECT_EQ(records.substr(bare.size(), expected_blocks.size()), expected_blocks) << "DUMP then ATTACH: the records";
    // The tool's own loader on its own catalogue, stored index and all.
    write_file("tool", read_file(MORVELC_PATH));
    chmod("tool", 0755);
    const std::string nls = std::string(MORVELC_SOURCE_DIR) + "/NLS/MORVELC.";
    Outcome tool = run_program({MORVELC_ATTACH_PATH, "--index", "tool", nls + "DE", nls + "EN", nls + "ES"});
    ASSERT_EQ(tool.status, 0) << tool.out;
    for (const char *lang : {"LANG=de", "LANG=es", "LANG=en"}) {
        Outcome own = run_program({dir + "/tool"}, {lang}), original = run_program({MORVELC_PATH}, {lang});
        EXPECT_EQ(own.out, original.out) << lang;
        EXPECT_EQ(own.status, original.status) << lang;
    }
    const std::string with = "DE " + std::to_string(with_index(compiled_block(nls + "DE", true)).size()) + " byte\n";
    EXPECT_NE(run_tool({"tool", "info"}).out.find(with), std::string::npos) << "the tool carries its index";
}
