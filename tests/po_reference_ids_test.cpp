// morvelc-po reference and its ids file: the file checked whole before it
// is used, an id a msgid keeps for good (singular and plural), a context
// that cannot make a line of its own, names the header does not define, and
// every free id for a template of many msgids.
#include "fixture.h"

#include <sys/stat.h>

namespace {

using ReferenceIds = TempDir;
const std::string header = "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";

Outcome reference(const std::string &pot = "p.pot")
{
    return run_program({po_path(), "--ids", "ids.txt", "reference", "-o", "P.EN", pot});
}

std::string entry(const std::string &msgid) { return "msgid \"" + msgid + "\"\nmsgstr \"\"\n\n"; }
std::string plural_entry(const std::string &singular, const std::string &plural)
{
    return "#, c-format\nmsgid \"" + singular + "\"\nmsgid_plural \"" + plural + "\"\nmsgstr[0] \"\"\nmsgstr[1] \"\"\n\n";
}

// Every fault of the ids file is refused with its line before anything is
// written: the reference and the ids file stay as they were.
TEST_F(ReferenceIds, AnIdsFileIsCheckedWholeBeforeUse)
{
    write_file("p.pot", header + entry("Open") + entry("Delete everything") + plural_entry("%d file", "%d files"));
    const struct {
        const char *what, *ids, *said;
    } cases[] = {
        {"one id twice", "1,0 OPEN:Open\n1,0 DELETE_EVERYTHING:Delete everything\n",
         "ids.txt:2: error: 1,0 is another msgid's (line 1)\n"},
        {"an id within a plural's six", "1,0-5 FILE:%d file\n1,3 OPEN:Open\n",
         "ids.txt:2: error: 1,3 is another msgid's (line 1)\n"},
        {"the plural rule's id", "255,255 OPEN:Open\n", "ids.txt:1: error: its ids reach 255,255, the plural rule's\n"},
        {"a plural over the rule's id", "255,250-255 FILE:%d file\n",
         "ids.txt:1: error: its ids reach 255,255, the plural rule's\n"},
        {"one msgid twice", "1,0 OPEN:Open\n1,1 OPEN_2:Open\n", "ids.txt:2: error: the msgid has an id already (line 1)\n"},
        {"one name twice", "1,0 OPEN:Open\n1,1 OPEN:Delete everything\n",
         "ids.txt:2: error: the name OPEN is another msgid's (line 1)\n"},
        {"a name the header defines", "1,0 BUFFER_MAX:Open\n",
         "ids.txt:1: error: its name is one the header defines itself\n"},
        {"a name begun by a digit", "1,0 9LIVES:Open\n",
         "ids.txt:1: error: its name is no C identifier of letters, digits and single '_', begun by a letter\n"},
        {"a name with a double '_'", "1,0 OPEN__IT:Open\n",
         "ids.txt:1: error: its name is no C identifier of letters, digits and single '_', begun by a letter\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file("ids.txt", c.ids);
        write_file("P.EN", "1,0:an old reference\n");
        Outcome r = reference();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.said);
        EXPECT_EQ(read_file("ids.txt"), c.ids);
        EXPECT_EQ(read_file("P.EN"), "1,0:an old reference\n");
    }
    // The same lines, each fault mended, are taken.
    write_file("ids.txt", "1,0 OPEN:Open\n1,1 DELETE_EVERYTHING:Delete everything\n2,0-5 FILE:%d file\n");
    EXPECT_EQ(reference().status, 0);
}

// A msgid that turns plural takes its six slots once and keeps them, as its
// singular keeps its id when it turns back: the same ids and names on every run.
TEST_F(ReferenceIds, AMsgidThatTurnsPluralKeepsItsIdsForGood)
{
    write_file("singular.pot", header + "#, c-format\n" + entry("%d file") + entry("Open"));
    write_file("plural.pot", header + plural_entry("%d file", "%d files") + entry("Open"));
    ASSERT_EQ(reference("singular.pot").status, 0);
    const std::string singular = read_file("P.EN");
    EXPECT_NE(singular.find("# @name FILE\n1,0:%d file\n"), std::string::npos) << singular;
    ASSERT_EQ(reference("plural.pot").status, 0);
    const std::string plural = read_file("P.EN"), ids = read_file("ids.txt");
    EXPECT_NE(plural.find("# @plural FILE_2\n1,2:%d file\n1,3:%d files\n"), std::string::npos) << plural;
    for (int run = 0; run < 2; run++) {
        ASSERT_EQ(reference("plural.pot").status, 0);
        EXPECT_EQ(read_file("P.EN"), plural) << "run " << run;
        EXPECT_EQ(read_file("ids.txt"), ids) << "run " << run;
    }
    ASSERT_EQ(reference("singular.pot").status, 0);
    EXPECT_EQ(read_file("P.EN"), singular) << "back to singular: its old id and name";
    EXPECT_EQ(read_file("ids.txt"), ids);
}

// A context is one "# @context" line of the reference: one that does not
// fit is left out with its length, as a msgid longer than a message is, so
// that no text ever makes a line of its own.
TEST_F(ReferenceIds, AContextNeverMakesALineOfItsOwn)
{
    const std::string long_context = std::string(500, 'a') + "9,9:INJECTED";
    const std::string fitting = std::string(490, 'b');
    write_file("p.pot", header + "msgctxt \"" + long_context + "\"\n" + entry("Open") + "msgctxt \"" + fitting + "\"\n" +
                            entry("Close"));
    Outcome r = reference();
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "p.pot:5: warning: the msgctxt is 512 bytes, more than a '# @context' line holds (499 characters "
                     "as written): left out of the reference (the program shows its own text)\n");
    const std::string made = read_file("P.EN");
    EXPECT_EQ(made.find("INJECTED"), std::string::npos) << made;
    EXPECT_NE(made.find("# @context " + fitting + "\n"), std::string::npos);
    size_t longest = 0;
    for (size_t at = 0, end; at < made.size(); at = end + 1) {
        end = made.find('\n', at);
        longest = std::max(longest, end - at);
    }
    EXPECT_LE(longest, 510u);
    Outcome header_made = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "P.EN"});
    EXPECT_EQ(header_made.status, 0) << header_made.out;
    EXPECT_EQ(read_file("p.h").find("9_9"), std::string::npos);
    // The ids file it wrote is one the next run takes.
    const std::string ids = read_file("ids.txt");
    EXPECT_EQ(reference().status, 0);
    EXPECT_EQ(read_file("ids.txt"), ids);
}

