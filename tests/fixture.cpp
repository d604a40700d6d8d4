#include "fixture.h"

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
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void TempDir::TearDown()
{
    if (chdir(previous.c_str()) != 0)
        return;
    if (HasFailure())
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
        out += (char)std::stoi(text.substr(i, 2), nullptr, 16);
        i += 2;
    }
    return out;
}

std::string to_hex(const Bytes &bytes)
{
    std::string out;
    char two[4];
    for (unsigned char c : bytes) {
        snprintf(two, sizeof two, "%02x ", c);
        out += two;
    }
    return out;
}

void write_file(const std::string &path, const Bytes &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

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

Bytes le16(unsigned v) { return Bytes{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)}; }

Bytes le32(uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

Bytes record(unsigned id, const std::string &text) { return le16((unsigned)text.size() + 5) + le16(id) + text + '\0'; }

Bytes block(const std::vector<std::pair<unsigned, std::string>> &messages)
{
    Bytes out;
    for (const auto &m : messages)
        out += record(m.first, m.second);
    return out + hex("00 00 00 00");
}

Bytes container_file(const Bytes &host, const std::vector<Language> &languages, int32_t shift)
{
    Bytes blocks, directory;
    uint32_t at = (uint32_t)host.size();
    for (const auto &l : languages) {
        uint32_t start = at - (uint32_t)shift;
        at += (uint32_t)l.block.size();
        directory += l.code.substr(0, 2) + Bytes(2, '\0') + le32(start) + le32(at - (uint32_t)shift) + le32(0);
        blocks += l.block;
    }
    uint32_t directory_at = at - (uint32_t)shift;
    uint32_t total = at + (uint32_t)directory.size() + 20 - (uint32_t)shift;
    return host + blocks + directory + le32(directory_at) + le32((uint32_t)languages.size()) + le32(total) +
           Bytes("MORVELC", 8);
}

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

const std::string breton_rule =
    "nplurals=5; plural=(n%10==1 && n%100!=11 && n%100!=71 && n%100!=91 ? 0 : n%10==2 && n%100!=12 && n%100!=72 && "
    "n%100!=92 ? 1 : (n%10==3 || n%10==4 || n%10==9) && !(n%100>=10 && n%100<=19) && !(n%100>=70 && n%100<=79) && "
    "!(n%100>=90 && n%100<=99) ? 2 : n!=0 && n%1000000==0 ? 3 : 4);";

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
    std::vector<std::string> argv = {"/bin/sh", "-c", "ulimit -f " + std::to_string(blocks) + "; trap '' XFSZ; exec \"$@\"",
                                     "sh", tool_path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

// The strings as the NULL-ended array that posix_spawn takes.
static std::vector<char *> string_array(const std::vector<std::string> &strings)
{
    std::vector<char *> array;
    for (auto &s : strings)
        array.push_back(const_cast<char *>(s.c_str()));
    array.push_back(nullptr);
    return array;
}

// With MORVELC_TRANSCRIPT set, every run is written down in that file: the
// test, the command and its environment, what it printed, its status, and
// the files of the test's directory that it made, changed or removed (name,
// size and a hash of the bytes), with the test's directory and the
// programs' paths spelled the same each time. The transcript of a tree is
// the expectation for the next one.
// The PO files' dates ("2026-12-24 08:24+0000") as "DATE".
static std::string undated(const std::string &text)
{
    static const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}[+-][0-9]{4}");
    return std::regex_replace(text, date, "DATE");
}

static std::string spelled(std::string text, const std::string &cwd)
{
    // The programs and the source tree first, then the test's own directory.
    std::vector<std::pair<std::string, std::string>> names = {
        {MORVELC_PATH, "morvelc"},       {MORVELC_CHECK_PATH, "morvelc-check"}, {MORVELC_PO_PATH, "morvelc-po"},
        {MORVELC_ATTACH_PATH, "morvelc-attach"},
        {MORVELC_PROBE_PATH, "probe"},   {MORVELC_HELLO_PATH, "hello"},         {MORVELC_RELOAD_PATH, "reload"},
        {MORVELC_SOURCE_DIR, "$SOURCE"}};
    if (cwd.compare(0, 18, "/tmp/morvelc-test-") == 0)
        names.push_back({cwd, "$DIR"});
    // And each as a DOS name shows it, in upper case.
    for (size_t i = 0, count = names.size(); i < count; i++) {
        std::string from = names[i].first, to = names[i].second;
        for (char &c : from)
            c = (char)toupper((unsigned char)c);
        for (char &c : to)
            c = (char)toupper((unsigned char)c);
        names.push_back({from, to});
    }
    for (auto &[from, to] : names)
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), to);
    return undated(text);
}

