// Faults injected into the system calls themselves (strace -e inject): every
// read, write, seek, flush, change of owner or mode, cut, rename, copy and
// close that ATTACH, TRUNCATE and DUMP make, by replacement and in place,
// failed in turn, one at a time. Whatever fails, the executable and every
// source DUMP writes end as they were or as a run without the fault leaves
// them, byte for byte, no temporary file stays, and a failure the tool was
// told of ends the run with status 1 and the system's words.
#include "fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

bool have_strace() { return !helper("strace").empty(); }

// A run of the tool in directory under strace: the faults given by inject
// (strace's -e inject= value), traced calls in trace, limited to the path
// when it is not empty. The trace is left in directory/trace.
// With program given, that program runs instead of the tool; with a
// standard output file, the program's standard output goes to it.
Outcome run_traced(const std::string &directory, const std::string &trace, const std::string &inject,
                   const std::vector<std::string> &args, const std::string &path = "", const std::string &program = "",
                   const std::string &standard_output = "")
{
    std::string script = standard_output.empty() ? "cd \"$0\" && exec \"$@\""
                                                 : "cd \"$0\" && exec \"$@\" >" + standard_output;
    std::vector<std::string> argv = {"/bin/sh", "-c", script, directory, helper("strace"), "-o",
                                     "trace", "-y", "-e", "trace=" + trace, "-e", "inject=" + inject};
    if (!path.empty()) {
        argv.push_back("-P");
        argv.push_back(path);
    }
    argv.push_back(program.empty() ? tool_path() : program);
    argv.insert(argv.end(), args.begin(), args.end());
    // LeakSanitizer, in a sanitizer build, cannot work under ptrace.
    return run_program(argv, {"ASAN_OPTIONS=detect_leaks=0"});
}

