// The message source compiler: source lines and the exact bytes they give.
#include "fixture.h"

#include "common/compile.h"

namespace {

// What one run of the compiler gives: the returned record count, the text it printed, and the
// bytes of block.bin read back after the file is closed.
struct Compiled {
    unsigned count;
    std::string out;
    Bytes bytes;
};

// Works in the current folder, which TempDir makes fresh for each test. A table test calls this
// many times in one folder, so the length is set to 0 first: bytes of a longer block from an
// earlier case must not stay behind a shorter one.
Compiled compile(const Bytes &source)
{
    write_file("SOURCE.DE", source);
    int fd = host_create("block.bin");
    EXPECT_EQ(host_set_length(fd, 0), 0);
    // Static, so it lives on between calls; host_output_init has to set it up again each time.
    static host_output out;
    host_output_init(&out, fd, host_mode::binary, 0);
    testing::internal::CaptureStdout();
    unsigned count = compile_source(&out, "SOURCE.DE");
    // Text still held by stdio has to reach the capture before the capture ends.
    fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    // The flush comes before the close and the read, or block.bin could lack bytes still held in
    // the output.
    EXPECT_EQ(host_flush(&out), 0);
    host_close(fd);
    return {count, printed, read_file("block.bin")};
}

using Messages = std::vector<std::pair<unsigned, std::string>>;

}  // namespace

using Compiler = TempDir;

TEST_F(Compiler, UsageLineIsARecordOf31Bytes)
{
    Compiled c = compile("1,0:MORVELC - MORVEL compiler\\n\r\n");
    EXPECT_EQ(c.count, 1u);
    // 1f is 31: two bytes of length, two of id, 26 of text with \n as one byte, and the closing
    // NUL. The last four zero bytes end the block.
    EXPECT_EQ(to_hex(c.bytes), to_hex(hex("1f 00 00 01") + "MORVELC - MORVEL compiler\n" + hex("00  00 00 00 00")));
}

TEST_F(Compiler, SourceLines)
{
    const std::string a250(250, 'a');
    const struct {
        const char *what;
        // Rows with \x1a split the literal, because a hex escape would otherwise swallow the digit
        // 1 behind it.
        Bytes source;
        // Ids are set * 256 + number. Only the low byte of the set survives: 300 is 0x12C and
        // gives 0x2C00. The number is added unmasked, so 1,256 is 0x0100 + 0x0100 = 0x0200.
        Messages records;
        // Reports show the line number in three columns, then the first ten characters of the
        // line, padded on the left when it is shorter.
        std::string out;
    } cases[] = {
        {"spacing", " 2 , 1 :text\n", {{0x0201, "text"}}, ""},
        {"leading blank kept", "2,1: text\n", {{0x0201, " text"}}, ""},
        {"colon in the text", "1,2:a:b\n", {{0x0102, "a:b"}}, ""},
        {"trailing blanks cut", "1,2:a b \t \n", {{0x0102, "a b"}}, ""},
        {"signs", "+1,-0:x\n", {{0x0100, "x"}}, ""},
        {"empty text", "1,2:\n", {}, "  1:      1,2:: missing 'num, num :' \n"},
        {"blank text", "1,2:    \n", {}, "  1:      1,2:: missing 'num, num :' \n"},
        {"point for comma", "1.2:text\n", {}, "  1:  1.2:text: missing 'num, num :' \n"},
        {"no comma", "1 2:text\n", {}, "  1:  1 2:text: missing 'num, num :' \n"},
        {"not a comment", "12 # not a comment\n", {}, "  1:12 # not a: missing 'num, num :' \n"},
        {"skipped lines", "x\n# comment\n   # indented comment\n\n \t \n", {}, ""},
        {"line count goes on over skipped lines", "# c\n\nbad line\n", {}, "  3:  bad line: missing 'num, num :' \n"},
        {"250 bytes whole", "1,1:" + a250 + "\n", {{0x0101, a250}}, ""},
        {"251 bytes cut", "1,1:" + a250 + "b\n", {{0x0101, a250}},
         "1,1:aaaaaa: lines must not be longer then 250 characters, is 251\n"},
        {"600-character line in two pieces", "1,1:" + std::string(596, 'a') + "\n", {{0x0101, a250}},
         "1,1:aaaaaa: lines must not be longer then 250 characters, is 507\n"
         "  2:aaaaaaaaaa: missing 'num, num :' \n"},
        {"hex escape", "1,1:\\x41\\x7a\n", {{0x0101, "Az"}}, ""},
        {"broken hex escape", "1,1:\\x4g|\\xZ1|\\x\n", {{0x0101, "4g|Z1|"}}, ""},
        {"backslash", "1,1:a\\\\b\n", {{0x0101, "a\\b"}}, ""},
        {"NUL ends the text", "1,1:ab\\x00cd\n", {{0x0101, "ab"}}, ""},
        {"lone backslash at the end", "1,1:abc\\\n", {{0x0101, "abc"}}, ""},
        {"escaped trailing blank", "1,1:abc\\x20\n", {{0x0101, "abc "}}, ""},
        {"other letters stand for themselves", "1,1:\\q\\\"\\0\\X\\N\n", {{0x0101, "q\"0XN"}}, ""},
        {"letter escapes", "1,1:\\n\\r\\t\\v\\b\\a\\f.\n", {{0x0101, "\n\r\t\v\b\a\f."}}, ""},
        {"set -1", "-1,0:a\n", {{0xFF00, "a"}}, ""},
        {"set 255", "255,0:a\n", {{0xFF00, "a"}}, ""},
        {"set 256", "256,0:a\n", {{0x0000, "a"}}, ""},
        {"set 300", "300,0:a\n", {{0x2C00, "a"}}, ""},
        {"set 70000", "70000,0:a\n", {{0x7000, "a"}}, ""},
        {"set of twenty digits", "99999999999999999999,3:a\n", {{0xFF03, "a"}}, ""},
        {"number 256 runs into the set", "1,256:a\n", {{0x0200, "a"}}, ""},
        {"CR inside a line", "1,1:a\rb\n", {{0x0101, "ab"}}, ""},
        {"Ctrl-Z ends the source", "1,1:a\n\x1a" "1,2:b\n", {{0x0101, "a"}}, ""},
        {"Ctrl-Z inside a line", "1,1:a\x1a" "1,2:b\n", {{0x0101, "a"}, {0x0102, "b"}}, ""},
        {"duplicate ids in source order", "1,1:first\n1,1:second\n", {{0x0101, "first"}, {0x0101, "second"}}, ""},
        {"no final newline", "1,1:last", {{0x0101, "last"}}, ""},
    };
    for (const auto &c : cases) {
        Compiled got = compile(c.source);
        EXPECT_EQ(got.out, c.out) << c.what;
        // Compared as hex, so that control bytes and NULs show up readably in a failure.
        EXPECT_EQ(to_hex(got.bytes), to_hex(block(c.records))) << c.what;
        EXPECT_EQ(got.count, c.records.size()) << c.what;
    }
}

