// A host of the harnesses' own: every call the platform's files of host/
// give the shared ones (host_system.h, and the system's part of host.h and
// host_read.h), over files kept in memory, so that a run of a verb costs
// no system call. Linked into the fuzz harnesses only, in place of
// host_posix.cpp, host_linux.cpp, host_read_posix.cpp, host_read_linux.cpp
// and host_map_posix.cpp; the shared files of host/ (names, streams,
// replacement) run as they run in the tool.
//
// One directory, the working one: a name is a plain name in it ("H.EXE",
// "./H.EXE"), and "." or "" the directory itself. A name with a directory
// part names nothing (ENOENT); making a file there is counted, so that a
// harness can tell that nothing was made outside (files_only_here). A file
// removed or renamed over while open keeps its bytes for its descriptors,
// as on POSIX. There are no devices, links, owners or locks; character
// sets are not converted (the PO converter is not fuzzed here).
#include "files.h"

#include "../host/host_system.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

// Keeps a map from plain names to file objects and a second map from descriptor numbers to open
// positions, and answers the host calls from the two. A path goes through name_of, which sorts it
// into directory, file or outside. A descriptor goes through descriptor_of or file_descriptor,
// which set errno as a system call would. Both maps and the counters are globals that live from
// one fuzz input to the next, so a harness puts its files anew and compares files_open before and
// after. Replacing a file runs from taking hold of its directory, through a temporary made beside
// it, to host_replace_commit or host_replace_abandon.
extern char **environ;

namespace {

// The bytes of a file apart from its name: the name table and each open descriptor share
// ownership, and the object goes when the last of them lets go.
struct memory_file {
    std::string data;
    uint64_t inode;
    uint32_t mode;
};

// Each opening has a position of its own, so two descriptors on one file share its bytes but not
// their place in them.
struct descriptor {
    std::shared_ptr<memory_file> file;  // null for the directory
    int64_t position;
    bool writable;
};

// Only the names: a scratch file, or one removed while open, is reachable through descriptors
// alone.
std::map<std::string, std::shared_ptr<memory_file>> files;
std::map<int, descriptor> descriptors;
uint64_t next_inode = 2;  // 1 is the directory's
// Numbers only count up and are not handed out again, so a descriptor used after its close gives
// EBADF instead of reaching a newer file.
int next_fd = 1000;
// Nothing sets this back to zero: after one attempt outside, files_only_here stays false for the
// rest of the process.
unsigned made_outside;
uint64_t entropy;

const uint64_t DIRECTORY_INODE = 1, DEVICE = 1;

enum class named { directory, file, outside };

// What a native path names: the directory, a name in it (its plain name
// into name), or something outside.
named name_of(const char *path, std::string *name)
{
    // Leading "./" pairs are dropped one after another, so "././H.EXE" and "H.EXE" reach the same
    // entry.
    while (path[0] == '.' && path[1] == '/')
        path += 2;
    if (!*path || !strcmp(path, ".") || !strcmp(path, "./"))
        return named::directory;
    // Any slash still left means a directory part, so "a/H.EXE" and "../H.EXE" are both outside;
    // name is left untouched then.
    if (strchr(path, '/') || !strcmp(path, ".."))
        return named::outside;
    *name = path;
    return named::file;
}

// Null stands alike for the directory, a name outside and a name not in the table, and errno is
// not set; callers that must tell these apart ask name_of first.
std::shared_ptr<memory_file> file_at(const char *path)
{
    std::string name;
    if (name_of(path, &name) != named::file)
        return nullptr;
    auto found = files.find(name);
    return found == files.end() ? nullptr : found->second;
}

// A null file opens the directory itself. That descriptor counts in files_open like the others and
// has to be closed too.
int open_descriptor(std::shared_ptr<memory_file> file, bool writable)
{
    int fd = next_fd++;
    descriptors[fd] = {std::move(file), 0, writable};
    return fd;
}

// The pointer leads into the map's node: it stays good while other descriptors are opened or
// closed, but not past the close of fd itself.
descriptor *descriptor_of(int fd)
{
    auto found = descriptors.find(fd);
    if (found == descriptors.end()) {
        errno = EBADF;
        return nullptr;
    }
    return &found->second;
}

// For calls that need bytes: a descriptor of the directory is refused with EISDIR, so callers may
// use d->file without a check.
descriptor *file_descriptor(int fd)
{
    descriptor *d = descriptor_of(fd);
    if (d && !d->file) {
        errno = EISDIR;
        return nullptr;
    }
    return d;
}

// Puts a new object under the name instead of emptying the old one. Descriptors open on the old
// file keep its bytes, and the new inode shows that it is another file.
std::shared_ptr<memory_file> make_file(const std::string &name, uint32_t mode)
{
    auto file = std::make_shared<memory_file>();
    file->inode = next_inode++;
    file->mode = mode;
    files[name] = file;
    return file;
}

long write_at(descriptor *d, const void *data, unsigned long size)
{
    if (!d->writable) {
        errno = EBADF;
        return -1;
    }
    std::string &bytes = d->file->data;
    // After a seek past the end, the gap is filled with zeros, as POSIX does. This has to come
    // first, since replace throws when its position lies beyond the string.
    if ((uint64_t)d->position > bytes.size())
        bytes.resize((size_t)d->position, '\0');
    // Overwrites what is there and appends the rest: 4 bytes written at position 3 of a 5-byte
    // file replace 2 bytes and leave a length of 7.
    bytes.replace((size_t)d->position, std::min<size_t>(size, bytes.size() - (size_t)d->position),
                  (const char *)data, size);
    d->position += (int64_t)size;
    return (long)size;
}

}  // namespace

