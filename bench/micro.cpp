// Microbenchmarks of the reader: locating and loading one language of a file
// with 100, and looking texts up in a 4,000-byte and a 64 KB block.
#include <benchmark/benchmark.h>

#include "morvelc/nls_container.h"
#include "records.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A block of records of 60-byte texts, ids 0, 1, 2, ..., up to about size bytes.
std::string block_of(size_t size, unsigned *records)
{
    std::string b;
    unsigned id = 0;
    while (b.size() + 65 + 4 <= size)
        b += record(id++, std::string(60, 'a' + id % 26));
    *records = id;
    return b + std::string(4, '\0');
}

std::string hundred_languages()
{
    std::string host(20000, 'h'), blocks, directory;
    unsigned records;
    std::string block = block_of(2000, &records);
    uint32_t at = (uint32_t)host.size();
    for (int i = 0; i < 100; i++) {
        std::string code = {(char)('A' + i / 26), (char)('A' + i % 26)};
        directory += code + std::string(2, '\0') + le(at, 4) + le(at + (uint32_t)block.size(), 4) + le(0, 4);
        at += (uint32_t)block.size();
        blocks += block;
    }
    return host + blocks + directory + le(at, 4) + le(100, 4) + le(at + (uint32_t)directory.size() + 20, 4) +
           std::string("MORVELC", 8);
}

void BM_LocateAndLoad(benchmark::State &state)
{
    char path[] = "/tmp/morvelc-bench-XXXXXX";
    int fd = mkstemp(path);
    std::string file = hundred_languages();
    if (write(fd, file.data(), file.size()) != (ssize_t)file.size())
        state.SkipWithError("write failed");
    close(fd);
    setenv("LANG", state.range(0) ? "DV" : "AA", 1);  // the last or the first entry
    static unsigned char buffer[4000];
    for (auto _ : state) {
        nls_messages = nullptr;
        benchmark::DoNotOptimize(nls_load(path, buffer, sizeof buffer));
        if (!nls_messages)
            state.SkipWithError("nothing loaded");
    }
    unlink(path);
    unsetenv("LANG");
    nls_messages = nullptr;
}
BENCHMARK(BM_LocateAndLoad)->Arg(0)->Arg(1)->ArgName("last");

void BM_Text(benchmark::State &state)
{
    unsigned records;
    static std::string block;
    block = block_of((size_t)state.range(0), &records);
    nls_messages = (const unsigned char *)block.data();
    nls_messages_length = (uint32_t)block.size();
    const bool hit = state.range(1);
    unsigned i = 0;
    for (auto _ : state) {
        // Hits spread over the whole block; a miss walks all of it.
        unsigned id = hit ? (i++ * 7919u) % records : 0xFFFF;
        benchmark::DoNotOptimize(nls_text(id, "default"));
    }
    state.counters["records"] = records;
    nls_messages = nullptr;
    nls_messages_length = 0;
}
BENCHMARK(BM_Text)->ArgsProduct({{4000, 65536}, {1, 0}})->ArgNames({"block", "hit"});

}  // namespace

BENCHMARK_MAIN();