// A msgid whose words make a name the header defines itself gets a suffix.
TEST_F(ReferenceIds, NamesAreNeverTheHeadersOwn)
{
    write_file("p.pot", header + entry("Block max") + entry("Buffer max") + entry("Messages h"));
    ASSERT_EQ(reference().status, 0);
    const std::string made = read_file("P.EN");
    for (const char *name : {"# @name BLOCK_MAX_2\n", "# @name BUFFER_MAX_2\n", "# @name MESSAGES_H_2\n"})
        EXPECT_NE(made.find(name), std::string::npos) << name << made;
    Outcome r = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "P.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
}

// Every msgid shape real templates hold makes a name the header takes: no
// letter to begin with, no word at all, a word repeated, a stem cut short
// where a '_' stood before its number.
TEST_F(ReferenceIds, EveryMsgidMakesANameTheHeaderTakes)
{
    const std::string long_words = "Averyveryveryverylongword_ Anotherveryverylongword";
    std::string pot = header;
    const char *shapes[] = {"24px", "--3way outside a repository", "%d", "100%%", "2", "...", "\u0394", "-",
                            "a a a a", "Open", "_private", "3", "%s: %s", "24px!"};
    int context = 0;
    for (const char *msgid : shapes)
        pot += entry(msgid) + "msgctxt \"" + std::to_string(context++) + "\"\n" + entry(msgid);
    for (int i = 0; i < 3; i++)
        pot += "msgctxt \"" + std::to_string(i) + "\"\n" + entry(long_words);
    write_file("p.pot", pot);
    Outcome made = reference();
    ASSERT_EQ(made.status, 0) << made.out;
    Outcome r = run_program({checker_path(), "--header", "p.h", "--prefix", "P", "P.EN"});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string ids = read_file("ids.txt");
    EXPECT_EQ(ids.find("__"), std::string::npos) << ids;
    EXPECT_NE(ids.find(" MSG_24PX:24px\n"), std::string::npos) << ids;
    EXPECT_NE(ids.find(" MSG_3WAY_OUTSIDE_A_REPOSITORY:"), std::string::npos) << ids;
}