// --- the harness's side (files.h)

void files_enter()
{
    // What the tool prints is thrown away; a harness that cannot redirect it stops at once.
    if (!freopen("/dev/null", "w", stdout))
        abort();
}

// Starts a fresh file on each call, even under a name in use, with mode 0644.
void files_put(const char *name, const void *data, size_t size)
{
    auto file = make_file(name, 0644);
    file->data.assign((const char *)data, size);
}

// A missing file and an empty one both give an empty string.
std::string files_get(const char *name)
{
    auto found = files.find(name);
    return found == files.end() ? std::string() : found->second->data;
}

std::vector<std::string> files_names()
{
    std::vector<std::string> names;
    for (const auto &f : files)
        names.push_back(f.first);
    return names;
}

void files_remove(const char *name) { files.erase(name); }

// Counts scratch files and held directories as well, so an unchanged count across a run means that
// each descriptor opened was closed.
int files_open() { return (int)descriptors.size(); }

bool files_only_here() { return made_outside == 0; }

// --- what the reader reads with (host_read.h)

const char host_separator = '/';
const bool host_has_drives = false;

int host_open_native(const char *path, host_access access)
{
    std::string name;
    named kind = name_of(path, &name);
    if (kind == named::directory) {
        errno = EISDIR;
        return -1;
    }
    auto file = file_at(path);
    if (!file) {
        errno = ENOENT;
        return -1;
    }
    // Opening never creates or empties a file; the access only decides whether write_at and
    // host_set_length accept the descriptor.
    return open_descriptor(file, access == host_access::read_write);
}

long host_read_at(int fd, int64_t position, void *data, unsigned long size)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    if (position < 0) {
        errno = EINVAL;
        return -1;
    }
    const std::string &bytes = d->file->data;
    // At or past the end is 0, not an error. A read that begins before the end is cut to the bytes
    // left: 10 asked at position 3 of 5 gives 2.
    if ((uint64_t)position >= bytes.size())
        return 0;
    size_t n = std::min<size_t>(size, bytes.size() - (size_t)position);
    memcpy(data, bytes.data() + position, n);
    return (long)n;
}

int64_t host_length(int fd)
{
    descriptor *d = file_descriptor(fd);
    return d ? (int64_t)d->file->data.size() : -1;
}

int host_close(int fd)
{
    // Erasing the entry drops its share of the file, which frees the bytes if no name or other
    // descriptor holds them.
    if (!descriptors.erase(fd)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

int host_open_program(void)
{
    errno = ENOENT;
    return -1;
}

// The process's real environment, so a variable that a harness sets with setenv shows here.
char **host_environment(void) { return environ; }

bool host_user_language(char *, size_t) { return false; }

// A mapping is a copy: the harnesses do not change a file while it is mapped.
int host_map_file(int fd, int64_t position, uint32_t length, host_mapping *mapping)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    // The whole range must lie in the file: a mapping is never shortened, so 4 bytes at position 3
    // of a 5-byte file fail with EINVAL.
    if (position < 0 || (uint64_t)position + length > d->file->data.size()) {
        errno = EINVAL;
        return -1;
    }
    // A length of zero still allocates one byte, so that a null pointer can only mean that memory
    // ran out.
    unsigned char *copy = (unsigned char *)malloc(length ? length : 1);
    if (!copy) {
        errno = ENOMEM;
        return -1;
    }
    memcpy(copy, d->file->data.data() + position, length);
    mapping->base = mapping->at = copy;
    mapping->size = length;
    return 0;
}

int host_map_zeroed(uint32_t length, host_mapping *mapping)
{
    unsigned char *zeroed = (unsigned char *)calloc(length ? length : 1, 1);
    if (!zeroed) {
        errno = ENOMEM;
        return -1;
    }
    mapping->base = mapping->at = zeroed;
    mapping->size = length;
    return 0;
}

void host_unmap(host_mapping *mapping)
{
    // The base is cleared after the free, so a second unmap of the same mapping does nothing.
    free(mapping->base);
    mapping->base = mapping->at = NULL;
    mapping->size = 0;
}

// --- the system, for the tool (host.h)

int64_t host_seek(int fd, int64_t offset, host_whence whence)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    int64_t base = whence == host_whence::start ? 0 : whence == host_whence::current ? d->position
                                                                                      : (int64_t)d->file->data.size();
    // A place past the end is allowed and changes no length; only a later write fills the gap. A
    // place before the start fails and leaves the position as it was.
    if (base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return d->position = base + offset;
}

long host_read(int fd, void *data, unsigned long size)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    long n = host_read_at(fd, d->position, data, size);
    if (n > 0)
        d->position += n;
    return n;
}

