// The container format, nls_locate, nls_load, nls_text and the checked lookup.
#include "fixture.h"

#include "host.h"
#include "morvelc/nls_container.h"
#include "nls_core.h"
#include "nls_format.h"
#include "morvelc/walker.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Exercises the message reader from the container on disk down to the printed text. The fixture
// tests write a container into a temporary directory and run nls_locate, nls_load or nls_load_file
// on it, comparing the result, what is printed and the text that nls_text then finds. The Lookup
// tests skip the file: they point nls_messages and nls_messages_length at a block in memory and
// query that. Those two globals are the state shared by loader and lookup, so a test sets both
// before a lookup and clears them before the block's memory is reused by others. The last test
// steps through records with nls_walker directly.
struct Located {
    int result;
    std::string out;
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
};

// Opens path, runs nls_locate with stdout captured, and returns result, output and directory
// together. The struct starts zeroed, so a count or offset read after a failure is not stack
// garbage.
Located locate(const std::string &path)
{
    Located l{};
    int fd = host_open(path.c_str(), host_access::read);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one. A failed open is recorded and the call goes on.
    EXPECT_GE(fd, 0);
    testing::internal::CaptureStdout();
    l.result = nls_locate(fd, path.c_str(), &l.container, l.directory);
    fflush(stdout);
    l.out = testing::internal::GetCapturedStdout();
    host_close(fd);
    return l;
}

// Fixture for tests that load from a file. It keeps LANG and the two message globals from leaking
// between tests, in either direction.
class Catalogue : public TempDir {
protected:
    void SetUp() override
    {
        TempDir::SetUp();
        nls_messages = nullptr;
        nls_messages_length = 0;
        // The LANG of the shell that runs the tests would otherwise choose a block in tests that
        // expect none.
        unsetenv("LANG");
    }
    void TearDown() override
    {
        unsetenv("LANG");
        nls_messages = nullptr;
        nls_messages_length = 0;
        TempDir::TearDown();
    }
    // nls_load on path with LANG as given (nullptr: absent); its output and result.
    std::pair<int, std::string> load(const char *path, const char *lang, void *buffer, unsigned size)
    {
        // Cleared before the load, so that a block left by an earlier call cannot pass for the
        // result of this one; tests of failed loads rely on finding nullptr here.
        nls_messages = nullptr;
        nls_messages_length = 0;
        if (lang)
            setenv("LANG", lang, 1);
        else
            unsetenv("LANG");
        testing::internal::CaptureStdout();
        int result = nls_load(path, buffer, size);
        fflush(stdout);
        // The braces evaluate left to right, and result was taken before the capture ended, so the
        // pair belongs to one call of nls_load.
        return {result, testing::internal::GetCapturedStdout()};
    }
    // Large enough for the blocks these tests load whole; BufferSize passes smaller sizes of it on
    // purpose. Its 4000 bytes show up in that test's expected message.
    unsigned char buffer[4000];
};

}  // namespace

// Pins the format byte by byte on a real layout. The trailer is the last 20 bytes: 31107 - 20 =
// 0x796F. It records the directory at 0x55FA, 3 entries, and an end of 0x563E = 22078. The file is
// 31107 long, so everything lies 31107 - 22078 = 9029 bytes further on than recorded, which is
// delta.
TEST_F(Catalogue, WorkedExampleLocates)
{
    Bytes file = tool_catalogue_behind_host();
    // ASSERT, since the substr offsets below mean nothing in a file of another size.
    ASSERT_EQ(file.size(), 31107u);
    EXPECT_EQ(to_hex(file.substr(0x796F, 12)), to_hex(hex("FA 55 00 00 03 00 00 00 3E 56 00 00")));
    // The directory begins at 0x55FA + 9029 = 0x793F, and its 3 entries of 16 bytes end where the
    // trailer starts, at 0x796F. An entry is the code padded to 4 bytes, start, end, and 4 zero
    // bytes.
    EXPECT_EQ(to_hex(file.substr(0x793F, 16)), to_hex(hex("44 45 00 00 3B 50 00 00 22 52 00 00 00 00 00 00")));
    // The DE block starts at 0x503B + 9029 = 0x7380. Its first record has length 0x11 = 17: 4
    // bytes of length and id, 12 of text and the NUL. The length thus counts the header too.
    EXPECT_EQ(to_hex(file.substr(0x7380, 17)), to_hex(hex("11 00 00 00 20 48 61 6C 6C 6F 20 57 65 6C 74 0A 00")));
    write_file("MORVELC.EXE", file);

    Located l = locate("MORVELC.EXE");
    ASSERT_EQ(l.result, 0) << l.out;
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(l.container.delta, 9029);
    // The directory offset comes back with delta already added, unlike the start and end of the
    // entries below, which stay as recorded.
    EXPECT_EQ(l.container.directory, 0x793F);
    ASSERT_EQ(l.container.count, 3u);
    const struct {
        const char *code;
        uint32_t start, end;
    } expected[] = {{"DE", 0x503B, 0x5222}, {"EN", 0x5222, 0x540E}, {"ES", 0x540E, 0x55FA}};
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(l.directory[i].code, expected[i].code);
        EXPECT_EQ(l.directory[i].start, expected[i].start);
        EXPECT_EQ(l.directory[i].end, expected[i].end);
    }
}

