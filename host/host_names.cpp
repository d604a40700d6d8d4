// The rules of DOS names, the same on every platform: case, paths, wildcards,
// the resolution of a name written in any case, and the sorted search. The
// file system is reached through the platform's primitives alone.
#include "host_system.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

bool host_same_name_n(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (host_upper(a[i]) != host_upper(b[i]))
            return false;
    return true;
}

bool host_same_name(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (host_upper(*a) != host_upper(*b))
            return false;
    return *a == *b;
}

host_path_parts host_split_path(const char *path)
{
    host_path_parts parts = {0, 0, 0, 0};
    size_t length = strlen(path);
    parts.drive = host_drive_length(path);
    size_t file = parts.drive;
    for (size_t i = parts.drive; i < length; i++)
        if (host_is_separator(path[i]))
            file = i + 1;
    parts.directory = file - parts.drive;
    const char *dot = strrchr(path + file, '.');
    size_t extension = dot ? (size_t)(dot - path) : length;
    parts.base = extension - file;
    parts.extension = length - extension;
    return parts;
}

// One field, name or extension. A name shorter than the pattern is taken as
// padded with blanks, which '?' matches and nothing else does.
static bool match_field(const char *pattern, size_t pattern_length, const char *name, size_t name_length)
{
    size_t j = 0;
    for (size_t i = 0; i < pattern_length; i++) {
        char p = pattern[i];
        if (p == '*')
            return true;
        if (p == '?') {
            if (j < name_length)
                j++;
            continue;
        }
        if (j >= name_length || host_upper(p) != host_upper(name[j]))
            return false;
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

bool host_wildcard_match(const char *pattern, const char *name)
{
    size_t pattern_name, pattern_extension, name_name, name_extension;
    const char *pattern_ext, *name_ext;
    split_field(pattern, &pattern_name, &pattern_ext, &pattern_extension);
    split_field(name, &name_name, &name_ext, &name_extension);
    return match_field(pattern, pattern_name, name, name_name) &&
           match_field(pattern_ext, pattern_extension, name_ext, name_extension);
}

// --- resolution -----------------------------------------------------------------

// What a case-blind search found: how many full names match (it stops at
// two), and the first two of them.
struct blind_search {
    int found;
    int error;  // what the system said on the way (a directory not to be read), for a search that finds nothing
    char first[HOST_PATH_MAX], second[HOST_PATH_MAX];
};

static void blind_found(blind_search *b, const char *path)
{
    char *to = b->found == 0 ? b->first : b->second;
    snprintf(to, HOST_PATH_MAX, "%s", path);
    b->found++;
}

// Appends name to the prefix in path (length bytes); false when it does not fit.
static bool append(char *path, size_t length, const char *name, size_t name_length)
{
    if (length + name_length + 2 > HOST_PATH_MAX)
        return false;
    memcpy(path + length, name, name_length);
    path[length + name_length] = 0;
    return true;
}

// The directories a case-blind search has reached at one depth, each once
// (by its identity, so that links that lead back, such as "d -> ." beside
// "D -> .", cost nothing more): paths that end in a separator, or the empty
// path for the current directory.
struct reached {
    char (*paths)[HOST_PATH_MAX];
    host_file_id *ids;
    unsigned count, capacity;
};

static void reached_clear(reached *r)
{
    free(r->paths);
    free(r->ids);
    r->paths = NULL;
    r->ids = NULL;
    r->count = r->capacity = 0;
}

// Adds the directory at path (length bytes, without its separator) unless
// it is there already; false when memory runs out.
static bool reached_add(reached *r, char *path, size_t length)
{
    host_file_id id;
    if (!host_identity(path, &id))
        return true;  // gone meanwhile
    for (unsigned i = 0; i < r->count; i++)
        if (r->ids[i].device == id.device && r->ids[i].inode == id.inode)
            return true;
    if (r->count == r->capacity) {
        unsigned capacity = r->capacity ? r->capacity * 2 : 4;
        void *paths = realloc(r->paths, capacity * sizeof *r->paths), *ids = paths ? realloc(r->ids, capacity * sizeof *r->ids) : NULL;
        if (paths)
            r->paths = (char(*)[HOST_PATH_MAX])paths;
        if (!paths || !ids)
            return false;
        r->ids = (host_file_id *)ids;
        r->capacity = capacity;
    }
    memcpy(r->paths[r->count], path, length);
    r->paths[r->count][length] = host_separator;
    r->paths[r->count][length + 1] = 0;
    r->ids[r->count++] = id;
    return true;
}

// Breadth first, one depth at a time: from each directory reached, the
// component as spelled, then every other spelling of it that the directory
// lists; the directories so reached are the next depth's. The last
// component's matches are counted. Time and memory grow with the depth
// times the directories reached at each, never with the number of ways to
// spell the path. 0, or -1 with errno ENOMEM.
static int blind_walk(const char *prefix, const char *rest, blind_search *b)
{
    reached here = {NULL, NULL, 0, 0}, next = {NULL, NULL, 0, 0};
    char path[HOST_PATH_MAX];
    size_t prefix_length = strlen(prefix);
    // The walk begins at the prefix as written ("", "/", "C:", "C:\\").
    int result = 0;
    here.paths = (char(*)[HOST_PATH_MAX])malloc(sizeof *here.paths);
    here.ids = (host_file_id *)malloc(sizeof *here.ids);
    if (!here.paths || !here.ids)
        result = -1;
    else if (host_identity(prefix_length ? prefix : ".", &here.ids[0]))
        memcpy(here.paths[0], prefix, prefix_length + 1), here.count = here.capacity = 1;
    while (result == 0 && here.count && b->found < 2) {
        size_t component = strcspn(rest, "/\\");
        const char *after = rest + component;
        after += strspn(after, "/\\");
        bool last = !*after;
        for (unsigned d = 0; d < here.count && b->found < 2 && result == 0; d++) {
            size_t length = strlen(here.paths[d]);
            memcpy(path, here.paths[d], length + 1);
            // Takes path + name: counted when it is the last component, else
            // reached when it is a directory.
            auto step = [&](const char *name, size_t name_length, bool is_directory) {
                if (!append(path, length, name, name_length))
                    return;
                if (last)
                    blind_found(b, path);
                else if (is_directory && !reached_add(&next, path, length + name_length))
                    result = -1;
                path[length] = 0;
            };
            // The spelling as written first: it costs no listing, and it is
            // all that a directory that may be entered but not listed gives.
            if (append(path, length, rest, component)) {
                host_kind kind = host_stat(path);
                if (kind == host_kind::denied && !b->error)
                    b->error = errno;
                path[length] = 0;
                if (kind != host_kind::missing && kind != host_kind::denied)
                    step(rest, component, kind == host_kind::directory);
            }
            host_directory *dir = host_directory_open(length ? path : ".");
            if (!dir) {
                if (errno != ENOENT && errno != ENOTDIR && !b->error)
                    b->error = errno;
                continue;
            }
            char name[HOST_NAME_MAX];
            bool is_directory;
            while (b->found < 2 && result == 0 && host_directory_next(dir, name, sizeof name, &is_directory)) {
                size_t name_length = strlen(name);
                if (name_length == component && host_same_name_n(name, rest, component) &&
                    memcmp(name, rest, component) != 0)
                    step(name, name_length, is_directory);
            }
            host_directory_close(dir);
        }
        if (last)
            break;
        reached_clear(&here);
        here = next;
        next.paths = NULL;
        next.ids = NULL;
        next.count = next.capacity = 0;
        rest = after;
    }
    reached_clear(&here);
    reached_clear(&next);
    if (result != 0)
        errno = ENOMEM;
    return result;
}

static int copy_out(const char *from, char *path, size_t size)
{
    size_t length = strlen(from);
    if (length + 1 > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path, from, length + 1);
    return 0;
}

int host_resolve(const char *name, char *path, size_t size)
{
    char written[HOST_PATH_MAX];
    if (host_native_path(name, written, sizeof written) != 0)
        return -1;
    if (!written[0]) {
        errno = ENOENT;
        return -1;
    }
    host_kind kind = host_stat(written);
    if (kind != host_kind::missing && kind != host_kind::denied)
        return copy_out(written, path, size);
    char upper_case[HOST_PATH_MAX];
    for (size_t i = 0;; i++)
        if ((upper_case[i] = host_upper(written[i])) == 0)
            break;
    host_kind upper_kind = host_stat(upper_case);
    if (upper_kind != host_kind::missing && upper_kind != host_kind::denied)
        return copy_out(upper_case, path, size);
    blind_search b;
    b.found = 0;
    b.error = kind == host_kind::denied ? errno : 0;
    char work[HOST_PATH_MAX];
    size_t length = 0;
    const char *rest = written;
    // A root, or a Windows drive's root, is where the walk begins.
    if (host_has_drives && host_drive_length(rest)) {
        work[length++] = rest[0];
        work[length++] = rest[1];
        rest += 2;
    }
    if (host_is_separator(*rest)) {
        work[length++] = host_separator;
        rest += strspn(rest, "/\\");
    }
    work[length] = 0;
    if (*rest && blind_walk(work, rest, &b) != 0)
        return -1;
    if (b.found == 0) {
        errno = b.error ? b.error : ENOENT;
        return -1;
    }
    if (b.found == 1)
        return copy_out(b.first, path, size);
    size_t first = strlen(b.first) + 1, second = strlen(b.second) + 1;
    if (first + second > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path, b.first, first);
    memcpy(path + first, b.second, second);
    return HOST_AMBIGUOUS;
}

int host_open(const char *name, host_access access)
{
    char path[HOST_PATH_MAX];
    // The name as written first: a search without regard to case only when it is not there.
    if (host_native_path(name, path, sizeof path) != 0)
        return -1;
    // Reached only through links the kernel follows when it protects them,
    // whatever the machine's setting, for reading and writing alike.
    int fd = host_open_walked(path, access);
    if (fd == -1 && (errno == ENOENT || errno == ENOTDIR)) {
        int found = host_resolve(name, path, sizeof path);
        if (found != 0) {
            if (found == HOST_AMBIGUOUS)
                errno = ENOENT;
            return -1;
        }
        fd = host_open_walked(path, access);
    }
    return fd;
}

int host_create(const char *name)
{
    char path[HOST_PATH_MAX];
    if (host_native_path(name, path, sizeof path) != 0)
        return -1;
    if (!path[0]) {
        errno = ENOENT;
        return -1;
    }
    return host_create_native(path);
}

int host_remove(const char *name)
{
    char path[HOST_PATH_MAX];
    return host_native_path(name, path, sizeof path) == 0 ? host_remove_native(path) : -1;
}

bool host_names_file(const char *name, int fd)
{
    char path[HOST_PATH_MAX];
    return host_native_path(name, path, sizeof path) == 0 && host_names_file_native(path, fd);
}

bool host_input_key(const char *name, host_file_key *key)
{
    char path[HOST_PATH_MAX];
    memset(key, 0, sizeof *key);
    // As host_open finds it: as written, else by its search.
    if (host_native_path(name, path, sizeof path) != 0)
        return false;
    if (!host_identity(path, &key->id) && (host_resolve(name, path, sizeof path) != 0 || !host_identity(path, &key->id)))
        return false;
    key->exists = true;
    return true;
}

// --- the sorted search ------------------------------------------------------------

void host_find_end(host_find *find)
{
    free(find->matches);
    free(find->storage);
    find->matches = NULL;
    find->storage = NULL;
    find->count = find->next = 0;
}

static int by_upper_name(const void *a, const void *b)
{
    const char *x = *(char *const *)a, *y = *(char *const *)b;
    int order = strcmp(x, y);
    return order ? order : strcmp(x + strlen(x) + 1, y + strlen(y) + 1);
}

// Reads the directory once: every entry that the pattern and the attributes
// let through, upper-case name and real name, then sorted.
static int read_matches(host_find *find, const char *pattern, unsigned attributes)
{
    host_directory *dir = host_directory_open(find->directory);
    if (!dir)
        return -1;  // errno says why
    size_t used = 0, room = 0;
    char name[HOST_NAME_MAX], upper_name[HOST_NAME_MAX];
    bool is_directory;
    while (host_directory_next(dir, name, sizeof name, &is_directory)) {
        size_t length = strlen(name);
        if (!strcmp(name, ".") || !strcmp(name, ".."))
            continue;
        if (name[0] == '.' && !(attributes & HOST_HIDDEN))
            continue;
        for (size_t i = 0; i <= length; i++)
            upper_name[i] = host_upper(name[i]);
        if (!host_wildcard_match(pattern, upper_name) || (is_directory && !(attributes & HOST_DIRECTORY)))
            continue;
        if (used + 2 * (length + 1) > room) {
            size_t wanted = room ? room * 2 : 16384;
            while (used + 2 * (length + 1) > wanted)
                wanted *= 2;
            char *grown = (char *)realloc(find->storage, wanted);
            if (!grown) {
                host_directory_close(dir);
                host_find_end(find);
                errno = ENOMEM;
                return -1;
            }
            find->storage = grown;
            room = wanted;
        }
        memcpy(find->storage + used, upper_name, length + 1);
        memcpy(find->storage + used + length + 1, name, length + 1);
        used += 2 * (length + 1);
        find->count++;
    }
    host_directory_close(dir);
    if (find->count == 0)
        return 0;
    find->matches = (char **)malloc(find->count * sizeof *find->matches);
    if (!find->matches) {
        host_find_end(find);
        errno = ENOMEM;
        return -1;
    }
    size_t at = 0;
    for (unsigned i = 0; i < find->count; i++) {
        find->matches[i] = find->storage + at;
        size_t upper_length = strlen(find->storage + at) + 1;
        at += upper_length + strlen(find->storage + at + upper_length) + 1;
    }
    qsort(find->matches, find->count, sizeof *find->matches, by_upper_name);
    return 0;
}

int host_find_first(const char *pattern, unsigned attributes, host_find *find)
{
    find->storage = NULL;
    find->matches = NULL;
    find->count = find->next = 0;
    host_path_parts parts = host_split_path(pattern);
    size_t directory = parts.drive + parts.directory;
    const char *name = pattern + directory;
    if (strlen(name) >= sizeof find->name || directory >= HOST_PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    char written[HOST_PATH_MAX];
    memcpy(written, pattern, directory);
    written[directory] = 0;
    if (parts.directory == 0)
        strcpy(written + directory, ".");
    int found = host_resolve(written, find->directory, sizeof find->directory);
    if (found == HOST_AMBIGUOUS) {
        size_t first = strlen(find->directory) + 1;
        memcpy(find->path, find->directory, first + strlen(find->directory + first) + 1);
        return HOST_AMBIGUOUS;
    }
    if (found != 0 || read_matches(find, name, attributes) != 0)
        return -1;
    return host_find_next(find);
}

int host_find_next(host_find *find)
{
    if (find->next >= find->count) {
        host_find_end(find);
        errno = ENOENT;
        return -1;
    }
    const char *upper_name = find->matches[find->next++];
    const char *real = upper_name + strlen(upper_name) + 1;
    strcpy(find->name, upper_name);
    size_t length = strlen(find->directory);
    bool separated = length && (find->directory[length - 1] == '/' || find->directory[length - 1] == '\\');
    const char separator[2] = {host_separator, 0};
    if ((size_t)snprintf(find->path, sizeof find->path, "%s%s%s", find->directory, separated ? "" : separator, real) >=
        sizeof find->path) {
        host_find_end(find);
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}
