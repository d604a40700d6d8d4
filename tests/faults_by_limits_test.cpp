// Faults injected end to end: the built tool on a full disk (a file size
// limit), on files it may not read or write, on names that are directories or
// missing. Each case: the exact report, the exit status, the executable byte
// for byte as before, and no DUMP file left behind that was not written.
// Permission cases run the tool as the user nobody when the tests run as root
// (root ignores file modes), and are skipped only when that cannot be done.
#include "fixture.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tool prints this ahead of its report in each case, so it is joined to the case's out when
// the two are compared.
const std::string banner = "MORVELC 1.0\nhallo world\n";

// One row of the table below. Setup and the tool both run inside a folder made for the row, so
// file names are relative to that folder.
struct FaultCase {
    const char *what;
    std::function<void()> setup;
    std::vector<std::string> args;
    enum { PLAIN, FULL_DISK, UNPRIVILEGED } how;
    std::string out;  // behind the banner
    int status;
    // Read once after setup and once after the run. A file that can't be opened reads as empty
    // bytes, so setup has to create each file listed here for the comparison to show anything.
    std::vector<std::string> unchanged;  // files that must stay as they were
    std::vector<std::string> absent;     // files that must not be there
};

}  // namespace

using Faults = TempDir;

TEST_F(Faults, EveryFaultIsReportedAndLosesNothing)
{
    // 600 bytes of host, a block of 209 (a record of 205 and 4 zero bytes), a directory entry of
    // 16 and 20 at the end: 845 bytes, below the 1024 that the full disk cases allow.
    const Bytes catalogue = container_file(Bytes(600, 'h'), {{"DE", block({{1, std::string(200, 'd')}})}});
    // Two texts of 240 bytes in each source: with the 600 bytes of host, the first source alone
    // passes 1024 bytes, so ATTACH fails while it is at a.en.
    auto big_source = [](const char *name) { write_file(name, "1,1:" + std::string(240, 's') + "\n1,2:" + std::string(240, 't') + "\n"); };
    // A file size limit plays the full disk, hence the words File too large. The DUMP row has five
    // texts of 250 bytes, 1250 in all, to pass the same limit.
    const FaultCase cases[] = {
        {"full disk during ATTACH",
         [&] { write_file("PROG.EXE", catalogue); big_source("a.en"); big_source("b.fr"); },
         {"prog", "attach", "a.en", "b.fr"}, FaultCase::FULL_DISK,
         "a.en\nA.EN:can't write PROG.EXE because<File too large>\n", 1,
         {"PROG.EXE"}, {}},
        {"full disk during DUMP",
         [&] { write_file("PROG.EXE", container_file("h", {{"DE", block({{1, std::string(250, 'x')}, {2, std::string(250, 'y')},
                                                                         {3, std::string(250, 'z')}, {4, std::string(250, 'w')},
                                                                         {5, std::string(250, 'v')}})}})); },
         {"prog", "dump"}, FaultCase::FULL_DISK,
         "PROG.DE : can't write resourcefile PROG.DE because<File too large>\n", 1, {"PROG.EXE"}, {"PROG.DE"}},
        {"read-only executable, ATTACH",
         [&] { write_file("PROG.EXE", catalogue); chmod("PROG.EXE", 0444); write_file("a.en", "1,1:a\n"); chmod("a.en", 0644); },
         {"prog", "attach", "a.en"}, FaultCase::UNPRIVILEGED,
         "can't open PROG.EXE because<Permission denied>\n"
         "executable file <PROG.EXE> can't be opened. because <Permission denied>\n", 1, {"PROG.EXE"}, {}},
        {"read-only executable, TRUNCATE",
         [&] { write_file("PROG.EXE", catalogue); chmod("PROG.EXE", 0444); },
         {"prog", "truncate"}, FaultCase::UNPRIVILEGED,
         "can't open PROG.EXE because<Permission denied>\n", 0, {"PROG.EXE"}, {}},
        {"missing executable", [] { write_file("a.en", "1,1:a\n"); },
         {"prog", "attach", "a.en"}, FaultCase::PLAIN,
         "can't open PROG.EXE because<No such file or directory>\n"
         "executable file <PROG.EXE> can't be opened. because <No such file or directory>\n", 1, {}, {"PROG.EXE"}},
        {"executable is a directory", [] { mkdir("PROG.EXE", 0777); write_file("a.en", "1,1:a\n"); },
         {"prog", "attach", "a.en"}, FaultCase::PLAIN,
         "can't open PROG.EXE because<Is a directory>\n"
         "executable file <PROG.EXE> can't be opened. because <Is a directory>\n", 1, {}, {}},
        {"executable is a directory, INFO", [] { mkdir("PROG.EXE", 0777); },
         {"prog", "info"}, FaultCase::PLAIN, "can't open PROG.EXE because<Is a directory>\n", 0, {}, {}},
        {"unreadable source",
         [&] { write_file("PROG.EXE", "host"); chmod("PROG.EXE", 0666); write_file("x.de", "1,1:a\n"); chmod("x.de", 0); },
         {"prog", "attach", "x.de"}, FaultCase::UNPRIVILEGED,
         "no MORVELC record found\nx.de\nX.DE:can't open X.DE\n0 messages, 0 byte\n", 0, {}, {}},
        {"pattern matches a directory", [] { write_file("PROG.EXE", "host"); mkdir("sub.de", 0777); },
         {"prog", "attach", "sub.*"}, FaultCase::PLAIN,
         "no MORVELC record found\nsub.*\nSUB.DE:can't open SUB.DE\n0 messages, 0 byte\n", 0, {}, {}},
        {"DUMP over a read-only source",
         [&] { write_file("PROG.EXE", catalogue); chmod("PROG.EXE", 0666); write_file("PROG.DE", "1,1:mine\n");
               // The mode is cut after the write: a user other than root could not write the text
               // into a file already at 0444.
               chmod("PROG.DE", 0444); },
         {"prog", "dump"}, FaultCase::UNPRIVILEGED, "can't write resourcefile PROG.DE\n", 0, {"PROG.DE", "PROG.EXE"}, {}},
        {"DUMP into a read-only directory",
         [&] { mkdir("w", 0777); chmod("w", 0777); write_file("w/PROG.EXE", catalogue); chmod("w/PROG.EXE", 0666); chmod(".", 0555); },
         {"w/prog", "dump"}, FaultCase::UNPRIVILEGED, "can't write resourcefile PROG.DE\n", 0, {"w/PROG.EXE"},
         {"PROG.DE"}},
    };
    chmod(dir.c_str(), 0755);  // nobody must reach the cases' folders
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A run that is not root needs no change of user, so only root without setpriv skips the
        // row.
        if (c.how == FaultCase::UNPRIVILEGED && !can_drop_to_nobody()) {
            printf("skipped (running as root without setpriv): %s\n", c.what);
            continue;
        }
        // The index comes from the row's address, which works because c is a reference into the
        // array: the first row gets case0.
        std::string sub = dir + "/case" + std::to_string(&c - cases);
        mkdir(sub.c_str(), 0777);
        // The umask reduces mkdir's mode but not chmod's, and nobody needs write permission here
        // to create files.
        chmod(sub.c_str(), 0777);
        ASSERT_EQ(chdir(sub.c_str()), 0);
        c.setup();
        std::vector<Bytes> before;
        for (const auto &f : c.unchanged)
            before.push_back(read_file(f));
        Outcome r = c.how == FaultCase::FULL_DISK      ? run_tool_limited(2, c.args)
                    : c.how == FaultCase::UNPRIVILEGED ? run_unprivileged(sub, c.args)
                                                       : run_tool(c.args);
        EXPECT_EQ(r.out, banner + c.out);
        EXPECT_EQ(r.status, c.status);
        for (size_t i = 0; i < c.unchanged.size(); i++)
            EXPECT_EQ(read_file(c.unchanged[i]), before[i]) << c.unchanged[i];
        for (const auto &f : c.absent)
            EXPECT_FALSE(file_exists(f)) << f;
        // The last row sets its folder to 0555. Without write permission again, TearDown could not
        // delete the files in it unless it runs as root.
        chmod(sub.c_str(), 0777);
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }
}