Outcome run_in(const std::string &directory, const std::vector<std::string> &args, const std::string &program = "",
               const std::string &standard_output = "")
{
    std::string script = standard_output.empty() ? "cd \"$0\" && exec \"$@\""
                                                 : "cd \"$0\" && exec \"$@\" >" + standard_output;
    std::vector<std::string> argv = {"/bin/sh", "-c", script, directory, program.empty() ? tool_path() : program};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// The traced line of the call that failed by injection, or "".
std::string injected_call(const std::string &trace_file)
{
    std::string trace = read_file(trace_file), line;
    size_t at = trace.find("(INJECTED)");
    if (at == std::string::npos)
        return "";
    size_t start = trace.rfind('\n', at);
    return trace.substr(start == std::string::npos ? 0 : start + 1, at - (start == std::string::npos ? 0 : start + 1));
}

using Files = std::map<std::string, Bytes>;

// The regular files of a directory, the trace left out.
Files files_in(const std::string &directory)
{
    Files files;
    for (const auto &entry : std::filesystem::directory_iterator(directory)) {
        std::string name = entry.path().filename().string();
        if (name != "trace" && entry.is_regular_file())
            files[name] = read_file(entry.path().string());
    }
    return files;
}

struct Scenario {
    const char *what;
    std::function<void(const std::string &)> setup;  // fills a fresh directory
    std::vector<std::string> args;
    std::string program;          // the tool when empty
    std::string standard_output;  // a file of the directory that takes the standard output, or none
};

struct Injection {
    std::string call, error;
    int when;
};

const char *const calls[] = {"read",   "pread64",   "write",  "pwrite64", "lseek",           "fsync", "fchown",
                             "fchmod", "ftruncate", "rename", "renameat", "copy_file_range", "close"};

bool is_write(const std::string &call) { return call == "write" || call == "pwrite64" || call == "copy_file_range"; }

// Sources of about 20 KB each, so that reading and writing them takes more
// than one call.
void big_source(const std::string &path, char letter)
{
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "1," + std::to_string(i) + ":" + std::string(90, (char)(letter + i % 3)) + "\n";
    write_file(path, text);
}

Bytes old_catalogue(size_t messages)
{
    std::vector<std::pair<unsigned, std::string>> texts;
    for (unsigned i = 0; i < messages; i++)
        texts.push_back({0x100 + i % 256, std::string(200, (char)('k' + i % 5))});
    return container_file(Bytes(3000, 'h'), {{"DE", block(texts)}, {"FR", block({{1, "fr"}, {2, "deux"}})}});
}

// Every fault of faults (a call and its error) at every place each
// scenario's run reaches, in parallel: the files end as they were or as a
// clean run leaves them, no temporary file stays, and a failure the program
// was told of ends the run with status 1 and the system's words.
void inject_everywhere(const std::string &dir, const std::vector<Scenario> &scenarios,
                       const std::vector<std::pair<std::string, std::string>> &injections)
{
    const std::string tool = tool_path();
    int total = 0;
    std::mutex lock;
    std::vector<std::string> faults;  // what went wrong, for the report
    int slot = 0;

    for (const auto &scenario : scenarios) {
        // What the files are before, and after a run without faults.
        std::string clean = dir + "/clean" + std::to_string(slot++);
        mkdir(clean.c_str(), 0777);
        scenario.setup(clean);
        const Files before = files_in(clean);
        Outcome ok = run_in(clean, scenario.args, scenario.program, scenario.standard_output);
        ASSERT_EQ(ok.status, 0) << scenario.what << ": " << ok.out;
        const Files after = files_in(clean);
        ASSERT_NE(before, after) << scenario.what;

        // Every call, every error, at every place the run reaches, in parallel.
        std::vector<Injection> work;
        for (const auto &[call, error] : injections)
            work.push_back({call, error, 1});
        std::mutex work_lock;
        std::atomic<int> runs{0}, failures_seen{0};
        auto worker = [&](int id) {
            for (;;) {
                Injection next;
                {
                    std::lock_guard<std::mutex> guard(work_lock);
                    if (work.empty())
                        return;
                    next = work.back();
                    work.pop_back();
                }
                std::string d = dir + "/run" + std::to_string(id) + "-" + std::to_string(slot) + "-" + next.call +
                                next.error + std::to_string(next.when);
                mkdir(d.c_str(), 0777);
                scenario.setup(d);
                Outcome r = run_traced(d, next.call,
                                       next.call + ":error=" + next.error + ":when=" + std::to_string(next.when),
                                       scenario.args, "", scenario.program, scenario.standard_output);
                std::string hit = injected_call(d + "/trace");
                if (hit.empty()) {
                    std::filesystem::remove_all(d);
                    continue;  // the run makes fewer such calls: this call is done
                }
                runs++;
                {
                    std::lock_guard<std::mutex> guard(work_lock);
                    work.push_back({next.call, next.error, next.when + 1});
                }
                Files now = files_in(d);
                std::string problem;
                // The loader's reads and the tool's own catalogue are not the run's
                // files; a close of a file that was only read loses nothing.
                bool loader = hit.find("</usr/lib") != std::string::npos || hit.find("</lib") != std::string::npos ||
                              hit.find("</etc/") != std::string::npos || hit.find("</proc/") != std::string::npos;
                bool own = hit.find("<" + tool + ">") != std::string::npos ||
                           (!scenario.program.empty() && hit.find("<" + scenario.program + ">") != std::string::npos);
                // A report that could not be written to the test's pipe says nothing;
                // an interrupted write is written again.
                bool report = !scenario.program.empty() && hit.find("<pipe:") != std::string::npos;
                bool told = !loader && !own && !report && next.call != "close" && next.error != "EINTR";
                for (const auto &[name, bytes] : now) {
                    if (name.find(".morvelc-") != std::string::npos)
                        problem += "temporary file " + name + " left; ";
                    else if (name == scenario.standard_output && r.status != 0)
                        ;  // what a failed standard output took: the status says it is not whole
                    else if (before.count(name) && bytes == before.at(name))
                        ;
                    else if (after.count(name) && bytes == after.at(name))
                        ;
                    else
                        problem += name + " is neither as it was nor as a clean run leaves it; ";
                }
                for (const auto &[name, bytes] : before)
                    if (!now.count(name) && !after.count(name))
                        problem += name + " is gone; ";
                if (r.status == 0 && now != after)
                    problem += "status 0, but the files are not as a clean run leaves them; ";
                if (told && r.status != 1)
                    problem += "status " + std::to_string(r.status) + " after a failure the tool saw; ";
                if (told && r.out.find(next.error == "EIO" ? "Input/output error" : "No space left on device") ==
                                std::string::npos)
                    problem += "the system's words are not in the output; ";
                if (r.status == 1)
                    failures_seen++;
                if (!problem.empty()) {
                    std::lock_guard<std::mutex> guard(lock);
                    faults.push_back(std::string(scenario.what) + ", " + next.call + " " + next.error +
                                     " when=" + std::to_string(next.when) + " [" + hit + "]: " + problem + "\n" + r.out);
                } else {
                    std::filesystem::remove_all(d);
                }
            }
        };
        std::vector<std::thread> threads;
        unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; i++)
            threads.emplace_back(worker, (int)i);
        for (auto &t : threads)
            t.join();
        printf("%s: %d faults injected, %d runs ended with status 1\n", scenario.what, runs.load(), failures_seen.load());
        EXPECT_GT(failures_seen.load(), 0) << scenario.what << ": no fault reached the program";
        total += runs.load();
    }
    printf("fault injection: %d runs in all\n", total);
    for (const auto &f : faults)
        ADD_FAILURE() << f;
}

}  // namespace

