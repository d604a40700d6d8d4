// The letters of the user's screen: a program on the reader that calls
// setlocale shows each translation in the locale's character set, as its
// twin on gettext shows it, byte for byte: ISO-8859-1, ISO-8859-15 and
// KOI8-R locales (made with localedef into a scratch LOCPATH), a character
// the set lacks spelled as gettext spells it ("EUR") or shown as '?', the
// C locale; a translation that would not fit where it stands is left out
// whole, its default shown; the mapped load shows what the buffer load
// shows.
#include "fixture.h"

#include "../catalogue/morvelc/nls_container.h"
#include "../catalogue/nls_core.h"
#include "../catalogue/nls_convert.h"

#include <fstream>
#include <set>

#include <iconv.h>
#include <locale.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using Charsets = TempDir;

Outcome shell(const std::string &command) { return run_program({"/bin/sh", "-c", command}, {"PATH=/usr/bin:/bin"}); }

std::string po(const std::string &language, const std::string &rule, const std::string &entries)
{
    return "msgid \"\"\nmsgstr \"\"\n\"Language: " + language +
           "\\n\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " + rule + "\\n\"\n\n" + entries;
}

}  // namespace

TEST_F(Charsets, EachLocaleShowsWhatItsGettextTwinShows)
{
    if (std::string(MORVELC_LOOKUP_GETTEXT_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (shell("command -v msgfmt && command -v localedef").status != 0)
        GTEST_SKIP() << "gettext's msgfmt or the C library's localedef is not installed";
    std::ofstream("t.pot") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              "msgid \"Half\"\nmsgstr \"\"\n\n"
                              "#, c-format\nmsgid \"Size: %d bytes\"\nmsgstr \"\"\n\n"
                              "#, c-format\nmsgid \"Price: %d euros\"\nmsgstr \"\"\n\n"
                              "msgid \"Copied - done...\"\nmsgstr \"\"\n\n"
                              "msgid \"Tokyo\"\nmsgstr \"\"\n\n"
                              "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n";
    std::system("mkdir -p po NLS locale locales");
    std::ofstream("po/de.po") << po("de", "nplurals=2; plural=(n != 1);",
                                    "msgid \"Half\"\nmsgstr \"Halb\"\n\n"
                                    "#, c-format\nmsgid \"Size: %d bytes\"\nmsgstr \"Gr\xc3\xb6\xc3\x9f" "e: %d Bytes\"\n\n"
                                    "#, c-format\nmsgid \"Price: %d euros\"\nmsgstr \"Preis: %d \xe2\x82\xac\"\n\n"
                                    "msgid \"Copied - done...\"\nmsgstr \"Kopiert \xe2\x80\x93 fertig\xe2\x80\xa6\"\n\n"
                                    "msgid \"Tokyo\"\nmsgstr \"Tokio (\xe6\x9d\xb1\xe4\xba\xac)\"\n\n"
                                    "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                    "msgstr[0] \"%d Datei\"\nmsgstr[1] \"%d Dateien\"\n");
    // Russian's first message grows in KOI8-R (" 1/2 " for the sign), where nothing before it gave room.
    std::ofstream("po/ru.po") << po("ru", "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && "
                                          "(n%100<10 || n%100>=20) ? 1 : 2);",
                                    "msgid \"Half\"\nmsgstr \"\xc2\xbd\"\n\n"
                                    "#, c-format\nmsgid \"Size: %d bytes\"\nmsgstr \"\xd0\xa0\xd0\xb0\xd0\xb7\xd0\xbc\xd0\xb5"
                                    "\xd1\x80: %d \xd0\xb1\xd0\xb0\xd0\xb9\xd1\x82\"\n\n"
                                    "#, c-format\nmsgid \"Price: %d euros\"\nmsgstr \"\xd0\xa6\xd0\xb5\xd0\xbd\xd0\xb0: %d "
                                    "\xe2\x82\xac\"\n\n"
                                    "msgid \"Tokyo\"\nmsgstr \"\xd0\xa2\xd0\xbe\xd0\xba\xd0\xb8\xd0\xbe \xc2\xbd\"\n\n"
                                    "#, c-format\nmsgid \"%d file\"\nmsgid_plural \"%d files\"\n"
                                    "msgstr[0] \"%d \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\"\nmsgstr[1] \"%d \xd1\x84\xd0\xb0\xd0\xb9"
                                    "\xd0\xbb\xd0\xb0\"\nmsgstr[2] \"%d \xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\xd0\xbe\xd0\xb2\"\n");
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "NLS/P.EN", "t.pot"}).status, 0);
    for (const std::string language : {"de", "ru"}) {
        std::string upper = language == "de" ? "DE" : "RU";
        Outcome r = run_program({po_path(), "--reference", "NLS/P.EN", "import", "-o", "NLS/P." + upper,
                                 "po/" + language + ".po"});
        ASSERT_EQ(r.status, 0) << language << ": " << r.out;
        std::string folder = "locale/" + language + "/LC_MESSAGES";
        ASSERT_EQ(shell("mkdir -p " + folder + " && msgfmt -c -o " + folder + "/p.mo po/" + language + ".po").status, 0);
    }
    Streams attached = run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "-o", "prog", MORVELC_LOOKUP_PATH,
                                  "NLS/P.EN", "NLS/P.DE", "NLS/P.RU"});
    ASSERT_EQ(attached.status, 0) << attached.err;
    // The mapped load, its index stored: a block to convert is read and converted, not mapped.
    attached = run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "--index", "-o", "mapped",
                          MORVELC_LOOKUP_MAPPED_PATH, "NLS/P.EN", "NLS/P.DE", "NLS/P.RU"});
    ASSERT_EQ(attached.status, 0) << attached.err;

    std::vector<std::string> lookups = {"t", "1,0", "Half", "t", "1,1", "Size: %d bytes", "t", "1,2", "Price: %d euros",
                                        "t", "1,3", "Copied - done...", "t", "1,4", "Tokyo"};
    for (const char *n : {"1", "3", "5"})
        lookups.insert(lookups.end(), {"p", "1,5", "%d file", "%d files", n});
    // The ids the reference gave, checked: the lookups name them.
    std::ifstream ids("NLS/P.EN");
    std::string reference((std::istreambuf_iterator<char>(ids)), std::istreambuf_iterator<char>());
    ASSERT_NE(reference.find("1,1:Size: %d bytes"), std::string::npos) << reference;
    ASSERT_NE(reference.find("1,5:%d file"), std::string::npos) << reference;

    struct locale_case {
        std::string name, input, charset;
    };
    const locale_case made[] = {{"de_DE.ISO-8859-1", "de_DE", "ISO-8859-1"},
                                {"de_DE.ISO-8859-15", "de_DE", "ISO-8859-15"},
                                {"ru_RU.KOI8-R", "ru_RU", "KOI8-R"},
                                {"de_DE.UTF-8", "de_DE", "UTF-8"},
                                {"ru_RU.UTF-8", "ru_RU", "UTF-8"}};
    std::string locales = dir + "/locales";
    for (const auto &m : made)
        if (shell("localedef -i " + m.input + " -f " + m.charset + " locales/" + m.name + " 2>/dev/null").status != 0)
            GTEST_SKIP() << "localedef cannot make " << m.name << " here";

    std::vector<std::string> ours = {dir + "/prog"}, theirs = {MORVELC_LOOKUP_GETTEXT_PATH, dir + "/locale", "p"};
    ours.insert(ours.end(), lookups.begin(), lookups.end());
    theirs.insert(theirs.end(), lookups.begin(), lookups.end());
    std::map<std::string, std::string> shown;
    for (const auto &m : made) {
        std::vector<std::string> env = {"LOCPATH=" + locales, "LANG=" + m.name};
        Outcome gettext = run_program(theirs, env), reader = run_program(ours, env);
        ASSERT_EQ(reader.status, 0);
        shown[m.name] = reader.out;
        std::vector<std::string> mapped = ours;
        mapped[0] = dir + "/mapped";
        EXPECT_EQ(run_program(mapped, env).out, reader.out) << "the mapped load under LANG=" << m.name;
        // Russian's sign, longer in KOI8-R where it stands first, spelled all the same.
        EXPECT_EQ(reader.out, gettext.out) << "under LANG=" << m.name;
    }
    EXPECT_EQ(shown["de_DE.ISO-8859-1"], "Halb\nGr\xf6\xdf" "e: %d Bytes\nPreis: %d EUR\nKopiert - fertig...\nTokio (?" "?)\n"
                                         "%d Datei\n%d Dateien\n%d Dateien\n");
    EXPECT_EQ(shown["de_DE.ISO-8859-15"].substr(0, 33), "Halb\nGr\xf6\xdf" "e: %d Bytes\nPreis: %d \xa4\n");
    EXPECT_EQ(shown["ru_RU.KOI8-R"], " 1/2 \n\xf2\xc1\xda\xcd\xc5\xd2: %d \xc2\xc1\xca\xd4\n\xe3\xc5\xce\xc1: %d EUR\n"
                                     "Copied - done...\n\xf4\xcf\xcb\xc9\xcf  1/2 \n%d \xc6\xc1\xca\xcc\n%d \xc6\xc1\xca\xcc\xc1\n"
                                     "%d \xc6\xc1\xca\xcc\xcf\xd7\n")
        << "the sign spelled where it stands first, with room of its own, as where the Cyrillic before it gave room";
    EXPECT_EQ(shown["de_DE.UTF-8"].substr(0, 17), "Halb\nGr\xc3\xb6\xc3\x9f" "e: %d ");

    // The locale the program sets, in a clean environment: German in
    // ISO-8859-1, as gettext reads it from setlocale.
    for (const std::string set : {"de_DE.ISO-8859-1", "ru_RU.KOI8-R"}) {
        std::vector<std::string> env = {"LOCPATH=" + locales, "LOOKUP_LOCALE=" + set};
        Outcome reader = run_program(ours, env), gettext = run_program(theirs, env);
        EXPECT_EQ(reader.out, shown[set]) << "setlocale(LC_ALL, \"" << set << "\")";
        if (set == "de_DE.ISO-8859-1")
            EXPECT_EQ(reader.out, gettext.out);
    }

    // A locale set for the messages alone, the characters' left C: German
    // in ASCII, as gettext writes it (the texts with no letter past ASCII
    // but those the reader and gettext spell alike).
    {
        std::vector<std::string> env = {"LOCPATH=" + locales, "LANG=C", "LC_MESSAGES=de_DE.UTF-8"};
        Outcome reader = run_program(ours, env), gettext = run_program(theirs, env);
        EXPECT_EQ(reader.out.substr(0, 5), "Halb\n");
        std::string mine = reader.out, twin = gettext.out;
        const std::string letters = "Gr";  // the line with "Größe", spelled otherwise by the two tables
        mine.erase(mine.find(letters), mine.find('\n', mine.find(letters)) - mine.find(letters));
        twin.erase(twin.find(letters), twin.find('\n', twin.find(letters)) - twin.find(letters));
        EXPECT_EQ(mine, twin) << reader.out << "\n" << gettext.out;
        for (unsigned char c : reader.out)
            EXPECT_LT(c, 0x80) << reader.out;
    }

    // The C locale shows English, as gettext does (it ignores LANGUAGE there).
    std::vector<std::string> c = {"LC_ALL=C", "LANGUAGE=de"};
    EXPECT_EQ(run_program(ours, c).out, run_program(theirs, c).out);
    EXPECT_EQ(run_program(ours, c).out.substr(0, 20), "Half\nSize: %d bytes\n");
}

