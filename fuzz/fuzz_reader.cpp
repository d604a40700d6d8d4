// The reader on arbitrary file bytes: nls_locate, nls_load under every kind of
// LANG and buffer size, nls_text and nls_format for a spread of ids; and the
// file's bytes as a block converted to the screen's character set (the C
// locale's: no character past ASCII), which never grows and leaves every
// record it keeps whole, the UTF-8 it could not take left out. The
// buffer is allocated at exactly its size, so a read past it is caught.
#include "files.h"

#include "host.h"
#include "morvelc/nls_container.h"
#include "nls_core.h"
#include "nls_convert.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    files_enter();
    return 0;
}

static void check_text(const char *text, const char *fallback, const unsigned char *buffer)
{
    if (text == fallback)
        return;
    // A text from the block lies inside the loaded bytes, its NUL too.
    FUZZ_CHECK((const unsigned char *)text >= buffer && (const unsigned char *)text < buffer + nls_messages_length);
    FUZZ_CHECK(memchr(text, 0, buffer + nls_messages_length - (const unsigned char *)text) != nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const char *const langs[] = {nullptr, "", "DE", "de_DE", "EN", "en", "E", "FR", "\xc4\xc5", "Es"};
    static const unsigned sizes[] = {0, 1, 4, 5, 17, 255, 4000, 65536};
    const uint8_t pick = data[0], room = data[1];
    data += 2;
    size -= 2;
    files_put("F.EXE", data, size);
    const int open = files_open();

    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int fd = host_open("F.EXE", host_access::read);
    FUZZ_CHECK(fd >= 0);
    if (nls_locate(fd, "F.EXE", &container, directory) == 0)
        FUZZ_CHECK(container.count <= NLS_MAX_LANGUAGES);
    host_close(fd);

    char lang[3] = {(char)(size > 0 ? data[0] : 0), (char)(size > 1 ? data[1] : 0), 0};
    unsigned li = pick % (sizeof langs / sizeof *langs + 1);
    const char *value = li < sizeof langs / sizeof *langs ? langs[li] : lang;
    if (value)
        setenv("LANG", value, 1);
    else
        unsetenv("LANG");

    unsigned buffer_size = sizes[room % (sizeof sizes / sizeof *sizes)];
    unsigned char *buffer = new unsigned char[buffer_size ? buffer_size : 1];
    nls_messages = nullptr;
    nls_messages_length = 0;
    nls_load("F.EXE", buffer, buffer_size);
    FUZZ_CHECK(files_open() == open);
    if (nls_messages) {
        FUZZ_CHECK(nls_messages == buffer);
        FUZZ_CHECK(nls_messages_length <= buffer_size);
    }
    const char *fallback = "%s: %d\n";
    static const unsigned ids[] = {0, 1, 0x100, 0x101, 0x107, 0x201, 0x202, 0x204, 0xFF00, 0xFFFF, 0x10000};
    for (unsigned id : ids) {
        check_text(nls_text(id, fallback), fallback, buffer);
        check_text(nls_format(id, fallback), fallback, buffer);
    }
    for (size_t i = 0; i + 1 < size && i < 64; i += 2) {
        unsigned id = data[i] | (unsigned)data[i + 1] << 8;
        check_text(nls_text(id, fallback), fallback, buffer);
    }
    nls_messages = nullptr;
    nls_messages_length = 0;
    delete[] buffer;

    // The records the input holds, and those of them that end in their NUL:
    // the conversion keeps no other.
    unsigned ended = 0;
    for (size_t at = 0; size - at >= 4;) {
        unsigned record = data[at] | data[at + 1] << 8;
        if (record == 0 || record < 5 || record > size - at)
            break;
        ended += data[at + record - 1] == 0;
        at += record;
    }
    // Converted where it stands (the records before a longer text give it
    // room, or it is left out), then with the lead its longer texts need:
    // every text the first way keeps, the second keeps too.
    unsigned char *block = new unsigned char[size ? size : 1];
    memcpy(block, data, size);
    uint32_t length = nls_convert_block(block, (uint32_t)size);
    FUZZ_CHECK(length <= size);
    uint32_t lead = nls_convert_lead(data, (uint32_t)size);
    unsigned char *roomy = new unsigned char[size + lead + 1];
    memcpy(roomy + lead, data, size);
    uint32_t roomy_length = nls_convert_block(roomy, (uint32_t)size, lead);
    FUZZ_CHECK(roomy_length <= size + lead);
    auto records = [](const unsigned char *b, uint32_t n) {
        unsigned count = 0;
        for (uint32_t at = 0; n - at >= 4; count++) {
            unsigned record = b[at] | b[at + 1] << 8;
            if (record == 0 || record < 5 || record > n - at)
                break;
            at += record;
        }
        return count;
    };
    FUZZ_CHECK(records(roomy, roomy_length) >= records(block, length));
    delete[] roomy;
    unsigned kept = 0;
    for (uint32_t at = 0; length - at >= 4; kept++) {
        unsigned record = block[at] | block[at + 1] << 8;
        if (record == 0 || record < 5 || record > length - at)
            break;
        // A record the conversion wrote: its text ASCII and NUL-ended, where the original's was UTF-8.
        FUZZ_CHECK(block[at + record - 1] == 0);
        for (unsigned i = at + 4; i < at + record; i++)
            FUZZ_CHECK(block[i] < 0x80);
        at += record;
    }
    FUZZ_CHECK(kept <= ended);
    delete[] block;
    return 0;
}
