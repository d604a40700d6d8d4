// The lookup index the reader builds behind a loaded block: the same answers
// as the walk for every id, a bounded number of table cells read per lookup
// however large the block, the rule parsed once, the conversion check
// remembered with its default, and the walk wherever there is no index.
#include "fixture.h"

#include "../catalogue/nls_core.h"
#include "../catalogue/nls_format.h"
#include "../catalogue/nls_plural.h"
#include "../catalogue/nls_index.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// A block of count messages of 30 to 100 bytes with one %d each, at ids
// spread over the sets (in rising order, as sources usually are written, or not),
// and a plural rule when one is given.
Bytes many_messages(unsigned count, unsigned seed, const std::string &rule = "", bool rising = false)
{
    std::mt19937 random(seed);
    std::vector<unsigned> ids(0x10000);
    for (unsigned i = 0; i < ids.size(); i++)
        ids[i] = i;
    std::shuffle(ids.begin(), ids.end() - 1, random);  // 0xFFFF stays for the rule
    if (rising)
        std::sort(ids.begin(), ids.begin() + count);
    std::vector<std::pair<unsigned, std::string>> messages;
    for (unsigned i = 0; i < count; i++)
        messages.push_back({ids[i], "message " + std::to_string(i) + " of %d " + std::string(20 + random() % 70, 'x')});
    if (!rule.empty())
        messages.push_back({NLS_PLURAL_RULE, rule});
    return block(messages);
}

// The block loaded as nls_load_file leaves it, in a buffer with room bytes
// behind it; the index, or NULL where it did not fit.
struct Loaded {
    std::vector<unsigned char> buffer;
    const nls_index *index;
};
Loaded load(const Bytes &b, uint32_t room)
{
    Loaded l;
    l.buffer.resize(b.size() + room);
    memcpy(l.buffer.data(), b.data(), b.size());
    nls_messages = l.buffer.data();
    nls_messages_length = (uint32_t)b.size();
    l.index = nls_index_build(l.buffer.data(), (uint32_t)l.buffer.size(), (uint32_t)b.size());
    return l;
}

class Index : public TempDir {
protected:
    void TearDown() override
    {
        nls_messages = nullptr;
        nls_messages_length = 0;
        nls_loaded_index = nullptr;
        TempDir::TearDown();
    }
};

}  // namespace

// Over every id, present or not, of a 2,000- and a 60,000-message block, a
// lookup reads at most 2 cells; its answer is the walk's (for the larger
// block, checked on every 16th id: a walk of it takes long).
TEST_F(Index, EveryIdAsTheWalkFindsItInAtMostTwoProbes)
{
    for (unsigned count : {2000u, 60000u})
        for (bool rising : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (rising ? " rising" : " shuffled"));
            Bytes b = many_messages(count, count, "", rising);
            uint32_t needed = nls_buffer_needed((const unsigned char *)b.data(), (uint32_t)b.size());
            Loaded l = load(b, needed - (uint32_t)b.size());
            ASSERT_NE(l.index, nullptr);
            unsigned long probes_present = 0, probes_all = 0, walked = 0;
            unsigned present = 0, compared = 0;
            for (unsigned id = 0; id <= 0xFFFF; id++) {
                unsigned probes = 0, walk = 0;
                long c = nls_index_find(l.index, id, &probes);
                ASSERT_LE(probes, 2u);
                probes_all += probes;
                if (c >= 0) {
                    present++;
                    probes_present += probes;
                }
                if (count > 2000 && id % 16)
                    continue;
                const char *indexed = c >= 0 ? (const char *)l.index->block + l.index->offsets[c] : nullptr;
                const char *walked_to = nls_walk_lookup(nls_messages, nls_messages_length, id, nullptr, &walk);
                ASSERT_EQ(indexed, walked_to) << id;
                ASSERT_EQ(nls_text(id, nullptr), walked_to) << id;
                if (c >= 0) {
                    walked += walk;
                    compared++;
                }
            }
            EXPECT_EQ(present, count);
            EXPECT_LE(probes_present, 2ul * count);
            EXPECT_LE(probes_all, 2ul * 0x10000);
            // The walk, for comparison: half the block on average.
            EXPECT_GT(walked / compared, count / 4);
            printf("%u messages%s: %.2f probes per lookup of a present id, %.2f of any id (a walk reads %.0f records)\n",
                   count, rising ? " in rising order" : "", (double)probes_present / count,
                   (double)probes_all / 0x10000, (double)walked / compared);
        }
}

