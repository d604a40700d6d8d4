// What every harness shares: a scratch directory to work in, standard output
// silenced (the system reports on it), checks that abort, and a count of open
// files to prove that every file the system opens is closed again.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                     \
        }                                                                                \
    } while (0)

// Makes <tmp>/morvelc-fuzz-XXXXXX/work and enters it, to be removed at a
// normal exit (a crash leaves it for inspection); returns the outer folder.
inline std::string enter_scratch()
{
    static char templ[] = "/tmp/morvelc-fuzz-XXXXXX";
    if (!mkdtemp(templ))
        abort();
    atexit([] { std::filesystem::remove_all(templ); });
    std::string outer = templ;
    std::string work = outer + "/work";
    if (mkdir(work.c_str(), 0777) != 0 || chdir(work.c_str()) != 0)
        abort();
    if (!freopen("/dev/null", "w", stdout))
        abort();
    return outer;
}

// The lowest free descriptor: the same before and after a call that closes what it opens.
inline int lowest_free_fd()
{
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

inline void put_file(const char *name, const void *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    FUZZ_CHECK(f != nullptr);
    if (size)
        fwrite(data, 1, size, f);
    fclose(f);
}

inline std::string get_file(const char *name)
{
    std::string out;
    FILE *f = fopen(name, "rb");
    if (!f)
        return out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}
