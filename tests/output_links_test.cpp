// How the checker, the converter and morvelc-attach reach the file an
// output name stands for: links followed as the kernel follows them when it
// protects links (never another user's link in a sticky directory anyone
// may write), a link to nothing making the file it names, and the name of
// an open descriptor written into as it stands. And a run that names one
// file twice, in two spellings, refused before anything is read.
#include "fixture.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string reference = "1,1:%s has %d files\\n\n1,2:plain\n";
const std::string translation = "1,1:%s hat %d Dateien\\n\n1,2:schlicht\n";
const std::string po_header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
const std::string pot = po_header + "\nmsgid \"Open\"\nmsgstr \"\"\n";
const uid_t mallory = 4243;  // a second user, who plants links in a shared directory

void write_inputs()
{
    write_file("REF.EN", reference);
    write_file("T.DE", translation);
    write_file("de.po", po_header + "\nmsgctxt \"1,2\"\nmsgid \"plain\"\nmsgstr \"schlicht\"\n");
    write_file("t.pot", pot);
    write_file("prog", "host bytes");
    chmod("prog", 0755);
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

bool is_link_to(const std::string &path, const std::string &target)
{
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n >= 0 && std::string(buffer, (size_t)n) == target;
}

ino_t inode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The writers, each with its output at NAME (the word replaced per case).
struct Writer {
    const char *what;
    std::vector<std::string> argv;  // "NAME" stands for the output
};

std::vector<Writer> writers()
{
    const std::string check = checker_path(), po = po_path(), attach = MORVELC_ATTACH_PATH;
    return {
        {"export -o", {po, "export", "-o", "NAME", "REF.EN", "T.DE"}},
        {"template -o", {po, "template", "-o", "NAME", "REF.EN"}},
        {"import -o", {po, "import", "-o", "NAME", "de.po"}},
        {"reference -o", {po, "--ids", "ids.txt", "reference", "-o", "NAME", "t.pot"}},
        {"reference --ids", {po, "--ids", "NAME", "reference", "-o", "REF.OUT", "t.pot"}},
        {"check --header", {check, "--header", "NAME", "--prefix", "P", "REF.EN", "T.DE"}},
        {"morvelc-attach -o", {attach, "--reference", "REF.EN", "-o", "NAME", "prog", "T.DE"}},
        {"morvelc-attach --header", {attach, "--reference", "REF.EN", "--prefix", "P", "--header", "NAME", "-o",
                                     "OUT", "prog", "T.DE"}},
    };
}

std::vector<std::string> named(std::vector<std::string> argv, const std::string &name)
{
    for (auto &word : argv)
        if (word == "NAME")
            word = name;
    return argv;
}

}  // namespace

using OutputLinks = TempDir;

