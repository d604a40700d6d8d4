// The numbered printer on formats the checker accepts: arbitrary text parsed
// as a translation; one that takes numbered conversions of up to three
// arguments among int, long, double and string is printed by the reader's
// own printer and by the C library's (glibc reads numbered conversions),
// with arguments of those types made from the input: no crash, and the same
// text and length.
#include "files.h"

#include "nls_core.h"
#include "nls_format.h"
#include "nls_printer.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

static int ours(char *buffer, size_t size, const char *format, const char *types, int count, ...)
{
    va_list list;
    va_start(list, count);
    int n = nls_print_numbered(NULL, buffer, size, format, types, count, errno, list);
    va_end(list);
    return n;
}

static const char *const strings[] = {"", "a", "Anna", "a longer string of text"};

struct input {
    const uint8_t *data;
    size_t size, at;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

// Both printers with the arguments made so far; the same result.
template <typename... A> static void print(const char *format, const char *types, int count, A... args)
{
    // A numbered format takes one argument at least.
    if constexpr (sizeof...(A) > 0) {
        char mine[700], theirs[700];
        int a = ours(mine, sizeof mine, format, types, count, args...);
        int b = snprintf(theirs, sizeof theirs, format, args...);
        FUZZ_CHECK(a == b);
        FUZZ_CHECK(strcmp(mine, theirs) == 0);
    }
}

// Adds one argument of the type at position k, then the rest.
template <int K, typename... A> static void fill(input *in, const char *format, const char *types, int count, A... args)
{
    if constexpr (K < 3) {
        if (K < count) {
            int8_t small = (int8_t)in->next();
            switch (types[K]) {
            case 'i': fill<K + 1>(in, format, types, count, args..., (int)small * 1000 + (int)in->next()); return;
            case 'l': fill<K + 1>(in, format, types, count, args..., (long)small * 1099511627776L + in->next()); return;
            case 'd': fill<K + 1>(in, format, types, count, args..., (double)small / 7.0 * (in->next() + 1)); return;
            default: fill<K + 1>(in, format, types, count, args..., strings[in->next() % 4]); return;
            }
        }
    }
    print(format, types, count, args...);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The format up to a NUL, the argument values behind it.
    const uint8_t *nul = (const uint8_t *)memchr(data, 0, size);
    size_t length = nul ? (size_t)(nul - data) : size;
    if (length > 200)
        return 0;
    char format[201];
    memcpy(format, data, length);
    format[length] = 0;
    nls_format_parse parse;
    nls_parse_format(format, &parse);
    if (parse.error != nls_format_error::none || !parse.numbered || parse.count > 3)
        return 0;
    for (int k = 0; k < parse.count; k++)
        if (!strchr("ilds", parse.types[k]))
            return 0;
    // %c takes an int too; the C library prints a NUL byte for 0, which ends a string.
    if (strchr(format, 'c'))
        return 0;
    // glibc's numbered path pads a negative '*' width under the '0' flag with
    // zeros on the right ("%2$0*1$f" of -10 and 1.5 is "1.50000000"), unlike
    // its own unnumbered path and C's rule (a negative width is the '-' flag,
    // which overrides '0'): the reader follows the rule, so no comparison.
    if (strchr(format, '*') && strchr(format, '0'))
        return 0;
    input in = {data, size, length < size ? length + 1 : size};
    fill<0>(&in, format, parse.types, parse.count);
    return 0;
}
