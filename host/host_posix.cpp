// The DOS services on a POSIX host.
#include "host.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

static int same_name(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (upper(*a) != upper(*b))
            return 0;
    return *a == *b;
}

// A DOS name as a host path: the drive is dropped (this host has one file
// system) and '\' becomes '/'.
static int host_path(const char *name, char *path, size_t size)
{
    if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':')
        name += 2;
    // One pass and no library call: this runs at every program's start.
    for (size_t i = 0; i < size; i++) {
        char c = name[i];
        path[i] = c == '\\' ? '/' : c;
        if (c == 0)
            return 0;
    }
    errno = ENAMETOOLONG;
    return -1;
}

// Appends the directory entry of dir whose name equals component without
// regard to case (the first in byte order, should several differ only in case)
// to path, which holds dir. Returns 0, or -1 with errno ENOENT.
static int append_case_blind(char *path, size_t length, size_t size, const char *component, size_t component_length)
{
    char wanted[256];
    if (component_length >= sizeof wanted) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(wanted, component, component_length);
    wanted[component_length] = 0;
    DIR *dir = opendir(length ? path : ".");
    if (!dir) {
        errno = ENOENT;
        return -1;
    }
    char best[256] = "";
    for (struct dirent *entry; (entry = readdir(dir)) != NULL;) {
        if (strlen(entry->d_name) < sizeof best && same_name(entry->d_name, wanted) &&
            (!best[0] || strcmp(entry->d_name, best) < 0))
            strcpy(best, entry->d_name);
    }
    closedir(dir);
    if (!best[0]) {
        errno = ENOENT;
        return -1;
    }
    size_t best_length = strlen(best);
    if (length + best_length + 1 > size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(path + length, best, best_length + 1);
    return 0;
}

// Resolves the host path written, component by component; last says whether
// the final component must exist (0: it is kept as written when nothing of
// that name in any case exists).
static int resolve_path(const char *written, char *path, size_t size, int last_must_exist)
{
    struct stat st;
    size_t length = 0;
    const char *p = written;
    if (*p == '/') {
        path[length++] = '/';
        while (*p == '/')
            p++;
    }
    path[length] = 0;
    while (*p) {
        const char *end = strchr(p, '/');
        size_t component = end ? (size_t)(end - p) : strlen(p);
        int final = !end || !end[strspn(end, "/")];
        if (length + component + 2 > size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        memcpy(path + length, p, component);
        path[length + component] = 0;
        if (stat(path, &st) != 0) {
            path[length] = 0;
            if (append_case_blind(path, length, size, p, component) != 0) {
                if (final && !last_must_exist && errno == ENOENT) {
                    memcpy(path + length, p, component);
                    path[length + component] = 0;
                    return 0;
                }
                return -1;
            }
            component = strlen(path + length);
        }
        length += component;
        if (final)
            break;
        path[length++] = '/';
        path[length] = 0;
        p = end + strspn(end, "/");
    }
    if (length == 0) {
        if (size < 2) {
            errno = ENAMETOOLONG;
            return -1;
        }
        strcpy(path, ".");
    }
    return 0;
}

int host_resolve(const char *name, char *path, size_t size)
{
    char written[HOST_PATH_MAX];
    struct stat st;
    if (host_path(name, written, sizeof written) != 0)
        return -1;
    if (stat(written, &st) == 0) {
        if (strlen(written) + 1 > size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        strcpy(path, written);
        return 0;
    }
    if (!written[0]) {
        errno = ENOENT;
        return -1;
    }
    return resolve_path(written, path, size, 1);
}

int host_resolve_new(const char *name, char *path, size_t size)
{
    char written[HOST_PATH_MAX];
    if (host_path(name, written, sizeof written) != 0)
        return -1;
    if (!written[0]) {
        errno = ENOENT;
        return -1;
    }
    return resolve_path(written, path, size, 0);
}

int host_exists(const char *name)
{
    char path[HOST_PATH_MAX];
    return host_resolve(name, path, sizeof path) == 0;
}

int host_program_path(char *path, size_t size)
{
    ssize_t length = readlink("/proc/self/exe", path, size);
    if (length <= 0 || (size_t)length >= size) {
        errno = ENAMETOOLONG;
        return -1;
    }
    path[length] = 0;
    return 0;
}

const char *host_env(const char *name)
{
    size_t length = strlen(name);
    for (char **e = environ; e && *e; e++) {
        const char *entry = *e;
        size_t i = 0;
        while (i < length && entry[i] && upper(entry[i]) == upper(name[i]))
            i++;
        if (i == length && entry[i] == '=')
            return entry + i + 1;
    }
    return NULL;
}

const char *host_error_text(int error) { return strerror(error); }

int host_open(const char *name, int mode)
{
    char path[HOST_PATH_MAX];
    struct stat st;
    int flags = mode == HOST_READ_WRITE ? O_RDWR : O_RDONLY;
    // The name as written first: a search without regard to case only when it is not there.
    if (host_path(name, path, sizeof path) != 0)
        return -1;
    int fd = open(path, flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        if (host_resolve(name, path, sizeof path) != 0)
            return -1;
        fd = open(path, flags);
    }
    if (fd < 0)
        return -1;
    // DOS opens no directory as a file.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

int host_create(const char *name)
{
    char path[HOST_PATH_MAX];
    if (host_resolve_new(name, path, sizeof path) != 0)
        return -1;
    return open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

int64_t host_seek(int fd, int64_t offset, int whence)
{
    int how = whence == HOST_SEEK_SET ? SEEK_SET : whence == HOST_SEEK_CUR ? SEEK_CUR : SEEK_END;
    return (int64_t)lseek(fd, (off_t)offset, how);
}

// Reads until size bytes or the end, at position (or, when it is below 0, at the file position).
static long read_fully(int fd, int64_t position, void *data, unsigned long size)
{
    unsigned long done = 0;
    while (done < size) {
        ssize_t n = position < 0 ? read(fd, (char *)data + done, size - done)
                                 : pread(fd, (char *)data + done, size - done, (off_t)(position + (int64_t)done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += (unsigned long)n;
    }
    return (long)done;
}

long host_read(int fd, void *data, unsigned long size) { return read_fully(fd, -1, data, size); }

long host_read_at(int fd, int64_t position, void *data, unsigned long size)
{
    if (position < 0) {
        errno = EINVAL;
        return -1;
    }
    return read_fully(fd, position, data, size);
}

int64_t host_length(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 ? (int64_t)st.st_size : -1;
}

long host_write(int fd, const void *data, unsigned long size)
{
    unsigned long done = 0;
    while (done < size) {
        ssize_t n = write(fd, (const char *)data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        done += (unsigned long)n;
    }
    return (long)done;
}

int host_set_length(int fd, int64_t length) { return ftruncate(fd, (off_t)length); }

int host_close(int fd) { return close(fd); }

int host_remove(const char *name)
{
    char path[HOST_PATH_MAX];
    if (host_resolve(name, path, sizeof path) != 0)
        return -1;
    return unlink(path);
}

void host_input_init(host_input *in, int fd, int text)
{
    in->fd = fd;
    in->text = text;
    in->at_end = 0;
    in->next = in->fill = 0;
}

static int refill(host_input *in)
{
    if (in->at_end)
        return 0;
    long n = host_read(in->fd, in->buffer, sizeof in->buffer);
    if (n <= 0) {
        in->at_end = 1;
        in->next = in->fill = 0;
        return 0;
    }
    in->next = 0;
    in->fill = (unsigned)n;
    return 1;
}

// Copies size bytes to to, leaving out every CR; returns the number copied.
static unsigned copy_without_cr(char *to, const unsigned char *from, unsigned size)
{
    memcpy(to, from, size);
    char *cr = (char *)memchr(to, '\r', size);
    if (!cr)
        return size;
    char *w = cr;
    for (const char *r = cr; r < to + size; r++)
        if (*r != '\r')
            *w++ = *r;
    return (unsigned)(w - to);
}

int host_read_line(host_input *in, char *line, int size)
{
    unsigned n = 0, limit = size > 0 ? (unsigned)size - 1 : 0;
    while (n < limit) {
        if (in->next == in->fill && !refill(in))
            break;
        const unsigned char *from = in->buffer + in->next;
        unsigned available = in->fill - in->next, room = limit - n;
        unsigned take = available < room ? available : room;
        const unsigned char *newline = (const unsigned char *)memchr(from, '\n', take);
        unsigned span = newline ? (unsigned)(newline - from) + 1 : take;
        if (!in->text) {
            memcpy(line + n, from, span);
            n += span;
        } else {
            const unsigned char *stop = (const unsigned char *)memchr(from, 0x1A, span);
            if (stop) {
                unsigned before = (unsigned)(stop - from);
                n += copy_without_cr(line + n, from, before);
                in->next += before + 1;
                if (n == 0) {
                    // Ctrl-Z at the start of a line ends the input for good.
                    in->at_end = 1;
                    in->next = in->fill = 0;
                    return -1;
                }
                break;  // inside a line it ends that line
            }
            // Dropped CRs leave room: the loop reads on until the line is full.
            n += copy_without_cr(line + n, from, span);
        }
        in->next += span;
        if (newline)
            break;
    }
    if (n == 0 && in->at_end)
        return -1;
    line[n] = 0;
    return (int)n;
}

int host_read_byte(host_input *in)
{
    if (in->next == in->fill && !refill(in))
        return -1;
    return in->buffer[in->next++];
}

int host_skip(host_input *in, unsigned size)
{
    int last = -1;
    while (size) {
        if (in->next == in->fill && !refill(in))
            return -1;
        unsigned available = in->fill - in->next;
        unsigned take = size < available ? size : available;
        in->next += take;
        size -= take;
        last = in->buffer[in->next - 1];
    }
    return last;
}

void host_output_init(host_output *out, int fd, int text, int64_t position)
{
    out->fd = fd;
    out->text = text;
    out->error = 0;
    out->fill = 0;
    out->position = position;
}

int host_flush(host_output *out)
{
    if (out->error)
        return -1;
    if (out->fill && host_write(out->fd, out->buffer, out->fill) != (long)out->fill) {
        out->error = errno ? errno : EIO;
        return -1;
    }
    out->position += out->fill;
    out->fill = 0;
    return 0;
}

void host_put(host_output *out, const void *data, unsigned size)
{
    const unsigned char *p = (const unsigned char *)data;
    while (size && !out->error) {
        if (out->fill + 2 > sizeof out->buffer && host_flush(out) != 0)
            return;
        unsigned room = (unsigned)sizeof out->buffer - out->fill;
        unsigned n = size < room ? size : room;
        if (out->text) {
            // A run up to a newline is copied as it is; the newline becomes CR LF.
            const unsigned char *newline = (const unsigned char *)memchr(p, '\n', n);
            if (newline) {
                n = (unsigned)(newline - p);
                memcpy(out->buffer + out->fill, p, n);
                out->fill += n;
                out->buffer[out->fill++] = '\r';
                out->buffer[out->fill++] = '\n';
                p += n + 1;
                size -= n + 1;
                continue;
            }
        }
        memcpy(out->buffer + out->fill, p, n);
        out->fill += n;
        p += n;
        size -= n;
    }
}

int64_t host_tell(const host_output *out) { return out->position + out->fill; }

void host_discard(host_output *out) { out->fill = 0; }

int host_find_first(const char *pattern, unsigned attributes, host_find *find)
{
    host_path_parts parts = host_split_path(pattern);
    size_t directory = parts.drive + parts.directory;
    const char *name = pattern + directory;
    if (strlen(name) >= sizeof find->pattern || directory >= HOST_PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    char written[HOST_PATH_MAX];
    memcpy(written, pattern, directory);
    written[directory] = 0;
    if (parts.directory == 0)
        strcpy(written + directory, ".");
    if (host_resolve(written, find->directory, sizeof find->directory) != 0)
        return -1;
    strcpy(find->pattern, name);
    find->attributes = attributes;
    find->name[0] = 0;
    return host_find_next(find);
}

int host_find_next(host_find *find)
{
    DIR *dir = opendir(find->directory);
    if (!dir) {
        errno = ENOENT;
        return -1;
    }
    int fd = dirfd(dir);
    char best[256] = "";
    char name[256];
    for (struct dirent *entry; (entry = readdir(dir)) != NULL;) {
        const char *d = entry->d_name;
        size_t length = strlen(d);
        if (!strcmp(d, ".") || !strcmp(d, "..") || length >= sizeof name)
            continue;
        if (d[0] == '.' && !(find->attributes & HOST_HIDDEN))
            continue;
        for (size_t i = 0; i <= length; i++)
            name[i] = upper(d[i]);
        // Entries come in sorted order: the next is the least name above the last.
        if (strcmp(name, find->name) <= 0 || (best[0] && strcmp(name, best) >= 0))
            continue;
        if (!host_wildcard_match(find->pattern, name))
            continue;
        if (!(find->attributes & HOST_DIRECTORY)) {
            struct stat st;
            if (fstatat(fd, d, &st, 0) == 0 && S_ISDIR(st.st_mode))
                continue;
        }
        strcpy(best, name);
    }
    closedir(dir);
    if (!best[0]) {
        errno = ENOENT;
        return -1;
    }
    strcpy(find->name, best);
    return 0;
}
