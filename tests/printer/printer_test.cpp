// The reader's own numbered printer, called directly, beside the platform's
// snprintf of the same conversions in the translation's order with the
// arguments reordered: every conversion type the checker takes, each length
// modifier, flags, widths and precisions, '*' from numbered arguments, %%,
// and nls_snprintf's length when the buffer is too small. A program of its
// own (no test framework), so that the Windows build runs it under Wine too.
// Prints "printer: N passed, N failed".
#include "../../catalogue/nls_core.h"
#include "../../catalogue/nls_format.h"
#include "../../catalogue/nls_printer.h"

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

int passed, failed;

// The numbered printer, with the arguments in the default's order.
std::string numbered(const char *text, const char *translation, ...)
{
    nls_format_parse wanted;
    nls_parse_format(text, &wanted);
    char buffer[512];
    va_list list;
    va_start(list, translation);
    int n = nls_print_numbered(NULL, buffer, sizeof buffer, translation, wanted.types, wanted.count, errno, list);
    va_end(list);
    return n < 0 ? "(failed)" : std::string(buffer) + "|" + std::to_string(n);
}

// The platform's own printer, with the arguments in the translation's order.
std::string plain(const char *format, ...)
{
    char buffer[512];
    va_list list;
    va_start(list, format);
    int n = vsnprintf(buffer, sizeof buffer, format, list);
    va_end(list);
    return n < 0 ? "(failed)" : std::string(buffer) + "|" + std::to_string(n);
}

void same(int line, const char *text, const char *translation, const std::string &got, const std::string &expected)
{
    // The pair must be one the check lets through.
    nls_format_parse a, b;
    nls_parse_format(text, &a);
    nls_parse_format(translation, &b);
    bool checked = a.error == nls_format_error::none && b.error == nls_format_error::none && a.count == b.count &&
                   memcmp(a.types, b.types, (size_t)a.count) == 0 && (b.numbered || b.local_digits);
    if (got == expected && checked) {
        passed++;
        return;
    }
    failed++;
    printf("line %d: \"%s\" for \"%s\": %s, expected %s%s\n", line, translation, text, got.c_str(), expected.c_str(),
           checked ? "" : " (a pair the check refuses)");
}

#define ARGS(...) __VA_ARGS__
#define CASE(text, translation, reference, in_order, reordered) \
    same(__LINE__, text, translation, numbered(text, translation, in_order), plain(reference, reordered))

}  // namespace