// A container must work behind a host of another length than the one it was built for, without its
// offsets being rewritten. Built behind 1000 bytes, it gets a delta of 0, 4000 and -990 for the
// three hosts, so delta has to be signed.
TEST_F(Catalogue, SameContainerBehindLongerAndShorterHost)
{
    Bytes in_place = container_file(Bytes(1000, 'H'), {{"DE", block({{0, "de"}})}, {"FR", block({{0, "fr"}})}});
    Bytes container = in_place.substr(1000);
    for (size_t host : {1000u, 5000u, 10u}) {
        write_file("P.EXE", Bytes(host, 'h') + container);
        Located l = locate("P.EXE");
        ASSERT_EQ(l.result, 0) << host;
        EXPECT_EQ(l.container.delta, (int32_t)host - 1000);
        ASSERT_EQ(l.container.count, 2u);
        EXPECT_STREQ(l.directory[1].code, "FR");
        // Still 1000 whatever the host: entry offsets are as recorded, and a reader must add delta
        // before seeking.
        EXPECT_EQ(l.directory[0].start, 1000u);
        // Locating alone would not show that delta is applied to the block; loading FR, the second
        // entry, and reading its text does.
        auto r = load("P.EXE", "fr", buffer, sizeof buffer);
        EXPECT_EQ(r.first, 0);
        EXPECT_STREQ(nls_text(0, "none"), "fr") << host;
    }
}

// Every case must return 1 and print its one message. The trailers are built by hand as directory,
// count, recorded end and signature; the cases with a host of 100 bytes record 120, which is 100 +
// 20, so their delta is 0.
TEST_F(Catalogue, LocateFailures)
{
    // In "directory before the file" the file is 20 bytes but records 1000, so delta is -980 and
    // the directory falls at -980, which cannot be sought. At 5000 the seek works and the read
    // fails. At 110 two entries need 32 bytes where 10 are left. A count of 0xFFFFFFFF read as
    // signed would be -1 and slip under the limit of 100.
    struct Case {
        const char *what;
        Bytes file;
        const char *out;
    } cases[] = {
        {"empty file", "", "no MORVELC record found\n"},
        {"shorter than a trailer", "MORVELC", "no MORVELC record found\n"},
        {"signature without NUL", Bytes(20, 'x') + "MORVELCX", "no MORVELC record found\n"},
        {"101 entries", Bytes(100, 'h') + le32(100) + le32(101) + le32(120) + Bytes("MORVELC", 8), "resource > 100\n"},
        {"count taken unsigned", Bytes(100, 'h') + le32(100) + le32(0xFFFFFFFF) + le32(120) + Bytes("MORVELC", 8),
         "resource > 100\n"},
        {"directory before the file", le32(0) + le32(0) + le32(1000) + Bytes("MORVELC", 8), "can't seek 1\n"},
        {"directory past the end", Bytes(100, 'h') + le32(5000) + le32(2) + le32(120) + Bytes("MORVELC", 8),
         "can't read directory of X.EXE\n"},
        {"directory cut short", Bytes(100, 'h') + le32(110) + le32(2) + le32(120) + Bytes("MORVELC", 8),
         "can't read directory of X.EXE\n"},
    };
    for (const auto &c : cases) {
        write_file("X.EXE", c.file);
        Located l = locate("X.EXE");
        EXPECT_EQ(l.result, 1) << c.what;
        EXPECT_EQ(l.out, c.out) << c.what;
    }
}

