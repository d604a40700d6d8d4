// The built tool run as a user runs it, in a fresh directory, under an
// environment of its own: the driver and INFO, DUMP, TRUNCATE.
#include "fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string banner = "MORVELC 1.0\nhallo world\n";
const std::string usage =
    "MORVELC - MORVEL compiler\n"
    "usage\n"
    "MORVELC program.exe ATTACH NLS\\program.??\n"
    "MORVELC program.exe ATTACH NLS\\program.DE\n"
    "MORVELC program.exe ATTACH NLS\\program.DE NLS\\program.fr\n"
    "MORVELC program.exe INFO     : show info about language resources\n"
    "MORVELC program.exe DUMP     : recreate language resources\n"
    "MORVELC program.exe TRUNCATE : delete attached resources\n";
const std::string no_record = "no MORVELC record found\n";

// The tool's own message source, as it stands in the repository.
Bytes own_source(const std::string &code) { return read_file(std::string(MORVELC_SOURCE_DIR) + "/NLS/MORVELC." + code); }

// What DUMP writes for a source that has no comments and writes each text
// as DUMP does: the same lines, ended by CR LF.
Bytes dumped(Bytes source)
{
    Bytes out;
    for (size_t i = 0; i < source.size(); i++) {
        if (source[i] == '\n')
            out += '\r';
        out += source[i];
    }
    return out;
}

}  // namespace

using Driver = TempDir;

TEST_F(Driver, TooFewArgumentsShowUsage)
{
    for (const auto &args : {std::vector<std::string>{}, std::vector<std::string>{"prog"}}) {
        Outcome r = run_tool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + usage);
    }
}

TEST_F(Driver, GreetingInTheLanguageOfLang)
{
    const struct {
        const char *lang;
        const char *greeting;
    } cases[] = {{"LANG=DE", " Hallo Welt\n"}, {"LANG=en_US", " hello everybody\n"}, {"LANG=es", " saluto charicudo\n"},
                 {"LANG=FR", "hallo world\n"}, {"lang=de", " Hallo Welt\n"}};
    for (const auto &c : cases) {
        Outcome r = run_tool({}, {c.lang});
        EXPECT_EQ(r.out, "MORVELC 1.0\n" + std::string(c.greeting) + usage) << c.lang;
    }
}

