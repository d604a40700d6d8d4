// The compiler on arbitrary source bytes. Whatever the source, the block it
// writes is well formed: every record's length matches its text and NUL, no
// record is longer than 255 bytes, and a zero record ends the block.
#include "files.h"

#include "common/compile.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    files_enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    files_put("S.DE", data, size);
    const int open = files_open();
    int fd = host_create("block.bin");
    FUZZ_CHECK(fd >= 0 && host_set_length(fd, 0) == 0);
    FUZZ_CHECK(fd >= 0);
    static host_output out;
    host_output_init(&out, fd, host_mode::binary, 0);
    unsigned count = compile_source(&out, "S.DE");
    FUZZ_CHECK(host_flush(&out) == 0);
    host_close(fd);
    FUZZ_CHECK(files_open() == open);

    std::string block = files_get("block.bin");
    size_t at = 0;
    unsigned records = 0;
    for (;;) {
        FUZZ_CHECK(block.size() - at >= 4);
        unsigned length = (unsigned char)block[at] | (unsigned)(unsigned char)block[at + 1] << 8;
        if (length == 0) {
            FUZZ_CHECK(block[at + 2] == 0 && block[at + 3] == 0);
            FUZZ_CHECK(at + 4 == block.size());
            break;
        }
        FUZZ_CHECK(length >= 5 && length <= 255 && at + length <= block.size());
        const char *text = block.data() + at + 4;
        FUZZ_CHECK(strlen(text) == length - 5);
        at += length;
        records++;
    }
    FUZZ_CHECK(records == count);
    return 0;
}
