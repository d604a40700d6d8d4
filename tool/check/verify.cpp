// morvelc-check --program, and the measure of each block against the
// program's buffer.
#include "../common/block.h"
#include "check.h"
#include "../morvelc/inspect.h"
#include "../common/shown.h"
#include "../../catalogue/nls_convert.h"
#include "../../catalogue/nls_index.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// 1 when the size bytes at a of fd_a equal those at b of fd_b, 0 when they
// differ, -1 with errno when either could not be read.
static int same_bytes(int fd_a, int64_t a, int fd_b, int64_t b, uint32_t size)
{
    static unsigned char one[HOST_STREAM_BUFFER], other[HOST_STREAM_BUFFER];
    for (uint32_t done = 0; done < size;) {
        unsigned long chunk = size - done < sizeof one ? size - done : sizeof one;
        long got_a = host_read_at(fd_a, a + done, one, chunk), got_b = got_a < 0 ? 0 : host_read_at(fd_b, b + done, other, chunk);
        if (got_a < 0 || got_b < 0)
            return -1;  // errno says why
        if (got_a != (long)chunk || got_b != (long)chunk || memcmp(one, other, chunk) != 0)
            return 0;
        done += (uint32_t)chunk;
    }
    return 1;
}

// The verification a packager runs after any strip: the program carries,
// byte for byte, the blocks that ATTACH builds from the sources, in order.
int verify_program(const char *program, char **sources, int count, FILE *reports, bool fill)
{
    int fd = host_open(program, host_access::read);
    if (fd < 0) {
        report(reports, "%s: error: can't open: %s\n", program, host_error_text(errno));
        return 1;
    }
    int failed = verify_catalogue(fd, program, sources, count, reports, false, fill);
    host_close(fd);
    return failed;
}

int verify_catalogue(int fd, const char *program, char **sources, int count, FILE *reports, bool quiet, bool fill,
                     const unsigned char *const *skip, const source_language *known)
{
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    // morvelc-check says first what the reader found instead, as the tool's loader says it.
    nls_found how = quiet ? nls_find(fd, &container, directory) : nls_found::container;
    if (how == nls_found::read_error) {
        report(reports, "%s: error: can't read because<%s>\n", program, host_error_text(errno));
        return 1;
    }
    bool found = quiet ? how == nls_found::container : nls_locate(fd, program, &container, directory) == 0;
    if (!found) {
        // Nothing tells a program never attached from one whose catalogue a
        // rewriter dropped: both have no trailer. The words name both.
        report(reports, "%s: error: carries no catalogue: it was never attached, or strip, objcopy or another rewriter "
               "run after the attach dropped it; attach it after the last of them (morvelc %s ATTACH ...)\n",
               program, program);
        return 1;
    }
    int failed = 0;
    if (container.count != (uint32_t)count) {
        report(reports, "%s: error: carries %u languages, the sources give %d\n", program, (unsigned)container.count, count);
        failed = 1;
    }
    host_output out;
    // The blocks stand in the order ATTACH's writer gives them: the plain
    // ones first, then the tagged ones.
    static source_language read[NLS_MAX_LANGUAGES];
    int order[NLS_MAX_LANGUAGES];
    int counted = count < NLS_MAX_LANGUAGES ? count : NLS_MAX_LANGUAGES;
    for (int i = 0; !known && i < counted; i++)
        if (language_of_source(sources[i], &read[i], reports) != 0) {
            failed = 1;
            read[i].code[0] = 0;
        }
    const source_language *languages = known ? known : read;
    language_order(languages, counted, order);
    for (int k = 0; k < counted && (uint32_t)k < container.count; k++) {
        int i = order[k];
        if (!languages[i].code[0])
            continue;
        const char *code = languages[i].name;
        const nls_entry *entry = &directory[k];
        char label[16], tagged[80];
        language_label(entry->code, entry->tag, label);
        // Where only the tag differs, the line names it: a tag this version does not know by its number.
        if (entry->tag && !memcmp(label, entry->code, 2) && !label[2])
            snprintf(tagged, sizeof tagged, "%s with a tag this version does not know (0x%08X)", label, (unsigned)entry->tag);
        else
            snprintf(tagged, sizeof tagged, "%s", label);
        if (memcmp(entry->code, languages[i].code, 2) != 0 || entry->code[2] != 0 || entry->tag != languages[i].tag) {
            report(reports, "%s: error: language %d is %s, the sources give %s (%s)\n", program, k + 1, tagged, code,
                   sources[i]);
            failed = 1;
            continue;
        }
        int scratch = host_scratch_file();
        if (scratch < 0) {
            report(reports, "%s: error: no scratch file because<%s>\n", program, host_error_text(errno));
            return 1;
        }
        host_output_init(&out, scratch, host_mode::binary, 0);
        uint32_t size = entry->end - entry->start;
        int64_t at = (int64_t)(int32_t)(entry->start + (uint32_t)container.delta);
        // A block that ends with a stored index's footer is compiled with
        // one, which must then be the one its records give.
        unsigned char footer[4];
        static bool with_index[NLS_MAX_LANGUAGES];
        memset(with_index, 0, sizeof with_index);
        long got = at >= 0 && size >= NLS_STORED_FOOTER ? host_read_at(fd, at + size - NLS_STORED_FOOTER, footer, sizeof footer)
                                                        : 0;
        if (got < 0) {
            report(reports, "%s: error: can't read because<%s>\n", program, host_error_text(errno));
            host_close(scratch);
            return 1;
        }
        with_index[i] = got == (long)sizeof footer && !memcmp(footer, "MVIX", 4);
        // morvelc-check --program: with the compiler's words.
        // In the character set its entry names.
        block_plan plan = {sources, languages, counted, skip, fill, !quiet, with_index, entry->charset};
        int unread;
        if (compile_block(&out, &plan, i, nullptr, &unread) == -1 && !quiet) {
            shown_name shown_path;
            printf("can't open %s\n", shown(sources[unread], &shown_path));
        }
        if (host_flush(&out) != 0) {
            report(reports, "%s: error: can't write a scratch file because<%s>\n", program, host_error_text(out.error));
            failed = 1;
        } else if (int same = host_tell(&out) != (int64_t)size || at < 0 ? 0 : same_bytes(fd, at, scratch, 0, size);
                   same < 0) {
            report(reports, "%s: error: can't read because<%s>\n", program, host_error_text(errno));
            failed = 1;
        } else if (!same) {
            report(reports, "%s: error: language %s differs from what %s compiles to: attach it again\n", program, code,
                   sources[i]);
            failed = 1;
        }
        host_close(scratch);
    }
    if (!failed && !quiet)
        report(reports, "%s: carries the catalogue of the sources (%d languages)\n", program, count);
    return failed;
}

