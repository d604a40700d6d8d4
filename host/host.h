// The DOS services the catalogue and the tool use, and nothing more.
//
// Names are taken as DOS sees them: '\' and '/' both separate directories, a
// leading drive ("C:") names the one file system this host has, and a name
// that does not exist as written is looked up without regard to case, one
// component at a time. Functions here never print: they return -1 (or NULL)
// with errno set, and the caller prints the system's own words. They keep no
// state between calls.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum { HOST_PATH_MAX = 4096 };
enum { HOST_READ = 0, HOST_READ_WRITE = 1 };
enum { HOST_SEEK_SET = 0, HOST_SEEK_CUR = 1, HOST_SEEK_END = 2 };
enum { HOST_STREAM_BUFFER = 32768 };

// Directory search attributes, as DOS numbers them.
enum {
    HOST_READ_ONLY = 0x01, HOST_HIDDEN = 0x02, HOST_SYSTEM = 0x04,
    HOST_DIRECTORY = 0x10, HOST_ARCHIVE = 0x20, HOST_ALL = 0x37
};

// --- names (host_names.cpp: pure string rules) -----------------------------

// Lengths of the four parts of a DOS path: the drive ("C:", a colon in second
// place), the directory (up to and including the last '\' or '/'), the base
// name, and the extension (from the last '.' of the file name on, the dot
// included). The four lengths add up to the length of the path.
struct host_path_parts { size_t drive, directory, base, extension; };
host_path_parts host_split_path(const char *path);

// 1 when name matches pattern by the DOS wildcard rules, else 0. Both are
// split at their last dot into a name and an extension field, matched apart:
// '*' stands for the rest of its field, '?' for one character or for nothing
// at the end of its field; letters compare without regard to case.
int host_wildcard_match(const char *pattern, const char *name);

// --- system services (host_posix.cpp) ---------------------------------------

// The full path of the running executable as the system knows it.
// Returns 0, or -1 when it cannot be had or does not fit.
int host_program_path(char *path, size_t size);

// Turns a DOS name into the path of the existing file or directory it names:
// the name as written, else the name in upper case, else the one name that
// matches it without regard to case, component by component. A directory
// that may be entered but not listed is only entered. Returns 0; -1 with
// errno ENOENT (no such file), ENAMETOOLONG, or what the system said; or
// HOST_AMBIGUOUS when several names match without regard to case and none is
// spelled as written: path then holds the first two of them, each ended by
// its NUL ("a\0b\0").
enum { HOST_AMBIGUOUS = -2 };
int host_resolve(const char *name, char *path, size_t size);

// The value of an environment variable whose name matches without regard to
// case, or NULL when there is none. An empty value is not NULL.
const char *host_env(const char *name);

// The system's standard text for an error number.
const char *host_error_text(int error);

// Handles, always binary. host_open: HOST_READ or HOST_READ_WRITE; the file
// must exist and be a regular file (a directory gives EISDIR, a device, pipe
// or socket EINVAL, and opening one never waits). host_create: the file of
// exactly this name (the drive dropped, '\\' as '/'), made when it is
// missing, for writing; its bytes stay until the caller cuts them with
// host_set_length, so that it can first make sure it is no file it must keep.
int host_open(const char *name, int mode);
int host_create(const char *name);
// A scratch file, open for reading and writing, that no name reaches and
// that goes when it is closed. The handle, or -1.
int host_scratch_file(void);
// 1 when the two handles are one file (device and inode), else 0.
int host_same_file(int fd, int other);
// 1 when name, as the system resolves it now, is the file open as fd.
int host_names_file(const char *name, int fd);
// Waits for the advisory lock of the file open as fd, for this process alone,
// released when fd is closed. 0, or -1.
int host_lock(int fd);
// Sets what the process does with the signals that a file size limit sends,
// so that a write past the limit fails as on a full disk.
void host_prepare_process(void);
int64_t host_seek(int fd, int64_t offset, int whence);  // new position or -1
long host_read(int fd, void *data, unsigned long size); // bytes read, fewer only at the end, or -1
long host_write(int fd, const void *data, unsigned long size); // bytes written, or -1
// Reads at a position, leaving the file position alone: what a seek and a read
// would give, in one call. Bytes read, fewer only at the end, or -1.
long host_read_at(int fd, int64_t position, void *data, unsigned long size);
int64_t host_length(int fd);  // the file's length, or -1
int host_set_length(int fd, int64_t length);
int host_remove(const char *name);  // exactly the name given, as host_create
int host_close(int fd);

