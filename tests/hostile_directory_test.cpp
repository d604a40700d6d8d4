// Somebody else controls the directory: another user swaps names while root
// runs the tool, plants links where outputs go, or gives the file ACLs,
// attributes and capabilities that a careless replacement would drop.
// Nothing is written outside the directory that held the file the tool
// locked, the file stays what it was, and DUMP and the checker's and
// converter's outputs are written whole, never through a link.
#include "fixture.h"

#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const std::string banner = "MORVELC 1.0\nhallo world\n";
const uid_t alice = 4242;  // a second user, who owns the directory of the program

bool runs_as_root_with(const char *tool) { return geteuid() == 0 && !helper(tool).empty(); }

// As alice: waits for the tool to open dir/prog, gives it a moment to pass
// its checks, then puts a link to target in its place. Returns the pid;
// ready is written once the watch stands.
pid_t start_swap(const std::string &directory, const std::string &target)
{
    int ready[2];
    const std::string prog = directory + "/prog", old = directory + "/prog.old";
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid != 0) {
        close(ready[1]);
        char c;
        if (read(ready[0], &c, 1) != 1)
            pid = -1;
        close(ready[0]);
        return pid;
    }
    close(ready[0]);
    if (setgid(alice) != 0 || setuid(alice) != 0)
        _exit(2);
    int watch = inotify_init();
    if (watch < 0 || inotify_add_watch(watch, prog.c_str(), IN_OPEN) < 0)
        _exit(3);
    if (write(ready[1], "r", 1) != 1)
        _exit(4);
    // A tool that never opens the name (it failed to start) ends the wait
    // after a minute, and the test fails instead of waiting for ever.
    struct pollfd opened = {watch, POLLIN, 0};
    char events[4096];
    if (poll(&opened, 1, 60000) != 1 || read(watch, events, sizeof events) <= 0)
        _exit(5);
    usleep(30000);  // the tool is past its first look at the name by now
    if (rename(prog.c_str(), old.c_str()) != 0 || symlink(target.c_str(), prog.c_str()) != 0)
        _exit(6);
    _exit(0);
}

std::string attribute(const std::string &path, const char *name)
{
    char value[1024];
    ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("(none)") : std::string(value, (size_t)n);
}

}  // namespace

using Attack = TempDir;

// Root runs ATTACH and TRUNCATE on a program in alice's directory while she
// swaps the name for a link to a file only root may read, with the tool
// held (by strace) at the step after it checked the name, and again at the
// step before it renames. The root-only file is never touched.
TEST_F(Attack, ANameSwappedUnderRootChangesNothingOutsideTheDirectory)
{
    if (!runs_as_root_with("strace"))
        GTEST_SKIP() << "needs root and strace";
    chmod(dir.c_str(), 0755);
    const Bytes secret = "root only\n";
    write_file("a.de", "1,1:hallo\n");
    chmod("a.de", 0644);
    struct Hold {
        const char *where, *call, *inject;
        int runs;
    } holds[] = {
        // Right after the replacement's check of the name (its walk, which
        // calls no readlink for a name without links): the first signal mask
        // the run sets is the one that arms the temporary file's removal.
        {"after the check", "rt_sigprocmask", "rt_sigprocmask:delay_enter=150000:when=1", 25},
        {"before the rename", "fsync", "fsync:delay_enter=150000:when=1", 5},
    };
    int run = 0;
    for (const auto &hold : holds)
        for (const char *verb : {"attach", "truncate"}) {
            int taken = 0;
            for (int i = 0; i < hold.runs; i++, run++) {
                std::string home = dir + "/home" + std::to_string(run), target = dir + "/secret" + std::to_string(run);
                write_file(target, secret);
                chmod(target.c_str(), 0600);
                mkdir(home.c_str(), 0755);
                write_file(home + "/prog", container_file("alice's program", {{"DE", block({{1, "x"}})}}));
                chmod((home + "/prog").c_str(), 0755);
                ASSERT_EQ(chown(home.c_str(), alice, alice), 0);
                ASSERT_EQ(chown((home + "/prog").c_str(), alice, alice), 0);
                pid_t swapper = start_swap(home, target);
                ASSERT_GT(swapper, 0);
                std::vector<std::string> argv = {helper("strace"), "-o", "/dev/null", "-e", std::string("trace=") + hold.call, "-e",
                                                 std::string("inject=") + hold.inject, tool_path(), home + "/prog", verb};
                if (!strcmp(verb, "attach"))
                    argv.push_back("a.de");
                Outcome r = run_program(argv, {"ASAN_OPTIONS=detect_leaks=0"});
                int status;
                waitpid(swapper, &status, 0);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the swap did not happen; the tool ended with " << r.status << ": " << r.out;
                struct stat st;
                ASSERT_EQ(stat(target.c_str(), &st), 0);
                if (read_file(target) != secret || st.st_uid != 0 || (st.st_mode & 07777) != 0600)
                    taken++;
                EXPECT_EQ(temporary_files(home), std::vector<std::string>{});
                EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
                if (r.status == 1)
                    EXPECT_NE(r.out.find("was replaced while it was being changed; nothing changed"), std::string::npos)
                        << r.out;
                // Whatever was written stayed in alice's directory, with her program's owner.
                if (lstat((home + "/prog").c_str(), &st) == 0 && S_ISREG(st.st_mode))
                    EXPECT_EQ(st.st_uid, alice);
            }
            EXPECT_EQ(taken, 0) << verb << ", held " << hold.where << ": the root-only file was taken over in " << taken
                                << " of " << hold.runs << " runs";
        }
}