// Both ends of the permitted count: 100 entries are taken, where LocateFailures has 101 refused,
// and 0 entries are a valid container too.
TEST_F(Catalogue, CountLimits)
{
    std::vector<Language> languages;
    for (int i = 0; i < 100; i++)
        languages.push_back({std::string(1, (char)('A' + i / 26)) + (char)('A' + i % 26), block({})});
    write_file("X.EXE", container_file("host", languages));
    Located l = locate("X.EXE");
    ASSERT_EQ(l.result, 0);
    EXPECT_EQ(l.container.count, 100u);
    // Entry 99 is 'A' + 99 / 26 = 'D' and 'A' + 99 % 26 = 'V', so the last entry of a full
    // directory arrives intact.
    EXPECT_STREQ(l.directory[99].code, "DV");

    write_file("X.EXE", container_file("host", {}));
    l = locate("X.EXE");
    ASSERT_EQ(l.result, 0) << "a container of no entries";
    EXPECT_EQ(l.container.count, 0u);
    // With no blocks in between, the directory stands right behind the 4 bytes of "host".
    EXPECT_EQ(l.container.directory, 4);
}

// The first two letters of LANG decide, in either case, and the rest is ignored: "de_DE" and "deu"
// both give DE. One letter is no match, though "E" begins both EN and ES. Without a match nothing
// is loaded, which is no error: the result is 0, nothing is printed, and the lookup returns the
// default.
TEST_F(Catalogue, LangChoosesTheBlock)
{
    write_file("MORVELC.EXE", tool_catalogue_behind_host());
    const struct {
        const char *lang;
        const char *text;
    } cases[] = {
        {nullptr, "hallo world\n"}, {"DE", " Hallo Welt\n"},        {"de", " Hallo Welt\n"},
        {"de_DE", " Hallo Welt\n"}, {"deu", " Hallo Welt\n"},       {"EN", " hello everybody\n"},
        {"en_US", " hello everybody\n"}, {"ES", " saluto charicudo\n"}, {"es", " saluto charicudo\n"},
        {"FR", "hallo world\n"},    {"E", "hallo world\n"},         {"", "hallo world\n"},
    };
    for (const auto &c : cases) {
        auto r = load("MORVELC.EXE", c.lang, buffer, sizeof buffer);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.second, "");
        EXPECT_STREQ(nls_text(0, "hallo world\n"), c.text) << (c.lang ? c.lang : "(absent)");
    }
    // The name LANG is matched without regard to case.
    unsetenv("LANG");
    // Called directly and not through load(), which would have unset or set LANG in capitals.
    setenv("lang", "de", 1);
    nls_load("MORVELC.EXE", buffer, sizeof buffer);
    // TearDown removes LANG in capitals, so this spelling has to go here or it would reach later
    // tests.
    unsetenv("lang");
    EXPECT_STREQ(nls_text(0, "hallo world\n"), " Hallo Welt\n");
}

// A container with a single language serves anyone whose LANG matches nothing, even when it is
// absent or empty. The exception is a LANG that begins with "en": such a user gets the program's
// own default texts instead of German. The lone "E" does not count as English.
TEST_F(Catalogue, LoneLanguageIsEverybodysButEnglish)
{
    write_file("ONE.EXE", container_file("host", {{"DE", block({{0, "deutsch"}})}}));
    for (const char *lang : {(const char *)nullptr, "", "FR", "E"}) {
        load("ONE.EXE", lang, buffer, sizeof buffer);
        EXPECT_STREQ(nls_text(0, "default"), "deutsch") << (lang ? lang : "(absent)");
    }
    for (const char *lang : {"EN", "en", "En_GB"}) {
        load("ONE.EXE", lang, buffer, sizeof buffer);
        EXPECT_STREQ(nls_text(0, "default"), "default") << lang;
    }
}

