// What each platform's file (host_posix.cpp with host_linux.cpp,
// host_win32.cpp) gives the shared files of host/: system calls, each doing
// one thing. Only host/ includes it.
#pragma once

#include "host.h"

// What a native path names now (links followed); with denied, errno says
// why it could not be told (a directory on the way that may not be entered).
enum class host_kind { missing, file, directory, other, denied };
[[nodiscard]] host_kind host_stat(const char *path);
// Which file a native path names now (links followed; host_file_id in host.h): false when none.
[[nodiscard]] bool host_identity(const char *path, host_file_id *id);

// A directory's entries, read one at a time; "." and ".." may come too.
struct host_directory;
[[nodiscard]] host_directory *host_directory_open(const char *path);  // NULL with errno
// The next entry's name (into name, size bytes) and whether it is a
// directory; false at the end.
[[nodiscard]] bool host_directory_next(host_directory *dir, char *name, size_t size, bool *is_directory);
void host_directory_close(host_directory *dir);

// The native path's file, made when it is missing, for writing (see host_create).
[[nodiscard]] int host_create_native(const char *path);
int host_remove_native(const char *path);
// Whether the native path, as the system resolves it now, is the file open as fd.
[[nodiscard]] bool host_names_file_native(const char *path, int fd);
// Copies what the system copies by itself of the first size bytes of the
// file open as from, to the position of to: the bytes done (0 where it has
// no such call), or -1 with errno. host_copy does the rest.
[[nodiscard]] int64_t host_copy_range(int from, int64_t size, int to);

// --- for host_replace.cpp: the steps of a replacement -------------------------------

// The file being replaced: its links, its mode (on Windows its attributes),
// owner and group, and whether the new file is to take owner and group.
struct host_file_facts {
    uint32_t links, mode, owner, group;
    bool keep_owner;
};
[[nodiscard]] int host_file_facts_of(int fd, host_file_facts *facts);  // 0, or -1 with errno
// Holds the directory of the file open as fd, found from its name once, in
// r->directory and r->path (where the platform has directory handles: the
// name within it; else the full path). HOST_REPLACE; HOST_IN_PLACE where the
// directory lets this process make files but not replace this one; HOST_SWAPPED
// when the name holds another file; -1 with errno.
[[nodiscard]] int host_hold_directory(int fd, const char *name, host_replacement *r);
// An output's name, and what it holds now: r->directory and r->path as
// above, r->mode what a new file gets.
// Links on the way are followed as host.h says (HOST_UNSAFE_LINK, r->link
// set, for one that may not be). With follow, a symbolic link at the name
// is followed to the file it leads to (the facts and r->path are then the
// target's, which need not exist), and a descriptor's name gives that
// descriptor in r->descriptor, device set.
struct host_name_facts {
    bool exists, link, regular, kept, keeps_names;  // kept: it is (or leads to) the file open as keep
    bool directory, device;                         // device: a character device, a pipe, a descriptor
    host_file_id id, directory_id;                  // the file's (when it exists) and its directory's
    bool read_only;                                 // no write bit set for anyone (root too leaves it)
    int write_error;                                // why this process may not write it (0: it may)
    uint32_t links, mode, owner, group;
};
[[nodiscard]] int host_name_facts_of(const char *name, int keep, bool follow, host_replacement *r,
                                     host_name_facts *facts);
// Opens the native path as host_open_native does, reached through links
// only as host.h's rule follows them (the kernel's fs.protected_symlinks=1;
// any other: -1 with EACCES), and only the file that walk reached: opened
// by its directory's handle with no link followed, and compared with what
// the name held (HOST_SWAPPED, errno ESTALE, when it is another file now).
[[nodiscard]] int host_open_walked(const char *path, host_access access);
// Lets go of r->directory.
void host_release_directory(host_replacement *r);
// Whether a write in place would drop what the file has (its capabilities):
// then attribute names it.
[[nodiscard]] bool host_write_drops(int fd, char *attribute, size_t size);
// Some bits that differ from run to run, for temporary names.
[[nodiscard]] uint64_t host_entropy(void);
// Creates r->temporary in r->directory, exclusively, open as r->fd, and
// arms its removal should the process be interrupted; with no moment in
// between at which an interrupt would leave it behind. 0, or -1 with errno
// (EEXIST: the name is taken).
[[nodiscard]] int host_create_armed(host_replacement *r, uint32_t mode);

// --- POSIX: what the system's own file gives host_posix.cpp (host_linux.cpp) -------

#if !defined(_WIN32)
// Whether the directory open as directory keeps every name it holds
// (append-only, immutable): nothing could be renamed over a file there.
[[nodiscard]] bool host_keeps_its_names(int directory);
// Gives r->fd the extended attributes of r->original (ACLs among them):
// all but the capabilities, or the capabilities alone. 0, HOST_CANT_KEEP
// with r->attribute named, or -1 with errno.
[[nodiscard]] int host_copy_attributes(host_replacement *r, bool capability);
#endif