using Injected = TempDir;

// Single faults at every call the run reaches, for each verb and way of changing the file.
TEST_F(Injected, EveryFailedCallLeavesTheOldFileOrTheNew)
{
    if (!have_strace())
        GTEST_SKIP() << "strace is not installed";
    const std::vector<Scenario> scenarios = {
        {"ATTACH by replacement over a container",
         [](const std::string &d) {
             write_file(d + "/PROG.EXE", old_catalogue(20));
             big_source(d + "/a.de", 'a');
             big_source(d + "/b.fr", 'p');
         },
         {"prog", "attach", "a.de", "b.fr"}},
        {"ATTACH in place over a large container",
         [](const std::string &d) {
             write_file(d + "/PROG.EXE", old_catalogue(200));
             link((d + "/PROG.EXE").c_str(), (d + "/OTHER").c_str());
             big_source(d + "/a.de", 'a');
             big_source(d + "/b.fr", 'p');
         },
         {"prog", "attach", "a.de", "b.fr"}},
        {"ATTACH in place to a bare host",
         [](const std::string &d) {
             write_file(d + "/PROG.EXE", Bytes(5000, 'h'));
             link((d + "/PROG.EXE").c_str(), (d + "/OTHER").c_str());
             big_source(d + "/a.de", 'a');
         },
         {"prog", "attach", "a.de"}},
        {"TRUNCATE by replacement", [](const std::string &d) { write_file(d + "/PROG.EXE", old_catalogue(200)); },
         {"prog", "truncate"}},
        {"TRUNCATE in place",
         [](const std::string &d) {
             write_file(d + "/PROG.EXE", old_catalogue(200));
             link((d + "/PROG.EXE").c_str(), (d + "/OTHER").c_str());
         },
         {"prog", "truncate"}},
        {"DUMP over the sources it wrote before",
         [](const std::string &d) {
             write_file(d + "/PROG.EXE", old_catalogue(200));
             write_file(d + "/PROG.DE", "1,1:the translator's own text\n");
             write_file(d + "/PROG.FR", "1,1:le texte\n");
         },
         {"prog", "dump"}},
    };
    std::vector<std::pair<std::string, std::string>> faults;
    for (const char *call : calls)
        for (const char *error : {"EIO", "ENOSPC"})
            if (std::string(error) == "EIO" || is_write(call))
                faults.push_back({call, error});
    inject_everywhere(dir, scenarios, faults);
}

// A reference of 200 messages and its translation, about 20 KB each; a PO
// file of the same translation.
void reference_and_translation(const std::string &d)
{
    std::string reference, translation, po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (int i = 0; i < 200; i++) {
        std::string n = std::to_string(i), tail = std::string(80, (char)('a' + i % 20));
        reference += "1," + n + ":%d files " + tail + "\n";
        translation += "1," + n + ":%d Dateien " + tail + "\n";
        po += "\nmsgctxt \"1," + n + "\"\nmsgid \"%d files " + tail + "\"\nmsgstr \"%d Dateien " + tail + "\"\n";
    }
    write_file(d + "/REF.EN", reference);
    write_file(d + "/T.DE", translation);
    write_file(d + "/de.po", po);
    // The PO header's dates are the sources' times: the same in every run.
    for (const char *name : {"/REF.EN", "/T.DE", "/de.po"}) {
        struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
        utimensat(AT_FDCWD, (d + name).c_str(), times, 0);
    }
}

// A template that has gained a msgid since its reference and ids file were
// made: a run changes both.
void reference_from_template(const std::string &d)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
    std::string pot = header;
    for (int i = 0; i < 120; i++)
        pot += "msgid \"message " + std::to_string(i) + " " + std::string(80, (char)('a' + i % 26)) + "\"\nmsgstr \"\"\n\n";
    write_file(d + "/a.pot", pot);
    write_file(d + "/ids.txt", "1,0 MESSAGE_0:message 0 " + std::string(80, 'a') + "\n");
    write_file(d + "/A.EN", "# an old reference\n1,0:message 0 " + std::string(80, 'a') + "\n");
}

