// The system calls of a POSIX host for the tool's side, and nothing else:
// what host.h and host_system.h list as the platform's (the reader's own
// calls are in host_read_posix.cpp). What only Linux has is in
// host_linux.cpp (another POSIX system gives those few calls instead).
#include "host_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

host_kind host_stat(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? host_kind::missing : host_kind::denied;
    return S_ISREG(st.st_mode) ? host_kind::file : S_ISDIR(st.st_mode) ? host_kind::directory : host_kind::other;
}

bool host_identity(const char *path, host_file_id *id)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return false;
    id->device = (uint64_t)st.st_dev;
    id->inode = (uint64_t)st.st_ino;
    return true;
}

struct host_directory {
    DIR *dir;
};

host_directory *host_directory_open(const char *path)
{
    DIR *dir = opendir(path);
    if (!dir)
        return NULL;
    host_directory *d = (host_directory *)malloc(sizeof *d);
    if (!d) {
        closedir(dir);
        errno = ENOMEM;
        return NULL;
    }
    d->dir = dir;
    return d;
}

bool host_directory_next(host_directory *d, char *name, size_t size, bool *is_directory)
{
    for (struct dirent *entry; (entry = readdir(d->dir)) != NULL;) {
        size_t length = strlen(entry->d_name);
        if (length >= size)
            continue;
        memcpy(name, entry->d_name, length + 1);
        *is_directory = entry->d_type == DT_DIR;
        struct stat st;
        if ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) && fstatat(dirfd(d->dir), name, &st, 0) == 0)
            *is_directory = S_ISDIR(st.st_mode);
        return true;
    }
    return false;
}

void host_directory_close(host_directory *d)
{
    closedir(d->dir);
    free(d);
}

int host_create_native(const char *path) { return open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666); }

bool host_same_file(int fd, int other)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool host_names_file_native(const char *path, int fd)
{
    struct stat a, b;
    return stat(path, &a) == 0 && fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int host_lock(int fd)
{
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return -1;
    return 0;
}

void host_prepare_process(void) { signal(SIGXFSZ, SIG_IGN); }

int64_t host_seek(int fd, int64_t offset, host_whence whence)
{
    int how = whence == host_whence::start ? SEEK_SET : whence == host_whence::current ? SEEK_CUR : SEEK_END;
    return (int64_t)lseek(fd, (off_t)offset, how);
}

// The one loop of the tool's reads and writes at the file position: the
// call again after an interrupt, and on for the rest after a short one
// (a read stops at the end of the file). The bytes done, or -1.
static long each_part(int fd, char *data, unsigned long size, bool write_it)
{
    unsigned long done = 0;
    while (done < size) {
        ssize_t n = write_it ? write(fd, data + done, size - done) : read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0 && !write_it)
            break;
        done += (unsigned long)n;
    }
    return (long)done;
}

long host_read(int fd, void *data, unsigned long size) { return each_part(fd, (char *)data, size, false); }

long host_write(int fd, const void *data, unsigned long size) { return each_part(fd, (char *)data, size, true); }

#if defined(__GLIBC__)
struct output_cookie {
    int fd;
    int *error;
};

static ssize_t cookie_write(void *cookie, const char *data, size_t size)
{
    output_cookie *c = (output_cookie *)cookie;
    long done = host_write(c->fd, data, size);
    if (done < 0) {
        if (!*c->error)
            *c->error = errno ? errno : EIO;
        return -1;
    }
    return (ssize_t)done;
}

static int cookie_close(void *cookie)
{
    output_cookie *c = (output_cookie *)cookie;
    int closed = close(c->fd);
    if (closed != 0 && !*c->error)
        *c->error = errno;
    free(c);
    return closed;
}

FILE *host_output_stream(int fd, int *error)
{
    *error = 0;
    output_cookie *c = (output_cookie *)malloc(sizeof *c);
    if (!c)
        return NULL;
    c->fd = fd;
    c->error = error;
    cookie_io_functions_t functions = {NULL, cookie_write, NULL, cookie_close};
    FILE *stream = fopencookie(c, "w", functions);
    if (!stream)
        free(c);
    return stream;
}
#else
// Without a stream of its own, the errno a failed write left.
FILE *host_output_stream(int fd, int *error)
{
    *error = 0;
    return fdopen(fd, "w");
}
#endif

