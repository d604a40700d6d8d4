// The DOS services on a POSIX host.
#include "host.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern char **environ;

static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// The first n characters equal but for the case of ASCII letters.
static int same_name_n(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (upper(a[i]) != upper(b[i]))
            return 0;
    return 1;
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

// What a case-blind search found: how many full names match (it stops at
// two), and the first two of them.
struct blind_search {
    int found;
    char first[HOST_PATH_MAX], second[HOST_PATH_MAX];
};

static void blind_found(blind_search *b, const char *path)
{
    char *to = b->found == 0 ? b->first : b->second;
    snprintf(to, HOST_PATH_MAX, "%s", path);
    b->found++;
}

// path holds length bytes, a prefix that ends in '/' (or nothing); rest is
// the part still to be matched. Every spelling of the next component is tried.
static void blind_walk(char *path, size_t length, const char *rest, blind_search *b)
{
    const char *end = strchr(rest, '/');
    size_t component = end ? (size_t)(end - rest) : strlen(rest);
    const char *after = end ? end + strspn(end, "/") : NULL;
    if (after && !*after)
        after = NULL;
    DIR *dir = opendir(length ? path : ".");
    if (!dir) {
        // Entered but not listed: only the spelling as written can be had.
        struct stat st;
        if (length + component + 2 > HOST_PATH_MAX)
            return;
        memcpy(path + length, rest, component);
        path[length + component] = 0;
        if (stat(path, &st) != 0)
            return;
        if (!after)
            blind_found(b, path);
        else if (S_ISDIR(st.st_mode)) {
            path[length + component] = '/';
            path[length + component + 1] = 0;
            blind_walk(path, length + component + 1, after, b);
        }
        path[length] = 0;
        return;
    }
    for (struct dirent *entry; b->found < 2 && (entry = readdir(dir)) != NULL;) {
        const char *d = entry->d_name;
        size_t d_length = strlen(d);
        if (d_length != component || !same_name_n(d, rest, component) || length + d_length + 2 > HOST_PATH_MAX)
            continue;
        memcpy(path + length, d, d_length + 1);
        if (!after) {
            blind_found(b, path);
            continue;
        }
        struct stat st;
        if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
            path[length + d_length] = '/';
            path[length + d_length + 1] = 0;
            blind_walk(path, length + d_length + 1, after, b);
        }
    }
    closedir(dir);
    path[length] = 0;
}

