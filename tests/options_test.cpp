// The command lines of morvelc-check, morvelc-attach and morvelc-po: one
// parser, the GNU conventions in each; and the header's prefix and names,
// each refused or making a header that compiles cleanly.
#include "fixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

Outcome run(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

const std::string reference = "# @name GREETING\n0,1:hello %s\n# @plural FILES\n0,2:%d file\n0,3:%d files\n";

}  // namespace

using Options = TempDir;

// Every spelling the GNU conventions allow, in each program: the value
// joined by '=' or apart, a short option's value joined or apart, a long
// name abbreviated, options behind the operands, "--" before an operand
// that begins with '-'.
TEST_F(Options, EachProgramTakesEveryGnuSpelling)
{
    write_file("REF.EN", "1,1:hello %s\n");
    write_file("T.DE", "1,1:hallo %s\n");
    write_file("-T.DE", "1,1:hallo %s\n");
    write_file("prog", "host");
    const std::string check = checker_path(), attach = MORVELC_ATTACH_PATH, po = po_path();
    const struct {
        const std::string &program;
        std::vector<std::string> args;
        const char *made;  // the file the run must make
    } cases[] = {
        {check, {"--header=a.h", "--prefix=APP", "REF.EN"}, "a.h"},
        {check, {"--header", "b.h", "--prefix", "APP", "REF.EN"}, "b.h"},
        {check, {"REF.EN", "--head", "c.h", "--pre=APP"}, "c.h"},
        {check, {"--header", "d.h", "REF.EN", "--prefix", "APP", "T.DE"}, "d.h"},
        {attach, {"--output=e", "prog", "T.DE"}, "e"},
        {attach, {"-of", "prog", "T.DE"}, "f"},
        {attach, {"-o", "g", "prog", "T.DE"}, "g"},
        {attach, {"prog", "T.DE", "--output", "h", "--ref=REF.EN"}, "h"},
        {attach, {"-o", "i", "--", "prog", "-T.DE"}, "i"},
        {po, {"template", "REF.EN", "--output=j.pot"}, "j.pot"},
        {po, {"-ok.pot", "template", "REF.EN"}, "k.pot"},
        {po, {"export", "-o", "l.po", "REF.EN", "T.DE"}, "l.po"},
        {po, {"--charset=UTF-8", "--out", "m.po", "export", "REF.EN", "--", "-T.DE"}, "m.po"},
    };
    for (const auto &c : cases) {
        std::string line;
        for (const auto &a : c.args)
            line += " " + a;
        SCOPED_TRACE(c.program.substr(c.program.rfind('/') + 1) + line);
        Outcome r = run(c.program, c.args);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(file_exists(c.made));
    }
    // The refusals, in the same words in each program.
    for (const std::string &program : {check, attach, po}) {
        SCOPED_TRACE(program);
        Outcome r = run(program, {"--frobnicate"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.out, "unrecognized option '--frobnicate'")) << r.out;
        r = run(program, {"-x"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.out, "unrecognized option '-x'")) << r.out;
        r = run(program, {"--buffer=1", "--prefix"});
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.out, "option '--prefix' requires an argument") ||
                    contains(r.out, "unrecognized option '--buffer=1'"))
            << r.out;
        r = run(program, {"--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(contains(r.out, "Usage: ")) << r.out;
    }
    Outcome r = run(attach, {"prog", "T.DE", "-o"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(contains(r.out, "option '-o' requires an argument")) << r.out;
}

// Prefixes and names that would make a header that does not compile, or
// names of the reader's or names C reserves, are refused; the rest make a
// header that compiles under -Wall -Wextra -Werror, its macros in use.
TEST_F(Options, HeaderNamesAreIdentifiersOfTheProgramsOwn)
{
    if (helper("cc").empty())
        GTEST_SKIP() << "no C compiler (cc) to compile the headers";
    write_file("REF.EN", reference);
    write_file("prog", "host");
    const struct {
        const char *prefix;
        const char *says;  // NULL: accepted
    } prefixes[] = {
        {"", "--prefix takes a C identifier"},
        {"1X", "--prefix takes a C identifier"},
        {"A B", "--prefix takes a C identifier"},
        {"A-B", "--prefix takes a C identifier"},
        {"A/*", "--prefix takes a C identifier"},
        {"A\\", "--prefix takes a C identifier"},
        {"_A", "--prefix must not begin or end with '_'"},
        {"A_", "--prefix must not begin or end with '_'"},
        {"A__B", "--prefix must not begin or end with '_'"},
        {"NLS", "--prefix must not make the reader's names"},
        {"nls", "--prefix must not make the reader's names"},
        {"NLS_APP", "--prefix must not make the reader's names"},
        {"APP", nullptr},
        {"app2", nullptr},
        {"My_App", nullptr},
        {"NLSX", nullptr},
    };
    const std::string include = std::string("-I") + MORVELC_SOURCE_DIR + "/catalogue";
    for (const auto &p : prefixes) {
        SCOPED_TRACE(std::string("--prefix '") + p.prefix + "'");
        unlink("h.h");
        for (const std::string &program : {checker_path(), std::string(MORVELC_ATTACH_PATH)}) {
            Outcome r = program == checker_path() ? run(program, {"--header", "h.h", "--prefix", p.prefix, "REF.EN"})
                                                  : run(program, {"--reference", "REF.EN", "--header", "h.h", "--prefix",
                                                                  p.prefix, "-o", "/dev/null", "prog", "REF.EN"});
            if (p.says) {
                EXPECT_EQ(r.status, 2) << program;
                EXPECT_TRUE(contains(r.out, p.says)) << r.out;
                EXPECT_FALSE(file_exists("h.h"));
                continue;
            }
            ASSERT_EQ(r.status, 0) << program << ": " << r.out;
            std::string name = p.prefix;
            write_file("use.c", "#include \"h.h\"\n#include <stdio.h>\nint main(void)\n{\n    printf(nls_format(" + name +
                                    "_GREETING), \"you\");\n    printf(nls_plural(" + name +
                                    "_FILES, 2), 2);\n    return " + name + "_BLOCK_MAX > 0 ? 0 : 1;\n}\n");
            Outcome built = run_program({helper("cc"), "-std=c99", "-Wall", "-Wextra", "-Werror", "-pedantic",
                                         include, "-I.", "-fsyntax-only", "use.c"});
            EXPECT_EQ(built.status, 0) << built.out << read_file("h.h");
        }
    }
    // A mark's name that the prefix makes into a name C reserves.
    for (const char *name : {"_X", "A__B", "__"}) {
        SCOPED_TRACE(name);
        write_file("NAMES.EN", std::string("0,1:a\n# @name ") + name + "\n0,2:b\n");
        Outcome r = run(checker_path(), {"--header", "n.h", "--prefix", "APP", "NAMES.EN"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, std::string("NAMES.EN:2: error: the name ") + name + " makes APP_" + name +
                                        ", a name C and C++ reserve"))
            << r.out;
        EXPECT_FALSE(file_exists("n.h"));
    }
}
