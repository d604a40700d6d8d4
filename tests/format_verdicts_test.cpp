// C formats and translations of them, each judged by msgfmt -c, by the PO
// import and by the checker: the three verdicts the same on every pair but
// the few where this project departs on purpose (each says why). The
// table holds msgfmt's verdict as this machine's gettext gives it, and the
// test asks msgfmt again where it is installed, so that a table that no
// longer says what msgfmt says fails too.
#include "fixture.h"

#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace {

enum verdict { TAKEN, REFUSED };

struct pair_case {
    const char *msgid;
    const char *msgstr;
    verdict msgfmt;
    const char *departs = nullptr;  // why this project judges otherwise (then its verdict is the other one)
};

// A plural entry under the German rule (nplurals=2; plural=(n != 1);).
struct plural_case {
    const char *msgid, *msgid_plural, *form0, *form1;
    verdict msgfmt;
};

const pair_case pairs[] = {
    // Every conversion with each length it takes, as its own translation.
    {"%d", "%d", TAKEN}, {"%i", "%i", TAKEN}, {"%o", "%o", TAKEN}, {"%u", "%u", TAKEN}, {"%x", "%x", TAKEN},
    {"%X", "%X", TAKEN}, {"%c", "%c", TAKEN}, {"%s", "%s", TAKEN}, {"%p", "%p", TAKEN}, {"%f", "%f", TAKEN},
    {"%F", "%F", TAKEN}, {"%e", "%e", TAKEN}, {"%E", "%E", TAKEN}, {"%g", "%g", TAKEN}, {"%G", "%G", TAKEN},
    {"%a", "%a", TAKEN}, {"%A", "%A", TAKEN}, {"%hhd", "%hhd", TAKEN}, {"%hd", "%hd", TAKEN}, {"%ld", "%ld", TAKEN},
    {"%lld", "%lld", TAKEN}, {"%qd", "%qd", TAKEN}, {"%jd", "%jd", TAKEN}, {"%zd", "%zd", TAKEN},
    {"%Zd", "%Zd", TAKEN}, {"%td", "%td", TAKEN}, {"%Ld", "%Ld", TAKEN}, {"%hhu", "%hhu", TAKEN},
    {"%hu", "%hu", TAKEN}, {"%lu", "%lu", TAKEN}, {"%llu", "%llu", TAKEN}, {"%ju", "%ju", TAKEN},
    {"%zu", "%zu", TAKEN}, {"%Zu", "%Zu", TAKEN}, {"%tu", "%tu", TAKEN}, {"%lx", "%lx", TAKEN},
    {"%lc", "%lc", TAKEN}, {"%C", "%C", TAKEN}, {"%ls", "%ls", TAKEN}, {"%S", "%S", TAKEN}, {"%lf", "%lf", TAKEN},
    {"%Lf", "%Lf", TAKEN}, {"%Lg", "%Lg", TAKEN}, {"%m", "%m", TAKEN},
    // Lengths: each its own type; glibc's old spellings as their new ones.
    {"abc%i", "xyz%hhi", REFUSED}, {"abc%hi", "xyz%hhi", REFUSED}, {"%d", "%hd", REFUSED}, {"%hd", "%d", REFUSED},
    {"%hhd", "%hd", REFUSED}, {"%ld", "%d", REFUSED}, {"%d", "%ld", REFUSED}, {"%lld", "%ld", REFUSED},
    {"%llu", "%lu", REFUSED}, {"%jd", "%lld", REFUSED}, {"%zd", "%ld", REFUSED}, {"%td", "%ld", REFUSED},
    {"%zu", "%Zu", TAKEN}, {"%Zd", "%zd", TAKEN}, {"%zu", "%Zd", REFUSED}, {"%qd", "%lld", TAKEN},
    {"%Ld", "%lld", TAKEN}, {"%Lu", "%llu", TAKEN}, {"%lld", "%qd", TAKEN}, {"%lf", "%f", TAKEN},
    {"%Lf", "%f", REFUSED}, {"%Lf", "%llf", TAKEN}, {"%f", "%Lf", REFUSED},
    // Signed, unsigned, characters, strings, pointers, floating point.
    {"%d", "%u", REFUSED}, {"%x", "%u", TAKEN}, {"%o", "%X", TAKEN}, {"%ld", "%lu", REFUSED},
    {"%hhd", "%hhu", REFUSED}, {"%hd", "%hu", REFUSED}, {"%tu", "%td", REFUSED}, {"%jd", "%ju", REFUSED},
    {"%c", "%hhd", REFUSED}, {"%c", "%d", REFUSED}, {"%lc", "%C", TAKEN}, {"%ls", "%S", TAKEN},
    {"%s", "%ls", REFUSED}, {"%c", "%lc", REFUSED}, {"%p", "%s", REFUSED}, {"%s", "%p", REFUSED},
    {"%f", "%d", REFUSED}, {"%e", "%g", TAKEN}, {"%a", "%F", TAKEN}, {"%G", "%E", TAKEN},
    // Flags, widths, precisions; '*' takes an int.
    {"%5d", "%-5d", TAKEN}, {"%05d", "%d", TAKEN}, {"%+d", "% d", TAKEN}, {"%#x", "%x", TAKEN},
    {"%'d", "%d", TAKEN}, {"%I d", "%Id", TAKEN}, {"%10.3f", "%f", TAKEN}, {"%.3s", "%s", TAKEN},
    {"%*d", "%*d", TAKEN}, {"%*d", "%d", REFUSED}, {"%.*s", "%s", REFUSED}, {"%s", "%.*s", REFUSED},
    {"%-*s", "%*s", TAKEN}, {"%.*s", "%.*s", TAKEN}, {"%*.*f", "%*.*f", TAKEN}, {"%0*d", "%*d", TAKEN},
    {"%1$*2$d", "%1$*2$d", TAKEN},
    {"%*2$d", "%*2$d", TAKEN, "numbered and unnumbered conversions in one default: refused, as printf reads them otherwise"},
    // Numbered conversions.
    {"%s %d", "%2$d %1$s", TAKEN}, {"%s %d", "%1$s %2$d", TAKEN}, {"%s", "%1$s %1$s", TAKEN},
    {"%1$s %2$s", "%2$s %1$s", TAKEN}, {"%2$s %1$s", "%s %s", TAKEN}, {"%s %s %s", "%3$s %2$s %1$s", TAKEN},
    {"%5$s %4$s %3$s %2$s %1$s", "%s %s %s %s %s", TAKEN}, {"%s %d", "%2$s %1$d", REFUSED},
    {"%s %d", "%1$s %d", REFUSED}, {"%s %d", "%2$d", REFUSED}, {"%d", "%1$ld", REFUSED},
    {"%1$d %1$d", "%1$d", TAKEN}, {"%1$s", "%s", TAKEN},
    // %% and the '%' that begins no conversion.
    {"%%", "%%", TAKEN}, {"100%% sure", "100%% sicher", TAKEN}, {"%%d", "%d", REFUSED}, {"%d", "%%d", REFUSED},
    {"%d%%", "%d %%", TAKEN}, {"%s", "%s%%", TAKEN}, {"%s%%", "%s %%", TAKEN},
    // Counts that differ.
    {"%s", "%s %s", REFUSED}, {"%s %s", "%s", REFUSED}, {"%d", "kein", REFUSED}, {"%d of %s", "%s von %d", REFUSED},
    // glibc's %m takes no argument: a translation may add it or leave it out.
    {"%s: %m", "%s: %m", TAKEN}, {"%s: %m", "%s", TAKEN}, {"%s", "%s: %m", TAKEN}, {"%m %s", "%s %m", TAKEN},
    // Numbered, beside numbered conversions; glibc's checked printf
    // (_FORTIFY_SOURCE) stops the program where its number is no other
    // conversion's ("*** invalid %N$ use detected ***").
    {"%s: %s: %m", "%2$s: %1$s: %m", TAKEN}, {"%s: %s: %m", "%2$s: %1$s: %2$m", TAKEN},
    {"%s: %s: %m", "%2$s: %1$s: %3$m", TAKEN, "a %3$m past the numbers the others take: a checked printf aborts"},
    {"%s: %m", "%1$s: %7$m", TAKEN, "a %7$m past the numbers the others take: a checked printf aborts"},
    // A msgstr that is no format, for a msgid that is one.
    {"%d", "%", REFUSED}, {"%d", "%y", REFUSED}, {"%d", "%hs", REFUSED}, {"%s", "%k", REFUSED},
    {"%d", "%d 100%", REFUSED},
    {"%s", "%s %lm", TAKEN, "a length before %m: no conversion this reader takes"},
    // A msgid that is no format (a '%' that begins no conversion, one glibc's
    // printf lacks, C23's %b and %wN that this machine's msgfmt does not
    // know): msgfmt compares nothing; this project reads it as plain text.
    {"Use%", "Use%", TAKEN}, {"%y", "%y", TAKEN}, {"%5", "%5", TAKEN}, {"%.3", "%.3", TAKEN}, {"%l", "%l", TAKEN},
    {"%b flags", "%b flags", TAKEN}, {"%w32d", "%w32d", TAKEN}, {"(%377)", "(%377)", TAKEN}, {"(%37)", "(%37)", TAKEN},
    {"Use 100%", "Use 100%", TAKEN}, {"%hs", "%hs", TAKEN}, {"%lp", "%lp", TAKEN}, {"%hhs", "%hhs", TAKEN},
    {"%b %e  %Y", "%e. %b %Y", TAKEN}, {"%H:%M", "%H.%M Uhr", TAKEN},
    {"Use%", "Nutze %s", TAKEN, "a text that is no format stands for no argument: the program's printf would read one from nothing"},
    {"%y and %d", "%y und %d", TAKEN},
    // Numbering that printf would read two ways.
    {"%1$s %s", "%1$s %s", TAKEN, "numbered and unnumbered conversions in one default: refused, as printf reads them otherwise"},
    {"%0$s", "%0$s", TAKEN},
    // %n writes through a pointer: no translation stands for it here.
    {"%n", "%n", TAKEN, "%n writes through a pointer: the default is refused, and every translation of it"},
    {"%s%n", "%s%n", TAKEN, "%n writes through a pointer: the default is refused, and every translation of it"},
    // A width or precision the reader does not take.
    {"%300d", "%300d", TAKEN, "a width above 255, which the reader refuses (it would write that much)"},
    {"%.300s", "%.300s", TAKEN, "a precision above 255, which the reader refuses"},
    // glibc's system-dependent segments, put in as this platform spells them.
    {"%<PRId64> files", "%<PRId64> Dateien", TAKEN}, {"%<PRIu32>", "%<PRIu32>", TAKEN},
    {"%<PRIx64>", "%<PRIX64>", TAKEN}, {"%<PRId64>", "%lld", REFUSED},
};