// The index is built where the buffer holds it, exactly as much as the header
// asks for; with room for only part of it (its cells, but not what follows
// them; a few cells, running out early in the block) or for none, the
// lookups walk, with the same answers.
TEST_F(Index, BuiltWhereItFitsWalkedWhereItDoesNot)
{
    setenv("LC_ALL", "de", 1);
    for (bool rising : {false, true}) {
        Bytes b = many_messages(300, 7, "nplurals=2; plural=(n != 1);", rising);
        write_file("PROG", container_file("host", {{"DE", b}}));
        uint32_t length = (uint32_t)b.size(), needed = nls_buffer_needed((const unsigned char *)b.data(), length);
        for (uint32_t size : {needed, length + (needed - length) / 2, length + (uint32_t)sizeof(nls_index) + 256,
                              length + 64})
            for (unsigned offset : {0u, 1u, 8u, 15u}) {
                SCOPED_TRACE(std::to_string(size) + " bytes at offset " + std::to_string(offset) +
                             (rising ? ", rising" : ", shuffled"));
                // A buffer at each alignment: the index's slack covers every one.
                std::vector<unsigned char> memory(size + 32);
                unsigned char *buffer = memory.data() + offset;
                nls_status status = nls_load_file("PROG", buffer, size);
                ASSERT_EQ(status.result, NLS_LOADED);
                EXPECT_EQ(nls_loaded_index != nullptr, size == needed);
                for (unsigned id = 0; id <= 0xFFFF; id++)
                    ASSERT_EQ(nls_text(id, nullptr),
                              nls_walk_lookup(nls_messages, nls_messages_length, id, nullptr, nullptr));
                EXPECT_STREQ(nls_plural(NLS_ID(0, 0), "one", "many", 1), nls_checked_lookup(0, "one", "one", true));
            }
    }
    unsetenv("LC_ALL");
}

// Blocks in the orders sources come in and out of them: the index, built in
// exactly the room the header asks for, answers every id as the walk does
// and counts each id once.
TEST_F(Index, EveryOrderOfRecords)
{
    const std::vector<std::pair<const char *, std::vector<unsigned>>> orders = {
        {"rising, one set after another", {0x0001, 0x0002, 0x0003, 0x0100, 0x0101, 0x0200}},
        {"gaps, then a gap filled", {0x0101, 0x0105, 0x0109, 0x0103, 0x0200}},
        {"a repeated id: the first wins", {0x0001, 0x0002, 0x0001, 0x0002, 0x0003}},
        {"a page up to 255, then the next set from 0", {0x01FE, 0x01FF, 0x0200, 0x0201}},
        {"a page up to 255, then that set from 0 again", {0x01FE, 0x01FF, 0x0100, 0x0101}},
        {"a number below the set's first", {0x0105, 0x0106, 0x0102}},
        {"a set met again", {0x0001, 0x0100, 0x0002, 0x0101}},
        {"a set met again, an id repeated: the first wins", {0x0001, 0x0100, 0x0002, 0x0101, 0x0001, 0x0100}},
        {"falling", {0x0305, 0x0304, 0x0203, 0x0102, 0x0001}},
        {"every number of two sets", {}},
        {"the rule first, then the sets", {NLS_PLURAL_RULE, 0x0000, 0x0001}},
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(order.first);
        std::vector<unsigned> ids = order.second;
        if (ids.empty())
            for (unsigned id = 0x0500; id <= 0x06FF; id++)
                ids.push_back(id);
        std::vector<std::pair<unsigned, std::string>> messages;
        for (size_t i = 0; i < ids.size(); i++)
            messages.push_back(
                {ids[i], ids[i] == NLS_PLURAL_RULE ? "nplurals=2; plural=n != 1;" : "%lu text " + std::to_string(i)});
        Bytes b = block(messages);
        uint32_t needed = nls_buffer_needed((const unsigned char *)b.data(), (uint32_t)b.size());
        Loaded l = load(b, needed - (uint32_t)b.size());
        ASSERT_NE(l.index, nullptr);
        std::vector<unsigned> distinct = ids;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(l.index->records, distinct.size());
        for (unsigned id = 0; id <= 0xFFFF; id++)
            ASSERT_EQ(nls_text(id, nullptr), nls_walk_lookup(nls_messages, nls_messages_length, id, nullptr, nullptr))
                << std::hex << id;
        EXPECT_EQ(nls_plural(0x0000, "%lu file", "%lu files", 2) != std::string("%lu files"), ids[0] == NLS_PLURAL_RULE)
            << "the rule is found wherever it stands";
    }
}

