// Plural forms: the rule evaluator against the C library's own gettext and
// Python's gettext.c2py (which gives && and || the value of an operand, so
// it is no reference for them), hostile rules, and the lookup of forms.
#include "fixture.h"

#include "morvelc/nls_container.h"
#include "nls_core.h"
#include "nls_plural.h"

#include <sstream>

namespace {

const std::vector<unsigned long> large = {1000001ul, 2147483647ul, 2147483648ul, 4294967298ul, 9223372036854775807ul,
                                          12345678901234ul};

// The forms Python's gettext picks for n = 0 ... 1000 and the large n.
std::vector<int> python_forms(const std::string &rule)
{
    std::string numbers;
    for (unsigned long n : large)
        numbers += std::to_string(n) + ",";
    const std::string script =
        "import gettext, sys\n"
        "expression = sys.argv[1].split('plural=', 1)[1].strip().rstrip(';')\n"
        "f = gettext.c2py(expression)\n"
        "ns = list(range(1001)) + [" + numbers + "]\n"
        "print(' '.join(str(f(n)) for n in ns))\n";
    Outcome r = run_program({MORVELC_PYTHON, "-c", script, rule});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<int> forms;
    std::istringstream in(r.out);
    for (int form; in >> form;)
        forms.push_back(form);
    return forms;
}

using PluralTwin = TempDir;

}  // namespace

