// Texts longer than morvelc's own ATTACH keeps (250 bytes), up to the most a
// record holds (65,530): a message continued on "#+" lines, written so by
// every encoder and read back byte for byte; a --help text from a gettext
// template to a program's German block; DUMP's lines for a long record; and
// the reader, the index, plural forms and the printer over long records.
#include "fixture.h"

#include "../catalogue/morvelc/nls_container.h"
#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"
#include "../tool/common/compile.h"
#include "../tool/common/escape.h"

#include <cstdlib>
#include <cstring>

namespace {

using LongTexts = TempDir;
const std::string banner = "MORVELC 1.0\nhallo world\n";

// The block the compiler makes of a source, and what it said.
struct Compiled {
    Bytes block;
    std::string said;
};
Compiled compile(const std::string &path, bool long_texts)
{
    Compiled c;
    c.block = compiled_block(path, long_texts, &c.said);
    return c;
}

// A --help text of about 1,500 bytes, as gettext programs have them.
std::string help_text(const std::string &usage, const std::string &option)
{
    std::string text = usage + " %s [OPTION]... FILE...\n";
    for (int i = 0; text.size() < 1450; i++)
        text += "  --" + option + std::to_string(i) + "   " + std::string(40, (char)('a' + i % 26)) + "\n";
    return text + "\n";
}

// A PO string of text: escaped, one line of the file per line of the text.
std::string po_string(const std::string &text)
{
    std::string out = "\"\"\n\"";
    for (char c : text) {
        if (c == '\n')
            out += "\\n\"\n\"";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

void forget_block()
{
    nls_messages = nullptr;
    nls_messages_length = 0;
    nls_loaded_index = nullptr;
}

}  // namespace

// Every byte, a last blank, a backslash, and texts long enough to need
// continuation lines (newlines, control bytes, UTF-8 across a break): the
// encoder's lines compile back to the same text, and a text that fits one
// line is written on one line, as the faithful form always was.
TEST_F(LongTexts, EncodedTextsCompileBackByteForByte)
{
    std::vector<std::string> texts;
    for (int c = 1; c < 256; c++)
        texts.push_back(std::string("a") + (char)c + "b");
    for (int c = 1; c < 256; c++)
        texts.push_back(std::string(1, (char)c));
    std::string bytes;
    for (int c = 1; c < 256; c++)
        bytes += (char)c;
    std::string utf8;
    while (utf8.size() < 3000)
        utf8 += "Größe€𝄞 ";
    texts.insert(texts.end(), {"blank at the end ", "two  ", "back\\slash\\", "\\x41 is no escape", "#+ not a line",
                               std::string(250, 'x'), std::string(251, 'y'), std::string(506, 'z'), std::string(3000, ' '),
                               std::string(600, '\\'), std::string(2000, '\n'), bytes + bytes + bytes, utf8,
                               help_text("Usage:", "option"), std::string(NLS_LONG_TEXT_MAX, 'q')});
    std::string source;
    static char encoded[SOURCE_ENCODED_SIZE];
    for (size_t i = 0; i < texts.size(); i++) {
        std::string prefix = "1," + std::to_string(i % 256) + ":";
        long n = encode_source_text(texts[i].data(), texts[i].size(), SOURCE_LINE_CHARS - prefix.size(), encoded,
                                    sizeof encoded);
        ASSERT_GE(n, 0) << i;
        std::string lines(encoded, (size_t)n);
        // Lines the compiler reads whole; one when the text fits one.
        size_t longest = 0, at = 0, count = 0;
        for (std::string line; at <= lines.size(); count++) {
            size_t end = lines.find('\n', at);
            line = lines.substr(at, end == std::string::npos ? std::string::npos : end - at);
            longest = std::max(longest, line.size() + (count ? 0 : prefix.size()));
            at = end == std::string::npos ? lines.size() + 1 : end + 1;
        }
        EXPECT_LE(longest, (size_t)SOURCE_LINE_CHARS) << i;
        size_t one_line = faithful_length((const unsigned char *)texts[i].data(), texts[i].size());
        EXPECT_EQ(count == 1, prefix.size() + one_line <= SOURCE_LINE_CHARS) << i;
        source += prefix + lines + "\n";
    }
    write_file("ALL.DE", source);
    Compiled c = compile("ALL.DE", true);
    EXPECT_EQ(c.said, "");
    std::vector<std::pair<unsigned, std::string>> expected;
    for (size_t i = 0; i < texts.size(); i++)
        expected.push_back({0x100 + (unsigned)(i % 256), texts[i]});
    EXPECT_EQ(c.block, block(expected));
}

// A continuation line joins its message under morvelc-attach; under
// morvelc's own ATTACH it is a comment: the one message for the long first
// line, no "missing" line, the text cut to 250.
TEST_F(LongTexts, ContinuationLinesUnderBothCompilers)
{
    const std::string first(400, 'a');
    write_file("T.DE", "1,0:" + first + "\n#+ and more\\n\n#+\\x20\n1,1:short\n# a comment\n#+ stray\n");
    Compiled long_route = compile("T.DE", true);
    EXPECT_EQ(long_route.said, "");
    EXPECT_EQ(long_route.block, block({{0x100, first + " and more\n "}, {0x101, "short"}}))
        << "a continuation under a comment joins nothing";
    Compiled own = compile("T.DE", false);
    EXPECT_EQ(own.said, "1,0:aaaaaa: lines must not be longer then 250 characters, is 400\n");
    EXPECT_EQ(own.block, block({{0x100, std::string(250, 'a')}, {0x101, "short"}}));
}

// A line longer than a read holds is read whole and refused whole, at its
// own line number, by the checker, morvelc-attach and the converter: never
// cut into a line and a tail taken for a message of its own (1,1
// "injected" here). A line of exactly 511 characters holds. morvelc's own
// ATTACH keeps its 511-character reads. An ids file's line the same.
TEST_F(LongTexts, ALineIsReadWholeOrRefusedWhole)
{
    write_file("REF.EN", "1,0:zero\n1,1:one\n1,2:two\n");
    write_file("T.DE", "1,0:" + std::string(507, 'a') + "1,1:injected\n1,2:zwei\n");
    write_file("prog", "host bytes");
    const std::string said = "T.DE:1: error: the line is 523 bytes, more than the 511 a line holds: continue the "
                             "text on '#+' lines\n";
    for (const std::vector<std::string> &run :
         {std::vector<std::string>{checker_path(), "REF.EN", "T.DE"},
          {MORVELC_ATTACH_PATH, "--reference", "REF.EN", "-o", "OUT", "prog", "T.DE"},
          {po_path(), "export", "REF.EN", "T.DE"}}) {
        Outcome r = run_program(run);
        EXPECT_EQ(r.status, 1) << run[0];
        EXPECT_EQ(r.out.find(said), 0u) << r.out;
        EXPECT_EQ(r.out.find("injected"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("T.DE:2: error"), std::string::npos) << "no piece is a line: " << r.out;
    }
    EXPECT_FALSE(file_exists("OUT"));
    Compiled own = compile("T.DE", false);
    EXPECT_NE(own.block.find("injected"), std::string::npos) << "morvelc's ATTACH reads 511 characters at a time";
    Compiled whole = compile("T.DE", true);
    EXPECT_EQ(whole.block, block({{0x102, "zwei"}})) << "nothing of the long line is compiled";
    // A line of exactly 511 characters is one line.
    write_file("T.DE", "1,0:" + std::string(507, 'a') + "\n1,2:zwei\n");
    Outcome fits = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(fits.out.find("error"), std::string::npos) << fits.out;
    // The ids file: its long line refused at its number, the next line read as line 2.
    const std::string pot = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                            "msgid \"b\"\nmsgstr \"\"\n";
    write_file("t.pot", pot);
    write_file("ids.txt", "1,0 A:" + std::string(400000, 'a') + "\n1,1 B:b\nnot an ids line\n");
    Outcome ids = run_program({po_path(), "--read-ids", "ids.txt", "reference", "-o", "R.EN", "t.pot"});
    EXPECT_EQ(ids.status, 1);
    EXPECT_EQ(ids.out.find("ids.txt:1: error: the line is 400006 bytes"), 0u) << ids.out;
    EXPECT_NE(ids.out.find("ids.txt:3: error: not a line of an ids file"), std::string::npos) << ids.out;
}

// Records of 251 to 65,530 bytes: TRUNCATE takes the container as sound,
// DUMP writes each as lines that morvelc-attach compiles back to the same
// block (records of at most 250 bytes keep their one line).
TEST_F(LongTexts, DumpWritesLongRecordsThatCompileBack)
{
    std::string controls;
    for (int i = 0; i < 400; i++)
        controls += (char)(1 + i % 31);
    const std::vector<std::pair<unsigned, std::string>> texts = {
        {0x0100, "short"},
        {0x0101, std::string(251, 'x')},
        {0x0102, help_text("Aufruf:", "Option")},
        {0x0103, controls + " \\ "},
        {0x0104, std::string(NLS_LONG_TEXT_MAX, '\n')},
        {0x0105, std::string(NLS_LONG_TEXT_MAX - 1, 'y') + " "},
        {0x0106, std::string(250, 'z')},
    };
    write_file("P.EXE", container_file("host", {{"DE", block(texts)}}));
    Outcome dumped = run_tool({"p", "dump"});
    EXPECT_EQ(dumped.out, banner + "P.DE : 7 messages\n");
    const std::string source = read_file("P.DE");
    EXPECT_EQ(source.substr(0, 11), "1,0:short\r\n");
    EXPECT_NE(source.find("\r\n1,6:" + std::string(250, 'z') + "\r\n"), std::string::npos);
    write_file("Q.EXE", "host");
    Outcome r = run_program({MORVELC_ATTACH_PATH, "Q.EXE", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("Q.EXE"), container_file("host", {{"DE", block(texts)}}));
    write_file("Q.EXE", read_file("P.EXE"));
    EXPECT_EQ(run_tool({"q", "truncate"}).out, banner);
    EXPECT_EQ(read_file("Q.EXE"), "host");
}

// A --help text of 1,500 bytes from a gettext template to a program's
// German block: reference, import --reference, the header (whose literal
// C joins to the text, whose buffer holds the block and its index) and
// morvelc-attach; the reader gives the German text, the printer prints it.
// DUMP then morvelc-attach gives the same block; under morvelc's own ATTACH
// the same sources draw the one message for the long text.
TEST_F(LongTexts, AHelpTextFromATemplateToAProgram)
{
    const std::string english = help_text("Usage:", "option"), german = help_text("Aufruf:", "Option");
    ASSERT_GT(english.size(), 1450u);
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    write_file("t.pot", header + "#, c-format\nmsgid " + po_string(english) + "\nmsgstr \"\"\n\nmsgid \"Bye\"\nmsgstr \"\"\n");
    write_file("de.po", header + "#, c-format\nmsgid " + po_string(english) + "\nmsgstr " + po_string(german) +
                            "\n\nmsgid \"Bye\"\nmsgstr \"Tschüss\"\n");
    Outcome r = run_program({po_path(), "--ids", "ids.txt", "reference", "t.pot", "-o", "T.EN"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = run_program({po_path(), "--reference", "T.EN", "import", "de.po", "-o", "T.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "de.po: 2 messages; left out: 0 fuzzy, 0 untranslated\n");
    r = run_program({checker_path(), "--header", "t.h", "--prefix", "T", "T.EN", "T.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string h = read_file("t.h");
    // The macro's literals joined as C joins them hold the text whole.
    size_t at = h.find("#define T_1_0 NLS_HEADER_ID(0x0100, 0x");
    ASSERT_NE(at, std::string::npos) << h;
    std::string joined = h.substr(at, h.find("\n#define", at) - at);
    for (size_t p; (p = joined.find("\" \\\n    \"")) != std::string::npos;)
        joined.erase(p, 9);
    std::string escaped;
    for (char c : english)
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    EXPECT_NE(joined.find("\"" + escaped + "\""), std::string::npos) << joined;
    Compiled de = compile("T.DE", true);
    EXPECT_NE(de.block.find(german + '\0'), std::string::npos);
    at = h.find("#define T_BUFFER_MAX ");
    ASSERT_NE(at, std::string::npos);
    unsigned long buffer_max = std::strtoul(h.c_str() + at + 21, nullptr, 10);
    EXPECT_GE(buffer_max, nls_buffer_needed((const unsigned char *)de.block.data(), (uint32_t)de.block.size()));

    write_file("P.EXE", "host");
    r = run_program({MORVELC_ATTACH_PATH, "--reference", "T.EN", "P.EXE", "T.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<unsigned char> buffer(buffer_max);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    nls_status status = nls_load_file("P.EXE", buffer.data(), (unsigned)buffer.size());
    unsetenv("LC_ALL");
    EXPECT_EQ(status.result, NLS_LOADED);
    EXPECT_NE(nls_loaded_index, nullptr) << "the header's buffer holds the index too";
    EXPECT_EQ(std::string(nls_format(0x0100, english.c_str())), german);
    char printed[2048];
    EXPECT_EQ(nls_snprintf(printed, sizeof printed, 0x0100, english.c_str(), "prog"), (int)german.size() + 2);
    EXPECT_EQ(printed, german.substr(0, german.find("%s")) + "prog" + german.substr(german.find("%s") + 2));
    forget_block();

    // DUMP, then morvelc-attach: the same container.
    r = run_tool({"p", "dump"});
    EXPECT_EQ(r.out, banner + "P.DE : 3 messages\n");  // with the plural rule
    write_file("Q.EXE", "host");
    r = run_program({MORVELC_ATTACH_PATH, "Q.EXE", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("Q.EXE"), read_file("P.EXE"));
    // morvelc's own ATTACH: the one message, no other line.
    write_file("R.EXE", "host");
    r = run_tool({"r", "attach", "T.DE"});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.substr(0, banner.size()), banner);
    const std::string said = r.out.substr(banner.size());
    const std::string cut = ": lines must not be longer then 250 characters, is ";
    size_t first = said.find(cut);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(cut, first + 1), std::string::npos) << said;
    EXPECT_EQ(said.find("missing"), std::string::npos) << said;
}

// The reader over long records: the walk and the index step by a record's
// 16-bit length, the checked lookup judges a long translation, plural forms
// may be long, and the printer prints a long numbered translation.
TEST_F(LongTexts, TheReaderTakesLongRecords)
{
    const std::string long_de = std::string(3000, 'd') + " %lu Datei\n", long_many = std::string(5000, 'D') + " %lu Dateien\n";
    const std::string numbered = "%2$s " + std::string(1000, 'n') + " %1$d\n";
    Bytes b = block({{0x0100, std::string(NLS_LONG_TEXT_MAX, 'a')}, {0x0101, long_de}, {0x0102, long_many},
                     {0x0103, numbered}, {0x0104, "after %d\n"}, {NLS_PLURAL_RULE, breton_rule}});
    for (bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "walked");
        std::vector<unsigned char> buffer(b.begin(), b.end());
        buffer.resize(b.size() + (indexed ? 100000 : 0));
        nls_messages = buffer.data();
        nls_messages_length = (uint32_t)b.size();
        nls_loaded_index = indexed ? nls_index_build(buffer.data(), (uint32_t)buffer.size(), (uint32_t)b.size()) : nullptr;
        EXPECT_EQ(nls_loaded_index != nullptr, indexed);
        EXPECT_EQ(std::string(nls_text(0x0100, "x")), std::string(NLS_LONG_TEXT_MAX, 'a'));
        EXPECT_STREQ(nls_format(0x0104, "later %d\n"), "after %d\n") << "the record behind the long ones";
        EXPECT_STREQ(nls_format(0x0101, "%s file\n"), "%s file\n") << "a long translation of the wrong type";
        // Breton: form 0 for 1, form 1 for 2; the rule is 281 bytes.
        EXPECT_EQ(std::string(nls_plural(0x0101, "%lu file\n", "%lu files\n", 1)), long_de);
        EXPECT_EQ(std::string(nls_plural(0x0101, "%lu file\n", "%lu files\n", 2)), long_many);
        static char printed[8192];
        EXPECT_EQ(nls_snprintf(printed, sizeof printed, 0x0103, "%d %s\n", 7, "x"), 1005);
        EXPECT_EQ(std::string(printed), "x " + std::string(1000, 'n') + " 7\n");
    }
    forget_block();
}

namespace {
// A blank inside a text is no reason to break its line: only a blank that
// ends a line takes an escape. A text that fits its room stays one line,
// as DUMP writes one of at most 250 bytes for morvelc's own ATTACH.
TEST(SourceLines, ABlankWithinTheTextDoesNotBreakIt)
{
    char out[64];
    const struct {
        const char *text;
        size_t room;
        const char *written;
    } cases[] = {
        {"aaaaaaa bb", 10, "aaaaaaa bb"},
        {"aaaaaaa b", 10, "aaaaaaa b"},
        {"aaaaaaaa ", 12, "aaaaaaaa\\x20"},
        {"aaaaaaaa b", 9, "aaaaaaaa\n#+ b"},  // the blank begins the next line, as its text
    };
    for (const auto &c : cases) {
        ASSERT_GE(encode_source_text(c.text, strlen(c.text), c.room, out, sizeof out), 0) << c.text;
        EXPECT_STREQ(out, c.written) << c.text << " in " << c.room;
    }
}
}  // namespace