// Root writes into a sticky directory anyone may write (as /tmp is), in
// which another user planted links to root's files. No writer follows such
// a link, at the output's name or on the way to it, whatever
// fs.protected_symlinks says; each names the link and writes nothing. A
// link of root's own, or one in a directory that is not sticky, is followed.
TEST_F(OutputLinks, AnotherUsersLinkInAStickyDirectoryIsNeverFollowed)
{
    if (geteuid() != 0 || helper("setpriv").empty() || helper("ln").empty())
        GTEST_SKIP() << "needs root and setpriv: another user's link in a sticky directory";
    write_inputs();
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir("D", 0777), 0);
    ASSERT_EQ(chmod("D", 01777), 0);
    ASSERT_EQ(mkdir("private", 0755), 0);
    auto plant = [&](const std::string &target, const std::string &link) {
        Outcome r = run_program({helper("setpriv"), "--reuid=" + std::to_string(mallory),
                                 "--regid=" + std::to_string(mallory), "--clear-groups", helper("ln"), "-sfn",
                                 target, link});
        ASSERT_EQ(r.status, 0) << r.out;
    };
    const std::string precious = dir + "/private/f";
    plant(precious, "D/out");
    plant(dir + "/private", "D/sub");

    for (const Writer &w : writers()) {
        for (const char *name : {"D/out", "D/sub/new"}) {
            SCOPED_TRACE(std::string(w.what) + " " + name);
            write_file(precious, "# root's own file\n");
            write_file("ids.txt", "");
            Outcome r = run_program(named(w.argv, name));
            EXPECT_EQ(r.status, 1) << r.out;
            const std::string link = !strcmp(name, "D/out") ? "D/out" : "D/sub";
            // The ids file is read before it is written: the read is refused first, as the kernel would.
            EXPECT_TRUE(!strcmp(w.what, "reference --ids")
                            ? contains(r.out, std::string(name) + ": error: can't open: Permission denied")
                            : contains(r.out, link + " is another user's link in a sticky directory: not followed"))
                << r.out;
            EXPECT_EQ(read_file(precious), "# root's own file\n");
            EXPECT_FALSE(file_exists("private/new"));
            EXPECT_TRUE(is_link_to("D/out", precious));
        }
    }

    // A source marked in place, and a program attached in place, through such a link.
    write_file("private/T.DE", translation);
    plant(dir + "/private/T.DE", "D/T.DE");
    // Read first, and a read follows the rule a write follows, as the kernel would.
    Outcome r = run_program({checker_path(), "--mark", "REF.EN", "D/T.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "D/T.DE: error: can't open: Permission denied")) << r.out;
    EXPECT_EQ(read_file("private/T.DE"), translation);
    write_file("private/prog", "host bytes");
    plant(dir + "/private/prog", "D/prog");
    r = run_program({MORVELC_ATTACH_PATH, "D/prog", "T.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "D/prog: error: can't open: Permission denied")) << r.out;
    r = run_tool({"D/prog", "ATTACH", "T.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "can't open D/PROG because<Permission denied>")) << r.out;
    EXPECT_EQ(read_file("private/prog"), "host bytes");

    // What a run only reads is reached by the same rule: the ids file, the
    // header a buffer size is taken from, a source, a reference, and the
    // program INFO reads (whose status stays 0).
    write_file("private/ids.txt", "not a line of ids\n");
    plant(dir + "/private/ids.txt", "D/ids.txt");
    write_file("private/h.h", "#define P_BUFFER_MAX 1\n");
    plant(dir + "/private/h.h", "D/h.h");
    write_file("private/REF.EN", reference);
    plant(dir + "/private/REF.EN", "D/REF.EN");
    const struct {
        std::vector<std::string> argv;
        const char *said;
    } reads[] = {
        {{po_path(), "--read-ids", "D/ids.txt", "reference", "-o", "REF.OUT", "t.pot"}, "D/ids.txt"},
        {{MORVELC_ATTACH_PATH, "--reference", "REF.EN", "--buffer-from", "D/h.h", "-o", "OUT", "prog", "T.DE"},
         "D/h.h"},
        {{checker_path(), "REF.EN", "D/T.DE"}, "D/T.DE"},
        {{checker_path(), "D/REF.EN", "T.DE"}, "D/REF.EN"},
        {{po_path(), "template", "D/REF.EN"}, "D/REF.EN"},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.said);
        r = run_program(read.argv);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(contains(r.out, std::string(read.said) + ": error: can't open: Permission denied")) << r.out;
    }
    r = run_tool({"D/prog", "INFO"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "can't open D/PROG because<Permission denied>")) << r.out;

    // Root's own link there, and mallory's in a directory that is not sticky, lead where they say.
    ASSERT_EQ(symlink(precious.c_str(), "D/roots"), 0);
    ASSERT_EQ(mkdir("open", 0755), 0);
    ASSERT_EQ(chown("open", mallory, mallory), 0);
    plant(precious, "open/out");
    for (const char *name : {"D/roots", "open/out"}) {
        SCOPED_TRACE(name);
        write_file(precious, "# root's own file\n");
        r = run_program({po_path(), "export", "-o", name, "REF.EN", "T.DE"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(contains(read_file(precious), "msgstr \"schlicht\"")) << read_file(precious);
    }
    EXPECT_TRUE(temporary_files(dir + "/D").empty());
    EXPECT_TRUE(temporary_files(dir + "/private").empty());
}

// A link that leads to nothing makes the file it names, as cp does; the
// link stays a link.
TEST_F(OutputLinks, ALinkToNothingMakesItsTarget)
{
    write_inputs();
    ASSERT_EQ(mkdir("sub", 0755), 0);
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        unlink("sub/made");
        unlink("dangling");
        write_file("ids.txt", "");
        ASSERT_EQ(symlink("sub/made", "dangling"), 0);
        Outcome r = run_program(named(w.argv, "dangling"));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(is_link_to("dangling", "sub/made"));
        EXPECT_TRUE(file_exists("sub/made"));
        // The same text as the writer gives a plain name.
        unlink("plain");
        write_file("ids.txt", "");
        ASSERT_EQ(run_program(named(w.argv, "plain")).status, 0);
        EXPECT_EQ(to_hex(read_file("sub/made")), to_hex(read_file("plain")));
    }
    EXPECT_TRUE(temporary_files(dir).empty());
    EXPECT_TRUE(temporary_files(dir + "/sub").empty());
}

// -o /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N, or a link to
// one, write into the descriptor as the shell opened it: a log opened to
// append keeps its lines and gets the output behind them; nothing replaces it.
TEST_F(OutputLinks, ADescriptorIsWrittenAsItStands)
{
    write_inputs();
    ASSERT_EQ(symlink("/dev/stdout", "stdout-link"), 0);
    ASSERT_EQ(symlink("/dev/fd/./3", "fd-link"), 0);
    // However it is spelt: the descriptor is found by what the name opens.
    const struct {
        const char *name, *redirect;
    } descriptors[] = {
        {"/dev/stdout", ">>log"},        {"/dev/stderr", "2>>log"},           {"/dev/fd/3", "3>>log"},
        {"/proc/self/fd/3", "3>>log"},   {"stdout-link", ">>log"},            {"/dev/fd/./1", ">>log"},
        {"/proc/self/fd//1", ">>log"},   {"/proc/thread-self/fd/1", ">>log"}, {"fd-link", "3>>log"},
    };
    for (const Writer &w : writers()) {
        if (!strcmp(w.what, "reference --ids"))
            continue;  // an ids file is read back: a stream cannot be
        write_file("ids.txt", "");
        ASSERT_EQ(run_program(named(w.argv, "plain")).status, 0) << w.what;
        const Bytes expected = read_file("plain");
        for (const auto &d : descriptors) {
            SCOPED_TRACE(std::string(w.what) + " " + d.name);
            write_file("log", "an old line\n");
            write_file("ids.txt", "");
            const ino_t before = inode_of("log");
            std::vector<std::string> argv = {"/bin/sh", "-c", std::string("exec \"$@\" ") + d.redirect, "sh"};
            for (const std::string &word : named(w.argv, d.name))
                argv.push_back(word);
            Outcome r = run_program(argv);
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_EQ(inode_of("log"), before);
            const Bytes log = read_file("log");
            if (strcmp(d.name, "/dev/stderr") != 0)
                EXPECT_EQ(to_hex(log), to_hex("an old line\n" + expected));
            else  // with what the run says on its standard error
                EXPECT_TRUE(log.rfind("an old line\n", 0) == 0 && contains(log, expected)) << log;
        }
    }
    // Standard output a pipe, and a descriptor whose file was deleted: the
    // output goes into each as it stands, and no file is made for it.
    const std::string template_run = "\"$0\" template -o /dev/fd/./1 REF.EN";
    Outcome piped = run_program({"/bin/sh", "-c", template_run + " | cat >piped", po_path()});
    EXPECT_EQ(piped.status, 0) << piped.out;
    EXPECT_TRUE(contains(read_file("piped"), "msgid \"plain\"")) << piped.out;
    Outcome deleted = run_program({"/bin/sh", "-c", "exec 3>gone.log; rm gone.log; \"$0\" template -o /proc/self/fd//3 "
                                   "REF.EN", po_path()});
    EXPECT_EQ(deleted.status, 0) << deleted.out;
    EXPECT_FALSE(file_exists("gone.log (deleted)"));
    EXPECT_FALSE(file_exists("gone.log"));
    EXPECT_TRUE(temporary_files(dir).empty());
}
