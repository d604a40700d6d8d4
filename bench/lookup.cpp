// Lookups side by side: the same German messages (30 to 100 bytes, one %d
// each) through nls_text, nls_format and nls_plural (called with ids as the
// header gives them, with their default's fingerprint, and nls_format also
// with bare ids, whose defaults are hashed), through glibc's
// gettext() and ngettext() on a .mo made by msgfmt, and through catgets() on
// a catalogue made by gencat; 2,000 and 60,000 messages, a fixed
// pseudo-random order and one hot message; then the load with and without
// the lookup index. Measures and prints.
//   bench_lookup SCRATCH_DIRECTORY
#include "morvelc/nls_container.h"
#include "records.h"
#include "../catalogue/nls_core.h"
#include "../catalogue/nls_index.h"
#include "morvelc/nls_texts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <libintl.h>
#include <locale.h>
#include <nl_types.h>
#include <random>
#include <string>
#include <vector>

// The catalogues measured: 2,000 and 60,000 messages, or those the build names.
#ifndef BENCH_SIZES
#define BENCH_SIZES 2000u, 60000u
#endif

// The gettext interface's entry points, named as <morvelc/libintl.h>
// declares them (that header is not included: glibc's gettext() is
// measured here too), and its table, filled for each catalogue (texts.cpp).
extern "C" char *nls_gettext(const char *msgid);
extern "C" char *nls_ngettext(const char *msgid, const char *msgid_plural, unsigned long n);
void bench_texts_fill(const std::vector<std::string> &msgids, const std::vector<uint32_t> &ids,
                      const std::vector<uint8_t> &kinds);

namespace {

void write_file(const std::string &path, const std::string &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "bench_lookup: can't write %s\n", path.c_str());
        exit(1);
    }
}

void run_command(const std::string &command)
{
    if (system((command + " >/dev/null 2>&1").c_str()) != 0) {
        fprintf(stderr, "bench_lookup: failed: %s\n", command.c_str());
        exit(1);
    }
}

// Escapes for a PO string and a gencat message: only what these texts hold.
std::string po_quoted(const std::string &text) { return "\"" + text + "\""; }

const char *const polish_rule = "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);";
const unsigned PLURAL_ID = 0xFA00;  // set 250, beyond the messages

struct Catalogue {
    unsigned count;
    std::vector<std::string> english, german;
    std::string program;   // a file with the German block attached
    std::string shuffled;  // the same records in another order
    std::string block;
};

Catalogue make(const std::string &dir, unsigned count, unsigned seed)
{
    Catalogue c;
    c.count = count;
    std::mt19937 random(seed);
    std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " +
                     std::string(polish_rule) + "\\n\"\n\n";
    std::string msg = "$quote \"\n";
    std::string block;
    std::vector<std::string> records;
    for (unsigned i = 0; i < count; i++) {
        unsigned length = 30 + random() % 71;
        std::string en = "message " + std::to_string(i) + " counts %d ", de = "Meldung " + std::to_string(i) + " zählt %d ";
        while (en.size() < length)
            en += (char)('a' + random() % 26);
        while (de.size() < length)
            de += (char)('a' + random() % 26);
        c.english.push_back(en);
        c.german.push_back(de);
        records.push_back(record(i, de));
        block += records.back();
        po += "msgid " + po_quoted(en) + "\nmsgstr " + po_quoted(de) + "\n\n";
        if (i % 256 == 0)
            msg += "$set " + std::to_string(i / 256 + 1) + "\n";
        msg += std::to_string(i % 256 + 1) + " \"" + de + "\"\n";
    }
    block += record(NLS_PLURAL_RULE, polish_rule) + record(PLURAL_ID, "%lu Datei") + record(PLURAL_ID + 1, "%lu Dateien") +
             record(PLURAL_ID + 2, "%lu Dateien!");
    block += std::string(4, '\0');
    po += "msgid \"%lu file\"\nmsgid_plural \"%lu files\"\nmsgstr[0] \"%lu Datei\"\nmsgstr[1] \"%lu Dateien\"\n"
          "msgstr[2] \"%lu Dateien!\"\n";
    std::string tag = std::to_string(count);
    run_command("mkdir -p " + dir + "/de/LC_MESSAGES");
    write_file(dir + "/bench" + tag + ".po", po);
    run_command("msgfmt -o " + dir + "/de/LC_MESSAGES/bench" + tag + ".mo " + dir + "/bench" + tag + ".po");
    write_file(dir + "/bench" + tag + ".msg", msg);
    run_command("LC_ALL=C.UTF-8 gencat " + dir + "/bench" + tag + ".cat " + dir + "/bench" + tag + ".msg");
    // The block behind a small host, as ATTACH lays it out.
    auto attached = [](const std::string &b) {
        std::string host(1000, 'h');
        uint32_t start = (uint32_t)host.size(), end = start + (uint32_t)b.size();
        std::string directory = "DE" + std::string(2, '\0') + le(start, 4) + le(end, 4) + le(0, 4);
        return host + b + directory + le(end, 4) + le(1, 4) + le(end + 16 + 20, 4) + std::string("MORVELC", 8);
    };
    c.program = dir + "/prog" + tag;
    write_file(c.program, attached(block));
    // The messages' records shuffled (the rule and plural forms behind them):
    // the index then takes two walks.
    std::shuffle(records.begin(), records.end(), random);
    std::string shuffled;
    for (const auto &r : records)
        shuffled += r;
    shuffled += block.substr(shuffled.size());
    c.shuffled = dir + "/shuffled" + tag;
    write_file(c.shuffled, attached(shuffled));
    c.block = block;
    return c;
}