static int exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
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
    if (host_path(name, written, sizeof written) != 0)
        return -1;
    if (!written[0]) {
        errno = ENOENT;
        return -1;
    }
    if (exists(written))
        return copy_out(written, path, size);
    char upper_case[HOST_PATH_MAX];
    for (size_t i = 0;; i++)
        if ((upper_case[i] = upper(written[i])) == 0)
            break;
    if (exists(upper_case))
        return copy_out(upper_case, path, size);
    blind_search b;
    b.found = 0;
    char work[HOST_PATH_MAX];
    size_t length = 0;
    const char *rest = written;
    if (*rest == '/') {
        work[length++] = '/';
        rest += strspn(rest, "/");
    }
    work[length] = 0;
    if (*rest)
        blind_walk(work, length, rest, &b);
    if (b.found == 0) {
        errno = ENOENT;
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
    // Never waits for a pipe's writer or a device; only regular files are taken.
    int flags = (mode == HOST_READ_WRITE ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // The name as written first: a search without regard to case only when it is not there.
    if (host_path(name, path, sizeof path) != 0)
        return -1;
    int fd = open(path, flags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        int found = host_resolve(name, path, sizeof path);
        if (found != 0) {
            if (found == HOST_AMBIGUOUS)
                errno = ENOENT;
            return -1;
        }
        fd = open(path, flags);
    }
    if (fd < 0)
        return -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // DOS opens no directory as a file.
        int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int host_create(const char *name)
{
    char path[HOST_PATH_MAX];
    if (host_path(name, path, sizeof path) != 0)
        return -1;
    if (!path[0]) {
        errno = ENOENT;
        return -1;
    }
    return open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
}

int host_scratch_file(void)
{
    const char *directory = getenv("TMPDIR");
    if (!directory || !*directory)
        directory = "/tmp";
    int fd = open(directory, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    char name[HOST_PATH_MAX];
    if ((size_t)snprintf(name, sizeof name, "%s/morvelc-XXXXXX", directory) >= sizeof name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    fd = mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
        unlink(name);
    return fd;
}

int host_same_file(int fd, int other)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int host_names_file(const char *name, int fd)
{
    char path[HOST_PATH_MAX];
    struct stat a, b;
    return host_path(name, path, sizeof path) == 0 && stat(path, &a) == 0 && fstat(fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int host_lock(int fd)
{
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return -1;
    return 0;
}

void host_prepare_process(void) { signal(SIGXFSZ, SIG_IGN); }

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
    if (host_path(name, path, sizeof path) != 0)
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
    DIR *dir = opendir(find->directory);
    if (!dir) {
        errno = ENOENT;
        return -1;
    }
    int fd = dirfd(dir);
    size_t used = 0, room = 0;
    char upper_name[256];
    for (struct dirent *entry; (entry = readdir(dir)) != NULL;) {
        const char *d = entry->d_name;
        size_t length = strlen(d);
        if (!strcmp(d, ".") || !strcmp(d, "..") || length >= sizeof upper_name)
            continue;
        if (d[0] == '.' && !(attributes & HOST_HIDDEN))
            continue;
        for (size_t i = 0; i <= length; i++)
            upper_name[i] = upper(d[i]);
        if (!host_wildcard_match(pattern, upper_name))
            continue;
        if (!(attributes & HOST_DIRECTORY)) {
            int directory = entry->d_type == DT_DIR;
            struct stat st;
            if ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) && fstatat(fd, d, &st, 0) == 0)
                directory = S_ISDIR(st.st_mode);
            if (directory)
                continue;
        }
        if (used + 2 * (length + 1) > room) {
            size_t wanted = room ? room * 2 : 16384;
            while (used + 2 * (length + 1) > wanted)
                wanted *= 2;
            char *grown = (char *)realloc(find->storage, wanted);
            if (!grown) {
                closedir(dir);
                host_find_end(find);
                errno = ENOMEM;
                return -1;
            }
            find->storage = grown;
            room = wanted;
        }
        memcpy(find->storage + used, upper_name, length + 1);
        memcpy(find->storage + used + length + 1, d, length + 1);
        used += 2 * (length + 1);
        find->count++;
    }
    closedir(dir);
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
    if ((size_t)snprintf(find->path, sizeof find->path, "%s/%s", find->directory, real) >= sizeof find->path) {
        host_find_end(find);
        errno = ENAMETOOLONG;
        return -1;
    }
    return 0;
}

// --- replacing a file whole ---------------------------------------------------

// The temporary file that a signal must not leave behind, while armed.
static char pending_temporary[HOST_PATH_MAX];
static volatile sig_atomic_t pending_armed = 0;
static const int caught_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
static struct sigaction previous_actions[4];

static void remove_pending_and_die(int signal_number)
{
    if (pending_armed)
        unlink(pending_temporary);
    pending_armed = 0;
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void block_signals(sigset_t *old)
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : caught_signals)
        sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, old);
}

static void disarm(void)
{
    pending_armed = 0;
    for (size_t i = 0; i < sizeof caught_signals / sizeof caught_signals[0]; i++)
        sigaction(caught_signals[i], &previous_actions[i], NULL);
}

int host_replace_begin(int fd, const char *name, host_replacement *r)
{
    struct stat st, directory_st;
    char written[HOST_PATH_MAX];
    r->fd = -1;
    if (fstat(fd, &st) != 0 || host_path(name, written, sizeof written) != 0)
        return -1;
    if (st.st_nlink > 1)
        return HOST_IN_PLACE;  // a rename would part the links
    if (!realpath(written, r->path))
        return -1;
    char *slash = strrchr(r->path, '/');
    size_t directory_length = slash == r->path ? 1 : (size_t)(slash - r->path);
    char directory[HOST_PATH_MAX];
    memcpy(directory, r->path, directory_length);
    directory[directory_length] = 0;
    if (stat(directory, &directory_st) != 0)
        return -1;
    // In a sticky directory only the file's owner (or the directory's) may replace it.
    uid_t me = geteuid();
    if ((directory_st.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && directory_st.st_uid != me)
        return HOST_IN_PLACE;
    if ((size_t)snprintf(r->temporary, sizeof r->temporary, "%s/.%.64s.morvelc-XXXXXX", directory_length == 1 ? "" : directory,
                         slash + 1) >= sizeof r->temporary) {
        errno = ENAMETOOLONG;
        return -1;
    }
    r->mode = (uint32_t)st.st_mode & 07777;
    r->owner = (uint32_t)st.st_uid;
    r->group = (uint32_t)st.st_gid;

    sigset_t old;
    block_signals(&old);
    r->fd = mkostemp(r->temporary, O_CLOEXEC);
    if (r->fd < 0) {
        int error = errno;
        sigprocmask(SIG_SETMASK, &old, NULL);
        if (error == EACCES || error == EPERM || error == EROFS)
            return HOST_IN_PLACE;  // a directory we may not write to
        errno = error;
        return -1;
    }
    memcpy(pending_temporary, r->temporary, sizeof pending_temporary);
    pending_armed = 1;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_die;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof caught_signals / sizeof caught_signals[0]; i++) {
        sigaction(caught_signals[i], NULL, &previous_actions[i]);
        // A signal the caller's parent ignores stays ignored (as nohup wants).
        if (previous_actions[i].sa_handler != SIG_IGN)
            sigaction(caught_signals[i], &action, NULL);
    }
    sigprocmask(SIG_SETMASK, &old, NULL);
    return HOST_REPLACE;
}

void host_replace_abandon(host_replacement *r)
{
    if (r->fd < 0)
        return;
    sigset_t old;
    block_signals(&old);
    close(r->fd);
    unlink(r->temporary);
    r->fd = -1;
    disarm();
    sigprocmask(SIG_SETMASK, &old, NULL);
}

int host_replace_commit(host_replacement *r)
{
    struct stat st;
    mode_t mode = (mode_t)r->mode;
    // Owner and group where we may set them; where not, no setuid or setgid bit
    // for somebody else's file.
    int owned = fchown(r->fd, (uid_t)r->owner, (gid_t)r->group) == 0 || fchown(r->fd, (uid_t)-1, (gid_t)r->group) == 0;
    (void)owned;  // what was kept is read back below
    if (fstat(r->fd, &st) != 0 || st.st_uid != (uid_t)r->owner || st.st_gid != (gid_t)r->group)
        mode &= ~(mode_t)(S_ISUID | S_ISGID);
    if (fchmod(r->fd, mode) != 0 || fsync(r->fd) != 0) {
        int error = errno;
        host_replace_abandon(r);
        errno = error;
        return -1;
    }
    sigset_t old;
    block_signals(&old);
    int renamed = rename(r->temporary, r->path);
    int error = errno;
    if (renamed != 0)
        unlink(r->temporary);
    close(r->fd);
    r->fd = -1;
    disarm();
    sigprocmask(SIG_SETMASK, &old, NULL);
    if (renamed != 0) {
        errno = error;
        return -1;
    }
    char directory[HOST_PATH_MAX];
    const char *slash = strrchr(r->path, '/');
    size_t directory_length = slash == r->path ? 1 : (size_t)(slash - r->path);
    memcpy(directory, r->path, directory_length);
    directory[directory_length] = 0;
    int dfd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return 0;
}

int host_copy(int from, int64_t size, int to)
{
    off_t at = 0;
    while (at < size) {
        ssize_t n = copy_file_range(from, &at, to, NULL, (size_t)(size - at), 0);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break;  // the rest by reads and writes
        return -1;
    }
    char buffer[HOST_STREAM_BUFFER];
    while (at < size) {
        long chunk = size - at < (int64_t)sizeof buffer ? (long)(size - at) : (long)sizeof buffer;
        long got = host_read_at(from, at, buffer, (unsigned long)chunk);
        if (got <= 0) {
            if (got == 0)
                errno = EIO;  // the file is shorter than it was
            return -1;
        }
        if (host_write(to, buffer, (unsigned long)got) != got)
            return -1;
        at += got;
    }
    return 0;
}
