// Printing a message: the lookup and the checked translation, printed with
// its numbered conversions ("%2$s %1$d") in their order on every platform.
// A translation without numbered conversions goes to the C library as it
// is; a numbered one (or one with the I flag, where the C library does not
// know it: ASCII digits then) is printed here: its arguments are fetched in the
// default's order, with the types the default gives them (the check has
// proved that the translation takes each with that type), into a small
// fixed array, and each conversion is printed alone by the C library, its
// flags, width and precision as written (a '*' replaced by its argument's
// value), the text between conversions as it stands. Nothing is allocated.
#include "nls_core.h"
#include "nls_format.h"
#include "nls_printer.h"
#include "nls_plural.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

namespace {

union argument {
    int i;
    unsigned u;
    unsigned long m;
    unsigned long long Q;
    uintmax_t J;
    long l;
    long long q;
    intmax_t j;
    size_t z;
    ptrdiff_t t;
    double d;
    long double D;
    const char *s;
    const wchar_t *S;
    wint_t w;
    void *p;
};

// Where the output goes: a stream, or a buffer of size bytes (what does not
// fit is counted, not written, as snprintf does).
struct sink {
    FILE *stream;
    char *buffer;
    size_t size, length;  // length: what has been printed so far
    bool failed;
};

void account(sink *out, int printed)
{
    if (printed < 0)
        out->failed = true;
    else
        out->length += (size_t)printed;
}

// One conversion, format holding it alone, with its argument.
template <typename T> void put_value(sink *out, const char *format, T value)
{
    if (out->stream) {
        account(out, fprintf(out->stream, format, value));
        return;
    }
    size_t room = out->length < out->size ? out->size - out->length : 0;
    account(out, snprintf(room ? out->buffer + out->length : NULL, room, format, value));
}

void put_one(sink *out, const char *format, char type, const argument &a)
{
    switch (type) {
    case 'i': case 'c': case 'a': case 'b': put_value(out, format, a.i); break;
    case 'u': case 'A': case 'B': put_value(out, format, a.u); break;
    case 'm': put_value(out, format, a.m); break;
    case 'Q': put_value(out, format, a.Q); break;
    case 'J': put_value(out, format, a.J); break;
    case 'Z': put_value(out, format, a.z); break;
    case 'T': put_value(out, format, a.t); break;
    case 'l': put_value(out, format, a.l); break;
    case 'q': put_value(out, format, a.q); break;
    case 'j': put_value(out, format, a.j); break;
    case 'z': put_value(out, format, a.z); break;
    case 't': put_value(out, format, a.t); break;
    case 'd': put_value(out, format, a.d); break;
    case 'D': put_value(out, format, a.D); break;
    case 's': put_value(out, format, a.s); break;
    case 'S': put_value(out, format, a.S); break;
    case 'w': put_value(out, format, a.w); break;
    default: put_value(out, format, a.p); break;
    }
}

// Text written as it stands.
void put_text(sink *out, const char *text, size_t length)
{
    if (!length)
        return;
    if (out->stream) {
        if (fwrite(text, 1, length, out->stream) != length)
            out->failed = true;
        out->length += length;
        return;
    }
    if (out->length < out->size) {
        size_t room = out->size - out->length - 1, take = length < room ? length : room;
        memcpy(out->buffer + out->length, text, take);
        out->buffer[out->length + take] = 0;
    }
    out->length += length;
}

#if !defined(__GLIBC__)
// The name glibc's %#m prints for an errno value: of the errors C and POSIX
// name, those this C library has; else the value in digits, as glibc prints it.
const char *errno_name(int error, char *number, size_t size)
{
    static const struct {
        int value;
        const char *name;
    } names[] = {
#define NAMED(e) {e, #e},
        NAMED(EPERM) NAMED(ENOENT) NAMED(ESRCH) NAMED(EINTR) NAMED(EIO) NAMED(ENXIO) NAMED(E2BIG) NAMED(ENOEXEC)
        NAMED(EBADF) NAMED(ECHILD) NAMED(EAGAIN) NAMED(ENOMEM) NAMED(EACCES) NAMED(EFAULT) NAMED(EBUSY)
        NAMED(EEXIST) NAMED(EXDEV) NAMED(ENODEV) NAMED(ENOTDIR) NAMED(EISDIR) NAMED(EINVAL) NAMED(ENFILE)
        NAMED(EMFILE) NAMED(ENOTTY) NAMED(EFBIG) NAMED(ENOSPC) NAMED(ESPIPE) NAMED(EROFS) NAMED(EMLINK)
        NAMED(EPIPE) NAMED(EDOM) NAMED(ERANGE)
#if defined(EDEADLK)
        NAMED(EDEADLK)
#endif
#if defined(ENAMETOOLONG)
        NAMED(ENAMETOOLONG)
#endif
#if defined(ENOLCK)
        NAMED(ENOLCK)
#endif
#if defined(ENOSYS)
        NAMED(ENOSYS)
#endif
#if defined(ENOTEMPTY)
        NAMED(ENOTEMPTY)
#endif
#if defined(EILSEQ)
        NAMED(EILSEQ)
#endif
#undef NAMED
    };
    for (const auto &n : names)
        if (n.value == error)
            return n.name;
    snprintf(number, size, "%d", error);
    return number;
}
#endif

// "digits$" at p: the argument number, and p behind the '$'; else 0.
const char *position_of(const char *p, int *position)
{
    int value = 0;
    const char *q = p;
    for (; *q >= '0' && *q <= '9'; q++)
        if (value <= NLS_ARGUMENTS_MAX)
            value = value * 10 + (*q - '0');  // past the most there are, it stays past them
    if (q > p && *q == '$') {
        *position = value;
        return q + 1;
    }
    *position = 0;
    return p;
}

// A width or precision at p, appended to the one-conversion format: digits
// as they are, "*m$" as the value of int argument m (a negative width is
// the '-' flag; a negative precision, none).
const char *copy_count(const char *p, const argument *arguments, bool precision, char *to, size_t *used, size_t size,
                       int *next)
{
    if (*p != '*') {
        while (*p >= '0' && *p <= '9' && *used + 1 < size)
            to[(*used)++] = *p++;
        return p;
    }
    int position;
    p = position_of(p + 1, &position);
    if (position == 0)
        position = ++*next;  // an unnumbered '*': the next argument
    int value = position > 0 && position <= NLS_ARGUMENTS_MAX ? arguments[position - 1].i : 0;
    if (precision && value < 0) {
        *used -= 1;  // the '.' goes too: no precision
        return p;
    }
    if (!precision && value < 0) {
        if (*used + 1 < size)
            to[(*used)++] = '-';
        value = value == INT_MIN ? 0 : -value;
    }
    int printed = snprintf(to + *used, size - *used, "%d", value);
    if (printed > 0 && (size_t)printed < size - *used)
        *used += (size_t)printed;
    return p;
}

}  // namespace