// Twenty thousand msgids that share their first four words: each takes a
// free id and a name of its own (past 16,384, where the table once ended).
TEST_F(ReferenceIds, EveryFreeIdForManyMsgids)
{
    std::string pot = header;
    for (int i = 0; i < 20000; i++)
        pot += entry("Could not open the file number " + std::to_string(i));
    write_file("p.pot", pot);
    Outcome r = reference();
    ASSERT_EQ(r.status, 0) << r.out.substr(0, 500);
    const std::string made = read_file("P.EN");
    EXPECT_NE(made.find("# @name COULD_NOT_OPEN_THE\n1,0:Could not open the file number 0\n"), std::string::npos);
    EXPECT_NE(made.find("# @name COULD_NOT_OPEN_THE_20000\n"), std::string::npos);
    EXPECT_NE(made.find("\n79,31:Could not open the file number 19999\n"), std::string::npos);
    EXPECT_EQ(run_program({checker_path(), "P.EN"}).status, 0);
    // A stem as long as a name may be: its numbers cut the stem, never themselves, and every name stays its own.
    pot = header;
    for (int i = 0; i < 1500; i++)
        pot += entry("Supercalifragilisticexpialidociousness of the number " + std::to_string(i));
    write_file("long.pot", pot);
    ASSERT_EQ(run_program({po_path(), "--ids", "long.txt", "reference", "-o", "LONG.EN", "long.pot"}).status, 0);
    const std::string long_made = read_file("LONG.EN");
    EXPECT_NE(long_made.find("# @name SUPERCALIFRAGILISTICEXPIALIDOCIOUSN\n"), std::string::npos) << long_made.substr(0, 400);
    EXPECT_NE(long_made.find("# @name SUPERCALIFRAGILISTICEXPIALIDOCIOUS_1500\n"), std::string::npos);
    Outcome header_made = run_program({checker_path(), "--header", "long.h", "--prefix", "P", "LONG.EN"});
    EXPECT_EQ(header_made.status, 0) << header_made.out.substr(0, 400);
}

// A build reads the ids the project keeps and never writes them: a msgid
// the file lacks fails it in one line that names the command that gives it
// an id, and that command (ids) writes the ids file alone, leaving it as it
// stands (its time too) when nothing changes.
TEST_F(ReferenceIds, ABuildReadsTheKeptIdsAndOnlyTheUpdateWritesThem)
{
    write_file("p.pot", header + entry("Open") + plural_entry("%d file", "%d files"));
    ASSERT_EQ(reference().status, 0);
    const std::string ids = read_file("ids.txt"), made = read_file("P.EN");
    const std::vector<std::string> build = {po_path(), "--read-ids", "ids.txt", "reference", "-o", "B.EN", "p.pot"};
    ASSERT_EQ(run_program(build).status, 0);
    EXPECT_EQ(read_file("B.EN"), made) << "the same reference as the run that gave the ids";
    write_file("p.pot", header + entry("Open") + entry("Close it") + plural_entry("%d file", "%d files") +
                            entry("Quit"));
    write_file("B.EN", "1,0:as it was\n");
    Outcome refused = run_program(build);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "p.pot:8: error: 2 msgids have no id in ids.txt (the first: \"Close it\"): run morvelc-po "
                           "--ids ids.txt ids p.pot (with the update of the PO files) to give them theirs\n");
    EXPECT_EQ(read_file("ids.txt"), ids);
    EXPECT_EQ(read_file("B.EN"), "1,0:as it was\n");
    Outcome updated = run_program({po_path(), "--ids", "ids.txt", "ids", "p.pot"});
    ASSERT_EQ(updated.status, 0) << updated.out;
    EXPECT_EQ(updated.out, "");
    EXPECT_NE(read_file("ids.txt").find(" CLOSE_IT:Close it\n"), std::string::npos) << read_file("ids.txt");
    EXPECT_EQ(read_file("ids.txt").find(ids.substr(ids.find("\n1,"))), ids.find("\n1,")) << "the old ids stay";
    ASSERT_EQ(run_program(build).status, 0);
    EXPECT_NE(read_file("B.EN").find("# @name QUIT\n"), std::string::npos);
    // Neither the update nor the build touches a file whose bytes stay.
    ASSERT_EQ(std::system("touch -d 2001-01-01 ids.txt B.EN"), 0);
    auto mtime = [](const char *name) {
        struct stat s;
        return stat(name, &s) == 0 ? (long)s.st_mtime : -1L;
    };
    const long old_time = mtime("ids.txt");
    ASSERT_EQ(run_program({po_path(), "--ids", "ids.txt", "ids", "p.pot"}).status, 0);
    ASSERT_EQ(run_program(build).status, 0);
    EXPECT_EQ(mtime("ids.txt"), old_time) << "nothing new: the ids file stands as it was";
    EXPECT_EQ(mtime("B.EN"), old_time) << "the same reference: it stands as it was";
    for (const std::vector<std::string> &wrong :
         {std::vector<std::string>{po_path(), "--read-ids", "ids.txt", "ids", "p.pot"},
          {po_path(), "--ids", "ids.txt", "-o", "x", "ids", "p.pot"},
          {po_path(), "--ids", "ids.txt", "--read-ids", "ids.txt", "reference", "p.pot"}})
        EXPECT_EQ(run_program(wrong).status, 2) << wrong[1];
}

}  // namespace
