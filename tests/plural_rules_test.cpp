// The checks a Plural-Forms rule passes before a catalogue carries it
// (tool/common/plural_rules.cpp), as a table: each refusal in its words, the
// forms each rule gives seldom, the rule without its blanks, and the
// window a rule is tried over against every number.
#include "fixture.h"

#include "common/plural_rules.h"

#include "../catalogue/nls_core.h"
#include "../catalogue/nls_plural.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string nested(int depth) { return std::string((size_t)depth, '(') + "n!=1" + std::string((size_t)depth, ')'); }

}  // namespace

TEST(PluralRules, RefusedInWordsThatNameTheCause)
{
    const struct {
        std::string rule;
        const char *why;  // nullptr: taken
        int forms;
    } cases[] = {
        // The rules of the languages PO files carry: taken, with their nplurals.
        {"nplurals=1; plural=0;", nullptr, 1},
        {"nplurals=2; plural=(n != 1);", nullptr, 2},
        {"nplurals=2; plural=(n > 1);", nullptr, 2},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         nullptr, 3},
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", nullptr, 3},
        {"nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);", nullptr, 4},
        {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
         nullptr, 6},
        {"nplurals=2; plural=" + nested(32) + ";", nullptr, 2},
        // What msgfmt -c refuses.
        {"nplurals=2; plural=n/0;", "divides by zero for n = 0", 2},
        {"nplurals=3; plural=(1 + (1 / (n - 257)));", "divides by zero for n = 257", 3},
        {"nplurals=2; plural=(n % (n - 5)) != 0;", "divides by zero for n = 5", 2},
        {"nplurals=3; plural=(n==1 ? 0 : 3);", "gives form 4 for n = 0, and nplurals is 3", 3},
        {"nplurals=2; plural=n==4294967295 ? 2 : n!=1;", "gives form 3 for n = 4294967295, and nplurals is 2", 2},
        {"nplurals=2; plural=n ?;", "does not parse", 0},
        {"nplurals=INTEGER; plural=EXPRESSION;", "does not parse", 0},
        // What only this project's limits refuse.
        {"nplurals=10; plural=n%10;", "has nplurals=10, and a plural message here has 1 to 6 forms", 0},
        {"nplurals=0; plural=0;", "has nplurals=0, and a plural message here has 1 to 6 forms", 0},
        {"nplurals=2; plural=" + nested(33) + ";", "nests deeper than the 32 levels of parentheses the reader reads", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        char why[160];
        int forms = -1;
        const char *refused = plural_rule_refused(c.rule.c_str(), &forms, why, sizeof why);
        EXPECT_STREQ(refused, c.why);
        EXPECT_EQ(forms, c.forms);
    }
}

TEST(PluralRules, FormsGivenSeldomAndRulesWithoutBlanks)
{
    const struct {
        const char *rule;
        int form;
        bool seldom;  // for fewer than five of 0 to 1,000
    } seldom[] = {
        {"nplurals=2; plural=(n != 1);", 0, true},           // English: 1
        {"nplurals=2; plural=(n != 1);", 1, false},
        {"nplurals=2; plural=(n > 1);", 0, true},            // French: 0 and 1
        {"nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 1, true},
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 0,
         false},                                              // Russian: 1, 21, 31, ...
        {"nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);", 0, false},
        {"nplurals=2; plural=n ?;", 0, false},                // a rule that does not parse gives no form seldom
    };
    for (const auto &c : seldom) {
        SCOPED_TRACE(std::string(c.rule) + " form " + std::to_string(c.form));
        EXPECT_EQ(rule_gives_form_seldom(c.rule, c.form), c.seldom);
    }
    char compact[300];
    ASSERT_TRUE(compact_plural_rule("nplurals=2; plural=( n != 1 );", compact, sizeof compact));
    EXPECT_STREQ(compact, "nplurals=2;plural=(n!=1);");
    // A blank that parts two numbers cannot go: "1 0" is no "10".
    EXPECT_FALSE(compact_plural_rule("nplurals=2; plural=n==1 0;", compact, sizeof compact));
    EXPECT_FALSE(compact_plural_rule("nplurals=2; plural=(n != 1);", compact, 10));
}