// The cases where the index must step aside or follow: repeated ids (the
// first wins), a block set by hand, a block loaded after another, a record
// whose text has no NUL, ids with the header's fingerprint.
TEST_F(Index, FollowsTheBlockItWasBuiltFor)
{
    Bytes first = block({{1, "one %d"}, {2, "first two"}, {1, "later one"}, {0x0305, "set three"}});
    Loaded a = load(first, 65536);
    ASSERT_NE(a.index, nullptr);
    EXPECT_STREQ(nls_text(1, "d"), "one %d") << "the first record of an id";
    EXPECT_STREQ(nls_text(0x0305, "d"), "set three");
    EXPECT_STREQ(nls_text(NLS_HEADER_ID(0x0305, 0xBEEF), "d"), "set three") << "the header's fingerprint is no part of the id";
    EXPECT_STREQ(nls_text(4, "d"), "d");

    Bytes by_hand = block({{1, "by hand"}});
    nls_messages = (const unsigned char *)by_hand.data();
    nls_messages_length = (uint32_t)by_hand.size();
    EXPECT_STREQ(nls_text(1, "d"), "by hand") << "a block set by hand is walked";
    EXPECT_STREQ(nls_text(2, "d"), "d");

    Loaded b = load(block({{2, "second two"}}), 65536);
    EXPECT_STREQ(nls_text(2, "d"), "second two") << "the index of the block loaded last";
    EXPECT_STREQ(nls_text(1, "d"), "d");

    // A record whose text runs to its end without a NUL gives the default,
    // and a later record of the same id is not looked for.
    Bytes no_nul = le16(7) + le16(9) + "abc" + record(9, "fine") + le16(0) + le16(0);
    Loaded c = load(no_nul, 65536);
    ASSERT_NE(c.index, nullptr);
    EXPECT_STREQ(nls_text(9, "d"), "d");
    EXPECT_EQ(nls_walk_lookup(nls_messages, nls_messages_length, 9, "d", nullptr), std::string("d"));
}

// The conversion check is remembered with the default it was made for; a
// call with another default is checked on that call, every time.
TEST_F(Index, OneIdWithTwoDefaults)
{
    Loaded l = load(block({{5, "%d Äpfel"}}), 65536);
    ASSERT_NE(l.index, nullptr);
    static const char number[] = "%d apples", text[] = "%s apples";
    for (int round = 0; round < 3; round++) {
        EXPECT_STREQ(nls_format(5, number), "%d Äpfel");
        EXPECT_STREQ(nls_format(5, text), text);
    }
    Loaded m = load(block({{5, "%d Äpfel"}}), 65536);
    for (int round = 0; round < 3; round++) {
        EXPECT_STREQ(nls_format(5, text), text) << "the first default seen is the one remembered";
        EXPECT_STREQ(nls_format(5, number), "%d Äpfel");
    }
    // One buffer reused for two formats, the first default the cell is asked
    // with: the verdict is for the text, not its address.
    Loaded n = load(block({{5, "%d Äpfel"}}), 65536);
    char reused[32];
    strcpy(reused, "%d files");
    EXPECT_STREQ(nls_format(5, reused), "%d Äpfel");
    strcpy(reused, "%s files");
    EXPECT_STREQ(nls_format(5, reused), reused) << "a %d translation given for a %s default";
    strcpy(reused, "%d files");
    EXPECT_STREQ(nls_format(5, reused), "%d Äpfel");
}

