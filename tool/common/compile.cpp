// Message source format: one message per line, "set,number:text".
#include "compile.h"
#include "charset.h"
#include "shown.h"

#include "../../catalogue/morvelc/nls_container.h"

#include <stdint.h>
#include <stdio.h>
#include <limits.h>
#include <string.h>

static int is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

static const char *skip_space(const char *p)
{
    while (is_space(*p))
        p++;
    return p;
}

// A decimal number with an optional sign, after optional white space, taken
// modulo 65536 however many digits it has. NULL when there is no digit.
static const char *scan_number(const char *p, unsigned *value)
{
    p = skip_space(p);
    int negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return NULL;
    uint16_t v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        v = (uint16_t)(v * 10 + (*p - '0'));
    *value = negative ? (uint16_t)-v : v;
    return p;
}

// "set , number :" then at least one character that is not white space.
static int scan_message(const char *line, unsigned *set, unsigned *number)
{
    const char *p = scan_number(line, set);
    if (!p)
        return 0;
    p = skip_space(p);
    if (*p++ != ',')
        return 0;
    p = scan_number(p, number);
    if (!p)
        return 0;
    p = skip_space(p);
    if (*p++ != ':')
        return 0;
    return *skip_space(p) != 0;
}

static void put_record(host_output *out, unsigned id, const char *text, size_t length)
{
    unsigned char header[sizeof(nls_record)];
    unsigned size = (unsigned)length + sizeof(nls_record) + 1;
    header[0] = (unsigned char)size;
    header[1] = (unsigned char)(size >> 8);
    header[2] = (unsigned char)id;
    header[3] = (unsigned char)(id >> 8);
    host_put(out, header, sizeof header);
    host_put(out, text, (unsigned)length + 1);
}

int source_open(source_file *source, const char *path)
{
    int fd = host_open(path, host_access::read);
    if (fd < 0)
        return -1;
    host_input_init(&source->in, fd, host_mode::text);
    source->line_number = source->lines_read = 0;
    source->report_comments = source->long_texts = source->has_ahead = false;
    source->continued = 0;
    source->charset = NLS_CHARSET_UTF8;
    return 0;
}

void source_close(source_file *source) { host_close(source->in.fd); }

bool source_starts_with_bom(const source_file *source)
{
    unsigned char first[3];
    return host_read_at(source->in.fd, 0, first, sizeof first) == 3 && first[0] == 0xEF && first[1] == 0xBB &&
           first[2] == 0xBF;
}

// Reads of at most 511 characters. For morvelc's own ATTACH a longer line
// comes in pieces, each a line of its own, as it always has; with
// long_texts a longer line is read whole and refused whole: cut is its
// length, and no piece of it is taken for a line. Trailing blanks, tabs,
// CRs and LFs are cut. false at the end, or when a read failed (in.error
// says why: what it left of a line is no line).
static bool read_line(source_file *source, char *line, size_t *cut)
{
    if (host_read_line(&source->in, line, SOURCE_LINE_SIZE) < 0 || source->in.error)
        return false;
    source->lines_read++;
    size_t length = strlen(line);
    *cut = length == SOURCE_LINE_SIZE - 1 && line[length - 1] != '\n' ? length : 0;
    if (*cut && source->long_texts) {
        char rest[SOURCE_LINE_SIZE];
        size_t more = 0;
        for (bool ended = false; !ended && host_read_line(&source->in, rest, sizeof rest) >= 0 && !source->in.error;) {
            size_t n = strlen(rest);
            ended = n < sizeof rest - 1 || rest[n - 1] == '\n';
            more += n - (n && rest[n - 1] == '\n');
        }
        // A line of exactly 511 characters holds: only its newline was left.
        *cut = more ? length + more : 0;
    }
    while (length && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r' ||
                      line[length - 1] == '\n'))
        length--;
    line[length] = 0;
    return true;
}

// The continuation lines below the message just read, joined to its text
// in long_text (the bytes past the limit counted, not kept). The first line
// that is none stays read ahead.
static void join_continuations(source_file *source, char *text)
{
    size_t length = strlen(text), total = length;
    memcpy(source->long_text, text, length);
    size_t cut;
    while (read_line(source, source->ahead, &cut)) {
        const char *more = cut ? NULL : continuation_text(source->ahead);
        if (!more) {
            source->has_ahead = true;
            source->ahead_cut = cut;
            break;
        }
        source->continued++;
        char *piece = unescape_text(source->ahead + (more - source->ahead));
        size_t n = strlen(piece);
        if (length < SOURCE_LONG_TEXT_LIMIT) {
            size_t take = n < SOURCE_LONG_TEXT_LIMIT - length ? n : SOURCE_LONG_TEXT_LIMIT - length;
            memcpy(source->long_text + length, piece, take);
            length += take;
            if (take < n)
                source->cut_byte = piece[take];
        }
        total += n;
    }
    source->long_text[length] = 0;
    source->text = source->long_text;
    source->length = length;
    source->decoded_length = total;
}