TEST_F(Catalogue, BufferSize)
{
    // The record takes 4 + 95 + 1 = 100 bytes and the zero record that ends the block 4 more.
    Bytes exact = block({{7, std::string(95, 'x')}});  // 100 + 4 bytes
    ASSERT_EQ(exact.size(), 104u);
    write_file("B.EXE", container_file("host", {{"DE", exact}}));
    auto r = load("B.EXE", "DE", buffer, 104);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(nls_messages_length, 104u);
    EXPECT_EQ(std::string(nls_text(7, "d")), std::string(95, 'x'));

    r = load("B.EXE", "DE", buffer, 103);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, "nls_buffer too small(103). we need at least 104\n");
    // A refused load leaves no block set, so lookups fall back to the defaults.
    EXPECT_EQ(nls_messages, nullptr);
    // The author's loader the same: a buffer of the block's size holds it (walked, no index).
    setenv("LANG", "DE", 1);
    EXPECT_EQ(nls_load_file("B.EXE", buffer, 104).result, NLS_LOADED);
    EXPECT_EQ(std::string(nls_text(7, "d")), std::string(95, 'x'));
    // nls_load_file reports the size in a field instead of printing it; needed is what a caller
    // would have to allocate.
    nls_status small = nls_load_file("B.EXE", buffer, 103);
    EXPECT_EQ(small.result, NLS_TOO_LARGE);
    EXPECT_EQ(small.needed, 104u);

    // An end below the start is a huge size.
    Bytes file = container_file("host", {{"DE", exact}});
    // Replaces the one directory entry, the 16 bytes in front of the 20-byte trailer, with one of
    // equal length, so the offsets in the trailer still hold. Start 10 and end 9 give 9 - 10 =
    // 4294967295 in 32 unsigned bits, which the size check must refuse before anything is read
    // into the buffer.
    Bytes bad = file.substr(0, file.size() - 20 - 16) + "DE" + Bytes(2, '\0') + le32(10) + le32(9) + le32(0) + file.substr(file.size() - 20);
    write_file("C.EXE", bad);
    r = load("C.EXE", "DE", buffer, sizeof buffer);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.second, "nls_buffer too small(4000). we need at least 4294967295\n");
}

// Not finding the program file is reported but is not a failure: the result is 0, and the program
// runs on with its defaults. An empty block is likewise a successful load.
TEST_F(Catalogue, MissingFilesAndEmptyBlocks)
{
    auto r = load("NOWHERE", "DE", buffer, sizeof buffer);
    EXPECT_EQ(r.first, 0);
    EXPECT_EQ(r.second, "can't open NOWHERE\n");
    // A program started without argument 0, on a system that cannot name it:
    // no crash, and no ".exe" of the current directory taken for it.
    write_file(".exe", container_file("host", {{"DE", block({{0, "wrong"}})}}));
    // Appending ".exe" to an empty name would open the decoy written above and give "wrong", hence
    // the check that no block is set.
    for (const char *nothing : {(const char *)nullptr, ""}) {
        r = load(nothing, "DE", buffer, sizeof buffer);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.second, "can't open \n");
        EXPECT_EQ(nls_messages, nullptr);
        EXPECT_EQ(nls_load_file(nothing, buffer, sizeof buffer).result, NLS_UNREADABLE);
    }
    nls_messages = nullptr;
    nls_messages_length = 0;

    write_file("prog.exe", container_file("host", {{"DE", ""}, {"EN", block({})}}));
    r = load("prog", "DE", buffer, sizeof buffer);
    EXPECT_EQ(r.first, 0) << "the name with .exe appended is opened";
    EXPECT_EQ(r.second, "");
    // A block of 0 bytes counts as loaded: the pointer is set and the length is 0. Code that wants
    // to know whether there are messages must therefore look at the length as well.
    EXPECT_NE(nls_messages, nullptr);
    EXPECT_EQ(nls_messages_length, 0u);
    const char *fallback = "fallback";
    // EXPECT_EQ on two char pointers compares addresses, so this asks for the caller's own default
    // back, not for an equal text.
    EXPECT_EQ(nls_text(0, fallback), fallback);

    write_file("plain.exe", "no container here at all");
    r = load("plain.exe", "DE", buffer, sizeof buffer);
    EXPECT_EQ(r.second, "no MORVELC record found\n");
    // The file was opened and had no container, so the pointer stays null, unlike after the empty
    // block above.
    EXPECT_EQ(nls_messages, nullptr);
}

