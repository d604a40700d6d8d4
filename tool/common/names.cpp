/*
 * Works out the language of a message source, and checks, labels and orders languages. Code and
 * tag come from the file name's extension, from a "# @language" mark, or from both where they
 * agree. language_of_source looks for the mark and passes it to language_of_name, which reads the
 * extension and settles between the two. Marks and longer extensions go through
 * language_from_name, which turns down a name the tag cannot hold in full.
 */
#include "names.h"

#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_language.h"
#include "../../host/host.h"
#include "compile.h"
#include "shown.h"

#include <stdio.h>
#include <string.h>

bool source_code(const char *name, char code[3])
{
    const char *dot = strrchr(name, '.');
    if (!dot || strlen(dot + 1) != 2)
        return false;
    code[0] = host_upper(dot[1]);
    code[1] = host_upper(dot[2]);
    code[2] = 0;
    return true;
}

bool code_is_valid(unsigned char first, unsigned char second)
{
    auto name_byte = [](unsigned char c) { return c > 0x20 && c != 0x7F && !strchr("\"*+,./:;<=>?[\\]|", c); };
    return name_byte(first) && name_byte(second);
}

bool language_code(const char *name, char code[3])
{
    // code is filled in even when the answer is false, as long as the extension has two
    // characters.
    return source_code(name, code) && code_is_valid((unsigned char)code[0], (unsigned char)code[1]);
}

void language_label(const char code[2], uint32_t tag, char label[16])
{
    if (tag)
        nls_language_name(code, tag, label);
    // code need not end in a NUL: the precision stops the read at two bytes.
    if (!tag || !label[0])
        snprintf(label, 16, "%.2s", code);
}

// A language name's parts as the tag holds them: false for one it cannot
// (a territory that is not two letters, a modifier not in the list).
static bool language_from_name(const char *name, size_t length, source_language *language)
{
    unsigned char code[2];
    uint32_t tag;
    if (nls_parse_language(name, length, code, &tag) != 0)
        return false;
    language->code[0] = (char)code[0];
    language->code[1] = (char)code[1];
    language->code[2] = 0;
    language->tag = tag;
    // What the tag holds must be all the name says: no part dropped.
    char back[16];
    // The name is built back from code and tag and compared with case folded (bit 0x20 set on both
    // sides), so "pt_br" matches "pt_BR"; a part that was dropped makes the two differ. language
    // is filled in either way, so the result must be checked.
    nls_language_name(language->code, tag, back);
    size_t n = 0;
    while (n < length && back[n] && (back[n] | 0x20) == (name[n] | 0x20))
        n++;
    language_label(language->code, tag, language->name);
    return n == length && !back[n];
}

// The source_file is static and shared between calls, so two must not run at once. A source that
// cannot be opened counts as one without a mark: its name alone decides.
int language_of_source(const char *path, source_language *language, FILE *reports)
{
    // A mark before the first message says more than a name can.
    static source_file source;
    char mark[64] = "";
    if (source_open(&source, path) == 0) {
        // Must follow source_open, which clears it; otherwise the loop would be given no comment
        // lines to search.
        source.report_comments = true;
        for (int kind; (kind = source_next(&source)) != SOURCE_END && kind != SOURCE_MESSAGE && kind != SOURCE_LONG_TEXT;) {
            const char *p = source.line + strspn(source.line, " \t");
            if (kind != SOURCE_COMMENT || *p++ != '#')
                continue;
            p += strspn(p, " \t");
            if (!strncmp(p, "@language", 9) && (p[9] == ' ' || p[9] == '\t')) {
                p += 9 + strspn(p + 9, " \t");
                snprintf(mark, sizeof mark, "%s", p);
                break;
            }
        }
        source_close(&source);
    }
    return language_of_name(path, mark, language, reports);
}

int language_of_name(const char *path, const char *mark, source_language *language, FILE *reports)
{
    memset(language, 0, sizeof *language);
    // The extension of the file name, behind a '/' or '\\' and a drive alike.
    host_path_parts parts = host_split_path(path);
    const char *dot = parts.extension ? path + parts.drive + parts.directory + parts.base : NULL;
    bool named = false;
    if (dot) {
        size_t length = strlen(dot + 1);
        // Two characters are taken as a bare code and leave the tag 0 from the memset: "PROG.pt"
        // gives PT. Any other length is read as a language name.
        if (length == 2) {
            named = language_code(path, language->code);
            snprintf(language->name, sizeof language->name, "%s", language->code);
        } else {
            named = language_from_name(dot + 1, length, language);
        }
    }
    if (!mark[0]) {
        if (!named)
            report(reports, "%s: error: not a message source name (its extension is the two-letter language code, or a "
                   "language such as pt_BR, fil or sr@latin)\n", path);
        return named ? 0 : 1;
    }
    // With a mark, a name that gave no language is no error: "notes.txt" marked fil is taken as
    // fil.
    source_language marked;
    if (!language_from_name(mark, strlen(mark), &marked)) {
        // Holds the whole list plus a ", " for each modifier; the list is NUL-ended strings,
        // closed by an empty one.
        char modifiers[sizeof NLS_MODIFIER_LIST + 2 * NLS_MODIFIERS];
        size_t n = 0;
        for (const char *m = nls_modifiers; *m; m += strlen(m) + 1)
            n += (size_t)snprintf(modifiers + n, sizeof modifiers - n, "%s%s", n ? ", " : "", m);
        report(reports, "%s: error: '# @language %s' names no language a catalogue holds (ll, lll, ll_CC, "
               "ll@modifier; the modifiers: %s)\n", path, mark, modifiers);
        return 1;
    }
    // The mark may say more than the name (PROG.PT marked pt_BR), never another language.
    if (named && (memcmp(marked.code, language->code, 2) != 0 || (language->tag && language->tag != marked.tag))) {
        report(reports, "%s: error: its name says %s, its mark '# @language %s'\n", path, language->name, mark);
        return 1;
    }
    *language = marked;
    return 0;
}

void language_order(const source_language *languages, int count, int order[])
{
    // Pass 0 takes the untagged, pass 1 the tagged, each in index order: tags 5, 0, 7, 0 give 1,
    // 3, 0, 2. order needs room for count entries.
    int n = 0;
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < count; i++)
            if ((languages[i].tag != 0) == (pass == 1))
                order[n++] = i;
}

bool name_the_header_defines(const char *name)
{
    // name is compared without the header's prefix, and case matters.
    return !strcmp(name, "BLOCK_MAX") || !strcmp(name, "BUFFER_MAX") || !strcmp(name, "MESSAGES_H");
}