// The same for every file the checker, the converter and morvelc-attach
// write over an old one (and for the converter's standard output): a failed
// write, flush to disk, close or rename leaves the old file byte for byte
// with status 1, or the whole new file with status 0.
TEST_F(Injected, EveryWriterLeavesTheOldFileOrTheNew)
{
    if (!have_strace())
        GTEST_SKIP() << "strace is not installed";
    auto with = [](const char *name, const char *old) {
        return [=](const std::string &d) {
            reference_and_translation(d);
            write_file(d + "/" + name, old);
        };
    };
    const std::vector<Scenario> scenarios = {
        {"morvelc-check --mark", reference_and_translation, {"--mark", "REF.EN", "T.DE"}, checker_path()},
        {"morvelc-check --header", with("app.h", "an old header"), {"--header", "app.h", "--prefix", "APP", "REF.EN"},
         checker_path()},
        {"morvelc-po import -o", with("NEW.DE", "1,1:an old source\n"), {"import", "-o", "NEW.DE", "de.po"}, po_path()},
        {"morvelc-po export -o", with("out.po", "an old PO file"), {"export", "-o", "out.po", "REF.EN", "T.DE"},
         po_path()},
        {"morvelc-po export to standard output", reference_and_translation, {"export", "REF.EN", "T.DE"}, po_path(),
         "out.po"},
        {"morvelc-po template -o", with("app.pot", "an old template"), {"template", "-o", "app.pot", "REF.EN"},
         po_path()},
        {"morvelc-po reference -o, and its ids file", reference_from_template,
         {"--ids", "ids.txt", "reference", "-o", "A.EN", "a.pot"}, po_path()},
        {"morvelc-attach -o", [](const std::string &d) {
             reference_and_translation(d);
             write_file(d + "/prog", Bytes(5000, 'h'));
             write_file(d + "/out", "an old program");
         },
         {"--reference", "REF.EN", "-o", "out", "prog", "T.DE"}, MORVELC_ATTACH_PATH},
    };
    inject_everywhere(dir, scenarios,
                      {{"write", "EIO"}, {"write", "ENOSPC"}, {"write", "EINTR"}, {"fsync", "EIO"}, {"close", "EIO"},
                       {"rename", "EIO"}, {"renameat", "EIO"}});
}

// The reference and its ids file go together: every fault at every place
// of both files' writes leaves both old, both new, or (a fault in a rename
// or the directory's flush, once both are whole on disk) the new ids file
// beside the old reference, from which the next run makes the same
// reference again. Never the new reference with the old ids file.
TEST_F(Injected, AReferenceAndItsIdsFileStayTogether)
{
    if (!have_strace())
        GTEST_SKIP() << "strace is not installed";
    const std::vector<std::string> args = {"--ids", "ids.txt", "reference", "-o", "A.EN", "a.pot"};
    std::string clean = dir + "/clean";
    mkdir(clean.c_str(), 0777);
    reference_from_template(clean);
    const Files before = files_in(clean);
    ASSERT_EQ(run_in(clean, args, po_path()).status, 0);
    const Files after = files_in(clean);
    int runs = 0, mixed = 0;
    for (const char *call : {"write", "fsync", "close", "rename", "renameat"}) {
        for (int when = 1; when < 100; when++) {
            std::string d = dir + "/" + call + std::to_string(when);
            mkdir(d.c_str(), 0777);
            reference_from_template(d);
            Outcome r = run_traced(d, call, std::string(call) + ":error=EIO:when=" + std::to_string(when), args, "",
                                   po_path());
            if (injected_call(d + "/trace").empty())
                break;
            runs++;
            Files now = files_in(d);
            now.erase("trace");
            bool ids_new = now["ids.txt"] == after.at("ids.txt"), reference_new = now["A.EN"] == after.at("A.EN");
            bool ids_old = now["ids.txt"] == before.at("ids.txt"), reference_old = now["A.EN"] == before.at("A.EN");
            SCOPED_TRACE(std::string(call) + " when=" + std::to_string(when) + ": " + r.out);
            EXPECT_TRUE(ids_new || ids_old);
            EXPECT_TRUE(reference_new || reference_old);
            EXPECT_FALSE(reference_new && !ids_new) << "the new reference beside the old ids file";
            if (r.status == 0)
                EXPECT_TRUE(ids_new && reference_new);
            // Both are whole and on disk before either is renamed: only a rename, or the
            // flush of the directory behind it, can part them.
            std::string hit = injected_call(d + "/trace");
            bool late = std::string(call).rfind("rename", 0) == 0 ||
                        (std::string(call) == "fsync" && hit.find(".morvelc-") == std::string::npos);
            if (ids_new && !reference_new) {
                EXPECT_TRUE(late) << "parted by a fault before the renames: " << hit;
                mixed++;
                ASSERT_EQ(run_in(d, args, po_path()).status, 0);
                Files again = files_in(d);
                again.erase("trace");
                EXPECT_EQ(again, after) << "the next run makes another reference";
            }
        }
    }
    printf("the reference and its ids file: %d faults injected, %d left the new ids file beside the old reference\n",
           runs, mixed);
    EXPECT_GT(runs, 10);
}

