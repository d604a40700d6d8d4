// Every language a gettext catalogue has: English with typographic quotes
// (en@quot), a regional block that takes what it lacks from its language
// (pt_BR from pt), as a program on gettext shows them; DUMP of blocks that
// differ only in their tag; the tag's modifiers by their numbers.
#include "fixture.h"

#include "../catalogue/morvelc/nls_container.h"
#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"
#include "../catalogue/nls_language.h"

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

using Languages = TempDir;
const std::string banner = "MORVELC 1.0\nhallo world\n";

Outcome shell(const std::string &command) { return run_program({"/bin/sh", "-c", command}, {"PATH=/usr/bin:/bin"}); }

std::string text_of(const std::string &path)
{
    Bytes b = read_file(path);
    return std::string(b.begin(), b.end());
}

const std::string po_header(const std::string &language, const std::string &rule)
{
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + rule + "\\n\"\n\n";
}

// The lookups of every message of a reference, as lookup.c and its twin take
// them: "t ID TEXT" for a message, "p ID SINGULAR PLURAL N" for each count.
std::vector<std::string> lookups_of(const std::string &reference)
{
    std::vector<std::string> args;
    std::istringstream in(text_of(reference));
    std::string line;
    bool plural = false;
    auto text_of_line = [](const std::string &l) { return l.substr(l.find(':') + 1); };
    while (std::getline(in, line)) {
        if (line.rfind("# @plural", 0) == 0) {
            plural = true;
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        std::string id = line.substr(0, line.find(':'));
        if (!plural) {
            args.insert(args.end(), {"t", id, text_of_line(line)});
            continue;
        }
        std::string other;
        std::getline(in, other);
        for (const char *n : {"0", "1", "2", "5", "21", "100"})
            args.insert(args.end(), {"p", id, text_of_line(line), text_of_line(other), n});
        plural = false;
    }
    return args;
}

// A program with EN, EN+@quot, PT and PT+BR (which lacks two messages PT
// has), made with the project's commands from gettext PO files, and its
// twin on gettext with the same PO files: message for message the same
// under each locale, the regional one filled from its language as gettext
// falls back; with --no-fill the two messages are English.
TEST_F(Languages, EveryLanguageShowsWhatItsGettextTwinShows)
{
    if (std::string(MORVELC_LOOKUP_GETTEXT_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (shell("command -v msgfmt").status != 0)
        GTEST_SKIP() << "gettext's msgfmt is not installed";
    std::ofstream("t.pot") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              "#, c-format\nmsgid \"Open \\\"%s\\\"\"\nmsgstr \"\"\n\n"
                              "msgid \"Close\"\nmsgstr \"\"\n\n"
                              "msgid \"Save\"\nmsgstr \"\"\n\n"
                              "msgid \"Quit\"\nmsgstr \"\"\n\n"
                              "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n";
    std::system("mkdir -p po NLS locale");
    std::ofstream("po/en@quot.po") << po_header("en@quot", "nplurals=2; plural=(n != 1);")
                                   << "#, c-format\nmsgid \"Open \\\"%s\\\"\"\nmsgstr \"Open \xe2\x80\x9c%s\xe2\x80\x9d\"\n\n"
                                      "msgid \"Close\"\nmsgstr \"Close\"\n\n"
                                      "msgid \"Save\"\nmsgstr \"Save\"\n\n"
                                      "msgid \"Quit\"\nmsgstr \"Quit\"\n\n"
                                      "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                      "msgstr[0] \"%d file\"\nmsgstr[1] \"%d files\"\n";
    std::ofstream("po/pt.po") << po_header("pt", "nplurals=2; plural=(n != 1);")
                              << "#, c-format\nmsgid \"Open \\\"%s\\\"\"\nmsgstr \"Abrir \\\"%s\\\"\"\n\n"
                                 "msgid \"Close\"\nmsgstr \"Fechar\"\n\n"
                                 "msgid \"Save\"\nmsgstr \"Guardar\"\n\n"
                                 "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                 "msgstr[0] \"%d ficheiro\"\nmsgstr[1] \"%d ficheiros\"\n";
    std::ofstream("po/pt_BR.po") << po_header("pt_BR", "nplurals=2; plural=(n > 1);")
                                 << "#, c-format\nmsgid \"Open \\\"%s\\\"\"\nmsgstr \"Abrir \xe2\x80\x9c%s\xe2\x80\x9d\"\n\n"
                                    "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                    "msgstr[0] \"%d arquivo\"\nmsgstr[1] \"%d arquivos\"\n";
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "NLS/P.EN", "t.pot"}).status, 0);
    for (const std::string language : {"en@quot", "pt", "pt_BR"}) {
        std::string source = language == "pt" ? "NLS/P.PT" : "NLS/P." + language;
        Outcome r = run_program({po_path(), "--reference", "NLS/P.EN", "import", "-o", source, "po/" + language + ".po"});
        ASSERT_EQ(r.status, 0) << language << ": " << r.out;
        std::string folder = "locale/" + language + "/LC_MESSAGES";
        ASSERT_EQ(shell("mkdir -p " + folder + " && msgfmt -c -o " + folder + "/p.mo po/" + language + ".po").status, 0);
    }
    Streams attached = run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "-o", "prog", MORVELC_LOOKUP_PATH,
                                  "NLS/P.EN", "NLS/P.PT", "NLS/P.en@quot", "NLS/P.pt_BR"});
    ASSERT_EQ(attached.status, 0) << attached.err;
    const std::string note = "NLS/P.pt_BR: note: 2 messages it lacks taken from NLS/P.PT, as gettext falls back "
                             "(--no-fill leaves them out)\n";
    EXPECT_NE(attached.err.find(note), std::string::npos) << attached.err;
    Streams unfilled_run = run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "--no-fill", "-o", "unfilled",
                                      MORVELC_LOOKUP_PATH, "NLS/P.EN", "NLS/P.PT", "NLS/P.en@quot", "NLS/P.pt_BR"});
    ASSERT_EQ(unfilled_run.status, 0);
    EXPECT_EQ(unfilled_run.err.find("note:"), std::string::npos) << unfilled_run.err;

    // LANGUAGE counts under a locale that is not C (nor C.UTF-8), made into
    // a scratch folder; and the locales the LANG lines name, made where the
    // machine can (gettext takes a locale's name only from one the C
    // library has).
    std::string locales = dir + "/locales";
    if (shell("mkdir -p locales && localedef -i en_US -f UTF-8 locales/en_US.UTF-8 2>/dev/null").status != 0)
        GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
    const std::string lp = "LOCPATH=" + locales, english = "LC_ALL=en_US.UTF-8";
    std::vector<std::vector<std::string>> environments = {
        {lp, english, "LANGUAGE=en@quot"}, {lp, english, "LANGUAGE=pt_BR"},   {lp, english, "LANGUAGE=pt_PT"},
        {lp, english, "LANGUAGE=pt"},      {lp, english, "LANGUAGE=de:pt_BR"}, {lp, english, "LANGUAGE=en"},
        {lp, english},                     {"LC_ALL=C", "LANGUAGE=pt_BR"}};
    std::string made = "made locales: ";
    for (const std::string name : {"en_US.UTF-8@quot", "pt_BR.UTF-8", "pt_PT.UTF-8"}) {
        if (shell("mkdir -p locales && localedef -i C -f UTF-8 locales/" + name + " 2>/dev/null || localedef -i " +
                  name.substr(0, 5) + " -f UTF-8 locales/" + name + " 2>/dev/null")
                .status == 0) {
            environments.push_back({"LOCPATH=" + locales, "LANG=" + name});
            made += name + " ";
        }
    }
    std::vector<std::string> lookups = lookups_of("NLS/P.EN");
    ASSERT_EQ(lookups.size(), 4u * 3 + 6 * 5) << "four messages and a plural one for six counts";
    std::vector<std::string> ours = {dir + "/prog"}, theirs = {MORVELC_LOOKUP_GETTEXT_PATH,
                                                                       dir + "/locale", "p"};
    ours.insert(ours.end(), lookups.begin(), lookups.end());
    theirs.insert(theirs.end(), lookups.begin(), lookups.end());
    for (const auto &env : environments) {
        std::string shown;
        for (const auto &e : env)
            shown += e + " ";
        Outcome gettext = run_program(theirs, env), reader = run_program(ours, env);
        EXPECT_EQ(reader.status, 0);
        EXPECT_EQ(reader.out, gettext.out) << "under " << shown << "(" << made << ")";
    }
    // What each shows, spelled out for two of them: the regional block filled, English with its quotes.
    EXPECT_EQ(run_program(ours, {lp, english, "LANGUAGE=pt_BR"}).out,
              "Abrir \xe2\x80\x9c%s\xe2\x80\x9d\nFechar\nGuardar\nQuit\n"
              "%d arquivo\n%d arquivo\n%d arquivos\n%d arquivos\n%d arquivos\n%d arquivos\n");
    EXPECT_EQ(run_program(ours, {lp, english, "LANGUAGE=en@quot"}).out.substr(0, 14), "Open \xe2\x80\x9c%s\xe2\x80\x9d\n");
    // C.UTF-8 is C, LANGUAGE or not, as glibc's and gettext's current
    // sources have it (this machine's glibc may still translate there: no twin).
    for (const char *c : {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "LC_ALL=C.utf8"})
        EXPECT_EQ(run_program(ours, {c, "LANGUAGE=pt_BR"}).out.substr(0, 16), "Open \"%s\"\nClose\n") << c;
    std::vector<std::string> unfilled = ours;
    unfilled[0] = dir + "/unfilled";
    EXPECT_EQ(run_program(unfilled, {lp, english, "LANGUAGE=pt_BR"}).out,
              "Abrir \xe2\x80\x9c%s\xe2\x80\x9d\nClose\nSave\nQuit\n"
              "%d arquivo\n%d arquivo\n%d arquivos\n%d arquivos\n%d arquivos\n%d arquivos\n");
    // morvelc-check builds the blocks as attach does: with the fill, or without it under --no-fill.
    std::vector<std::string> sources = {"NLS/P.EN", "NLS/P.PT", "NLS/P.en@quot", "NLS/P.pt_BR"};
    std::vector<std::string> check = {MORVELC_CHECK_PATH, "--program", "prog"};
    check.insert(check.end(), sources.begin(), sources.end());
    EXPECT_EQ(run_program(check).status, 0);
    check[2] = "unfilled";
    EXPECT_EQ(run_program(check).status, 1);
    check.insert(check.begin() + 1, "--no-fill");
    EXPECT_EQ(run_program(check).status, 0);
}

