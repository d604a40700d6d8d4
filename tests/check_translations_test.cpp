// morvelc-check on a table of broken translations, run as a user runs it.
#include "fixture.h"
#include <fstream>
#include <sys/stat.h>

namespace {

const char *reference =
    "# the program's own texts\n"
    "1,1:%s has %d files\n"
    "1,2:plain text\n"
    "1,3:%-5s|%.*f\n";

struct Checked {
    int status;
    std::string out;
};

Checked check(const Bytes &translation)
{
    write_file("REF.EN", reference);
    write_file("T.DE", translation);
    Outcome r = run_program({checker_path(), "REF.EN", "T.DE"});
    return {r.status, r.out};
}

}  // namespace

using Checker = TempDir;

TEST_F(Checker, FindingsOfBrokenTranslations)
{
    const std::string complete = "1,2:schlichter Text\n1,3:%5s|%.*f\n";
    std::string thirty;
    for (int i = 0; i < 30; i++)
        thirty += "%d";
    // 66,000 bytes on a message line and 131 continuation lines.
    std::string longer_than_a_record(500, 'x');
    for (int i = 0; i < 131; i++)
        longer_than_a_record += "\n#+" + std::string(500, 'x');
    const struct {
        const char *what;
        Bytes source;
        int status;
        std::string out;
    } cases[] = {
        {"clean, flags differ", "1,1:%s hat %d Dateien\n" + complete, 0, ""},
        {"a line end the default lacks", "1,1:%s hat %d Dateien\\n\n" + complete, 1,
         "T.DE:1: error: message 1,1: the reference (REF.EN:2) does not end with a newline, the translation does\n"},
        {"a line begun that the default does not begin", "1,1:\\n%s hat %d Dateien\n" + complete, 1,
         "T.DE:1: error: message 1,1: the reference (REF.EN:2) does not begin with a newline, the translation does\n"},
        {"swapped conversions", "1,1:%d Dateien in %s\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (int, char *), the reference (REF.EN:2) (char *, int)\n"},
        {"a conversion missing", "1,1:%s hat Dateien\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *), the reference (REF.EN:2) (char *, int)\n"},
        {"a conversion too many", "1,1:%s %d %d\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *, int, int), the reference (REF.EN:2) (char *, int)\n"},
        {"a star width counts", "1,1:%s %d\n1,2:x\n1,3:%5s|%f\n", 1,
         "T.DE:3: error: message 1,3: takes (char *, double), the reference (REF.EN:4) (char *, int, double)\n"},
        {"signed and unsigned apart, as msgfmt -c holds them (\"99% of\" is % o)", "1,1:%s %u\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *, unsigned int), the reference (REF.EN:2) (char *, int)\n"},
        {"a character is no number", "1,1:%s %c\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *, int (a character)), the reference (REF.EN:2) (char *, int)\n"},
        {"length modifiers count", "1,1:%s %ld\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *, long), the reference (REF.EN:2) (char *, int)\n"},
        {"%n", "1,1:%s %d%n\n" + complete, 1, "T.DE:1: error: message 1,1: %n is never allowed\n"},
        {"stray percent", "1,1:%s %d\n1,2:100%\n1,3:%5s|%.*f\n", 1,
         "T.DE:2: error: message 1,2: a '%' that is no conversion (write %% for a '%')\n"},
        {"a width that writes a gigabyte", "1,1:%999999999s %d\n" + complete, 1,
         "T.DE:1: error: message 1,1: a width or precision above 255, which the reader does not take: %999999999s\n"},
        {"a precision too", "1,1:%s %.300d\n" + complete, 1,
         "T.DE:1: error: message 1,1: a width or precision above 255, which the reader does not take: %.300d\n"},
        {"a precision on %s (a maximum) too", "1,1:%.2505s %d\n" + complete, 1,
         "T.DE:1: error: message 1,1: a width or precision above 255, which the reader does not take: %.2505s\n"},
        {"another word order", "1,1:%2$d Dateien hat %1$s\n1,2:x\n1,3:%3$.*2$f|%1$5s\n", 0, ""},
        {"the I flag, the locale's digits (glibc's)", "1,1:%s %Id\n1,2:x\n1,3:%I5s|%I.*f\n", 0, ""},
        {"the I flag numbered", "1,1:%2$Id Dateien hat %1$s\n" + complete, 0, ""},
        {"numbered and not", "1,1:%2$d Dateien hat %s\n" + complete, 1,
         "T.DE:1: error: message 1,1: numbered conversions must all be numbered, a '*' width or precision too (%1$*2$d)\n"},
        {"a number left out", "1,1:%1$s %3$d\n" + complete, 1,
         "T.DE:1: error: message 1,1: numbered conversions must use every number from 1 up to the last\n"},
        {"numbered, the types swapped", "1,1:%2$s %1$d\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (int, char *), the reference (REF.EN:2) (char *, int)\n"},
        {"%C, a wint_t more", "1,1:%s %d %C\n" + complete, 1,
         "T.DE:1: error: message 1,1: takes (char *, int, wint_t), the reference (REF.EN:2) (char *, int)\n"},
        // glibc's text of errno takes no argument: msgfmt -c lets a translation add it or leave it out.
        {"%m", "1,1:%s %d: %m\n" + complete, 0, ""},
        {"%lm", "1,1:%s %d %lm\n" + complete, 1, "T.DE:1: error: message 1,1: %lm is not accepted\n"},
        {"32 conversions", "1,1:%s %d" + thirty + "\n" + complete, 1,
         "T.DE:1: error: message 1,1: more than 31 conversions\n"},
        {"missing id", "1,1:%s %d\n1,3:%5s|%.*f\n", 0,
         "T.DE: warning: message 1,2 of the reference (REF.EN:3) is missing: its default is shown\n"},
        {"duplicate id", "1,1:%s %d\n1,1:%d %s\n" + complete, 0,
         "T.DE:2: warning: message 1,1: given again (first at line 1): only the first is used\n"},
        {"number 300", "1,1:%s %d\n1,300:x\n" + complete, 0,
         "T.DE:2: warning: message 2,44: message number 300 folds: the message is read as 2,44\n"
         "T.DE:2: warning: message 2,44: not in the reference\n"},
        {"the compiler's own findings", "1,1:%s %d\nno message here\n1,2:" + longer_than_a_record + "\n1,3:%5s|%.*f\n", 1,
         "T.DE:2: error: not a message line (missing 'num, num :'): no message here\n"
         "T.DE:3: error: message 1,2: the text is 66000 bytes, more than the 65530 a message holds\n"},
        {"a continuation line under no message", "1,1:%s %d\n# a comment\n#+more\n" + complete, 0,
         "T.DE:3: warning: a continuation line (#+) with no message line above it: read as a comment\n"},
    };
    for (const auto &c : cases) {
        Checked r = check(c.source);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

TEST_F(Checker, ReferenceAloneAndUnreadableFiles)
{
    write_file("REF.EN", reference);
    Outcome r = run_program({checker_path(), "REF.EN"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    write_file("BAD.EN", "1,1:%n\n");
    r = run_program({checker_path(), "BAD.EN", "REF.EN"});
    EXPECT_EQ(r.out, "BAD.EN:1: error: message 1,1: %n is never allowed\n"
                     "REF.EN:2: warning: message 1,1: the reference's message (BAD.EN:1) is refused: the program's "
                     "default is shown\n"
                     "REF.EN:3: warning: message 1,2: not in the reference\n"
                     "REF.EN:4: warning: message 1,3: not in the reference\n");
    EXPECT_EQ(r.status, 1);
    r = run_program({checker_path(), "REF.EN", "NONE.DE"});
    EXPECT_EQ(r.out, "NONE.DE: error: can't open: No such file or directory\n");
    EXPECT_EQ(r.status, 1);
}

// The tool's own catalogue, kept byte for byte as the tool has always carried
// it, has one line the check refuses (so its build checks each source alone);
// the example's pass.
TEST(CheckerOwnSources, TheToolsAndTheExamplesPass)
{
    const std::string nls = std::string(MORVELC_SOURCE_DIR) + "/NLS/MORVELC.";
    Outcome r = run_program({checker_path(), nls + "EN", nls + "DE", nls + "ES"});
    EXPECT_EQ(r.out, nls + "ES:10: error: message 2,1: the reference (" + nls +
                         "EN:10) ends with a newline, the translation does not\n");
    EXPECT_EQ(r.status, 1);
    r = run_program({checker_path(), nls + "DE"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    const std::string hello = std::string(MORVELC_SOURCE_DIR) + "/examples/hello/NLS/HELLO.";
    r = run_program({checker_path(), hello + "EN", hello + "DE", hello + "FR", hello + "ES"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
}

// Texts that are no printf formats (strftime patterns, "Use%"): marked
// "# @text", or found so, they are read as plain texts. A marked one is
// shown as it stands, its translations too; one found so stands for no
// argument, and a translation that takes one is refused (the program's
// printf would read it from nothing), while one that is no format either
// ("%e. %b %Y") passes. A format the check refuses stays refused.
TEST_F(Checker, PlainTexts)
{
    write_file("REF.EN", "1,1:%b %e  %Y\n# @text\n1,2:Use%\n1,3:Context: %C\n1,4:%s %n\n# @text here\n1,5:x\n"
                         "# @text\n# @plural BITS\n2,0:bit\n2,1:bits\n1,6:Use%\n");
    write_file("T.DE", "1,1:%e. %b %Y\n1,2:Verw%\n1,3:Kontext: %C\n1,4:%s\n1,5:y\n"
                       "255,255:nplurals=2; plural=(n != 1);\n2,0:%u Bit\n2,1:%u Bits\n1,6:Nutze %s\n");
    Outcome r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "REF.EN:1: warning: message 1,1: a '%' that is no conversion (write %% for a '%'): read as plain "
                     "text, not as a printf format (a '# @text' line above it says so)\n"
                     "REF.EN:5: error: message 1,4: %n is never allowed\n"
                     "REF.EN:6: error: a mark needs one C identifier (# @name NAME or # @plural NAME), or none (# @text)\n"
                     "REF.EN:12: warning: message 1,6: a '%' that is no conversion (write %% for a '%'): read as plain "
                     "text, not as a printf format (a '# @text' line above it says so)\n"
                     "T.DE:4: warning: message 1,4: the reference's message (REF.EN:5) is refused: the program's default "
                     "is shown\n"
                     "T.DE:9: error: message 1,6: takes (char *), and the reference (REF.EN:12) is plain text, which "
                     "takes none\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(Checker, StatisticsNameTextsLeftAsTheyWere)
{
    write_file("REF.EN", "1,1:%s has %d files\n1,2:plain text\n1,3:OK\n1,4:gone\n");
    write_file("T.DE", "1,1:%s hat %d Dateien\n1,2:plain text\n1,3:OK\n1,9:extra\n");
    Outcome r = run_program({checker_path(), "--statistics", "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "T.DE:2: warning: message 1,2: the same text as the reference: not translated?\n"
                     "T.DE:3: warning: message 1,3: the same text as the reference: not translated?\n"
                     "T.DE:4: warning: message 1,9: not in the reference\n"
                     "T.DE: warning: message 1,4 of the reference (REF.EN:4) is missing: its default is shown\n"
                     "T.DE: 3 translated, 0 stale, 1 missing, 1 extra, 2 identical to the reference\n");
    EXPECT_EQ(r.status, 0);
    r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.out.find("same text"), std::string::npos) << "identical texts are a finding only with --statistics";
}

// A plural message counts once, as msgfmt counts it, however many forms the
// language has; a stale one apart.
TEST_F(Checker, StatisticsCountAsMsgfmtCounts)
{
    write_file("REF.EN", "1,1:one\n# @plural FILES\n2,0:%d file\n2,1:%d files\n");
    write_file("T.PL", "255,255:nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n"
                       "2,0:%d plik\n2,1:%d pliki\n2,2:%d plikow\n");
    Outcome r = run_program({checker_path(), "--statistics", "REF.EN", "T.PL"});
    EXPECT_NE(r.out.find("T.PL: 1 translated, 0 stale, 1 missing, 0 extra, 0 identical to the reference\n"), std::string::npos)
        << r.out;
    // Marked, then the plural default changed: the message is stale as a whole.
    ASSERT_EQ(run_program({checker_path(), "--mark", "REF.EN", "T.PL"}).status, 0);
    write_file("REF.EN", "1,1:one\n# @plural FILES\n2,0:%d file\n2,1:%d files found\n");
    r = run_program({checker_path(), "--statistics", "REF.EN", "T.PL"});
    EXPECT_NE(r.out.find("T.PL:3: warning: message 2,0: the reference text changed since this was translated (REF.EN:3)"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("T.PL: 0 translated, 1 stale, 1 missing, 0 extra, 0 identical to the reference\n"), std::string::npos)
        << r.out;
}

// --mark writes the reference text each message now translates; a changed
// reference text makes the message stale, a text that only moved in the
// reference does not; marks are comments, so the block is the same.
TEST_F(Checker, MarksFollowTheReferenceText)
{
    write_file("REF.EN", "# texts\n1,1:%s has %d files\\n\n1,2:plain\n");
    Bytes translation = "# Deutsch\n1,1:%s hat %d Dateien\\n\n\n1,2:schlicht\n";
    write_file("T.DE", translation);
    Outcome r = run_program({checker_path(), "--mark", "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "T.DE: marked 1,1 1,2\n");
    Bytes marked = read_file("T.DE");
    EXPECT_NE(marked.find("# Deutsch\n# @from "), std::string::npos) << marked;
    EXPECT_NE(marked.find(" %s has %d files\\n\n1,1:%s hat %d Dateien\\n\n\n# @from "), std::string::npos) << marked;
    EXPECT_NE(marked.find(" plain\n1,2:schlicht\n"), std::string::npos) << marked;
    // Marking again changes nothing; a block compiles as before.
    r = run_program({checker_path(), "--mark", "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "T.DE: every mark was current\n");
    EXPECT_EQ(read_file("T.DE"), marked);
    // Moved in the reference, the same texts: no warning.
    write_file("REF.EN", "1,2:plain\n\n# texts, moved\n1,1:%s has %d files\\n\n");
    r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "");
    // A text changed: that one message is stale.
    write_file("REF.EN", "1,1:%s has %d files\\n\n1,2:plain text\n");
    r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "T.DE:6: warning: message 1,2: the reference text changed since this was translated (REF.EN:2): "
                     "the default is shown\n");
    EXPECT_EQ(r.status, 0);
    // Both stale, one updated by the translator and named: only that one is
    // marked, the other stays stale, its mark as it was.
    write_file("REF.EN", "1,1:%s has %d files!\\n\n1,2:plain text\n");
    const Bytes stale = read_file("T.DE");
    r = run_program({checker_path(), "--mark", "REF.EN", "T.DE", "1,2"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("T.DE: marked 1,2\n"), std::string::npos) << r.out;
    const Bytes after = read_file("T.DE");
    EXPECT_EQ(after.substr(0, after.find("\n\n")), stale.substr(0, stale.find("\n\n")));  // 1,1 and its mark untouched
    EXPECT_NE(after.find(" plain text\n1,2:schlicht\n"), std::string::npos) << after;
    r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.out, "T.DE:3: warning: message 1,1: the reference text changed since this was translated (REF.EN:1): "
                     "the default is shown\n");
    // A message it does not have: nothing marked.
    r = run_program({checker_path(), "--mark", "REF.EN", "T.DE", "1,1", "7,7"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("T.DE: error: message 7,7 is not one of its messages the reference has: nothing marked"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(read_file("T.DE"), after);
    // A source whose check fails is not marked.
    write_file("BAD.DE", "1,1:%d hat %s\n");
    r = run_program({checker_path(), "--mark", "REF.EN", "BAD.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file("BAD.DE"), "1,1:%d hat %s\n");
}

TEST_F(Checker, ByteOrderMarkAndTheUsualOptions)
{
    write_file("REF.EN", "\xEF\xBB\xBF" "1,1:first\n1,2:second\n");
    Outcome r = run_program({checker_path(), "REF.EN"});
    EXPECT_EQ(r.out, "REF.EN:1: error: the file starts with a UTF-8 byte-order mark: save it without one\n");
    EXPECT_EQ(r.status, 1);

    r = run_program({checker_path(), "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: morvelc-check [OPTION]... REFERENCE [SOURCE]...\n", 0), 0u) << r.out;
    r = run_program({checker_path(), "--version"});
    EXPECT_EQ(r.out, "morvelc-check (MORVELC) 1.0\n");
    r = run_program({checker_path(), "--frobnicate", "REF.EN"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "morvelc-check: unrecognized option '--frobnicate'\nTry 'morvelc-check --help' for more information.\n");
}

// Plural messages: the reference lays them out, each translation gives the
// forms its rule asks for, each form taking the defaults' arguments.
TEST_F(Checker, PluralForms)
{
    const std::string reference = "# @plural FILES\n1,8:%d file\n1,9:%d files\n1,20:other\n";
    const std::string polish_rule = "255,255:nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);\n";
    const struct {
        const char *what;
        std::string reference, translation;
        int status;
        std::string out;
    } cases[] = {
        {"three forms of Polish", reference, polish_rule + "1,8:%d plik\n1,9:%d pliki\n1,10:%d plików\n1,20:inne\n", 0, ""},
        {"a plural message not translated: one message missing", reference, polish_rule + "1,20:inne\n", 0,
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is missing: its defaults are shown\n"},
        {"a form missing", reference, polish_rule + "1,8:%d plik\n1,9:%d pliki\n1,20:inne\n", 0,
         "T.PL: warning: form 3 of the plural message 1,8 (REF.EN:2) is missing (the rule at line 1 has 3): the default is "
         "shown for its numbers\n"},
        {"a form with other arguments", reference, polish_rule + "1,8:%d plik\n1,9:%d pliki\n1,10:%s plików\n1,20:inne\n", 1,
         "T.PL:4: error: message 1,10: takes (char *), the reference (REF.EN:3) (int)\n"},
        {"more forms than the rule", reference,
         "255,255:nplurals=2; plural=(n != 1);\n1,8:%d Datei\n1,9:%d Dateien\n1,10:%d Dateien?\n1,20:andere\n", 0,
         "T.PL:4: warning: message 1,10: form 3 of the plural message 1,8, and the rule at line 1 has 2: never shown\n"},
        {"no rule", reference, "1,8:%d Datei\n1,9:%d Dateien\n1,20:andere\n", 0,
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is a plural message, and the file has no plural rule "
         "(message 255,255): its defaults are shown\n"},
        {"a rule that does not parse", reference, "255,255:nplurals=2; plural=n ?;\n1,8:%d Datei\n1,9:%d Dateien\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule does not parse (write it as in a PO file's Plural-Forms: "
         "nplurals=2; plural=(n != 1);)\n"
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is a plural message, and the file has no plural rule "
         "(message 255,255): its defaults are shown\n"},
        // As msgfmt -c refuses it: a rule that divides by zero for any n, the first named.
        {"a rule that divides by zero", reference, "255,255:nplurals=2; plural=n/0;\n1,8:%d Datei\n1,9:%d Dateien\n1,20:x\n",
         1, "T.PL:1: error: message 255,255: the plural rule divides by zero for n = 0\n"},
        {"a rule that divides by zero for one n", reference,
         "255,255:nplurals=3; plural=(1 + (1 / (n - 257)));\n1,8:%d a\n1,9:%d b\n1,10:%d c\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule divides by zero for n = 257\n"},
        // Where this project's limits are the cause, the words name them (msgfmt -c takes both).
        {"ten forms", reference, "255,255:nplurals=10; plural=n%10;\n1,8:%d a\n1,9:%d b\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule has nplurals=10, and a plural message here has 1 to 6 forms\n"
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is a plural message, and the file has no plural rule "
         "(message 255,255): its defaults are shown\n"},
        {"a rule nested 33 deep", reference,
         "255,255:nplurals=2; plural=" + std::string(33, '(') + "n!=1" + std::string(33, ')') +
             ";\n1,8:%d a\n1,9:%d b\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule nests deeper than the 32 levels of parentheses the reader reads\n"
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is a plural message, and the file has no plural rule "
         "(message 255,255): its defaults are shown\n"},
        {"a rule nested 32 deep", reference,
         "255,255:nplurals=2; plural=" + std::string(32, '(') + "n!=1" + std::string(32, ')') +
             ";\n1,8:%d a\n1,9:%d b\n1,20:x\n", 0, ""},
        // A form the rule gives seldom (for fewer than five of 0 to 1,000) may leave the count out, as msgfmt -c lets it.
        {"a form for one number without its count", reference,
         "255,255:nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\n1,8:ein Byte\n1,9:zwei\n1,10:%d Bytes\n1,20:x\n", 0, ""},
        {"a form for many numbers without its count", reference,
         "255,255:nplurals=2; plural=(n != 1);\n1,8:%d Byte\n1,9:Bytes\n1,20:x\n", 1,
         "T.PL:3: error: message 1,9: form 2 leaves out the defaults' last conversions (the reference: REF.EN:3), and "
         "the rule gives it for five numbers or more of 0 to 1,000: only a form for fewer may\n"},
        {"French: a form for 0 and 1 without its count", reference,
         "255,255:nplurals=2; plural=(n > 1);\n1,8:un octet\n1,9:%d octets\n1,20:x\n", 0, ""},
        {"a rule past its nplurals", reference,
         "255,255:nplurals=3; plural=(n==1 ? 0 : 3);\n1,8:%d plik\n1,9:%d pliki\n1,10:%d plikow\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule gives form 4 for n = 0, and nplurals is 3\n"},
        {"a rule past its nplurals for a large number only", reference,
         "255,255:nplurals=2; plural=n==4294967295 ? 2 : n!=1;\n1,8:%d plik\n1,9:%d pliki\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule gives form 3 for n = 4294967295, and nplurals is 2\n"},
        {"a rule with a line behind its ';', as glibc reads it", reference,
         "255,255:nplurals=2; plural=(n!=1);\\n;\n1,8:%d Datei\n1,9:%d Dateien\n1,20:x\n", 1,
         "T.PL:1: error: message 255,255: the plural rule holds a control character (\\x0A): write it on one line\n"
         "T.PL: warning: message 1,8 of the reference (REF.EN:2) is a plural message, and the file has no plural rule "
         "(message 255,255): its defaults are shown\n"},
        {"a rule with more behind its ';'", reference,
         "255,255:nplurals=2; plural=(n!=1); ;\n1,8:%d Datei\n1,9:%d Dateien\n1,20:x\n", 0, ""},
        // The singular default may leave out the plural's last conversions, as gettext's programs write it;
        // never another (printf would read the wrong argument), nor take more.
        {"a singular without its count", "# @plural FILES\n1,8:one file\n1,9:%lu files\n", "", 0, ""},
        // Numbered, the singular may not leave out argument 1 either: as msgfmt -c refuses it in a translation.
        {"a numbered singular without argument 1", "# @plural FILES\n1,8:one file in %2$s\n1,9:%1$lu files in %2$s\n",
         "", 1, "REF.EN:2: error: message 1,8: numbered conversions must use every number from 1 up to the last\n"},
        {"a singular that leaves out a leading conversion", "# @plural FILES\n1,8:one file in %s\n1,9:%d files in %s\n",
         "", 1,
         "REF.EN:2: error: message 1,8: the singular default takes (char *), the plural (int, char *): the singular may "
         "leave out the plural's last conversions, no other\n"},
        {"a singular that takes more", "# @plural FILES\n1,8:%d file in %s\n1,9:%d files\n", "", 1,
         "REF.EN:2: error: message 1,8: the singular default takes (int, char *), the plural (int): the singular may "
         "leave out the plural's last conversions, no other\n"},
        {"no room for six forms", "# @plural FILES\n1,8:%d file\n1,9:%d files\n1,11:taken\n", "", 1,
         "REF.EN:4: error: message 1,11: this number is where form 4 of the plural message 1,8 goes: leave room for 6 forms\n"},
        {"forms past number 255", "# @plural FILES\n1,252:%d file\n1,253:%d files\n", "", 1,
         "REF.EN:2: error: message 1,252: the forms of a plural message must not run past message number 255: give it a "
         "number of 250 or less\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("REF.EN", c.reference);
        std::vector<std::string> argv = {checker_path(), "REF.EN"};
        if (!c.translation.empty()) {
            write_file("T.PL", c.translation);
            argv.push_back("T.PL");
        }
        Outcome r = run_program(argv);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// --attached: what ATTACH would refuse fails the check, so that a build's
// verdict comes from the checker's status.
TEST_F(Checker, AttachedNamesAsAttachTakesThem)
{
    write_file("REF.EN", "1,1:x\n");
    for (const char *name : {"T.DE", "T.D", "T", "T.DEU", "T.D "})
        write_file(name, "1,1:y\n");
    Outcome r = run_program({checker_path(), "--attached", "REF.EN", "T.DE", "T.D", "T", "T.DEU", "T.D "});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "T.D: error: ATTACH refuses it: the name must end in a two-character language code (.DE)\n"
                     "T: error: ATTACH refuses it: the name must end in a two-character language code (.DE)\n"
                     "T.DEU: error: ATTACH refuses it: the name must end in a two-character language code (.DE)\n"
                     "T.D : error: ATTACH refuses it: its extension can't be a language code\n");
    EXPECT_EQ(run_program({checker_path(), "--attached", "T.DE"}).status, 0) << "alone, the file is the source";
    EXPECT_EQ(run_program({checker_path(), "--attached", "T.D"}).status, 1);
    // Without it, names as morvelc-attach takes them: T.DEU names a three-letter language, T.D none.
    EXPECT_EQ(run_program({checker_path(), "REF.EN", "T.DEU"}).status, 0);
    EXPECT_EQ(run_program({checker_path(), "REF.EN", "T.D"}).out,
              "T.D: error: not a message source name (its extension is the two-letter language code, or a language such "
              "as pt_BR, fil or sr@latin)\n");
}

// The header's names are the marks' own: a name given twice, or one that is
// a macro the header defines itself, fails the check, and the old header
// is made one that stops the compiler (never a stale one).
TEST_F(Checker, HeaderNamesAreTheMarksOwn)
{
    const struct {
        const char *source, *out;
    } cases[] = {
        {"# @name GREETING\n0,1:hello\n# @name GREETING\n0,2:again\n",
         "APP.EN:3: error: the name GREETING is given twice (first on line 1)\n"},
        {"# @name BLOCK_MAX\n0,1:hello\n", "APP.EN:1: error: the name BLOCK_MAX is one the header defines itself (APP_BLOCK_MAX)\n"},
        {"0,1:a\n# @plural MESSAGES_H\n0,2:%d file\n0,3:%d files\n",
         "APP.EN:2: error: the name MESSAGES_H is one the header defines itself (APP_MESSAGES_H)\n"},
        {"# @name BUFFER_MAX\n0,1:hello\n", "APP.EN:1: error: the name BUFFER_MAX is one the header defines itself (APP_BUFFER_MAX)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        write_file("APP.EN", c.source);
        write_file("app.h", "old");
        Outcome r = run_program({checker_path(), "--header", "app.h", "--prefix", "APP", "APP.EN"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(read_file("app.h").find("#error \"APP's messages: morvelc-check refused"), std::string::npos);
    }
    write_file("APP.EN", "# @name GREETING\n0,1:hello\n# @name FAREWELL\n0,2:bye\n");
    Outcome r = run_program({checker_path(), "--header", "app.h", "--prefix", "APP", "APP.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_file("app.h").find("#define APP_FAREWELL APP_0_2\n"), std::string::npos);
}

// A plural rule longer than morvelc's own ATTACH keeps (the Breton rule,
// 281 bytes) is a record like any other text: taken whole.
TEST_F(Checker, LongPluralRuleIsTakenWhole)
{
    const std::string breton = breton_rule;
    ASSERT_EQ(breton.size(), 281u);
    write_file("T.BR", "255,255:" + breton + "\n");
    Outcome r = run_program({checker_path(), "T.BR"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

// A source that lacks messages says so in one line, naming them (a build of
// many languages then shows what matters); one that lacks one, on its line;
// --verbose gives each its line. morvelc-check and morvelc-attach alike.
TEST_F(Checker, MissingMessagesAreOneLineALanguage)
{
    write_file("REF.EN", "1,1:one\n1,2:two\n# @plural FILES\n1,3:%d file\n1,4:%d files\n");
    const std::string rule = "255,255:nplurals=2; plural=(n != 1);\n";
    write_file("T.DE", rule + "1,1:eins\n");
    write_file("T.FR", rule + "1,1:un\n1,2:deux\n");
    write_file("prog", "a host program\n");
    const std::string summary = "T.DE: warning: 2 messages of the reference (REF.EN) are missing, their defaults shown "
                                "(--verbose names each): 1,2 1,3\n";
    const std::string one = "T.FR: warning: message 1,3 of the reference (REF.EN:4) is missing: its defaults are shown\n";
    const std::string each = "T.DE: warning: message 1,2 of the reference (REF.EN:2) is missing: its default is shown\n"
                             "T.DE: warning: message 1,3 of the reference (REF.EN:4) is missing: its defaults are shown\n";
    EXPECT_EQ(run_program({checker_path(), "REF.EN", "T.DE", "T.FR"}).out, summary + one);
    EXPECT_EQ(run_program({checker_path(), "--verbose", "REF.EN", "T.DE", "T.FR"}).out, each + one);
    Streams attached = run_apart({MORVELC_ATTACH_PATH, "--reference", "REF.EN", "-o", "out", "prog", "T.DE", "T.FR"});
    EXPECT_EQ(attached.err, summary + one);
    attached = run_apart({MORVELC_ATTACH_PATH, "--verbose", "--reference", "REF.EN", "-o", "out", "prog", "T.DE", "T.FR"});
    EXPECT_EQ(attached.err, each + one);
}

// The header rule never leaves a stale header: a refused source makes the
// old header one that stops the compiler, saying why; the check that leaves
// refused translations out, as the attach does, writes the header.
TEST_F(Checker, TheHeaderRuleNeverLeavesAStaleHeader)
{
    write_file("REF.EN", "1,0:%d files\n1,1:hello\n");
    write_file("T.DE", "1,0:%s Dateien\n1,1:hallo\n");
    write_file("p.h", "#define P_BUFFER_MAX 10\n");
    Outcome r = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    const std::string stopped = read_file("p.h");
    EXPECT_NE(stopped.find("#error \"P's messages: morvelc-check refused the sources"), std::string::npos) << stopped;
    EXPECT_EQ(stopped.find("P_BUFFER_MAX"), std::string::npos) << stopped;
    struct stat header_stat, source_stat;
    ASSERT_EQ(stat("p.h", &header_stat), 0);
    ASSERT_EQ(stat("T.DE", &source_stat), 0);
    EXPECT_LT(header_stat.st_mtime, source_stat.st_mtime) << "older than its sources: the build runs the check again";
    remove("p.h");
    EXPECT_EQ(run_program({checker_path(), "--header", "p.h", "--prefix", "P", "REF.EN", "T.DE"}).status, 1);
    EXPECT_FALSE(std::ifstream("p.h").good()) << "none made where none stood";

    r = run_program({checker_path(), "--leave-out-refused", "--header", "p.h", "--prefix", "P", "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("T.DE:1: warning: message 1,0: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(": left out\n"), std::string::npos) << r.out;
    EXPECT_NE(read_file("p.h").find("#define P_BUFFER_MAX "), std::string::npos);
    r = run_program({checker_path(), "--leave-out-refused", "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;

    // The buffer is the translations' own: a reference of long defaults
    // (never attached) does not grow it.
    std::string long_default = "1,1:" + std::string(400, 'h');
    for (int i = 0; i < 5; i++)
        long_default += "\n#+" + std::string(400, 'h');
    write_file("REF.EN", "1,0:%d files\n" + long_default + "\n");
    write_file("T.DE", "1,0:%d Dateien\n1,1:hallo\n");
    r = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "REF.EN", "T.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string made = read_file("p.h");
    size_t at = made.find("#define P_BLOCK_MAX ");
    ASSERT_NE(at, std::string::npos) << made;
    EXPECT_LT(std::stol(made.substr(at + 20)), 2000) << made.substr(at, 40);  // the reference's would be 2,400 and more
}

// Every number a plural message's forms take is room: a message at any of
// them is refused with the form it stands for.
TEST_F(Checker, EveryFormOfAPluralMessageHasItsRoom)
{
    for (unsigned k = 2; k < 6; k++) {
        SCOPED_TRACE(k);
        write_file("REF.EN", "# @plural FILES\n1,8:%d file\n1,9:%d files\n1," + std::to_string(8 + k) + ":taken\n");
        Outcome r = run_program({checker_path(), "REF.EN"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "REF.EN:4: error: message 1," + std::to_string(8 + k) + ": this number is where form " +
                             std::to_string(k + 1) + " of the plural message 1,8 goes: leave room for 6 forms\n");
    }
    write_file("REF.EN", "# @plural FILES\n1,8:%d file\n1,9:%d files\n1,14:free\n");
    EXPECT_EQ(run_program({checker_path(), "REF.EN"}).status, 0) << "past the six forms, a number is free";
}

// A header (and a table of msgids) whose bytes would not change is left as
// it stands, its time too, so that what includes it is not compiled again;
// one whose bytes change is written anew.
TEST_F(Checker, AnUnchangedHeaderIsLeftAsItStands)
{
    write_file("REF.EN", "1,0:%d files\n1,1:hello\n");
    write_file("T.DE", "1,0:%d Dateien\n1,1:hallo\n");
    const std::vector<std::string> check = {checker_path(), "--header", "p.h", "--prefix", "P", "--texts", "p.c",
                                            "REF.EN", "T.DE"};
    ASSERT_EQ(run_program(check).status, 0);
    auto mtime = [](const char *name) {
        struct stat s;
        return stat(name, &s) == 0 ? (long)s.st_mtime : -1L;
    };
    for (const char *name : {"p.h", "p.c"})
        ASSERT_EQ(std::system((std::string("touch -d 2001-01-01 ") + name).c_str()), 0);
    const long old_time = mtime("p.h");
    ASSERT_EQ(run_program(check).status, 0);
    EXPECT_EQ(mtime("p.h"), old_time) << "the same bytes: the header stands as it was";
    EXPECT_EQ(mtime("p.c"), old_time) << "the same bytes: the table stands as it was";
    // A translation whose block grows changes the header's buffer size.
    write_file("T.DE", "1,0:%d Dateien\n1,1:hallo, ihr alle zusammen\n");
    ASSERT_EQ(run_program(check).status, 0);
    EXPECT_GT(mtime("p.h"), old_time) << "new bytes: written anew";
    EXPECT_EQ(mtime("p.c"), old_time) << "the table depends on the reference alone";
}