volatile uintptr_t sink;

// Nanoseconds per call of lookup over the order, the best of five passes.
template <typename Lookup> double ns_per(const std::vector<unsigned> &order, Lookup lookup)
{
    double best = 1e30;
    for (int pass = 0; pass < 5; pass++) {
        uintptr_t sum = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (unsigned i : order)
            sum += (uintptr_t)lookup(i);
        auto t1 = std::chrono::steady_clock::now();
        sink = sum;
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / (double)order.size());
    }
    return best;
}

// Microseconds per load of a program's block into a buffer of size bytes.
double load_us(const std::string &program, std::vector<unsigned char> &buffer, int times)
{
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < times; k++)
        if (nls_load_file(program.c_str(), buffer.data(), (unsigned)buffer.size()).result != NLS_LOADED)
            exit(1);
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / times;
}

// The loads with and without the index, and with it of the shuffled
// records, taken in turn, so that a busy moment of the machine falls on
// each; the best of eleven passes of each.
void load_figures(const Catalogue &c, std::vector<unsigned char> &indexed, std::vector<unsigned char> &bare, int times,
                  double *with_index, double *without, double *shuffled)
{
    *with_index = *without = *shuffled = 1e30;
    for (int pass = 0; pass < 11; pass++) {
        *with_index = std::min(*with_index, load_us(c.program, indexed, times));
        *without = std::min(*without, load_us(c.program, bare, times));
        *shuffled = std::min(*shuffled, load_us(c.shuffled, indexed, times));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: bench_lookup SCRATCH_DIRECTORY\n");
        return 2;
    }
    std::string dir = argv[1];
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "de", 1);
    setlocale(LC_ALL, "");
    bindtextdomain("bench2000", dir.c_str());
    bindtextdomain("bench60000", dir.c_str());
    setenv("LC_ALL", "de", 1);  // for the reader, which reads the variables itself
    const unsigned sizes[] = {BENCH_SIZES};
    printf("%-38s", "ns per lookup");
    for (unsigned size : sizes)
        printf(" %12u", size);
    printf("\n");
    std::vector<std::vector<double>> rows(17);
    const char *const names[] = {"nls_text, random", "nls_format, random", "nls_plural, random", "gettext(), random",
                                 "ngettext(), random", "catgets(), random", "nls_text, one message",
                                 "nls_format, one message", "gettext(), one message", "catgets(), one message",
                                 "load with the index (us)", "load without the index (us)",
                                 "load, records shuffled, index (us)", "nls_format, random, bare ids",
                                 "gettext() on the reader, random", "ngettext() on the reader, random",
                                 "gettext() on the reader, one message"};
    for (unsigned count : {BENCH_SIZES}) {
        Catalogue c = make(dir, count, count);
        std::string domain = "bench" + std::to_string(count);
        textdomain(domain.c_str());
        nl_catd cat = catopen((dir + "/" + domain + ".cat").c_str(), 0);
        if (cat == (nl_catd)-1) {
            fprintf(stderr, "bench_lookup: catopen failed\n");
            return 1;
        }
        std::vector<unsigned char> indexed(nls_buffer_needed((const unsigned char *)c.block.data(), (uint32_t)c.block.size())),
            bare(c.block.size());
        double with_index, without, shuffled;
        load_figures(c, indexed, bare, count > 2000 ? 20 : 200, &with_index, &without, &shuffled);
        load_us(c.program, indexed, 1);
        if (!nls_loaded_index || nls_format(0, c.english[0].c_str()) == c.english[0].c_str() ||
            gettext(c.english[0].c_str()) == c.english[0].c_str()) {
            fprintf(stderr, "bench_lookup: a catalogue did not load\n");
            return 1;
        }
        // The calls as the header makes them: each id with its default's
        // fingerprint, beside its default (one record, one read a call); and
        // the same with bare ids.
        struct call {
            unsigned id;
            const char *text;
        };
        std::vector<call> keyed(count), bare_ids(count);
        for (unsigned i = 0; i < count; i++) {
            keyed[i] = {NLS_HEADER_ID(i, nls_fingerprint(c.english[i].c_str())), c.english[i].c_str()};
            bare_ids[i] = {i, c.english[i].c_str()};
        }
        const unsigned files = NLS_HEADER_ID(PLURAL_ID, nls_fingerprint("%lu files"));
        // The gettext interface's table of the same msgids; its first call
        // finds no catalogue in this program's file and keeps the block loaded.
        std::vector<std::string> msgids(c.english);
        std::vector<uint32_t> ids;
        std::vector<uint8_t> kinds(count, 0);
        for (unsigned i = 0; i < count; i++)
            ids.push_back(keyed[i].id);
        msgids.push_back("%lu file");
        ids.push_back(files);
        kinds.push_back(NLS_TEXT_PLURAL);
        bench_texts_fill(msgids, ids, kinds);
        if (nls_gettext(c.english[1].c_str()) == c.english[1].c_str() || !nls_loaded_index) {
            fprintf(stderr, "bench_lookup: the gettext interface found no translation\n");
            return 1;
        }
        std::mt19937 random(42);
        std::vector<unsigned> order(1000000), hot(1000000, count / 2), counts(1000000);
        for (auto &i : order)
            i = random() % count;
        for (auto &n : counts)
            n = random() % 1000;
        double figures[17] = {
            ns_per(order, [&](unsigned i) { return nls_text(keyed[i].id, keyed[i].text); }),
            ns_per(order, [&](unsigned i) { return nls_format(keyed[i].id, keyed[i].text); }),
            ns_per(counts, [&](unsigned n) { return nls_plural(files, "%lu file", "%lu files", n); }),
            ns_per(order, [&](unsigned i) { return gettext(c.english[i].c_str()); }),
            ns_per(counts, [&](unsigned n) { return ngettext("%lu file", "%lu files", n); }),
            ns_per(order, [&](unsigned i) { return catgets(cat, (int)(i / 256 + 1), (int)(i % 256 + 1), c.english[i].c_str()); }),
            ns_per(hot, [&](unsigned i) { return nls_text(keyed[i].id, keyed[i].text); }),
            ns_per(hot, [&](unsigned i) { return nls_format(keyed[i].id, keyed[i].text); }),
            ns_per(hot, [&](unsigned i) { return gettext(c.english[i].c_str()); }),
            ns_per(hot, [&](unsigned i) { return catgets(cat, (int)(i / 256 + 1), (int)(i % 256 + 1), c.english[i].c_str()); }),
            with_index,
            without,
            shuffled,
            ns_per(order, [&](unsigned i) { return nls_format(bare_ids[i].id, bare_ids[i].text); }),
            ns_per(order, [&](unsigned i) { return nls_gettext(c.english[i].c_str()); }),
            ns_per(counts, [&](unsigned n) { return nls_ngettext("%lu file", "%lu files", n); }),
            ns_per(hot, [&](unsigned i) { return nls_gettext(c.english[i].c_str()); }),
        };
        for (int k = 0; k < 17; k++)
            rows[k].push_back(figures[k]);
        catclose(cat);
    }
    for (int k = 0; k < 17; k++) {
        printf("%-38s", names[k]);
        for (double figure : rows[k])
            printf(" %12.3f", figure);
        printf("\n");
    }
    for (size_t at = 0; at < rows[0].size(); at++)
        printf("%u msgids: gettext() on the reader / glibc's gettext(): %.2f (one message %.2f); ngettext(): %.2f; "
               "nls_format / gettext(): %.2f; nls_plural / ngettext(): %.2f; nls_text / catgets(): %.2f\n",
               sizes[at], rows[14][at] / rows[3][at], rows[16][at] / rows[8][at], rows[15][at] / rows[4][at],
               rows[1][at] / rows[3][at], rows[2][at] / rows[4][at], rows[0][at] / rows[5][at]);
    if (rows[0].size() == 2)
        printf("60,000 / 2,000: nls_text %.2f, nls_format %.2f; load with / without the index: %.2f and %.2f "
               "(records shuffled: %.2f and %.2f)\n",
               rows[0][1] / rows[0][0], rows[1][1] / rows[1][0], rows[10][0] / rows[11][0], rows[10][1] / rows[11][1],
               rows[12][0] / rows[11][0], rows[12][1] / rows[11][1]);
    return 0;
}
