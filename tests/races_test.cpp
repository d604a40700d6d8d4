// A name swapped while a tool runs as root: a second user, who owns a
// sticky directory anyone may write, exchanges the file the tool was given
// with a link to root's file (renameat2 RENAME_EXCHANGE). The swap is made
// at a fixed point, not when a race happens to be won: strace holds the tool
// at one system call on that name (found by a run traced without it) while
// the swap is made. Whatever the tool had checked, what it then opens is
// what it checked, or it stops, saying the file was replaced; root's file
// stays as it was.
#include "fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const uid_t mallory = 4243;  // the second user, who owns the shared directory
const std::string precious = "# root's own file, with a second hard link\n";

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Runs what in a child process as mallory: whether it returned true.
bool as_mallory(const std::function<bool()> &what)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(mallory) != 0 || setuid(mallory) != 0)
            _exit(2);
        _exit(what() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// argv under strace, its calls of syscall traced into the file trace; with
// at, the at-th call held for three seconds before the system runs it.
std::vector<std::string> traced(const std::vector<std::string> &argv, const std::string &syscall, unsigned at)
{
    std::vector<std::string> run = {helper("strace"), "-o", "trace", "-y", "-e", "trace=" + syscall};
    if (at) {
        run.push_back("-e");
        run.push_back("inject=" + syscall + ":delay_enter=3000000:when=" + std::to_string(at));
    }
    run.insert(run.end(), argv.begin(), argv.end());
    return run;
}

// The lines of the trace that are calls of syscall.
std::vector<std::string> calls(const std::string &syscall)
{
    std::vector<std::string> lines;
    const std::string trace = file_exists("trace") ? read_file("trace") : "";
    for (size_t at = 0; at < trace.size();) {
        size_t end = trace.find('\n', at);
        if (end == std::string::npos)
            break;  // a line not written whole yet
        if (trace.compare(at, syscall.size() + 1, syscall + "(") == 0)
            lines.push_back(trace.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// The number (from 1) of the nth call in the trace on the name last whose
// line holds flag (nth 0: the last such); 0 for none.
unsigned call_number(const std::string &syscall, const std::string &last, const std::string &flag, unsigned nth)
{
    const std::vector<std::string> lines = calls(syscall);
    unsigned found = 0;
    for (size_t i = 0; i < lines.size(); i++)
        if ((contains(lines[i], "/" + last + "\"") || contains(lines[i], "\"" + last + "\"")) &&
            contains(lines[i], flag)) {
            found = (unsigned)i + 1;
            if (nth && --nth == 0)
                break;
        }
    return nth > 1 ? 0 : found;
}

struct Race {
    const char *what;
    std::vector<std::string> argv;
    const char *name;              // the name in D the tool is given
    bool fifo;                     // mallory's FIFO there, else mallory's program
    const char *syscall, *flag;    // the call on it the tool is held at
    unsigned nth;                  // (the nth such; 0: the last)
    const char *said;              // what the tool says of the swap
};

class Races : public TempDir {
protected:
    // D/name as mallory leaves it, and D/swap, mallory's link to root's file.
    void plant(const Race &race)
    {
        const std::string name = std::string("D/") + race.name, target = dir + "/private/file";
        unlink(name.c_str());
        unlink("D/swap");
        ASSERT_TRUE(as_mallory([&] {
            if (race.fifo)
                return mkfifo(name.c_str(), 0666) == 0 && symlink(target.c_str(), "D/swap") == 0;
            FILE *f = fopen(name.c_str(), "w");
            return f && fputs("host bytes", f) >= 0 && fclose(f) == 0 && chmod(name.c_str(), 0755) == 0 &&
                   symlink(target.c_str(), "D/swap") == 0;
        }));
    }
    // A reader of the FIFO while done is false, so that a writer's open of it returns.
    std::thread drain(const Race &race, const std::atomic<bool> &done)
    {
        if (!race.fifo)
            return std::thread();
        const std::string name = std::string("D/") + race.name;
        int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK);
        return std::thread([fd, &done] {
            char buffer[4096];
            while (fd >= 0 && !done)
                if (read(fd, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (fd >= 0)
                close(fd);
        });
    }
};

}  // namespace

// The program ATTACH and morvelc-attach change in place, and the FIFO a
// writer's output names, exchanged for a link to root's file of two hard
// links while the tool is held: at the open of the file it checked, and at
// the look at the output's name that follows the walk.
TEST_F(Races, WhatTheWalkCheckedIsWhatIsOpened)
{
    if (geteuid() != 0 || helper("strace").empty())
        GTEST_SKIP() << "needs root and strace: another user's swap, made while the tool is held";
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(mkdir("D", 0777), 0);
    ASSERT_EQ(chown("D", mallory, mallory), 0);
    ASSERT_EQ(chmod("D", 01777), 0);
    ASSERT_EQ(mkdir("private", 0755), 0);
    write_file("private/file", precious);
    ASSERT_EQ(link("private/file", "private/second"), 0);
    write_file("REF.EN", "1,1:hello\n");
    write_file("PROG.DE", "1,1:hallo\n");
    write_file("prog", "host bytes");
    const std::string po = po_path(), check = checker_path(), attach = MORVELC_ATTACH_PATH;
    const Race races[] = {
        {"ATTACH", {tool_path(), "D/PROG.EXE", "ATTACH", "PROG.DE"}, "PROG.EXE", false, "openat", "O_RDWR", 1,
         "D/PROG.EXE was replaced while it was being changed; nothing changed"},
        {"morvelc-attach in place", {attach, "--reference", "REF.EN", "D/PROG.EXE", "PROG.DE"}, "PROG.EXE", false,
         "openat", "O_RDWR", 1, "D/PROG.EXE: error: was replaced while it was being changed; nothing changed"},
        {"template -o, at the FIFO's open", {po, "template", "-o", "D/out", "REF.EN"}, "out", true, "openat",
         "O_WRONLY", 1, "D/out: error: was replaced while it was being written; nothing changed"},
        {"check --header, at the FIFO's open", {check, "--header", "D/out", "--prefix", "P", "REF.EN", "PROG.DE"},
         "out", true, "openat", "O_WRONLY", 1, "D/out: error: was replaced while it was being written; nothing changed"},
        {"morvelc-attach -o, at the FIFO's open", {attach, "--reference", "REF.EN", "-o", "D/out", "prog", "PROG.DE"},
         "out", true, "openat", "O_WRONLY", 1, "D/out: error: was replaced while it was being changed; nothing changed"},
        {"morvelc-attach -o, after the walk", {attach, "--reference", "REF.EN", "-o", "D/out", "prog", "PROG.DE"},
         "out", true, "newfstatat", "AT_SYMLINK_NOFOLLOW", 0,
         "D/out: error: was replaced while it was being changed; nothing changed"},
        {"template -o, after the walk", {po, "template", "-o", "D/out", "REF.EN"}, "out", true, "newfstatat",
         "AT_SYMLINK_NOFOLLOW", 0, "D/out: error: was replaced while it was being written; nothing changed"},
    };
    for (const Race &race : races) {
        SCOPED_TRACE(race.what);
        // Where the tool is held: counted on a run without the swap.
        plant(race);
        unlink("trace");
        std::atomic<bool> done{false};
        std::thread reader = drain(race, done);
        Outcome plain = run_program(traced(race.argv, race.syscall, 0));
        done = true;
        if (reader.joinable())
            reader.join();
        const unsigned at = call_number(race.syscall, race.name, race.flag, race.nth);
        ASSERT_GT(at, 0u) << plain.out << read_file("trace");
        plant(race);
        unlink("trace");
        done = false;
        reader = drain(race, done);
        Outcome held;
        std::thread run([&] { held = run_program(traced(race.argv, race.syscall, at)); });
        // Held once the calls before it are traced; the swap is made while it waits.
        for (int waited = 0; calls(race.syscall).size() + 1 < at && waited < 500; waited++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string name = std::string("D/") + race.name;
        EXPECT_TRUE(as_mallory([&] { return renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, "D/swap", RENAME_EXCHANGE) == 0; }));
        run.join();
        done = true;
        if (reader.joinable())
            reader.join();
        EXPECT_EQ(read_file("private/file"), precious);
        struct stat st;
        ASSERT_EQ(lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link mallory put there stays a link";
        EXPECT_EQ(held.status, 1) << held.out;
        EXPECT_TRUE(contains(held.out, race.said)) << held.out;
    }
}