// morvelc-attach --charset CP850 writes a DOS block in the code page: its
// letters as CP850 has them, what it lacks spelled as the reader spells
// it, the set recorded in the entry's byte 3; the check of the program
// compiles the block in that set; a set it does not know is refused.
TEST_F(Charsets, AttachWritesADosCodePage)
{
    write_file("P.EN", "1,1:Greeting\n1,2:Price: %d euros\n");
    write_file("P.DE", "1,1:Gr\xc3\xbc\xc3\x9f Gott \xe2\x80\x93 sch\xc3\xb6n\n1,2:Preis: %d \xe2\x82\xac\n");
    write_file("host", "a host program\n");
    Streams r = run_apart({MORVELC_ATTACH_PATH, "--charset", "CP850", "--reference", "P.EN", "-o", "dos", "host", "P.DE"});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes file = read_file("dos");
    std::string bytes(file.begin(), file.end());
    EXPECT_NE(bytes.find(std::string("Gr\x81\xe1 Gott - sch\x94n\0", 18)), std::string::npos);
    EXPECT_NE(bytes.find(std::string("Preis: %d EUR\0", 14)), std::string::npos);
    nls_trailer trailer;
    memcpy(&trailer, bytes.data() + bytes.size() - sizeof trailer, sizeof trailer);
    nls_entry entry;
    memcpy(&entry, bytes.data() + trailer.directory, sizeof entry);
    EXPECT_STREQ(entry.code, "DE");
    EXPECT_EQ(entry.charset, NLS_CHARSET_CP850);
    EXPECT_EQ(run_program({MORVELC_CHECK_PATH, "--program", "dos", "P.DE"}).status, 0);
    // The same sources as UTF-8 are another block.
    ASSERT_EQ(run_apart({MORVELC_ATTACH_PATH, "--reference", "P.EN", "-o", "utf8", "host", "P.DE"}).status, 0);
    EXPECT_NE(read_file("utf8"), file);
    Streams refused = run_apart({MORVELC_ATTACH_PATH, "--charset", "CP851", "-o", "never", "host", "P.DE"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--charset takes one of UTF-8, CP437, CP850, CP852, CP858, CP866, not 'CP851'"),
              std::string::npos) << refused.err;
    EXPECT_FALSE(std::ifstream("never").good());
}

// A text whose spelled form is longer than its UTF-8 gets room of its own,
// wherever it stands: the lead the block's texts need in front of them,
// converted whole with it; left out (never cut) where there is none, as a
// text that would no longer fit its record is. In the C locale every
// character past ASCII is spelled.
TEST(Conversion, ALongerSpellingHasRoomOfItsOwnWhereverItStands)
{
    auto record = [](unsigned id, const std::string &text) {
        std::string r(4, '\0');
        unsigned size = (unsigned)text.size() + 5;
        r[0] = (char)(size & 0xFF), r[1] = (char)(size >> 8), r[2] = (char)(id & 0xFF), r[3] = (char)(id >> 8);
        return r + text + '\0';
    };
    std::string half;  // 32,765 signs of one half, 65,530 bytes: spelled, five times as long as a record holds
    for (int i = 0; i < 32765; i++)
        half += "\xc2\xbd";
    const std::string block = record(0x0101, "\xc2\xa9 \xc2\xbd") + record(0x0102, "x") + record(0x0103, half) +
                              record(0x0104, "A\xc3\x84\xc3\x9f") + std::string(4, '\0');
    std::vector<unsigned char> bytes(block.begin(), block.end());
    uint32_t lead = nls_convert_lead(bytes.data(), (uint32_t)bytes.size());
    EXPECT_EQ(lead, 4u) << "(C) and  1/2 : 3 + 5 bytes for 2 + 2, first in the block";
    // Without the lead, the first text is left out; with it, all but the one too long for a record.
    std::vector<unsigned char> in_place = bytes;
    uint32_t length = nls_convert_block(in_place.data(), (uint32_t)in_place.size());
    std::string shown(in_place.begin(), in_place.begin() + length);
    EXPECT_EQ(shown.find("(C)"), std::string::npos);
    std::vector<unsigned char> roomy(bytes.size() + lead);
    std::copy(bytes.begin(), bytes.end(), roomy.begin() + lead);
    length = nls_convert_block(roomy.data(), (uint32_t)bytes.size(), lead);
    shown.assign(roomy.begin(), roomy.begin() + length);
    EXPECT_EQ(shown, record(0x0101, "(C)  1/2 ") + record(0x0102, "x") + record(0x0104, "AAss") + std::string(4, '\0'));
    // A text that fills a record's 16 bits whole once converted stays.
    const std::string full = record(0x0105, std::string(0xFFF7, 'a') + "\xc2\xa9") + std::string(4, '\0');
    std::vector<unsigned char> whole(full.size() + 1);
    std::copy(full.begin(), full.end(), whole.begin() + 1);
    EXPECT_EQ(nls_convert_lead(whole.data() + 1, (uint32_t)full.size()), 1u);
    length = nls_convert_block(whole.data(), (uint32_t)full.size(), 1);
    EXPECT_EQ(std::string(whole.begin(), whole.begin() + length),
              record(0x0105, std::string(0xFFF7, 'a') + "(C)") + std::string(4, '\0'));
}

// A record that claims more bytes than the block holds ends the conversion
// there: what stands from it on is kept as it was, never read past.
TEST(Conversion, ARecordPastTheBlocksEndEndsIt)
{
    std::string block = std::string("\x0a\x00\x01\x01" "\xc2\xa9" "ab\x00\x00", 10) + std::string("\x40\x00\x02\x01" "xy", 6);
    std::vector<unsigned char> bytes(block.begin(), block.end());
    uint32_t lead = nls_convert_lead(bytes.data(), (uint32_t)bytes.size());
    std::vector<unsigned char> roomy(bytes.size() + lead);
    std::copy(bytes.begin(), bytes.end(), roomy.begin() + lead);
    uint32_t length = nls_convert_block(roomy.data(), (uint32_t)bytes.size(), lead);
    EXPECT_EQ(std::string(roomy.begin(), roomy.begin() + length),
              std::string("\x0b\x00\x01\x01" "(C)ab\x00\x00", 11) + std::string("\x40\x00\x02\x01" "xy", 6))
        << "the first text with its NUL within, spelled; the second record as it stood";
}

// The decoder at the edges of each length of UTF-8, spelled as the C
// locale spells it (no character past ASCII written as itself): what it
// takes, what it refuses (-1), and the room a text must fit.
TEST(Conversion, TheDecodersEdges)
{
    auto spell = [](uint32_t, char *) { return 0; };
    const struct {
        const char *text;
        long length;         // -1: no UTF-8
        const char *spelled;
    } cases[] = {
        {"\x7f", 1, "\x7f"},
        {"\x80", -1, ""},                  // a continuation byte alone
        {"\xc1\xbf", -1, ""},              // an overlong two-byte form
        {"\xc2\x80", 1, "?"},
        {"\xc3\x80", 1, "A"},              // U+00C0, the first letter without its accent
        {"\xdf\xbf", 1, "?"},
        {"\xe0\xa4\x80", 1, "?"},          // U+0900: E0 begins three bytes
        {"\xed\xa0\x80", -1, ""},          // U+D800, a surrogate
        {"\xed\x9f\xbf", 1, "?"},          // U+D7FF
        {"\xee\x80\x80", 1, "?"},          // U+E000, past the surrogates
        {"\x81\x90\x80\x80", -1, ""},      // a continuation byte never begins four
        {"\xef\xbf\xbf", 1, "?"},
        {"\xf0\x9f\x98\x80", 1, "?"},      // U+1F600: F0 begins four
        {"\xf4\x8f\xbf\xbf", 1, "?"},      // U+10FFFF
        {"\xf4\x90\x80\x80", -1, ""},      // past U+10FFFF
    };
    for (const auto &c : cases) {
        unsigned char out[16] = {};
        long n = nls_convert_text((const unsigned char *)c.text, (unsigned)strlen(c.text), out, sizeof out, spell);
        EXPECT_EQ(n, c.length) << to_hex(c.text);
        if (n >= 0)
            EXPECT_EQ(std::string((const char *)out, (size_t)n), c.spelled) << to_hex(c.text);
    }
    unsigned char small[2];
    EXPECT_EQ(nls_convert_text((const unsigned char *)"abc", 3, small, sizeof small, spell), -1) << "past its room";
    // A character cut by the text's end is no UTF-8, whatever follows the end.
    unsigned char out[16];
    EXPECT_EQ(nls_convert_text((const unsigned char *)"a\xc3\xa9", 2, out, sizeof out, spell), -1);
    EXPECT_EQ(nls_convert_text((const unsigned char *)"\xe2\x82\xac", 2, out, sizeof out, spell), -1);
}

// A record of no text converts as any other, and so does a last record
// that fills the block to its end (no zero record behind it).
TEST(Conversion, AnEmptyTextAndALastRecordAreConvertedLikeAnyOther)
{
    const std::string block = std::string("\x05\x00\x01\x01\x00", 5) + std::string("\x07\x00\x02\x01\xc2\xa9\x00", 7);
    std::vector<unsigned char> bytes(block.begin(), block.end());
    uint32_t lead = nls_convert_lead(bytes.data(), (uint32_t)bytes.size());
    EXPECT_EQ(lead, 1u);
    std::vector<unsigned char> roomy(bytes.size() + lead);
    std::copy(bytes.begin(), bytes.end(), roomy.begin() + lead);
    uint32_t length = nls_convert_block(roomy.data(), (uint32_t)bytes.size(), lead);
    EXPECT_EQ(std::string(roomy.begin(), roomy.begin() + length),
              std::string("\x05\x00\x01\x01\x00", 5) + std::string("\x08\x00\x02\x01(C)\x00", 8));
}

namespace {

// A character's UTF-8.
std::string utf8_of(uint32_t c)
{
    std::string s;
    if (c < 0x80)
        s += (char)c;
    else if (c < 0x800)
        s += (char)(0xC0 | c >> 6), s += (char)(0x80 | (c & 63));
    else
        s += (char)(0xE0 | c >> 12), s += (char)(0x80 | (c >> 6 & 63)), s += (char)(0x80 | (c & 63));
    return s;
}

}  // namespace

// Every Latin letter, ligature and sign of the reader's table, and each
// locale's own letters (German "ae" for U+00E4), spelled in ASCII and in
// Latin-1 as the C library's iconv spells them under //TRANSLIT in a
// locale of that set (made with localedef into a scratch LOCPATH): the
// spelling gettext's conversion writes.
TEST_F(Charsets, EveryCharacterIsSpelledAsTheCLibrarySpellsIt)
{
    if (shell("command -v localedef").status != 0)
        GTEST_SKIP() << "the C library's localedef is not installed";
    const struct {
        const char *name, *input;
        bool latin;
    } locales[] = {{"en_US", "en_US", false}, {"en_US.ISO-8859-1", "en_US", true}, {"de_DE", "de_DE", false},
                   {"de_DE.ISO-8859-1", "de_DE", true}, {"da_DK", "da_DK", false}, {"hu_HU", "hu_HU", false},
                   {"hr_HR", "hr_HR", false}, {"fr_FR", "fr_FR", false}};
    std::system("mkdir -p locales");
    setenv("LOCPATH", (dir + "/locales").c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // the C library keeps what it read of a LOCPATH locale, and never gives it back
#endif
    const uint32_t blocks[][2] = {{0x00A0, 0x0250}, {0x1E00, 0x1F00}, {0x2000, 0x20C0}, {0x2100, 0x2160},
                                  {0x2190, 0x2300}, {0xFB00, 0xFB07}};
    auto ascii = [](uint32_t c, char *out) { return c < 0x80 ? (out[0] = (char)c, 1) : 0; };
    auto latin = [](uint32_t c, char *out) { return c < 0x100 ? (out[0] = (char)c, 1) : 0; };
    int differ = 0, compared = 0;
    for (const auto &l : locales) {
        std::string charset = l.latin ? "ISO-8859-1" : "ANSI_X3.4-1968";
        shell(std::string("localedef -c -i ") + l.input + " -f " + charset + " locales/" + l.name + " >/dev/null 2>&1");
        locale_t locale = newlocale(LC_ALL_MASK, l.name, (locale_t)0);
        if (!locale) {  // a locale localedef cannot make in the set has no user
            EXPECT_NE(std::string(l.input), "en_US") << "localedef cannot make " << l.name;
            continue;
        }
        locale_t before = uselocale(locale);
        char code[2] = {l.input[0], l.input[1]};
        unsigned own = nls_own_spellings(code);
        iconv_t cd = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
        ASSERT_NE(cd, (iconv_t)-1);
        for (const auto &block : blocks)
            for (uint32_t c = block[0]; c < block[1]; c++) {
                std::string in = utf8_of(c);
                char theirs[64], *ip = &in[0], *op = theirs;
                size_t il = in.size(), ol = sizeof theirs;
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1)
                    op = theirs;
                unsigned char ours[64];
                long n = nls_convert_text((const unsigned char *)in.data(), (unsigned)in.size(), ours, sizeof ours,
                                          l.latin ? +latin : +ascii, false, nullptr, own);
                std::string mine(ours, ours + (n > 0 ? n : 0)), twin(theirs, op);
                compared++;
                if (mine != twin && differ++ < 20)
                    ADD_FAILURE() << l.name << ": U+" << std::hex << c << " spelled '" << to_hex(mine)
                                  << "', the C library's '" << to_hex(twin) << "'";
            }
        iconv_close(cd);
        uselocale(before);
        freelocale(locale);
        if (std::string(l.name) == "de_DE" || std::string(l.name) == "hu_HU")
            EXPECT_NE(own, 0u) << l.name << " spells letters of its own";
    }
    unsetenv("LOCPATH");
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    EXPECT_EQ(differ, 0) << "of " << compared;
}

// What gettext writes for letters an ASCII or Latin-1 screen lacks, the
// reader writes too: ligatures as their letters, signs as ASCII ones, and
// a German locale's own umlauts ("ae"), in the buffer load and the mapped
// one alike.
TEST_F(Charsets, LettersTheScreenLacksAreSpelledAsGettextSpellsThem)
{
    if (std::string(MORVELC_LOOKUP_GETTEXT_PATH).empty())
        GTEST_SKIP() << "the C library has no gettext (libintl.h)";
    if (shell("command -v msgfmt && command -v localedef").status != 0)
        GTEST_SKIP() << "gettext's msgfmt or the C library's localedef is not installed";
    std::ofstream("t.pot") << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                              "msgid \"Works\"\nmsgstr \"\"\n\nmsgid \"Found\"\nmsgstr \"\"\n";
    std::system("mkdir -p NLS locale/de/LC_MESSAGES locales");
    std::ofstream("de.po") << po("de", "nplurals=2; plural=(n != 1);",
                                 // Œuvre œ ﬁ ÷ ä Å ő ©
                                 "msgid \"Works\"\nmsgstr \"\xc5\x92uvre \xc5\x93 \xef\xac\x81 \xc3\xb7 \xc3\xa4 \xc3\x85 "
                                 "\xc5\x91 \xc2\xa9\"\n\n"
                                 // Gefunden ﬂ … ≠ ǅ (whose spelling, D and ž, ASCII lacks: nothing at all)
                                 "msgid \"Found\"\nmsgstr \"Gefunden \xef\xac\x82 \xe2\x80\xa6 \xe2\x89\xa0 \xc7\x85\"\n");
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "NLS/P.EN", "t.pot"}).status, 0);
    ASSERT_EQ(run_program({po_path(), "--reference", "NLS/P.EN", "import", "-o", "NLS/P.DE", "de.po"}).status, 0);
    ASSERT_EQ(shell("msgfmt -c -o locale/de/LC_MESSAGES/p.mo de.po").status, 0);
    ASSERT_EQ(run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "-o", "prog", MORVELC_LOOKUP_PATH, "NLS/P.EN",
                         "NLS/P.DE"}).status, 0);
    ASSERT_EQ(run_apart({MORVELC_ATTACH_PATH, "--reference", "NLS/P.EN", "--index", "-o", "mapped",
                         MORVELC_LOOKUP_MAPPED_PATH, "NLS/P.EN", "NLS/P.DE"}).status, 0);
    const struct {
        const char *name, *input, *charset;
    } made[] = {{"de_DE", "de_DE", "ANSI_X3.4-1968"},
                {"de_DE.ISO-8859-1", "de_DE", "ISO-8859-1"},
                {"en_US", "en_US", "ANSI_X3.4-1968"},
                {"hu_HU", "hu_HU", "ANSI_X3.4-1968"}};
    for (const auto &m : made)
        if (shell(std::string("localedef -i ") + m.input + " -f " + m.charset + " locales/" + m.name + " 2>/dev/null")
                .status != 0)
            GTEST_SKIP() << "localedef cannot make " << m.name << " here";
    const std::vector<std::string> lookups = {"t", "1,0", "Works", "t", "1,1", "Found"};
    std::map<std::string, std::string> shown;
    for (const auto &m : made) {
        // German under every locale: LANGUAGE names it where the locale is another's.
        std::vector<std::string> env = {"LOCPATH=" + dir + "/locales", std::string("LANG=") + m.name, "LANGUAGE=de"};
        std::vector<std::string> ours = {dir + "/prog"}, mapped = {dir + "/mapped"},
                                 theirs = {MORVELC_LOOKUP_GETTEXT_PATH, dir + "/locale", "p"};
        for (auto *v : {&ours, &mapped, &theirs})
            v->insert(v->end(), lookups.begin(), lookups.end());
        Outcome reader = run_program(ours, env), gettext = run_program(theirs, env);
        EXPECT_EQ(reader.out, gettext.out) << "under LANG=" << m.name;
        EXPECT_EQ(run_program(mapped, env).out, reader.out) << "the mapped load under LANG=" << m.name;
        shown[m.name] = reader.out;
    }
    EXPECT_EQ(shown["de_DE"], "OEuvre oe fi / ae AA o (C)\nGefunden fl ... != \n");
    EXPECT_EQ(shown["en_US"], "OEuvre oe fi / a A o (C)\nGefunden fl ... != \n");
    EXPECT_EQ(shown["de_DE.ISO-8859-1"], "OEuvre oe fi \xf7 \xe4 \xc5 o \xa9\nGefunden fl ... != \n");
    EXPECT_EQ(shown["hu_HU"], "OEuvre oe fi / a A o\" (C)\nGefunden fl ... != \n");
}