int nls_print_numbered(FILE *stream, char *buffer, size_t size, const char *translation, const char *types, int count,
                       int error, va_list list)
{
    argument arguments[NLS_ARGUMENTS_MAX];
    for (int k = 0; k < count; k++)
        switch (types[k]) {
        case 'i': case 'c': case 'a': case 'b': arguments[k].i = va_arg(list, int); break;
        case 'u': case 'A': case 'B': arguments[k].u = va_arg(list, unsigned); break;
        case 'm': arguments[k].m = va_arg(list, unsigned long); break;
        case 'Q': arguments[k].Q = va_arg(list, unsigned long long); break;
        case 'J': arguments[k].J = va_arg(list, uintmax_t); break;
        case 'Z': arguments[k].z = va_arg(list, size_t); break;
        case 'T': arguments[k].t = va_arg(list, ptrdiff_t); break;
        case 'l': arguments[k].l = va_arg(list, long); break;
        case 'q': arguments[k].q = va_arg(list, long long); break;
        case 'j': arguments[k].j = va_arg(list, intmax_t); break;
        case 'z': arguments[k].z = va_arg(list, size_t); break;
        case 't': arguments[k].t = va_arg(list, ptrdiff_t); break;
        case 'd': arguments[k].d = va_arg(list, double); break;
        case 'D': arguments[k].D = va_arg(list, long double); break;
        case 's': arguments[k].s = va_arg(list, const char *); break;
        case 'S': arguments[k].S = va_arg(list, const wchar_t *); break;
        case 'w':
            // A wint_t narrower than int (Windows) arrives as an int.
            if constexpr (sizeof(wint_t) < sizeof(int))
                arguments[k].w = (wint_t)va_arg(list, int);
            else
                arguments[k].w = va_arg(list, wint_t);
            break;
        default: arguments[k].p = va_arg(list, void *); break;
        }
    sink out = {stream, buffer, size, 0, false};
    if (!stream && size)
        buffer[0] = 0;
    int next = 0;  // the argument an unnumbered conversion takes next, less one
    for (const char *p = translation; *p;) {
        const char *percent = strchr(p, '%');
        if (!percent) {
            put_text(&out, p, strlen(p));
            break;
        }
        put_text(&out, p, (size_t)(percent - p));
        if (percent[1] == '%') {
            put_text(&out, "%", 1);
            p = percent + 2;
            continue;
        }
        // The conversion alone, without its argument numbers.
        char format[48];
        size_t used = 0;
        format[used++] = '%';
        int position;
        const char *q = position_of(percent + 1, &position);
        // Each flag once (a repeated one means nothing more), so that the
        // conversion's format is bounded: '%', six flags, a width of at most
        // eleven characters, a '.' and a precision as long, two length
        // letters and the conversion.
        static const char flags[] = "-+ #0'I";
        bool given[sizeof flags - 1] = {false, false, false, false, false, false, false};
        for (const char *flag; *q && (flag = strchr(flags, *q)) != NULL; q++)
            given[flag - flags] = true;
        // The I flag (the locale's digits) only where the C library knows it: ASCII digits elsewhere.
        given[sizeof flags - 2] = given[sizeof flags - 2] && nls_printf_local_digits;
        for (size_t f = 0; f < sizeof flags - 1; f++)
            if (given[f])
                format[used++] = flags[f];
        q = copy_count(q, arguments, false, format, &used, sizeof format, &next);
        if (*q == '.') {
            format[used++] = '.';
            while (q[1] == '0' && q[2] >= '0' && q[2] <= '9')
                q++;  // leading zeros of the precision
            q = copy_count(q + 1, arguments, true, format, &used, sizeof format, &next);
        }
        const char *lengths = q;
        for (int letters = 0; letters < 2 && (*q == 'h' || *q == 'l' || *q == 'L' || *q == 'q' || *q == 'j' ||
                                                *q == 'z' || *q == 'Z' || *q == 't');
             letters++)
            q++;
        char conversion = *q ? *q++ : 0;
        // The lengths as every C library spells them: glibc's old Z as z, and
        // its L and q on an integer as ll (the check took them so), q on a
        // floating-point number as L.
        bool integer = conversion && strchr("diouxX", conversion);
        for (const char *letter = lengths; letter < q - (conversion ? 1 : 0); letter++) {
            char c = *letter == 'Z' ? 'z' : *letter;
            if (integer && (c == 'L' || c == 'q')) {
                format[used++] = 'l';
                c = 'l';
            } else if (c == 'q') {
                c = 'L';
            }
            format[used++] = c;
        }
        if (conversion == 'm') {
            // The text of errno as the call found it, as glibc prints %m: no
            // argument. Where the C library knows %m it prints it (its '#'
            // gives errno's name), else the C library's text of errno.
            bool named = memchr(format, '#', used) != NULL;  // glibc's %#m: errno's name
            format[used++] = nls_printf_errno_text ? 'm' : 's';
            format[used] = 0;
            if (!nls_printf_errno_text) {
                // As a string: of the flags (written first), only '-' means anything to %s.
                size_t kept = 1, k = 1;
                for (; k < used && strchr("-+ #0'I", format[k]); k++)
                    if (format[k] == '-')
                        format[kept++] = '-';
                for (; k <= used; k++)
                    format[kept++] = format[k];
            }
            argument text;
            text.s = nls_printf_errno_text ? "" : strerror(error);
#if !defined(__GLIBC__)
            // glibc's %#m: the name of errno (its number where it has none).
            char number[16];
            if (named)
                text.s = errno_name(error, number, sizeof number);
#else
            (void)named;  // glibc's own printf prints it
#endif
            errno = error;
            put_one(&out, format, 's', text);
            p = q;
            continue;
        }
        format[used++] = conversion;
        format[used] = 0;
        if (position == 0)
            position = ++next;  // an unnumbered conversion (one with the I flag): the next argument
        if (position < 1 || position > count)
            break;  // the check lets no such conversion through
        put_one(&out, format, types[position - 1], arguments[position - 1]);
        p = q;
    }
    if (out.failed)
        return -1;
    return out.length > (size_t)INT32_MAX ? -1 : (int)out.length;
}

