// The round trip: a random catalogue is written as a message source, attached
// to a host, dumped, and the dump attached to a second host. The first block
// must hold exactly the catalogue's texts; the second must hold what the DUMP
// rules predict: a text whose escaped line the compiler reads whole comes
// back whole (the backslash doubled, a last blank as \x20); one too long for
// that is written as it stands, so that a bare backslash is read as an
// escape again and trailing blanks are cut; and a text left empty is no message.
// The prediction is made here, by a model of those rules of its own.
#include "files.h"

#include "morvelc/attach.h"
#include "morvelc/inspect.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    files_enter();
    return 0;
}

struct Message {
    unsigned id;
    std::string text;
};

// "\xHH" for a byte behind out, in the case of digits given (printf's
// cost, a tenth of a run's, left out).
static void put_hex(std::string &out, unsigned char c, const char *digits)
{
    out += "\\x";
    out += digits[c >> 4];
    out += digits[c & 15];
}

// The characters a byte of a text takes on its source line.
static size_t piece(unsigned char c, bool last)
{
    return c < 0x20 || (c == ' ' && last) ? 4 : c == '\\' ? 2 : 1;
}

static std::string header(unsigned id)
{
    return std::to_string(id >> 8) + "," + std::to_string(id & 0xFF) + ":";
}

// A source line that compiles to exactly this text.
static std::string source_line(const Message &m)
{
    std::string line = header(m.id);
    if (m.text.empty())
        return line + "\\";  // a lone backslash at the end is dropped
    for (size_t i = 0; i < m.text.size(); i++) {
        unsigned char c = (unsigned char)m.text[i];
        if (c < 0x20 || (c == ' ' && i + 1 == m.text.size())) {
            put_hex(line, c, "0123456789ABCDEF");
        } else if (c == '\\') {
            line += "\\\\";
        } else {
            line += (char)c;
        }
    }
    return line;
}

// The text as DUMP writes it behind the header: faithful, the backslash
// and a last blank escaped too.
static std::string dumped(const std::string &text, bool faithful)
{
    static const char letters[] = "nrtvbaf";
    static const char bytes[] = "\n\r\t\v\b\a\f";
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        const char *at = c < 0x20 ? (const char *)memchr(bytes, c, 7) : nullptr;
        if (faithful && c == '\\') {
            out += "\\\\";
        } else if (faithful && c == ' ' && i + 1 == text.size()) {
            out += "\\x20";
        } else if (at) {
            out += '\\';
            out += letters[at - bytes];
        } else if (c < 0x20) {
            put_hex(out, c, "0123456789abcdef");
        } else {
            out += (char)c;
        }
    }
    return out;
}

static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The compiler's reading of a text behind the colon.
static std::string decoded(const std::string &text)
{
    static const std::string letters = "\\nrtvbaf", bytes = "\\\n\r\t\v\b\a\f";
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size())
            break;
        char c = text[++i];
        size_t letter = letters.find(c);
        if (c == 'x') {
            int high = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? hex_digit(text[i + 2]) : -1;
            if (high >= 0 && low >= 0) {
                if (high == 0 && low == 0)
                    break;
                out += (char)(high * 16 + low);
                i += 2;
            }
        } else if (letter != std::string::npos) {
            out += bytes[letter];
        } else {
            out += c;
        }
    }
    return out.substr(0, 250);
}

static std::string block_of(const std::vector<Message> &messages)
{
    std::string out;
    for (const auto &m : messages) {
        unsigned length = (unsigned)m.text.size() + 5;
        out += (char)(length & 0xFF);
        out += (char)(length >> 8);
        out += (char)(m.id & 0xFF);
        out += (char)(m.id >> 8);
        out += m.text;
        out += '\0';
    }
    return out + std::string(4, '\0');
}

// The single block of a file that carries a container of one language behind host.
static std::string attached_block(const std::string &file, size_t host)
{
    FUZZ_CHECK(file.size() >= host + 16 + 20);
    return file.substr(host, file.size() - host - 16 - 20);
}

static int attach(const char *executable, const char *source)
{
    char *patterns[] = {const_cast<char *>(source)};
    return attach_catalogue(executable, executable, patterns, 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<Message> messages;
    std::string source;
    for (size_t i = 0; i + 3 <= size && messages.size() < 64;) {
        Message m{(unsigned)data[i] | (unsigned)data[i + 1] << 8, ""};
        size_t n = data[i + 2] % 251;
        i += 3;
        for (; n && i < size; n--, i++)
            m.text += data[i] ? (char)data[i] : 'N';
        // One read of the compiler takes 511 characters: keep the line
        // within it, the longest start of the text whose line (its last
        // byte escaped as a last one) fits.
        size_t keep = 0;
        for (size_t k = 1, before = header(m.id).size(); k <= m.text.size(); k++) {
            if (before + piece((unsigned char)m.text[k - 1], true) <= 510)
                keep = k;
            before += piece((unsigned char)m.text[k - 1], false);
        }
        m.text.resize(keep);
        FUZZ_CHECK(source_line(m).size() <= 510);
        source += source_line(m) + "\r\n";
        messages.push_back(m);
    }
    files_put("R.DE", source.data(), source.size());
    const std::string host = "a host of a few bytes";
    files_put("H.EXE", host.data(), host.size());
    files_put("G.EXE", host.data(), host.size());
    const int open = files_open();

    FUZZ_CHECK(attach("H.EXE", "R.DE") == 0);
    FUZZ_CHECK(attached_block(files_get("H.EXE"), host.size()) == block_of(messages));

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::dump);
    FUZZ_CHECK(attach("G.EXE", "H.DE") == 0);
    FUZZ_CHECK(files_open() == open);

    std::vector<Message> predicted;
    for (const auto &m : messages) {
        std::string text = dumped(m.text, true);
        if (m.text.empty() || header(m.id).size() + text.size() > 510)
            text = dumped(m.text, false);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        if (text.empty())
            continue;  // "set,number:" alone is no message line
        predicted.push_back({m.id, decoded(text)});
    }
    FUZZ_CHECK(attached_block(files_get("G.EXE"), host.size()) == block_of(predicted));
    return 0;
}