// An id from the header carries its default's fingerprint: the verdict is
// found by it, the default's bytes not read again (a call whose text is not
// the one its fingerprint was made of gets that text's verdict: the header
// never makes one); two defaults of one id keep their own verdicts, and a
// text hashed at run time takes the verdict of its fingerprint.
TEST_F(Index, HeaderIdsFindTheirVerdictByFingerprint)
{
    static const char number[] = "%d apples", text[] = "%s apples";
    const unsigned by_number = NLS_HEADER_ID(5, nls_fingerprint(number)), by_text = NLS_HEADER_ID(5, nls_fingerprint(text));
    ASSERT_NE(by_number, by_text);
    Loaded l = load(block({{5, "%d Äpfel"}, {8, "%lu plik"}, {9, "%lu pliki"}}), 65536);
    ASSERT_NE(l.index, nullptr);
    EXPECT_STREQ(nls_format(by_number, number), "%d Äpfel");
    EXPECT_STREQ(nls_format(by_number, text), "%d Äpfel") << "the fingerprint's verdict, the text not read";
    for (int round = 0; round < 3; round++) {
        EXPECT_STREQ(nls_format(by_text, text), text);
        EXPECT_STREQ(nls_format(by_number, number), "%d Äpfel");
        EXPECT_STREQ(nls_format(5, text), text) << "hashed";
        EXPECT_STREQ(nls_format(5, number), "%d Äpfel") << "hashed";
    }
    // A text hashed first: a header call of another fingerprint is judged on its own.
    Loaded m = load(block({{5, "%d Äpfel"}}), 65536);
    EXPECT_STREQ(nls_format(5, text), text);
    EXPECT_STREQ(nls_format(by_number, number), "%d Äpfel");
    EXPECT_STREQ(nls_format(by_text, text), text);
    // A plural's id carries the plural default's fingerprint; its forms are found by it.
    const unsigned files = NLS_HEADER_ID(8, nls_fingerprint("%lu files"));
    Loaded p = load(block({{NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"}, {8, "%lu plik"}, {9, "%lu pliki"}}), 65536);
    EXPECT_STREQ(nls_plural(files, "%lu file", "%lu files", 1), "%lu plik");
    EXPECT_STREQ(nls_plural(files, "%lu file", "%lu files", 7), "%lu pliki");
    EXPECT_STREQ(nls_text(files, "x"), "%lu plik");
}

// A header id's verdict serves that header id alone: a bare id whose
// default's 16 bits fold to the same fingerprint is judged on its own text,
// whichever call comes first, so that "%d" never gets a "%s" translation.
TEST_F(Index, AHeaderIdsVerdictServesNoBareId)
{
    static const char has[] = "%s has a file\n";
    std::string folded;
    for (unsigned k = 0; k < 10000000 && folded.empty(); k++) {
        std::string candidate = "%d files, try " + std::to_string(k) + "\n";
        if (nls_fingerprint(candidate.c_str()) == nls_fingerprint(has))
            folded = candidate;
    }
    ASSERT_FALSE(folded.empty()) << "no text of the same fingerprint found";
    const unsigned header = NLS_HEADER_ID(0x0100, nls_fingerprint(has));
    for (bool header_first : {true, false}) {
        SCOPED_TRACE(header_first ? "the header's call first" : "the bare call first");
        Loaded l = load(block({{0x0100, "%s hat eine Datei\n"}}), 65536);
        ASSERT_NE(l.index, nullptr);
        for (int round = 0; round < 2; round++) {
            if (header_first || round)
                EXPECT_STREQ(nls_format(header, has), "%s hat eine Datei\n");
            EXPECT_STREQ(nls_format(0x0100, folded.c_str()), folded.c_str()) << "judged on its own text";
            EXPECT_STREQ(nls_format(header, has), "%s hat eine Datei\n");
        }
    }
}

// Two defaults of one id whose 16-bit fingerprints are the same, their
// 32-bit hashes not: asked with a bare id (the text hashed), each keeps a
// verdict of its own, so that a "%s" default never takes the "%d"
// translation the other's verdict let through.
TEST_F(Index, TwoDefaultsOfOneFingerprintKeepTheirOwnVerdicts)
{
    static const char number[] = "%d apples";
    std::string text;
    for (unsigned k = 0; k < 10000000 && text.empty(); k++) {
        std::string candidate = "%s apples " + std::to_string(k);
        if (nls_fingerprint(candidate.c_str()) == nls_fingerprint(number) &&
            nls_text_hash(candidate.c_str()) != nls_text_hash(number))
            text = candidate;
    }
    ASSERT_FALSE(text.empty()) << "no text of the same fingerprint found";
    Loaded l = load(block({{5, "%d Äpfel"}}), 65536);
    ASSERT_NE(l.index, nullptr);
    for (int round = 0; round < 2; round++) {
        EXPECT_STREQ(nls_format(5, number), "%d Äpfel");
        EXPECT_STREQ(nls_format(5, text.c_str()), text.c_str()) << "judged on its own, not by " << number << "'s verdict";
    }
}

// After the load no rule is parsed again; where there is no index, each call
// reads the rule, as before.
TEST_F(Index, PluralRuleParsedOnceAtLoad)
{
    const std::string rule = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    Bytes b = block({{NLS_PLURAL_RULE, rule}, {8, "%lu plik"}, {9, "%lu pliki"}, {10, "%lu plików"}});
    Loaded l = load(b, 65536);
    ASSERT_NE(l.index, nullptr);
    unsigned long before = nls_rule_parse_count();
    for (unsigned long n = 0; n < 1000; n++) {
        int form = nls_plural_rule(rule.c_str(), n, nullptr);
        static const char *const forms[] = {"%lu plik", "%lu pliki", "%lu plików"};
        ASSERT_STREQ(nls_plural(8, "%lu file", "%lu files", n), forms[form]);
    }
    EXPECT_EQ(nls_rule_parse_count(), before + 1000) << "only the 1,000 reference evaluations of this test";
    Loaded walk = load(b, 0);
    ASSERT_EQ(walk.index, nullptr);
    before = nls_rule_parse_count();
    EXPECT_STREQ(nls_plural(8, "%lu file", "%lu files", 5), "%lu plików");
    EXPECT_EQ(nls_rule_parse_count(), before + 1);
}

// A hand-made block's rule longer than any source holds, of more operations
// than the walk's evaluator compiles: the index answers as the walk does.
TEST_F(Index, ARuleOfTooManyOperationsIsRefusedByBoth)
{
    std::string rule = "nplurals=2; plural=";
    for (int k = 0; k < 100; k++)
        rule += "n==" + std::to_string(k + 2) + "||";
    rule += "n==1 ? 0 : 1;";
    Bytes b = block({{NLS_PLURAL_RULE, rule}, {8, "%lu Datei"}, {9, "%lu Dateien"}});
    Loaded walk = load(b, 0);
    ASSERT_EQ(walk.index, nullptr);
    std::vector<std::string> walked;
    for (unsigned long n : {0ul, 1ul, 2ul, 7ul, 200ul})
        walked.push_back(nls_plural(8, "%lu file", "%lu files", n));
    Loaded indexed = load(b, 65536);
    ASSERT_NE(indexed.index, nullptr);
    size_t i = 0;
    for (unsigned long n : {0ul, 1ul, 2ul, 7ul, 200ul})
        EXPECT_EQ(nls_plural(8, "%lu file", "%lu files", n), walked[i++]) << n;
    EXPECT_EQ(walked[1], "%lu file") << "the walk does not take the rule: the English defaults";
}

// The compiled rule picks what the rule's reading picks, for every rule of
// the table and the hostile ones, n from 0 to 1,000 and beyond.
TEST(CompiledRule, EqualsTheReading)
{
    std::vector<std::string> rules = {
        "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
        "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
        "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
        "nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4);",
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);",
        "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);",
    };
    std::string deep = "nplurals=2; plural=";
    for (int i = 0; i < 70; i++)
        deep += "(";
    deep += "n";
    for (int i = 0; i < 70; i++)
        deep += ")";
    rules.push_back(deep + ";");  // deeper than the reader goes
    for (const char *rule : {"nplurals=2; plural=n != 1;", "nplurals=1; plural=0;", "nplurals=2; plural=n==0 || 10/n>1;",
                             "nplurals=2; plural=n!=0 && 10/n>1;", "nplurals=3; plural=n%0;", "nplurals=n; plural=0;",
                             "nplurals=(2); plural=n>1 ? n>5 ? 0 : 1 : 1/(n-1);", "nplurals=2; plural=!!n;",
                             "nplurals=6; plural=n<3 ? n : n>=3 && n<=10 ? 3 : n-n+4 > 4*1 ? 5 : 4;",
                             "nplurals=2; plural=n*18446744073709551615;", "nplurals=2; plural=(n;", "nplurals=2",
                             "nplurals=7; plural=0;", "nplurals=2; plural=n>1; junk"})
        rules.push_back(rule);
    for (const auto &rule : rules) {
        SCOPED_TRACE(rule);
        nls_rule_op code[300];
        nls_rule compiled;
        nls_rule_compile(rule.c_str(), code, (unsigned)rule.size() + 1, &compiled);
        for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 11ul, 21ul, 100ul, 101ul, 111ul, 1000000ul, ~0ul})
            ASSERT_EQ(nls_rule_run(&compiled, n), nls_plural_rule(rule.c_str(), n, nullptr)) << n;
        for (unsigned long n = 0; n <= 1000; n++)
            ASSERT_EQ(nls_rule_run(&compiled, n), nls_plural_rule(rule.c_str(), n, nullptr)) << n;
    }
}
