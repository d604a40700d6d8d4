// The pure functions of tool/common/ that the end-to-end tests reach only
// through whole runs, as tables: a source's name to its language (the code
// ATTACH takes, a language name with its tag, a mark beside the name), and
// the escapes of a source's text both ways.
#include "fixture.h"

#include "common/escape.h"
#include "common/names.h"

#include "../catalogue/nls_language.h"

#include <string>

TEST(Names, TheCodeASourceNameGives)
{
    const struct {
        const char *name;
        const char *code;  // nullptr: none
    } cases[] = {
        {"P.DE", "DE"},       {"P.de", "DE"},       {"NLS/P.fr", "FR"},  {"A.B/P.ES", "ES"},  {"P.\x81\x82", "\x81\x82"},
        {"PDE", nullptr},     {"P.D", nullptr},     {"P.DEU", nullptr},  {"P.", nullptr},    {"P.D*", nullptr},
        {"P. A", nullptr},    {"P.A;", nullptr},    {"P.\x7f" "A", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char code[3] = "";
        EXPECT_EQ(language_code(c.name, code), c.code != nullptr);
        if (c.code)
            EXPECT_STREQ(code, c.code);
    }
}

TEST(Names, TheLanguageASourceNameOrItsMarkGives)
{
    FILE *quiet = fopen("/dev/null", "w");
    ASSERT_NE(quiet, nullptr);
    const struct {
        const char *path, *mark;
        int result;
        const char *code, *name;
        uint32_t tag;
    } cases[] = {
        {"P.DE", "", 0, "DE", "DE", 0},
        {"NLS/P.pt_BR", "", 0, "PT", "pt_BR", nls_tag_with_region(2, 18)},
        {"P.sr@latin", "", 0, "SR", "sr@latin", nls_tag_with_modifier(1)},
        {"P.en@quot", "", 0, "EN", "en@quot", nls_tag_with_modifier(6)},
        {"P.fil", "", 0, "F_", "fil", nls_tag_with_letters(9, 12)},      // three letters: F, and i and l in the tag
        {"P.PT", "pt_BR", 0, "PT", "pt_BR", nls_tag_with_region(2, 18)},   // the mark names the region
        {"P.TXT", "pt_BR", 1, "", "", 0},                                   // mark and name disagree
        {"P.zh_Hans", "", 1, "", "", 0},                                    // a script: no language
        {"P.sr@ijekavian", "", 1, "", "", 0},                               // a modifier of no list
        {"P", "", 1, "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " marked " + c.mark);
        source_language language = {};
        EXPECT_EQ(language_of_name(c.path, c.mark, &language, quiet), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(std::string(language.code, 2), c.code);
        EXPECT_STREQ(language.name, c.name);
        EXPECT_EQ(language.tag, c.tag);
    }
    fclose(quiet);
}

TEST(Escapes, DecodedAsTheCompilerReadsThem)
{
    const struct {
        const char *text, *decoded;
    } cases[] = {
        {"plain", "plain"},
        {"a\\nb\\tc\\r", "a\nb\tc\r"},
        {"\\v\\b\\a\\f", "\v\b\a\f"},
        {"\\\\n", "\\n"},             // a doubled backslash is one
        {"\\x41\\x7a", "Az"},         // two hex digits
        {"\\x4", "4"},                // fewer: the backslash and x go
        {"\\xg1", "g1"},
        {"cut\\x00here", "cut"},      // \x00 ends the text
        {"\\q", "q"},                 // no letter of the table: the letter itself
        {"end\\", "end"},             // a lone backslash at the end goes
        {"\\x20", " "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_STREQ(unescape_text(&text[0]), c.decoded);
    }
}

TEST(Escapes, EncodedSoThatTheyDecodeToTheSameBytes)
{
    const struct {
        std::string bytes, plain;  // DUMP's plain form of one byte each
    } bytes[] = {
        {"\n", "\\n"}, {"\r", "\\r"}, {"\t", "\\t"}, {std::string(1, '\x01'), "\\x01"}, {std::string(1, '\x1f'), "\\x1f"},
        {"\\", "\\"}, {"A", "A"}, {"\xc3", "\xc3"},
    };
    for (const auto &b : bytes) {
        SCOPED_TRACE(b.plain);
        char to[5];
        unsigned n = escape_byte((unsigned char)b.bytes[0], to);
        EXPECT_EQ(std::string(to, n), b.plain);
    }
    // The faithful form: the backslash doubled and a last blank as \x20, so
    // that a line decodes to exactly its bytes.
    const char *texts[] = {"a b ", "back\\slash", "tab\there\n", "\x01\x7f", "x\\", "trailing  "};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        char out[256];
        long length = encode_source_line(text, 200, out, sizeof out);
        ASSERT_GT(length, 0);
        EXPECT_EQ((size_t)length, faithful_length((const unsigned char *)text, strlen(text)));
        EXPECT_STREQ(unescape_text(out), text);
    }
}
