// The executable is never lost: ATTACH and TRUNCATE replace it whole or not
// at all, under signals, size limits and a second run at the same time; the
// file named is the file changed; DUMP never writes into it; what ATTACH
// writes, TRUNCATE and DUMP accept.
#include "fixture.h"

#include <chrono>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string banner = "MORVELC 1.0\nhallo world\n";
const std::string no_record = "no MORVELC record found\n";

// count sources CAT.AA, CAT.AB, ... in dir/prefix, each of a few messages.
std::string make_sources(const std::string &directory, int count, unsigned seed)
{
    mkdir(directory.c_str(), 0777);
    std::mt19937 random(seed);
    for (int i = 0; i < count; i++) {
        char name[64];
        snprintf(name, sizeof name, "%s/CAT.%c%c", directory.c_str(), 'A' + i / 26, 'A' + i % 26);
        std::string text;
        for (int m = 0; m < 40; m++)
            text += "1," + std::to_string(m) + ":" + std::string(20 + random() % 200, (char)('a' + random() % 26)) + "\n";
        write_file(name, text);
    }
    return directory + "/CAT.??";
}

Bytes random_host(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes host(size, 0);
    for (auto &c : host)
        c = (char)random();
    return host;
}

struct stat stat_of(const std::string &path)
{
    struct stat st{};
    stat(path.c_str(), &st);
    return st;
}

int wait_for(int pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

using Safety = TempDir;

// An ATTACH of 100 languages over a catalogue of 26, stopped at seeded random
// moments: the file is always the old one or the new one, byte for byte, and
// a signal that can be caught leaves no temporary file.
TEST_F(Safety, InterruptedAttachLeavesTheOldFileOrTheNew)
{
    const Bytes host = random_host(4 << 20, 1);
    std::string old_pattern = make_sources("old", 26, 2), new_pattern = make_sources("new", 100, 3);
    write_file("PROG.EXE", host);
    ASSERT_EQ(run_tool({"prog", "attach", old_pattern}).status, 0);
    const Bytes old_file = read_file("PROG.EXE");
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(run_tool({"prog", "attach", new_pattern}).status, 0);
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    const Bytes new_file = read_file("PROG.EXE");
    ASSERT_NE(old_file, new_file);

    std::mt19937 random(20261223);
    int old_seen = 0, new_seen = 0;
    for (int signal_number : {SIGKILL, SIGTERM, SIGINT}) {
        for (int attempt = 0; attempt < 40; attempt++) {
            write_file("PROG.EXE", old_file);
            int pid = start_program({tool_path(), "prog", "attach", new_pattern});
            ASSERT_GT(pid, 0);
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (unsigned)(took * 5 / 4 + 1)));
            kill(pid, signal_number);
            wait_for(pid);
            Bytes now = read_file("PROG.EXE");
            ASSERT_TRUE(now == old_file || now == new_file)
                << "signal " << signal_number << ", attempt " << attempt << ": " << now.size() << " bytes";
            (now == old_file ? old_seen : new_seen)++;
            if (signal_number == SIGKILL)
                for (const auto &left : temporary_files(dir))
                    unlink(left.c_str());  // nothing can remove it after SIGKILL
            else
                ASSERT_EQ(temporary_files(dir), std::vector<std::string>{}) << "signal " << signal_number;
        }
    }
    printf("interrupted ATTACH: %d tries left the old file, %d the new one\n", old_seen, new_seen);
}

// Two runs at once end with the result of one of them, byte for byte.
TEST_F(Safety, TwoAttachesAtOnceEndWithOneOfTheirResults)
{
    const Bytes host = random_host(1 << 20, 4);
    std::string a = make_sources("a", 30, 5), b = make_sources("b", 30, 6);
    write_file("PROG.EXE", host);
    ASSERT_EQ(run_tool({"prog", "attach", a}).status, 0);
    const Bytes with_a = read_file("PROG.EXE");
    ASSERT_EQ(run_tool({"prog", "attach", b}).status, 0);
    const Bytes with_b = read_file("PROG.EXE");
    for (int run = 0; run < 30; run++) {
        write_file("PROG.EXE", host);
        int first = start_program({tool_path(), "prog", "attach", a});
        int second = start_program({tool_path(), "prog", "attach", b});
        int first_status = wait_for(first), second_status = wait_for(second);
        EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
        EXPECT_TRUE(WIFEXITED(second_status) && WEXITSTATUS(second_status) == 0);
        Bytes now = read_file("PROG.EXE");
        ASSERT_TRUE(now == with_a || now == with_b) << "run " << run;
        ASSERT_EQ(run_tool({"prog", "truncate"}).out, banner) << "run " << run;
        ASSERT_EQ(read_file("PROG.EXE"), host);
    }
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
}