long host_write(int fd, const void *data, unsigned long size)
{
    descriptor *d = file_descriptor(fd);
    return d ? write_at(d, data, size) : -1;
}

int host_program_path(char *, size_t)
{
    errno = ENOENT;
    return -1;
}

// Cuts the file, or lengthens it with zeros. No descriptor's position moves, so one may then stand
// past the end.
int host_set_length(int fd, int64_t length)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    if (!d->writable || length < 0) {
        errno = !d->writable ? EBADF : EINVAL;
        return -1;
    }
    d->file->data.resize((size_t)length, '\0');
    return 0;
}

// The file never enters the name table, so no listing shows it and closing its last descriptor
// frees it.
int host_scratch_file(void)
{
    auto file = std::make_shared<memory_file>();
    file->inode = next_inode++;
    file->mode = 0600;
    return open_descriptor(file, true);
}

bool host_same_file(int fd, int other)
{
    descriptor *a = descriptor_of(fd), *b = descriptor_of(other);
    // Two descriptors of the directory compare equal as well, both files being null, which is
    // right with only one directory.
    return a && b && a->file == b->file;
}

int host_lock(int fd) { return descriptor_of(fd) ? 0 : -1; }

void host_prepare_process(void) {}

// The cookie behind an output stream. The caller's error variable has to outlive the stream, since
// the last buffered bytes may be written only at fclose.
struct memory_stream {
    int fd;
    int *error;
};

FILE *host_output_stream(int fd, int *error)
{
    *error = 0;
    memory_stream *s = (memory_stream *)malloc(sizeof *s);
    if (!s)
        return NULL;
    s->fd = fd;
    s->error = error;
    cookie_io_functions_t functions = {
        NULL,
        [](void *cookie, const char *data, size_t size) -> ssize_t {
            memory_stream *c = (memory_stream *)cookie;
            long done = host_write(c->fd, data, size);
            if (done < 0) {
                // Only the first failure is kept, and never as 0, so a nonzero value reliably
                // tells that output was lost.
                if (!*c->error)
                    *c->error = errno ? errno : EIO;
                return -1;
            }
            return (ssize_t)done;
        },
        NULL,
        [](void *cookie) -> int {
            memory_stream *c = (memory_stream *)cookie;
            // Closing the stream closes the descriptor too, so the caller must not close it again.
            int closed = host_close(c->fd);
            free(c);
            return closed;
        },
    };
    FILE *stream = fopencookie(s, "w", functions);
    // On failure only the cookie is freed; the descriptor is still open and still the caller's.
    if (!stream)
        free(s);
    return stream;
}

int host_mode_of(int fd, uint32_t *mode)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    *mode = d->file->mode;
    return 0;
}

int host_convert(const char *, const char *, const char *, size_t, char *, size_t)
{
    errno = EINVAL;
    return -1;
}

bool host_knows_charset(const char *) { return false; }

// Files carry no times: each one that exists gives 0, so no file ever looks newer than another.
int host_file_time(const char *path, int64_t *seconds)
{
    if (!file_at(path)) {
        errno = ENOENT;
        return -1;
    }
    *seconds = 0;
    return 0;
}

// --- what host_system.h asks of a platform

host_kind host_stat(const char *path)
{
    std::string name;
    named kind = name_of(path, &name);
    if (kind == named::directory)
        return host_kind::directory;
    return kind == named::file && files.count(name) ? host_kind::file : host_kind::missing;
}