// Which block a name picks, beside gettext: every set of the blocks sr,
// sr_RS, sr@latin and sr_RS@latin a program can carry, under LANGUAGE
// names with and without a territory, a modifier and a codeset. gettext
// tries the name whole, then without the territory, then without the
// modifier, then the language alone (sr@latin before sr_RS).
TEST_F(Languages, EachNamePicksTheBlockGettextPicks)
{
    if (std::string(MORVELC_LOOKUP_GETTEXT_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (shell("command -v msgfmt").status != 0)
        GTEST_SKIP() << "gettext's msgfmt is not installed";
    if (shell("mkdir -p locales && localedef -i en_US -f UTF-8 locales/en_US.UTF-8 2>/dev/null").status != 0)
        GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
    std::ofstream("t.pot") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              "msgid \"Open\"\nmsgstr \"\"\n";
    std::system("mkdir -p po NLS");
    const std::vector<std::string> languages = {"sr", "sr_RS", "sr@latin", "sr_RS@latin"};
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "NLS/P.EN", "t.pot"}).status, 0);
    for (const std::string &language : languages) {
        std::ofstream("po/" + language + ".po") << po_header(language, "nplurals=2; plural=(n != 1);")
                                                << "msgid \"Open\"\nmsgstr \"Open (" << language << ")\"\n";
        ASSERT_EQ(run_program({po_path(), "--reference", "NLS/P.EN", "import", "-o", "NLS/P." + language,
                               "po/" + language + ".po"}).status, 0) << language;
    }
    const std::vector<std::string> names = {"sr_RS@latin", "sr_RS.UTF-8@latin", "sr@latin", "sr_RS", "sr_RS.UTF-8",
                                            "sr", "sr_ME@latin", "sr_ME", "sr.UTF-8@latin", "sr@cyrillic"};
    const std::vector<std::string> lookups = lookups_of("NLS/P.EN");
    for (unsigned set = 1; set < 16; set++) {
        std::string program = "prog" + std::to_string(set), locale = dir + "/locale" + std::to_string(set);
        std::vector<std::string> attach = {MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "-o", program,
                                           MORVELC_LOOKUP_PATH};
        std::string carried;
        for (unsigned k = 0; k < languages.size(); k++) {
            if (!(set >> k & 1))
                continue;
            attach.push_back("NLS/P." + languages[k]);
            carried += languages[k] + " ";
            std::string folder = locale + "/" + languages[k] + "/LC_MESSAGES";
            ASSERT_EQ(shell("mkdir -p " + folder + " && msgfmt -o " + folder + "/p.mo po/" + languages[k] + ".po").status, 0);
        }
        Streams attached = run_apart(attach);
        ASSERT_EQ(attached.status, 0) << attached.err;
        std::vector<std::string> ours = {dir + "/" + program}, theirs = {MORVELC_LOOKUP_GETTEXT_PATH, locale, "p"};
        ours.insert(ours.end(), lookups.begin(), lookups.end());
        theirs.insert(theirs.end(), lookups.begin(), lookups.end());
        for (const std::string &name : names) {
            const std::vector<std::string> env = {"LOCPATH=" + dir + "/locales", "LC_ALL=en_US.UTF-8", "LANGUAGE=" + name};
            EXPECT_EQ(run_program(ours, env).out, run_program(theirs, env).out)
                << "LANGUAGE=" << name << " with the blocks " << carried;
        }
    }
}