namespace {

// The Plural-Forms rules of the installed gettext catalogues, each once.
std::vector<std::string> installed_rules()
{
    std::set<std::string> rules;
    std::error_code error;
    for (const auto &language : std::filesystem::directory_iterator("/usr/share/locale", error)) {
        std::filesystem::path folder = language.path() / "LC_MESSAGES";
        for (const auto &file : std::filesystem::directory_iterator(folder, error)) {
            if (file.path().extension() != ".mo")
                continue;
            std::ifstream in(file.path(), std::ios::binary);
            std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            size_t at = data.find("Plural-Forms:");
            if (at == std::string::npos)
                continue;
            size_t end = data.find_first_of("\n", at);
            std::string rule = data.substr(at + 13, end == std::string::npos ? std::string::npos : end - at - 13);
            rule.erase(0, rule.find_first_not_of(" \t"));
            rules.insert(rule);
        }
    }
    return {rules.begin(), rules.end()};
}

}  // namespace

// A rule that reads n only as n % K and compared with constants is tried
// over its window alone; its answer is the one every n gives, for the rules
// of the languages, those the installed catalogues carry, and rules whose
// first fault lies far out, on a period, behind a jump, or where n is read
// otherwise.
TEST(PluralRules, TheWindowAnswersAsEveryNumber)
{
    const std::vector<std::string> &languages = language_plural_rules();
    // Each of these is tried over a window of a few hundred numbers at most.
    for (const auto &rule : languages) {
        SCOPED_TRACE(rule);
        nls_rule_op code[NLS_RULE_OPS_MAX];
        nls_rule compiled;
        ASSERT_TRUE(nls_rule_compile(rule.c_str(), code, NLS_RULE_OPS_MAX, &compiled));
        unsigned long last = 0;
        ASSERT_TRUE(plural_rule_window(&compiled, &last));
        EXPECT_LE(last, 200u);
    }
    std::vector<std::string> rules = languages;
    for (const char *rule : {
             "nplurals=2; plural=n > 999999 ? 2 : n != 1;",              // first fault at the window's edge
             "nplurals=2; plural=n > 5000000 ? 2 : 0;",                  // past 1,000,000: the large numbers
             "nplurals=3; plural=n%7==3 && n%11==5 ? 3 : 0;",            // on the period 77: n = 38
             "nplurals=2; plural=n%1000003==17 ? 2 : 0;",                // a period longer than the trial
             "nplurals=2; plural=(n%100 > 50) + (n > 3);",               // a sum of the two kinds
             "nplurals=2; plural=5 < n && n % 0;",                       // divides by zero past 5
             "nplurals=2; plural=(n%10 ? 7 : n) % 10 == 7 ? 2 : 0;",     // n itself behind a jump
             "nplurals=3; plural=(n%2 ? 3 : 1) < n ? 0 : 1;",            // compared with a value a jump brings
             "nplurals=3; plural=(n%2 ? 1000 : 9) < n && n%2 ? 3 : 0;",  // the value below n not the constant before it
             "nplurals=2; plural=n/10 % 2 ? 2 : 0;",                     // n divided
             "nplurals=2; plural=n*n % 7 == 2 ? 2 : 0;",
             "nplurals=2; plural=n ? 0 : 2;",                            // n alone
             "nplurals=2; plural=n==4294967295 ? 2 : n!=1;",
             "nplurals=2; plural=(n % (n - 5)) != 0;",
         })
        rules.push_back(rule);
    std::vector<std::string> installed = installed_rules();
    if (installed.empty())
        std::printf("no installed gettext catalogues: the rules of the table alone\n");
    rules.insert(rules.end(), installed.begin(), installed.end());
    for (const auto &rule : rules) {
        SCOPED_TRACE(rule);
        char windowed[200], every[200];
        int windowed_forms = -1, every_forms = -1;
        const char *a = plural_rule_refused(rule.c_str(), &windowed_forms, windowed, sizeof windowed, rule_trial::window);
        const char *b = plural_rule_refused(rule.c_str(), &every_forms, every, sizeof every, rule_trial::every_number);
        EXPECT_STREQ(a, b);
        EXPECT_EQ(windowed_forms, every_forms);
    }
}