int main()
{
    static wchar_t wide[] = L"wide";
    int object;
    void *pointer = &object;
    // Each conversion type, behind another argument so that the order changes.
    CASE("%d %s", "%2$s %1$d", "%s %d", ARGS(-42, "x"), ARGS("x", -42));
    CASE("%i %s", "%2$s %1$i", "%s %i", ARGS(7, "x"), ARGS("x", 7));
    CASE("%u %s", "%2$s %1$u", "%s %u", ARGS(4000000000u, "x"), ARGS("x", 4000000000u));
    CASE("%o %x %X", "%3$X %2$x %1$o", "%X %x %o", ARGS(8, 255, 255), ARGS(255, 255, 8));
    CASE("%c %s", "%2$s %1$c", "%s %c", ARGS('q', "x"), ARGS("x", 'q'));
    CASE("%s %d", "%2$d %1$s", "%d %s", ARGS("text", 1), ARGS(1, "text"));
    CASE("%p %d", "%2$d %1$p", "%d %p", ARGS(pointer, 1), ARGS(1, pointer));
    CASE("%f %F %d", "%3$d %2$F %1$f", "%d %F %f", ARGS(3.25, 1e10, 1), ARGS(1, 1e10, 3.25));
    CASE("%e %E %d", "%3$d %2$E %1$e", "%d %E %e", ARGS(12345.678, 0.000123, 1), ARGS(1, 0.000123, 12345.678));
    CASE("%g %G %d", "%3$d %2$G %1$g", "%d %G %g", ARGS(0.0001, 1e20, 1), ARGS(1, 1e20, 0.0001));
    CASE("%a %A %d", "%3$d %2$A %1$a", "%d %A %a", ARGS(1.5, -0.25, 1), ARGS(1, -0.25, 1.5));
    // Length modifiers.
    CASE("%hhd %hd %d", "%3$d %2$hd %1$hhd", "%d %hd %hhd", ARGS(300, 70000, 1), ARGS(1, 70000, 300));
    CASE("%ld %lu %d", "%3$d %2$lu %1$ld", "%d %lu %ld", ARGS(-5000000000L, 5000000000UL, 1),
         ARGS(1, 5000000000UL, -5000000000L));
    CASE("%lld %llx %d", "%3$d %2$llx %1$lld", "%d %llx %lld", ARGS(-9000000000000000000LL, 0xFFFFFFFFFFFFULL, 1),
         ARGS(1, 0xFFFFFFFFFFFFULL, -9000000000000000000LL));
    CASE("%jd %zu %td", "%3$td %2$zu %1$jd", "%td %zu %jd", ARGS((intmax_t)-77, (size_t)88, (ptrdiff_t)-99),
         ARGS((ptrdiff_t)-99, (size_t)88, (intmax_t)-77));
    CASE("%Lf %Le %d", "%3$d %2$Le %1$Lf", "%d %Le %Lf", ARGS(1.5L, 2.5e300L, 1), ARGS(1, 2.5e300L, 1.5L));
    CASE("%lc %ls %d", "%3$d %2$ls %1$lc", "%d %ls %lc", ARGS((wint_t)L'w', wide, 1), ARGS(1, wide, (wint_t)L'w'));
    // Flags, widths, precisions.
    CASE("%-8d|%+d|% d|%05d", "%4$05d|%3$ d|%2$+d|%1$-8d", "%05d|% d|%+d|%-8d", ARGS(1, 2, 3, 4), ARGS(4, 3, 2, 1));
    CASE("%#o %#x %#.3g %s", "%4$s %3$#.3g %2$#x %1$#o", "%s %#.3g %#x %#o", ARGS(8, 255, 1.0, "x"),
         ARGS("x", 1.0, 255, 8));
    CASE("%10.4f %.2s %-6s|", "%3$-6s| %2$.2s %1$10.4f", "%-6s| %.2s %10.4f", ARGS(3.14159, "abcdef", "ab"),
         ARGS("ab", "abcdef", 3.14159));
    CASE("%.0e %.10d %s", "%3$s %2$.10d %1$.0e", "%s %.10d %.0e", ARGS(5.5, 42, "x"), ARGS("x", 42, 5.5));
    // A flag given again and again, a precision with leading zeros.
    CASE("%x %s", "%2$s %1$##########################################################-x|",
         "%s %#-x|", ARGS(255, "x"), ARGS("x", 255));
    CASE("%d %s", "%2$s %1$.000000000000000000000000000000000000000000000005d", "%s %.5d", ARGS(42, "x"), ARGS("x", 42));
    // '*' from numbered arguments, negative ones included.
    CASE("%*d %s", "%3$s %2$*1$d", "%s %*d", ARGS(6, 42, "x"), ARGS("x", 6, 42));
    CASE("%*d %s", "%3$s %2$*1$d", "%s %*d", ARGS(-6, 42, "x"), ARGS("x", -6, 42));
    CASE("%.*f %s", "%3$s %2$.*1$f", "%s %.*f", ARGS(2, 3.14159, "x"), ARGS("x", 2, 3.14159));
    CASE("%.*f %s", "%3$s %2$.*1$f", "%s %.*f", ARGS(-1, 3.14159, "x"), ARGS("x", -1, 3.14159));
    CASE("%*.*s|", "%3$*1$.*2$s|", "%*.*s|", ARGS(8, 3, "abcdef"), ARGS(8, 3, "abcdef"));
    CASE("%0*f %s", "%3$s %2$0*1$f|", "%s %0*f|", ARGS(-10, 1.5, "x"), ARGS("x", -10, 1.5));
    // Text, %% and a conversion used twice.
    CASE("100%% %s of %d", "%2$d: 100%% %1$s, %1$s", "%d: 100%% %s, %s", ARGS("done", 3), ARGS(3, "done", "done"));
    CASE("%s", "only %1$s here", "only %s here", ARGS("it"), ARGS("it"));

    // nls_snprintf's length when the buffer is too small, as snprintf's.
    {
        static const unsigned char block[] = {0x0F, 0, 1, 0, '%', '2', '$', 's', ' ', '%', '1', '$', 'd', 0, 0, 0, 0, 0};
        const unsigned char *saved = nls_messages;
        uint32_t saved_length = nls_messages_length;
        nls_messages = block;
        nls_messages_length = sizeof block;
        char small[6];
        int n = nls_snprintf(small, sizeof small, 1, "%d %s", 12345, "Anna");
        std::string expected = plain("%s %d", "Anna", 12345);
        char reference[6];
        snprintf(reference, sizeof reference, "%s %d", "Anna", 12345);
        same(__LINE__, "%d %s", "%2$s %1$d", std::string(small) + "|" + std::to_string(n),
             std::string(reference) + "|" + expected.substr(expected.find('|') + 1));
        // Where printf takes no numbered conversions, the checked lookup gives
        // the default, never the raw text; the printing functions print it right.
        static const char text[] = "%d %s";
        const char *looked_up = nls_format(1, text);
        bool right = nls_printf_numbers_arguments ? looked_up != text : looked_up == text;
        right ? passed++ : failed++;
        printf("printf takes numbered conversions: %s; nls_format gives %s\n", nls_printf_numbers_arguments ? "yes" : "no",
               looked_up == text ? "the default" : "the translation");
        char line[32];
        nls_snprintf(line, sizeof line, 1, text, 7, "Anna");
        same(__LINE__, text, "%2$s %1$d", line, "Anna 7");
        nls_messages = saved;
        nls_messages_length = saved_length;
    }
    // The I flag: the locale's digits where the C library prints them (the C
    // locale's are ASCII), ASCII digits where it does not know the flag; an
    // unnumbered translation with it goes through the printer in its order.
    same(__LINE__, "%d %s", "%2$s %1$Id", numbered("%d %s", "%2$s %1$Id", 42, "x"), "x 42|4");
    // glibc's L and q on an integer are ll (as the check takes them), q on a
    // floating-point number L: printed so where the C library knows neither.
    same(__LINE__, "%llo", "%1$07Lo", numbered("%llo", "%1$07Lo", 1ULL << 32), "40000000000|11");
    same(__LINE__, "%lld", "%1$qd", numbered("%lld", "%1$qd", -5000000000LL), "-5000000000|11");
    same(__LINE__, "%Lf", "%1$.1qf", numbered("%Lf", "%1$.1qf", (long double)2.5), "2.5|3");
    same(__LINE__, "%u bytes, %.1f", "%Iu B, %I.1f", numbered("%u bytes, %.1f", "%Iu B, %I.1f", 7u, 2.5), "7 B, 2.5|8");
    // glibc's %m (the text of errno as the call found it, no argument) on
    // every platform: the C library's printf where it knows %m, the reader's
    // own where it does not; glibc's %Z as the z every C library knows.
    {
        static const unsigned char block[] = {0x0C, 0, 1, 0, '%', 's', ':', ' ', '%', 'm', '!', 0,
                                              0x0C, 0, 2, 0, '%', '1', '$', 'Z', 'u', ' ', 'B', 0,
                                              0x0D, 0, 3, 0, '%', 's', ':', ' ', '%', '#', 'm', '!', 0, 0, 0, 0, 0};
        const unsigned char *saved = nls_messages;
        uint32_t saved_length = nls_messages_length;
        nls_messages = block;
        nls_messages_length = sizeof block;
        char line[200];
        errno = ENOENT;
        nls_snprintf(line, sizeof line, 1, "%s: %m", "a.txt");
        const std::string expected = "a.txt: " + std::string(strerror(ENOENT)) + "!";
        expected == line ? passed++ : failed++;
        if (expected != line)
            printf("line %d: \"%%s: %%m!\" printed \"%s\", expected \"%s\"\n", __LINE__, line, expected.c_str());
        nls_snprintf(line, sizeof line, 2, "%Zu bytes", (size_t)5);
        same(__LINE__, "%Zu bytes", "%1$Zu B", line, "5 B");
        // No buffer at all, as snprintf(NULL, 0, ...) is asked for the length alone.
        const int length = nls_snprintf(NULL, 0, 2, "%Zu bytes", (size_t)5);
        length == 3 ? passed++ : failed++;
        if (length != 3)
            printf("line %d: nls_snprintf(NULL, 0, ...) gave %d, expected 3\n", __LINE__, length);
        // glibc's %#m: errno's name, or its number where it has none.
        const struct {
            int error;
            const char *said;
        } named[] = {{EINVAL, "a.txt: EINVAL!"}, {ENOENT, "a.txt: ENOENT!"}, {4095, "a.txt: 4095!"}};
        for (const auto &n : named) {
            errno = n.error;
            nls_snprintf(line, sizeof line, 3, "%s: %m", "a.txt");
            strcmp(line, n.said) == 0 ? passed++ : failed++;
            if (strcmp(line, n.said) != 0)
                printf("line %d: \"%%s: %%#m!\" printed \"%s\", expected \"%s\"\n", __LINE__, line, n.said);
        }
        nls_messages = saved;
        nls_messages_length = saved_length;
    }
    printf("printer: %d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
