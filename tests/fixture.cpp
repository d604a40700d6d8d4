/*
 * Gives each test a fresh current directory, builds the binary containers the tools work on, and
 * runs programs while collecting their output and exit status. Container bytes grow in steps:
 * messages become records, records a block, and blocks a file with a directory and a trailer
 * behind the host. The runners for the tool only put together an argument list and leave the
 * spawning to run_program, which reads the pipe to its end before it waits for the child.
 * compiled_block differs in that it calls the compiler inside the test's own process.
 */
#include "fixture.h"

#include "common/compile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

void TempDir::SetUp()
{
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
    char templ[] = "/tmp/morvelc-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so templ has to be a writable array and dir is
    // taken from it only afterwards.
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void TempDir::TearDown()
{
    // The process must be out of the directory before it is deleted, so when it can't go back the
    // directory stays.
    if (chdir(previous.c_str()) != 0)
        return;
    // A failed test's folder stays only where MORVELC_KEEP asks for it.
    const char *keep = getenv("MORVELC_KEEP");
    if (HasFailure() && keep && *keep)
        printf("kept %s for inspection\n", dir.c_str());
    else
        std::filesystem::remove_all(dir);
}

Bytes hex(const std::string &text)
{
    Bytes out;
    for (size_t i = 0; i < text.size();) {
        if (isspace((unsigned char)text[i])) {
            i++;
            continue;
        }
        // Takes two characters at a time, so "0a ff" gives the bytes 0A and FF. Spaces belong
        // between pairs, not inside them, and stoi throws on a pair such as zz.
        out += (char)std::stoi(text.substr(i, 2), nullptr, 16);
        i += 2;
    }
    return out;
}

std::string to_hex(const Bytes &bytes)
{
    std::string out;
    char two[4];
    // Unsigned, because a negative char would be widened with its sign and FF would print as
    // ffffffff.
    for (unsigned char c : bytes) {
        snprintf(two, sizeof two, "%02x ", c);
        out += two;
    }
    return out;
}

// Replaces what the file held. ASSERT_NE returns from this function alone: when the open fails,
// the calling test is marked as failed but goes on.
void write_file(const std::string &path, const Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A file that can't be opened gives the same empty result as an empty one; file_exists tells a
// missing file apart.
Bytes read_file(const std::string &path)
{
    Bytes out;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

bool file_exists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
Bytes le16(unsigned v) { return Bytes{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; }

Bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// The length counts the whole record: 2 bytes for itself, 2 for the id, the text and its closing
// zero. Id 1 with "hi" gives 07 00 01 00 68 69 00. Texts of up to 65530 bytes fit the field.
Bytes record(unsigned id, const std::string &text) { return le16((unsigned)text.size() + 5) + le16(id) + text + '\0'; }

Bytes block(const std::vector<std::pair<unsigned, std::string>> &messages)
{
    Bytes out;
    for (const auto &m : messages)
        out += record(m.first, m.second);
    // A record's length is at least 5, so a zero length can't be mistaken for one and marks the
    // end. A block without messages is just these 4 bytes.
    return out + hex("00 00 00 00");
}

// Shift is subtracted from every stored offset, while the bytes stay where they are. With shift 0,
// 600 bytes of host and one block of 209, the block runs from 600 to 809, the directory starts at
// 809 and the stored total is 809 + 16 + 20 = 845.
Bytes container_file(const Bytes &host, const std::vector<Language> &languages, int32_t shift)
{
    Bytes blocks, directory;
    uint32_t at = (uint32_t)host.size();
    for (const auto &l : languages) {
        uint32_t start = at - (uint32_t)shift;
        // The real position, not the shifted one, so that shift is taken off once per offset. The
        // end stored for one block equals the start of the next.
        at += (uint32_t)l.block.size();
        // Each entry must be 16 bytes, which needs a code of at least two letters; longer codes
        // are cut.
        directory += l.code.substr(0, 2) + Bytes(2, '\0') + le32(start) + le32(at - (uint32_t)shift) + le32(0);
        blocks += l.block;
    }
    uint32_t directory_at = at - (uint32_t)shift;
    // The 20 bytes are the trailer: three 32-bit numbers and the signature, 7 letters with their
    // closing zero.
    uint32_t total = at + (uint32_t)directory.size() + 20 - (uint32_t)shift;
    return host + blocks + directory + le32(directory_at) + le32((uint32_t)languages.size()) + le32(total) +
           Bytes("MORVELC", 8);
}

// The flag changes only message 0x0201, which loses its closing newline when it is false.
std::vector<std::pair<unsigned, std::string>> tool_messages(const std::string &greeting, bool final_newline)
{
    return {
        {0x0000, greeting},
        {0x0100, "MORVELC - MORVEL compiler\n"},
        {0x0101, "usage\n"},
        {0x0102, "MORVELC program.exe ATTACH NLS\\program.??\n"},
        {0x0103, "MORVELC program.exe ATTACH NLS\\program.DE\n"},
        {0x0104, "MORVELC program.exe ATTACH NLS\\program.DE NLS\\program.fr\n"},
        {0x0105, "MORVELC program.exe INFO     : show info about language resources\n"},
        {0x0106, "MORVELC program.exe DUMP     : recreate language resources\n"},
        {0x0107, "MORVELC program.exe TRUNCATE : delete attached resources\n"},
        {0x0201, final_newline ? "filename <%s> can't be opened. because <%s>\n" : "filename <%s> can't be opened. because <%s>"},
        {0x0202, "%s: no such file\n"},
    };
}

// The conditions are tried in order: 21 gives form 0, 22 form 1, 23 form 2 and 1000000 form 3. The
// excluded endings fall through, so 11, 71 and 13 give form 4, as does 0.
const std::string breton_rule =
    "nplurals=5; plural=(n%10==1 && n%100!=11 && n%100!=71 && n%100!=91 ? 0 : n%10==2 && n%100!=12 && n%100!=72 && "
    "n%100!=92 ? 1 : (n%10==3 || n%10==4 || n%10==9) && !(n%100>=10 && n%100<=19) && !(n%100>=70 && n%100<=79) && "
    "!(n%100>=90 && n%100<=99) ? 2 : n!=0 && n%1000000==0 ? 3 : 4);";

// The first block lies at 0x7380 but is recorded as 0x7380 - 0x2345 = 0x503B, so a reader has to
// work out the shift before it can find the blocks.
Bytes tool_catalogue_behind_host()
{
    Bytes host(0x7380, 'H');
    return container_file(host,
                          {{"DE", block(tool_messages(" Hallo Welt\n"))},
                           {"EN", block(tool_messages(" hello everybody\n"))},
                           {"ES", block(tool_messages(" saluto charicudo\n", false))}},
                          0x2345);
}

// MORVELC_TOOL names another build of the tool to run instead (the Windows
// one, under Wine, for instance).
std::string tool_path()
{
    // A variable that is set but empty counts as not set.
    const char *other = getenv("MORVELC_TOOL");
    return other && *other ? other : MORVELC_PATH;
}

// MORVELC_CHECKER, likewise, another build of the checker.
std::string checker_path()
{
    const char *other = getenv("MORVELC_CHECKER");
    return other && *other ? other : MORVELC_CHECK_PATH;
}

// MORVELC_PO, likewise, another build of the PO converter.
std::string po_path()
{
    const char *other = getenv("MORVELC_PO");
    return other && *other ? other : MORVELC_PO_PATH;
}

Outcome run_tool(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<std::string> argv = {tool_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, env);
}

Outcome run_tool_limited(int blocks, const std::vector<std::string> &args)
{
    // ulimit -f counts units of 512 bytes, so 2 blocks allow 1024. An ignored signal stays ignored
    // across exec: a write past the limit then fails with an error the tool can report, where XFSZ
    // would have killed it. The "sh" after the script fills $0, so "$@" starts at the tool's path.
    std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec \"$@\"",
                                     "sh", tool_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// The strings as the NULL-ended array that posix_spawn takes.
static std::vector<char *> string_array(const std::vector<std::string> &strings)
{
    // The pointers lead into the caller's strings, which must live, unchanged, until the spawn has
    // returned.
    std::vector<char *> array;
    for (auto &s : strings)
        array.push_back(const_cast<char *>(s.c_str()));
    array.push_back(nullptr);
    return array;
}

// The child gets env as its whole environment, nothing from the test's own. Status is -1 when the
// program could not be started.
Outcome run_program(const std::vector<std::string> &argv_strings, const std::vector<std::string> &env)
{
    std::vector<char *> argv = string_array(argv_strings), envp = string_array(env);

    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {-1, ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the test holds a write end itself, the read below would never see the end of the
    // output.
    close(pipe_fds[1]);
    Outcome run{-1, ""};
    char buffer[4096];
    ssize_t n;
    // Read to the end before waitpid: a child that fills the pipe blocks until somebody reads, and
    // waiting first would hang both.
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, (size_t)n);
    close(pipe_fds[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is reported the way a shell does it: signal 9 gives 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// With only one pipe to drain, the child can't block on standard error while the test is reading
// standard output.
Streams run_apart(const std::vector<std::string> &argv_strings, const std::vector<std::string> &env)
{
    // Standard error into a file of its own, standard output through the pipe.
    char error_path[] = "/tmp/morvelc-stderr-XXXXXX";
    int error_fd = mkstemp(error_path);
    if (error_fd < 0)
        return {-1, "", ""};
    std::vector<char *> argv = string_array(argv_strings), envp = string_array(env);
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {-1, "", ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    Streams run{-1, "", ""};
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, (size_t)n);
    close(pipe_fds[0]);
    close(error_fd);
    if (spawned == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The child has been waited for by now, so the file holds all it wrote.
    run.err = read_file(error_path);
    unlink(error_path);
    return run;
}

// Remembers each answer, a failed search too, as an empty string. The first call for a name
// changes the map without a lock, so make it before threads share the function; later calls for
// that name only read.
const std::string &helper(const std::string &name)
{
    static std::map<std::string, std::string> found;
    auto known = found.find(name);
    if (known != found.end())
        return known->second;
    // References into a std::map stay valid when other names are added, so callers may keep the
    // result.
    std::string &path = found[name];
    for (const char *directory : {"/usr/bin", "/usr/sbin", "/bin", "/sbin"})
        if (access((std::string(directory) + "/" + name).c_str(), X_OK) == 0) {
            path = std::string(directory) + "/" + name;
            break;
        }
    return path;
}

bool can_drop_to_nobody() { return geteuid() != 0 || !helper("setpriv").empty(); }

// Dir only takes the copy of the tool; the program runs in the current directory. Without root the
// tool runs directly, as the test's user already obeys file modes.
Outcome run_unprivileged(const std::string &dir, const std::vector<std::string> &args)
{
    if (geteuid() != 0)
        return run_tool(args);
    std::string copy = dir + "/morvelc-copy";
    if (!file_exists(copy)) {
        write_file(copy, read_file(tool_path()));
        // write_file creates the copy without execute permission.
        chmod(copy.c_str(), 0755);
    }
    std::vector<std::string> argv = {helper("setpriv"), "--reuid=65534", "--regid=65534", "--clear-groups", copy};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// Returns without waiting: the caller has to collect the child with waitpid. The result is the
// process id, or -1 when nothing was started.
int start_program(const std::vector<std::string> &argv_strings, const std::vector<std::string> &env)
{
    std::vector<char *> argv = string_array(argv_strings), envp = string_array(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Looks at the directory's own entries, not below them, and returns paths with dir in front, in no
// fixed order.
std::vector<std::string> temporary_files(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find(".morvelc-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

Bytes compiled_block(const std::string &path, bool long_texts, std::string *said)
{
    int fd = host_create("block.bin");
    EXPECT_GE(fd, 0);
    // The file is read back whole, so bytes of an earlier, longer block must not remain behind the
    // new one.
    EXPECT_EQ(host_set_length(fd, 0), 0);
    static host_output out;
    host_output_init(&out, fd, host_mode::binary, 0);
    // GoogleTest allows one capture of standard output at a time, so the caller must not have one
    // open.
    testing::internal::CaptureStdout();
    compile_source(&out, path.c_str(), long_texts);
    std::string printed = testing::internal::GetCapturedStdout();
    if (said)
        *said = printed;
    // Has to come before the file is read: bytes still in the buffer would be missing from the
    // result.
    EXPECT_EQ(host_flush(&out), 0);
    host_close(fd);
    return read_file("block.bin");
}

const std::vector<std::string> &language_plural_rules()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<std::string> rules = {
        "nplurals=1; plural=0;",
        "nplurals=2; plural=(n != 1);",
        "nplurals=2; plural=(n > 1);",
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n != 0 ? 1 : 2);",
        "nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);",
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && (n%100<10 || n%100>=20) ? 1 : 2);",
        "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
        "nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;",
        "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
        "nplurals=4; plural=(n%100==1 ? 0 : n%100==2 ? 1 : n%100==3 || n%100==4 ? 2 : 3);",
        "nplurals=5; plural=(n==1 ? 0 : n==2 ? 1 : (n>2 && n<7) ? 2 : (n>6 && n<11) ? 3 : 4);",
        "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
    };
    return rules;
}