// Inodes are given out from 2 upwards and not reused, so equal identities mean the same object,
// not merely the same name.
bool host_identity(const char *path, host_file_id *id)
{
    std::string name;
    named kind = name_of(path, &name);
    if (kind == named::directory) {
        *id = {DEVICE, DIRECTORY_INODE};
        return true;
    }
    auto file = file_at(path);
    if (!file)
        return false;
    *id = {DEVICE, file->inode};
    return true;
}

struct host_directory {
    std::vector<std::string> names;
    size_t next;
};

host_directory *host_directory_open(const char *path)
{
    std::string name;
    named kind = name_of(path, &name);
    if (kind != named::directory) {
        errno = kind == named::file && files.count(name) ? ENOTDIR : ENOENT;
        return NULL;
    }
    // The names are copied at the opening, so files made, renamed or removed during the walk do
    // not disturb it; a removed one is still listed.
    return new host_directory{files_names(), 0};
}

bool host_directory_next(host_directory *dir, char *name, size_t size, bool *is_directory)
{
    while (dir->next < dir->names.size()) {
        const std::string &next = dir->names[dir->next++];
        // A name that does not fit with its NUL is passed over, not cut: a size of 6 takes
        // "H.EXE", a size of 5 skips it.
        if (next.size() >= size)
            continue;
        memcpy(name, next.c_str(), next.size() + 1);
        *is_directory = false;
        return true;
    }
    return false;
}

void host_directory_close(host_directory *dir) { delete dir; }

int host_create_native(const char *path)
{
    std::string name;
    named kind = name_of(path, &name);
    if (kind != named::file) {
        made_outside += kind == named::outside;
        errno = kind == named::directory ? EISDIR : ENOENT;
        return -1;
    }
    auto file = file_at(path);
    // A file already there is opened with its bytes kept, not emptied; only a missing one is made.
    return open_descriptor(file ? file : make_file(name, 0644), true);
}

int host_remove_native(const char *path)
{
    std::string name;
    // Only the name goes: name_of is tested first, so that erase is given a plain name, and a name
    // not in the table gives ENOENT.
    if (name_of(path, &name) != named::file || !files.erase(name)) {
        errno = ENOENT;
        return -1;
    }
    return 0;
}

bool host_names_file_native(const char *path, int fd)
{
    descriptor *d = descriptor_of(fd);
    // The test of d->file matters: without it a missing path and a descriptor of the directory,
    // both null, would compare as the same file.
    return d && d->file && file_at(path) == d->file;
}

int64_t host_copy_range(int, int64_t, int) { return 0; }

int host_file_facts_of(int fd, host_file_facts *facts)
{
    descriptor *d = file_descriptor(fd);
    if (!d)
        return -1;
    facts->links = 1;
    facts->mode = d->file->mode;
    facts->owner = facts->group = 0;
    facts->keep_owner = false;
    return 0;
}

int host_hold_directory(int fd, const char *name, host_replacement *r)
{
    descriptor *d = file_descriptor(fd);
    char path[HOST_PATH_MAX];
    std::string plain;
    if (!d || host_native_path(name, path, sizeof path) != 0)
        return -1;
    if (name_of(path, &plain) != named::file) {
        errno = EINVAL;
        return -1;
    }
    snprintf(r->path, sizeof r->path, "%s", plain.c_str());
    // From here r owns a directory descriptor, also when the answer is HOST_SWAPPED;
    // host_release_directory gives it back. Adding it to the map leaves d valid.
    r->directory = open_descriptor(nullptr, false);
    // The name may have come to stand for another file since fd was opened; comparing the objects,
    // not the bytes, shows it.
    return file_at(r->path) == d->file ? HOST_REPLACE : HOST_SWAPPED;
}