TEST_F(Driver, NameRuleAndVerbs)
{
    Bytes file = tool_catalogue_behind_host();
    write_file("prog.exe", file);
    write_file("prog.com", file);
    const std::string listing = ": 3 languages supported\nDE 487 byte\nEN 492 byte\nES 492 byte\n";

    Outcome r = run_tool({"prog", "info"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "PROG.EXE" + listing);

    r = run_tool({"prog.com", "Info"});
    EXPECT_EQ(r.out, banner + "PROG.COM" + listing);

    r = run_tool({"my.exe.bak", "INFO"});
    EXPECT_EQ(r.out, banner + "can't open MY.EXE.BAK because<No such file or directory>\n");
    EXPECT_EQ(r.status, 0);

    // Without a PROG.EXE, an existing file named as given is taken.
    mkdir("bin", 0777);
    write_file("bin/tool", file);
    r = run_tool({"bin/tool", "info"});
    EXPECT_EQ(r.out, banner + "BIN/TOOL" + listing);

    r = run_tool({"prog", "list"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "'list' is wrong " + tool_path() + " PROG list\n" + usage);

    r = run_tool({std::string(300, 'n'), "info"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + std::string(300, 'N') + ": name too long\n");
}

TEST_F(Driver, InfoOnTheToolItself)
{
    Outcome r = run_tool({tool_path(), "INFO"}, {"LANG=DE"});
    EXPECT_EQ(r.status, 0);
    std::string name = tool_path();
    for (auto &c : name)
        c = (char)toupper((unsigned char)c);
    EXPECT_EQ(r.out, "MORVELC 1.0\n Hallo Welt\n" + name + ": 3 languages supported\nDE 487 byte\nEN 492 byte\nES 492 byte\n");
}

using Inspect = TempDir;

TEST_F(Inspect, DumpWritesEachLanguageAsDosSource)
{
    write_file("MORVELC.EXE", tool_catalogue_behind_host());
    Outcome r = run_tool({"morvelc", "dump"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "MORVELC.DE : 11 messages\nMORVELC.EN : 11 messages\nMORVELC.ES : 11 messages\n");
    for (const char *code : {"DE", "EN", "ES"})
        EXPECT_EQ(read_file(std::string("MORVELC.") + code), dumped(own_source(code))) << code;
    EXPECT_EQ(read_file("MORVELC.DE").substr(0, 19), "0,0: Hallo Welt\\n\r\n");
    EXPECT_EQ(read_file("MORVELC.EXE"), tool_catalogue_behind_host()) << "DUMP changes nothing";
}

TEST_F(Inspect, DumpEscapesAndEmptyBlocks)
{
    Bytes text = "\n\r\t\v\b\a\f\x01\x1f back\\slash \x80\xff x";
    mkdir("dir", 0777);
    write_file("dir/long_name.exe",
               container_file("host", {{"XY", block({{0x0305, text}, {0xFFFF, "z"}})}, {"ZZ", ""}, {"QQ", block({})}}));
    Outcome r = run_tool({"C:dir\\long_name", "DUMP"});
    EXPECT_EQ(r.out, banner + "LONG_NAM.XY : 2 messages\nLONG_NAM.ZZ : 0 messages\nLONG_NAM.QQ : 0 messages\n");
    EXPECT_EQ(read_file("LONG_NAM.XY"), "3,5:\\n\\r\\t\\v\\b\\a\\f\\x01\\x1f back\\\\slash \x80\xff x\r\n255,255:z\r\n");
    EXPECT_EQ(read_file("LONG_NAM.ZZ"), "");
    EXPECT_TRUE(file_exists("LONG_NAM.QQ"));
}

TEST_F(Inspect, DumpNeverReadsPastTheBlock)
{
    // The first block's last record has no NUL before the block's end: the
    // text stops there, and the next block is not read as part of it.
    Bytes first = record(1, "one") + le16(9) + le16(2) + "abcd";
    write_file("P.EXE", container_file("host", {{"AA", first}, {"BB", block({{3, "three"}})}}));
    Outcome r = run_tool({"p", "dump"});
    EXPECT_EQ(r.out, banner + "P.AA : 2 messages\nP.BB : 1 messages\n");
    EXPECT_EQ(read_file("P.AA"), "0,1:one\r\n0,2:abcd\r\n");
    EXPECT_EQ(read_file("P.BB"), "0,3:three\r\n");
}

TEST_F(Inspect, DumpSkipsCodesThatNameAPath)
{
    write_file("P.EXE", container_file("host", {{"./", block({{1, "a"}})},
                                                {Bytes("\0\0", 2), block({{1, "b"}})},
                                                {"a\\", block({{1, "c"}})},
                                                {"DE", block({{1, "d"}})}}));
    Outcome r = run_tool({"p", "dump"});
    EXPECT_EQ(r.out, banner +
                         "language 1: code 0x2E 0x2F can't be part of a file name, skipped\n"
                         "language 2: code 0x00 0x00 can't be part of a file name, skipped\n"
                         "language 3: code 0x61 0x5C can't be part of a file name, skipped\n"
                         "P.DE : 1 messages\n");
    EXPECT_EQ(read_file("P.DE"), "0,1:d\r\n");
    EXPECT_FALSE(file_exists("P./"));
}

TEST_F(Inspect, DumpFailures)
{
    write_file("MORVELC.EXE", tool_catalogue_behind_host());
    mkdir("MORVELC.EN", 0777);
    Outcome r = run_tool({"morvelc", "dump"});
    EXPECT_EQ(r.out, banner + "MORVELC.DE : 11 messages\ncan't write resourcefile MORVELC.EN\n");
    EXPECT_FALSE(file_exists("MORVELC.ES")) << "DUMP ends at the first file it cannot create";

    // A full disk: the file is reported, DUMP ends with status 1, and a file
    // that stood at the name before is kept as it was.
    write_file("BIG.EXE", container_file("host", {{"DE", block({{1, std::string(200, 'x')}, {2, std::string(200, 'y')},
                                                                 {3, std::string(200, 'z')}})},
                                                  {"EN", block({{1, "e"}})}}));
    r = run_tool_limited(1, {"big", "dump"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "BIG.DE : can't write resourcefile BIG.DE because<File too large>\n");
    EXPECT_FALSE(file_exists("BIG.DE"));
    EXPECT_FALSE(file_exists("BIG.EN"));
    EXPECT_TRUE(temporary_files(dir).empty());
    const Bytes earlier = "1,1:" + std::string(300, 'o') + "\n";
    write_file("BIG.DE", earlier);
    r = run_tool_limited(1, {"big", "dump"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file("BIG.DE"), earlier) << "the user's own file stays until a whole new one replaces it";
    EXPECT_TRUE(temporary_files(dir).empty());
}

TEST_F(Inspect, TruncateCutsBehindTheHost)
{
    Bytes container = tool_catalogue_behind_host().substr(0x7380);
    for (size_t host : {0x7380u, 100u, 40000u}) {
        Bytes original(host, 'h');
        write_file("MORVELC.EXE", original + container);
        Outcome r = run_tool({"morvelc", "info"});
        EXPECT_EQ(r.out, banner + "MORVELC.EXE: 3 languages supported\nDE 487 byte\nEN 492 byte\nES 492 byte\n") << host;
        r = run_tool({"morvelc", "dump"});
        EXPECT_EQ(read_file("MORVELC.DE"), dumped(own_source("DE"))) << host;
        r = run_tool({"morvelc", "truncate"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner);
        EXPECT_EQ(read_file("MORVELC.EXE"), original) << host;
        r = run_tool({"morvelc", "info"});
        EXPECT_EQ(r.out, banner + no_record);
    }
    // A container of no entries begins at its directory.
    write_file("E.EXE", container_file("host", {}));
    run_tool({"e", "truncate"});
    EXPECT_EQ(read_file("E.EXE"), "host");
}

TEST_F(Inspect, NoContainerChangesNothing)
{
    write_file("PLAIN.EXE", "just a program");
    for (const char *verb : {"TRUNCATE", "INFO", "DUMP"}) {
        Outcome r = run_tool({"plain", verb});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner + no_record) << verb;
        EXPECT_EQ(read_file("PLAIN.EXE"), "just a program") << verb;
    }
    Outcome r = run_tool({"missing", "truncate"});
    EXPECT_EQ(r.out, banner + "can't open MISSING.EXE because<No such file or directory>\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(Inspect, TruncateNeverCutsOutsideTheContainer)
{
    const Bytes host(100, '\xff');
    Bytes good = container_file(host, {{"DE", block({{1, "a"}})}, {"EN", block({{1, "b"}})}});
    const size_t entries = good.size() - 20 - 32;
    // Entry k's start or end replaced by a stored position of our choosing.
    auto with = [&](size_t entry, size_t field, uint32_t value) {
        size_t at = entries + entry * 16 + 4 + field * 4;
        return good.substr(0, at) + le32(value) + good.substr(at + 4);
    };
    const uint32_t de_end = 100 + 10, en_end = 100 + 20;
    const struct {
        const char *what;
        Bytes file;
    } cases[] = {
        {"start past the directory", with(0, 0, 5000)},
        {"start before the file", with(0, 0, 0xFFFFFF00)},
        {"start inside the host, blocks still back to back", with(0, 0, 40)},
        {"a gap between the blocks", with(1, 0, de_end + 2)},
        {"blocks ending before the directory", with(1, 1, en_end - 4)},
        {"end below the start", with(0, 1, 90)},
        {"a block that is no records", container_file(host, {{"DE", "garbage!"}})},
        {"a record without its NUL", container_file(host, {{"DE", le16(6) + le16(1) + "ab" + hex("00 00 00 00")}})},
        {"no zero record at the end", container_file(host, {{"DE", record(1, "a")}})},
        {"a code of control characters", container_file(host, {{"\x04\x04", block({{1, "a"}})}})},
        {"something between directory and trailer",
         good.substr(0, good.size() - 20) + "xx" + good.substr(good.size() - 20, 8) + le32((uint32_t)good.size() + 2) + Bytes("MORVELC", 8)},
    };
    for (const auto &c : cases) {
        write_file("D.EXE", c.file);
        Outcome r = run_tool({"d", "truncate"});
        EXPECT_EQ(r.out, banner + "container of D.EXE is damaged, nothing cut\n") << c.what;
        EXPECT_EQ(read_file("D.EXE"), c.file) << c.what;
    }
    write_file("D.EXE", good);
    EXPECT_EQ(run_tool({"d", "truncate"}).out, banner);
    EXPECT_EQ(read_file("D.EXE"), host);
    // A record of any length its 16 bits give is sound.
    write_file("D.EXE", container_file(host, {{"DE", block({{1, std::string(65530, 'x')}, {2, "b"}})}}));
    EXPECT_EQ(run_tool({"d", "truncate"}).out, banner);
    EXPECT_EQ(read_file("D.EXE"), host);
}

TEST_F(Inspect, InfoAndDumpWorkOnTheRunningTool)
{
    Outcome r = run_tool({tool_path(), "dump"});
    EXPECT_EQ(r.out, banner + "MORVELC.DE : 11 messages\nMORVELC.EN : 11 messages\nMORVELC.ES : 11 messages\n");
    EXPECT_EQ(read_file("MORVELC.ES"), dumped(own_source("ES")));
}

TEST_F(Inspect, RunningProgramIsReplacedNotWritten)
{
    // A copy of the tool cuts and attaches its own file while it runs: the
    // file is replaced, so the system's "Text file busy" stops nothing.
    write_file("T.EXE", read_file(tool_path()));
    chmod("T.EXE", 0755);
    Outcome r = run_program({dir + "/T.EXE", "t", "truncate"});
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(run_tool({"t", "info"}).out, banner + no_record);
    write_file("t.de", "0,0:hallo\\n\n");
    r = run_program({dir + "/T.EXE", "t", "attach", "t.de"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(run_program({dir + "/T.EXE", "x"}, {"LANG=de"}).out.substr(0, 18), "MORVELC 1.0\nhallo\n");
}

// What DUMP writes compiles back to the same block: a backslash is written
// doubled and a last blank as \x20, every control byte as its escape. A
// record that no source line can give back is written as it stands: an
// empty text, a length that disagrees with its NUL, a line the compiler
// would read in pieces.
TEST_F(Inspect, DumpCompilesBackToTheSameBlock)
{
    const std::vector<std::pair<unsigned, std::string>> texts = {
        {0x0102, "a\\pb"},          {0x0104, "x\\by\\q"},         {0x0300, "blank at the end "},
        {0x0303, "two blanks  "},    {0x0301, "tab at the end\t"}, {0x0302, "\x01\x1f\n\xff\x80"},
        {0x0305, "\\%.3o and \\"}, {0x0306, " "},                {0xFFFF, "%s: 100%%"},
    };
    write_file("ONE.EXE", container_file("host", {{"DE", block(texts)}, {"EN", block(tool_messages(" hello everybody\n"))}}));
    Outcome dumped = run_tool({"one", "dump"});
    EXPECT_EQ(dumped.out, banner + "ONE.DE : 9 messages\nONE.EN : " + std::to_string(tool_messages("").size()) + " messages\n");
    write_file("TWO.EXE", "host");
    Outcome r = run_tool({"two", "attach", "ONE.DE", "ONE.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(to_hex(read_file("TWO.EXE")),
              to_hex(container_file("host", {{"DE", block(texts)}, {"EN", block(tool_messages(" hello everybody\n"))}})));

    // The records no line gives back, written as they stand.
    Bytes odd = record(0x0101, "") + record(0x0103, std::string(200, '\x01')) + record(0x0104, "back\\slash ") +
                le16(4 + 6 + 2) + le16(0x0102) + std::string("short\0", 6) + le16(0) + le16(0);
    write_file("ODD.EXE", container_file("host", {{"FR", odd}}));
    run_tool({"odd", "dump"});
    std::string controls;
    for (int i = 0; i < 200; i++)
        controls += "\\x01";
    EXPECT_EQ(read_file("ODD.FR"), "1,1:\r\n1,3:" + controls + "\r\n1,4:back\\\\slash\\x20\r\n1,2:short\r\n");
}