// ACLs, user attributes and file capabilities stay with the file ATTACH
// replaces; one the tool cannot set back stops it before anything changes,
// and so does a capability in place, which any write would drop.
TEST_F(Attack, WhatTheFileWasItStays)
{
    if (!runs_as_root_with("setcap") || helper("setfacl").empty())
        GTEST_SKIP() << "needs root, setcap and setfacl";
    chmod(dir.c_str(), 0755);
    write_file("a.de", "1,1:a\n");
    chmod("a.de", 0644);
    write_file("PROG", "host");
    chmod("PROG", 0750);
    ASSERT_EQ(system((helper("setfacl") + " -m u:1234:rwx PROG && " + helper("setcap") + " cap_net_bind_service+ep PROG").c_str()), 0);
    ASSERT_EQ(setxattr("PROG", "user.origin", "built here", 10, 0), 0);
    const std::string acl = attribute("PROG", "system.posix_acl_access"),
                      capability = attribute("PROG", "security.capability");
    struct stat before, after;
    ASSERT_EQ(stat("PROG", &before), 0);
    Outcome r = run_tool({"PROG", "attach", "a.de"});
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(stat("PROG", &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "replaced, not written in place";
    EXPECT_EQ(attribute("PROG", "system.posix_acl_access"), acl) << "the ACL, its mask included";
    EXPECT_EQ(attribute("PROG", "security.capability"), capability);
    EXPECT_EQ(attribute("PROG", "user.origin"), "built here");
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << "the group bits are the ACL's mask";

    // In place (a second hard link), a write would drop the capability.
    write_file("LINKED", "host");
    ASSERT_EQ(link("LINKED", "LINKED2"), 0);
    ASSERT_EQ(system((helper("setcap") + " cap_net_bind_service+ep LINKED").c_str()), 0);
    r = run_tool({"LINKED", "attach", "a.de"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "no MORVELC record found\nLINKED: can't keep security.capability; nothing changed\n");
    EXPECT_EQ(read_file("LINKED"), "host");
    EXPECT_EQ(attribute("LINKED", "security.capability"), capability);

    // Nobody may not set a capability: the replacement is given up.
    if (!can_drop_to_nobody())
        return;
    mkdir("open", 0777);
    chmod("open", 0777);
    write_file("open/prog", "host");
    chmod("open/prog", 0777);
    ASSERT_EQ(chown("open/prog", 65534, 65534), 0);
    ASSERT_EQ(system((helper("setcap") + " cap_net_bind_service+ep open/prog").c_str()), 0);
    r = run_unprivileged(dir, {"open/prog", "attach", "a.de"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "no MORVELC record found\na.de\nA.DE:1 messages, 10 byte\n"
                              "OPEN/PROG: can't keep security.capability; nothing changed\n");
    EXPECT_EQ(read_file("open/prog"), "host");
    EXPECT_EQ(attribute("open/prog", "security.capability"), capability);
    EXPECT_EQ(temporary_files(dir + "/open"), std::vector<std::string>{});
}

// DUMP's outputs: a link at the name is replaced, not written through; a
// pipe, a device or a directory there is left alone, with DUMP's own message.
TEST_F(Attack, DumpReplacesLinksAndLeavesWhatIsNoFile)
{
    write_file("PROG.EXE", container_file("host", {{"DE", block({{1, "d"}})}, {"FR", block({{1, "f"}})}}));
    write_file("elsewhere", "keep me");
    ASSERT_EQ(symlink("elsewhere", "PROG.DE"), 0);
    Outcome r = run_tool({"prog", "dump"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "PROG.DE : 1 messages\nPROG.FR : 1 messages\n");
    EXPECT_EQ(read_file("elsewhere"), "keep me");
    struct stat st;
    ASSERT_EQ(lstat("PROG.DE", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file("PROG.DE"), "0,1:d\r\n");

    // A new file's mode is 0666 less the umask; an old one's is kept.
    chmod("PROG.FR", 0640);
    ASSERT_EQ(unlink("PROG.DE"), 0);
    mode_t mask = umask(027);
    r = run_tool({"prog", "dump"});
    umask(mask);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(stat("PROG.DE", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_EQ(stat("PROG.FR", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(unlink("PROG.DE"), 0);
    ASSERT_EQ(mkfifo("PROG.DE", 0666), 0);
    r = run_tool({"prog", "dump"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "can't write resourcefile PROG.DE\n");
    ASSERT_EQ(lstat("PROG.DE", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
}

// The checker's header and the converter's -o output: links planted at any
// name beside the target are never followed, and /dev/null is written as it is.
TEST_F(Attack, OutputsAreMadeExclusivelyBesideTheirTarget)
{
    write_file("APP.EN", "0,1:hello\n");
    write_file("elsewhere", "keep me");
    for (const char *planted : {"app.h.new", "app.h.part", "app.pot.new", "app.pot.part"})
        ASSERT_EQ(symlink("elsewhere", planted), 0);
    Outcome r = run_program({checker_path(), "--header", "app.h", "--prefix", "APP", "APP.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_file("app.h").find("#define APP_0_1 NLS_HEADER_ID(0x0001, "), std::string::npos);
    r = run_program({MORVELC_PO_PATH, "-o", "app.pot", "template", "APP.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(read_file("app.pot").find("msgid \"hello\""), std::string::npos);
    EXPECT_EQ(read_file("elsewhere"), "keep me");
    r = run_program({MORVELC_PO_PATH, "-o", "/dev/null", "template", "APP.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
}

// Two links back to their own directory, d and D, at every level of a name:
// the case-blind search reaches each directory once a level, so the
// directories it lists grow with the depth, not with the 2^depth spellings.
// (Past 40 links in one path the system itself opens nothing: at 64 levels
// the name cannot be opened, and the search must say so as quickly.)
TEST_F(Attack, LinksThatLeadBackCostALinearSearch)
{
    if (helper("strace").empty())
        GTEST_SKIP() << "strace is not installed";
    mkdir("x", 0777);
    ASSERT_EQ(symlink(".", "x/d"), 0);
    ASSERT_EQ(symlink(".", "x/D"), 0);
    write_file("x/prog", container_file("host", {{"DE", block({{1, "d"}})}}));
    for (int depth : {18, 64}) {
        std::string name = "x/";
        for (int i = 0; i < depth; i++)
            name += "d/";
        name += "prog";
        // (LeakSanitizer, in a sanitizer build, cannot work under ptrace.)
        Outcome r = run_program({helper("strace"), "-o", "trace", "-e", "trace=openat", tool_path(), name, "info"},
                                {"ASAN_OPTIONS=detect_leaks=0"});
        std::string upper = name;
        for (char &c : upper)
            c = (char)toupper((unsigned char)c);
        if (depth < 40)
            EXPECT_EQ(r.out, banner + upper + ": 1 languages supported\nDE 10 byte\n");
        else
            EXPECT_EQ(r.out.rfind(banner + "can't open " + upper, 0), 0u) << r.out;
        std::string trace = read_file("trace");
        size_t listings = 0;
        for (size_t at = trace.find("O_DIRECTORY"); at != std::string::npos; at = trace.find("O_DIRECTORY", at + 1))
            listings++;
        printf("%d levels: %zu directories listed\n", depth, listings);
        EXPECT_LE(listings, 2u * depth + 8) << "the search must not try every spelling";
    }
}

// A running program that loads its catalogue again after ATTACH replaced
// its file reads the image it runs, not whatever the name holds now.
TEST_F(Attack, AReloadReadsTheRunningImage)
{
    write_file("prog", read_file(MORVELC_RELOAD_PATH));
    chmod("prog", 0755);
    write_file("first.de", "1,1:eins\n");
    write_file("second.de", "1,1:zwei\n");
    ASSERT_EQ(run_tool({"prog", "attach", "first.de"}).status, 0);
    int pid = start_program({dir + "/prog", "out", "go"}, {"LC_ALL=de"});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && read_file("out").find('\n') == std::string::npos; i++)
        usleep(10000);
    Outcome r = run_tool({"prog", "attach", "second.de"});
    EXPECT_EQ(r.status, 0) << r.out;
    write_file("go", "");
    int status;
    waitpid(pid, &status, 0);
    EXPECT_EQ(read_file("out"), "loaded DE: eins\nloaded DE: eins\n");
    // A new start sees the new file.
    write_file("go", "");
    EXPECT_EQ(run_program({dir + "/prog", "out", "go"}, {"LC_ALL=de"}).status, 0);
    EXPECT_EQ(read_file("out"), "loaded DE: zwei\nloaded DE: zwei\n");
}

// A directory that keeps every name (append-only): the file is changed in
// place, since a replacement could be neither renamed nor removed there.
TEST_F(Attack, AnAppendOnlyDirectoryIsChangedInPlace)
{
    if (geteuid() != 0 || helper("chattr").empty())
        GTEST_SKIP() << "needs root (CAP_LINUX_IMMUTABLE) and chattr";
    mkdir("kept", 0777);
    write_file("kept/prog", "host");
    write_file("a.de", "1,1:a\n");
    if (system((helper("chattr") + " +a kept 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system has no append-only attribute";
    Outcome r = run_tool({"kept/prog", "attach", "a.de"});
    Bytes after = read_file("kept/prog");
    std::vector<std::string> left = temporary_files(dir + "/kept");
    // DUMP's sources, made in a directory that keeps its names: written directly.
    Outcome dump = run_program({"/bin/sh", "-c", "cd kept && exec \"$0\" prog dump", tool_path()});
    Bytes dumped = read_file("kept/PROG.DE");
    std::vector<std::string> dump_left = temporary_files(dir + "/kept");
    EXPECT_EQ(system((helper("chattr") + " -a kept").c_str()), 0);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(after, container_file("host", {{"DE", block({{0x101, "a"}})}}));
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(dump.status, 0) << dump.out;
    EXPECT_EQ(dumped, "1,1:a\r\n");
    EXPECT_EQ(dump_left, std::vector<std::string>{});
}

// A name that holds terminal commands is shown with them escaped, as INFO
// shows a code: by the tool, the checker and the converter alike.
TEST_F(Attack, NamesNeverReachTheTerminalRaw)
{
    write_file("PROG", "host");
    const std::string evil = "a\x1b[2J\x07.de";
    write_file(evil, "1,1:a\n");
    Outcome r = run_tool({"PROG", "attach", evil});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + "no MORVELC record found\na\\x1B[2J\\x07.de\nA\\x1B[2J\\x07.DE:1 messages, 10 byte\n");
    r = run_tool({"PROG", "attach", "missing\x1b.de"});
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    write_file("APP.EN", "1,1:a\n");
    write_file("b\x1b[2J.de", "1,1:a\nno message\n");
    r = run_program({checker_path(), "APP.EN", "b\x1b[2J.de"});
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\\x1B[2J"), std::string::npos) << r.out;
    r = run_program({MORVELC_PO_PATH, "template", "no\x1b.en"});
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no\\x1B.en"), std::string::npos) << r.out;
}

// A name that holds a newline cannot forge a finding: each report is one
// line, the newline in the name written as \x0A, in the checker, the
// attacher and the converter alike.
TEST_F(Attack, ANameCannotForgeAFindingLine)
{
    write_file("APP.EN", "1,1:a\n");
    write_file("PROG", "host");
    const std::string forged = "x\nAPP.DE:1: error: forged\ny.de";
    write_file(forged, "1,1:a\nno message\n");
    for (const std::vector<std::string> &run :
         {std::vector<std::string>{checker_path(), "APP.EN", forged},
          {MORVELC_ATTACH_PATH, "--reference", "APP.EN", "-o", "OUT", "PROG", forged},
          {MORVELC_PO_PATH, "export", "APP.EN", forged}}) {
        Outcome r = run_program(run);
        EXPECT_NE(r.status, 0) << run[0];
        EXPECT_EQ(r.out.find("\nAPP.DE:1: error: forged"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.rfind("APP.DE:1: error: forged", 0), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("x\\x0AAPP.DE:1: error: forged\\x0Ay.de"), std::string::npos) << r.out;
    }
}
