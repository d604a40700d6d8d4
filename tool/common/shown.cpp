#include "shown.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

static bool is_command_byte(unsigned char c) { return (c >= 0x01 && c <= 0x1F) || c == 0x7F; }

const char *shown(const char *name, shown_name *buffer)
{
    const char *p = name;
    while (*p && !is_command_byte((unsigned char)*p))
        p++;
    if (!*p)
        return name;
    size_t used = 0;
    for (p = name; *p && used + 5 < sizeof buffer->text; p++) {
        unsigned char c = (unsigned char)*p;
        if (is_command_byte(c))
            used += (size_t)snprintf(buffer->text + used, 5, "\\x%02X", c);
        else
            buffer->text[used++] = (char)c;
    }
    buffer->text[used] = 0;
    return buffer->text;
}

void report(FILE *stream, const char *format, ...)
{
    if (!stream)
        return;  // a caller that only wants the answer
    char local[8192];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(local, sizeof local, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    char *text = local;
    if ((size_t)length >= sizeof local) {
        text = (char *)malloc((size_t)length + 1);
        if (!text)
            return;
        va_start(arguments, format);
        vsnprintf(text, (size_t)length + 1, format, arguments);
        va_end(arguments);
    }
    // One report, one line: only the newline that ends it stays, so that a
    // name holding one cannot make a line that reads as another finding.
    const char *last = length && text[length - 1] == '\n' ? text + length - 1 : NULL;
    for (const char *run = text; run < text + length;) {
        const char *end = run;
        while (end < text + length && (!is_command_byte((unsigned char)*end) || end == last))
            end++;
        fwrite(run, 1, (size_t)(end - run), stream);
        if (end < text + length)
            fprintf(stream, "\\x%02X", (unsigned char)*end++);
        run = end;
    }
    if (text != local)
        free(text);
}
