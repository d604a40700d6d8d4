// Message source format: one message per line, "set,number:text".
#include "compile.h"
#include "shown.h"

#include "../catalogue/morvelc/nls_container.h"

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

int parse_digits(const char *text, int base, int width)
{
    uint16_t value = 0;
    for (int i = 0; i < width; i++) {
        char c = text[i];
        int digit = c >= '0' && c <= '9' ? c - '0'
                  : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                  : c >= 'a' && c <= 'z' ? c - 'a' + 10
                  : -1;
        if (digit < 0 || digit >= base)
            return -1;
        value = (uint16_t)(value * base + digit);
    }
    return value;
}

char *unescape_text(char *text)
{
    // Up to the first backslash the text stays where it is.
    char *w = strchr(text, '\\');
    if (!w)
        return text;
    const char *r = w;
    while (*r) {
        if (*r != '\\') {
            const char *backslash = strchr(r, '\\');
            size_t run = backslash ? (size_t)(backslash - r) : strlen(r);
            memmove(w, r, run);
            w += run;
            r += run;
            continue;
        }
        char c = r[1];
        if (c == 0)  // a lone backslash at the end is dropped
            break;
        const char *letter = strchr(escape_letters, c);
        if (c == 'x') {
            int value = parse_digits(r + 2, 16, 2);
            if (value == 0)
                break;
            if (value > 0) {
                *w++ = (char)value;
                r += 4;
            } else {
                // No two hex digits: the backslash and x go, the rest is plain text.
                r += 2;
            }
        } else if (letter) {
            *w++ = escape_bytes[letter - escape_letters];
            r += 2;
        } else {
            *w++ = c;
            r += 2;
        }
    }
    *w = 0;
    return text;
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
    source->line_number = 0;
    source->report_comments = false;
    return 0;
}

void source_close(source_file *source) { host_close(source->in.fd); }

bool source_starts_with_bom(const source_file *source)
{
    unsigned char first[3];
    return host_read_at(source->in.fd, 0, first, sizeof first) == 3 && first[0] == 0xEF && first[1] == 0xBB &&
           first[2] == 0xBF;
}

int source_next(source_file *source)
{
    char *line = source->line;
    // Reads of at most 511 characters: a longer line comes in pieces, each a line of its own.
    while (host_read_line(&source->in, line, SOURCE_LINE_SIZE) >= 0) {
        if (source->in.error)
            break;  // what a failed read left of a line is no line
        source->line_number++;
        size_t length = strlen(line);
        source->cut = length == SOURCE_LINE_SIZE - 1 && line[length - 1] != '\n';
        while (length && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r' ||
                          line[length - 1] == '\n'))
            length--;
        line[length] = 0;
        if (length <= 1) {
            if (source->report_comments)
                return SOURCE_BLANK;
            continue;
        }
        if (scan_message(line, &source->set, &source->number)) {
            char *text = unescape_text(strchr(line, ':') + 1);
            source->decoded_length = source->length = strlen(text);
            if (source->length > SOURCE_TEXT_LIMIT) {
                source->cut_byte = text[SOURCE_TEXT_LIMIT];
                text[SOURCE_TEXT_LIMIT] = 0;
                source->length = SOURCE_TEXT_LIMIT;
            }
            // No range check: a number of 256 or more runs into the set byte.
            source->id = (((source->set & 0xFF) << 8) + source->number) & 0xFFFF;
            source->text = text;
            return source->decoded_length > SOURCE_TEXT_LIMIT ? SOURCE_LONG_TEXT : SOURCE_MESSAGE;
        }
        if (line[strspn(line, " \t")] != '#')
            return SOURCE_BAD_LINE;
        if (source->report_comments)
            return SOURCE_COMMENT;
    }
    return SOURCE_END;
}

unsigned compile_opened(host_output *out, source_file *source, bool report, const unsigned char *skip)
{
    unsigned count = 0;
    for (int kind; (kind = source_next(source)) != SOURCE_END;) {
        if (kind == SOURCE_BAD_LINE) {
            if (report)
                printf("%3u:%10.10s: missing 'num, num :' \n", source->line_number, source->line);
            continue;
        }
        // The line's first ten characters as they stand after decoding: the numbers and the text's start.
        if (kind == SOURCE_LONG_TEXT && report)
            printf("%10.10s: lines must not be longer then 250 characters, is %u\n", source->line,
                   (unsigned)source->decoded_length);
        if (skip && (skip[source->id / 8] >> (source->id % 8) & 1))
            continue;
        put_record(out, source->id, source->text, source->length);
        count++;
    }
    static const unsigned char zero[sizeof(nls_record)] = {0, 0, 0, 0};
    host_put(out, zero, sizeof zero);
    source_close(source);
    return count;
}

bool compact_plural_rule(const char *rule, char *compact, size_t size)
{
    size_t used = 0;
    for (const char *p = rule; *p; p++)
        if (*p != ' ' && *p != '\t') {
            if (used + 1 >= size)
                return false;
            compact[used++] = *p;
        }
    compact[used] = 0;
    int forms = 0, compact_forms = 0;
    for (unsigned long n = 0; n <= 1000; n++)
        if (nls_plural_rule(rule, n, &forms) != nls_plural_rule(compact, n, &compact_forms) || forms != compact_forms)
            return false;
    return true;
}

unsigned compile_source(host_output *out, const char *path)
{
    source_file source;
    if (source_open(&source, path) != 0) {
        shown_name shown_path;
        printf("can't open %s\n", shown(path, &shown_path));
        return 0;
    }
    return compile_opened(out, &source);
}

// The large numbers a rule is tried with beside 0 to 1,000,000.
static const unsigned long large_numbers[] = {
    1000001ul, 1000000000ul, 2147483647ul, 2147483648ul, 4294967295ul, (unsigned long)-1,
#if ULONG_MAX > 0xFFFFFFFFul
    4294967296ul, 1000000000000ul, 9223372036854775807ul,
#endif
};

// The rule's value for n from 0 to 1,000,000 and the large numbers: visit(n,
// form) for each (-1 where it divides by zero), until it returns false.
// False when the rule does not compile.
template <typename Visit> static bool each_form(const char *rule, Visit visit)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return false;
    auto form_for = [&](unsigned long n) {
        unsigned long value;
        return !nls_rule_value(&compiled, n, &value) ? -1 : value > 1000 ? 1000 : (int)value;
    };
    for (unsigned long n = 0; n <= 1000000ul; n++)
        if (!visit(n, form_for(n)))
            return true;
    for (unsigned long n : large_numbers)
        if (!visit(n, form_for(n)))
            return true;
    return true;
}

bool rule_gives_form_rarely(const char *rule, int form)
{
    static nls_rule_op code[NLS_RULE_OPS_MAX];
    nls_rule compiled;
    if (!nls_rule_compile(rule, code, NLS_RULE_OPS_MAX, &compiled))
        return false;
    unsigned count = 0;
    for (unsigned long n = 0; n <= 1000 && count < 5; n++)
        count += nls_rule_run(&compiled, n) == form;
    return count < 5;
}

int rule_form_beyond(const char *rule, int forms, unsigned long *n)
{
    int beyond = -1;
    each_form(rule, [&](unsigned long tried, int form) {
        if (form < forms)
            return true;
        beyond = form, *n = tried;
        return false;
    });
    return beyond;
}