// The regular files under the test's directory: name -> size and hash (the
// hash of files over 64 MiB is left out: they are made only to be large).
static std::map<std::string, std::string> files_here()
{
    std::map<std::string, std::string> files;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd) || strncmp(cwd, "/tmp/morvelc-test-", 18) != 0)
        return files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(".", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink(error) || !it->is_regular_file(error))
            continue;
        uintmax_t size = it->file_size(error);
        char line[64];
        if (it->path().filename() == "trace") {
            snprintf(line, sizeof line, "strace's record");  // it differs from run to run
        } else if (size > (64u << 20)) {
            snprintf(line, sizeof line, "%ju", size);
        } else {
            Bytes bytes = read_file(it->path().string());
            uint64_t elf_end = 0;
            if (bytes.size() >= 64 && bytes.compare(0, 4, "\x7f" "ELF") == 0) {
                // A copy of a program built here: what is behind its own end
                // (the section table ends it), not its code, which every
                // change of the tree changes.
                uint64_t table;
                uint16_t entry, entries;
                memcpy(&table, &bytes[0x28], 8);
                memcpy(&entry, &bytes[0x3A], 2);
                memcpy(&entries, &bytes[0x3C], 2);
                elf_end = table + (uint64_t)entry * entries;
            }
            if (elf_end && elf_end <= bytes.size()) {
                snprintf(line, sizeof line, "a program and %ju bytes", (uintmax_t)(bytes.size() - elf_end));
            } else {
                uint32_t hash = 2166136261u;
                for (unsigned char c : size < 65536 ? undated(bytes) : bytes)
                    hash = (hash ^ c) * 16777619u;
                snprintf(line, sizeof line, "%ju %08x", size, (unsigned)hash);
            }
        }
        files[it->path().string()] = line;
    }
    return files;
}

static void transcribe(const std::vector<std::string> &argv, const std::vector<std::string> &env, int status,
                       const std::string &out, const std::string &err)
{
    const char *path = getenv("MORVELC_TRANSCRIPT");
    if (!path || !*path)
        return;
    static std::string last_test;
    static std::map<std::string, std::string> before;
    std::string test;
    if (auto *info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = std::string(info->test_suite_name()) + "." + info->name();
    if (test != last_test)
        before.clear(), last_test = test;
    std::string entry = "## " + test + "\n$";
    for (auto &e : env)
        entry += " " + e;
    for (auto &a : argv)
        entry += " [" + a + "]";
    entry += "\nstatus " + std::to_string(status) + "\nout:\n" + out + "\nerr:\n" + err + "\nfiles:\n";
    std::map<std::string, std::string> after = files_here();
    for (auto &[name, shape] : after)
        if (before.count(name) == 0 || before[name] != shape)
            entry += name + " " + shape + "\n";
    for (auto &[name, shape] : before)
        if (after.count(name) == 0)
            entry += name + " gone\n";
    before = after;
    char cwd[4096];
    entry = spelled(entry, getcwd(cwd, sizeof cwd) ? cwd : "/nowhere") + "\n";
    FILE *f = fopen(path, "ab");
    if (f) {
        fwrite(entry.data(), 1, entry.size(), f);
        fclose(f);
    }
}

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
    close(pipe_fds[1]);
    Outcome run{-1, ""};
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, (size_t)n);
    close(pipe_fds[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    transcribe(argv_strings, env, run.status, run.out, "");
    return run;
}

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
    run.err = read_file(error_path);
    unlink(error_path);
    transcribe(argv_strings, env, run.status, run.out, run.err);
    return run;
}

bool can_drop_to_nobody() { return geteuid() != 0 || access("/usr/bin/setpriv", X_OK) == 0; }

Outcome run_unprivileged(const std::string &dir, const std::vector<std::string> &args)
{
    if (geteuid() != 0)
        return run_tool(args);
    std::string copy = dir + "/morvelc-copy";
    if (!file_exists(copy)) {
        write_file(copy, read_file(tool_path()));
        chmod(copy.c_str(), 0755);
    }
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", copy};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}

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

std::vector<std::string> temporary_files(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().find(".morvelc-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}