// The translation of id checked against text and printed, numbered or not
// (as the lookup's verdict says; -1 for the default, which is read here).
// error: errno as the call found it, for %m (a %m the C library lacks is in
// the verdict's numbered, as nls_needs_own_printer has it).
static int print_message(FILE *stream, char *buffer, size_t size, const char *translation, int numbered,
                         const char *text, int error, va_list list)
{
    if (numbered < 0) {
        nls_format_parse found;
        nls_parse_format(translation, &found);
        numbered = found.error == nls_format_error::none && nls_needs_own_printer(&found);
    }
    if (numbered) {
        nls_format_parse wanted;
        nls_parse_format(text, &wanted);
        return nls_print_numbered(stream, buffer, size, translation, wanted.types, wanted.count, error, list);
    }
    errno = error;  // the C library's own %m
    return stream ? vfprintf(stream, translation, list) : vsnprintf(buffer, size, translation, list);
}

int nls_printf(unsigned id, const char *text, ...)
{
    int error = errno;
    va_list list;
    va_start(list, text);
    int numbered;
    const char *translation = nls_checked_lookup(id, text, text, true, &numbered);
    int printed = print_message(stdout, NULL, 0, translation, numbered, text, error, list);
    va_end(list);
    return printed;
}

int nls_fprintf(FILE *stream, unsigned id, const char *text, ...)
{
    int error = errno;
    va_list list;
    va_start(list, text);
    int numbered;
    const char *translation = nls_checked_lookup(id, text, text, true, &numbered);
    int printed = print_message(stream, NULL, 0, translation, numbered, text, error, list);
    va_end(list);
    return printed;
}

int nls_snprintf(char *buffer, size_t size, unsigned id, const char *text, ...)
{
    int error = errno;
    va_list list;
    va_start(list, text);
    int numbered;
    const char *translation = nls_checked_lookup(id, text, text, true, &numbered);
    int printed = print_message(NULL, buffer, size, translation, numbered, text, error, list);
    va_end(list);
    return printed;
}

int nls_printf_plural(unsigned id, const char *singular, const char *plural, unsigned long n, ...)
{
    int error = errno;
    va_list list;
    va_start(list, n);
    int numbered;
    const char *translation = nls_plural_form_text(id, singular, plural, n, true, &numbered);
    int printed = print_message(stdout, NULL, 0, translation, numbered, plural, error, list);  // the plural takes them all
    va_end(list);
    return printed;
}