int host_set_length(int fd, int64_t length) { return ftruncate(fd, (off_t)length); }

int host_remove_native(const char *path) { return unlink(path); }

int host_mode_of(int fd, uint32_t *mode)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    *mode = (uint32_t)st.st_mode & 0777;
    return 0;
}

int host_convert(const char *from, const char *to, const char *text, size_t length, char *out, size_t size)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return -1;
    char *in = (char *)text, *put = out;
    size_t left = length, room = size - 1;
    size_t done = iconv(cd, &in, &left, &put, &room);
    if (done != (size_t)-1)
        done = iconv(cd, NULL, NULL, &put, &room);  // the shift back to the initial state
    iconv_close(cd);
    if (done == (size_t)-1)
        return -1;
    *put = 0;
    return 0;
}

bool host_knows_charset(const char *name)
{
    iconv_t cd = iconv_open("UTF-8", name);
    if (cd == (iconv_t)-1)
        return false;
    iconv_close(cd);
    return true;
}

int host_file_time(const char *path, int64_t *seconds)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return -1;
    *seconds = (int64_t)st.st_mtime;
    return 0;
}

// --- replacing a file whole: the steps (host_replace.cpp decides) -------------

// The temporary files that a signal must not leave behind, while armed:
// each one's name in the directory open as its pending_directory. A run
// may have a few at once (a reference and its ids file); the handlers stand
// while any is armed.
enum { PENDING_MAX = 4 };
static char pending_temporary[PENDING_MAX][HOST_PATH_MAX];
static volatile sig_atomic_t pending_directory[PENDING_MAX] = {-1, -1, -1, -1};
static volatile sig_atomic_t pending_armed[PENDING_MAX];
static unsigned pending_count;
// Every signal whose default ends the process and that can be caught: these
// and the real-time ones.
static const int fixed_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#if defined(SIGPOLL)
    SIGPOLL,
#endif
#if defined(SIGPWR)
    SIGPWR,
#endif
};
enum { CAUGHT_MAX = 128 };
static int caught_signals[CAUGHT_MAX];
static unsigned caught_count;
static struct sigaction previous_actions[CAUGHT_MAX];

static void list_signals(void)
{
    if (caught_count)
        return;
    for (int s : fixed_signals)
        caught_signals[caught_count++] = s;
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int s = SIGRTMIN; s <= SIGRTMAX && caught_count < CAUGHT_MAX; s++)
        caught_signals[caught_count++] = s;
#endif
}

