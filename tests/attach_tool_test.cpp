// morvelc-attach, run as a build runs it: findings on standard error alone,
// its exit statuses, and never an output that is not attached and verified.
#include "fixture.h"

#include <morvelc/nls_container.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *reference = "1,1:%s has %d files\\n\n1,2:plain\n";

Streams attach(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {MORVELC_ATTACH_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_apart(argv);
}

// The bytes ATTACH writes for these sources behind a copy of host.
Bytes attached_by_tool(const Bytes &host, const std::vector<std::string> &sources)
{
    write_file("TOOLCOPY.EXE", host);
    std::vector<std::string> args = {"toolcopy", "attach"};
    args.insert(args.end(), sources.begin(), sources.end());
    EXPECT_EQ(run_tool(args).status, 0);
    Bytes bytes = read_file("TOOLCOPY.EXE");
    unlink("TOOLCOPY.EXE");
    return bytes;
}

void write_sources()
{
    write_file("REF.EN", reference);
    write_file("T.DE", "1,1:%s hat %d Dateien\\n\n1,2:schlicht\n");
    write_file("T.FR", "1,1:%s a %d fichiers\\n\n1,2:simple\n");
}

}  // namespace

using AttachCommand = TempDir;

// Attached, quietly, with the bytes ATTACH writes; over an old catalogue too;
// the output keeps the input's mode.
TEST_F(AttachCommand, AttachesExactlyTheSourcesNamedAndSaysNothing)
{
    write_sources();
    write_file("prog", "#!host bytes");
    chmod("prog", 0751);
    Streams r = attach({"--reference", "REF.EN", "-o", "out", "prog", "T.DE", "T.FR"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(to_hex(read_file("out")), to_hex(attached_by_tool("#!host bytes", {"T.DE", "T.FR"})));
    struct stat st;
    ASSERT_EQ(stat("out", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0751u);
    // Again over the catalogue it has: one language now, the old one gone.
    r = attach({"-o", "again", "out", "T.FR"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_hex(read_file("again")), to_hex(attached_by_tool("#!host bytes", {"T.FR"})));
    // In place, without -o.
    r = attach({"prog", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_hex(read_file("prog")), to_hex(attached_by_tool("#!host bytes", {"T.DE"})));
    EXPECT_TRUE(temporary_files(dir).empty());
}

// What a packager runs after strip: the stripped program gets its catalogue
// back and speaks the language.
TEST_F(AttachCommand, TakesAStrippedProgram)
{
    if (helper("strip").empty())
        GTEST_SKIP() << "no strip";
    write_file("probe", read_file(MORVELC_PROBE_PATH));
    chmod("probe", 0755);
    ASSERT_EQ(run_program({helper("strip"), "probe"}).status, 0);
    write_file("P.DE", "1,10:%d Dateien\\n\n");
    Streams r = attach({"-o", "speaks", "probe", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.err;
    Outcome said = run_program({dir + "/speaks"}, {"LANG=de_DE"});
    EXPECT_NE(said.out.find("2 Dateien"), std::string::npos) << said.out;
}

// Every refusal: its status, its words on standard error, nothing on
// standard output, and what is left of the output. Neither wrong usage (2)
// nor an error (1) changes the old output, nor makes one.
TEST_F(AttachCommand, EveryRefusalLeavesTheOldOutput)
{
    const struct {
        const char *what;
        std::vector<std::string> args;
        int status;
        const char *says;
    } cases[] = {
        {"a pattern", {"-o", "out", "prog", "T.*"}, 2, "'T.*' is a pattern: name each source"},
        {"a source named twice", {"-o", "out", "prog", "T.DE", "T.DE"}, 2, "T.DE is named twice"},
        {"-o naming the input", {"-o", "prog", "prog", "T.DE"}, 2, "-o names the INPUT"},
        {"no source", {"-o", "out", "prog"}, 2, "no source given"},
        {"an unknown option", {"--frobnicate", "-o", "out", "prog", "T.DE"}, 2, "unrecognized option '--frobnicate'"},
        {"a header without a prefix", {"--header", "h.h", "-o", "out", "prog", "T.DE"}, 2, "--header needs --prefix"},
        {"-o naming a source", {"--reference", "REF.EN", "-o", "T.DE", "bare", "T.DE"}, 2, "-o names a file the run reads"},
        {"-o naming the reference", {"--reference", "REF.EN", "-o", "REF.EN", "prog", "T.DE"}, 2,
         "-o names a file the run reads"},
        {"--header naming the reference", {"--reference", "REF.EN", "--header", "REF.EN", "--prefix", "P", "-o", "out",
                                           "prog", "T.DE"}, 2, "--header names a file the run reads"},
        {"--header naming a source", {"--reference", "REF.EN", "--header", "T.DE", "--prefix", "P", "-o", "out",
                                      "prog", "T.DE"}, 2, "--header names a file the run reads"},
        {"--header naming the input", {"--reference", "REF.EN", "--header", "prog", "--prefix", "P", "-o", "out",
                                       "prog", "T.DE"}, 2, "--header names the INPUT"},
        {"--header naming the output", {"--reference", "REF.EN", "--header", "out", "--prefix", "P", "-o", "out",
                                        "prog", "T.DE"}, 2, "--header names the OUTPUT"},
        {"a source that is no file", {"-o", "out", "prog", "T.XX"}, 1, "T.XX: error: can't open: No such file"},
        {"a name without a language code", {"-o", "out", "prog", "BAD"}, 1, "BAD: error: not a message source name"},
        {"two sources for one language", {"-o", "out", "prog", "T.DE", "sub/T.DE"}, 1,
         "sub/T.DE: error: a second source for language DE (the first: T.DE)"},
        {"a bad line", {"-o", "out", "prog", "L.DE"}, 1, "L.DE:2: error: not a message line"},
        {"swapped conversions", {"--reference", "REF.EN", "-o", "out", "prog", "S.DE"}, 1,
         "S.DE:1: error: message 1,1: takes (int, char *), the reference (REF.EN:1) (char *, int)"},
        {"a block larger than the buffer", {"--buffer", "20", "-o", "out", "prog", "T.DE"}, 1,
         "T.DE: error: the DE block is 40 bytes, more than the program's buffer of 20 bytes"},
        // The buffer of the header the program was compiled with: one made from the reference alone is too small.
        {"a block larger than the header's buffer", {"--buffer-from", "small.h", "-o", "out", "prog", "T.DE"}, 1,
         "T.DE: error: the DE block is 40 bytes, more than the program's buffer of 24 bytes"},
        {"a header without a buffer", {"--buffer-from", "REF.EN", "-o", "out", "prog", "T.DE"}, 1,
         "REF.EN: error: it defines no PREFIX_BUFFER_MAX: make it with morvelc-check --header"},
        {"--buffer and --buffer-from", {"--buffer", "20", "--buffer-from", "small.h", "-o", "out", "prog", "T.DE"}, 2,
         "--buffer and --buffer-from: give one"},
        {"a damaged catalogue in the input", {"-o", "out", "damaged", "T.DE"}, 1,
         "damaged: error: its catalogue is damaged"},
    };
    write_sources();
    mkdir("sub", 0755);
    write_file("sub/T.DE", "1,1:x\n");
    write_file("BAD", "1,1:x\n");
    write_file("L.DE", "1,1:x\nno line\n");
    write_file("S.DE", "1,1:%d Dateien hat %s\\n\n");
    write_file("prog", "host");
    // A catalogue whose directory points outside the file.
    write_file("damaged", "host" + le32(999) + le32(1) + le32(24) + std::string("MORVELC", 8));
    write_file("bare", "host");
    write_file("small.h", "#define P_BLOCK_MAX 12\n#define P_BUFFER_MAX 24\n");
    const Bytes reference = read_file("REF.EN"), source = read_file("T.DE");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("out", "an old output");
        Streams r = attach(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(read_file("out"), "an old output");
        EXPECT_EQ(read_file("prog"), "host");
        EXPECT_EQ(read_file("REF.EN"), reference);
        EXPECT_EQ(read_file("T.DE"), source);
    }
    EXPECT_TRUE(temporary_files(dir).empty());
}

// A write that fails half-way (a file size limit, as a full disk): the old
// output as it was, no temporary file, the input as it was; the same in place.
TEST_F(AttachCommand, AFailureMidWayLeavesTheOldOutput)
{
    write_file("T.DE", "1,1:" + std::string(200, 'x') + "\n");
    Bytes host(3000, 'h');
    write_file("prog", host);
    write_file("out", "an old output");
    auto limited = [&](const std::vector<std::string> &args) {
        std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -f 6; trap '' XFSZ; exec \"$@\"", "sh",
                                         MORVELC_ATTACH_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_apart(argv);
    };
    write_file("big", Bytes(6 * 512 - 100, 'h'));  // room for the host, not for its catalogue
    Streams r = limited({"-o", "out", "big", "T.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error: can't write because<File too large>"), std::string::npos) << r.err;
    EXPECT_EQ(read_file("out"), "an old output");
    r = limited({"big", "T.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file("big"), Bytes(6 * 512 - 100, 'h'));
    EXPECT_TRUE(temporary_files(dir).empty());
}

// The tool's own catalogue, attached by the build with morvelc-attach: the
// bytes ATTACH gives the same file.
TEST_F(AttachCommand, TheToolsOwnCatalogueIsWhatAttachWrites)
{
    Bytes built = read_file(MORVELC_PATH);
    write_file("TOOL", built);
    chmod("TOOL", 0755);
    std::string nls = std::string(MORVELC_SOURCE_DIR) + "/NLS/MORVELC.";
    Outcome r = run_program({dir + "/TOOL", "tool", "attach", nls + "DE", nls + "EN", nls + "ES"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(read_file("TOOL") == built);
    r = run_tool({"tool", "info"});
    EXPECT_NE(r.out.find("3 languages supported\nDE 487 byte\nEN 492 byte\nES 492 byte\n"), std::string::npos) << r.out;
}

// A translation made from an older reference text is left out, so that the
// program shows the new default; --keep-stale keeps it.
TEST_F(AttachCommand, StaleTranslationsAreLeftOut)
{
    write_sources();
    ASSERT_EQ(run_program({checker_path(), "--mark", "REF.EN", "T.DE"}).status, 0);
    write_file("REF.EN", "1,1:%s has %d files\\n\n1,2:plainer\n");
    write_file("prog", "host");
    Streams r = attach({"--reference", "REF.EN", "-o", "out", "prog", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("T.DE:4: warning: message 1,2: the reference text changed since this was translated (REF.EN:2)"),
              std::string::npos) << r.err;
    write_file("FRESH.DE", "1,1:%s hat %d Dateien\\n\n");
    EXPECT_EQ(to_hex(read_file("out")), to_hex(attached_by_tool("host", {"FRESH.DE"})));
    r = attach({"--reference", "REF.EN", "--keep-stale", "-o", "kept", "prog", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_hex(read_file("kept")), to_hex(attached_by_tool("host", {"T.DE"})));
}

// The fill of a regional block from its language leaves out what the
// language's own block leaves out: its stale translation never reaches
// pt_BR, which shows the new default there, as pt does.
TEST_F(AttachCommand, AFilledBlockTakesNoStaleTranslation)
{
    write_file("REF.EN", "1,1:hello\n1,2:bye\n");
    write_file("P.PT", "1,1:ola\n1,2:adeus\n");
    write_file("P.pt_BR", "1,2:tchau\n");
    ASSERT_EQ(run_program({checker_path(), "--mark", "REF.EN", "P.PT"}).status, 0);
    write_file("REF.EN", "1,1:hello, world\n1,2:bye\n");
    Streams r = attach({"--reference", "REF.EN", "-o", "prog", MORVELC_LOOKUP_PATH, "P.PT", "P.pt_BR"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lookups = {dir + "/prog", "t", "1,1", "hello, world", "t", "1,2", "bye"};
    EXPECT_EQ(run_program(lookups, {"LANG=pt_PT.UTF-8"}).out, "hello, world\nadeus\n");
    EXPECT_EQ(run_program(lookups, {"LANG=pt_BR.UTF-8"}).out, "hello, world\ntchau\n") << "the stale ola filled in";
}

// --leave-out-refused: a translation the check refuses is left out of its
// block with a warning, the rest attached; without it the run fails.
TEST_F(AttachCommand, RefusedTranslationsLeftOutWhenAsked)
{
    write_sources();
    write_file("prog", "host");
    write_file("B.DE", "1,1:%s hat %d Dateien und %s\\n\n1,2:schlicht\\n\n");
    write_file("EMPTY.DE", "");
    Streams strict = attach({"--reference", "REF.EN", "-o", "out", "prog", "B.DE"});
    EXPECT_EQ(strict.status, 1);
    EXPECT_FALSE(file_exists("out"));
    Streams r = attach({"--reference", "REF.EN", "--leave-out-refused", "-o", "out", "prog", "B.DE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("B.DE:1: warning: message 1,1: takes (char *, int, char *), the reference (REF.EN:1) "
                         "(char *, int): left out"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("B.DE:2: warning: message 1,2: the reference (REF.EN:2) does not end with a newline, the "
                         "translation does: left out"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(to_hex(read_file("out")), to_hex(attached_by_tool("host", {"EMPTY.DE"})));
}

// Regional and three-letter languages: morvelc-attach tags each block with
// its language (from the source's name, or its "# @language" mark), puts
// the plain blocks before the tagged ones, and the author's reader picks as
// gettext picks; the original design's loader, which reads two bytes, gets
// the plain block of the code. TRUNCATE and a new attach give the same
// catalogue; DUMP writes each tagged block to its own name, with its mark.
TEST_F(AttachCommand, RegionalAndThreeLetterLanguages)
{
    write_file("probe", read_file(MORVELC_PROBE_PATH));
    chmod("probe", 0755);
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"P.pt_BR", "1,10:%d PT-BR\\n\n"}, {"P.PT", "1,10:%d PT\\n\n"},  {"P.zh_CN", "1,10:%d ZH-CN\\n\n"},
        {"TW.ZH", "# @language zh_TW\n1,10:%d ZH-TW\\n\n"},           {"P.SR", "1,10:%d SR\\n\n"},
        {"P.sr@latin", "1,10:%d SR-latin\\n\n"},                       {"P.fil", "1,10:%d FIL\\n\n"}};
    std::vector<std::string> args = {"-o", "speaks", "probe"};
    for (const auto &s : sources) {
        write_file(s.first, s.second);
        args.push_back(s.first);
    }
    Streams r = attach(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        std::vector<std::string> env;
        const char *says;
    } runs[] = {
        {{"LANG=pt_BR.UTF-8"}, "2 PT-BR\n"},  {{"LANG=pt_PT"}, "2 PT\n"},       {{"LANG=pt"}, "2 PT\n"},
        {{"LANG=zh_TW.UTF-8"}, "2 ZH-TW\n"},  {{"LANG=zh_CN"}, "2 ZH-CN\n"},    {{"LANG=zh_HK"}, "2 files\n"},
        {{"LANG=sr_RS@latin"}, "2 SR-latin\n"}, {{"LANG=sr_RS"}, "2 SR\n"},     {{"LANG=fil_PH"}, "2 FIL\n"},
        {{"LANG=fi_FI"}, "2 files\n"},        {{"LANG=de_DE", "LANGUAGE=pt_BR:pt"}, "2 PT-BR\n"},
        {{"LANG=de_DE", "LANGUAGE=zh_HK:pt"}, "2 PT\n"},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.env.back());
        EXPECT_EQ(run_program({dir + "/speaks"}, run.env).out, run.says);
    }
    EXPECT_EQ(run_program({dir + "/speaks", "status"}, {"LANG=pt_BR"}).out, "2 PT-BR\nloaded PT (pt_BR)\n");

    // The plain blocks first, each tagged one with its whole language.
    Outcome info = run_tool({"speaks", "info"});
    EXPECT_NE(info.out.find("PT 15 byte\nSR 15 byte\nPT 18 byte (pt_BR)\nZH 18 byte (zh_CN)\nZH 18 byte (zh_TW)\n"
                            "SR 21 byte (sr@latin)\nF_ 16 byte (fil)\n"),
              std::string::npos)
        << info.out;
    // The check of a program verifies each block with its tag, the sources named as they were attached.
    std::vector<std::string> check = {checker_path(), "--program", "speaks"};
    check.insert(check.end(), args.begin() + 3, args.end());
    Outcome verified = run_program(check);
    EXPECT_EQ(verified.status, 0) << verified.out;
    EXPECT_EQ(verified.out, "speaks: carries the catalogue of the sources (7 languages)\n");
    write_file("P.pt_PT", read_file("P.pt_BR"));
    verified = run_program({checker_path(), "--program", "speaks", "P.PT", "P.SR", "P.pt_PT", "P.zh_CN", "TW.ZH",
                            "P.sr@latin", "P.fil"});
    EXPECT_NE(verified.out.find("speaks: error: language 3 is pt_BR, the sources give pt_PT (P.pt_PT)"), std::string::npos)
        << verified.out;
    // The original loader takes the first block of LANG's two bytes: the plain one.
    const struct {
        const char *lang, *says;
    } original[] = {{"pt_BR", "%d PT\\n"}, {"sr_RS@latin", "%d SR\\n"}, {"zh_TW", "%d ZH-CN\\n"}, {"fil_PH", "none"}};
    static unsigned char buffer[4096];
    for (const auto &o : original) {
        SCOPED_TRACE(o.lang);
        setenv("LANG", o.lang, 1);
        nls_messages = nullptr;
        testing::internal::CaptureStdout();
        nls_load((dir + "/speaks").c_str(), buffer, sizeof buffer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        std::string said = nls_text(NLS_ID(1, 10), "none");
        if (said.size() > 1 && said.back() == '\n')
            said = said.substr(0, said.size() - 1) + "\\n";
        EXPECT_EQ(said, o.says);
    }
    unsetenv("LANG");
    nls_messages = nullptr;

    // TRUNCATE, attach again: the same bytes. DUMP: each block to its name, back to the same catalogue.
    const Bytes attached = read_file("speaks");
    ASSERT_EQ(run_tool({"speaks", "truncate"}).status, 0);
    r = attach(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_hex(read_file("speaks")), to_hex(attached));
    Outcome dumped = run_tool({"speaks", "dump"});
    ASSERT_EQ(dumped.status, 0) << dumped.out;
    EXPECT_EQ(read_file("SPEAKS.pt_BR"), "# @language pt_BR\r\n1,10:%d PT-BR\\n\r\n");  // DUMP's lines end in CR LF
    EXPECT_EQ(read_file("SPEAKS.PT"), "1,10:%d PT\\n\r\n");
    EXPECT_EQ(read_file("SPEAKS.fil"), "# @language fil\r\n1,10:%d FIL\\n\r\n");
    r = attach({"-o", "again", "probe", "SPEAKS.PT", "SPEAKS.SR", "SPEAKS.pt_BR", "SPEAKS.zh_CN", "SPEAKS.zh_TW",
                "SPEAKS.sr@latin", "SPEAKS.fil"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(to_hex(read_file("again")), to_hex(attached));
    // Two sources for one language and tag are refused, as two for one code are.
    write_file("Q.pt_BR", "1,10:x\n");
    r = attach({"-o", "twice", "probe", "P.pt_BR", "Q.pt_BR"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Q.pt_BR: error: a second source for language pt_BR (the first: P.pt_BR)"), std::string::npos)
        << r.err;
    // ATTACH itself tags nothing: bytes 12 to 15 of each entry stay 0.
    write_file("P.DE", "1,10:%d Dateien\\n\n");
    const Bytes plain = attached_by_tool(read_file("probe"), {"P.DE", "P.PT"});
    const size_t directory = plain.size() - 20 - 2 * 16;
    for (size_t entry = 0; entry < 2; entry++)
        EXPECT_EQ(plain.substr(directory + entry * 16 + 12, 4), std::string(4, '\0'));
}