// Ids may repeat in a block, and the first record in file order answers. With no block set at all,
// the lookup returns the default in the same way as for a missing id.
TEST(Lookup, FirstRecordWinsAndMissReturnsTheDefault)
{
    Bytes b = block({{0x0101, "one"}, {0x0102, "two"}, {0x0101, "again"}});
    nls_messages = (const unsigned char *)b.data();
    nls_messages_length = (uint32_t)b.size();
    EXPECT_STREQ(nls_text(0x0101, "d"), "one");
    EXPECT_STREQ(nls_text(0x0102, "d"), "two");
    const char *fallback = "d";
    EXPECT_EQ(nls_text(0x0103, fallback), fallback);
    // No fixture cleans up here, and the globals point into b, which is gone once the test
    // returns.
    nls_messages = nullptr;
    nls_messages_length = 0;
    EXPECT_EQ(nls_text(0x0101, fallback), fallback);
}

// Each block is copied into a buffer of exactly its size, so AddressSanitizer
// sees any read past it.
TEST(Lookup, MalformedBlocksNeverReadOutOfBounds)
{
    // A length below 4 + 1 leaves no room for a text, and one past the end cannot be followed;
    // both give the default. The good record 5 placed behind two of the bad ones must not be
    // reached either. A NUL anywhere within the record is enough, so "ab\0cd" reads as "ab", and a
    // block may simply end at its length without a zero record.
    const struct {
        const char *what;
        Bytes bytes;
        unsigned id;
        const char *text;  // nullptr: the default
    } cases[] = {
        {"length 1", le16(1) + le16(5) + "ab", 5, nullptr},
        {"length 4", le16(4) + le16(5) + record(5, "x"), 5, nullptr},
        {"length past the end", le16(200) + le16(5) + "abc", 5, nullptr},
        {"text without NUL", le16(8) + le16(5) + "abcd" + record(5, "x"), 5, nullptr},
        {"header cut short", record(1, "a") + "\x09", 2, nullptr},
        {"no zero record", record(1, "a") + record(2, "b"), 2, "b"},
        {"early NUL inside the record", le16(9) + le16(5) + Bytes("ab\0cd", 5), 5, "ab"},
        {"one byte", "\x05", 5, nullptr},
    };
    for (const auto &c : cases) {
        std::unique_ptr<unsigned char[]> copy(new unsigned char[c.bytes.size()]);
        memcpy(copy.get(), c.bytes.data(), c.bytes.size());
        nls_messages = copy.get();
        // The length given is the exact size of the copy, so the bounds checks of the lookup are
        // all that stops a read beyond it.
        nls_messages_length = (uint32_t)c.bytes.size();
        const char *fallback = "default";
        const char *got = nls_text(c.id, fallback);
        if (c.text)
            EXPECT_STREQ(got, c.text) << c.what;
        else
            EXPECT_EQ(got, fallback) << c.what;
    }
    // The last copy was already freed at the end of its pass through the loop, so the pointer must
    // not outlive this point.
    nls_messages = nullptr;
    nls_messages_length = 0;
}

