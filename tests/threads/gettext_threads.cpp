// Eight threads whose first call is gettext(): the catalogue is mapped once,
// by one of them, while the others wait, and every answer is the one a
// thread alone gets. Built with ThreadSanitizer, which ends the run with a
// report on any data race; the program carries GETTEXT.DE and runs under
// LANG=de_DE.UTF-8 (its plural message the first of its table). Prints
// "gettext threads: N passed, N failed".
#include <morvelc/libintl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

int main()
{
    struct lookup {
        const char *msgid, *plural;
        unsigned long n;
        const char *expected;
    };
    static const lookup lookups[] = {
        {"Good morning", nullptr, 0, "Guten Morgen"},
        {"%s: opened", nullptr, 0, "%s: ge\xc3\xb6" "ffnet"},
        {"%lu file", "%lu files", 1, "%lu Datei"},
        {"%lu file", "%lu files", 7, "%lu Dateien"},
        {"menu\004Open", nullptr, 0, "\xc3\x96" "ffnen"},
        {"Not in the table", nullptr, 0, "Not in the table"},
        {"Counting the shelves: room A of the library, done", nullptr, 0,
         "Regale gez\xc3\xa4hlt: Raum A der Bibliothek, fertig"},
        {"Counting the shelves: room B of the library, done", nullptr, 0,
         "Regale gez\xc3\xa4hlt: Raum B der Bibliothek, fertig"},
    };
    std::atomic<int> ready(0);
    std::vector<int> wrong(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; t++)
        threads.emplace_back([&, t] {
            ready++;
            while (ready.load() < 8) {
            }
            for (int round = 0; round < 200; round++)
                for (const lookup &l : lookups) {
                    const char *got = l.plural ? ngettext(l.msgid, l.plural, l.n) : gettext(l.msgid);
                    if (strcmp(got, l.expected) != 0)
                        wrong[t]++;
                    if (!strcmp(l.msgid, "Not in the table") && got != l.msgid)
                        wrong[t]++;  // a miss is the caller's own pointer
                }
        });
    for (std::thread &t : threads)
        t.join();
    int failed = 0;
    for (int w : wrong)
        failed += w != 0;
    printf("gettext threads: %d passed, %d failed\n", 8 - failed, failed);
    return failed ? 1 : 0;
}