const plural_case plurals[] = {
    {"%d file", "%d files", "%d Datei", "%d Dateien", TAKEN},
    {"%d file", "%d files", "eine Datei", "%d Dateien", TAKEN},
    {"%d file", "%d files", "%d Datei", "Dateien", REFUSED},
    {"one file", "%lu files", "eine Datei", "%lu Dateien", TAKEN},
    {"one file", "%lu files", "%lu Datei", "%lu Dateien", TAKEN},
    {"%d file", "%d files", "%s Datei", "%d Dateien", REFUSED},
    {"%d file in %s", "%d files in %s", "eine Datei in %s", "%d Dateien in %s", REFUSED},
    {"%d file in %s", "%d files in %s", "%d Datei", "%d Dateien in %s", TAKEN},
    {"%d file", "%d files", "%1$d Datei", "%1$d Dateien", TAKEN},
    {"%s: %d file", "%s: %d files", "%2$d Datei in %1$s", "%2$d Dateien in %1$s", TAKEN},
};

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// The lines of a file's findings that name a line of file and say error.
std::set<unsigned> error_lines(const std::string &out, const std::string &file)
{
    std::set<unsigned> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, file.size() + 1, file + ":") != 0 || !isdigit((unsigned char)line[file.size() + 1]))
            continue;
        unsigned number = (unsigned)strtoul(line.c_str() + file.size() + 1, nullptr, 10);
        // msgfmt's findings are errors unless they say warning; ours say which.
        if (number && !contains(line, "warning"))
            lines.insert(number);
    }
    return lines;
}

