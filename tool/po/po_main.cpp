// morvelc-po: message sources to PO files and back, for translators who work
// in PO editors and with the gettext tools, and a reference made from a
// gettext template for a program that moves from gettext.
//   morvelc-po [--charset CS] [-o FILE] template REFERENCE
//   morvelc-po [--charset CS] [-o FILE] export REFERENCE TRANSLATION
//   morvelc-po [--charset CS] [-o FILE] [--reference REF] import PO-FILE
//   morvelc-po [--charset CS] [-o FILE] --ids IDS reference TEMPLATE
//   morvelc-po [--charset CS] [-o FILE] --read-ids IDS reference TEMPLATE
//   morvelc-po --ids IDS ids TEMPLATE
// Message sources are bytes in the character set CS (UTF-8 unless given; a
// program for DOS is translated in its code page, CP850 say); PO files are
// written in UTF-8 and read in the character set their header names. Each
// entry's msgctxt is the message's "set,number", so that equal texts stay
// apart (a reference made from a template keeps the template's msgids and
// contexts, their ids in IDS); an entry is a c-format where its text is a
// printf format. Import (against REF: by msgid) leaves out fuzzy and
// untranslated entries, so that the program shows its default rather than a
// stale text, and says how many. The converted file goes to FILE (or
// standard output); reports go to standard error. Exit status: 0, 1 when an
// error was found (nothing is written then), 2 for wrong usage.
#include "../common/options.h"
#include "../common/output.h"
#include "../common/run_files.h"
#include "po.h"
#include "../common/names.h"
#include "../common/shown.h"

#include "../../host/host.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

static const char usage_text[] =
    "Usage: morvelc-po [OPTION]... template REFERENCE\n"
    "  or:  morvelc-po [OPTION]... export REFERENCE TRANSLATION\n"
    "  or:  morvelc-po [OPTION]... [--reference REF] import PO-FILE\n"
    "  or:  morvelc-po [OPTION]... --ids IDS reference TEMPLATE\n"
    "  or:  morvelc-po [OPTION]... --read-ids IDS reference TEMPLATE\n"
    "  or:  morvelc-po [OPTION]... --ids IDS ids TEMPLATE\n"
    "Convert message sources to PO files for translators, and PO files back.\n"
    "\n"
    "  template         a PO template of the REFERENCE source's messages\n"
    "  export           the TRANSLATION source as a PO file, checked against the\n"
    "                   REFERENCE (its texts are each entry's msgid)\n"
    "  import           a PO file as a message source; fuzzy and untranslated\n"
    "                   entries are left out (the program shows its default)\n"
    "  reference        a reference source made from a gettext TEMPLATE (.pot),\n"
    "                   each msgid at the id the IDS file keeps for it (new ones\n"
    "                   at free ids, the file written anew)\n"
    "  ids              the IDS file alone brought up to the TEMPLATE (new msgids\n"
    "                   at free ids; left untouched when nothing changes)\n"
    "\n"
    "  -o, --output FILE  write to FILE instead of standard output\n"
    "  --ids IDS        the ids file of reference (commit it beside the sources)\n"
    "  --read-ids IDS   the ids file of reference, read and never written: a msgid\n"
    "                   it lacks is an error (for a build; the update runs ids)\n"
    "  --reference REF  import a gettext PO file by msgid (and context) against the\n"
    "                   reference source REF made by reference, not by msgctxt\n"
    "  --leave-out-refused  import: leave an entry it refuses out (kept for the\n"
    "                   translator, fuzzy with the reason) and write the rest\n"
    "  --charset CS     the message sources' character set (default UTF-8; any\n"
    "                   the C library's iconv knows, CP850 say); PO files are\n"
    "                   written in UTF-8, read in the charset their header names\n"
    "  --help           display this help and exit\n"
    "  --version        output version information and exit\n"
    "\n"
    "Exit status: 0, 1 when an error was found (nothing is written; with\n"
    "--leave-out-refused, one that makes the file unreadable), 2 for wrong usage.\n";

static const program_info converter = {"morvelc-po", stderr, usage_text};

