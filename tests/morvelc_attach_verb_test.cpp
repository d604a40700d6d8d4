// ATTACH run as a user runs it, and the catalogue it writes read back.
#include "fixture.h"

#include <sys/stat.h>

namespace {

const std::string banner = "MORVELC 1.0\nhallo world\n";
const std::string no_record = "no MORVELC record found\n";

// A block of one message, its size in bytes.
std::string one_message(const std::string &text) { return "0,0:" + text + "\n"; }

}  // namespace

using Attach = TempDir;

TEST_F(Attach, NoPatternWritesAnEmptyContainer)
{
    write_file("PROG.EXE", "abc");
    Outcome r = run_tool({"prog", "attach"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + no_record);
    EXPECT_EQ(to_hex(read_file("PROG.EXE")), to_hex("abc" + le32(3) + le32(0) + le32(23) + Bytes("MORVELC", 8)));
}

TEST_F(Attach, SourceNamesAcceptedAndRefused)
{
    mkdir("nls", 0777);
    write_file("nls/prog.de", one_message("nls"));
    write_file("prog.de", one_message("here"));
    for (const char *name : {"PROG.D", "PROG.DEU", "PROG", "A.B.DE"})
        write_file(name, one_message("x"));
    write_file("PROG.EXE", "host");
    Outcome r = run_tool({"prog", "attach", "NLS\\PROG.DE", "nls/prog.de", "PROG.DE", "C:PROG.DE", "PROG.D", "PROG.DEU", "PROG", "A.B.DE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + no_record +
                         "NLS\\PROG.DE\nNLS\\PROG.DE:1 messages, 12 byte\n"
                         "nls/prog.de\nnls/PROG.DE:1 messages, 12 byte\n"
                         "PROG.DE\nPROG.DE:1 messages, 13 byte\n"
                         "C:PROG.DE\nC:PROG.DE:1 messages, 13 byte\n"
                         "PROG.D\nPROG.D:file names MUST end with .EN\n"
                         "PROG.DEU\nPROG.DEU:file names MUST end with .EN\n"
                         "PROG\nPROG:file names MUST end with .EN\n"
                         "A.B.DE\nA.B.DE:1 messages, 10 byte\n");
    r = run_tool({"prog", "info"});
    EXPECT_EQ(r.out, banner + "PROG.EXE: 5 languages supported\nDE 12 byte\nDE 12 byte\nDE 13 byte\nDE 13 byte\nDE 10 byte\n");
}

TEST_F(Attach, TwoQuestionMarksAndTheCompilersMessages)
{
    for (const char *name : {"prog.de", "prog.d", "prog", "prog.deu"})
        write_file(name, one_message("x"));
    write_file("prog.en", "bad line\n1,1:ok\n");
    mkdir("PROG.FR", 0777);
    write_file("PROG.EXE", "host");
    Outcome r = run_tool({"prog", "attach", "prog.??"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + no_record +
                         "prog.??\n"
                         "PROG:file names MUST end with .EN\n"
                         "PROG.D:file names MUST end with .EN\n"
                         "PROG.DE:1 messages, 10 byte\n"
                         "PROG.EN:  1:  bad line: missing 'num, num :' \n1 messages, 11 byte\n"
                         "PROG.FR:can't open PROG.FR\n0 messages, 0 byte\n");
    r = run_tool({"prog", "info"});
    EXPECT_EQ(r.out, banner + "PROG.EXE: 3 languages supported\nDE 10 byte\nEN 11 byte\nFR 0 byte\n");
}

TEST_F(Attach, HundredSourcesAndNoMore)
{
    for (int i = 0; i < 101; i++) {
        char name[16];
        snprintf(name, sizeof name, "M.%c%c", 'A' + i / 26, 'A' + i % 26);
        write_file(name, one_message(name));
    }
    write_file("P.EXE", "host");
    Outcome r = run_tool({"p", "attach", "m.*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("M.DV:1 messages, 13 byte\nM.DW:too many resourcefiles (max 100)\n"), std::string::npos) << r.out;
    Bytes file = read_file("P.EXE");
    EXPECT_EQ(to_hex(file.substr(file.size() - 16, 4)), to_hex(le32(100)));
    r = run_tool({"p", "dump"});
    EXPECT_EQ(read_file("P.DV"), "0,0:M.DV\r\n");
    EXPECT_FALSE(file_exists("P.DW"));
}

TEST_F(Attach, ReplacesTheOldCatalogueAndRepeatsByteForByte)
{
    write_file("a.de", one_message("first catalogue, rather long"));
    write_file("b.es", "1,1:uno\n1,2:dos\n");
    write_file("b.de", "1,1:eins\n");
    write_file("PROG.EXE", "the host");
    run_tool({"prog", "attach", "a.de"});
    Outcome r = run_tool({"prog", "attach", "b.es", "b.de"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "b.es\nB.ES:2 messages, 20 byte\nb.de\nB.DE:1 messages, 13 byte\n");
    Bytes after_first = read_file("PROG.EXE");
    EXPECT_EQ(after_first,
              container_file("the host", {{"ES", block({{0x101, "uno"}, {0x102, "dos"}})}, {"DE", block({{0x101, "eins"}})}}));
    run_tool({"prog", "attach", "b.es", "b.de"});
    EXPECT_EQ(read_file("PROG.EXE"), after_first);
    r = run_tool({"prog", "info"});
    EXPECT_EQ(r.out, banner + "PROG.EXE: 2 languages supported\nES 20 byte\nDE 13 byte\n") << "compile order";
}

TEST_F(Attach, MovedContainerIsReplacedInPlace)
{
    // A container moved behind another host has delta != 0; ATTACH cuts it
    // exactly behind that host.
    Bytes moved = container_file(Bytes(5000, 'x'), {{"DE", block({{1, "old"}})}}).substr(5000);
    write_file("PROG.EXE", Bytes(300, 'h') + moved);
    write_file("n.de", "1,1:new\n");
    run_tool({"prog", "attach", "n.de"});
    EXPECT_EQ(read_file("PROG.EXE"), container_file(Bytes(300, 'h'), {{"DE", block({{0x101, "new"}})}}));
}

TEST_F(Attach, MissingExecutable)
{
    write_file("x.de", one_message("x"));
    Outcome r = run_tool({"nope", "attach", "x.de"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "can't open NOPE.EXE because<No such file or directory>\n"
                              "executable file <NOPE.EXE> can't be opened. because <No such file or directory>\n");
    EXPECT_FALSE(file_exists("NOPE.EXE"));
}

TEST_F(Attach, FailureLeavesTheExecutableAsItWas)
{
    write_file("a.de", one_message(std::string(200, 'a')));
    write_file("b.en", one_message(std::string(200, 'b')));
    write_file("PROG.EXE", Bytes(600, 'h'));
    ASSERT_EQ(run_tool({"prog", "attach", "a.de"}).status, 0);
    const Bytes before = read_file("PROG.EXE");

    Outcome r = run_tool({"prog", "attach", "b.en", "nothing.*"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "b.en\nB.EN:1 messages, 209 byte\nnothing.*\nnothing.*: no such file\n");
    EXPECT_EQ(read_file("PROG.EXE"), before);

    // The file may not grow past 1,024 bytes: the new blocks do not fit.
    r = run_tool_limited(2, {"prog", "attach", "a.de", "b.en"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("can't write PROG.EXE because<File too large>\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_file("PROG.EXE"), before);
    EXPECT_EQ(run_tool({"prog", "info"}).out, banner + "PROG.EXE: 1 languages supported\nDE 209 byte\n");
}

TEST_F(Attach, TranslatedProgramFindsItsLanguages)
{
    // A copy of the tool with a catalogue of its own: its loader reads it back.
    write_file("T.EXE", read_file(tool_path()));
    chmod("T.EXE", 0755);
    write_file("t.fr", "0,0:bonjour\\n\n2,2:%s: pas de fichier\\n\n");
    write_file("t.de", "0,0:%n kaputt\\n\n2,2:%d fehlt\\n\n");
    ASSERT_EQ(run_tool({"t", "attach", "t.fr", "t.de"}).status, 0);

    write_file("OTHER.EXE", "other");
    Outcome r = run_program({dir + "/T.EXE", "other", "attach", "none.*"}, {"LANG=fr_FR"});
    EXPECT_EQ(r.out, "MORVELC 1.0\nbonjour\nno MORVELC record found\nnone.*\nnone.*: pas de fichier\n");
    // Translations whose conversions differ from the default's are not used.
    r = run_program({dir + "/T.EXE", "other", "attach", "none.*"}, {"LANG=de"});
    EXPECT_EQ(r.out, banner + "no MORVELC record found\nnone.*\nnone.*: no such file\n");
}
