// The system calls of a POSIX host, and nothing else: what host.h lists as
// the platform's primitives.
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

const char host_separator = '/';
const bool host_has_drives = false;  // one file system: a DOS drive names it

host_kind host_stat(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return host_kind::missing;
    return S_ISREG(st.st_mode) ? host_kind::file : S_ISDIR(st.st_mode) ? host_kind::directory : host_kind::other;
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

int host_open_native(const char *path, host_access access)
{
    // Never waits for a pipe's writer or a device; only regular files are taken.
    int flags = (access == host_access::read_write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path, flags);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (error) {
        // DOS opens no directory as a file.
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int host_create_native(const char *path) { return open(path, O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666); }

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

int host_remove_native(const char *path) { return unlink(path); }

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

char **host_environment(void) { return environ; }

const char *host_error_text(int error) { return strerror(error); }

// The environment is where a POSIX user keeps the language.
bool host_user_language(char *, size_t) { return false; }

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
    r->original = fd;
    if (fstat(fd, &st) != 0 || host_native_path(name, written, sizeof written) != 0)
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
        close(r->original);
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
    close(r->original);  // and its lock, only now that the new file stands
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

int64_t host_copy_range(int from, int64_t size, int to)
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
    return at;
}