TEST(Plural, RulesAgreeWithPython)
{
    const struct {
        const char *language;
        const char *rule;
        int forms;
    } rules[] = {
        {"English", "nplurals=2; plural=(n != 1);", 2},
        {"French", "nplurals=2; plural=(n > 1);", 2},
        {"Polish", "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3},
        {"Russian", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3},
        {"Arabic", "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);", 6},
        {"Czech", "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3},
        {"Irish", "nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4);", 5},
        {"Japanese", "nplurals=1; plural=0;", 1},
        {"Latvian", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);", 3},
        {"Slovenian", "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);", 4},
    };
    for (const auto &r : rules) {
        SCOPED_TRACE(r.language);
        std::vector<int> wanted = python_forms(r.rule);
        ASSERT_EQ(wanted.size(), 1001 + large.size());
        for (size_t i = 0; i < wanted.size(); i++) {
            unsigned long n = i <= 1000 ? i : large[i - 1001];
            int forms = 0;
            ASSERT_EQ(nls_plural_rule(r.rule, n, &forms), wanted[i]) << "n = " << n;
            ASSERT_EQ(forms, r.forms);
        }
    }
}

// Every rule beside the C library's own gettext (ngettext on a catalogue
// msgfmt made with the rule), for n = 0 to 1,000,000 and large n: the rules
// of the languages, and rules made to catch each operator ("n != 0 && n % 3"
// is 1 at n = 2, where an evaluator that keeps the operand gives 2).
TEST_F(PluralTwin, RulesAgreeWithTheCLibrarysGettext)
{
    if (std::string(MORVELC_PLURAL_TWIN_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (run_program({"/bin/sh", "-c", "command -v msgfmt"}).status != 0)
        GTEST_SKIP() << "gettext's msgfmt is not installed";
    if (run_program({"/bin/sh", "-c", "mkdir -p locales && localedef -i en_US -f UTF-8 locales/en_US.UTF-8 2>/dev/null"})
            .status != 0)
        GTEST_SKIP() << "localedef cannot make en_US.UTF-8 here";
    std::vector<std::string> rules = language_plural_rules();
    // And rules made to catch each operator, its value used as a number.
    const std::vector<std::string> operators = {
        "nplurals=6; plural=n != 0 && n % 3;", "nplurals=6; plural=n % 3 || n == 7;", "nplurals=6; plural=!(n % 4);",
        "nplurals=6; plural=(n == 1) + (n > 5) * 2;", "nplurals=6; plural=n / 3 % 3;", "nplurals=6; plural=n % 7 % 3;",
        "nplurals=6; plural=5 - n % 6;", "nplurals=6; plural=(n - 1) % 4;", "nplurals=6; plural=n * 2 % 5;",
        "nplurals=6; plural=n > 3 ? n % 2 : 2 + (n < 2);", "nplurals=6; plural=n <= 2 ? n >= 1 : n % 5;",
        "nplurals=6; plural=(n % 10 == 1) == (n % 100 != 11);", "nplurals=6; plural=!!n + !n * 3;",
    };
    rules.insert(rules.end(), operators.begin(), operators.end());
    for (size_t k = 0; k < rules.size(); k++) {
        SCOPED_TRACE(rules[k]);
        int forms = 0;
        nls_plural_rule(rules[k].c_str(), 0, &forms);
        ASSERT_GT(forms, 0);
        std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " +
                         rules[k] + "\\n\"\n\nmsgid \"x\"\nmsgid_plural \"y\"\n";
        for (int f = 0; f < forms; f++)
            po += "msgstr[" + std::to_string(f) + "] \"" + std::to_string(f) + "\"\n";
        write_file("r.po", po);
        const std::string folder = "locale/xx/LC_MESSAGES";
        ASSERT_EQ(run_program({"/bin/sh", "-c", "mkdir -p " + folder + " && msgfmt -o " + folder + "/r.mo r.po"}).status, 0);
        Outcome r = run_program({MORVELC_PLURAL_TWIN_PATH, dir + "/locale", "r", rules[k]},
                                {"LOCPATH=" + dir + "/locales", "LC_ALL=en_US.UTF-8", "LANGUAGE=xx"});
        EXPECT_EQ(r.out, "agree\n");
    }
}

TEST(Plural, MalformedAndHostileRulesCountAsAbsent)
{
    std::string deep = "nplurals=2; plural=", deep_not = "nplurals=2; plural=";
    for (int i = 0; i < 10000; i++)
        deep += "(", deep_not += "!";
    deep += "n" + std::string(10000, ')') + ";";
    deep_not += "n;";
    // A flat chain is read without recursion, up to the most operations a
    // rule may have (a block's rule, at most 250 bytes, never needs more).
    std::string long_chain = "nplurals=2; plural=n", too_long = "nplurals=2; plural=n";
    for (int i = 0; i < 120; i++)
        long_chain += "+n";
    for (int i = 0; i < 10000; i++)
        too_long += "+n";
    long_chain += ">0;";
    too_long += ">0;";
    const struct {
        std::string rule;
        unsigned long n;
        int form;
    } cases[] = {
        {"", 1, -1},
        {"nplurals=2;", 1, -1},
        {"plural=(n != 1);", 1, -1},
        {"nplurals=2; plural=(n != 1)", 5, 1},          // the last ';' may be left out
        {"nplurals=2; plural=n/0;", 5, -1},             // division by zero
        {"nplurals=2; plural=n%(n-5);", 5, -1},         // only for n = 5
        {"nplurals=2; plural=n%(n-5);", 7, 1},
        {"nplurals=2; plural=n==5 ? 0 : 1/(n-5);", 5, 0},  // the branch not taken divides nothing
        {"nplurals=2; plural=n==0 || 10/n>1;", 0, 1},   // || stops at a true left side
        {"nplurals=2; plural=n!=0 && 10/n>1;", 0, 0},   // && stops at a false one
        {"nplurals=2; plural=n!=0 && 10/n>1;", 4, 1},
        {"nplurals=n; plural=0;", 1, -1},               // nplurals is a number, never an expression
        {"nplurals=(2); plural=0;", 1, -1},
        {"nplurals = 2 ; plural = 0 ;", 1, 0},
        {"nplurals=2; plural=(n != 1;", 1, -1},
        {"nplurals=2; plural=n @ 1;", 1, -1},
        {"nplurals=2; plural=nn;", 1, -1},
        {"nplurals=2; plural=x;", 1, -1},
        {"nplurals=2; plural=n ? 1;", 1, -1},
        {"nplurals=2; plural=3;", 1, -1},                // beyond nplurals
        {"nplurals=0; plural=0;", 1, -1},
        {"nplurals=7; plural=0;", 1, -1},
        {"nplurals=99999999999999999999999; plural=0;", 1, -1},
        {"nplurals=2; plural=n > 99999999999999999999999;", 1, -1},
        {"nplurals=2; plural=n*n*n*n*n > 0;", 1ul << 40, 0},  // wraps to 0, as unsigned arithmetic does
        // Behind the expression's ';' nothing is read, as glibc reads the header.
        {"nplurals=2; plural=(n != 1); junk", 1, 0},
        {"nplurals=2; plural=(n != 1);\n;", 2, 1},
        {"nplurals=2; plural=(n != 1) junk", 1, -1},
        {deep, 1, -1},
        {deep_not, 1, -1},
        {long_chain, 1, 1},
        {too_long, 1, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(nls_plural_rule(c.rule.c_str(), c.n, nullptr), c.form) << c.rule.substr(0, 60);
    }
}

// The form the rule picks, when present and taking the defaults' arguments;
// else the English default. A plain lookup sees form 0.
TEST(Plural, LookupOfForms)
{
    Bytes b = block({{0x0108, "%lu plik\n"}, {0x0109, "%lu pliki\n"}, {0x010A, "%lu plików\n"},
                     {0x0200, "%lu a\n"}, {0x0201, "%d wrong\n"},
                     {NLS_PLURAL_RULE, "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);"}});
    nls_messages = (const unsigned char *)b.data();
    nls_messages_length = (uint32_t)b.size();
    const char *one = "%lu file\n", *many = "%lu files\n";
    const struct {
        unsigned id;
        unsigned long n;
        const char *text;
    } cases[] = {
        {0x0108, 1, "%lu plik\n"}, {0x0108, 2, "%lu pliki\n"}, {0x0108, 5, "%lu plików\n"}, {0x0108, 22, "%lu pliki\n"},
        {0x0108, 112, "%lu plików\n"},
        {0x0200, 1, "%lu a\n"},
        {0x0200, 2, many},  // form 1 takes an int: the default
        {0x0300, 1, one},   // no such message
        {0x0300, 0, many},
        {0x01FF, 5, many},  // form 2 would be past number 255
    };
    for (const auto &c : cases)
        EXPECT_STREQ(nls_plural(c.id, one, many, c.n), c.text) << std::hex << c.id << " n=" << std::dec << c.n;
    EXPECT_STREQ(nls_text(0x0108, one), "%lu plik\n") << "a plain lookup";

    // A form that leaves the count out (one for n = 1, as the checker lets
    // through): printf passes over the argument; a form taking another type
    // is still refused, and nls_format gives the default for such a text.
    Bytes short_form = block({{0x0108, "ein Byte\n"}, {0x0109, "%lu Bytes\n"}, {0x0200, "%s\n"},
                              {NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"}});
    nls_messages = (const unsigned char *)short_form.data();
    nls_messages_length = (uint32_t)short_form.size();
    EXPECT_STREQ(nls_plural(0x0108, one, many, 1), "ein Byte\n");
    EXPECT_STREQ(nls_plural(0x0108, one, many, 3), "%lu Bytes\n");
    EXPECT_STREQ(nls_plural(0x0200, one, many, 1), one);
    EXPECT_STREQ(nls_format(0x0108, one), one);

    Bytes no_rule = block({{0x0108, "%lu plik\n"}, {0x0109, "%lu pliki\n"}});
    nls_messages = (const unsigned char *)no_rule.data();
    nls_messages_length = (uint32_t)no_rule.size();
    EXPECT_STREQ(nls_plural(0x0108, one, many, 5), many);
    nls_messages = nullptr;
    nls_messages_length = 0;
    EXPECT_STREQ(nls_plural(0x0108, one, many, 1), one);
}

// Plain text stands for plain text: a default that is no printf format
// ("Week %V", "Use%") shows a translation that takes no argument either; a
// plural message that is plain text by its author's word is looked up as
// it stands by nls_plural_text, its '%' no conversion ("% d" of "% done").
TEST(Plural, PlainTextsAreShownAsTheyStand)
{
    Bytes b = block({{0x0100, "Woche %V"}, {0x0101, "Nutze %s"}, {0x0102, "100%% belegt"}, {0x0103, "%d Dateien"},
                     {0x0200, "({p}% fertig, eine Datei)"}, {0x0201, "({p}% fertig, {n} Dateien)"},
                     {NLS_PLURAL_RULE, "nplurals=2; plural=(n != 1);"}});
    nls_messages = (const unsigned char *)b.data();
    nls_messages_length = (uint32_t)b.size();
    const struct {
        unsigned id;
        const char *text, *shown;
    } cases[] = {
        {0x0100, "Week %V", "Woche %V"},
        {0x0101, "Use%", "Use%"},                // it would take an argument the program never passes
        {0x0102, "Use%", "100%% belegt"},        // a format that takes nothing
        {0x0103, "%s files", "%s files"},        // a format's translation still takes its arguments
        {NLS_HEADER_ID(0x0100, 0x1234), "Week %V", "Woche %V"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(nls_format(c.id, c.text), c.shown) << std::hex << c.id;
    const char *one = "({p}% done, one file)", *many = "({p}% done, {n} files)";
    EXPECT_STREQ(nls_plural_text(0x0200, one, many, 1), "({p}% fertig, eine Datei)");
    EXPECT_STREQ(nls_plural_text(0x0200, one, many, 7), "({p}% fertig, {n} Dateien)");
    EXPECT_STREQ(nls_plural_text(0x0300, one, many, 7), many);
    EXPECT_STREQ(nls_plural_text(0x01FF, one, many, 7), many) << "a form past number 255";
    EXPECT_STREQ(nls_plural(0x0200, one, many, 7), many) << "judged as a format, \"% d\" against \"% f\"";
    nls_messages = nullptr;
    nls_messages_length = 0;
    EXPECT_STREQ(nls_plural_text(0x0200, one, many, 1), one);
}