// A block without a plural rule (a PO file without Plural-Forms) takes its
// fallback's with the forms it takes: counted as gettext counts them in the
// catalogue it falls back on. One with a rule keeps its own.
TEST_F(Languages, AFilledBlockCountsByItsOwnRuleOrElseItsFallbacks)
{
    write_file("P.EN", "# @plural FILES\n1,0:%d file\n1,1:%d files\n2,0:Close\n");
    write_file("P.SR", "255,255:nplurals=3; plural=n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
                       "n%100>=20) ? 1 : 2;\n1,0:%d fajl\n1,1:%d fajla\n1,2:%d fajlova\n2,0:Zatvori\n");
    write_file("P.sr@ije", "2,0:Zatvori (ije)\n");
    write_file("P.sr@latin", "255,255:nplurals=2; plural=(n != 1);\n2,0:Zatvori (latin)\n");
    Streams r = run_apart({MORVELC_ATTACH_PATH, "--reference", "P.EN", "-o", "prog", MORVELC_LOOKUP_PATH, "P.EN", "P.SR",
                           "P.sr@ije", "P.sr@latin"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("P.sr@ije: note: 4 messages it lacks taken from P.SR"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("P.sr@latin: note: 3 messages it lacks taken from P.SR"), std::string::npos) << r.err;
    std::vector<std::string> lookups = {dir + "/prog"};
    for (const char *n : {"1", "2", "5"})
        lookups.insert(lookups.end(), {"p", "1,0", "%d file", "%d files", n});
    EXPECT_EQ(run_program(lookups, {"LANG=sr@ije"}).out, "%d fajl\n%d fajla\n%d fajlova\n");
    EXPECT_EQ(run_program(lookups, {"LANG=sr@latin"}).out, "%d fajl\n%d fajla\n%d fajla\n")
        << "its own rule, two forms";
}

// Every language LANGUAGE lists serves what the ones before it lack, as
// gettext looks a message up in each in turn: a message the Polish block
// lacks is German under LANGUAGE=pl:de, a plural counted by the rule of the
// block that has it, a message neither has the default; beside the
// program's twin on gettext, in the buffer load and the mapped one (its
// index stored or built). The locale names no later language.
TEST_F(Languages, EachListedLanguageServesWhatTheOnesBeforeItLack)
{
    if (std::string(MORVELC_LOOKUP_GETTEXT_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (shell("command -v msgfmt").status != 0)
        GTEST_SKIP() << "gettext's msgfmt is not installed";
    std::ofstream("t.pot") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              "msgid \"Open\"\nmsgstr \"\"\n\nmsgid \"Close\"\nmsgstr \"\"\n\n"
                              "msgid \"Save\"\nmsgstr \"\"\n\nmsgid \"Quit\"\nmsgstr \"\"\n\n"
                              "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n"
                              "#, c-format\nmsgid \"%d folder\"\nmsgid_plural \"%d folders\"\nmsgstr[0] \"\"\n"
                              "msgstr[1] \"\"\n";
    const std::string polish_rule = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
    std::system("mkdir -p po NLS locale");
    // Polish lacks Close and the files; German lacks Save; neither has Quit.
    std::ofstream("po/pl.po") << po_header("pl", polish_rule)
                              << "msgid \"Open\"\nmsgstr \"Otw\xc3\xb3rz\"\n\nmsgid \"Save\"\nmsgstr \"Zapisz\"\n\n"
                                 "#, c-format\nmsgid \"%d folder\"\nmsgid_plural \"%d folders\"\nmsgstr[0] \"%d folder\"\n"
                                 "msgstr[1] \"%d foldery\"\nmsgstr[2] \"%d folder\xc3\xb3w\"\n";
    std::ofstream("po/de.po") << po_header("de", "nplurals=2; plural=(n != 1);")
                              << "msgid \"Open\"\nmsgstr \"\xc3\x96" "ffnen\"\n\nmsgid \"Close\"\nmsgstr \"Schlie\xc3\x9f" "en\"\n\n"
                                 "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"%d Datei\"\n"
                                 "msgstr[1] \"%d Dateien\"\n\n"
                                 "#, c-format\nmsgid \"%d folder\"\nmsgid_plural \"%d folders\"\nmsgstr[0] \"%d Ordner\"\n"
                                 "msgstr[1] \"%d Ordner\"\n";
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "NLS/P.EN", "t.pot"}).status, 0);
    for (const std::string language : {"pl", "de"}) {
        std::string upper = language == "pl" ? "PL" : "DE";
        Outcome r = run_program({po_path(), "--reference", "NLS/P.EN", "import", "-o", "NLS/P." + upper,
                                 "po/" + language + ".po"});
        ASSERT_EQ(r.status, 0) << language << ": " << r.out;
        std::string folder = "locale/" + language + "/LC_MESSAGES";
        ASSERT_EQ(shell("mkdir -p " + folder + " && msgfmt -c -o " + folder + "/p.mo po/" + language + ".po").status, 0);
    }
    const std::vector<std::string> sources = {"NLS/P.EN", "NLS/P.PL", "NLS/P.DE"};
    const struct {
        std::string name, program;
        std::vector<std::string> options;
    } programs[] = {{"the buffer load", MORVELC_LOOKUP_PATH, {}},
                    {"the mapped load, its index stored", MORVELC_LOOKUP_MAPPED_PATH, {"--index"}},
                    {"the mapped load, its index built", MORVELC_LOOKUP_MAPPED_PATH, {}}};
    int n = 0;
    for (const auto &p : programs) {
        std::vector<std::string> attach = {MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "-o", "prog" + std::to_string(n++)};
        attach.insert(attach.end(), p.options.begin(), p.options.end());
        attach.push_back(p.program);
        attach.insert(attach.end(), sources.begin(), sources.end());
        Streams attached = run_apart(attach);
        ASSERT_EQ(attached.status, 0) << attached.err;
    }
    std::string locales = dir + "/locales";
    if (shell("mkdir -p locales && localedef -i en_US -f UTF-8 locales/en_US.UTF-8 2>/dev/null").status != 0)
        GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
    const std::string lp = "LOCPATH=" + locales, english = "LC_ALL=en_US.UTF-8";
    std::vector<std::string> lookups = lookups_of("NLS/P.EN");
    std::vector<std::string> theirs = {MORVELC_LOOKUP_GETTEXT_PATH, dir + "/locale", "p"};
    theirs.insert(theirs.end(), lookups.begin(), lookups.end());
    std::map<std::string, std::string> shown;
    for (const std::string listed : {"pl:de", "de:pl", "pl:xx:de", "pl", "xx:de:pl"}) {
        std::vector<std::string> env = {lp, english, "LANGUAGE=" + listed};
        Outcome gettext = run_program(theirs, env);
        for (int k = 0; k < n; k++) {
            std::vector<std::string> ours = {dir + "/prog" + std::to_string(k)};
            ours.insert(ours.end(), lookups.begin(), lookups.end());
            Outcome reader = run_program(ours, env);
            EXPECT_EQ(reader.out, gettext.out) << programs[k].name << " under LANGUAGE=" << listed;
            shown[listed] = reader.out;
        }
    }
    // Spelled out: Close and the files German, Quit English, the folders Polish (three forms).
    EXPECT_EQ(shown["pl:de"], "Otw\xc3\xb3rz\nSchlie\xc3\x9f" "en\nZapisz\nQuit\n"
                              "%d Dateien\n%d Datei\n%d Dateien\n%d Dateien\n%d Dateien\n%d Dateien\n"
                              "%d folder\xc3\xb3w\n%d folder\n%d foldery\n%d folder\xc3\xb3w\n%d folder\xc3\xb3w\n"
                              "%d folder\xc3\xb3w\n");
    // The locale's language is no later one: German alone under LANG=de_DE
    // with LANGUAGE=pl shows Close in English, as gettext does.
    EXPECT_EQ(run_program({dir + "/prog0", "t", "1,1", "Close"}, {lp, "LANG=en_US.UTF-8", "LC_MESSAGES=de_DE.UTF-8",
                                                                  "LANGUAGE=pl"}).out,
              "Close\n");
}

// A buffer the header sizes for one block holds the first language listed
// alone, as before, and the status says what the others need; one of k
// times PREFIX_BUFFER_MAX holds k of them.
TEST_F(Languages, ABufferForOneBlockHoldsTheFirstLanguageAlone)
{
    write_file("P.EN", "1,0:Open\n1,1:Close\n");
    write_file("P.PL", "1,0:Otw\xc3\xb3rz\n");
    write_file("P.DE", "1,0:\xc3\x96" "ffnen\n1,1:Schlie\xc3\x9f" "en\n");
    Outcome r = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "P.EN", "P.PL", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string h = text_of("p.h");
    size_t at = h.find("#define P_BUFFER_MAX ");
    ASSERT_NE(at, std::string::npos) << h;
    unsigned long buffer_max = std::strtoul(h.c_str() + at + 21, nullptr, 10);
    write_file("P.EXE", "host");
    r = run_program({MORVELC_ATTACH_PATH, "--reference", "P.EN", "P.EXE", "P.PL", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.out;
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("LANGUAGE", "pl:de", 1);
    for (unsigned k : {1u, 2u}) {
        std::vector<unsigned char> buffer(k * buffer_max);
        nls_status status = nls_load_file("P.EXE", buffer.data(), (unsigned)buffer.size());
        ASSERT_EQ(status.result, NLS_LOADED);
        EXPECT_STREQ(status.code, "PL");
        EXPECT_STREQ(nls_format(0x0100, "Open"), "Otw\xc3\xb3rz");
        EXPECT_STREQ(nls_text(0x0100, "Open"), "Otw\xc3\xb3rz") << "the first language's, where it has the message";
        char text[160];
        nls_status_text(status, text, sizeof text);
        if (k == 1) {
            EXPECT_STREQ(nls_format(0x0101, "Close"), "Close") << "German has no room";
            EXPECT_GT(status.needed, buffer_max);
            EXPECT_EQ(std::string(text), "loaded PL; the user's other languages need a buffer of " +
                                             std::to_string(status.needed) + " bytes at least");
        } else {
            EXPECT_STREQ(nls_format(0x0101, "Close"), "Schlie\xc3\x9f" "en");
            EXPECT_STREQ(nls_text(0x0101, "Close"), "Schlie\xc3\x9f" "en");
            EXPECT_STREQ(nls_text(0x0102, "Quit"), "Quit") << "a message no block has";
            EXPECT_EQ(status.needed, 0u);
            EXPECT_STREQ(text, "loaded PL");
        }
        nls_messages = nullptr;  // nothing of the test's buffer stays loaded
        nls_loaded_index = nullptr;
        nls_later_forget();
    }
    // A load forgets the languages of the load before: Polish alone after
    // Polish and German, into another buffer.
    std::vector<unsigned char> both(2 * buffer_max), alone(2 * buffer_max);
    ASSERT_EQ(nls_load_file("P.EXE", both.data(), (unsigned)both.size()).result, NLS_LOADED);
    EXPECT_STREQ(nls_format(0x0101, "Close"), "Schlie\xc3\x9f" "en");
    setenv("LANGUAGE", "pl", 1);
    ASSERT_EQ(nls_load_file("P.EXE", alone.data(), (unsigned)alone.size()).result, NLS_LOADED);
    EXPECT_STREQ(nls_format(0x0101, "Close"), "Close") << "German is no longer one of the user's languages";
    nls_messages = nullptr;
    nls_loaded_index = nullptr;
    nls_later_forget();
    unsetenv("LANGUAGE");
    unsetenv("LC_ALL");
}

// A name morvelc-attach does not take (a script for a territory, a modifier
// of no list) is refused by the import and by the check, with its words,
// and the import writes nothing; en@quot is taken by all three.
TEST_F(Languages, ANameAttachRefusesIsRefusedByImportAndCheck)
{
    write_file("REF.EN", "1,1:x\n");
    std::ofstream("sr@ijekavian.po") << po_header("sr@ijekavian", "nplurals=1; plural=0;")
                                     << "msgctxt \"1,1\"\nmsgid \"x\"\nmsgstr \"y\"\n";
    std::ofstream("en@quot.po") << po_header("en@quot", "nplurals=2; plural=(n != 1);")
                                << "msgctxt \"1,1\"\nmsgid \"x\"\nmsgstr \"y\"\n";
    const std::string refused = ": error: not a message source name (its extension is the two-letter language code, "
                                "or a language such as pt_BR, fil or sr@latin)\n";
    for (const std::string name : {"P.zh_Hans", "P.sr@ijekavian"}) {
        Streams import = run_apart({po_path(), "import", "-o", name, "sr@ijekavian.po"});
        EXPECT_EQ(import.status, 1) << name;
        EXPECT_NE(import.err.find(name + refused), std::string::npos) << import.err;
        EXPECT_FALSE(file_exists(name));
        write_file(name, "1,1:y\n");
        Outcome check = run_program({MORVELC_CHECK_PATH, "REF.EN", name});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(check.out, name + refused);
        Streams attach = run_apart({MORVELC_ATTACH_PATH, "-o", "prog", "REF.EN", "REF.EN", name});
        EXPECT_EQ(attach.status, 1);
        EXPECT_NE(attach.err.find(name + refused), std::string::npos) << attach.err;
    }
    EXPECT_EQ(run_apart({po_path(), "import", "-o", "P.en@quot", "en@quot.po"}).status, 0);
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "REF.EN", "P.en@quot"}).status, 0);
    EXPECT_EQ(run_apart({MORVELC_ATTACH_PATH, "-o", "prog", "REF.EN", "REF.EN", "P.en@quot"}).status, 0);
}