int host_name_facts_of(const char *name, int keep, bool, host_replacement *r, host_name_facts *facts)
{
    char path[HOST_PATH_MAX];
    std::string plain;
    memset(facts, 0, sizeof *facts);
    if (host_native_path(name, path, sizeof path) != 0)
        return -1;
    named kind = name_of(path, &plain);
    if (kind == named::outside) {
        made_outside++;
        errno = ENOENT;
        return -1;
    }
    // Held for every name inside, even one that does not exist yet, so a return of 0 leaves a
    // descriptor to release.
    r->directory = open_descriptor(nullptr, false);
    r->mode = 0644;
    facts->directory_id = {DEVICE, DIRECTORY_INODE};
    if (kind == named::directory) {
        facts->exists = facts->directory = true;
        facts->id = facts->directory_id;
        return 0;
    }
    snprintf(r->path, sizeof r->path, "%s", plain.c_str());
    auto file = file_at(r->path);
    // A missing file is a success with facts->exists false, and r->mode keeps the 0644 set above
    // for the file to be made.
    if (!file)
        return 0;
    descriptor *kept = keep >= 0 ? descriptor_of(keep) : nullptr;
    facts->exists = facts->regular = true;
    facts->id = {DEVICE, file->inode};
    facts->links = 1;
    facts->mode = file->mode;
    // Read-only means that no write bit is set at all: 0444 & 0222 is 0, while 0644 & 0222 leaves
    // 0200.
    facts->read_only = !(file->mode & 0222);
    // True when the descriptor passed as keep is open on the very file the name now holds; a
    // negative keep means there is none to compare.
    facts->kept = kept && kept->file == file;
    return 0;
}

int host_open_walked(const char *path, host_access access) { return host_open_native(path, access); }

void host_release_directory(host_replacement *r)
{
    if (r->directory >= 0)
        host_close(r->directory);
    // The mark of a released directory, which makes a second call harmless.
    r->directory = -1;
}

bool host_write_drops(int, char *, size_t) { return false; }

// A fixed sequence, the same in each process. The step is odd, so no value comes back before all
// 64-bit values have been used.
uint64_t host_entropy(void) { return entropy += 0x9E3779B97F4A7C15ull; }

int host_create_armed(host_replacement *r, uint32_t mode)
{
    std::string name;
    if (name_of(r->temporary, &name) != named::file) {
        made_outside++;
        errno = ENOENT;
        return -1;
    }
    // Creation is exclusive: a temporary name already taken is refused, since make_file would
    // otherwise put a new file in its place.
    if (files.count(name)) {
        errno = EEXIST;
        return -1;
    }
    r->fd = open_descriptor(make_file(name, mode), true);
    return 0;
}

bool host_keeps_its_names(int) { return false; }

int host_copy_attributes(host_replacement *, bool) { return 0; }

// --- replacing a file whole (host.h): no owner, attributes or disk to keep

int host_replace_direct(const host_replacement *)
{
    errno = ENODEV;
    return -1;
}

void host_replace_abandon(host_replacement *r)
{
    // The temporary exists while r->fd is an open descriptor and also once it is HOST_READY, when
    // it is closed but still has its name. With any other value there is nothing to remove.
    if (r->fd >= 0 || r->fd == HOST_READY) {
        if (r->fd >= 0)
            host_close(r->fd);
        host_remove_native(r->temporary);
        r->fd = -1;
    }
    host_release_directory(r);
}

// May be called before the commit or left to it: once r->fd is HOST_READY, a further call returns
// 0 at once.
int host_replace_ready(host_replacement *r)
{
    if (r->fd == HOST_READY)
        return 0;
    descriptor *d = file_descriptor(r->fd);
    if (!d)
        return -1;
    // The mode has to be set before the close, because host_close erases the entry that d points
    // to.
    d->file->mode = r->mode;
    host_close(r->fd);
    r->fd = HOST_READY;
    return 0;
}

// Gives the temporary's file the target's name if all checks pass, otherwise removes the
// temporary. Either way the descriptors r held are closed and marked -1, so a later
// host_replace_abandon finds nothing to do.
int host_replace_commit(host_replacement *r)
{
    int kept = host_replace_ready(r);
    std::string name;
    auto temporary = name_of(r->temporary, &name) == named::file ? files.find(name) : files.end();
    if (kept == 0 && temporary == files.end()) {
        errno = ENOENT;
        kept = -1;
    }
    // With an original held, the target must still name that very file; if another has taken its
    // place, that one is left alone and HOST_SWAPPED returned.
    if (kept == 0 && r->original >= 0) {
        descriptor *original = descriptor_of(r->original);
        if (!original || file_at(r->path) != original->file)
            kept = HOST_SWAPPED;
    }
    if (kept == 0) {
        std::string target;
        name_of(r->path, &target);
        // The target takes over the temporary's object, inode included, while descriptors on the
        // old file still read its old bytes. Adding a map entry leaves the iterator valid for the
        // erase that follows.
        files[target] = temporary->second;
        files.erase(temporary);
    } else {
        // Still open only if host_replace_ready failed; after a success r->fd is HOST_READY and
        // there is nothing to close.
        if (r->fd >= 0)
            host_close(r->fd);
        host_remove_native(r->temporary);
    }
    r->fd = -1;
    if (r->original >= 0)
        host_close(r->original);
    r->original = -1;
    host_release_directory(r);
    return kept;
}
