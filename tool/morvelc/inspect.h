// The verbs that work on a container already attached: TRUNCATE, INFO, DUMP.
#pragma once

#include <stdint.h>

enum class inspect_mode { truncate, info, dump };

// Opens the executable at path (name is how messages show it), finds its
// container and, by mode, removes it, lists its languages, or writes each
// block back out as a message source <base name>.<code> in the current
// directory. Prints what it finds and every failure. Returns 0, or 1 when
// the system failed a read or a write of a file already open (the executable
// is then as it was, and so is every source file DUMP had not written whole)
// or the file could not be replaced as it was (see report_replacement).
// TRUNCATE replaces the file whole (see open_for_change).
int inspect_catalogue(const char *name, const char *path, inspect_mode mode);

// Opens the executable at path for reading and writing, or, a running
// program's file (which the system lets nobody write), for reading, with
// *writable saying which. The handle, or -1 with errno.
int open_executable(const char *path, int *writable);

// Opens the executable at path to change it: for reading and writing, or for
// reading alone when it is a running program (it is then replaced, never
// written), with *writable saying which. The file is locked against other
// runs, and is the file that path names after the lock was had (another run
// may have replaced it while this one waited). The handle, or -1 with errno.
int open_for_change(const char *path, int *writable);

// Says that name, a running program, could not be replaced (where the
// platform replaces no running program).
void report_running(const char *name);

// Where TRUNCATE would cut the container of the file open as fd, found and
// checked as TRUNCATE does it and with the same messages; -1 when nothing is
// to be cut, -2 after the message of a read error.
int64_t catalogue_cut(int fd, const char *name);
// The same without a word: the cut; -1 when there is nothing to cut (and
// *damaged when that is because the container is damaged); -2 after a read
// error, with errno.
int64_t catalogue_cut_quietly(int fd, bool *damaged);

struct host_replacement;
// Says why the file name could not be changed, for a result of the host's
// replacement (HOST_RUNNING, HOST_SWAPPED, HOST_CANT_KEEP, or -1 with errno,
// said as "can't <doing> NAME because<...>"). Returns 1, the verb's status.
int report_replacement(const char *name, int result, const host_replacement *r, const char *doing);

struct nls_container;
struct nls_entry;
// DUMP's writer: each language of the container of the file open as fd to
// its source file <base name of name>.<code>, label naming the file in
// messages. Returns the verb's status.
int dump_catalogue(int fd, const char *name, const char *label, const nls_container *container,
                   const nls_entry *directory);