TEST_F(Compiler, CommentMessageAndBlankLineGiveOneRecord)
{
    Compiled c = compile("# comment\n0,0: Hallo Welt\\n\n\n");
    EXPECT_EQ(c.count, 1u);
    // 0x11 is 17: twelve bytes of text, counting the leading blank and the newline, plus five.
    EXPECT_EQ(to_hex(c.bytes), to_hex(hex("11 00 00 00 20 48 61 6C 6C 6F 20 57 65 6C 74 0A 00 00 00 00 00")));
}

TEST_F(Compiler, UnreadableSourceWritesNothing)
{
    int fd = host_create("block.bin");
    EXPECT_EQ(host_set_length(fd, 0), 0);
    static host_output out;
    host_output_init(&out, fd, host_mode::binary, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(compile_source(&out, "NOPE.DE"), 0u);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't open NOPE.DE\n");
    EXPECT_EQ(host_flush(&out), 0);
    host_close(fd);
    // Not even the four-byte end mark is written, unlike a readable source without messages, which
    // gives just that mark.
    EXPECT_EQ(read_file("block.bin"), "");
}

TEST(ParseDigits, BaseWidthAndFailures)
{
    EXPECT_EQ(parse_digits("41", 16, 2), 0x41);
    EXPECT_EQ(parse_digits("fF", 16, 2), 255);
    EXPECT_EQ(parse_digits("zz", 36, 2), 35 * 36 + 35);
    EXPECT_EQ(parse_digits("4g", 16, 2), -1);
    EXPECT_EQ(parse_digits("4", 16, 2), -1) << "the NUL is no digit";
    EXPECT_EQ(parse_digits("19", 8, 2), -1);
    // With a width of zero or less no digit is looked at, so even letters outside the base give 0.
    EXPECT_EQ(parse_digits("xyz", 16, 0), 0);
    EXPECT_EQ(parse_digits("xyz", 16, -3), 0);
    // 99999 - 65536 leaves 34463.
    EXPECT_EQ(parse_digits("99999", 10, 5), 99999 & 0xFFFF) << "built in 16 bits";
}