// A container whose directory entries carry the tags given, one message a block.
Bytes tagged_container(const std::vector<std::pair<std::string, uint32_t>> &entries)
{
    Bytes file = "host\n";
    Bytes directory;
    for (size_t i = 0; i < entries.size(); i++) {
        Bytes b = block({{NLS_ID(1, 1), "text " + std::to_string(i + 1)}});
        uint32_t start = (uint32_t)file.size();
        file.insert(file.end(), b.begin(), b.end());
        Bytes entry = entries[i].first.substr(0, 2) + std::string(2, '\0');
        for (uint32_t v : {start, (uint32_t)file.size(), entries[i].second}) {
            Bytes le = le32(v);
            entry.insert(entry.end(), le.begin(), le.end());
        }
        directory.insert(directory.end(), entry.begin(), entry.end());
    }
    uint32_t at = (uint32_t)file.size();
    file.insert(file.end(), directory.begin(), directory.end());
    for (uint32_t v : {at, (uint32_t)entries.size(), (uint32_t)file.size() + 20}) {
        Bytes le = le32(v);
        file.insert(file.end(), le.begin(), le.end());
    }
    const char signature[8] = "MORVELC";
    file.insert(file.end(), signature, signature + 8);
    return file;
}

// DUMP never writes a block over another of this run: a tag this version
// does not know goes to a name with the tag in hex, a second block of a
// tagged name to that name and its place; two plain blocks of one code
// stay as DUMP always wrote them (the second over the first).
TEST_F(Languages, DumpWritesBlocksThatDifferOnlyInTheirTagApart)
{
    const uint32_t later_modifier = nls_tag_with_modifier(200), pt_br = nls_tag_with_region(2, 18);
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, uint32_t>> entries;
        std::string said;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {"a plain block and one of a later modifier",
         {{"SR", 0}, {"SR", later_modifier}},
         "R.SR : 1 messages\nlanguage 2: a tag this version does not know (0x0C800000): written to R.SR@0C800000\n"
         "R.SR@0C800000 : 1 messages\n",
         {{"R.SR", "1,1:text 1\r\n"}, {"R.SR@0C800000", "1,1:text 2\r\n"}}},
        {"two blocks of one code and one tag",
         {{"PT", 0}, {"PT", pt_br}, {"PT", pt_br}},
         "R.PT : 1 messages\nR.pt_BR : 1 messages\nlanguage 3: a second block for R.pt_BR: written to R.pt_BR.3\n"
         "R.pt_BR.3 : 1 messages\n",
         {{"R.PT", "1,1:text 1\r\n"},
          {"R.pt_BR", "# @language pt_BR\r\n1,1:text 2\r\n"},
          {"R.pt_BR.3", "# @language pt_BR\r\n1,1:text 3\r\n"}}},
        {"two plain blocks of one code", {{"PT", 0}, {"PT", 0}}, "R.PT : 1 messages\nR.PT : 1 messages\n",
         {{"R.PT", "1,1:text 2\r\n"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::system("rm -f R.*");
        write_file("R", tagged_container(c.entries));
        Outcome r = run_tool({"R", "DUMP"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner + c.said);
        for (const auto &f : c.files)
            EXPECT_EQ(text_of(f.first), f.second) << f.first;
    }
    // morvelc-check --program names the tag where only the tag differs.
    write_file("R", tagged_container({{"PT", later_modifier}}));
    write_file("R.PT", "1,1:text 1\n");
    write_file("P.pt_BR", "1,1:text 1\n");
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "--program", "R", "R.PT"}).out,
              "R: error: language 1 is PT with a tag this version does not know (0x0C800000), the sources give PT (R.PT)\n");
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "--program", "R", "P.pt_BR"}).out,
              "R: error: language 1 is PT with a tag this version does not know (0x0C800000), the sources give pt_BR "
              "(P.pt_BR)\n");
}