static void remove_pending_and_die(int signal_number)
{
    for (int k = 0; k < PENDING_MAX; k++) {
        if (pending_armed[k])
            unlinkat(pending_directory[k], pending_temporary[k], 0);
        pending_armed[k] = 0;
    }
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

static void block_signals(sigset_t *old)
{
    sigset_t set;
    sigemptyset(&set);
    list_signals();
    for (unsigned i = 0; i < caught_count; i++)
        sigaddset(&set, caught_signals[i]);
    sigprocmask(SIG_BLOCK, &set, old);
}

// The replacement's temporary file no longer armed; the last one gives
// the signals their actions back. Called with the signals blocked.
static void disarm(host_replacement *r)
{
    if (r->pending < 0 || !pending_armed[r->pending])
        return;
    pending_armed[r->pending] = 0;
    r->pending = -1;
    if (--pending_count == 0)
        for (unsigned i = 0; i < caught_count; i++)
            sigaction(caught_signals[i], &previous_actions[i], NULL);
}

static bool same_identity(const struct stat *a, const struct stat *b)
{
    return a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// --- names walked as the kernel walks them when it protects links ---------------

#if !defined(O_PATH)
#define O_PATH O_RDONLY
#endif

enum { LINKS_MAX = 40 };  // as many links as the kernel follows before ELOOP

// Whether a link found in the directory open as directory may be followed:
// outside a sticky directory that anyone may write, always; inside one,
// only a link of this process's user or of the directory's owner.
static bool may_follow(int directory, const struct stat *link)
{
    struct stat st;
    if (fstat(directory, &st) != 0)
        return false;
    if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link->st_uid == geteuid() || link->st_uid == st.st_uid;
}

// The descriptor that a name of one stands for: /dev/stdout, /dev/stderr,
// /dev/fd/N, /proc/self/fd/N. -1 for any other name.
static int descriptor_named(const char *path)
{
    if (!strcmp(path, "/dev/stdout"))
        return 1;
    if (!strcmp(path, "/dev/stderr"))
        return 2;
    const char *digits = !strncmp(path, "/dev/fd/", 8) ? path + 8 : !strncmp(path, "/proc/self/fd/", 14) ? path + 14 : NULL;
    if (!digits || !*digits)
        return -1;
    long n = 0;
    for (const char *d = digits; *d; d++) {
        if (*d < '0' || *d > '9' || n > 100000000)
            return -1;
        n = n * 10 + (*d - '0');
    }
    return (int)n;
}

// Whether the directory open as at is this process's table of descriptors,
// however it was reached (/dev/fd, /proc/self/fd, /proc/thread-self/fd).
static bool is_own_descriptor_table(int at)
{
    struct stat st, own;
    if (fstat(at, &st) != 0)
        return false;
    static const char *const tables[] = {"/proc/self/fd", "/proc/thread-self/fd"};
    for (const char *table : tables)
        if (stat(table, &own) == 0 && same_identity(&st, &own))
            return true;
    return false;
}

// Where a walk ends: the directory that holds the last component, open
// for reading, and that component; or the descriptor the name stands for.
struct walk_end {
    int directory;
    int descriptor;  // -1 unless the name (or a link on its way) is a descriptor's
    bool path_only;  // given: the directory held only to open what it holds (O_PATH: it need not be readable)
    struct stat seen;  // the last component as the walk saw it (links not followed), when seen_exists
    bool seen_exists;
};

static int fail_walk(int at, int result)
{
    int error = errno;
    if (at >= 0)
        close(at);
    errno = error;
    return result;
}

// Walks a native path component by component, every link on the way
// followed as the kernel follows it with fs.protected_symlinks=1 (and the
// last component's too, with follow), to the directory that holds the last
// component: its name into last. 0; -1 with errno (EISDIR for a name that
// ends in a directory's); HOST_UNSAFE_LINK with the link's path in link.
static int walk_path(const char *path, bool follow, walk_end *end, char *last, size_t size, char *link,
                     size_t link_size)
{
    end->directory = end->descriptor = -1;
    end->seen_exists = false;
    int directory_flags = end->path_only ? O_PATH | O_DIRECTORY | O_CLOEXEC : O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    size_t length = strlen(path);
    if (!length) {
        errno = ENOENT;
        return -1;
    }
    if (follow && (end->descriptor = descriptor_named(path)) >= 0)
        return 0;
    if (path[length - 1] == '/' || length >= HOST_PATH_MAX) {
        errno = length >= HOST_PATH_MAX ? ENAMETOOLONG : EISDIR;
        return -1;
    }
    char rest[HOST_PATH_MAX], walked[HOST_PATH_MAX], target[HOST_PATH_MAX], joined[HOST_PATH_MAX];
    memcpy(rest, path, length + 1);
    snprintf(walked, sizeof walked, "%s", path[0] == '/' ? "/" : "");
    int at = open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (at < 0)
        return -1;
    unsigned followed = 0;
    for (char *next = rest;;) {
        while (*next == '/')
            next++;
        char *slash = strchr(next, '/');
        size_t n = slash ? (size_t)(slash - next) : strlen(next);
        char *after = slash;
        while (after && *after == '/')
            after++;
        bool final = !after || !*after;
        char name[HOST_NAME_MAX];
        if (n >= sizeof name) {
            errno = ENAMETOOLONG;
            return fail_walk(at, -1);
        }
        memcpy(name, next, n);
        name[n] = 0;
        if (final && (slash || !strcmp(name, ".") || !strcmp(name, ".."))) {
            errno = EISDIR;
            return fail_walk(at, -1);
        }
        if (!strcmp(name, ".")) {
            next = after;
            continue;
        }
        struct stat st;
        bool missing = fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0;
        if (missing && !(final && errno == ENOENT))
            return fail_walk(at, -1);
        end->seen = st;
        end->seen_exists = !missing;
        if (!missing && S_ISLNK(st.st_mode) && (!final || follow)) {
            if (!may_follow(at, &st)) {
                snprintf(link, link_size, "%s%s", walked, name);
                close(at);
                errno = EACCES;  // what the kernel says when it protects links
                return HOST_UNSAFE_LINK;
            }
            // An entry of this process's descriptor table is that descriptor,
            // however the name was spelt: its text names no path to walk.
            if (final && follow && is_own_descriptor_table(at)) {
                char *digits_end;
                long number = strtol(name, &digits_end, 10);
                close(at);
                if (*digits_end || number < 0 || number > 100000000 || fcntl((int)number, F_GETFD) < 0) {
                    errno = EBADF;
                    return -1;
                }
                end->descriptor = (int)number;
                return 0;
            }
            ssize_t got = readlinkat(at, name, target, sizeof target - 1);
            if (got < 0 || ++followed > LINKS_MAX) {
                errno = got < 0 ? errno : ELOOP;
                return fail_walk(at, -1);
            }
            target[got] = 0;
            if (!got) {
                errno = ENOENT;
                return fail_walk(at, -1);
            }
            if (final && follow && (end->descriptor = descriptor_named(target)) >= 0) {
                close(at);
                return 0;
            }
            if ((size_t)snprintf(joined, sizeof joined, "%s%s%s", target, final ? "" : "/", final ? "" : after) >=
                sizeof joined) {
                errno = ENAMETOOLONG;
                return fail_walk(at, -1);
            }
            if (target[0] == '/') {
                close(at);
                if ((at = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)) < 0)
                    return -1;
                snprintf(walked, sizeof walked, "/");
            }
            memcpy(rest, joined, sizeof rest);
            next = rest;
            continue;
        }
        if (final) {
            if (n >= size) {
                errno = ENAMETOOLONG;
                return fail_walk(at, -1);
            }
            memcpy(last, name, n + 1);
            end->directory = openat(at, ".", directory_flags);
            return fail_walk(at, end->directory < 0 ? -1 : 0);
        }
        if (!missing && !S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return fail_walk(at, -1);
        }
        int inner = openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0)
            return fail_walk(at, -1);
        close(at);
        at = inner;
        size_t used = strlen(walked);
        snprintf(walked + used, sizeof walked - used, "%s/", name);
        next = after;
    }
}

