// The files a harness's verbs work on, and the checks every harness shares.
// One working directory, reached by plain names ("H.EXE"): in memory
// (host_memory.cpp, a host of the harnesses' own that the verbs call as
// they call the system's, so that a run costs no system call), or in a
// scratch directory on disk with the system's host (files_disk.cpp, built
// with -DMORVELC_FUZZ_HOST=system). The harnesses are the same either way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                            \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            abort();                                                                     \
        }                                                                                \
    } while (0)

// Makes the working directory and enters it, standard output silenced (the
// verbs report on it); once, from LLVMFuzzerInitialize.
void files_enter();
// A file of the working directory, made or replaced with these bytes.
void files_put(const char *name, const void *data, size_t size);
// A file's bytes; "" for none.
std::string files_get(const char *name);
// The names of the working directory's files, sorted.
std::vector<std::string> files_names();
void files_remove(const char *name);
// What is open: the same before and after a call that closes every file it opens.
int files_open();
// Whether nothing was made outside the working directory since files_enter.
bool files_only_here();