// Buffered input. In text mode every CR is dropped and a Ctrl-Z (0x1A) reads
// as an end of file: at the start of a line it ends the input, inside a line
// it ends that line and reading goes on behind it.
struct host_input {
    int fd, text, at_end;
    unsigned next, fill;
    unsigned char buffer[HOST_STREAM_BUFFER];
};
void host_input_init(host_input *in, int fd, int text);
// Reads at most size - 1 characters, up to and including a newline, and ends
// them with a NUL. Returns the number of characters, or -1 at the end.
int host_read_line(host_input *in, char *line, int size);
// The next byte, or -1 at the end (or on a read error).
int host_read_byte(host_input *in);
// Passes over size bytes (size > 0); returns the last of them, or -1 when the
// input ends first.
int host_skip(host_input *in, unsigned size);

// Buffered output at a known position. In text mode each newline is written as
// CR LF. The first failed write is kept in error (an errno value); once set,
// nothing more is written.
struct host_output {
    int fd, text, error;
    unsigned fill;
    int64_t position;  // file offset of buffer[0]
    unsigned char buffer[HOST_STREAM_BUFFER];
};
void host_output_init(host_output *out, int fd, int text, int64_t position);
void host_put(host_output *out, const void *data, unsigned size);
int64_t host_tell(const host_output *out);
int host_flush(host_output *out);  // 0, or -1 with out->error set
// Forgets what is buffered and not yet written.
void host_discard(host_output *out);

// Directory search. The pattern is a DOS name whose last component may hold
// '*' and '?'; its directory part is resolved as host_resolve does it.
// Entries come in the sorted order of their upper-case names, which is how
// name is returned, with path the match's real path to open; '.' and '..'
// never come. Directories come only when HOST_DIRECTORY is in the attributes,
// names beginning with a dot only when HOST_HIDDEN is. host_find_first and
// host_find_next return 0 with name and path filled, or -1 with errno ENOENT
// when there is no (further) match; host_find_first also HOST_AMBIGUOUS as
// host_resolve, path holding the two directories. The directory is read once,
// by host_find_first, into storage of the search's own that host_find_end
// frees (and the end of the matches, or a failed start, too); call
// host_find_end when a search is left before its end.
struct host_find {
    char directory[HOST_PATH_MAX];  // the directory searched, as resolved
    char name[256];                 // the match, in upper case
    char path[HOST_PATH_MAX];       // the match's real path
    char *storage;                  // the matches' names, upper-case and real, each ended by a NUL
    char **matches;                 // sorted: each points at an upper-case name, its real name behind it
    unsigned count, next;
};
int host_find_first(const char *pattern, unsigned attributes, host_find *find);
int host_find_next(host_find *find);
void host_find_end(host_find *find);

// Replacing a file whole. host_replace_begin makes a temporary file, unique
// and created exclusively, in the directory of the file that name resolves to
// (links followed; fd is that file, open and locked by the caller), for the
// caller to write the new contents to r->fd. host_replace_commit flushes it to
// disk, gives it the old file's mode bits (and owner and group where this
// process may set them; where it may not, without the setuid and setgid
// bits), renames it over the old file and flushes the directory: at every
// moment the name holds the old file or the new one, whole. Until commit or
// abandon, SIGINT, SIGTERM, SIGHUP and SIGPIPE remove the temporary file
// before they end the process. host_replace_begin returns HOST_REPLACE with
// the temporary file open, HOST_IN_PLACE when the file must be changed where
// it is (it has other hard links, or its directory may not be written), or -1
// with errno. host_replace_commit returns 0, or -1 with errno and the
// temporary file removed; host_replace_abandon removes it.
enum { HOST_REPLACE = 0, HOST_IN_PLACE = 1 };
struct host_replacement {
    int fd;                          // the temporary file, open for writing
    char path[HOST_PATH_MAX];        // the file it replaces, links followed
    char temporary[HOST_PATH_MAX];
    uint32_t mode, owner, group;     // the old file's
};
int host_replace_begin(int fd, const char *name, host_replacement *r);
int host_replace_commit(host_replacement *r);
void host_replace_abandon(host_replacement *r);
// Copies the first size bytes of the file open as from to the position of to.
// 0, or -1 with errno.
int host_copy(int from, int64_t size, int to);