int host_open_walked(const char *path, host_access access)
{
    walk_end end;
    end.path_only = true;
    char last[HOST_NAME_MAX], link[HOST_PATH_MAX];
    int walked = walk_path(path, true, &end, last, sizeof last, link, sizeof link);
    if (walked == HOST_UNSAFE_LINK) {
        errno = EACCES;  // what the kernel says when it protects links
        return -1;
    }
    if (walked != 0)
        return -1;
    if (end.descriptor >= 0)
        return host_open_native(path, access);  // a descriptor's name, opened as the kernel opens it
    // The file the walk reached, and only that: by its directory's handle,
    // no link followed, and the very file the walk looked at.
    if (!end.seen_exists) {
        close(end.directory);
        errno = ENOENT;
        return -1;
    }
    const struct stat seen = end.seen;
    struct stat opened;
    int flags = (access == host_access::read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW;
    int fd = openat(end.directory, last, flags);
    int error = errno;
    close(end.directory);
    if (fd < 0) {
        errno = error == ELOOP ? ESTALE : error;
        return error == ELOOP ? HOST_SWAPPED : -1;
    }
    if (fstat(fd, &opened) != 0 || !same_identity(&seen, &opened) || (seen.st_mode & S_IFMT) != (opened.st_mode & S_IFMT) ||
        seen.st_uid != opened.st_uid) {
        close(fd);
        errno = ESTALE;
        return HOST_SWAPPED;
    }
    if (!S_ISREG(opened.st_mode)) {
        // DOS opens no directory as a file; only regular files are taken.
        close(fd);
        errno = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    return fd;
}

FILE *host_input_stream(const char *name, bool binary)
{
    char path[HOST_PATH_MAX];
    if (host_native_path(name, path, sizeof path) != 0)
        return NULL;
    int fd = host_open_walked(path, host_access::read);
    if (fd == -1 && errno == EINVAL)
        return fopen(path, binary ? "rb" : "r");  // a pipe or a device the walk reached, opened as the kernel opens it
    if (fd < 0)
        return NULL;
    FILE *stream = fdopen(fd, binary ? "rb" : "r");
    if (!stream) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

static void identity_of(const struct stat *st, host_file_id *id)
{
    id->device = (uint64_t)st->st_dev;
    id->inode = (uint64_t)st->st_ino;
}

uint64_t host_entropy(void)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return (uint64_t)now.tv_nsec * 2654435761u ^ (uint64_t)now.tv_sec ^ ((uint64_t)getpid() << 20);
}

int host_create_armed(host_replacement *r, uint32_t mode)
{
    sigset_t old;
    block_signals(&old);
    r->fd = openat(r->directory, r->temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t)mode);
    if (r->fd < 0) {
        int error = errno;
        sigprocmask(SIG_SETMASK, &old, NULL);
        errno = error;
        return -1;
    }
    int k = 0;
    while (k < PENDING_MAX && pending_armed[k])
        k++;
    if (k == PENDING_MAX) {
        close(r->fd);
        unlinkat(r->directory, r->temporary, 0);
        r->fd = -1;
        sigprocmask(SIG_SETMASK, &old, NULL);
        errno = EMFILE;
        return -1;
    }
    memcpy(pending_temporary[k], r->temporary, sizeof pending_temporary[k]);
    pending_directory[k] = r->directory;
    pending_armed[k] = 1;
    r->pending = k;
    if (pending_count++ > 0) {
        sigprocmask(SIG_SETMASK, &old, NULL);
        return 0;  // the handlers stand already
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = remove_pending_and_die;
    sigemptyset(&action.sa_mask);
    for (unsigned i = 0; i < caught_count; i++) {
        sigaction(caught_signals[i], NULL, &previous_actions[i]);
        // Only a signal that would end the process as it stands: one the
        // caller's parent ignores stays ignored (as nohup wants), and one
        // the process handles itself (a sanitizer, a fuzzer's timer) stays its own.
        if (previous_actions[i].sa_handler == SIG_DFL && !(previous_actions[i].sa_flags & SA_SIGINFO))
            sigaction(caught_signals[i], &action, NULL);
    }
    sigprocmask(SIG_SETMASK, &old, NULL);
    return 0;
}

int host_file_facts_of(int fd, host_file_facts *facts)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    facts->links = (uint32_t)st.st_nlink;
    facts->mode = (uint32_t)st.st_mode & 07777;
    facts->owner = (uint32_t)st.st_uid;
    facts->group = (uint32_t)st.st_gid;
    facts->keep_owner = true;
    return 0;
}

int host_hold_directory(int fd, const char *name, host_replacement *r)
{
    struct stat st, directory_st, named;
    char written[HOST_PATH_MAX];
    if (fstat(fd, &st) != 0 || host_native_path(name, written, sizeof written) != 0)
        return -1;
    walk_end end;
    end.path_only = false;
    int walked = walk_path(written, true, &end, r->path, sizeof r->path, r->link, sizeof r->link);
    if (walked == 0 && end.descriptor >= 0) {
        errno = EINVAL;  // a program is no descriptor's name
        return -1;
    }
    if (walked != 0)
        return walked;
    r->directory = end.directory;
    if (fstatat(r->directory, r->path, &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_identity(&named, &st))
        return HOST_SWAPPED;
    if (fstat(r->directory, &directory_st) != 0)
        return -1;
    // In a sticky directory only the file's owner (or the directory's) may replace it.
    uid_t me = geteuid();
    if ((directory_st.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && directory_st.st_uid != me)
        return HOST_IN_PLACE;
    return host_keeps_its_names(r->directory) ? HOST_IN_PLACE : HOST_REPLACE;
}

int host_name_facts_of(const char *name, int keep, bool follow, host_replacement *r, host_name_facts *facts)
{
    char written[HOST_PATH_MAX];
    struct stat st, target, kept;
    memset(facts, 0, sizeof *facts);
    if (host_native_path(name, written, sizeof written) != 0)
        return -1;
    // Links are followed once, here: from now on the directory is held by its handle.
    walk_end end;
    end.path_only = false;
    int walked = walk_path(written, follow, &end, r->path, sizeof r->path, r->link, sizeof r->link);
    if (walked != 0)
        return walked;
    if (end.descriptor >= 0) {
        // Written into as it stands: its offset, its appending, its file.
        if (fstat(end.descriptor, &st) != 0)
            return -1;
        r->descriptor = end.descriptor;
        facts->exists = facts->device = true;
        identity_of(&st, &facts->id);
        facts->kept = S_ISREG(st.st_mode) && keep >= 0 && fstat(keep, &kept) == 0 && same_identity(&st, &kept);
        return 0;
    }
    r->directory = end.directory;
    mode_t mask = umask(0);
    umask(mask);
    r->mode = 0666 & ~(uint32_t)mask;
    facts->keeps_names = host_keeps_its_names(r->directory);
    struct stat directory_st;
    if (fstat(r->directory, &directory_st) != 0)
        return -1;
    identity_of(&directory_st, &facts->directory_id);
    // What the name holds now must be what the walk saw: a link put there
    // since (one the walk would have followed, or refused) is a swap.
    bool exists = fstatat(r->directory, r->path, &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return -1;
    if (exists != end.seen_exists ||
        (exists && (!same_identity(&st, &end.seen) || (st.st_mode & S_IFMT) != (end.seen.st_mode & S_IFMT)))) {
        errno = ESTALE;
        return HOST_SWAPPED;
    }
    if (!exists)
        return 0;
    r->named_exists = true;
    identity_of(&st, &r->named);
    facts->exists = true;
    identity_of(&st, &facts->id);
    facts->link = S_ISLNK(st.st_mode);
    facts->regular = S_ISREG(st.st_mode);
    facts->directory = S_ISDIR(st.st_mode);
    facts->device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    facts->links = (uint32_t)st.st_nlink;
    facts->mode = (uint32_t)st.st_mode & 0777;
    facts->read_only = facts->regular && !(st.st_mode & 0222);
    facts->owner = (uint32_t)st.st_uid;
    facts->group = (uint32_t)st.st_gid;
    // A link here (an output that does not follow links) is replaced like any other.
    const struct stat *file = !facts->link ? &st : fstatat(r->directory, r->path, &target, 0) == 0 ? &target : NULL;
    facts->kept = file && S_ISREG(file->st_mode) && keep >= 0 && fstat(keep, &kept) == 0 && same_identity(file, &kept);
    if (faccessat(r->directory, r->path, W_OK, AT_EACCESS) != 0)
        facts->write_error = errno;
    return 0;
}

int host_replace_direct(const host_replacement *r)
{
    if (r->descriptor >= 0)
        return fcntl(r->descriptor, F_DUPFD_CLOEXEC, 0);
    // The device or pipe the name held when it was looked at, and only that.
    int fd = openat(r->directory, r->path, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st;
    if (fd < 0 && errno != ELOOP)
        return -1;
    if (fd < 0 || fstat(fd, &st) != 0 || !r->named_exists || (uint64_t)st.st_dev != r->named.device ||
        (uint64_t)st.st_ino != r->named.inode) {
        if (fd >= 0)
            close(fd);
        errno = ESTALE;
        return HOST_SWAPPED;
    }
    return fd;
}

void host_release_directory(host_replacement *r)
{
    if (r->directory >= 0)
        close(r->directory);
    r->directory = -1;
}

void host_replace_abandon(host_replacement *r)
{
    sigset_t old;
    block_signals(&old);
    if (r->fd >= 0 || r->fd == HOST_READY) {
        if (r->fd >= 0)
            close(r->fd);
        unlinkat(r->directory, r->temporary, 0);
        r->fd = -1;
        disarm(r);
    }
    sigprocmask(SIG_SETMASK, &old, NULL);
    if (r->directory >= 0)
        close(r->directory);
    r->directory = -1;
}

// What the old file was, given to the new one: the owner first, then ACLs
// and extended attributes, then the mode, and the capabilities last (a change
// of owner drops them). 0, HOST_CANT_KEEP, or -1 with errno.
static int keep_what_it_was(host_replacement *r)
{
    struct stat st;
    mode_t mode = (mode_t)r->mode;
    if (r->keep_owner) {
        // Where we may not set owner or group, no setuid or setgid bit for
        // somebody else's file.
        if (fchown(r->fd, (uid_t)r->owner, (gid_t)r->group) != 0 && errno != EPERM)
            return -1;
        if (fstat(r->fd, &st) != 0)
            return -1;
        if (st.st_uid != (uid_t)r->owner || st.st_gid != (gid_t)r->group) {
            if (fchown(r->fd, (uid_t)-1, (gid_t)r->group) != 0 && errno != EPERM)
                return -1;
            mode &= ~(mode_t)(S_ISUID | S_ISGID);
        }
    }
    int kept = r->original >= 0 ? host_copy_attributes(r, false) : 0;
    if (kept != 0)
        return kept;
    if (fchmod(r->fd, mode) != 0)
        return -1;
    return r->original >= 0 ? host_copy_attributes(r, true) : 0;
}

int host_replace_ready(host_replacement *r)
{
    if (r->fd == HOST_READY)
        return 0;
    int kept = keep_what_it_was(r);
    if (kept == 0 && r->dated_long_ago) {
        // Best done: where the times cannot be set, the file is as good.
        const struct timespec long_ago[2] = {{1, 0}, {1, 0}};
        (void)futimens(r->fd, long_ago);
    }
    if (kept == 0 && fsync(r->fd) != 0)
        kept = -1;
    if (kept == 0) {
        if (close(r->fd) != 0)
            kept = -1;
        r->fd = HOST_READY;  // closed, the temporary file still to be removed on a failure
    }
    return kept;
}

int host_replace_commit(host_replacement *r)
{
    int kept = host_replace_ready(r);
    int error = errno;
    sigset_t old;
    block_signals(&old);
    // The name must still hold the file this run read, or nothing changes.
    struct stat named, st;
    if (kept == 0 && r->original >= 0 &&
        (fstatat(r->directory, r->path, &named, AT_SYMLINK_NOFOLLOW) != 0 || fstat(r->original, &st) != 0 ||
         !same_identity(&named, &st)))
        kept = HOST_SWAPPED;
    if (kept == 0 && renameat(r->directory, r->temporary, r->directory, r->path) != 0) {
        kept = -1;
        error = errno;
    }
    if (kept != 0) {
        if (r->fd >= 0)
            close(r->fd);
        unlinkat(r->directory, r->temporary, 0);
    }
    r->fd = -1;
    disarm(r);
    sigprocmask(SIG_SETMASK, &old, NULL);
    if (r->original >= 0)
        close(r->original);  // and its lock, only now that the new file stands
    r->original = -1;
    if (kept == 0 && fsync(r->directory) != 0) {
        kept = -1;
        error = errno;
    }
    close(r->directory);
    r->directory = -1;
    errno = error;
    return kept;
}