// A file size limit as a shell sets it, SIGXFSZ at its default: an ordinary
// write error, the file as it was, no temporary file.
TEST_F(Safety, SizeLimitIsAWriteError)
{
    write_file("PROG.EXE", container_file(Bytes(600, 'h'), {{"DE", block({{1, "old"}})}}));
    const Bytes before = read_file("PROG.EXE");
    write_file("a.en", "1,1:" + std::string(240, 'a') + "\n1,2:" + std::string(240, 'b') + "\n");
    Outcome r = run_program({"/bin/sh", "-c", "ulimit -f 2; exec \"$@\"", "sh", tool_path(), "prog", "attach", "a.en"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + "a.en\nA.EN:can't write PROG.EXE because<File too large>\n");
    EXPECT_EQ(read_file("PROG.EXE"), before);
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
    // The host alone is over the limit: the copy fails before any source.
    write_file("BIG.EXE", Bytes(3000, 'h'));
    r = run_program({"/bin/sh", "-c", "ulimit -f 2; exec \"$@\"", "sh", tool_path(), "big", "attach", "a.en"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, banner + no_record + "can't write BIG.EXE because<File too large>\n");
    EXPECT_EQ(read_file("BIG.EXE"), Bytes(3000, 'h'));
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
}

// Output into a closed pipe ends the run by SIGPIPE: the file is whole, and
// the temporary file is gone.
TEST_F(Safety, RunIntoAClosedPipe)
{
    std::string pattern = make_sources("src", 100, 7);
    write_file("PROG.EXE", random_host(1 << 20, 8));
    const Bytes before = read_file("PROG.EXE");
    ASSERT_EQ(run_tool({"prog", "attach", pattern}).status, 0);
    const Bytes after = read_file("PROG.EXE");
    for (int run = 0; run < 10; run++) {
        write_file("PROG.EXE", before);
        Outcome r = run_program({"/bin/sh", "-c", "\"$@\" | head -1", "sh", tool_path(), "prog", "attach", pattern});
        EXPECT_EQ(r.out, "MORVELC 1.0\n");
        Bytes now = read_file("PROG.EXE");
        ASSERT_TRUE(now == before || now == after) << "run " << run;
        ASSERT_EQ(temporary_files(dir), std::vector<std::string>{}) << "run " << run;
    }
}

// DUMP makes exactly the names it forms: prog.sh is not PROG.SH, and a name
// that is the executable itself is skipped, whatever the case or a link says.
TEST_F(Safety, DumpNeverWritesIntoTheExecutable)
{
    write_file("prog.sh", "#!/bin/sh\necho hi\n");
    write_file("x.sh", "1,1:dumped\n");
    ASSERT_EQ(run_tool({"prog.sh", "attach", "x.sh"}).status, 0);
    const Bytes attached = read_file("prog.sh");
    Outcome r = run_tool({"prog.sh", "dump"});
    EXPECT_EQ(r.out, banner + "PROG.SH : 1 messages\n");
    EXPECT_EQ(read_file("prog.sh"), attached);
    EXPECT_EQ(read_file("PROG.SH"), "1,1:dumped\r\n");

    unlink("PROG.SH");
    rename("prog.sh", "PROG.SH");
    r = run_tool({"PROG.SH", "dump"});
    EXPECT_EQ(r.out, banner + "language 1: PROG.SH is the executable itself, skipped\n");
    EXPECT_EQ(read_file("PROG.SH"), attached);

    mkdir("elsewhere", 0777);
    rename("PROG.SH", "elsewhere/prog.sh");
    ASSERT_EQ(symlink("elsewhere/prog.sh", "PROG.SH"), 0);
    r = run_tool({"elsewhere/prog.sh", "dump"});
    EXPECT_EQ(r.out, banner + "language 1: PROG.SH is the executable itself, skipped\n");
    EXPECT_EQ(read_file("elsewhere/prog.sh"), attached);
}

// The spelling typed is the file changed; several spellings of one name and
// none typed is a refusal; a directory that may be entered but not listed
// does not hide a file named exactly.
TEST_F(Safety, TheNameGivenIsTheFileChanged)
{
    mkdir("sub", 0777);
    mkdir("SUB", 0777);
    const Bytes catalogue = container_file("host", {{"DE", block({{1, "x"}})}});
    write_file("sub/tool", catalogue);
    write_file("SUB/tool", catalogue);
    Outcome r = run_tool({"sub/tool", "truncate"});
    EXPECT_EQ(r.out, banner);
    EXPECT_EQ(read_file("sub/tool"), "host");
    EXPECT_EQ(read_file("SUB/tool"), catalogue);

    write_file("prog", "little");
    write_file("Prog", "big");
    write_file("a.de", "1,1:a\n");
    r = run_tool({"prog", "attach", "a.de"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("prog"), container_file("little", {{"DE", block({{0x101, "a"}})}}));
    EXPECT_EQ(read_file("Prog"), "big");

    r = run_tool({"pROG", "truncate"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out == banner + "PROG is ambiguous: Prog and prog both match it; give the name as it is spelled\n" ||
                r.out == banner + "PROG is ambiguous: prog and Prog both match it; give the name as it is spelled\n")
        << r.out;
    EXPECT_EQ(read_file("Prog"), "big");

    // Sources by the same rule: a.de is not A.DE.
    write_file("A.DE", "1,1:upper\n");
    write_file("b.exe", "b");
    r = run_tool({"b", "attach", "a.de"});
    EXPECT_EQ(r.out, banner + no_record + "a.de\nA.DE:1 messages, 10 byte\n");
    EXPECT_EQ(read_file("b.exe"), container_file("b", {{"DE", block({{0x101, "a"}})}}));
    write_file("m.de", "1,1:m\n");
    write_file("m.De", "1,1:m\n");
    write_file("C.EXE", "c");
    r = run_tool({"c", "attach", "M.dE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("M.dE is ambiguous: "), std::string::npos) << r.out;
    EXPECT_EQ(read_file("C.EXE"), "c");

    if (!can_drop_to_nobody())
        GTEST_SKIP() << "cannot run as nobody";
    chmod(dir.c_str(), 0755);
    mkdir("hidden", 0711);
    chmod("hidden", 0711);
    write_file("hidden/prog", catalogue);
    chmod("hidden/prog", 0666);
    r = run_unprivileged(dir, {"hidden/prog", "info"});
    EXPECT_EQ(r.out, banner + "HIDDEN/PROG: 1 languages supported\nDE 10 byte\n");
    // A folder that may not be entered: the reason is that, not a missing file.
    mkdir("locked", 0700);
    write_file("locked/prog", catalogue);
    chmod("locked", 0);
    r = run_unprivileged(dir, {"locked/prog", "info"});
    chmod("locked", 0700);
    EXPECT_EQ(r.out, banner + "can't open LOCKED/PROG.EXE because<Permission denied>\n");
}

// Positions are signed 32-bit: a host of 2 GiB or more is refused, unchanged.
TEST_F(Safety, HostsOfTwoGigabytesAndMoreAreRefused)
{
    write_file("a.de", "1,1:a\n");
    for (int64_t size : {(int64_t)1 << 31, ((int64_t)1 << 32) + 100}) {
        SCOPED_TRACE(size);
        write_file("BIG.EXE", "");
        ASSERT_EQ(truncate("BIG.EXE", size), 0);
        Outcome r = run_tool({"big", "attach", "a.de"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + no_record +
                             "BIG.EXE: the catalogue would end beyond 2 GiB, where its positions cannot reach: nothing attached\n");
        EXPECT_EQ(stat_of("BIG.EXE").st_size, size);
        EXPECT_EQ(run_tool({"big", "info"}).out, banner + no_record);
        EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
    }
    unlink("BIG.EXE");
}

// A code ATTACH would write and TRUNCATE refuse is refused by ATTACH; DUMP
// and TRUNCATE take what ATTACH wrote; INFO shows a crafted code's control
// bytes escaped; a source that is the executable, a pipe or a device is
// never read.
TEST_F(Safety, WhatAttachWritesTheOtherVerbsAccept)
{
    write_file("X.\tA", "1,1:tab\n");
    write_file("Y.D ", "1,1:blank\n");
    write_file("Z.\x8E\x99", "1,1:code page\n");
    write_file("PROG.EXE", "host");
    Outcome r = run_tool({"prog", "attach", "X.\tA", "Y.D ", "Z.\x8E\x99"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + no_record + "X.\\x09A\nX.\\x09A:code 0x09 0x41 can't be part of a file name, skipped\n" +
                         "Y.D \nY.D :code 0x44 0x20 can't be part of a file name, skipped\n" +
                         "Z.\x8E\x99\nZ.\x8E\x99:1 messages, 18 byte\n");
    r = run_tool({"prog", "dump"});
    EXPECT_EQ(r.out, banner + "PROG.\x8E\x99 : 1 messages\n");
    EXPECT_EQ(run_tool({"prog", "truncate"}).out, banner);
    EXPECT_EQ(read_file("PROG.EXE"), "host");

    write_file("ODD.EXE", container_file("h", {{"\x1b[", block({})}, {"A\x7f", block({})}}));
    EXPECT_EQ(run_tool({"odd", "info"}).out, banner + "ODD.EXE: 2 languages supported\n\\x1B[ 4 byte\nA\\x7F 4 byte\n");

    // The pattern matches the executable itself, a pipe and a device.
    mkdir("p", 0777);
    ASSERT_EQ(chdir("p"), 0);
    write_file("prog.de", "host");
    write_file("PROG.FR", "1,1:fr\n");
    ASSERT_EQ(mkfifo("PIPE.DE", 0666), 0);
    ASSERT_EQ(symlink("/dev/zero", "ZERO.DE"), 0);
    r = run_program({helper("timeout"), "20", tool_path(), "prog.de", "attach", "PROG.*", "PIPE.DE", "ZERO.DE"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + no_record + "PROG.*\nPROG.DE:this is the executable itself, skipped\n" +
                         "PROG.FR:1 messages, 11 byte\nPIPE.DE\nPIPE.DE:can't open PIPE.DE\n0 messages, 0 byte\n" +
                         "ZERO.DE\nZERO.DE:can't open ZERO.DE\n0 messages, 0 byte\n");
}

// A program started with no argument at all.
TEST_F(Safety, EmptyArgumentList)
{
    std::vector<char *> argv = {nullptr}, envp = {nullptr};
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    int pid = fork();
    if (pid == 0) {
        dup2(pipe_fds[1], 1);
        execve(tool_path().c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, (size_t)n);
    close(pipe_fds[0]);
    int status = wait_for(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(out.substr(0, banner.size()), banner);
}

// How the file is replaced: links followed, mode bits kept, hard links and
// a directory that may not be written changed in place, a read-only file
// still refused.
TEST_F(Safety, ReplacementKeepsWhatTheFileWas)
{
    write_file("a.de", "1,1:a\n");
    const Bytes attached = container_file("host", {{"DE", block({{0x101, "a"}})}});

    mkdir("real", 0777);
    write_file("real/prog", "host");
    chmod("real/prog", 04751);
    ASSERT_EQ(symlink("real/prog", "link"), 0);
    ASSERT_EQ(run_tool({"link", "attach", "a.de"}).status, 0);
    struct stat st;
    ASSERT_EQ(lstat("link", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
    EXPECT_EQ(read_file("real/prog"), attached);
    EXPECT_EQ(stat_of("real/prog").st_mode & 07777, 04751u) << "mode and setuid kept where the owner is kept";
    EXPECT_EQ(temporary_files("real"), std::vector<std::string>{});
    EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});

    write_file("one", "host");
    ASSERT_EQ(link("one", "two"), 0);
    ino_t inode = stat_of("one").st_ino;
    ASSERT_EQ(run_tool({"one", "attach", "a.de"}).status, 0);
    EXPECT_EQ(read_file("two"), attached) << "hard links see the change";
    EXPECT_EQ(stat_of("one").st_ino, inode);

    if (!can_drop_to_nobody())
        GTEST_SKIP() << "cannot run as nobody";
    if (geteuid() == 0) {
        chmod(dir.c_str(), 0755);
        // A file nobody may write but not own, in a directory nobody may write:
        // replaced, and without the setuid bit it could not keep with its owner.
        mkdir("open", 0777);
        chmod("open", 0777);
        write_file("open/prog", "host");
        chmod("open/prog", 04777);
        Outcome r = run_unprivileged(dir, {"open/prog", "attach", "a.de"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file("open/prog"), attached);
        EXPECT_EQ(stat_of("open/prog").st_mode & 07777, 0777u);

        // A directory nobody may not write: changed in place.
        mkdir("shut", 0755);
        write_file("shut/prog", "host");
        chmod("shut/prog", 0666);
        inode = stat_of("shut/prog").st_ino;
        r = run_unprivileged(dir, {"shut/prog", "attach", "a.de"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(read_file("shut/prog"), attached);
        EXPECT_EQ(stat_of("shut/prog").st_ino, inode);

        // A read-only file in a directory nobody may write is still refused.
        write_file("open/ro", "host");
        chmod("open/ro", 0444);
        r = run_unprivileged(dir, {"open/ro", "attach", "a.de"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, banner + "can't open OPEN/RO because<Permission denied>\n"
                                  "executable file <OPEN/RO> can't be opened. because <Permission denied>\n");
        EXPECT_EQ(read_file("open/ro"), "host");
    }
}
