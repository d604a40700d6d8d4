// Pure string rules of DOS names: no system calls.
#include "host.h"

#include <string.h>

static int is_separator(char c) { return c == '\\' || c == '/'; }

host_path_parts host_split_path(const char *path)
{
    host_path_parts parts = {0, 0, 0, 0};
    size_t length = strlen(path);
    if (length >= 2 && path[1] == ':')
        parts.drive = 2;
    size_t file = parts.drive;
    for (size_t i = parts.drive; i < length; i++)
        if (is_separator(path[i]))
            file = i + 1;
    parts.directory = file - parts.drive;
    const char *dot = strrchr(path + file, '.');
    size_t extension = dot ? (size_t)(dot - path) : length;
    parts.base = extension - file;
    parts.extension = length - extension;
    return parts;
}

static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// One field, name or extension. A name shorter than the pattern is taken as
// padded with blanks, which '?' matches and nothing else does.
static int match_field(const char *pattern, size_t pattern_length, const char *name, size_t name_length)
{
    size_t j = 0;
    for (size_t i = 0; i < pattern_length; i++) {
        char p = pattern[i];
        if (p == '*')
            return 1;
        if (p == '?') {
            if (j < name_length)
                j++;
            continue;
        }
        if (j >= name_length || upper(p) != upper(name[j]))
            return 0;
        j++;
    }
    return j == name_length;
}

static void split_field(const char *s, size_t *name_length, const char **extension, size_t *extension_length)
{
    const char *dot = strrchr(s, '.');
    size_t length = strlen(s);
    if (dot) {
        *name_length = (size_t)(dot - s);
        *extension = dot + 1;
        *extension_length = length - *name_length - 1;
    } else {
        *name_length = length;
        *extension = s + length;
        *extension_length = 0;
    }
}

int host_wildcard_match(const char *pattern, const char *name)
{
    size_t pattern_name, pattern_extension, name_name, name_extension;
    const char *pattern_ext, *name_ext;
    split_field(pattern, &pattern_name, &pattern_ext, &pattern_extension);
    split_field(name, &name_name, &name_ext, &name_extension);
    return match_field(pattern, pattern_name, name, name_name) &&
           match_field(pattern_ext, pattern_extension, name_ext, name_extension);
}