bool any_in(const std::set<unsigned> &lines, unsigned first, unsigned last)
{
    auto at = lines.lower_bound(first);
    return at != lines.end() && *at <= last;
}

}  // namespace

using FormatVerdicts = TempDir;

TEST_F(FormatVerdicts, MsgfmtTheImportAndTheCheckerAgree)
{
    const bool have_msgfmt = run_program({"/bin/sh", "-c", "command -v msgfmt"}, {"PATH=/usr/bin:/bin"}).status == 0;
    if (!have_msgfmt)
        printf("msgfmt is not installed: the table's verdicts stand for its own\n");
    // One PO file, a reference and a translation holding every pair, each
    // entry at lines of its own, so that each finding names its pair.
    std::string po = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                     "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n";
    std::string reference, translation = "255,255:nplurals=2; plural=(n != 1);\n";
    unsigned po_line = 4, translation_line = 1;
    struct placed {
        std::string what;
        verdict expected;
        const char *departs;
        unsigned po_first, po_last, source_first, source_last;
    };
    std::vector<placed> placed_cases;
    auto quoted = [](const std::string &text) { return "\"" + text + "\""; };
    unsigned index = 0;
    for (const pair_case &c : pairs) {
        unsigned set = 1 + index / 200, number = index % 200;
        index++;
        std::string id = std::to_string(set) + "," + std::to_string(number);
        po += "\n#, c-format\nmsgctxt \"" + id + "\"\nmsgid " + quoted(c.msgid) + "\nmsgstr " + quoted(c.msgstr) + "\n";
        placed_cases.push_back({std::string(c.msgid) + " -> " + c.msgstr, c.msgfmt, c.departs, po_line + 2, po_line + 5,
                                translation_line + 1, translation_line + 1});
        po_line += 5;
        reference += id + ":" + c.msgid + "\n";
        translation += id + ":" + c.msgstr + "\n";
        translation_line++;
    }
    index = 0;
    for (const plural_case &c : plurals) {
        std::string id = "9," + std::to_string(index * 10), next = "9," + std::to_string(index * 10 + 1);
        index++;
        po += "\n#, c-format\nmsgctxt \"" + id + "\"\nmsgid " + quoted(c.msgid) + "\nmsgid_plural " + quoted(c.msgid_plural) +
              "\nmsgstr[0] " + quoted(c.form0) + "\nmsgstr[1] " + quoted(c.form1) + "\n";
        placed_cases.push_back({std::string(c.msgid) + " / " + c.msgid_plural + " -> " + c.form0 + " / " + c.form1,
                                c.msgfmt, nullptr, po_line + 2, po_line + 7, translation_line + 1, translation_line + 2});
        po_line += 7;
        reference += "# @plural P" + std::to_string(index) + "\n" + id + ":" + c.msgid + "\n" + next + ":" + c.msgid_plural + "\n";
        translation += id + ":" + c.form0 + "\n" + next + ":" + c.form1 + "\n";
        translation_line += 2;
    }
    write_file("t.po", po);
    write_file("REF.EN", reference);
    write_file("T.DE", translation);
    EXPECT_GE(placed_cases.size(), 150u);

    std::set<unsigned> by_msgfmt;
    if (have_msgfmt) {
        Outcome r = run_program({"/bin/sh", "-c", "msgfmt -c -o /dev/null t.po 2>&1"}, {"PATH=/usr/bin:/bin"});
        by_msgfmt = error_lines(r.out, "t.po");
    }
    Outcome imported = run_program({po_path(), "import", "-o", "OUT.DE", "t.po"});
    std::set<unsigned> by_import = error_lines(imported.out, "t.po");
    Outcome checked = run_program({checker_path(), "REF.EN", "T.DE"});
    std::set<unsigned> by_checker = error_lines(checked.out, "T.DE");

    for (const placed &c : placed_cases) {
        SCOPED_TRACE(c.what);
        if (have_msgfmt)
            EXPECT_EQ(any_in(by_msgfmt, c.po_first, c.po_last) ? REFUSED : TAKEN, c.expected) << "msgfmt -c says otherwise";
        verdict ours = c.departs ? (c.expected == TAKEN ? REFUSED : TAKEN) : c.expected;
        // The import keeps a translation of a refused default (it never shows); the checker says so for the reference.
        bool reference_refused = c.departs && (contains(c.departs, "default is refused") || contains(c.departs, "in one default") ||
                                               contains(c.departs, "reader refuses"));
        EXPECT_EQ(any_in(by_import, c.po_first, c.po_last) ? REFUSED : TAKEN, reference_refused ? TAKEN : ours)
            << "the import says otherwise";
        EXPECT_EQ(any_in(by_checker, c.source_first, c.source_last) ? REFUSED : TAKEN, reference_refused ? TAKEN : ours)
            << "the checker says otherwise";
    }
    // The refused defaults are refused by the checker, at their reference lines.
    EXPECT_TRUE(contains(checked.out, "%n is never allowed")) << checked.out;
}
