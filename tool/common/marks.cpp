/*
 * Hashes reference texts, and writes and reads the comment lines that keep such a hash, or a range
 * of numbers, in a message source. Both line readers skip blanks around the '#', match their word
 * and store results only once the rest has passed. A mark's text is escaped on writing and handed
 * back still escaped, as a pointer into the caller's line.
 */
#include "marks.h"

#include "escape.h"

#include "../../catalogue/nls_core.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint32_t from_hash(const char *text) { return nls_text_hash(text); }

uint32_t from_hash_plural(const char *singular, const char *plural)
{
    // The NUL counts as a byte of the hash: without it "ab" with "c" and "a" with "bc" would hash
    // alike.
    uint32_t hash = nls_text_hash(singular);
    hash = (hash ^ 0u) * NLS_FNV_PRIME;  // the NUL between them
    return nls_text_hash_on(hash, plural);
}

bool from_mark_of(const char *line, uint32_t *hash, const char **text)
{
    const char *p = line + strspn(line, " \t");
    if (*p != '#')
        return false;
    p++;
    p += strspn(p, " \t");
    if (strncmp(p, "@from", 5) != 0 || (p[5] != ' ' && p[5] != '\t'))
        return false;
    p += 5;
    p += strspn(p, " \t");
    uint32_t value = 0;
    // A NUL is no digit, so a line that ends early stops the loop there.
    for (int i = 0; i < 8; i++, p++) {
        char c = *p;
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value << 4 | (uint32_t)digit;
    }
    if (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
        return false;
    *hash = value;
    // Just one blank separates hash and text; further ones belong to the text.
    if (*p == ' ' || *p == '\t')
        p++;
    *text = *p && *p != '\n' && *p != '\r' ? p : NULL;
    return true;
}

size_t format_from_mark(uint32_t hash, const char *text, char *out, size_t size)
{
    // 17 is 8 for "# @from ", 8 digits and a blank: the text may take 493 characters.
    char escaped[SOURCE_LINE_CHARS + 1];
    // "# @from " and eight digits, a blank, the text: on one line the compiler reads whole.
    if (encode_source_line(text, SOURCE_LINE_CHARS - 17, escaped, sizeof escaped) >= 0)
        return (size_t)snprintf(out, size, "# @from %08x %s\n", (unsigned)hash, escaped);
    return (size_t)snprintf(out, size, "# @from %08x\n", (unsigned)hash);
}

bool parse_range(const char *text, unsigned long *min, unsigned long *max)
{
    const char *p = text + strspn(text, " \t");
    // strtoul would take a sign or blanks, so both numbers must first be seen to begin with a
    // digit.
    if (*p < '0' || *p > '9')
        return false;
    char *end;
    unsigned long low = strtoul(p, &end, 10);
    if (strncmp(end, "..", 2) != 0 || end[2] < '0' || end[2] > '9')
        return false;
    unsigned long high = strtoul(end + 2, &end, 10);
    if (low > high || (*end && *end != ' ' && *end != '\t' && *end != ',' && *end != '\n' && *end != '\r'))
        return false;
    *min = low;
    *max = high;
    return true;
}

bool range_mark_of(const char *line, unsigned long *min, unsigned long *max)
{
    const char *p = line + strspn(line, " \t");
    if (*p != '#')
        return false;
    p++;
    p += strspn(p, " \t");
    return !strncmp(p, "@range", 6) && (p[6] == ' ' || p[6] == '\t') && parse_range(p + 6, min, max);
}