// The size of block i as morvelc-attach compiles it; *needed, the bytes of
// a buffer that holds it with its lookup index, *stored those the index
// stored behind it adds. -1 when a source does not open (the check of the
// source says so), -2 with errno when the block could not be measured (a
// scratch file that fails, a source unread).
static long block_size(const block_plan *plan, int i, long *needed, long *stored)
{
    static host_output out;
    int scratch = host_scratch_file();
    if (scratch < 0)
        return -2;
    host_output_init(&out, scratch, host_mode::binary, 0);
    // The check of the source reports its lines; the compile here only measures.
    int unread, compiled = compile_block(&out, plan, i, nullptr, &unread);
    if (compiled != 0 || host_flush(&out) != 0) {
        int error = compiled != 0 ? errno : out.error;
        host_close(scratch);
        errno = error;
        return compiled == -1 ? -1 : -2;
    }
    long size = (long)host_tell(&out);
    *needed = size;
    unsigned char *block = size > 0 ? (unsigned char *)malloc((size_t)size) : NULL;
    long got = block ? host_read_at(scratch, 0, block, (unsigned long)size) : size > 0 ? (errno = ENOMEM, -1) : 0;
    *stored = 0;
    if (got == size && block) {
        *needed = (long)nls_buffer_needed(block, (uint32_t)size);
        // A UTF-8 block is converted where the user's screen shows another
        // set: room for its texts spelled in ASCII, the longest any set of
        // one byte a character writes them (the C locale's, an ISO-8859 one's),
        // under whichever locale's own spellings need the most.
        uint32_t lead = 0;
        for (unsigned own = 0; plan->charset == NLS_CHARSET_UTF8 && own < NLS_OWN_SPELLINGS; own++) {
            uint32_t its = nls_convert_lead(block, (uint32_t)size, [](uint32_t, char *) { return 0; }, own);
            lead = its > lead ? its : lead;
        }
        *needed += (long)lead;
        *stored = (long)nls_stored_index_size(block, (uint32_t)size);
    }
    int error = got != size ? (got < 0 ? errno : EIO) : 0;
    free(block);
    host_close(scratch);
    if (error) {
        errno = error;
        return -2;
    }
    return size;
}

long check_buffer(check_state *c, char **sources, int count, long buffer, long *room, bool index, bool *indexed,
                  const source_language *languages, bool fill, int charset)
{
    static source_language read[NLS_MAX_LANGUAGES];
    int counted = count < NLS_MAX_LANGUAGES ? count : NLS_MAX_LANGUAGES;
    for (int i = 0; !languages && fill && i < counted; i++)  // without the fill, no block needs them
        if (language_of_source(sources[i], &read[i], nullptr) != 0)
            read[i].code[0] = 0;  // no language: its block is its own records
    block_plan plan = {sources, languages ? languages : read, counted, nullptr, fill, false, nullptr, charset};
    long largest = 0;
    *room = 0;
    for (int i = 0; i < count; i++) {
        long needed, stored;
        // Past a catalogue's languages (ATTACH refuses the rest), each alone.
        static const source_language none = {};
        block_plan alone = {sources + i, &none, 1, nullptr, false, false, nullptr, charset};
        long size = i < counted ? block_size(&plan, i, &needed, &stored) : block_size(&alone, 0, &needed, &stored);
        if (size == -2) {
            report(c->reports, "%s: error: can't measure its block because<%s>\n", sources[i], host_error_text(errno));
            c->errors++;
        }
        if (size < 0)
            continue;  // else reported by the check of the source
        if (needed + stored > *room)
            *room = needed + stored;
        // The index is stored where asked for, or where the buffer holds it
        // beside the one the load builds.
        bool with_index = index || (buffer >= 0 && needed + stored <= buffer);
        if (indexed && i < NLS_MAX_LANGUAGES)
            indexed[i] = with_index;
        long written = size + (with_index ? stored : 0);
        const char *dot = strrchr(sources[i], '.');
        if (buffer >= 0 && written > buffer) {
            report(c->reports, "%s: error: the %s block is %ld bytes%s, more than the program's buffer of %ld bytes\n",
                   sources[i], dot ? dot + 1 : "", written, with_index ? " with its index" : "", buffer);
            c->errors++;
        }
        if (size + stored > largest)
            largest = size + stored;
    }
    return largest;
}