// morvelc-attach reads back what it wrote before it puts it in place: a read
// of its new file that fails, at any place of that verification, ends the
// run with the system's words and status 1, and no output is made.
TEST_F(Injected, AttachVerifiesWhatItWrote)
{
    if (!have_strace())
        GTEST_SKIP() << "strace is not installed";
    int reads_of_the_new_file = 0;
    for (int when = 1; when < 200; when++) {
        std::string d = dir + "/verify" + std::to_string(when);
        mkdir(d.c_str(), 0777);
        reference_and_translation(d);
        write_file(d + "/prog", Bytes(5000, 'h'));
        Outcome r = run_traced(d, "pread64", "pread64:error=EIO:when=" + std::to_string(when),
                               {"--reference", "REF.EN", "-o", "out", "prog", "T.DE"}, "", MORVELC_ATTACH_PATH);
        std::string hit = injected_call(d + "/trace");
        if (hit.empty())
            break;  // past the run's last read
        if (hit.find(".out.morvelc-") == std::string::npos)
            continue;
        reads_of_the_new_file++;
        EXPECT_EQ(r.status, 1) << hit << "\n" << r.out;
        EXPECT_NE(r.out.find("out: error: can't read because<Input/output error>"), std::string::npos) << r.out;
        EXPECT_FALSE(file_exists(d + "/out")) << hit;
        EXPECT_EQ(temporary_files(d), std::vector<std::string>{});
    }
    EXPECT_GT(reads_of_the_new_file, 0) << "the run never read back the file it made";
}

// The reads that were taken for the end of a file: each an error with the
// system's words, status 1, and the executable as it was.
TEST_F(Injected, ReadErrorsAreNoEndOfFile)
{
    if (!have_strace())
        GTEST_SKIP() << "strace is not installed";
    const std::string banner = "MORVELC 1.0\nhallo world\n";
    const Bytes catalogue = old_catalogue(200);
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::string path, inject, out;
    } cases[] = {
        {"ATTACH, reading the old container", {"prog", "attach", "a.de"}, "PROG.EXE", "read:error=EIO:when=1",
         "can't read PROG.EXE because<Input/output error>\n"},
        {"ATTACH, reading its trailer", {"prog", "attach", "a.de"}, "PROG.EXE", "pread64:error=EIO:when=1",
         "can't read PROG.EXE because<Input/output error>\n"},
        {"ATTACH, reading a source", {"prog", "attach", "a.de"}, "a.de", "read:error=EIO:when=1",
         "a.de\nA.DE:can't read A.DE because<Input/output error>\n"},
        {"TRUNCATE, checking the container", {"prog", "truncate"}, "PROG.EXE", "read:error=EIO:when=1",
         "can't read PROG.EXE because<Input/output error>\n"},
        {"DUMP, reading a block", {"prog", "dump"}, "PROG.EXE", "read:error=EIO:when=1",
         "PROG.DE : can't read PROG.EXE because<Input/output error>\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string d = dir + "/case" + std::to_string(n++);
        mkdir(d.c_str(), 0777);
        write_file(d + "/PROG.EXE", catalogue);
        big_source(d + "/a.de", 'a');
        Outcome r = run_traced(d, "read,pread64", c.inject, c.args, d + "/" + c.path);
        EXPECT_EQ(r.out, banner + c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_file(d + "/PROG.EXE"), catalogue);
        EXPECT_FALSE(file_exists(d + "/PROG.DE"));
        EXPECT_EQ(temporary_files(d), std::vector<std::string>{});
    }
}