// A translation reaches printf with the arguments meant for the default, so nls_format returns it
// only if it takes the same argument types, here two strings; otherwise the default is returned.
TEST(Lookup, CheckedFormatKeepsTheDefaultsConversions)
{
    // Conversions dropped, added or of another type are all refused, and so is a lone '%' at the
    // end. "%2$s %1$s" passes because both arguments are strings. Width and precision may go up to
    // 255, and the longest number checks that digits beyond any integer type are refused rather
    // than wrapped round to a small value.
    const char *def = "executable file <%s> can't be opened. because <%s>\n";
    const struct {
        const char *translation;
        bool used;
    } cases[] = {
        {"filename <%s> can't be opened. because <%s>\n", true},
        {"<%-20s> <%.3s>", true},
        {"no conversions at all", false},
        {"%s %s %s", false},
        {"%d %s", false},
        {"%s %n%s", false},
        {"%s %s 100%", false},
        {"%s %s 100%%", true},
        {"%1$s %2$s", true},
        {"%2$s %1$s", true},
        {"%ls %s", false},
        {"<%255s> <%-.255s>", true},
        {"<%256s> <%s>", false},
        {"<%999999999s> <%s>", false},
        {"<%s> <%.999999999s>", false},
        {"<%s> <%99999999999999999999999s>", false},
    };
    for (const auto &c : cases) {
        Bytes b = block({{0x0201, c.translation}});
        nls_messages = (const unsigned char *)b.data();
        nls_messages_length = (uint32_t)b.size();
        // Compared by address: either the text inside the block or the very pointer passed as
        // default.
        EXPECT_EQ(nls_format(0x0201, def), c.used ? nls_text(0x0201, def) : def) << c.translation;
    }
    nls_messages = nullptr;
    nls_messages_length = 0;

    nls_format_parse parse;
    nls_parse_format("%*d %.*s %ld %lld %zu %c %p %Lf %g %hhd %%", &parse);
    // Each '*' counts as an int argument of its own: "%*d" gives "ii" and "%.*s" gives "is". "%%"
    // takes nothing, so the eleven conversions yield 12 letters.
    EXPECT_EQ(parse.count, 12);
    EXPECT_STREQ(parse.types, "iiislqZcpDda");
    EXPECT_FALSE(parse.local_digits);
    EXPECT_FALSE(parse.errno_text);
    // Each length apart, signed apart from unsigned, as msgfmt -c holds them;
    // glibc's old spellings (%Z, %C, %S, %q, %L on integers) as their new ones;
    // %m (glibc's text of errno) takes no argument.
    nls_format_parse lengths;
    nls_parse_format("%hhd %hd %d %hhu %hx %o %Zu %Zd %C %lc %S %ls %qd %Lu %lu %ld %m %jx %td %tu", &lengths);
    EXPECT_EQ((int)lengths.error, (int)nls_format_error::none);
    // Beware of the letter 'm' here: it is the type of "%lu". The conversion "%m" adds no letter
    // and sets errno_text instead, so 20 conversions give 19 letters.
    EXPECT_STREQ(lengths.types, "abiABuZzwwSSqQmlJtT");
    EXPECT_TRUE(lengths.errno_text);
}

// The I flag (the locale's digits, in Persian and Arabic translations): the
// checked lookup takes it where the C library prints it, and the reader's
// printer prints it on every platform (ASCII digits where the C library lacks it).
TEST(Lookup, TheLocalDigitsFlag)
{
    Bytes b = block({{0x0201, "%Iu \xd8\xa8\xd8\xa7\xdb\x8c\xd8\xaa"}, {0x0202, "%I.1f GB, %s"}});
    nls_messages = (const unsigned char *)b.data();
    nls_messages_length = (uint32_t)b.size();
    EXPECT_EQ(nls_format(0x0201, "%u bytes"), nls_printf_local_digits ? nls_text(0x0201, "") : "%u bytes");
    char out[64];
    nls_snprintf(out, sizeof out, 0x0201, "%u bytes", 42u);
    EXPECT_STREQ(out, "42 \xd8\xa8\xd8\xa7\xdb\x8c\xd8\xaa");
    nls_snprintf(out, sizeof out, 0x0202, "%.1f GB, %s", 2.5, "free");
    EXPECT_STREQ(out, "2.5 GB, free");
    nls_messages = nullptr;
    nls_messages_length = 0;
    nls_format_parse parse;
    nls_parse_format("%I.1f %Iu", &parse);
    EXPECT_EQ(parse.error, nls_format_error::none);
    EXPECT_TRUE(parse.local_digits);
    EXPECT_STREQ(parse.types, "du");
}

// Another word order: every conversion numbered, from 1 without a gap, each
// number with the default's type for it.
TEST(Lookup, NumberedConversionsPutArgumentsInAnotherOrder)
{
    const char *def = "%s has %d lines of %*d\n";  // (char *, int, int, int)
    const struct {
        const char *translation;
        bool used;
    } cases[] = {
        {"%2$d Zeilen zu %3$*4$d hat %1$s\n", true},
        {"%1$s: %2$d, %4$d, %3$*4$d\n", true},  // a number used twice, with one type
        {"%1$s %2$d %3$*d", false},              // a '*' without its number
        {"%1$s %2$d %d %d", false},              // numbered and not
        {"%1$s %2$d %4$*5$d", false},            // 3 left out, 5 too many
        {"%1$s %2$d %3$*4$d %2$s", false},       // 2 with two types
        {"%2$s %1$d %3$*4$d", false},            // the types swapped with the numbers
        {"%1$s %2$d %3$*4$d %5$d", false},       // more arguments than the default
        {"%1$s %2$d", false},                    // fewer
    };
    // A refused translation must give back def by address, as in the unnumbered check.
    for (const auto &c : cases) {
        Bytes b = block({{7, c.translation}});
        nls_messages = (const unsigned char *)b.data();
        nls_messages_length = (uint32_t)b.size();
        EXPECT_EQ(nls_format(7, def), c.used ? nls_text(7, def) : def) << c.translation;
    }
    nls_messages = nullptr;
    nls_messages_length = 0;
    char out[100];
    // With no block set, nls_text hands back its default, so this tries the C library itself: its
    // snprintf has to understand numbered conversions for the accepted translations to print
    // properly.
    snprintf(out, sizeof out, nls_text(7, "%2$d Zeilen in %1$s"), "a.txt", 3);
    EXPECT_STREQ(out, "3 Zeilen in a.txt");
}

