// What the checker, the converter and morvelc-attach do with the names they
// write: a file whole or as it was; a link kept a link; hard links, read-only
// files and directories refused; a device or a pipe written straight into and
// never removed; an output that is one of the run's inputs refused before
// anything is read. And the inputs they refuse before any work.
#include "fixture.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string reference = "1,1:%s has %d files\\n\n1,2:plain\n";
const std::string translation = "1,1:%s hat %d Dateien\\n\n1,2:schlicht\n";

void write_sources()
{
    write_file("REF.EN", reference);
    write_file("T.DE", translation);
}

Outcome check(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {checker_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

Outcome attach(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {MORVELC_ATTACH_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

Outcome po(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {po_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

mode_t kind_of(const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

using Outputs = TempDir;

// Names that hold no file to replace: a pipe, a device, a link to the
// standard output, a directory. A failed run leaves each what it was; a
// pipe and a device take the whole output of a run that passes.
TEST_F(Outputs, ADeviceAPipeOrADirectoryIsNeverRemoved)
{
    write_sources();
    write_file("BAD.DE", "1,1:%d Dateien\\n\n");  // takes (int): the reference (char *, int)
    write_file("prog", "host bytes");
    ASSERT_EQ(mkfifo("fifo", 0644), 0);
    ASSERT_EQ(symlink("/proc/self/fd/1", "stdout-link"), 0);
    ASSERT_EQ(mkdir("emptydir", 0755), 0);
    bool node = geteuid() == 0 && mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0;
    if (!node)
        printf("a device node needs root to make: the run into one is left out\n");

    const struct {
        const char *what;
        std::vector<std::string> args;
        const char *name;
        mode_t kind;
    } failing[] = {
        {"morvelc-attach -o a pipe", {"--reference", "REF.EN", "-o", "fifo", "prog", "BAD.DE"}, "fifo", S_IFIFO},
        {"morvelc-attach -o a device", {"--reference", "REF.EN", "-o", "null", "prog", "BAD.DE"}, "null", S_IFCHR},
        {"morvelc-attach -o a directory", {"-o", "emptydir", "prog", "T.DE"}, "emptydir", S_IFDIR},
        {"--header a link to the standard output", {"--header", "stdout-link", "--prefix", "P", "REF.EN", "BAD.DE"},
         "stdout-link", S_IFLNK},
        {"--header a directory", {"--header", "emptydir", "--prefix", "P", "REF.EN", "BAD.DE"}, "emptydir", S_IFDIR},
    };
    for (const auto &c : failing) {
        if (!node && !strcmp(c.name, "null"))
            continue;
        SCOPED_TRACE(c.what);
        Outcome r = c.args[0] == "--header" ? check(c.args) : attach(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(kind_of(c.name), c.kind);
    }
    Outcome r = attach({"-o", "emptydir", "prog", "T.DE"});
    EXPECT_TRUE(contains(r.out, "emptydir: error: is a directory")) << r.out;

    // Through a pipe, the program as a regular file takes it.
    ASSERT_EQ(attach({"--reference", "REF.EN", "-o", "regular", "prog", "T.DE"}).status, 0);
    std::string taken;
    std::thread reader([&] { taken = read_file("fifo"); });
    r = attach({"--reference", "REF.EN", "-o", "fifo", "prog", "T.DE"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(to_hex(taken), to_hex(read_file("regular")));
    EXPECT_EQ(kind_of("fifo"), (mode_t)S_IFIFO);
    // A device checks without writing.
    r = attach({"--reference", "REF.EN", "-o", node ? "null" : "/dev/null", "prog", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(read_file("prog"), "host bytes");
    EXPECT_TRUE(temporary_files(dir).empty());
}

// An output that names a file the run reads is wrong usage, refused before
// anything is read or written.
TEST_F(Outputs, AnOutputThatIsAnInputIsRefused)
{
    write_sources();
    write_file("de.po", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n");
    ASSERT_EQ(symlink("REF.EN", "ref-link"), 0);
    ASSERT_EQ(symlink("ids.txt", "to-ids"), 0);
    ASSERT_EQ(mkdir("sub", 0755), 0);
    write_file("t.pot", "msgid \"\"\nmsgstr \"\"\n\nmsgid \"Open\"\nmsgstr \"\"\n");
    write_file("h.h", "#define P_BUFFER_MAX 4000\n");
    write_file("prog", "host");
    const struct {
        const char *what;
        int program;  // 0 the checker, 1 the converter, 2 morvelc-attach
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {"--header the reference", 0, {"--header", "REF.EN", "--prefix", "P", "REF.EN", "T.DE"},
         "--header names a file the check reads"},
        {"--header a source", 0, {"--header", "T.DE", "--prefix", "P", "REF.EN", "T.DE"},
         "--header names a file the check reads"},
        {"--header a link to the reference", 0, {"--header", "ref-link", "--prefix", "P", "REF.EN"},
         "--header names a file the check reads"},
        {"import -o the PO file", 1, {"import", "-o", "de.po", "de.po"}, "-o names a file the command reads"},
        {"export -o the translation", 1, {"export", "-o", "T.DE", "REF.EN", "T.DE"}, "-o names a file the command reads"},
        {"export -o the reference", 1, {"export", "-o", "REF.EN", "REF.EN", "T.DE"}, "-o names a file the command reads"},
        {"template -o the reference", 1, {"template", "-o", "ref-link", "REF.EN"}, "-o names a file the command reads"},
        // Two outputs, one file in two spellings, neither there yet; an output over the header read for the buffer.
        {"--ids and -o one new file", 1, {"--ids", "ids.txt", "-o", "./ids.txt", "reference", "t.pot"},
         "--ids names the output"},
        {"-o a link to the new ids file", 1, {"--ids", "ids.txt", "-o", "to-ids", "reference", "t.pot"},
         "--ids names the output"},
        {"--ids the template", 1, {"--ids", "./t.pot", "reference", "t.pot"}, "--ids names the template"},
        {"-o and --header one new file", 2, {"-o", "new.out", "--header", "./new.out", "--prefix", "P",
                                                 "--reference", "REF.EN", "prog", "T.DE"}, "--header names the OUTPUT"},
        {"-o the header --buffer-from reads", 2, {"--buffer-from", "h.h", "-o", "./h.h", "prog", "T.DE"},
         "-o names the header --buffer-from reads"},
        {"--header the header --buffer-from reads", 2, {"--buffer-from", "h.h", "--header", "sub/../h.h", "--prefix",
                                                            "P", "--reference", "REF.EN", "-o", "new.out", "prog", "T.DE"},
         "--header names the header --buffer-from reads"},
    };
    const Bytes po_file = read_file("de.po");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = c.program == 1 ? po(c.args) : c.program == 2 ? attach(c.args) : check(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(contains(r.out, c.says)) << r.out;
        EXPECT_EQ(read_file("REF.EN"), reference);
        EXPECT_EQ(read_file("T.DE"), translation);
        EXPECT_EQ(read_file("de.po"), po_file);
        EXPECT_EQ(read_file("h.h"), "#define P_BUFFER_MAX 4000\n");
        EXPECT_EQ(read_file("prog"), "host");
        EXPECT_FALSE(file_exists("ids.txt"));
        EXPECT_FALSE(file_exists("new.out"));
    }
}

// --mark marks the file a name leads to, whole, or leaves it whole: a link
// stays a link, a file with other hard links and a read-only file are left
// as they are, and a write cut short by a file size limit changes nothing.
TEST_F(Outputs, MarkMarksWholeOrLeavesWhole)
{
    write_sources();
    ASSERT_EQ(check({"--mark", "REF.EN", "T.DE"}).status, 0);
    const Bytes marked = read_file("T.DE");
    ASSERT_NE(marked, translation);

    // A link: its target is marked, the link stays.
    mkdir("real", 0755);
    write_file("real/T.DE", translation);
    ASSERT_EQ(symlink("real/T.DE", "LINK.DE"), 0);
    Outcome r = check({"--mark", "REF.EN", "LINK.DE"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(kind_of("LINK.DE"), (mode_t)S_IFLNK);
    EXPECT_EQ(read_file("real/T.DE"), marked);

    // Hard links: refused, both names as they were.
    write_file("H.DE", translation);
    ASSERT_EQ(link("H.DE", "backup-H.DE"), 0);
    r = check({"--mark", "REF.EN", "H.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "H.DE: error: has other hard links: it is not written in place (name a copy)")) << r.out;
    EXPECT_EQ(read_file("H.DE"), translation);
    EXPECT_EQ(read_file("backup-H.DE"), translation);

    // Read-only: left alone, as root too.
    write_file("RO.DE", translation);
    chmod("RO.DE", 0444);
    r = check({"--mark", "REF.EN", "RO.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "RO.DE: error: is read-only: left as it is")) << r.out;
    EXPECT_EQ(read_file("RO.DE"), translation);
    struct stat st;
    ASSERT_EQ(stat("RO.DE", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // A file size limit that the marked file would pass: the file as it was.
    std::string big_reference, big;
    for (int i = 0; i < 100; i++) {
        big_reference += "2," + std::to_string(i) + ":" + std::string(100, 'r') + "\n";
        big += "2," + std::to_string(i) + ":" + std::string(100, 'u') + "\n";
    }
    write_file("BIGREF.EN", big_reference);
    write_file("BIG.DE", big);
    r = run_program({"/bin/sh", "-c", "ulimit -f 12; exec \"$@\"", "sh", checker_path(), "--mark", "BIGREF.EN", "BIG.DE"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(contains(r.out, "BIG.DE: error: can't write because<File too large>")) << r.out;
    EXPECT_EQ(read_file("BIG.DE"), big);
    EXPECT_TRUE(temporary_files(dir).empty());
}

// A message given twice whose second copy carries an old mark, then a
// message with none: the mark is the second copy's and goes with it, so the
// next message is exported as it stands, not as a stale (fuzzy) one. The
// same for a mark that a blank line parts from the next message.
TEST_F(Outputs, AMarkEndsWithTheMessageItStandsAbove)
{
    write_file("REF.EN", "1,1:one\n1,2:two\n1,3:three\n");
    write_file("T.DE", "1,1:eins\n# @from 0badf00d old\n1,1:noch eins\n1,2:zwei\n# @from 0badf00d old\n\n1,3:drei\n");
    Streams r = run_apart({po_path(), "export", "REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "msgctxt \"1,2\"\nmsgid \"two\"\nmsgstr \"zwei\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "msgctxt \"1,3\"\nmsgid \"three\"\nmsgstr \"drei\"")) << r.out;
    EXPECT_FALSE(contains(r.out, "fuzzy")) << r.out;
}

// A signal that ends the process, whichever, leaves no temporary file of
// ATTACH, morvelc-attach, --mark or reference (which has two at once, the
// reference's and the ids file's): each run is held where its first new
// file is written whole (its flush to disk) and signalled there.
TEST_F(Outputs, EveryEndingSignalRemovesTheTemporaryFile)
{
    if (helper("strace").empty())
        GTEST_SKIP() << "strace is not installed";
    write_sources();
    write_file("PROG.EXE", Bytes(3000, 'h'));
    const struct {
        const char *what;
        std::vector<std::string> command;
        const char *file;
        size_t temporary = 1;  // the temporary files that stand where it is held
    } runs[] = {
        {"ATTACH", {tool_path(), "prog", "attach", "T.DE"}, "PROG.EXE"},
        {"morvelc-attach", {MORVELC_ATTACH_PATH, "PROG.EXE", "T.DE"}, "PROG.EXE"},
        {"--mark", {checker_path(), "--mark", "REF.EN", "T.DE"}, "T.DE"},
        {"reference", {po_path(), "--ids", "ids.txt", "reference", "-o", "P.EN", "p.pot"}, "P.EN", 2},
    };
    write_file("p.pot", "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                        "msgid \"Open\"\nmsgstr \"\"\n");
    write_file("P.EN", "1,0:an old reference\n");
    for (const auto &run : runs)
        for (int signal_number : {SIGTERM, SIGQUIT, SIGXCPU, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM}) {
            SCOPED_TRACE(std::string(run.what) + ", " + strsignal(signal_number));
            const Bytes before = read_file(run.file);
            std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -c 0; exec \"$@\"", "sh", helper("strace"),
                                             "-o", "/dev/null", "-e", "trace=fsync", "-e",
                                             "inject=fsync:delay_enter=400000:when=1"};
            argv.insert(argv.end(), run.command.begin(), run.command.end());
            int pid = start_program(argv);
            ASSERT_GT(pid, 0);
            // The traced program: strace's child, once its temporary file stands.
            int child = -1;
            for (int wait = 0; wait < 1000 && child < 0; wait++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::string children = read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                                                 "/children");
                if (!children.empty() && temporary_files(dir).size() >= run.temporary)
                    child = std::stoi(children);
            }
            ASSERT_GT(child, 0) << "the run never made its temporary file";
            kill(child, signal_number);
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
            for (const auto &left : temporary_files(dir))
                unlink(left.c_str());
            EXPECT_EQ(read_file(run.file), before);
        }
}

// Numbers given to the converter and morvelc-attach: a msgctxt is digits
// only, 0 to 255 each; a form number is checked against nplurals wherever
// the header stands; an INPUT too large for a catalogue's positions and a
// buffer past them are refused before any copy.
TEST_F(Outputs, NumbersOutsideTheirRangesAreRefused)
{
    const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    for (const char *context : {"4294967297,5", "-4294967295,2", "-4294967295,1", "1,256", "256,1", " 1,2", "1, 2", "1,2x", "+1,2", "1,"}) {
        SCOPED_TRACE(context);
        write_file("de.po", header + "\nmsgctxt \"" + context + "\"\nmsgid \"x\"\nmsgstr \"y\"\n");
        Outcome r = po({"import", "-o", "OUT.DE", "de.po"});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, "de.po:5: error: the msgctxt must be the message's \"set,number\"")) << r.out;
        EXPECT_FALSE(file_exists("OUT.DE"));
    }
    write_file("de.po", "msgctxt \"1,1\"\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"a\"\nmsgstr[5] \"f\"\n\n" +
                            header + "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n");
    Outcome r = po({"import", "-o", "OUT.DE", "de.po"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "de.po:5: error: msgstr[5]: more plural forms than 2")) << r.out;

    // A comment line longer than the compiler reads at once: refused whole, no tail read as a message.
    write_file("REF.EN", "1,1:one\n");
    write_file("T.DE", "# " + std::string(509, 'c') + "1,1:cut\n1,1:eins\n");
    r = check({"REF.EN", "T.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "T.DE:1: error: the line is 518 bytes, more than the 511 a line holds")) << r.out;
    EXPECT_FALSE(contains(r.out, "1,1 given again")) << r.out;
    write_file("T.DE", "1,1:eins\n");

    for (const std::string &program : {checker_path(), std::string(MORVELC_ATTACH_PATH)}) {
        r = run_program({program, "--buffer", "99999999999999999999", "REF.EN", "T.DE"});
        EXPECT_EQ(r.status, 2) << program;
        EXPECT_TRUE(contains(r.out, "--buffer takes a number of bytes, at most 2147483647")) << r.out;
    }

    // A sparse INPUT of 3 GB: refused before a byte is copied.
    int fd = open("huge", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 3LL << 30), 0);
    close(fd);
    r = run_program({"/bin/sh", "-c", "ulimit -f 64; exec \"$@\"", "sh", MORVELC_ATTACH_PATH, "-o", "out", "huge", "T.DE"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "out: error: the catalogue would end beyond 2 GiB")) << r.out;
    EXPECT_FALSE(file_exists("out"));
    EXPECT_TRUE(temporary_files(dir).empty());
}
