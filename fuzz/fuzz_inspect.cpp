// INFO, DUMP and TRUNCATE on arbitrary container bytes behind a known host.
// The host is 64 bytes of 0x04, of which no well-formed container can claim
// a byte: a record header there reads as a length of 4 or over 255, and an
// entry there has control characters for its code. A cut into the host would
// be one that the container's own layout does not support.
// Checks: TRUNCATE never lengthens the file nor cuts into the host; DUMP
// writes only plain <base>.<code> names in the working directory; every file
// opened is closed.
#include "scratch.h"

#include "inspect.h"

#include <cstring>
#include <dirent.h>

static std::string outer;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    outer = enter_scratch();
    return 0;
}

static size_t entries_in(const char *path)
{
    size_t n = 0;
    DIR *dir = opendir(path);
    FUZZ_CHECK(dir != nullptr);
    while (struct dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            n++;
    closedir(dir);
    return n;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string host(64, '\x04');
    std::string file = host + std::string((const char *)data, size);
    put_file("H.EXE", file.data(), file.size());
    const int free_fd = lowest_free_fd();

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::info);
    FUZZ_CHECK(lowest_free_fd() == free_fd);

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::dump);
    FUZZ_CHECK(lowest_free_fd() == free_fd);
    FUZZ_CHECK(entries_in(outer.c_str()) == 1);  // nothing beside the working directory
    DIR *dir = opendir(".");
    while (struct dirent *e = readdir(dir)) {
        if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, "..") || !strcmp(e->d_name, "H.EXE"))
            continue;
        // H. and a code's two bytes, the language a block's tag names (H.pt_BR, H.sr@latin, H.fil), or
        // the code and a tag this version does not know (H.SR@0C800000); a second block of a name
        // already written, that name and its place (H.pt_BR.3).
        std::string language = e->d_name + 2;
        size_t dot = language.rfind('.');
        if (dot != std::string::npos && dot > 1 && dot + 1 < language.size() &&
            strspn(language.c_str() + dot + 1, "0123456789") == language.size() - dot - 1)
            language.erase(dot);
        const char *letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_@";
        bool unknown_tag = language.size() == 11 && language[2] == '@' &&
                           strspn(language.c_str() + 3, "0123456789ABCDEF") == 8;
        FUZZ_CHECK(!strncmp(e->d_name, "H.", 2) &&
                   (language.size() == 2 || unknown_tag ||
                    (language.size() <= 15 && strspn(language.c_str(), letters) == language.size())));
        unlink(e->d_name);
    }
    closedir(dir);
    FUZZ_CHECK(get_file("H.EXE") == file);

    inspect_catalogue("H.EXE", "H.EXE", inspect_mode::truncate);
    FUZZ_CHECK(lowest_free_fd() == free_fd);
    std::string after = get_file("H.EXE");
    FUZZ_CHECK(after.size() <= file.size());
    FUZZ_CHECK(after.size() >= host.size());
    FUZZ_CHECK(file.compare(0, after.size(), after) == 0);
    return 0;
}