int source_next(source_file *source)
{
    char *line = source->line;
    for (;;) {
        if (source->has_ahead) {
            source->has_ahead = false;
            memcpy(line, source->ahead, strlen(source->ahead) + 1);
            source->cut = source->ahead_cut;
            source->line_number = source->lines_read;
        } else if (read_line(source, line, &source->cut)) {
            source->line_number = source->lines_read;
        } else {
            return SOURCE_END;
        }
        source->continued = 0;
        if (source->cut && source->long_texts)
            return SOURCE_BAD_LINE;  // longer than a read holds: refused whole (cut says how long)
        size_t length = strlen(line);
        if (length <= 1) {
            if (source->report_comments)
                return SOURCE_BLANK;
            continue;
        }
        if (scan_message(line, &source->set, &source->number)) {
            char *text = unescape_text(strchr(line, ':') + 1);
            // No range check: a number of 256 or more runs into the set byte.
            source->id = (((source->set & 0xFF) << 8) + source->number) & 0xFFFF;
            if (source->long_texts) {
                join_continuations(source, text);
                return source->decoded_length > SOURCE_LONG_TEXT_LIMIT ? SOURCE_LONG_TEXT : SOURCE_MESSAGE;
            }
            source->decoded_length = source->length = strlen(text);
            if (source->length > SOURCE_TEXT_LIMIT) {
                source->cut_byte = text[SOURCE_TEXT_LIMIT];
                text[SOURCE_TEXT_LIMIT] = 0;
                source->length = SOURCE_TEXT_LIMIT;
            }
            source->text = text;
            return source->decoded_length > SOURCE_TEXT_LIMIT ? SOURCE_LONG_TEXT : SOURCE_MESSAGE;
        }
        if (line[strspn(line, " \t")] != '#')
            return SOURCE_BAD_LINE;
        if (source->report_comments)
            return SOURCE_COMMENT;
    }
}

unsigned compile_records(host_output *out, source_file *source, bool report, const unsigned char *skip,
                         unsigned char *taken, bool only_untaken)
{
    unsigned count = 0;
    for (int kind; (kind = source_next(source)) != SOURCE_END;) {
        if (kind == SOURCE_BAD_LINE) {
            if (report)
                printf("%3u:%10.10s: missing 'num, num :' \n", source->line_number, source->line);
            continue;
        }
        // The line's first ten characters as they stand after decoding: the numbers and the text's start.
        if (kind == SOURCE_LONG_TEXT && report && !source->long_texts)
            printf("%10.10s: lines must not be longer then 250 characters, is %u\n", source->line,
                   (unsigned)source->decoded_length);
        else if (kind == SOURCE_LONG_TEXT && report)
            printf("%10.10s: a text must not be longer than %d bytes, is %u\n", source->line, SOURCE_LONG_TEXT_LIMIT,
                   (unsigned)source->decoded_length);
        unsigned id = source->id;
        if ((skip && (skip[id / 8] >> (id % 8) & 1)) || (only_untaken && (taken[id / 8] >> (id % 8) & 1)))
            continue;
        if (source->charset != NLS_CHARSET_UTF8) {
            // In the set the block is written in; a text that is no UTF-8,
            // or longer than a message holds there, is left out (its default shown).
            static char converted[SOURCE_LONG_TEXT_LIMIT + 1];
            long length = charset_convert(source->charset, source->text, source->length, converted, sizeof converted);
            if (length < 0)
                continue;
            put_record(out, id, converted, (size_t)length);
        } else {
            put_record(out, id, source->text, source->length);
        }
        if (taken)
            taken[id / 8] |= (unsigned char)(1u << (id % 8));
        count++;
    }
    return count;
}

void compile_end(host_output *out)
{
    static const unsigned char zero[sizeof(nls_record)] = {0, 0, 0, 0};
    host_put(out, zero, sizeof zero);
}

unsigned compile_opened(host_output *out, source_file *source, bool report, const unsigned char *skip)
{
    unsigned count = compile_records(out, source, report, skip, nullptr, false);
    compile_end(out);
    source_close(source);
    return count;
}

unsigned compile_source(host_output *out, const char *path, bool long_texts)
{
    static source_file source;
    if (source_open(&source, path) != 0) {
        shown_name shown_path;
        printf("can't open %s\n", shown(path, &shown_path));
        return 0;
    }
    source.long_texts = long_texts;
    return compile_opened(out, &source);
}