// Each modifier keeps its number for good: a tag stored by one version
// names the same language in every later one. The list only grows.
TEST(LanguageTags, EveryModifierKeepsItsNumber)
{
    const struct {
        const char *name;
        unsigned number;
    } modifiers[] = {{"latin", 1}, {"cyrillic", 2}, {"valencia", 3}, {"devanagari", 4}, {"euro", 5},  {"quot", 6},
                     {"boldquot", 7}, {"shaw", 8},  {"ije", 9},      {"iqtelif", 10},   {"latn", 11}};
    EXPECT_EQ((unsigned)NLS_MODIFIERS, sizeof modifiers / sizeof *modifiers) << "a modifier without its number here";
    for (const auto &m : modifiers) {
        std::string name = std::string("en@") + m.name;
        unsigned char code[2];
        uint32_t tag = 0;
        ASSERT_EQ(nls_parse_language(name.data(), name.size(), code, &tag), 0) << name;
        EXPECT_EQ(nls_tag_modifier(tag), m.number) << name;
        EXPECT_EQ(tag, nls_tag_with_modifier(m.number)) << name;
        char back[16];
        nls_language_name("EN", tag, back);
        EXPECT_STREQ(back, name.c_str());
    }
    // The other fields, each where it stands: fil_PH@latin, and a later writer's bits.
    unsigned char code[2];
    uint32_t tag;
    ASSERT_EQ(nls_parse_language("fil_PH.UTF-8@latin", 18, code, &tag), 0);
    EXPECT_EQ(std::string((const char *)code, 2), "F_");
    EXPECT_EQ(tag, 9u | 12u << 5 | 16u << 10 | 8u << 15 | 1u << 20);
    EXPECT_EQ(nls_tag_letter(tag, 0), 9u);
    EXPECT_EQ(nls_tag_letter(tag, 1), 12u);
    EXPECT_EQ(nls_tag_region_letter(tag, 0), 16u);
    EXPECT_EQ(nls_tag_region_letter(tag, 1), 8u);
    char name[16];
    nls_language_name("F_", tag, name);
    EXPECT_STREQ(name, "fil_PH@latin");
    nls_language_name("EN", nls_tag_with_modifier(NLS_MODIFIERS + 1), name);
    EXPECT_STREQ(name, "") << "a modifier past the list is a later writer's";
    nls_language_name("EN", 1u << 28, name);
    EXPECT_STREQ(name, "");
}

}  // namespace

