// The reader as a program author's program meets it: silent on every stream,
// a status that says what happened, and the user's language as the system's
// other programs read it. The tool keeps its own loader: LANG alone, with
// its messages.
#include "fixture.h"

#include "morvelc/nls_container.h"

#include <cstdlib>
#include <sys/stat.h>

namespace {

const std::string probe_path = MORVELC_PROBE_PATH;

// The probe copied into the test's directory, with a catalogue or without.
std::string probe(const std::string &name, const std::vector<Language> &languages, bool with_catalogue = true)
{
    Bytes program = read_file(probe_path);
    write_file(name, with_catalogue ? container_file(program, languages) : program);
    chmod(name.c_str(), 0755);
    return name;
}

}  // namespace

using Reader = TempDir;

// Whatever happens, the program's output is its own: nothing on either
// stream (run_program reads both) but its line, and the status says why.
TEST_F(Reader, ProgramOutputIsItsOwn)
{
    const std::vector<Language> fits = {{"DE", block({{0x010A, "%d Dateien\n"}})}};
    const std::vector<Language> too_big = {{"DE", block({{0x010A, "%d Dateien\n" + std::string(100, ' ')}})}};
    const struct {
        const char *what;
        std::string program;
        std::string out;
    } cases[] = {
        {"loaded", probe("fits", fits), "2 Dateien\nloaded DE\n"},
        {"no catalogue", probe("plain", fits, false),
         "2 files\nno catalogue in the program's file (stripped?): the built-in texts\n"},
        {"block too big", probe("big", too_big),
         "2 files\nthe block needs 120 bytes, more than the buffer: the built-in texts\n"},
        {"no block for the language", probe("french", {{"FR", block({{0x010A, "%d fichiers\n"}})}}),
         "2 files\nno block for the user's language: the built-in texts\n"},
    };
    for (const auto &c : cases) {
        // Its own line on standard output, and nothing on standard error.
        Streams r = run_apart({dir + "/" + c.program}, {"LANG=de_DE.UTF-8"});
        EXPECT_EQ(r.out, c.out.substr(0, c.out.find('\n') + 1)) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
        r = run_apart({dir + "/" + c.program, "status"}, {"LANG=de_DE.UTF-8"});
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, "") << c.what;
    }
    // The tool writes its reports to standard output alone.
    Streams info = run_apart({tool_path(), "fits", "info"});
    EXPECT_EQ(info.out, "MORVELC 1.0\nhallo world\nFITS: 1 languages supported\nDE 20 byte\n");
    EXPECT_EQ(info.err, "");
    // Stripped: a program that carried a catalogue and lost it to strip.
    ASSERT_EQ(run_tool({"fits", "truncate"}).status, 0);
    EXPECT_EQ(run_program({dir + "/fits"}, {"LANG=de"}).out, "2 files\n");
}