// glibc's %m (the text of errno, no argument) and %Z (its old size_t): the
// checked lookup takes them, and the printers print errno as the call found
// it, by the C library's printf or the reader's own (numbered, or where the
// C library lacks %m). A plural whose singular default leaves the count out
// ("one ref", "%lu refs") is looked up against its plural default.
TEST(Lookup, ErrnoTextsSizesAndASingularWithoutItsCount)
{
    // Plural forms stand at consecutive ids: form 0 at 0x0108, form 1 at 0x0109. The rule (n != 1)
    // picks 0 for n = 1 and 1 for 2 and 21.
    Bytes b = block({{1, "%s: %m (Fehler)\n"}, {2, "%2$s, %1$d: %m\n"}, {3, "%Zu Bytes\n"}, {0x0108, "eine Referenz:"},
               {0x0109, "%lu Referenzen:"}, {NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"}});
    nls_messages = (const unsigned char *)b.data();
    nls_messages_length = (uint32_t)b.size();
    char out[200];
    const std::string missing = strerror(ENOENT);
    // Set right before the call, since any library call in between may change errno; the printer
    // must read it before its own work does.
    errno = ENOENT;
    nls_snprintf(out, sizeof out, 1, "%s: %m\n", "a.txt");
    EXPECT_EQ(std::string(out), "a.txt: " + missing + " (Fehler)\n");
    errno = ENOENT;  // numbered: the reader's own printer, on every platform
    // The arguments come in the default's order, 3 and then "a.txt", while the translation prints
    // number 2 first.
    nls_snprintf(out, sizeof out, 2, "%d in %s: %m\n", 3, "a.txt");
    EXPECT_EQ(std::string(out), "a.txt, 3: " + missing + "\n");
    nls_snprintf(out, sizeof out, 3, "%zu bytes\n", (size_t)5);
    EXPECT_STREQ(out, "5 Bytes\n");
    for (unsigned long n : {1ul, 2ul, 21ul}) {
        SCOPED_TRACE(n);
        // For n = 1 the chosen text has no conversion, and printf ignores the surplus argument.
        // For 21 the result is "21 Referenzen:".
        snprintf(out, sizeof out, nls_plural(0x0108, "one ref:", "%lu refs:", n), n);
        EXPECT_EQ(std::string(out), n == 1 ? "eine Referenz:" : std::to_string(n) + " Referenzen:");
    }
    nls_messages = nullptr;
    nls_messages_length = 0;
}

// Each refusal has a reason of its own, and the conversion it concerns.
TEST(Lookup, RefusalReasons)
{
    // One more than the 31 arguments a format may take, so the 32nd "%d" is the one reported.
    std::string many;
    for (int i = 0; i < 32; i++)
        many += "%d";
    const struct {
        std::string format;
        nls_format_error error;
        const char *conversion;
    } cases[] = {
        {"%s %n", nls_format_error::percent_n, "%n"},
        {"100%", nls_format_error::stray_percent, "%"},
        {"%y", nls_format_error::stray_percent, "%y"},
        {"%lm", nls_format_error::not_accepted, "%lm"},
        {"%1$s %2$m", nls_format_error::numbered_errno, ""},  // no other conversion takes 2: a checked printf aborts
        {"%1$s %1$m", nls_format_error::none, ""},
        {"%s %1$m", nls_format_error::numbered_mixed, "%1$m"}, {"%1$m %s", nls_format_error::numbered_mixed, "%s"},
        {"%hs", nls_format_error::not_accepted, "%hs"},
        {"%999999999d", nls_format_error::width_too_large, "%999999999d"},
        {"%2550d", nls_format_error::width_too_large, "%2550d"},  // past 255 by a digit behind 255
        {"%255d", nls_format_error::none, ""},                     // 255 itself is taken
        {"%310$d", nls_format_error::too_many, "%310$d"},          // past 31 by a digit behind 31
        {"%lm!", nls_format_error::not_accepted, "%lm"},           // the conversion named, nothing behind it
        {"%n!", nls_format_error::percent_n, "%n"},
        {"%.300s", nls_format_error::width_too_large, "%.300s"},
        // Without a conversion letter behind it, a wide "width" begins no conversion at all.
        {"(%377)", nls_format_error::stray_percent, "%377)"},
        {"%b flags", nls_format_error::stray_percent, "%b"},
        {"%w32d", nls_format_error::stray_percent, "%w"},
        {many, nls_format_error::too_many, "%d"},
        {"%1$s %d", nls_format_error::numbered_mixed, "%d"},
        {"%2$s", nls_format_error::numbered_gap, ""},
        {"%1$s %1$d", nls_format_error::numbered_types, "%1$d"},
        {"%32$d", nls_format_error::too_many, "%32$d"},
    };
    for (const auto &c : cases) {
        nls_format_parse parse;
        nls_parse_format(c.format.c_str(), &parse);
        EXPECT_EQ((int)parse.error, (int)c.error) << c.format;
        EXPECT_STREQ(parse.conversion, c.conversion) << c.format;
    }
}

// The two ways of stepping part where a record's length disagrees with its
// text: by length, record 1 covers record 2; behind the text, record 2 comes
// next. Both ways, in memory and through a stream, the same.
TEST_F(Catalogue, WalkerStepsByLengthOrBehindTheText)
{
    const Bytes inner = record(2, "c");
    // Record 1 claims 4 + 3 + 6 = 13 bytes: its header, "ab" with its NUL, and the whole of record
    // 2. A step of 13 lands on the closing zero record; a step behind the NUL lands on record 2.
    const Bytes block_bytes = le16(4 + 3 + (unsigned)inner.size()) + le16(1) + Bytes("ab\0", 3) + inner + hex("00 00 00 00");
    write_file("block.bin", block_bytes);
    for (bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "memory");
        for (bool by_length : {true, false}) {
            // Opened anew for each pass, because a stream walk uses up the file position.
            int fd = host_open("block.bin", host_access::read);
            ASSERT_GE(fd, 0);
            host_input in;
            host_input_init(&in, fd, host_mode::binary);
            nls_walker w;
            if (stream)
                nls_walk_stream(&w, &in, (uint32_t)block_bytes.size());
            else
                nls_walk_memory(&w, (const unsigned char *)block_bytes.data(), (uint32_t)block_bytes.size());
            std::string seen;
            unsigned length, id;
            while (nls_walk_header(&w, &length, &id) == nls_header::record) {
                seen += std::to_string(id) + ":";
                if (by_length) {
                    const char *text;
                    bool nul_last;
                    ASSERT_TRUE(nls_walk_by_length(&w, length, &text, &nul_last));
                    // The text pointer is compared for the walk in memory alone, which is why the
                    // expected strings below differ: "1:ab." in memory and "1:." from the stream.
                    if (!stream)
                        seen += text ? text : "(none)";
                    // nul_last speaks of the last byte of the record by its length. Here that is
                    // the NUL of the inner "c", so a '.' is expected although "ab" ended earlier.
                    seen += nul_last ? "." : "!";
                } else {
                    nls_walk_text(&w, [&seen](const unsigned char *bytes, unsigned n) { seen.append((const char *)bytes, n); });
                    seen += ".";
                }
            }
            host_close(fd);
            EXPECT_EQ(seen, by_length ? (stream ? "1:." : "1:ab.") : "1:ab.2:c.");
        }
    }
    nls_messages = (const unsigned char *)block_bytes.data();
    nls_messages_length = (uint32_t)block_bytes.size();
    // Record 2 lies inside record 1 by length, so its id is not found; a lookup stepping behind
    // the text would have returned "c".
    EXPECT_STREQ(nls_text(2, "default"), "default") << "the lookup steps by length";
    nls_messages = nullptr;
    nls_messages_length = 0;
}