// PO files named as gettext's build names them, LL[_CC][.charset][@modifier].po:
// the language before the dot, the charset in the name the file's own where
// its header names none, a script as the territory its users have (a
// departure: gettext finds zh_Hant by LANGUAGE=zh_Hant alone); a copy of a
// language's file in another charset is not imported beside it.
TEST_F(Languages, PoFilesNamedAsGettextsBuildNamesThem)
{
    write_file("P.EN", "1,1:Open\n");
    auto po = [](const std::string &language, const std::string &charset, const std::string &text) {
        return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language + "\\n\"\n\"Content-Type: text/plain; charset=" + charset +
               "\\n\"\n\nmsgctxt \"1,1\"\nmsgid \"Open\"\nmsgstr \"" + text + "\"\n";
    };
    const struct {
        const char *file;
        std::string po;
        const char *language;  // as INFO names the block
        const char *text;      // in UTF-8
    } cases[] = {
        {"ru.cp1251.po", po("ru", "", "\xce\xf2\xea\xf0\xfb\xf2\xfc"), "RU 23 byte", "Открыть"},
        {"zh_CN.UTF-8.po", po("zh_CN", "UTF-8", "打开"), "ZH 15 byte (zh_CN)", "打开"},
        {"zh_Hant.po", po("zh_Hant", "UTF-8", "打開"), "ZH 15 byte (zh_TW)", "打開"},
        {"sr.UTF-8@latin.po", po("sr@latin", "UTF-8", "Otvori"), "SR 15 byte (sr@latin)", "Otvori"},
        {"pl.cp1250.po", po("pl", "CP1250", "Otw\xf3rz"), "PL 16 byte", "Otwórz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        write_file(c.file, c.po);
        const std::string source = "P." + std::string(c.file).substr(0, strlen(c.file) - 3);
        Streams import = run_apart({po_path(), "import", "-o", source, c.file});
        ASSERT_EQ(import.status, 0) << import.err;
        EXPECT_NE(read_file(source).find(std::string("1,1:") + c.text + "\n"), std::string::npos) << read_file(source);
        Streams attach = run_apart({MORVELC_ATTACH_PATH, "--reference", "P.EN", "-o", "prog", "P.EN", source});
        ASSERT_EQ(attach.status, 0) << attach.err;
        write_file("PROG", read_file("prog"));
        Outcome info = run_tool({"PROG", "INFO"});
        EXPECT_NE(info.out.find(c.language), std::string::npos) << info.out;
    }
    // Beside pl.po, its copy in CP1250 is gettext's build's to leave alone, and this one's.
    write_file("pl.po", po("pl", "UTF-8", "Otwórz"));
    remove("P.pl.cp1250");
    Streams copy = run_apart({po_path(), "import", "-o", "P.pl.cp1250", "pl.cp1250.po"});
    EXPECT_EQ(copy.status, 0);
    EXPECT_EQ(copy.err, "pl.cp1250.po: note: a copy of pl.po in the charset cp1250: pl.po is the language's file, as "
                        "gettext's build takes it; nothing written\n");
    EXPECT_FALSE(file_exists("P.pl.cp1250"));
}
