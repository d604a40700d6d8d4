// Test helpers: a fresh temporary directory per test, files written with
// plain stdio, catalogue bytes built by hand, and a way to run the built tool.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::string;

// Every test that touches files runs in a fresh directory of its own,
// removed afterwards unless the test failed.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;

private:
    std::string previous;
};

Bytes hex(const std::string &text);  // "11 00 ff" -> bytes
std::string to_hex(const Bytes &bytes);
void write_file(const std::string &path, const Bytes &bytes);
Bytes read_file(const std::string &path);
bool file_exists(const std::string &path);

Bytes le16(unsigned v);
Bytes le32(uint32_t v);

// A message record and a block (records and a zero record).
Bytes record(unsigned id, const std::string &text);
Bytes block(const std::vector<std::pair<unsigned, std::string>> &messages);

// The block the compiler makes of the source at path, as morvelc's own
// ATTACH reads it or (long_texts) as morvelc-attach does; what it printed
// in *said.
Bytes compiled_block(const std::string &path, bool long_texts = false, std::string *said = nullptr);

struct Language {
    std::string code;
    Bytes block;
};
// The file: host bytes, the blocks, the directory and the trailer, with every
// stored position shifted by -shift (so the reader's delta comes out as shift).
Bytes container_file(const Bytes &host, const std::vector<Language> &languages, int32_t shift = 0);

// The Breton plural rule: 281 bytes, more than a message holds, 234 without
// its blanks.
extern const std::string breton_rule;

// The tool's own messages, in the order its catalogue holds them.
std::vector<std::pair<unsigned, std::string>> tool_messages(const std::string &greeting, bool final_newline = true);
// The tool's own three-language catalogue (DE EN ES) moved behind a host of
// 0x7380 bytes: a file of 31,107 bytes whose reader's delta is 9,029.
Bytes tool_catalogue_behind_host();

// Runs the built tool with args in the current directory, under an
// environment holding only env (no LANG unless given). Returns the exit status.
struct Outcome {
    int status;
    std::string out;
};
Outcome run_tool(const std::vector<std::string> &args, const std::vector<std::string> &env = {});
// The same for any program: argv[0] is its path.
Outcome run_program(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
// The same with standard output and standard error kept apart.
struct Streams {
    int status;
    std::string out, err;
};
Streams run_apart(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
// The tool under a file size limit of blocks * 512 bytes, with SIGXFSZ ignored,
// so that a write past it fails as on a full disk.
Outcome run_tool_limited(int blocks, const std::vector<std::string> &args);
std::string tool_path();     // MORVELC_TOOL, when set, names another build of the tool to run
std::string checker_path();  // and MORVELC_CHECKER another build of the checker
std::string po_path();       // and MORVELC_PO another build of the PO converter
// Runs as the user nobody when the tests run as root (root ignores file
// modes): whether that can be done, and the tool so run, from a copy in dir.
bool can_drop_to_nobody();
Outcome run_unprivileged(const std::string &dir, const std::vector<std::string> &args);
// Starts argv without waiting for it; its output goes to /dev/null. The pid.
int start_program(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
// A helper program the tests drive (strace, setpriv, setcap, setfacl,
// chattr, strip, timeout, ...), found once by its full path in the system's
// own directories, whatever PATH holds: "" where the machine lacks it (the
// test that needs it then skips, saying so).
const std::string &helper(const std::string &name);
// The names in dir that a replacement's temporary file would have.
std::vector<std::string> temporary_files(const std::string &dir);

// The plural rules of the languages (Japanese, English, French, Latvian,
// Romanian, Lithuanian, Russian and Ukrainian, Czech and Slovak, Polish,
// Slovenian, Irish, Arabic), as their PO files' headers give them.
const std::vector<std::string> &language_plural_rules();
