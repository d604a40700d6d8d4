// The checks a Plural-Forms rule passes before a catalogue carries it
// (tool/plural_rules.cpp), as a table: each refusal in its words, the
// forms each rule gives seldom, and the rule without its blanks.
#include "fixture.h"

#include "plural_rules.h"

#include <string>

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
