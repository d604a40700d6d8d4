// The host layer on real files in a temporary directory.
#include "fixture.h"

#include "host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

TEST(Wildcard, DosRules)
{
    struct Case {
        const char *pattern, *name;
        int match;
    } cases[] = {
        {"PROG.??", "PROG.DE", 1},  {"PROG.??", "PROG.D", 1},   {"PROG.??", "PROG", 1},
        {"PROG.??", "PROG.DEU", 0}, {"prog.??", "PROG.DE", 1},  {"PROG.*", "PROG.DEU", 1},
        {"*.*", "ANY.THING", 1},    {"*.*", "NOEXT", 1},        {"*", "FOO.TXT", 0},
        {"*", "FOO", 1},            {"*.DE", "A.B.DE", 1},      {"A.B.DE", "A.B.DE", 1},
        {"P?OG.DE", "PROG.DE", 1},  {"PR?G", "PRG", 0},         {"PROG?", "PROG", 1},
        {"PROG", "PROG.DE", 0},     {"P*Z.DE", "PROG.DE", 1},   {"PROG.DE", "PROGX.DE", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(host_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

// The four numbers are lengths that follow one another and add up to the whole path.
// "C:\TOOLS\PROG.EXE" splits into 2 for the drive with its colon, 7 for the directory with both
// backslashes, 4 for PROG and 4 for .EXE with its dot, 17 in all. A dot in a directory starts no
// extension: "A.B/PROG" has a base of 4 and an extension of 0.
TEST(SplitPath, DriveDirectoryBaseExtension)
{
    struct Case {
        const char *path;
        size_t drive, directory, base, extension;
    } cases[] = {
        {"C:\\TOOLS\\PROG.EXE", 2, 7, 4, 4}, {"PROG", 0, 0, 4, 0},      {"A.B/PROG", 0, 4, 4, 0},
        {"A.B.DE", 0, 0, 3, 3},              {"C:PROG.DE", 2, 0, 4, 3}, {"/tmp/x/MORVELC", 0, 7, 7, 0},
    };
    for (const auto &c : cases) {
        host_path_parts p = host_split_path(c.path);
        EXPECT_EQ(p.drive, c.drive) << c.path;
        EXPECT_EQ(p.directory, c.directory) << c.path;
        EXPECT_EQ(p.base, c.base) << c.path;
        EXPECT_EQ(p.extension, c.extension) << c.path;
    }
}

using HostFiles = TempDir;

TEST_F(HostFiles, NamesResolveWithoutRegardToCase)
{
    mkdir("Sub", 0777);
    write_file("Sub/prog.exe", "x");
    char path[HOST_PATH_MAX];
    // The result is a path the system can open: backslashes become slashes, each component takes
    // the spelling found on disk, and a drive letter, as in the third call, is dropped.
    ASSERT_EQ(host_resolve("SUB\\PROG.EXE", path, sizeof path), 0);
    EXPECT_STREQ(path, "Sub/prog.exe");
    ASSERT_EQ(host_resolve((dir + "/SUB/PROG.EXE").c_str(), path, sizeof path), 0);
    EXPECT_EQ(std::string(path), dir + "/Sub/prog.exe");
    ASSERT_EQ(host_resolve("C:sub/Prog.Exe", path, sizeof path), 0);
    EXPECT_STREQ(path, "Sub/prog.exe");
    EXPECT_EQ(host_resolve("SUB\\MISSING.EXE", path, sizeof path), -1);
    EXPECT_EQ(errno, ENOENT);

    int fd = host_open("sub/PROG.exe", host_access::read);
    ASSERT_GE(fd, 0);
    host_close(fd);
    EXPECT_EQ(host_open("Sub", host_access::read), -1) << "a directory is no file";
    EXPECT_EQ(errno, EISDIR);
}

TEST_F(HostFiles, SpellingTypedThenUpperCaseThenTheOnlyCaseBlindMatch)
{
    mkdir("sub", 0777);
    mkdir("SUB", 0777);
    // Each file holds its own path as its contents, so reading a resolved name back shows which
    // file it reached. Having sub beside SUB needs a file system that tells case apart.
    for (const char *name : {"sub/tool", "SUB/tool", "prog", "Prog", "SUB/X.DE", "SUB/x.de", "sub/Only.Here"})
        write_file(name, name);
    // The typed spelling is tried first, then the upper-case one, then a match in any case.
    // "sub/x.de" does not exist as typed, so SUB/X.DE is taken although SUB/x.de matches too. An
    // existing directory does not settle the choice: "SUB\Only.here" finds nothing suitable in SUB
    // and ends at sub/Only.Here. "Sub/TOOL" has neither a typed nor an upper-case file, and two
    // others match, so it is ambiguous.
    const struct {
        const char *name;
        int result;
        const char *path;  // for HOST_AMBIGUOUS, the first of the two
    } cases[] = {
        {"sub/tool", 0, "sub/tool"},        // typed, though SUB/tool exists too
        {"SUB/tool", 0, "SUB/tool"},
        {"prog", 0, "prog"},                // typed, though Prog exists too
        {"PROG", HOST_AMBIGUOUS, nullptr},  // neither spelling exists: prog and Prog both match
        {"sub/x.de", 0, "SUB/X.DE"},        // the upper-case spelling
        {"sub/only.here", 0, "sub/Only.Here"},
        {"SUB\\Only.here", 0, "sub/Only.Here"},
        {"Sub/TOOL", HOST_AMBIGUOUS, nullptr},
        {"sub/missing", -1, nullptr},
        {"PRO", -1, nullptr},               // a prefix of prog and Prog matches neither
        {"sub/Only", -1, nullptr},
    };
    for (const auto &c : cases) {
        char path[HOST_PATH_MAX];
        EXPECT_EQ(host_resolve(c.name, path, sizeof path), c.result) << c.name;
        if (c.result == 0)
            EXPECT_STREQ(path, c.path) << c.name;
        if (c.result == HOST_AMBIGUOUS) {
            // On HOST_AMBIGUOUS the buffer holds two strings, one behind the other, so the second
            // begins just past the first one's terminating zero.
            std::string first = path, second = path + first.size() + 1;
            EXPECT_NE(first, second) << c.name;
            EXPECT_EQ(read_file(first), first) << "two real names";
            EXPECT_EQ(read_file(second), second);
        }
    }
}

TEST_F(HostFiles, CreatedFileHasExactlyTheNameGivenAndKeepsItsBytes)
{
    write_file("morvelc.de", "keep");
    int fd = host_create("MORVELC.DE");
    ASSERT_GE(fd, 0);
    host_close(fd);
    EXPECT_EQ(read_file("morvelc.de"), "keep") << "a file in another case is never taken";
    EXPECT_TRUE(file_exists("MORVELC.DE"));
    // Creating a name that already exists opens that file with its bytes intact. A caller that
    // wants an empty file has to set the length to 0 itself.
    fd = host_create("morvelc.de");
    ASSERT_GE(fd, 0);
    int other = host_open("morvelc.de", host_access::read);
    EXPECT_EQ(host_same_file(fd, other), 1);
    host_close(other);
    host_close(fd);
    EXPECT_EQ(read_file("morvelc.de"), "keep") << "emptied only by the caller";
}

TEST_F(HostFiles, OnlyRegularFilesOpenAndNoneWaits)
{
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a host_open that waited would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("pipe.de", 0666), 0);
    EXPECT_EQ(host_open("pipe.de", host_access::read), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(host_open("/dev/zero", host_access::read), -1);
    EXPECT_EQ(errno, EINVAL);
}

TEST_F(HostFiles, FindReturnsUpperCaseNamesInSortedOrder)
{
    for (const char *name : {"prog.de", "prog.d", "prog", "prog.deu", "Prog.es", ".prog", "other.de"})
        write_file(name, "");
    mkdir("prog.fr", 0777);
    // Collects the names of a whole search. The position is kept in find between the calls, and a
    // nonzero result ends the loop. The name is in upper case, but find.path must keep the
    // spelling on disk, or the file could not be found by it.
    auto all = [](const char *pattern, unsigned attributes) {
        std::vector<std::string> names;
        host_find find;
        for (int r = host_find_first(pattern, attributes, &find); r == 0; r = host_find_next(&find)) {
            names.push_back(find.name);
            EXPECT_TRUE(file_exists(find.path)) << find.path;
        }
        return names;
    };
    EXPECT_EQ(all("PROG.??", HOST_ALL), (std::vector<std::string>{"PROG", "PROG.D", "PROG.DE", "PROG.ES", "PROG.FR"}));
    // With no attributes asked for, the directory prog.fr drops out of the result, and further
    // down so does the dot file .prog.
    EXPECT_EQ(all("prog.??", 0), (std::vector<std::string>{"PROG", "PROG.D", "PROG.DE", "PROG.ES"}));
    EXPECT_EQ(all("*.DE", HOST_ALL), (std::vector<std::string>{"OTHER.DE", "PROG.DE"}));
    EXPECT_EQ(all("*.PROG", HOST_ALL), (std::vector<std::string>{".PROG"}));
    EXPECT_EQ(all("*.PROG", 0), (std::vector<std::string>{}));
    mkdir("nls", 0777);
    write_file("nls/x.en", "");
    // The name comes back without its directory, and the entries "." and ".." are not reported
    // although HOST_ALL is given.
    EXPECT_EQ(all("NLS\\*.*", HOST_ALL), (std::vector<std::string>{"X.EN"}));
    host_find find;
    EXPECT_EQ(host_find_first("NOTHING.*", HOST_ALL, &find), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(host_find_first("NODIR/*.*", HOST_ALL, &find), -1);
}

// Reads every line of bytes as the message compiler does, in text mode.
static std::vector<std::string> text_lines(const Bytes &bytes, int size = 512)
{
    write_file("in.txt", bytes);
    int fd = host_open("in.txt", host_access::read);
    static host_input in;
    host_input_init(&in, fd, host_mode::text);
    std::vector<std::string> lines;
    std::vector<char> line(size);
    // The size counts the terminating zero, so a call returns at most size - 1 characters; a
    // negative result ends the input.
    while (host_read_line(&in, line.data(), size) >= 0)
        lines.push_back(line.data());
    host_close(fd);
    return lines;
}

TEST_F(HostFiles, TextReadingDropsCrAndStopsAtCtrlZ)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(text_lines("a\r\nb\r\n"), (L{"a\n", "b\n"}));
    EXPECT_EQ(text_lines("a\rb\nc"), (L{"ab\n", "c"}));
    // The literal is split after \x1a because c and d are hexadecimal digits and would otherwise
    // become part of the escape.
    EXPECT_EQ(text_lines("ab\x1a" "cd\nef\n"), (L{"ab", "cd\n", "ef\n"})) << "Ctrl-Z inside a line ends that line";
    EXPECT_EQ(text_lines("ab\n\x1a" "cd\nef\n"), (L{"ab\n"})) << "Ctrl-Z at the start of a line ends the input";
    // With 512 bytes of room the first read takes 511 characters, and the next takes the other 89
    // with the newline. In the case below, 510 characters and a newline fill the room exactly, and
    // no empty line follows.
    EXPECT_EQ(text_lines(std::string(600, 'x') + "\n"), (L{std::string(511, 'x'), std::string(89, 'x') + "\n"}));
    EXPECT_EQ(text_lines(std::string(510, 'x') + "\n"), (L{std::string(510, 'x') + "\n"}));
}

TEST_F(HostFiles, TextWritingEndsLinesInCrLf)
{
    int fd = host_create("out.txt");
    static host_output out;
    host_output_init(&out, fd, host_mode::text, 0);
    host_put(&out, "a\nb\n", 4);
    std::string many(40000, '\n');
    host_put(&out, many.data(), (unsigned)many.size());
    EXPECT_EQ(host_flush(&out), 0);
    // The position counts bytes as they stand in the file, with the added CRs: the first 4 bytes
    // become 6, and 40,000 newlines become 80,000.
    EXPECT_EQ(host_tell(&out), 6 + 80000);
    host_close(fd);
    Bytes expected = "a\r\nb\r\n";
    for (int i = 0; i < 40000; i++)
        expected += "\r\n";
    EXPECT_EQ(read_file("out.txt"), expected);
}

// A newline whose CR LF would end at or past the buffer's end, at each place
// near it: nothing is written beyond the buffer (the guard behind it stays
// as it was), and the file holds every line.
TEST_F(HostFiles, LineEndsNeverRunPastTheBuffer)
{
    // An array of bytes needs no alignment, so guard begins right where out ends and takes the
    // first byte written past it.
    struct Guarded {
        host_output out;
        unsigned char guard[64];
    };
    static Guarded g;
    // At the lowest value both lines fit exactly: 6 bytes remain, 2 for the first CR LF and 4 for
    // "yz" with its own. At HOST_STREAM_BUFFER - 1 the CR would take the last byte and the LF
    // would fall outside.
    for (unsigned before = HOST_STREAM_BUFFER - 6; before <= HOST_STREAM_BUFFER + 2; before++) {
        SCOPED_TRACE(before);
        int fd = host_create("out.txt");
        // host_create keeps an existing file's bytes, so what the previous round wrote has to be
        // cleared first.
        ASSERT_EQ(host_set_length(fd, 0), 0);
        memset(g.guard, 0xA5, sizeof g.guard);
        host_output_init(&g.out, fd, host_mode::text, 0);
        std::string text(before, 'x');
        text += "\nyz\n";
        host_put(&g.out, text.data(), (unsigned)text.size());
        for (unsigned char c : g.guard)
            ASSERT_EQ(c, 0xA5);
        EXPECT_EQ(host_flush(&g.out), 0);
        host_close(fd);
        EXPECT_EQ(read_file("out.txt"), std::string(before, 'x') + "\r\nyz\r\n");
    }
}

TEST(HostEnv, NameWithoutRegardToCaseAndEmptyIsNotAbsent)
{
    setenv("MoRvElC_TeSt", "", 1);
    ASSERT_NE(host_env("MORVELC_TEST"), nullptr);
    EXPECT_STREQ(host_env("morvelc_test"), "");
    // The system's own call needs the exact spelling. The null that follows also shows that
    // host_env looks at the environment as it is now, not at an earlier copy.
    unsetenv("MoRvElC_TeSt");
    EXPECT_EQ(host_env("MORVELC_TEST"), nullptr);
}

TEST(HostErrors, StandardTexts)
{
    EXPECT_STREQ(host_error_text(ENOENT), "No such file or directory");
    EXPECT_STREQ(host_error_text(EACCES), "Permission denied");
}

TEST(HostProgram, PathOfTheRunningExecutable)
{
    char path[HOST_PATH_MAX];
    ASSERT_EQ(host_program_path(path, sizeof path), 0);
    EXPECT_EQ(path[0], '/');
    // The directory depends on where the tests were built, so just the program's name is looked
    // for; renaming the test executable breaks this.
    EXPECT_NE(std::string(path).find("morvelc_tests"), std::string::npos);
}

// The search reads its directory once: ten times the entries cost about ten
// times as much, not a hundred (as a search that reads the directory again
// for every match does). The best of three runs of each, compared.
TEST_F(HostFiles, SearchGrowsLinearlyWithTheDirectory)
{
    auto fill = [](const std::string &directory, int count) {
        mkdir(directory.c_str(), 0777);
        for (int i = 0; i < count; i++)
            write_file(directory + "/f" + std::to_string(i) + ".de", "");
    };
    auto best_search = [](const std::string &pattern, int expected) {
        double best = 1e9;
        for (int run = 0; run < 3; run++) {
            auto start = std::chrono::steady_clock::now();
            host_find find;
            int found = 0;
            for (int r = host_find_first(pattern.c_str(), HOST_ALL, &find); r == 0; r = host_find_next(&find))
                found++;
            EXPECT_EQ(found, expected);
            // Other work on the machine can only lengthen a run, so the shortest is the nearest to
            // the true cost.
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return best;
    };
    fill("small", 2000);
    fill("large", 20000);
    double small = best_search("small/*.DE", 2000), large = best_search("large/*.DE", 20000);
    printf("search: 2,000 entries %.2f ms, 20,000 entries %.2f ms (%.1f times)\n", small * 1e3, large * 1e3, large / small);
    // A ratio leaves the speed of the machine out. Sorting n names costs about n log n, which
    // makes about 13 times rather than 10, so 30 leaves room for noise and still lies far below
    // 100.
    EXPECT_LT(large / small, 30.0);
}