// The user's language: the locale is the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty; C and POSIX keep the built-in texts and
// leave LANGUAGE unread; LANGUAGE's entries come before the locale.
TEST_F(Reader, LocaleChoosesTheBlock)
{
    write_file("P.EXE", container_file("host", {{"DE", block({{1, "de"}})}, {"FR", block({{1, "fr"}})},
                                                {"PT", block({{1, "pt"}})}}));
    write_file("ONE.EXE", container_file("host", {{"DE", block({{1, "de"}})}}));
    const struct {
        std::vector<std::pair<const char *, const char *>> env;
        const char *file;
        nls_result result;
        const char *code;
    } cases[] = {
        {{}, "P.EXE", NLS_BUILT_IN, ""},
        {{{"LANG", "de_DE.UTF-8"}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "C"}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LC_MESSAGES", "fr_FR"}, {"LANG", "de"}}, "P.EXE", NLS_LOADED, "FR"},
        {{{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "fr_FR"}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "de_DE"}, {"LANG", "pt"}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "fr"}}, "P.EXE", NLS_LOADED, "FR"},
        {{{"LC_ALL", "C"}, {"LANG", "de"}}, "P.EXE", NLS_BUILT_IN, ""},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "fr"}}, "P.EXE", NLS_BUILT_IN, ""},
        {{{"LANGUAGE", "fr"}}, "P.EXE", NLS_BUILT_IN, ""},
        {{{"LANG", "de"}, {"LANGUAGE", "fr"}}, "P.EXE", NLS_LOADED, "FR"},
        {{{"LANG", "de"}, {"LANGUAGE", "sv:pt_BR:fr"}}, "P.EXE", NLS_LOADED, "PT"},
        {{{"LANG", "de"}, {"LANGUAGE", "sv:x"}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LANG", "de"}, {"LANGUAGE", ""}}, "P.EXE", NLS_LOADED, "DE"},
        {{{"LANG", "sv_SE"}}, "P.EXE", NLS_NO_LANGUAGE, ""},
        {{{"LANG", "pt_PT"}}, "P.EXE", NLS_LOADED, "PT"},
        // A language of three letters is not the two-letter one it begins with.
        {{{"LANG", "fil_PH"}}, "P.EXE", NLS_NO_LANGUAGE, ""},
        {{{"LANG", "fra"}}, "P.EXE", NLS_NO_LANGUAGE, ""},
        {{{"LANG", "pap_AW.UTF-8"}, {"LANGUAGE", "deu:fr"}}, "P.EXE", NLS_LOADED, "FR"},
        {{{"LANG", "fr.UTF-8@euro"}}, "P.EXE", NLS_LOADED, "FR"},
        {{{"LANG", "de@euro"}}, "P.EXE", NLS_LOADED, "DE"},
        // A lone language loads only for those who name it.
        {{{"LANG", "fr"}}, "ONE.EXE", NLS_NO_LANGUAGE, ""},
        {{{"LANG", "de_AT"}}, "ONE.EXE", NLS_LOADED, "DE"},
        {{}, "ONE.EXE", NLS_BUILT_IN, ""},
    };
    unsigned char buffer[100];
    for (const auto &c : cases) {
        std::string shown;
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            unsetenv(name);
        for (const auto &e : c.env) {
            setenv(e.first, e.second, 1);
            shown += std::string(e.first) + "=" + e.second + " ";
        }
        nls_messages = nullptr;
        nls_messages_length = 0;
        testing::internal::CaptureStdout();
        nls_status status = nls_load_file(c.file, buffer, sizeof buffer);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << shown;
        EXPECT_EQ(status.result, c.result) << shown << c.file;
        EXPECT_STREQ(status.code, c.code) << shown << c.file;
        EXPECT_STREQ(nls_text(1, "built-in"), c.result == NLS_LOADED ? (c.code[0] == 'D' ? "de" : c.code[0] == 'F' ? "fr" : "pt") : "built-in")
            << shown;
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        unsetenv(name);
    nls_messages = nullptr;
    nls_messages_length = 0;
}

// The tool reads LANG alone, and a tool without its catalogue still says so.
TEST_F(Reader, ToolKeepsItsOwnLoader)
{
    const std::string banner = "MORVELC 1.0\nhallo world\n";
    EXPECT_EQ(run_tool({"x", "info"}, {"LC_ALL=de_DE.UTF-8", "LC_MESSAGES=de", "LANGUAGE=de"}).out.substr(0, banner.size()),
              banner);
    EXPECT_EQ(run_tool({"x", "info"}, {"LC_ALL=C", "LANG=de"}).out.substr(0, 23), "MORVELC 1.0\n Hallo Welt");
    write_file("T.EXE", read_file(tool_path()));
    chmod("T.EXE", 0755);
    ASSERT_EQ(run_tool({"t", "truncate"}).status, 0);
    Outcome r = run_program({dir + "/T.EXE", "t", "info"}, {"LANG=de"});
    EXPECT_EQ(r.out, "no MORVELC record found\n" + banner + "no MORVELC record found\n");
}
