// Eight threads look messages up right after the load, when no verdict is
// remembered yet: built with ThreadSanitizer, which ends the run with a
// report on any data race, and every answer compared with what one thread
// alone gets. Prints "threads: N passed, N failed".
#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_plural.h"
#include "../../catalogue/nls_index.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void put16(std::string &to, unsigned v) { to += (char)(v & 0xFF), to += (char)(v >> 8); }

std::string record(unsigned id, const std::string &text)
{
    std::string r;
    put16(r, (unsigned)(text.size() + 5));
    put16(r, id);
    return r + text + '\0';
}

}  // namespace

int main()
{
    // Translations that pass their check and ones that do not, plural forms and the rule.
    std::string block = record(NLS_PLURAL_RULE, "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
                                                "(n%100<10 || n%100>=20) ? 1 : 2);");
    for (unsigned i = 0; i < 200; i++)
        block += record(i, i % 3 ? "%d tekst " + std::to_string(i) : "%s zły " + std::to_string(i));
    block += record(0x0108, "%lu plik") + record(0x0109, "%lu pliki") + record(0x010A, "%lu plików");
    block += std::string(4, '\0');
    static unsigned char buffer[1 << 20];
    memcpy(buffer, block.data(), block.size());
    nls_messages = buffer;
    nls_messages_length = (uint32_t)block.size();
    if (!nls_index_build(buffer, sizeof buffer, (uint32_t)block.size())) {
        printf("threads: 0 passed, 1 failed (no index)\n");
        return 1;
    }
    static const char number[] = "%d text", other[] = "%s text";
    // What the walk gives, with nothing remembered, as the reference.
    std::vector<const char *> expected(200), plural(100);
    for (unsigned i = 0; i < 200; i++) {
        const char *t = nls_walk_lookup(buffer, (uint32_t)block.size(), i, number, nullptr);
        expected[i] = i % 3 ? t : number;
    }
    for (unsigned long n = 0; n < 100; n++) {
        int form = nls_plural_rule("nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
                                   n, nullptr);
        plural[n] = nls_walk_lookup(buffer, (uint32_t)block.size(), 0x0108 + (unsigned)form, nullptr, nullptr);
    }
    int failed = 0;
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; round++)
                for (unsigned i = 0; i < 200; i++) {
                    unsigned id = (i * 7 + (unsigned)t * 31) % 200;
                    if (nls_format(id, number) != expected[id])
                        wrong[t]++;
                    if (nls_format(id, other) != (id % 3 ? other : nls_text(id, nullptr)))
                        wrong[t]++;
                    unsigned long n = (id + (unsigned)round) % 100;
                    if (nls_plural(0x0108, "%lu file", "%lu files", n) != plural[n])
                        wrong[t]++;
                }
        });
    for (auto &thread : threads)
        thread.join();
    for (int w : wrong)
        failed += w != 0;
    printf("threads: %d passed, %d failed\n", 8 - failed, failed);
    return failed ? 1 : 0;
}
