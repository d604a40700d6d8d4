// INFO, DUMP and TRUNCATE on arbitrary container bytes behind a known host.
// The host is 64 bytes of 0x04, of which no well-formed container can claim
// a byte: a record header there reads as a length of 4 or over 255, and an
// entry there has control characters for its code. A cut into the host would
// be one that the container's own layout does not support.
// Checks: TRUNCATE never lengthens the file nor cuts into the host; DUMP
// writes only plain <base>.<code> names in the working directory; every file
// opened is closed.
#include "files.h"

#include "morvelc/inspect.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    files_enter();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string host(64, '\x04');
    std::string file = host + std::string((const char *)data, size);
    files_put("H.EXE", file.data(), file.size());
    const int open = files_open();

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::info);
    FUZZ_CHECK(files_open() == open);

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::dump);
    FUZZ_CHECK(files_open() == open);
    FUZZ_CHECK(files_only_here());
    for (const std::string &name : files_names()) {
        if (name == "H.EXE")
            continue;
        // H. and a code's two bytes, the language a block's tag names (H.pt_BR, H.sr@latin, H.fil), or
        // the code and a tag this version does not know (H.SR@0C800000); a second block of a name
        // already written, that name and its place (H.pt_BR.3).
        std::string language = name.c_str() + 2;
        size_t dot = language.rfind('.');
        if (dot != std::string::npos && dot > 1 && dot + 1 < language.size() &&
            strspn(language.c_str() + dot + 1, "0123456789") == language.size() - dot - 1)
            language.erase(dot);
        const char *letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_@";
        bool unknown_tag = language.size() == 11 && language[2] == '@' &&
                           strspn(language.c_str() + 3, "0123456789ABCDEF") == 8;
        FUZZ_CHECK(!strncmp(name.c_str(), "H.", 2) &&
                   (language.size() == 2 || unknown_tag ||
                    (language.size() <= 15 && strspn(language.c_str(), letters) == language.size())));
        files_remove(name.c_str());
    }
    FUZZ_CHECK(files_get("H.EXE") == file);

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::truncate);
    FUZZ_CHECK(files_open() == open);
    std::string after = files_get("H.EXE");
    FUZZ_CHECK(after.size() <= file.size());
    FUZZ_CHECK(after.size() >= host.size());
    FUZZ_CHECK(file.compare(0, after.size(), after) == 0);
    return 0;
}