int main(int argc, char **argv)
{
    static po_run state;  // the tables of every id
    po_run *run = &state;
    run->sources_charset = "UTF-8";
    const char *output = NULL;
    enum { OUTPUT, CHARSET, IDS_FILE, READ_IDS, REFERENCE, LEAVE_OUT };
    static const known_option options[] = {{"output", 'o', true, OUTPUT},
                                          {"charset", 0, true, CHARSET},
                                          {"ids", 0, true, IDS_FILE},
                                          {"read-ids", 0, true, READ_IDS},
                                          {"reference", 0, true, REFERENCE},
                                          {"leave-out-refused", 0, false, LEAVE_OUT}};
    const char *ids = NULL;
    bool read_only = false;
    const char *value;
    int first = argc;
    for (int key; (key = next_option(&converter, argc, argv, options, &value, &first)) != OPTIONS_END;) {
        if (key < 0)
            return key - OPTIONS_EXIT;  // --help, --version, or wrong usage
        if (key == OUTPUT)
            output = value;
        else if (key == IDS_FILE || key == READ_IDS) {
            if (ids)
                return usage_error(&converter, "give one of --ids and --read-ids, once");
            ids = value;
            read_only = key == READ_IDS;
        }
        else if (key == REFERENCE)
            run->reference = value;
        else if (key == LEAVE_OUT)
            run->leave_out_refused = true;
        else
            run->sources_charset = value;
    }
    const char *const *operands = argv + first;
    int count = argc - first;
    if (count > 4)
        return usage_error(&converter, "too many operands");
    if (count == 0)
        return usage_error(&converter, "no command given");
    const char *command = operands[0];
    if (!((!strcmp(command, "template") && count == 2) || (!strcmp(command, "export") && count == 3) ||
          (!strcmp(command, "import") && count == 2) || (!strcmp(command, "reference") && count == 2) ||
          (!strcmp(command, "ids") && count == 2)))
        return usage_error(&converter, "give template REFERENCE, export REFERENCE TRANSLATION, import PO-FILE, "
                                       "reference TEMPLATE or ids TEMPLATE");
    if (run->reference && strcmp(command, "import") != 0)
        return usage_error(&converter, "--reference is for import");
    if (run->leave_out_refused && strcmp(command, "import") != 0)
        return usage_error(&converter, "--leave-out-refused is for import");
    bool ids_only = !strcmp(command, "ids");
    if ((strcmp(command, "reference") == 0 || ids_only) != (ids != NULL))
        return usage_error(&converter, ids ? "--ids is for reference and ids" : "reference and ids need --ids IDS");
    if (ids_only && (read_only || output))
        return usage_error(&converter, read_only ? "ids writes the ids file: give --ids" : "ids writes the ids file alone: no -o");
    if (!host_knows_charset(run->sources_charset))
        return usage_error(&converter, "the C library knows no such character set");

    // A file to write must be none of the files the run reads, nor the other one it writes.
    static run_files files;
    run_files_start(&files, "the command reads");
    run_files_write(&files, output, "-o", "the output");
    if (read_only)
        run_files_read(&files, ids);
    else
        run_files_write(&files, ids, "--ids", "the ids file");
    run_files_read(&files, run->reference);
    for (int i = 1; i < count; i++)
        run_files_read(&files, operands[i], ids ? "the template" : nullptr);
    if (int clash = run_files_check(&files, &converter))
        return clash;
    host_prepare_process();
    // A copy of a language's PO file in another charset (pl.cp1250.po beside
    // pl.po): gettext's build takes the plain one, and so does this one.
    char charset[64];
    if (!strcmp(command, "import"))
        if (const char *plain = po_plain_sibling(operands[1], charset, sizeof charset)) {
            report(stderr, "%s: note: a copy of %s in the charset %s: %s is the language's file, as gettext's build "
                   "takes it; nothing written\n", operands[1], plain, charset, plain);
            return 0;
        }
    if (ids_only) {
        // The ids file only, left as it stands when it already holds these ids.
        if (make_reference(run, operands[1], ids, false, NULL) != 0)
            return 1;
        output_stage stage;
        FILE *out = output_staged(&stage, ids, stderr);
        if (out)
            write_ids(out);
        return !out || output_staged_close(&stage, false) != 0 ? 1 : 0;
    }
    if (read_only) {
        // A build's reference, left as it stands (its time too) when its
        // bytes would not change, so that what is made from it is not made again.
        output_stage stage;
        FILE *out = output_staged(&stage, output, stderr);
        if (!out)
            return 1;
        int failed = make_reference(run, operands[1], ids, true, out);
        return output_staged_close(&stage, failed != 0) != 0 || failed ? 1 : 0;
    }
    // Written beside the output and renamed over it only when all went well.
    output_file file;
    FILE *out = output_open(&file, output, stderr);
    if (!out)
        return 1;
    int failed;
    if (!strcmp(command, "import")) {
        run->output = output;
        failed = read_po(run, operands[1], out);
        // A source written to a file whose name has an extension is one
        // morvelc-attach takes: by that name, or the mark written.
        source_language language;
        if (failed != 1 && output && file.how == HOST_REPLACE && host_split_path(output).extension &&
            language_of_name(output, run->language_mark, &language, stderr) != 0)
            failed = 1;
    } else if (!strcmp(command, "reference")) {
        // Both made whole and flushed to disk before either is put in place;
        // then the ids file, then the reference: a failure leaves both old,
        // or the new ids file with the old reference, which the next run
        // makes again from it.
        output_file ids_file;
        bool writes_ids = false;
        failed = make_reference(run, operands[1], ids, false, out);
        if (!failed) {
            FILE *ids_out = output_open(&ids_file, ids, stderr);
            writes_ids = ids_out != NULL;
            if (ids_out)
                write_ids(ids_out);
            else
                failed = 1;
        }
        if (!failed && (output_ready(&file) != 0 || (writes_ids && output_ready(&ids_file) != 0)))
            failed = 1;
        if (writes_ids && output_close(&ids_file, failed != 0) != 0)
            failed = 1;
    } else
        failed = write_po(run, out, operands[1], !strcmp(command, "export") ? operands[2] : NULL);
    if (output_close(&file, failed == 1) != 0)
        return 1;
    return failed ? 1 : 0;
}
