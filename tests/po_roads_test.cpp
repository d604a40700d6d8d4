// Translators' roads: message sources to PO and back with morvelc-po, the
// gettext tools on what it writes, character sets, and another word order
// end to end.
#include "fixture.h"

#include "common/compile.h"
#include "../catalogue/nls_plural.h"

#include <cinttypes>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string po_tool = po_path();

Bytes compiled(const std::string &path, bool long_texts = false) { return compiled_block(path, long_texts); }

Outcome po(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {po_tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, {"PATH=/usr/bin:/bin"});
}

Outcome shell(const std::string &command) { return run_program({"/bin/sh", "-c", command}, {"PATH=/usr/bin:/bin"}); }

// The header of a UTF-8 PO file or template (the blank line behind it the caller's).
const std::string utf8_header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";

// P.EN (and ids.txt) made by morvelc-po reference from a template of these entries: its status.
int reference_of(const std::string &entries)
{
    write_file("p.pot", utf8_header + "\n" + entries);
    return po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"}).status;
}

}  // namespace

using Po = TempDir;

// Source to PO and back compiles to the same block, whatever the bytes.
TEST_F(Po, RoundTripKeepsEveryByte)
{
    write_file("P.EN", "# the reference\n1,1:%s has %d files\\n\n1,2:plain\n1,3:tab\\tand more\n1,4:quote \" and \\\\\n"
                       "1,5:a\n1,6:b\n1,7:c\n1,8:d\n");
    const struct {
        const char *what;
        Bytes translation;
        Bytes back;  // what compiles back, when it differs from the translation (ids given twice)
    } cases[] = {
        {"every escape", "1,1:%s hat %d Dateien\\r\\t\\v\\b\\a\\f\\\\ \"\\n\n1,2:x\\x01\\x1a\\x1f\\x7f\n", ""},
        {"bytes from 0x80", "1,2:\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac\n", ""},
        {"blanks at the ends", "1,2:  two blanks before, one after\\x20\n1,3:\\x20\\x20\n1,4:\\t\n", ""},
        {"comments and blank lines", "# a comment\n\n1,2:after a comment\n   # indented\n1,3:third\n", ""},
        // A message the reference no longer has goes out obsolete (#~) and comes back kept, not compiled.
        {"messages missing and extra", "1,8:only the last\n2,0:not in the reference\n", "1,8:only the last\n"},
        {"another order than the reference's", "1,3:drei\n1,1:%s: %d\\n\n1,2:zwei\n", ""},
        {"escapes that stand for their letter", "1,2:\\q\\\"\\0\n", ""},
        {"ids given twice", "1,2:first\n1,3:x\n1,2:second\n", "1,2:first\n1,3:x\n"},
        {"the longest text", "1,2:" + std::string(250, 'x') + "\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("P.DE", c.translation);
        Outcome r = po({"export", "P.EN", "P.DE", "-o", "de.po"});
        ASSERT_EQ(r.status, 0) << r.out;
        r = po({"import", "de.po", "-o", "BACK.DE"});
        ASSERT_EQ(r.status, 0) << r.out;
        write_file("WANTED.DE", c.back.empty() ? c.translation : c.back);
        EXPECT_EQ(to_hex(compiled("BACK.DE")), to_hex(compiled("WANTED.DE"))) << read_file("BACK.DE");
        Outcome check = shell("msgfmt -c --check-format -o /dev/null de.po");
        EXPECT_EQ(check.status, 0) << check.out;
    }
    Outcome r = po({"template", "P.EN", "-o", "p.pot"});
    ASSERT_EQ(r.status, 0) << r.out;
    Outcome check = shell("msgfmt -c --check-format -o /dev/null p.pot");
    EXPECT_EQ(check.status, 0) << check.out;
    Bytes pot = read_file("p.pot");
    EXPECT_NE(pot.find("#. the reference\n#. a translation holds at most 65530 bytes (in the program's character set)\n"
                       "#: P.EN:2\n#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s has %d files\\n\"\nmsgstr \"\"\n"),
              std::string::npos)
        << pot;
}

// A changed reference: msgmerge marks the translation fuzzy, and the way back
// leaves it out, so that the program shows the new default, not a stale text.
TEST_F(Po, MergedChangesAreLeftOutUntilReviewed)
{
    write_file("P.EN", "1,1:%d files\\n\n1,2:Quit\n1,3:Open\n");
    write_file("P.DE", "1,1:%d Dateien\\n\n1,2:Beenden\n");
    ASSERT_EQ(po({"export", "P.EN", "P.DE", "-o", "de.po"}).status, 0);
    write_file("P.EN", "1,1:%d files found\\n\n1,2:Quit\n1,3:Open\n");
    ASSERT_EQ(po({"template", "P.EN", "-o", "p.pot"}).status, 0);
    Outcome merged = shell("msgmerge --quiet -o merged.po de.po p.pot");
    ASSERT_EQ(merged.status, 0) << merged.out;
    EXPECT_NE(read_file("merged.po").find("#, fuzzy"), std::string::npos);
    Outcome missing = shell("msgattrib --untranslated merged.po");
    EXPECT_NE(missing.out.find("msgctxt \"1,3\""), std::string::npos) << missing.out;
    EXPECT_EQ(missing.out.find("msgctxt \"1,2\""), std::string::npos) << missing.out;

    Outcome r = po({"import", "merged.po", "-o", "BACK.DE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "merged.po: 1 messages; left out: 1 fuzzy, 1 untranslated\n");
    write_file("WANTED.DE", "1,2:Beenden\n");
    EXPECT_EQ(compiled("BACK.DE"), compiled("WANTED.DE"));
}

// Sources in a DOS code page, PO files in UTF-8; a byte that is not valid in
// the character set is an error naming file and line, and nothing is written.
TEST_F(Po, CharacterSets)
{
    write_file("P.EN", "1,1:apples\n1,2:pears\n");
    write_file("P.DE", "1,1:\x84pfel\n1,2:Birnen \x94\n");  // CP850: ä, ö
    ASSERT_EQ(po({"--charset", "CP850", "export", "P.EN", "P.DE", "-o", "de.po"}).status, 0);
    EXPECT_NE(read_file("de.po").find("msgstr \"\xc3\xa4pfel\""), std::string::npos) << "UTF-8 in the PO file";
    ASSERT_EQ(po({"--charset", "CP850", "import", "de.po", "-o", "BACK.DE"}).status, 0);
    EXPECT_EQ(compiled("BACK.DE"), compiled("P.DE"));

    write_file("BAD.DE", "1,1:fine\n1,2:caf\xe9\n");  // Latin-1, not UTF-8
    Outcome r = po({"export", "P.EN", "BAD.DE", "-o", "bad.po"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "BAD.DE:2: error: a byte that is not valid UTF-8\n");
    EXPECT_FALSE(file_exists("bad.po"));

    // A character the code page cannot hold, on the way back.
    ASSERT_EQ(po({"export", "P.EN", "P.DE", "--charset", "CP850", "-o", "de.po"}).status, 0);
    Bytes text = read_file("de.po");
    text.replace(text.find("Birnen"), 6, "Birnen \xe2\x82\xac");  // the euro sign: not in CP850
    write_file("de.po", text);
    r = po({"--charset", "CP850", "import", "de.po", "-o", "BACK.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("de.po:"), std::string::npos);
    EXPECT_NE(r.out.find(": error: the translation is not valid UTF-8, or has a character CP850 cannot hold"), std::string::npos)
        << r.out;
}

// What the compiler would refuse is an error with the PO file's line.
TEST_F(Po, ImportRefusesWhatTheCompilerWouldNot)
{
    auto entry = [](const char *context, const std::string &msgstr) {
        return "msgctxt \"" + std::string(context) + "\"\nmsgid \"x\"\nmsgstr \"" + msgstr + "\"\n\n";
    };
    const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const struct {
        const char *what;
        std::string po;
        std::string out;
    } cases[] = {
        {"a gettext context", header + entry("hello", "x"),
         "p.po:4: error: the msgctxt must be the message's \"set,number\" (a gettext context: import with --reference)\n"},
        {"no msgctxt", header + "msgid \"x\"\nmsgstr \"y\"\n",
         "p.po:4: error: the msgctxt must be the message's \"set,number\"\n"},
        {"a NUL", header + entry("1,1", "a\\0b"),
         "p.po:6: error: a malformed string (no quotes, a NUL, an unknown escape)\n"},
        {"forms past number 255", header + "msgctxt \"1,254\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                          "msgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n",
         "p.po:4: error: 3 plural forms from 1,254 run past message number 255\n"},
        {"a rule that does not parse", "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n ?;\\n\"\n\n",
         "p.po:1: error: the Plural-Forms rule does not parse\n"},
        {"a rule that divides by zero", "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=n/0;\\n\"\n\n",
         "p.po:1: error: the Plural-Forms rule divides by zero for n = 0\n"},
        {"a form's number beyond 32 bits",
         header + "msgctxt \"0,0\"\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"one\"\nmsgstr[4294967296] \"EVIL\"\n",
         "p.po:8: error: msgstr[4294967296]: the form's number must be a number below 2147483648\n"},
        {"a form beyond the header's nplurals",
         "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
         "msgctxt \"0,0\"\nmsgid \"one\"\nmsgid_plural \"many\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\nmsgstr[2] \"c\"\n",
         "p.po:9: error: msgstr[2]: more plural forms than 2\n"},
        {"two msgstr in one entry", header + "msgctxt \"1,1\"\nmsgid \"x\"\nmsgstr \"first\"\nmsgstr \"second\"\n",
         "p.po:7: error: a second msgstr in one entry\n"},
        {"two msgid in one entry", header + "msgctxt \"1,1\"\nmsgid \"x\"\nmsgid \"y\"\nmsgstr \"z\"\n",
         "p.po:6: error: a second msgid in one entry\n"},
        {"two msgctxt in one entry", header + "msgctxt \"1,1\"\nmsgctxt \"1,2\"\nmsgid \"y\"\nmsgstr \"z\"\n",
         "p.po:5: error: a second msgctxt in one entry\n"},
        {"a comment that is no UTF-8", header + "# caf\xe9\n" + entry("1,1", "x"),
         "p.po:4: error: a byte that is not valid UTF-8\n"},
        {"a text that is no UTF-8", header + entry("1,1", "caf\xc3\x28"), "p.po:6: error: a byte that is not valid UTF-8\n"},
        {"conversions that are not the msgid's", header + "msgctxt \"1,1\"\nmsgid \"%d of %s\"\nmsgstr \"%s von %d\"\n",
         "p.po:4: warning: message 1,1: the translation's conversions are not the msgid's: left out (the program would "
         "show its default)\np.po: 0 messages; left out: 0 fuzzy, 0 untranslated\n"},
        {"a msgid that is no printf format, unflagged", header + "msgctxt \"1,1\"\nmsgid \"%b %e  %Y\"\nmsgstr \"%e. %b %Y\"\n",
         "p.po: 1 messages; left out: 0 fuzzy, 0 untranslated\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("p.po", c.po);
        Outcome r = po({"import", "p.po", "-o", "OUT.DE"});
        if (c.out.find("error") != std::string::npos) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
            EXPECT_FALSE(file_exists("OUT.DE"));
        } else {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, c.out);
        }
    }
    // A translation longer than a record holds is left out, named by its
    // msgctxt and line; its neighbours are imported, and the run ends with
    // status 1.
    write_file("p.po", header + entry("1,0", "before") + entry("1,1", std::string(65531, 'x')) + entry("1,2", "after"));
    Outcome left = po({"import", "p.po", "-o", "OUT.DE"});
    EXPECT_EQ(left.status, 1);
    EXPECT_EQ(left.out, "p.po:8: error: message 1,1: the translation is 65531 bytes in UTF-8, more than the 65530 a "
                        "message holds: left out\np.po: 2 messages; left out: 0 fuzzy, 0 untranslated\n");
    EXPECT_EQ(compiled("OUT.DE", true), block({{0x100, "before"}, {0x102, "after"}}));

    // What the converter writes, it writes as UTF-8, comments too; and a rule
    // with a control character in it is no one-line header.
    write_file("APP.EN", "# caf\xe9 in Latin-1\n1,1:x\n");
    Outcome t = po({"template", "APP.EN"});
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.out.find("APP.EN:2: error: a comment above this message has a byte that is not valid UTF-8\n"),
              std::string::npos) << t.out;
    write_file("APP.EN", "1,1:x\n");
    write_file("APP.DE", "255,255:nplurals=2;\\nplural=(n != 1);\n1,1:y\n");
    t = po({"export", "APP.EN", "APP.DE"});
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.out.find("APP.DE:1: error: the plural rule does not parse, or holds a control character"), std::string::npos)
        << t.out;
    t = run_program({checker_path(), "APP.EN", "APP.DE"});
    EXPECT_EQ(t.status, 1);
    EXPECT_NE(t.out.find("the plural rule holds a control character (\\x0A): write it on one line"), std::string::npos)
        << t.out;
    Outcome r = po({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Usage: morvelc-po [OPTION]... template REFERENCE\n", 0), 0u);
    EXPECT_EQ(po({"--version"}).out, "morvelc-po (MORVELC) 1.0\n");
}

// Plural messages: msgid_plural and msgstr[k] both ways, the rule as the
// Plural-Forms header both ways, and msgfmt checks the forms against it.
TEST_F(Po, PluralEntriesAndThePluralFormsHeader)
{
    write_file("P.EN", "1,1:Quit\n# @plural FILES\n1,8:%d file\\n\n1,9:%d files\\n\n");
    const std::string rule = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    write_file("P.PL", "255,255:" + rule + "\n1,1:Koniec\n1,8:%d plik\\n\n1,9:%d pliki\\n\n1,10:%d plik\xc3\xb3w\\n\n");
    ASSERT_EQ(po({"template", "P.EN", "-o", "p.pot"}).status, 0);
    Bytes pot = read_file("p.pot");
    // gettext's placeholder: a copy nobody filled in fails msgfmt -c, and the import.
    EXPECT_NE(pot.find("\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\""), std::string::npos);
    Outcome template_check = shell("msgfmt -c --check-format -o /dev/null p.pot");
    EXPECT_EQ(template_check.status, 1) << template_check.out;
    Outcome copied = po({"import", "p.pot", "-o", "COPY.PL"});
    EXPECT_EQ(copied.status, 1);
    EXPECT_NE(copied.out.find("p.pot:1: error: the Plural-Forms header is the template's placeholder"), std::string::npos)
        << copied.out;
    EXPECT_NE(pot.find("msgctxt \"1,8\"\nmsgid \"%d file\\n\"\nmsgid_plural \"%d files\\n\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"),
              std::string::npos)
        << pot;
    EXPECT_EQ(pot.find("msgctxt \"1,9\""), std::string::npos) << "the plural default is no entry of its own";

    ASSERT_EQ(po({"export", "P.EN", "P.PL", "-o", "pl.po"}).status, 0);
    Bytes pl = read_file("pl.po");
    EXPECT_NE(pl.find("\"Plural-Forms: " + rule + "\\n\""), std::string::npos) << pl;
    EXPECT_NE(pl.find("msgstr[0] \"%d plik\\n\"\nmsgstr[1] \"%d pliki\\n\"\nmsgstr[2] \"%d plik\xc3\xb3w\\n\"\n"),
              std::string::npos)
        << pl;
    EXPECT_EQ(pl.find("255,255"), std::string::npos) << "the rule is the header, not an entry";
    Outcome check = shell("msgfmt -c --check-format -o /dev/null pl.po");
    EXPECT_EQ(check.status, 0) << check.out;

    ASSERT_EQ(po({"import", "pl.po", "-o", "BACK.PL"}).status, 0);
    EXPECT_EQ(to_hex(compiled("BACK.PL")), to_hex(compiled("P.PL"))) << read_file("BACK.PL");

    // A form left empty in the PO file is left out; msgfmt finds a form too few.
    pl.replace(pl.find("msgstr[2] \"%d plik\xc3\xb3w\\n\""), strlen("msgstr[2] \"%d plik\xc3\xb3w\\n\""), "msgstr[2] \"\"");
    write_file("pl.po", pl);
    ASSERT_EQ(po({"import", "pl.po", "-o", "BACK.PL"}).status, 0);
    EXPECT_EQ(read_file("BACK.PL").find("1,10:"), std::string::npos);

    // A fuzzy plural entry is left out of the block whole, as any fuzzy entry is.
    write_file("fuzzy.po", "msgid \"\"\nmsgstr \"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                           "#, fuzzy, c-format\nmsgctxt \"2,0\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                           "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n\nmsgctxt \"1,1\"\nmsgid \"x\"\nmsgstr \"y\"\n");
    Outcome r = po({"import", "fuzzy.po", "-o", "F.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "fuzzy.po: 1 messages; left out: 1 fuzzy, 0 untranslated\n");
    EXPECT_EQ(to_hex(compiled("F.DE")).find(to_hex("Datei")), std::string::npos) << read_file("F.DE");
    EXPECT_NE(read_file("F.DE").find("\n1,1:y"), std::string::npos);
}

// Another word order, end to end: the example program with a translation
// that puts its arguments the other way round.
TEST_F(Po, ReorderedTranslationRunsInTheExample)
{
    write_file("HELLO", read_file(MORVELC_HELLO_PATH));
    chmod("HELLO", 0755);
    write_file("R.DE", "0,0:hallo\\n\n1,0:F\xc3\xbcr %2$.2f Euro gibt es %1$d \xc3\x84pfel\\n\n1,1:%1$s, auf Wiedersehen!\\n\n");
    const std::string reference = std::string(MORVELC_SOURCE_DIR) + "/examples/hello/NLS/HELLO.EN";
    Outcome r = run_program({checker_path(), reference, "R.DE"});
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    ASSERT_EQ(run_tool({"hello", "attach", "R.DE"}).status, 0);
    r = run_program({dir + "/HELLO", "Anna"}, {"LANG=de_DE.UTF-8"});
    EXPECT_EQ(r.out, "hallo\nthis program speaks English\nF\xc3\xbcr 1.50 Euro gibt es 3 \xc3\x84pfel\n1 file found\n"
                     "2 files found\n5 files found\n22 files found\nAnna has 3 files\nAnna, auf Wiedersehen!\n");
}

// The marks of the reference are for the program's header: a template
// keeps the reference's other comments as notes, and leaves them out.
TEST_F(Po, TemplateLeavesTheMarksOut)
{
    write_file("APP.EN", "# The greeting\n# @name GREETING\n0,0:hello\n# @plural FILES\n0,1:%d file\n0,2:%d files\n");
    Outcome r = po({"template", "APP.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("#. The greeting\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("@name"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("@plural"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("msgid_plural \"%d files\""), std::string::npos) << r.out;
}

// A Plural-Forms rule longer than morvelc's own ATTACH keeps: without its
// blanks when that makes it fit there (the Breton rule, 281 bytes, 234
// without), and picking the same forms; one that still does not fit stays.
TEST_F(Po, LongPluralRulesWithoutTheirBlanks)
{
    const std::string breton = breton_rule;
    ASSERT_EQ(breton.size(), 281u);
    auto po_file = [](const std::string &rule) {
        return "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + rule +
               "\\n\"\n\nmsgctxt \"2,0\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d restr\"\n"
               "msgstr[1] \"%d restr 2\"\nmsgstr[2] \"%d restr 3\"\nmsgstr[3] \"%d a restr\"\nmsgstr[4] \"%d restr 5\"\n";
    };
    write_file("br.po", po_file(breton));
    Outcome r = po({"import", "br.po", "-o", "NLS.BR"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("br.po:1: note: the Plural-Forms rule of 281 bytes is kept without its blanks, in 234\n"),
              std::string::npos) << r.out;
    std::string source = read_file("NLS.BR");
    size_t at = source.find("255,255:");
    ASSERT_NE(at, std::string::npos) << source;
    std::string rule = source.substr(at + 8, source.find('\n', at) - at - 8);
    EXPECT_EQ(rule.size(), 234u);
    // The forms as Breton counts: 1, 2, 3, many a million, others.
    const struct {
        unsigned long n;
        int form;
    } counts[] = {{1, 0}, {21, 0}, {11, 4}, {2, 1}, {22, 1}, {3, 2}, {9, 2}, {13, 4}, {1000000, 3}, {5, 4}, {0, 4}};
    for (const auto &c : counts)
        EXPECT_EQ(nls_plural_rule(rule.c_str(), c.n, nullptr), c.form) << c.n;
    std::string too_long = "nplurals=5; plural=";
    while (too_long.size() < 260)
        too_long += "n==1||";
    too_long += "n==2;";
    // One too long for that even without its blanks stays as it is, a text
    // morvelc-attach takes like any other.
    write_file("long.po", po_file(too_long));
    r = po({"import", "long.po", "-o", "NLS.XX"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(compiled("NLS.XX", true).find(too_long), std::string::npos) << read_file("NLS.XX");
}

// An output that cannot be written whole: the system's reason, no file.
TEST_F(Po, AFailedWriteSaysWhy)
{
    Bytes reference;
    for (int i = 0; i < 200; i++)
        reference += "1," + std::to_string(i) + ":" + std::string(200, 'x') + "\n";
    write_file("BIG.EN", reference);
    Streams r = run_apart({"/bin/sh", "-c", "ulimit -f 20; trap '' XFSZ; exec \"$@\"", "sh", po_tool, "template", "BIG.EN",
                           "-o", "big.pot"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "big.pot: error: can't write because<File too large>\n");
    EXPECT_FALSE(file_exists("big.pot"));
}

// Texts that are no printf formats go to PO files as no-c-format (marked
// "# @text", or found so), and come back marked "# @text"; msgfmt -c takes them.
TEST_F(Po, PlainTextsAreNoCFormat)
{
    write_file("P.EN", "# @text\n1,1:Use%\n1,2:%b %e  %Y\n1,3:%d files\n");
    write_file("P.DE", "1,1:Verw%\n1,2:%e. %b %Y\n1,3:%d Dateien\n");
    Outcome r = po({"export", "-o", "de.po", "P.EN", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string exported = read_file("de.po");
    EXPECT_NE(exported.find("#, no-c-format\nmsgctxt \"1,1\"\nmsgid \"Use%\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("#, no-c-format\nmsgctxt \"1,2\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("#, c-format\nmsgctxt \"1,3\""), std::string::npos) << exported;
    EXPECT_EQ(shell("msgfmt -c -o /dev/null de.po").status, 0);
    r = po({"import", "-o", "BACK.DE", "de.po"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string back = read_file("BACK.DE");
    EXPECT_NE(back.find("# @text\n# @from "), std::string::npos) << back;
    EXPECT_NE(back.find("1,1:Verw%\n"), std::string::npos) << back;
    EXPECT_EQ(run_program({checker_path(), "P.EN", "BACK.DE"}).status, 0);
}

// The import refuses (status 1) what msgfmt -c refuses, and takes what it
// takes, entry by entry.
TEST_F(Po, ImportRefusesWhatMsgfmtRefuses)
{
    if (shell("command -v msgfmt").status != 0)
        GTEST_SKIP() << "gettext's msgfmt is not installed";
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    const struct {
        const char *what;
        std::string entries;
    } cases[] = {
        {"as the msgid", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%d file\\n\"\nmsgstr \"%d Datei\\n\"\n"},
        {"conversions swapped", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s: %d\"\nmsgstr \"%d: %s\"\n"},
        {"a conversion more", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s\"\nmsgstr \"%s %s\"\n"},
        {"not flagged c-format", "msgctxt \"1,1\"\nmsgid \"%s: %d\"\nmsgstr \"%d: %s\"\n"},
        {"no-c-format", "#, no-c-format\nmsgctxt \"1,1\"\nmsgid \"Use%\"\nmsgstr \"Verw%\"\n"},
        {"the last newline left out", "msgctxt \"1,1\"\nmsgid \"hello\\n\"\nmsgstr \"hallo\"\n"},
        {"a previous msgctxt without its previous msgid", "#, fuzzy\n#| msgctxt \"1,1\"\nmsgctxt \"1,1\"\nmsgid \"a\"\nmsgstr \"b\"\n"},
        // (with a translated entry beside it: a file of fuzzy entries alone gives the program nothing, an error)
        {"a previous msgctxt and msgid", "#, fuzzy\n#| msgctxt \"1,1\"\n#| msgid \"x\"\nmsgctxt \"1,1\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
                                         "msgctxt \"1,2\"\nmsgid \"c\"\nmsgstr \"d\"\n"},
        {"a first newline added", "msgctxt \"1,1\"\nmsgid \"hello\"\nmsgstr \"\\nhallo\"\n"},
        {"a form for one number without the count",
         "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\nmsgid_plural \"%d bytes\"\nmsgstr[0] \"ein Byte\"\n"
         "msgstr[1] \"%d Bytes\"\n"},
        {"French: a form for 0 and 1 without the count",
         "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\nmsgid_plural \"%d bytes\"\nmsgstr[0] \"un octet\"\n"
         "msgstr[1] \"%d octets\"\n"},
        {"a form for many numbers without the count",
         "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\nmsgid_plural \"%d bytes\"\nmsgstr[0] \"%d Byte\"\n"
         "msgstr[1] \"Bytes\"\n"},
        // Each length its own type; glibc's old spellings as their new ones.
        {"%i for %hhi", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"abc%i\"\nmsgstr \"xyz%hhi\"\n"},
        {"%hi for %hhi", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"abc%hi\"\nmsgstr \"xyz%hhi\"\n"},
        {"%hhd for %hhd", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"abc%hhd\"\nmsgstr \"xyz%hhd\"\n"},
        {"%Zu for %zu", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%Zu bytes\"\nmsgstr \"%zu Bytes\"\n"},
        {"%m, no argument", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s: %m\"\nmsgstr \"%s: %m\"\n"},
        // A c-format msgid that is no format this machine's printf knows: plain text, as the checker reads it.
        {"C23's %b", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%b flags\"\nmsgstr \"%b flags\"\n"},
        {"C23's %w32d", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%w32d\"\nmsgstr \"%w32d\"\n"},
        {"a last '%'", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"Use 100%\"\nmsgstr \"Use 100%\"\n"},
        {"(%377)", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"(%377)\"\nmsgstr \"(%377)\"\n"},
        // A system segment is one only where a conversion stands.
        {"<PRIXFAST16> as text", "#, c-format\nmsgctxt \"1,1\"\nmsgid \"<PRIXFAST16> errors\"\nmsgstr \"<PRIXFAST16> Fehler\"\n"},
        // Keywords and strings on one line, as msgfmt reads them.
        {"an entry on one line", "msgctxt \"1,1\" msgid \"2\" msgstr \"zwei\"\n"},
        {"two strings on one line", "msgctxt \"1,1\"\nmsgid \"a\" \"b\"\nmsgstr \"c\" \"d\"\n"},
        // A range flag: a form given for one of its numbers alone may leave the count out.
        {"a range that gives form 2 for one number", "#, c-format, range: 2..2\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\n"
         "msgid_plural \"%d bytes\"\nmsgstr[0] \"%d Byte\"\nmsgstr[1] \"Bytes\"\n"},
        {"a range that gives form 2 for two numbers", "#, c-format, range: 1..3\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\n"
         "msgid_plural \"%d bytes\"\nmsgstr[0] \"%d Byte\"\nmsgstr[1] \"Bytes\"\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("t.po", header + c.entries);
        int msgfmt = shell("msgfmt -c -o /dev/null t.po").status;
        Outcome r = po({"import", "-o", "T.DE", "t.po"});
        EXPECT_EQ(r.status, msgfmt) << r.out;
    }
    // The header's rule too: one past its nplurals, and the template's placeholder.
    for (const char *rule : {"nplurals=3; plural=(n==1 ? 0 : 3);", "nplurals=INTEGER; plural=EXPRESSION;",
                             "nplurals=3; plural=(1 + (1 / (n - 257)));", "nplurals=2; plural=n/0;",
                             "nplurals=2; plural=(n!=1);\\n;", "2"}) {
        SCOPED_TRACE(rule);
        write_file("r.po", std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                       "\"Plural-Forms: ") + rule + "\\n\"\n\nmsgctxt \"1,1\"\nmsgid \"a\"\nmsgstr \"b\"\n");
        int msgfmt = shell("msgfmt -c -o /dev/null r.po").status;
        Outcome r = po({"import", "-o", "R.DE", "r.po"});
        EXPECT_EQ(r.status, msgfmt) << r.out;
    }
}

// A range flag, however long the range, is judged over the numbers the
// rule's window shows (two of its periods past its largest constant), not
// one number at a time: the import and the checker answer at once, and as
// for a short range (German: form 1 is n = 1 alone, form 2 every other n).
TEST_F(Po, ALongRangeIsJudgedByTheRulesWindow)
{
    if (helper("timeout").empty())
        GTEST_SKIP() << "needs timeout";
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    const struct {
        const char *range, *singular, *plural;
        int status;
    } cases[] = {
        {"1..1000000000000", "ein Byte", "%d Bytes", 0},
        {"1..18446744073709551615", "ein Byte", "%d Bytes", 0},
        {"1..1000000000000", "%d Byte", "Bytes", 1},
        {"5..18446744073709551615", "%d Byte", "Bytes", 1},
        {"2..1000000000000", "Byte", "%d Bytes", 0},
    };
    write_file("REF.EN", "# @plural BYTES\n1,8:%d byte\n1,9:%d bytes\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.range) + " " + c.singular + " / " + c.plural);
        write_file("t.po", header + "#, c-format, range: " + c.range + "\nmsgctxt \"1,8\"\nmsgid \"%d byte\"\n" +
                               "msgid_plural \"%d bytes\"\nmsgstr[0] \"" + c.singular + "\"\nmsgstr[1] \"" + c.plural +
                               "\"\n");
        Outcome r = run_program({helper("timeout"), "20", po_path(), "import", "-o", "T.DE", "t.po"});
        EXPECT_EQ(r.status, c.status) << r.out;
        write_file("T.DE", std::string("# @range ") + c.range + "\n1,8:" + c.singular + "\n1,9:" + c.plural + "\n" +
                               "255,255:nplurals=2; plural=(n != 1);\n");
        Outcome checked = run_program({helper("timeout"), "20", checker_path(), "REF.EN", "T.DE"});
        EXPECT_EQ(checked.status, c.status) << checked.out;
    }
}

// glibc's system-dependent segments come in as the platform spells them
// (%<PRIdMAX> is %ld here, %jd or %lld elsewhere); an old catalogue's
// singular translation of a plural msgid comes in as form 0, and says so.
TEST_F(Po, SystemSegmentsAndSingularTranslations)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    write_file("de.po", header + "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%<PRIdMAX> files, %<PRIu64> bytes\"\n"
                                 "msgstr \"%<PRIdMAX> Dateien, %<PRIu64> Bytes\"\n\n"
                                 "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                 "msgstr \"%d Datei\"\n");
    Outcome r = po({"import", "-o", "DE.DE", "de.po"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("de.po:11: warning: message 1,8: the msgid has a plural and the translation is singular"),
              std::string::npos)
        << r.out;
    const std::string source = read_file("DE.DE");
    EXPECT_NE(source.find(std::string("1,1:%") + PRIdMAX + " Dateien, %" + PRIu64 + " Bytes\n"), std::string::npos)
        << source;
    EXPECT_NE(source.find("1,8:%d Datei\n"), std::string::npos) << source;
    write_file("P.EN", std::string("1,1:%") + PRIdMAX + " files, %" + PRIu64 + " bytes\n# @plural FILES\n1,8:%d file\n"
                       "1,9:%d files\n");
    EXPECT_EQ(run_program({checker_path(), "P.EN", "DE.DE"}).status, 0);
}

// morvelc-po reference: a reference from a gettext template, each msgid at
// the id the ids file keeps for it. A template that gains, loses and
// reorders messages moves no id: a new msgid takes a free one, a removed one
// keeps its own reserved. Plural messages get their six slots, contexts and
// no-c-format their marks, system segments the platform's spelling, and the
// names make a header that compiles.
TEST_F(Po, ReferenceKeepsItsIds)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string found = "#, c-format\nmsgid \"%<PRIdMAX> files found\"\nmsgstr \"\"\n\n";
    const std::string month = "msgctxt \"Month\"\nmsgid \"May\"\nmsgstr \"\"\n\n";
    const std::string verb = "msgctxt \"verb\"\nmsgid \"May\"\nmsgstr \"\"\n\n";
    const std::string files = "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n";
    const std::string use = "#, no-c-format\nmsgid \"Use%\"\nmsgstr \"\"\n\n";
    write_file("p.pot", header + found + month + verb + files + use);
    Outcome r = po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("P.EN"), std::string("# The program's own texts, made from p.pot by morvelc-po reference (the ids "
                                             "are kept in ids.txt)\n\n# @name FILES_FOUND\n1,0:%") +
                                     PRIdMAX + " files found\n# @context Month\n# @name MONTH_MAY\n1,1:May\n"
                                     "# @context verb\n# @name VERB_MAY\n1,2:May\n# @plural FILE\n1,3:%d file\n"
                                     "1,4:%d files\n# @text\n# @name USE\n1,9:Use%\n");
    EXPECT_EQ(run_program({checker_path(), "--header", "app.h", "--prefix", "APP", "P.EN"}).status, 0);

    // Reordered, one gone, one new: the ids stay, the gone one's stays reserved.
    write_file("p.pot", header + files + "msgid \"A new one\"\nmsgstr \"\"\n\n" + verb + found + month);
    r = po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string again = read_file("P.EN");
    for (const char *line : {"# @plural FILE\n1,3:%d file\n1,4:%d files\n", "# @name A_NEW_ONE\n1,10:A new one\n",
                             "# @context verb\n# @name VERB_MAY\n1,2:May\n", "# @name FILES_FOUND\n1,0:%",
                             "# @context Month\n# @name MONTH_MAY\n1,1:May\n"})
        EXPECT_NE(again.find(line), std::string::npos) << line << "\n" << again;
    EXPECT_EQ(again.find("1,9:"), std::string::npos);
    EXPECT_NE(read_file("ids.txt").find("\n1,9 USE:Use%\n"), std::string::npos) << read_file("ids.txt");
    EXPECT_NE(read_file("ids.txt").find("\n1,0 FILES_FOUND:%<PRIdMAX> files found\n"), std::string::npos);

    // A msgid longer than morvelc's own ATTACH keeps is a message like any
    // other, its id kept like any other.
    write_file("p.pot", header + found + "msgid \"" + std::string(300, 'x') + "\"\nmsgstr \"\"\n");
    r = po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(compiled("P.EN", true).find(std::string(300, 'x') + '\0'), std::string::npos) << read_file("P.EN");
    EXPECT_NE(read_file("ids.txt").find(":" + std::string(300, 'x') + "\n"), std::string::npos) << read_file("ids.txt");
    EXPECT_EQ(po({"reference", "p.pot"}).status, 2) << "reference needs --ids";
}

// import --reference: a gettext PO file, entries without set,number, imported
// by msgid and context against the reference made from its template. An
// entry the reference lacks is reported and left out; a plural msgid's
// singular translation is reported; an obsolete entry is left out.
// One judgement from the template to the build: the reference takes what
// gettext's programs write (a singular without its count, %m, %Z, a text
// that is no format) and leaves out, its id kept, what the checker would
// refuse (%n); the import leaves out what the program would refuse and
// What the PO file says comes through as msgfmt reads it: an entry on one
// line, strings joined on one line, a "<PRIXFAST16>" that stands where no
// conversion does kept as text (a "%<PRIu64>" put in as the platform spells it).
TEST_F(Po, ImportReadsEntriesAsMsgfmtReadsThem)
{
    write_file("p.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                       "msgctxt \"1,1\" msgid \"2\" msgstr \"zwei\"\n\n"
                       "msgctxt \"1,2\"\nmsgid \"a\" \"b\"\nmsgstr \"c\" \"d\"\n\n"
                       "#, c-format\nmsgctxt \"1,3\"\nmsgid \"<PRIXFAST16> errors, %<PRIu64> left\"\n"
                       "msgstr \"<PRIXFAST16> Fehler, %<PRIu64> übrig\"\n");
    Outcome r = po({"import", "-o", "P.DE", "p.po"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string source = read_file("P.DE");
    for (const std::string line : {std::string("1,1:zwei\n"), std::string("1,2:cd\n"),
                                   "1,3:<PRIXFAST16> Fehler, %" + std::string(PRIu64) + " übrig\n"})
        EXPECT_NE(source.find(line), std::string::npos) << line << source;
    EXPECT_NE(r.out.find("p.po: 3 messages"), std::string::npos) << r.out;
}

// A PO file is read whole whatever its strings' lengths: a string longer
// than a PO field holds is counted, not kept, so that its entry is passed
// over (a msgid no reference holds) or left out with its real length (a
// translation), and the rest of the file written.
TEST_F(Po, StringsOfAnyLengthAreReadWhole)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    // A string of 70,000 bytes in pieces of 50, as msgunfmt writes one.
    std::string pieces;
    for (int i = 0; i < 1400; i++)
        pieces += "\"" + std::string(50, (char)('a' + i % 26)) + "\"\n";
    write_file("p.po", header + "msgctxt \"1,1\"\nmsgid \"\"\n" + pieces + "msgstr \"\"\n\n" +
                           "msgctxt \"1,2\"\nmsgid \"long\"\nmsgstr \"\"\n" + pieces + "\n" +
                           "msgctxt \"1,3\"\nmsgid \"short\"\nmsgstr \"kurz\"\n");
    Outcome r = po({"import", "-o", "P.DE", "p.po"});
    EXPECT_EQ(r.status, 1) << r.out;  // a translation left out
    EXPECT_NE(r.out.find("p.po:5: warning: the msgid is 70000 bytes, more than the 65530 a message holds: left out"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("p.po:1409: error: message 1,2: the translation is 70000 bytes in UTF-8, more than the 65530 "
                         "a message holds: left out"), std::string::npos) << r.out;
    EXPECT_NE(read_file("P.DE").find("1,3:kurz\n"), std::string::npos);
    // A template's msgid of 4,122 bytes (bash has one) becomes a message;
    // one of 70,022 is said as 70,022 bytes and left out, the rest kept.
    const std::string long_msgid = pieces.substr(0, 53 * 82) + "\"" + std::string(22, 'z') + "\"\n";
    write_file("t.pot", header + "msgid \"\"\n" + long_msgid + "msgstr \"\"\n");
    r = po({"--ids", "ids.txt", "reference", "-o", "REF.EN", "t.pot"});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string whole;
    for (size_t at = 0; (at = long_msgid.find('"', at)) != std::string::npos; at = long_msgid.find('"', at + 1) + 1)
        whole += long_msgid.substr(at + 1, long_msgid.find('"', at + 1) - at - 1);
    ASSERT_EQ(whole.size(), 4122u);
    EXPECT_NE(compiled("REF.EN", true).find(whole), std::string::npos);
    write_file("t.pot", header + "msgid \"\"\n" + pieces + "\"" + std::string(22, 'z') + "\"\nmsgstr \"\"\n\n" +
                            "msgid \"short\"\nmsgstr \"\"\n");
    r = po({"--ids", "ids.txt", "reference", "-o", "REF.EN", "t.pot"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("t.pot:5: warning: the msgid is 70022 bytes, more than the 65530 a message holds: left out"),
              std::string::npos) << r.out;
    EXPECT_NE(read_file("REF.EN").find(":short\n"), std::string::npos) << read_file("REF.EN");
}

// says so; the checker then passes both, and the build goes on.
TEST_F(Po, OneVerdictFromTemplateToBuild)
{
    write_file("t.pot",
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\\n\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"The bundle contains this ref:\"\n"
        "msgid_plural \"The bundle contains these %lu refs:\"\n"
        "msgstr[0] \"\"\n"
        "msgstr[1] \"\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%s: %m\"\n"
        "msgstr \"\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%Zu bytes\"\n"
        "msgstr \"\"\n"
        "\n"
        "msgid \"Use%\"\n"
        "msgstr \"\"\n"
        "\n"
        "msgid \"(%377)\"\n"
        "msgstr \"\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%s%s%s:%u: %s%sAssertion `%s' failed.\\n%n\"\n"
        "msgstr \"\"\n"
        "\n"
        "msgid \"This is a string %s\"\n"
        "msgstr \"\"\n");
    write_file("de.po",
        "msgid \"\"\n"
        "msgstr \"\"\n"
        "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
        "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"The bundle contains this ref:\"\n"
        "msgid_plural \"The bundle contains these %lu refs:\"\n"
        "msgstr[0] \"Das Bündel enthält diese Referenz:\"\n"
        "msgstr[1] \"Das Bündel enthält diese %lu Referenzen:\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%s: %m\"\n"
        "msgstr \"%s: %m!\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%Zu bytes\"\n"
        "msgstr \"%zu Bytes\"\n"
        "\n"
        "msgid \"Use%\"\n"
        "msgstr \"Nutze %s\"\n"
        "\n"
        "msgid \"(%377)\"\n"
        "msgstr \"(%377)\"\n"
        "\n"
        "#, c-format\n"
        "msgid \"%s%s%s:%u: %s%sAssertion `%s' failed.\\n%n\"\n"
        "msgstr \"%s%s%s:%u: %s%sZusicherung »%s« nicht erfüllt.\\n%n\"\n"
        "\n"
        "msgid \"This is a string %s\"\n"
        "msgstr \"...but this $s not\"\n");
    Outcome r = po({"--ids", "ids.txt", "reference", "-o", "REF.EN", "t.pot"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("t.pot:26: warning: message 1,10: a printf format no translation may stand for: left out of "
                         "the reference (the program shows its default), its id kept"), std::string::npos) << r.out;
    const std::string reference = read_file("REF.EN");
    EXPECT_NE(reference.find("1,0:The bundle contains this ref:\n1,1:The bundle contains these %lu refs:\n"),
              std::string::npos) << reference;
    EXPECT_EQ(reference.find("Assertion"), std::string::npos) << reference;
    EXPECT_NE(read_file("ids.txt").find("1,10 ASSERTION_FAILED:"), std::string::npos);
    r = run_program({checker_path(), "REF.EN"});
    EXPECT_EQ(r.status, 0) << r.out;

    r = po({"--reference", "REF.EN", "import", "-o", "T.DE", "de.po"});
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char *said : {"de.po:20: warning: message 1,8: the msgid is plain text, no printf format, and the "
                             "translation takes arguments: left out",
                             "de.po:30: warning: message 1,11: the translation's conversions are not the msgid's: left out"})
        EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    const std::string translation = read_file("T.DE");
    for (const char *line : {"1,0:Das Bündel enthält diese Referenz:\n", "1,1:Das Bündel enthält diese %lu Referenzen:\n",
                             "1,6:%s: %m!\n", "1,7:%zu Bytes\n", "1,9:(%377)\n"})
        EXPECT_NE(translation.find(line), std::string::npos) << line << translation;
    for (const char *left_out : {"1,8:", "1,10:", "1,11:"})
        EXPECT_EQ(translation.find(left_out), std::string::npos) << left_out << translation;
    r = run_program({checker_path(), "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    write_file("prog", "host");
    r = run_program({MORVELC_ATTACH_PATH, "--reference", "REF.EN", "-o", "out", "prog", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;

    // A reference written by hand with %n: refused, unless refused messages
    // are left out, with their translations.
    write_file("HAND.EN", "1,1:%s%n\n1,2:plain\n");
    write_file("HAND.DE", "1,1:%s%n!\n1,2:schlicht\n");
    r = run_program({checker_path(), "HAND.EN", "HAND.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("HAND.EN:1: error: message 1,1: %n is never allowed"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("HAND.DE:1: error"), std::string::npos) << r.out;
    r = run_program({MORVELC_ATTACH_PATH, "--reference", "HAND.EN", "-o", "out", "prog", "HAND.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    r = run_program({MORVELC_ATTACH_PATH, "--leave-out-refused", "--reference", "HAND.EN", "-o", "out", "prog", "HAND.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("HAND.EN:1: warning: message 1,1: %n is never allowed: left out, with its translations"),
              std::string::npos) << r.out;
    r = run_tool({"out", "DUMP"});
    EXPECT_EQ(read_file("OUT.DE"), "1,2:schlicht\r\n");  // DUMP writes DOS lines
}

// A catalogue newer than the reference, where a msgid has become plural:
// the program looks the singular up, as gettext gives it form 0; the other
// forms never land on the ids of the messages behind it.
TEST_F(Po, APluralTranslationOfASingularReferenceMessageIsItsFormZero)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    write_file("p.pot", header + "\n#, c-format\nmsgid \"%d file\"\nmsgstr \"\"\n\nmsgid \"Close\"\nmsgstr \"\"\n");
    ASSERT_EQ(po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"}).status, 0);
    write_file("de.po", header + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                                 "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                                 "msgstr[1] \"%d Dateien\"\n\nmsgid \"Close\"\nmsgstr \"Schlie\xc3\x9f" "en\"\n");
    Outcome r = po({"--reference", "P.EN", "import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("de.po:6: warning: message 1,0: the reference's message is singular and the translation plural: "
                         "its form 0 written as the message\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(to_hex(compiled("P.DE")), to_hex(block({{NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"},
                                                      {NLS_ID(1, 0), "%d Datei"},
                                                      {NLS_ID(1, 1), "Schlie\xc3\x9f" "en"}})));
    // Marked as a translation of the singular: the check finds it current, not stale.
    Outcome checked = run_program({checker_path(), "P.EN", "P.DE"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find("changed since"), std::string::npos) << checked.out;
}

TEST_F(Po, ImportByMsgidAgainstTheReference)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    write_file("p.pot", header + "\n#, c-format\nmsgid \"%<PRIdMAX> files found\"\nmsgstr \"\"\n\n"
                                 "msgctxt \"Month\"\nmsgid \"May\"\nmsgstr \"\"\n\nmsgctxt \"verb\"\nmsgid \"May\"\nmsgstr \"\"\n\n"
                                 "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
                                 "#, c-format\nmsgid \"%d folder\"\nmsgid_plural \"%d folders\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
                                 "#, no-c-format\nmsgid \"Use%\"\nmsgstr \"\"\n");
    ASSERT_EQ(po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"}).status, 0);
    write_file("de.po", header + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                                 "msgctxt \"verb\"\nmsgid \"May\"\nmsgstr \"darf\"\n\n"
                                 "msgctxt \"Month\"\nmsgid \"May\"\nmsgstr \"Mai\"\n\n"
                                 "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                                 "msgstr[1] \"%d Dateien\"\n\n"
                                 "#, c-format\nmsgid \"%d folder\"\nmsgstr \"%d Ordner\"\n\n"
                                 "#, c-format\nmsgid \"%<PRIdMAX> files found\"\nmsgstr \"%<PRIdMAX> Dateien gefunden\"\n\n"
                                 "#, no-c-format\nmsgid \"Use%\"\nmsgstr \"Verw%\"\n\n"
                                 "msgid \"Not in the template\"\nmsgstr \"Nicht da\"\n\n"
                                 "#~ msgid \"Old\"\n#~ msgstr \"Alt\"\n");
    ASSERT_EQ(shell("msgfmt -c -o /dev/null de.po").status, 0);
    Outcome r = po({"--reference", "P.EN", "import", "de.po", "-o", "DE.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("de.po:32: warning: the msgid is not in the reference (P.EN): left out"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("de.po:20: warning: message 1,9: the reference's message is plural and the translation singular"),
              std::string::npos)
        << r.out;
    const std::string source = read_file("DE.DE");
    for (const std::string &line : std::vector<std::string>{"\n1,2:darf\n", "\n1,1:Mai\n", "\n1,3:%d Datei\n1,4:%d Dateien\n", "\n1,9:%d Ordner\n",
                                   std::string("\n1,0:%") + PRIdMAX + " Dateien gefunden\n", "# @text\n# @from "})
        EXPECT_NE(source.find(line), std::string::npos) << line << "\n" << source;
    EXPECT_EQ(source.find("Nicht da"), std::string::npos);
    // The obsolete entry is kept for the way back, as comments: not in the block.
    EXPECT_NE(source.find("\n# @po #~ msgid \"Old\"\n# @po #~ msgstr \"Alt\"\n"), std::string::npos) << source;
    EXPECT_EQ(to_hex(compiled("DE.DE")).find(to_hex("Alt")), std::string::npos);
    Outcome checked = run_program({checker_path(), "P.EN", "DE.DE"});
    EXPECT_EQ(checked.status, 0) << checked.out;

    // The way out and back: a context comes back as the msgctxt, the other
    // messages carry their set,number; the template matches the export
    // (msgcmp), and the export comes back to the same messages.
    ASSERT_EQ(po({"export", "P.EN", "DE.DE", "-o", "out.po"}).status, 0);
    ASSERT_EQ(po({"template", "P.EN", "-o", "out.pot"}).status, 0);
    const std::string exported = read_file("out.po");
    for (const char *entry : {"msgctxt \"Month\"\nmsgid \"May\"\nmsgstr \"Mai\"\n",
                              "msgctxt \"verb\"\nmsgid \"May\"\nmsgstr \"darf\"\n", "msgctxt \"1,9\"\nmsgid \"%d folder\"\n"})
        EXPECT_NE(exported.find(entry), std::string::npos) << entry << "\n" << exported;
    EXPECT_EQ(shell("msgcmp --use-fuzzy --use-untranslated out.po out.pot && msgfmt -c -o /dev/null out.po").status, 0);
    // The singular translation is shown as form 0 (the program's build takes
    // it, not stale), and it is the translator's to finish: fuzzy.
    EXPECT_NE(exported.find("#, fuzzy, c-format\nmsgctxt \"1,9\"\n"), std::string::npos) << exported;
    r = po({"--reference", "P.EN", "import", "out.po", "-o", "BACK.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    // It comes back as the translator's to review: kept, out of the block.
    const std::string back = read_file("BACK.DE");
    EXPECT_NE(back.find("# @po #, fuzzy, c-format\n# @po msgctxt \"1,9\"\n"), std::string::npos) << back;
    std::string wanted = source;
    const std::string folder = "1,9:%d Ordner\n";
    wanted.erase(wanted.find(folder), folder.size());
    write_file("WANTED.DE", wanted);
    EXPECT_EQ(to_hex(compiled("BACK.DE")), to_hex(compiled("WANTED.DE")));

    // A context that reads as a set,number could not be told from one.
    write_file("q.pot", header + "\nmsgctxt \"1,5\"\nmsgid \"May\"\nmsgstr \"\"\n");
    r = po({"--ids", "q.txt", "reference", "q.pot", "-o", "Q.EN"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("q.pot:5: error: the msgctxt \"1,5\" reads as a set,number"), std::string::npos) << r.out;
    // A template morvelc-po template wrote, given to reference: refused in
    // one line that says what to run instead.
    write_file("R.EN", "1,0:May\n1,1:June\n1,2:July\n");
    r = po({"template", "R.EN", "-o", "r.pot"});
    ASSERT_EQ(r.status, 0) << r.out;
    r = po({"--ids", "r.txt", "reference", "r.pot", "-o", "R2.EN"});
    EXPECT_EQ(r.status, 1);
    size_t errors = 0;
    for (size_t at = 0; (at = r.out.find("error:", at)) != std::string::npos; at++)
        errors++;
    EXPECT_EQ(errors, 1u) << r.out;
    EXPECT_NE(r.out.find("run reference on the template xgettext makes"), std::string::npos) << r.out;
    write_file("Q.EN", "# @context 2,7\n1,0:May\n");
    r = po({"template", "Q.EN"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Q.EN:2: error: the context \"2,7\" reads as a set,number"), std::string::npos) << r.out;
}

// A PO file in the character set its header names, as older catalogues
// are (msgfmt reads them so): imported as its UTF-8 twin is, a translator's
// name in the comments above the header too, and read from a pipe alike.
// Big5 puts a backslash byte inside a character (許): no escape there.
TEST_F(Po, ImportReadsTheCharsetTheHeaderNames)
{
    const struct {
        const char *charset, *translation, *translator;
    } cases[] = {
        {"ISO-8859-2", "Zażółć %d gęślą jaźń", "Łukasz"}, {"KOI8-R", "Найдено %d файлов", "Сергей"},
        {"EUC-JP", "%d 個のファイル", "山田"}, {"BIG5", "%d 許功", "王"}, {"iso-8859-1", "Größe %d", "Jörg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.charset);
        const std::string utf8 = std::string("# Translator: ") + c.translator +
                                 "\nmsgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                                 "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%d files\"\nmsgstr \"" + c.translation + "\"\n";
        std::string legacy = utf8;
        legacy.replace(legacy.find("UTF-8"), 5, c.charset);
        write_file("utf8.po", utf8);
        write_file("legacy.utf8", legacy);
        ASSERT_EQ(shell(std::string("iconv -f UTF-8 -t ") + c.charset + " legacy.utf8 > legacy.po && msgfmt -c -o /dev/null legacy.po")
                      .status, 0);
        ASSERT_EQ(po({"import", "utf8.po", "-o", "UTF8.DE"}).status, 0);
        Outcome r = po({"import", "legacy.po", "-o", "LEGACY.DE"});
        ASSERT_EQ(r.status, 0) << r.out;
        // The same, but for the header's charset, kept as it was.
        std::string expected = read_file("UTF8.DE");
        const std::string got = read_file("LEGACY.DE");
        expected.replace(expected.find("charset=UTF-8"), 13, std::string("charset=") + c.charset);
        EXPECT_EQ(got.substr(got.find('\n')), expected.substr(expected.find('\n')));
        EXPECT_NE(got.find(std::string("1,1:") + c.translation + "\n"), std::string::npos) << got;
        Outcome piped = shell("cat legacy.po | " + po_path() + " import /dev/stdin");
        EXPECT_EQ(piped.status, 0) << piped.out;
        EXPECT_NE(piped.out.find(std::string("1,1:") + c.translation + "\n"), std::string::npos) << piped.out;
    }
    // A byte the named set does not have, and a set the system does not know.
    write_file("bad.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=BIG5\\n\"\n\n"
                         "msgctxt \"1,1\"\nmsgid \"a\"\nmsgstr \"\x81\"\n");
    Outcome r = po({"import", "bad.po"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.po:7: error: a byte that is not valid BIG5"), std::string::npos) << r.out;
    write_file("bad.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=NO-SUCH-SET\\n\"\n");
    r = po({"import", "bad.po"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("bad.po: error: the header's charset NO-SUCH-SET is not one this system converts"),
              std::string::npos)
        << r.out;
}

// What a translator writes in a PO editor comes back from the source:
// translator comments, the header's fields and comments, and obsolete
// entries (#~), equal after import and export (msgcat normalises both). A
// comment longer than a source line holds is split, never read as a message.
// A message the reference drops goes out obsolete and stays out of the
// block; when the reference brings it back, so does its translation
// (translated as it was, or fuzzy when its text changed).
TEST_F(Po, TheTranslatorsWorkComesBack)
{
    if (shell("command -v msgcat").status != 0)
        GTEST_SKIP() << "gettext's msgcat is not installed";
    const std::string one = "# @name ONE\n1,1:one\n", two = "1,2:two\n", files = "# @plural FILES\n1,3:%d file\n1,4:%d files\n";
    write_file("P.EN", one + two + files);
    write_file("DE.DE", "255,255:nplurals=2; plural=(n != 1);\n1,1:eins\n1,2:zwei\n1,3:%d Datei\n1,4:%d Dateien\n");
    ASSERT_EQ(po({"export", "P.EN", "DE.DE", "-o", "out.po"}).status, 0);
    ASSERT_EQ(po({"import", "out.po", "-o", "DE.DE"}).status, 0);  // the marks, as a translator's file has them
    ASSERT_EQ(po({"export", "P.EN", "DE.DE", "-o", "out.po"}).status, 0);
    std::string edited = read_file("out.po");
    auto replace = [&](const std::string &from, const std::string &to) {
        size_t at = edited.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        edited.replace(at, from.size(), to);
    };
    replace("msgid \"\"\n", "# German translation of P.\n# Jana Beispiel <jana@example.org>, 2026.\n#\nmsgid \"\"\n");
    replace("Last-Translator: FULL NAME <EMAIL@ADDRESS>", "Last-Translator: Jana Beispiel <jana@example.org>");
    replace("Language-Team: LANGUAGE <LL@li.org>", "Language-Team: German <de@example.org>");
    replace("#: P.EN:2\n", "# Übersetzer: \"eins\" passt.\n# " + std::string(700, 'w') + "\n#: P.EN:2\n");
    replace("#, c-format\nmsgctxt \"1,3\"", "# noch zu prüfen\n#, fuzzy, c-format\n#| msgctxt \"1,3\"\n#| msgid \"%d old file\"\n"
                                        "#| msgid_plural \"%d old files\"\nmsgctxt \"1,3\"");
    edited += "\n# weg, seit 2.0\n#~ msgctxt \"3,0\"\n#~ msgid \"gone\"\n#~ msgstr \"weg\"\n";
    write_file("edited.po", edited);
    ASSERT_EQ(shell("msgfmt -c -o /dev/null edited.po").status, 0);

    ASSERT_EQ(po({"import", "edited.po", "-o", "BACK.DE"}).status, 0);
    const std::string back = read_file("BACK.DE");
    for (size_t at = 0, end; at < back.size(); at = end + 1) {
        end = back.find('\n', at);
        EXPECT_LE(end - at, 510u) << back.substr(at, 80);
    }
    // The block: what is translated and not fuzzy.
    write_file("WANTED.DE", "255,255:nplurals=2; plural=(n != 1);\n1,1:eins\n1,2:zwei\n");
    EXPECT_EQ(to_hex(compiled("BACK.DE")), to_hex(compiled("WANTED.DE")));
    ASSERT_EQ(po({"export", "P.EN", "BACK.DE", "-o", "again.po"}).status, 0);
    Outcome normalised = shell("msgcat edited.po -o a.po && msgcat again.po -o b.po && diff -u a.po b.po");
    EXPECT_EQ(normalised.status, 0) << normalised.out;
    Outcome checked = shell("msgfmt -c -o /dev/null again.po 2>&1");
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find("initial default value"), std::string::npos) << checked.out;
    // And once more: nothing doubles.
    ASSERT_EQ(po({"import", "again.po", "-o", "BACK2.DE"}).status, 0);
    ASSERT_EQ(po({"export", "P.EN", "BACK2.DE", "-o", "again2.po"}).status, 0);
    EXPECT_EQ(read_file("again2.po"), read_file("again.po"));

    // The reference drops 1,2: out obsolete, with its comment; back in, kept out of the block.
    write_file("P.EN", one + files);
    ASSERT_EQ(po({"export", "P.EN", "BACK.DE", "-o", "dropped.po"}).status, 0);
    const std::string dropped = read_file("dropped.po");
    EXPECT_NE(dropped.find("#~ msgctxt \"1,2\"\n#~ msgid \"two\"\n#~ msgstr \"zwei\"\n"), std::string::npos) << dropped;
    EXPECT_EQ(dropped.find("msgstr \"zwei\"\n\n#~"), std::string::npos);
    EXPECT_EQ(shell("msgfmt -c -o /dev/null dropped.po").status, 0);
    ASSERT_EQ(po({"import", "dropped.po", "-o", "DROPPED.DE"}).status, 0);
    EXPECT_EQ(to_hex(compiled("DROPPED.DE")).find(to_hex("zwei")), std::string::npos);

    // It comes back as it was: translated. Changed: fuzzy, from its old text.
    write_file("P.EN", one + two + files);
    ASSERT_EQ(po({"export", "P.EN", "DROPPED.DE", "-o", "returned.po"}).status, 0);
    const std::string returned = read_file("returned.po");
    EXPECT_NE(returned.find("#: P.EN:3\nmsgctxt \"1,2\"\nmsgid \"two\"\nmsgstr \"zwei\"\n"), std::string::npos) << returned;
    EXPECT_EQ(returned.find("#~ msgctxt \"1,2\""), std::string::npos) << returned;
    write_file("P.EN", one + "1,2:two!\n" + files);
    ASSERT_EQ(po({"export", "P.EN", "DROPPED.DE", "-o", "changed.po"}).status, 0);
    const std::string changed = read_file("changed.po");
    EXPECT_NE(changed.find("#, fuzzy\n#| msgid \"two\"\nmsgctxt \"1,2\"\nmsgid \"two!\"\nmsgstr \"zwei\"\n"),
              std::string::npos)
        << changed;
    EXPECT_EQ(shell("msgfmt -c -o /dev/null returned.po && msgfmt -c -o /dev/null changed.po").status, 0);
    // A kept entry for a message translated since is not written a second time.
    write_file("TWICE.DE", "255,255:nplurals=2; plural=(n != 1);\n1,2:zwei\n\n# @po #, fuzzy\n# @po msgctxt \"1,2\"\n# @po msgid \"two!\"\n# @po msgstr \"zwo\"\n");
    ASSERT_EQ(po({"export", "P.EN", "TWICE.DE", "-o", "twice.po"}).status, 0);
    EXPECT_EQ(read_file("twice.po").find("zwo"), std::string::npos) << read_file("twice.po");
    EXPECT_EQ(shell("msgfmt -c -o /dev/null twice.po").status, 0);
}

// A PO file's name goes into the source's first comment line: a newline in
// it stays shown, never a line of its own that reads as a message.
TEST_F(Po, ANameNeverBecomesAMessage)
{
    const std::string name = "de\n1,1:EVIL.po";
    write_file(name, "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                     "msgctxt \"1,2\"\nmsgid \"two\"\nmsgstr \"zwei\"\n");
    Outcome r = po({"import", name, "-o", "DE.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    write_file("WANTED.DE", "1,2:zwei\n");
    EXPECT_EQ(to_hex(compiled("DE.DE")), to_hex(compiled("WANTED.DE"))) << read_file("DE.DE");
}

// A regional or three-letter language: the PO file named as gettext
// installs it (pt_BR.po) gives the source its "# @language" mark, which
// morvelc-attach tags the block with; a de.po whose header says de_DE stays
// plain German. The export's Language header is the whole language again,
// and --statistics names it where the file's name does not.
TEST_F(Po, RegionalLanguagesComeWithTheirTag)
{
    const std::string body = "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n#, c-format\nmsgctxt \"1,1\"\n"
                             "msgid \"%d files\"\nmsgstr \"%d arquivos\"\n";
    write_file("pt_BR.po", "msgid \"\"\nmsgstr \"\"\n\"Language: pt_BR\\n\"\n" + body);
    write_file("de.po", "msgid \"\"\nmsgstr \"\"\n\"Language: de_DE\\n\"\n" + body);
    ASSERT_EQ(po({"import", "pt_BR.po", "-o", "P.PT"}).status, 0);
    ASSERT_EQ(po({"import", "de.po", "-o", "P.DE"}).status, 0);
    EXPECT_NE(read_file("P.PT").find("\n# @language pt_BR\n"), std::string::npos) << read_file("P.PT");
    EXPECT_EQ(read_file("P.DE").find("@language"), std::string::npos) << read_file("P.DE");
    write_file("P.EN", "1,1:%d files\n");
    ASSERT_EQ(po({"export", "P.EN", "P.PT", "-o", "out.po"}).status, 0);
    EXPECT_NE(read_file("out.po").find("\"Language: pt_BR\\n\""), std::string::npos) << read_file("out.po");
    Outcome r = run_program({checker_path(), "--statistics", "P.EN", "P.PT", "P.DE"});
    EXPECT_NE(r.out.find("P.PT (pt_BR): 1 translated"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("P.DE: 1 translated"), std::string::npos) << r.out;
}

// The translators' old gettext PO file, merged by msgmerge against the moved
// program's template (which gives every msgid a context): the entries it
// marks fuzzy only for that context come in as translated, and the source
// holds every message the README's move gives; a file whose translations
// all stay out is an error that says why.
TEST_F(Po, AnOldGettextFileMergedAgainstTheMovedTemplateComesInWhole)
{
    if (shell("command -v msgmerge").status != 0)
        GTEST_SKIP() << "gettext's msgmerge is not installed";
    const std::string tally = std::string(MORVELC_SOURCE_DIR) + "/examples/tally";
    write_file("TALLY.EN", read_file(tally + "/NLS/TALLY.EN"));
    write_file("de.po", read_file(tally + "/po/de.po"));
    ASSERT_EQ(po({"template", "TALLY.EN", "-o", "t.pot"}).status, 0);
    ASSERT_EQ(shell("msgmerge --quiet --previous --update de.po t.pot").status, 0);
    Outcome r = po({"--reference", "TALLY.EN", "import", "de.po", "-o", "TALLY.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("de.po: 11 messages; left out: 0 fuzzy, 0 untranslated\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("de.po: 6 of the messages were fuzzy only for the context the template gave them"),
              std::string::npos)
        << r.out;
    auto messages = [](const std::string &source) {
        std::string lines;
        for (size_t at = 0, end; at < source.size(); at = end + 1) {
            end = source.find('\n', at);
            if (source[at] != '#')
                lines += source.substr(at, end - at + 1);
        }
        return lines;
    };
    EXPECT_EQ(messages(read_file("TALLY.DE")), messages(read_file(tally + "/NLS/TALLY.DE")));

    // Every entry fuzzy for a real change: nothing would reach the program.
    write_file("old.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                         "#, fuzzy\n#| msgid \"Lines\"\nmsgctxt \"1,1\"\nmsgid \"Lines:\"\nmsgstr \"Zeilen\"\n");
    write_file("OLD.DE", "1,1:an old source\n");
    r = po({"import", "old.po", "-o", "OLD.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("old.po: error: none of its translations would reach the program (1 fuzzy, 0 refused): "
                         "nothing written\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(read_file("OLD.DE"), "1,1:an old source\n");
}

// The way back of a gettext PO file imported by msgid: a fuzzy entry without
// a context comes back fuzzy on its live entry (never obsolete beside an
// empty one), and each entry's flags are the template's: c-format where the
// text is a format, no-c-format kept, none added to a text of no conversion.
TEST_F(Po, AFileImportedByMsgidComesBackAsItWas)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    write_file("p.pot", header + "msgid \"Hello, world!\"\nmsgstr \"\"\n\n#, c-format\nmsgid \"%d files\"\nmsgstr \"\"\n\n"
                                 "#, no-c-format\nmsgid \"Use 100%\"\nmsgstr \"\"\n");
    ASSERT_EQ(po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"}).status, 0);
    write_file("de.po", header + "#, fuzzy\nmsgid \"Hello, world!\"\nmsgstr \"Hallo, Welt!\"\n\n"
                                 "#, c-format\nmsgid \"%d files\"\nmsgstr \"%d Dateien\"\n\n"
                                 "#, no-c-format\nmsgid \"Use 100%\"\nmsgstr \"100% nutzen\"\n");
    ASSERT_EQ(po({"--reference", "P.EN", "import", "de.po", "-o", "P.DE"}).status, 0);
    Outcome r = po({"export", "P.EN", "P.DE", "-o", "back.po"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string back = read_file("back.po");
    for (const char *entry : {"#: P.EN:4\n#, fuzzy\nmsgctxt \"1,0\"\nmsgid \"Hello, world!\"\nmsgstr \"Hallo, Welt!\"\n",
                              "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%d files\"\nmsgstr \"%d Dateien\"\n",
                              "#, no-c-format\nmsgctxt \"1,2\"\nmsgid \"Use 100%\"\nmsgstr \"100% nutzen\"\n"})
        EXPECT_NE(back.find(entry), std::string::npos) << entry << "\n" << back;
    EXPECT_EQ(back.find("#~"), std::string::npos) << back;
    EXPECT_EQ(shell("msgfmt -c -o /dev/null back.po").status, 0);
}

// A translation the import leaves out (conversions not the msgid's, a text
// longer than a message holds) stays the translator's: kept in the source
// out of the block, and given back by export fuzzy with a note that says
// why; mended, it comes in, the note gone.
TEST_F(Po, ARefusedTranslationIsKeptForTheTranslator)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    write_file("P.EN", "1,0:Hello\n1,1:Bye\n1,2:Long\n");
    const std::string long_text(65533, 'x');  // three bytes more than a record holds
    write_file("de.po", header + "# my note\nmsgctxt \"1,0\"\nmsgid \"Hello\"\nmsgstr \"Hallo %s\"\n\n"
                                 "msgctxt \"1,1\"\nmsgid \"Bye\"\nmsgstr \"Tschüss\"\n\n"
                                 "msgctxt \"1,2\"\nmsgid \"Long\"\nmsgstr \"" + long_text + "\"\n");
    Outcome r = po({"import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 1) << r.out;  // a translation longer than a message holds is an error, the rest written
    EXPECT_EQ(to_hex(compiled("P.DE", true)), to_hex(block({{NLS_ID(1, 1), "Tschüss"}})));
    ASSERT_EQ(po({"export", "P.EN", "P.DE", "-o", "back.po"}).status, 0);
    const std::string back = read_file("back.po");
    EXPECT_NE(back.find("# left out by morvelc-po: the translation's conversions are not the msgid's\n# my note\n"
                        "#: P.EN:1\n#, fuzzy\nmsgctxt \"1,0\"\nmsgid \"Hello\"\nmsgstr \"Hallo %s\"\n"),
              std::string::npos)
        << back.substr(0, 2000);
    EXPECT_NE(back.find("# left out by morvelc-po: the translation is longer than a message holds\n#: P.EN:3\n"
                        "#, fuzzy\nmsgctxt \"1,2\"\nmsgid \"Long\"\n"),
              std::string::npos);
    std::string joined;  // the PO strings joined, as msgfmt reads them
    for (size_t at = 0, end; at < back.size(); at = end + 1) {
        end = back.find('\n', at);
        std::string line = back.substr(at, end - at);
        if (!joined.empty() && joined.back() == '"' && !line.empty() && line[0] == '"')
            joined.pop_back(), line.erase(0, 1);
        joined += line + (line.empty() || line.back() != '"' ? "\n" : "");
    }
    EXPECT_NE(joined.find(long_text), std::string::npos);
    EXPECT_EQ(back.find("#~"), std::string::npos);
    EXPECT_EQ(shell("msgfmt -c -o /dev/null back.po").status, 0);
    // Mended and no longer fuzzy: in the block, the note gone, the translator's own kept.
    std::string mended = back;
    mended.replace(mended.find("msgstr \"Hallo %s\""), 17, "msgstr \"Hallo\"");
    mended.erase(mended.find("#, fuzzy\nmsgctxt \"1,0\""), 9);
    write_file("mended.po", mended);
    r = po({"import", "mended.po", "-o", "MENDED.DE"});
    const std::string source = read_file("MENDED.DE");
    EXPECT_NE(source.find("# @po # my note\n# @from f55c314b Hello\n1,0:Hallo\n"), std::string::npos) << source;
    EXPECT_EQ(source.find("\n# @po # left out by morvelc-po: the translation's"), std::string::npos) << source;
    // One the check refuses in a source (the build leaves it out) goes to the translator the same way.
    write_file("HAND.DE", "1,0:Hallo %d\n1,1:Tschüss\n");
    ASSERT_EQ(po({"export", "P.EN", "HAND.DE", "-o", "hand.po"}).status, 0);
    EXPECT_NE(read_file("hand.po").find("# left out by morvelc-po: the translation's conversions are not the msgid's\n"
                                        "#: P.EN:1\n#, fuzzy\nmsgctxt \"1,0\"\nmsgid \"Hello\"\nmsgstr \"Hallo %d\"\n"),
              std::string::npos)
        << read_file("hand.po");
    EXPECT_EQ(shell("msgfmt -c -o /dev/null hand.po").status, 0);
}

// A file that cannot be opened, in the words of the other tools of its kind.
TEST_F(Po, AFileThatCannotBeOpenedSaysSo)
{
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"import", "none.po", "-o", "X.DE"}, {"export", "NONE.EN", "NONE.DE"}, {"template", "NONE.EN"}}) {
        Outcome r = po(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(": error: can't open: No such file or directory\n"), std::string::npos) << r.out;
    }
}

// The template's notes for translators ("#.") go into the reference as its
// comments, and template and export give them back.
TEST_F(Po, TheTemplatesNotesComeBack)
{
    write_file("p.pot", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "#. TRANSLATORS: Use box drawing characters\n#. if your language has them.\n#: src/x.c:12\n"
                        "msgid \"Hello\"\nmsgstr \"\"\n");
    ASSERT_EQ(po({"--ids", "ids.txt", "reference", "p.pot", "-o", "P.EN"}).status, 0);
    EXPECT_NE(read_file("P.EN").find("# TRANSLATORS: Use box drawing characters\n# if your language has them.\n"
                                     "# @name HELLO\n1,0:Hello\n"),
              std::string::npos)
        << read_file("P.EN");
    write_file("P.DE", "1,0:Hallo\n");
    for (const std::vector<std::string> &args :
         std::vector<std::vector<std::string>>{{"template", "P.EN"}, {"export", "P.EN", "P.DE"}}) {
        Outcome r = po(args);
        EXPECT_NE(r.out.find("#. TRANSLATORS: Use box drawing characters\n#. if your language has them.\n"),
                  std::string::npos)
            << r.out;
    }
}

// The header is found where msgfmt finds it: behind 60 KB of comments, or
// behind an entry; its charset then reads every line of the file.
TEST_F(Po, TheHeaderIsFoundWhereverItStands)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-2\\n\"\n\n";
    const std::string entry = "msgctxt \"1,1\"\nmsgid \"Yellow horse\"\nmsgstr \"\xAElu\xBBou\xE8k\xFD k\xF9\xF2\"\n\n";
    std::string comments;
    while (comments.size() < 60000)
        comments += "# a translator's long history of this file, line " + std::to_string(comments.size()) + "\n";
    for (const std::string &file : {comments + header + entry, entry + header}) {
        write_file("cs.po", file);
        ASSERT_EQ(shell("msgfmt -c -o /dev/null cs.po").status, 0);
        Outcome r = po({"import", "cs.po", "-o", "P.CS"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(read_file("P.CS").find("\n1,1:\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n"), std::string::npos)
            << read_file("P.CS").substr(0, 300);
    }
}

// What msgfmt would read otherwise than its author meant is refused with its
// line: an entry of obsolete and live lines, a second header. An obsolete
// entry without a msgstr comes back as one msgfmt takes.
TEST_F(Po, EntriesMsgfmtWouldReadOtherwiseAreRefused)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    const std::string live = "msgctxt \"1,2\"\nmsgid \"c\"\nmsgstr \"d\"\n\n";
    const struct {
        const char *what;
        std::string file, said;
    } cases[] = {
        {"obsolete and live lines", header + "#~ msgctxt \"1,1\"\n#~ msgid \"a\"\nmsgstr \"b\"\n\n" + live,
         "p.po:5: error: an entry of obsolete (#~) and live lines\n"},
        {"a second header", header + live + header, "p.po:9: error: a second header (the first at line 1)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("p.po", c.file);
        Outcome r = po({"import", "p.po", "-o", "P.DE"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists("P.DE"));
    }
    write_file("p.po", header + live + "#~ msgid \"Old\"\n");
    ASSERT_EQ(po({"import", "p.po", "-o", "P.DE"}).status, 0);
    write_file("P.EN", "1,2:c\n");
    ASSERT_EQ(po({"export", "P.EN", "P.DE", "-o", "back.po"}).status, 0);
    EXPECT_NE(read_file("back.po").find("#~ msgid \"Old\"\n#~ msgstr \"\"\n"), std::string::npos) << read_file("back.po");
    EXPECT_EQ(shell("msgfmt -c -o /dev/null back.po").status, 0);
}

// The translator's loop on the moved example: the old gettext PO file merged
// against the moved template, imported, edited (a note, a translation left
// fuzzy for review), exported, and merged again after the author changed two
// texts and added one. At each step msgfmt and morvelc-check count the same,
// and at the end every translation, note and fuzzy entry the translator
// wrote is still there.
TEST_F(Po, TheTranslatorsLoopLosesNothing)
{
    if (shell("command -v msgmerge && command -v msgfmt").status != 0)
        GTEST_SKIP() << "gettext's msgmerge and msgfmt are not installed";
    const std::string tally = std::string(MORVELC_SOURCE_DIR) + "/examples/tally";
    write_file("tally.pot", read_file(tally + "/po/tally.pot"));
    write_file("de.po", read_file(tally + "/po/de.po"));
    auto run_ok = [&](const std::vector<std::string> &args) {
        Outcome r = po(args);
        EXPECT_EQ(r.status, 0) << r.out;
        return r.out;
    };
    // msgfmt's count and morvelc-check's of the source, side by side.
    auto counts = [&](const std::string &step, const std::string &translated, const std::string &fuzzy) {
        SCOPED_TRACE(step);
        Outcome msgfmt = shell("msgfmt --statistics -o /dev/null de.po 2>&1");
        EXPECT_NE(msgfmt.out.find(translated + " translated message"), std::string::npos) << msgfmt.out;
        if (!fuzzy.empty())
            EXPECT_NE(msgfmt.out.find(fuzzy + " fuzzy translation"), std::string::npos) << msgfmt.out;
        Outcome check = run_program({checker_path(), "--statistics", "TALLY.EN", "TALLY.DE"});
        EXPECT_NE(check.out.find("TALLY.DE: " + translated + " translated"), std::string::npos) << check.out;
        std::string last = check.out.substr(check.out.rfind("TALLY.DE: "));
        printf("%s:\n  msgfmt: %s  morvelc-check: %s", step.c_str(), msgfmt.out.c_str(), last.c_str());
    };
    run_ok({"--ids", "ids.txt", "reference", "tally.pot", "-o", "TALLY.EN"});
    run_ok({"template", "TALLY.EN", "-o", "moved.pot"});
    ASSERT_EQ(shell("msgmerge --quiet --previous --update de.po moved.pot").status, 0);
    run_ok({"--reference", "TALLY.EN", "import", "de.po", "-o", "TALLY.DE"});
    run_ok({"export", "TALLY.EN", "TALLY.DE", "-o", "de.po"});
    counts("the old file come over", "11", "");

    // The translator: a note above one entry, one translation changed and left fuzzy for review.
    std::string edited = read_file("de.po");
    size_t lines = edited.find("msgctxt \"column\"\nmsgid \"Lines\"");
    ASSERT_NE(lines, std::string::npos) << edited;
    edited.insert(edited.rfind("\n\n", lines) + 2, "# checked by the reviewer\n");
    size_t bytes = edited.find("msgctxt \"column\"\nmsgid \"Bytes\"\nmsgstr \"Bytes\"");
    ASSERT_NE(bytes, std::string::npos) << edited;
    edited.replace(edited.find("msgstr \"Bytes\"", bytes), 14, "msgstr \"Byte\"");
    edited.insert(edited.rfind("\n\n", bytes) + 2, "# Byte or Bytes? ask the team\n#, fuzzy\n");
    write_file("de.po", edited);
    run_ok({"--reference", "TALLY.EN", "import", "de.po", "-o", "TALLY.DE"});
    run_ok({"export", "TALLY.EN", "TALLY.DE", "-o", "de.po"});
    counts("edited", "10", "1");

    // The author: two texts changed, one added; the reference again, its ids kept.
    std::string pot = read_file("tally.pot");
    pot.replace(pot.find("msgid \"empty\""), 13, "msgid \"(empty)\"");
    pot.replace(pot.find("msgid \"Total\""), 13, "msgid \"Sum\"");
    pot += "\nmsgid \"No file named\\n\"\nmsgstr \"\"\n";
    write_file("tally.pot", pot);
    run_ok({"--ids", "ids.txt", "reference", "tally.pot", "-o", "TALLY.EN"});
    run_ok({"template", "TALLY.EN", "-o", "moved.pot"});
    ASSERT_EQ(shell("msgmerge --quiet --previous --update de.po moved.pot").status, 0);
    run_ok({"--reference", "TALLY.EN", "import", "de.po", "-o", "TALLY.DE"});
    run_ok({"export", "TALLY.EN", "TALLY.DE", "-o", "de.po"});
    counts("the author's change merged", "8", "3");

    // Everything the translator wrote: the note, the fuzzy entry with its text and
    // note, the two changed texts' translations fuzzy, every other translation.
    const std::string end = read_file("de.po");
    for (const char *kept : {"# checked by the reviewer\n", "# Byte or Bytes? ask the team\n", "msgstr \"Byte\"\n",
                             "msgstr \"leer\"\n", "msgstr \"Summe\"\n", "msgid \"No file named\\n\"\n"})
        EXPECT_NE(end.find(kept), std::string::npos) << kept << "\n" << end;
    const std::string old = read_file(tally + "/po/de.po");
    for (size_t at = old.find("\nmsgstr \""); at != std::string::npos; at = old.find("\nmsgstr \"", at + 1)) {
        std::string msgstr = old.substr(at + 1, old.find('\n', at + 1) - at - 1);
        // (a system segment comes back as the platform spells it: %<PRIdMAX> as %ld)
        if (msgstr != "msgstr \"\"" && msgstr != "msgstr \"Bytes\"" && msgstr.find("<PRI") == std::string::npos)
            EXPECT_NE(end.find(msgstr), std::string::npos) << msgstr;
    }
    EXPECT_EQ(shell("msgfmt -c -o /dev/null de.po").status, 0);
}

// A translator's comment lines, a bare "#" among them, above a fuzzy entry
// kept out of the block and above a translated one, come back as they were,
// through import and export twice: the one rule of what a translator comment
// is, seen from both sides.
TEST_F(Po, TranslatorCommentsComeBackWhole)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    write_file("P.EN", "1,0:Hello\n1,1:Bye\n");
    write_file("de.po", header + "#\n# checked by the reviewer\n#, fuzzy\nmsgctxt \"1,0\"\nmsgid \"Hello\"\nmsgstr \"Hallo\"\n\n"
                                 "#\n#\ta tabbed note\nmsgctxt \"1,1\"\nmsgid \"Bye\"\nmsgstr \"Tschüss\"\n");
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_EQ(po({"import", "de.po", "-o", "P.DE"}).status, 0);
        ASSERT_EQ(po({"export", "P.EN", "P.DE", "-o", "de.po"}).status, 0);
        const std::string back = read_file("de.po");
        EXPECT_NE(back.find("\n\n#\n# checked by the reviewer\n#: P.EN:1\n#, fuzzy\nmsgctxt \"1,0\""), std::string::npos)
            << back;
        EXPECT_NE(back.find("\n\n#\n#\ta tabbed note\n#: P.EN:2\nmsgctxt \"1,1\""), std::string::npos) << back;
    }
}

// One bad entry costs that entry: with --leave-out-refused the import leaves
// each entry it refuses out (its line and reason said, the entry kept for
// the translator), writes the rest and exits 0; without it, every refused
// entry of the file is named in one run and nothing is written. What makes
// a file unreadable still refuses it whole.
TEST_F(Po, ABadEntryCostsThatEntryWhenTheBuildSaysSo)
{
    const std::string rule = "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
    auto file = [](const std::string &header_fields, const std::string &entries) {
        return "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n" + header_fields + "\n" +
               "msgctxt \"1,0\"\nmsgid \"good\"\nmsgstr \"gut\"\n\n" + entries;
    };
    const struct {
        const char *what;
        std::string po;
        const char *strict_said;  // what the strict import says of the bad entry (and exits 1)
        const char *lenient_said;
    } cases[] = {
        {"conversions swapped", file(rule, "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s: %d\"\nmsgstr \"%d: %s\"\n"),
         "error: message 1,1: the translation's conversions are not the msgid's\n",
         "warning: message 1,1: the translation's conversions are not the msgid's: left out\n"},
        {"a last newline lost", file(rule, "msgctxt \"1,1\"\nmsgid \"hello\\n\"\nmsgstr \"hallo\"\n"),
         "error: message 1,1: the msgid and the translation do not both begin and end with a newline\n",
         "warning: message 1,1: the msgid and the translation do not both begin and end with a newline: "
         "left out\n"},
        {"a numbered %m past the others' numbers",
         file(rule, "#, c-format\nmsgctxt \"1,1\"\nmsgid \"%s: %s: %m\"\nmsgstr \"%2$s: %1$s: %3$m\"\n"),
         "error: message 1,1: the translation's numbered %m takes a number no other conversion takes: glibc's "
         "checked printf (_FORTIFY_SOURCE) stops the program on it (write %m)\n",
         "warning: message 1,1: the translation's numbered %m takes a number no other conversion takes: "
         "glibc's checked printf (_FORTIFY_SOURCE) stops the program on it (write %m): left out\n"},
        {"a plural translation without a Plural-Forms rule",
         file("", "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                  "msgstr[1] \"%d Dateien\"\n"),
         "error: message 1,8: a plural translation, and the header has no Plural-Forms rule\n",
         "warning: message 1,8: a plural translation, and the header has no Plural-Forms rule: left out\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Twice in one file: both named in one strict run.
        std::string twice = c.po + "\n" + c.po.substr(c.po.find("\n\nmsgctxt \"1,0\"") + 2);
        twice.replace(twice.rfind("msgctxt \"1,0\""), 13, "msgctxt \"2,0\"");
        twice.replace(twice.rfind("msgctxt \"1,"), 11, "msgctxt \"3,");
        write_file("de.po", twice);
        write_file("T.DE", "1,0:old\n");
        Outcome strict = po({"import", "de.po", "-o", "T.DE"});
        EXPECT_EQ(strict.status, 1) << strict.out;
        EXPECT_NE(strict.out.find(c.strict_said), std::string::npos) << strict.out;
        EXPECT_NE(strict.out.find("message 3,"), std::string::npos) << "the second one named too: " << strict.out;
        EXPECT_EQ(read_file("T.DE"), "1,0:old\n");
        write_file("de.po", c.po);
        Outcome lenient = po({"--leave-out-refused", "import", "de.po", "-o", "T.DE"});
        EXPECT_EQ(lenient.status, 0) << lenient.out;
        EXPECT_NE(lenient.out.find(c.lenient_said), std::string::npos) << lenient.out;
        EXPECT_EQ(lenient.out.find("error"), std::string::npos) << lenient.out;
        const std::string source = read_file("T.DE");
        EXPECT_NE(source.find("1,0:gut\n"), std::string::npos) << source;
        EXPECT_EQ(source.find("\n1,1:"), std::string::npos) << source;
        EXPECT_EQ(source.find("\n1,8:"), std::string::npos) << source;
        EXPECT_NE(source.find("# @po # left out by morvelc-po: "), std::string::npos) << "kept for the translator";
    }
    // A file that cannot be read stays refused whole.
    write_file("de.po", file(rule, "msgctxt \"1,1\"\nmsgid \"a\"\nmsgstr \"b\nx\n"));
    write_file("T.DE", "1,0:old\n");
    EXPECT_EQ(po({"--leave-out-refused", "import", "de.po", "-o", "T.DE"}).status, 1);
    EXPECT_EQ(read_file("T.DE"), "1,0:old\n");
    EXPECT_EQ(po({"--leave-out-refused", "template", "T.DE"}).status, 2) << "for import only";
}

// The header as msgfmt and gettext read it: a key written twice, a
// template's charset placeholder, comments before it; a plural form past
// the rule's nplurals, which gettext's build ships and never shows, is
// dropped from a build that leaves refused entries out.
TEST_F(Po, EveryHeaderMsgfmtReads)
{
    const std::string entries = "#, c-format\nmsgctxt \"1,8\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                "msgstr[0] \"%d plik\"\nmsgstr[1] \"%d pliki\"\nmsgstr[2] \"%d plików\"\n";
    const std::string polish = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    const struct {
        const char *what;
        std::string header;
        std::vector<std::string> options;
        const char *rule;
    } cases[] = {
        {"the key written twice", "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: Plural-Forms: " +
                                      polish + "\\n\"\n", {}, "255,255:nplurals=3;"},
        {"the key in other letters", "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"plural-Forms: " + polish +
                                         "\\n\"\n", {}, "255,255:nplurals=3;"},
        {"charset=CHARSET, after comments", "\"Content-Type: text/plain; charset=CHARSET\\n\"\n\"Plural-Forms: " +
                                                polish + "\\n\"\n", {}, "255,255:nplurals=3;"},
        {"a form past nplurals", "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                                 "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n",
         {"--leave-out-refused"}, "255,255:nplurals=2;"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("pl.po", "# Polish.\n#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n" + c.header + "\n" + entries);
        std::vector<std::string> args = c.options;
        for (const char *a : {"import", "pl.po", "-o", "T.PL"})
            args.push_back(a);
        Outcome r = po(args);
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string source = read_file("T.PL");
        EXPECT_NE(source.find(c.rule), std::string::npos) << source;
        EXPECT_NE(source.find("1,8:%d plik\n1,9:%d pliki\n"), std::string::npos) << source;
    }
    EXPECT_EQ(read_file("T.PL").find("1,10:"), std::string::npos) << "the form the rule never picks";
}

// A fuzzy entry whose context is the program's own (msgmerge marked it when
// the program gave the msgid that context) stays fuzzy, as gettext shows it:
// only the move's "set,number" context is taken as translated.
TEST_F(Po, AFuzzyEntryOfTheProgramsOwnContextStaysFuzzy)
{
    ASSERT_EQ(reference_of("msgctxt \"Role\"\nmsgid \"Folder\"\nmsgstr \"\"\n\nmsgid \"Open\"\nmsgstr \"\"\n"), 0);
    write_file("ar.po", utf8_header + "\n#, fuzzy\n#| msgid \"Folder\"\nmsgctxt \"Role\"\nmsgid \"Folder\"\nmsgstr \"مجلد\"\n\n"
                                 "msgid \"Open\"\nmsgstr \"افتح\"\n");
    Outcome r = po({"--reference", "P.EN", "import", "ar.po", "-o", "P.ar"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ar.po: 1 messages; left out: 1 fuzzy"), std::string::npos) << r.out;
    EXPECT_EQ(read_file("P.ar").find(":مجلد"), std::string::npos) << read_file("P.ar");
}

// An old catalogue's singular translation of a msgid that is plural now is a
// translation, not a stale one: form 0 reaches the block, as gettext shows it.
TEST_F(Po, AnOldSingularOfAPluralMessageIsNoStaleTranslation)
{
    ASSERT_EQ(reference_of("msgid \"byte\"\nmsgid_plural \"bytes\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"), 0);
    write_file("de.po", utf8_header + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\nmsgid \"byte\"\nmsgstr \"Byte\"\n");
    ASSERT_EQ(po({"--reference", "P.EN", "import", "de.po", "-o", "P.DE"}).status, 0);
    Outcome checked = run_program({checker_path(), "P.EN", "P.DE"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find("changed since"), std::string::npos) << checked.out;
    write_file("host", "a host program\n");
    Outcome attached = run_program({MORVELC_ATTACH_PATH, "--reference", "P.EN", "-o", "prog", "host", "P.DE"});
    EXPECT_EQ(attached.status, 0) << attached.out;
    EXPECT_EQ(attached.out.find("stale"), std::string::npos) << attached.out;
    EXPECT_NE(to_hex(read_file("prog")).find(to_hex(std::string("Byte") + '\0')), std::string::npos);
}

// A translator's comment above an entry nobody has translated yet is the
// team's note to the next translator: it comes back on its entry.
TEST_F(Po, ACommentAboveAnUntranslatedEntryComesBack)
{
    ASSERT_EQ(reference_of("msgid \"Open\"\nmsgstr \"\"\n\nmsgid \"Close\"\nmsgstr \"\"\n"), 0);
    write_file("de.po", utf8_header + "\n# ask the team: Öffnen or Aufmachen?\nmsgid \"Open\"\nmsgstr \"\"\n\n"
                                 "msgid \"Close\"\nmsgstr \"Schließen\"\n");
    ASSERT_EQ(po({"--reference", "P.EN", "import", "de.po", "-o", "P.DE"}).status, 0);
    EXPECT_EQ(to_hex(compiled("P.DE")).find(to_hex("Open")), std::string::npos) << "nothing of it in the block";
    Outcome r = po({"export", "P.EN", "P.DE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("# ask the team: Öffnen or Aufmachen?\n#: P.EN:4\nmsgctxt \"1,0\"\nmsgid \"Open\"\nmsgstr \"\"\n"),
              std::string::npos) << r.out;
}

// PO lines of any length: a msgid of 400 KB or a translation of 60 KB on
// one line are read whole; the rest of a line behind its strings is
// converted once from the file's charset; a NUL byte is refused. What
// export writes, the check takes: a translation longer than a record
// holds goes out fuzzy, with the reason.
TEST_F(Po, LinesOfAnyLengthAndWhatExportWritesTheCheckTakes)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    write_file("t.pot", header + "msgid \"" + std::string(400000, 'a') + "\"\nmsgstr \"\"\n\nmsgid \"long\"\nmsgstr \"\"\n");
    Outcome r = po({"--ids", "ids.txt", "reference", "t.pot", "-o", "P.EN"});
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("the msgid is 400000 bytes"), std::string::npos) << r.out.substr(0, 300);
    write_file("de.po", header + "msgid \"long\"\nmsgstr \"" + std::string(60000, 'l') + "\"\n");
    r = po({"--reference", "P.EN", "import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 300);
    EXPECT_NE(to_hex(compiled("P.DE", true)).find(to_hex(std::string(60000, 'l'))), std::string::npos);

    write_file("l1.po", std::string("msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n") +
                            "msgctxt \"1,0\"\nmsgid \"a\" msgstr \"\xe9t\xe9\"\n");
    r = po({"import", "l1.po", "-o", "L.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_file("L.DE").find("1,0:\xc3\xa9t\xc3\xa9\n"), std::string::npos) << read_file("L.DE");
    write_file("nul.po", header + "msgctxt \"1,0\"\nmsgid \"a\"\nmsgstr \"b" + std::string(1, '\0') + "c\"\n");
    r = po({"import", "nul.po", "-o", "N.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("nul.po:7: error: a NUL byte in the line"), std::string::npos) << r.out;

    // A source text of 65,531 bytes, one more than a record holds.
    std::string source = "1,0:" + std::string(500, 'b');
    for (int left = 65531 - 500; left > 0; left -= 500)
        source += "\n#+" + std::string(left < 500 ? left : 500, 'b');
    write_file("P.EN", "1,0:hello\n");
    write_file("T.DE", source + "\n");
    EXPECT_EQ(run_program({checker_path(), "P.EN", "T.DE"}).status, 1);
    write_file("out.po", "old\n");
    r = po({"export", "P.EN", "T.DE", "-o", "out.po"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("T.DE:1: error: message 1,0: the text is 65531 bytes, more than the 65530 a message holds"),
              std::string::npos) << r.out;
    EXPECT_EQ(read_file("out.po"), "old\n") << "never its first 65,530 bytes alone";
}

// What the import writes, the check takes: a singular message's translation
// from a plural entry is judged against the singular whole, and a plural
// form against the reference's plural default (an older PO file's
// msgid_plural may differ from today's).
TEST_F(Po, WhatTheImportWritesTheCheckTakes)
{
    ASSERT_EQ(reference_of("msgid \"one file\"\nmsgstr \"\"\n\n"
                           "#, c-format\nmsgid \"one byte\"\nmsgid_plural \"%<PRIuMAX> bytes\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n"),
              0);
    write_file("de.po", utf8_header + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
                                 "msgid \"one file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n\n"
                                 "#, c-format\nmsgid \"one byte\"\nmsgid_plural \"%d bytes\"\nmsgstr[0] \"ein Byte\"\n"
                                 "msgstr[1] \"%d Bytes\"\n");
    Outcome r = po({"--reference", "P.EN", "--leave-out-refused", "import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("warning: message 1,0: the translation's conversions are not the msgid's: left out"),
              std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: message 1,2: the translation's conversions are not the msgid's: left out"),
              std::string::npos) << r.out;
    Outcome checked = run_program({checker_path(), "P.EN", "P.DE"});
    EXPECT_EQ(checked.status, 0) << checked.out;
    EXPECT_EQ(checked.out.find("error"), std::string::npos) << checked.out;
}

// The reference an import goes by, read with its plural defaults: one not
// valid in the sources' charset is named by its own line; a plural message
// written without its plural default is read as the singular alone.
TEST_F(Po, TheReferencesPluralDefaultsAsTheImportReadsThem)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                               "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    write_file("de.po", header + "msgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                                 "msgstr[1] \"%d Dateien\"\n");
    write_file("BAD.EN", "# @plural FILES\n1,0:%d file\n1,1:%d files\xff\n");
    Outcome r = po({"--reference", "BAD.EN", "import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("BAD.EN:3: error: the text is not valid in UTF-8"), std::string::npos) << r.out;
    write_file("LONE.EN", "# @plural FILES\n1,0:%d file\n");
    r = po({"--reference", "LONE.EN", "import", "de.po", "-o", "P.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_file("P.DE").find("1,0:%d Datei\n"), std::string::npos) << read_file("P.DE");
}

// A PO string's escapes as msgfmt reads them: hex digits 0-9, a-f and A-F
// (the first and last of each), octal digits 0-7.
TEST_F(Po, EscapesAsMsgfmtReadsThem)
{
    write_file("de.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgctxt \"1,0\"\nmsgid \"a\"\nmsgstr \"\\x39\\x4A\\x4a\\x4F\\x4f\\x30|\\7\\47\\60\"\n");
    Outcome r = po({"import", "de.po", "-o", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(to_hex(compiled("P.DE")).find(to_hex(std::string("9JJOO0|\x07'0") + '\0')), std::string::npos)
        << read_file("P.DE");
}
