// The harnesses' files on disk, with the system's host: a scratch directory
// <tmp>/morvelc-fuzz-XXXXXX/work, removed at a normal exit (a crash leaves
// it for inspection). Slower by the system calls; for runs that must go
// through the product's own host layer.
#include "files.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

static char outer[] = "/tmp/morvelc-fuzz-XXXXXX";

void files_enter()
{
    if (!mkdtemp(outer))
        abort();
    atexit([] { std::filesystem::remove_all(outer); });
    std::string work = std::string(outer) + "/work";
    if (mkdir(work.c_str(), 0777) != 0 || chdir(work.c_str()) != 0)
        abort();
    if (!freopen("/dev/null", "w", stdout))
        abort();
}

void files_put(const char *name, const void *data, size_t size)
{
    FILE *f = fopen(name, "wb");
    FUZZ_CHECK(f != nullptr);
    if (size)
        fwrite(data, 1, size, f);
    fclose(f);
}

std::string files_get(const char *name)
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

static std::vector<std::string> entries(const char *path)
{
    std::vector<std::string> names;
    DIR *dir = opendir(path);
    FUZZ_CHECK(dir != nullptr);
    while (struct dirent *e = readdir(dir))
        if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
            names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> files_names() { return entries("."); }

void files_remove(const char *name) { unlink(name); }

// The lowest free descriptor.
int files_open()
{
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

bool files_only_here() { return entries(outer).size() == 1; }
