// The DOS services the catalogue and the tool use, and nothing more.
//
// Names are taken as DOS sees them: '\' and '/' both separate directories,
// a leading drive ("C:") names a drive where the host has drives and the one
// file system where it has not, and a name that does not exist as written is
// looked up in upper case, then without regard to case, one component at a
// time. Functions here never print: they return -1 (or NULL) with errno set,
// and the caller prints the system's own words.
//
// This is the header of the tool's side (the verbs, the checker, the
// converter). The reader a program links uses host_read.h alone, which this
// one includes; host_system.h is the platform's own, for host/ only.
//
// The files: host_names.cpp, host_streams.cpp and host_replace.cpp hold what
// is the same on every platform (case rules, paths, the sorted search, the
// text and binary streams, when a file is replaced and when changed in
// place); host_posix.cpp (with host_linux.cpp) and host_win32.cpp hold the
// system calls.
#pragma once

#include "host_read.h"

#include <stdio.h>

// --- results ---------------------------------------------------------------------

// What the calls below return besides 0 and -1 (errno then says why), each
// value once: the tool's own codes (tool/common/results.h) take others.
enum {
    HOST_REPLACE = 0,       // host_replace_begin, host_replace_output: the new file is made
    HOST_IN_PLACE = 1,      // the file is changed where it is
    HOST_AMBIGUOUS = -2,    // host_resolve, host_find_first: several names match
    HOST_RUNNING = -3,      // a running program the platform cannot replace
    HOST_SWAPPED = -4,      // the name no longer holds the file open
    HOST_CANT_KEEP = -5,    // what a write would drop (r->attribute)
    HOST_NOT_FILE = -6,     // a device, a pipe, an open descriptor
    HOST_IS_KEPT = -7,      // the output is the file open as keep
    HOST_LINKED = -8,       // a file with other hard links
    HOST_WRONG_KIND = -9,   // a name of another kind (a socket)
    HOST_UNSAFE_LINK = -10, // a link the kernel's rule would not follow (r->link)
    HOST_READY = -11,       // r->fd once host_replace_ready closed the new file
    HOST_RESULTS_LOWEST = -11
};

// --- limits ----------------------------------------------------------------------

enum { HOST_NAME_MAX = 256 };         // one component of a path, its NUL included
enum { HOST_STREAM_BUFFER = 32768 };  // the buffer of a stream

// Directory search attributes, as DOS numbers them.
enum : unsigned {
    HOST_READ_ONLY = 0x01, HOST_HIDDEN = 0x02, HOST_SYSTEM = 0x04,
    HOST_DIRECTORY = 0x10, HOST_ARCHIVE = 0x20, HOST_ALL = 0x37
};

enum class host_mode { binary, text };
enum class host_whence { start, current, end };

// --- names (host_names.cpp) -----------------------------------------------------

// Equal but for the case of ASCII letters (the first n bytes, or all).
[[nodiscard]] bool host_same_name(const char *a, const char *b);
[[nodiscard]] bool host_same_name_n(const char *a, const char *b, size_t n);

// Lengths of the four parts of a DOS path: the drive ("C:", a colon in second
// place), the directory (up to and including the last '\' or '/'), the base
// name, and the extension (from the last '.' of the file name on, the dot
// included). The four lengths add up to the length of the path.
struct host_path_parts { size_t drive, directory, base, extension; };
[[nodiscard]] host_path_parts host_split_path(const char *path);

// Whether name matches pattern by the DOS wildcard rules. Both are split at
// their last dot into a name and an extension field, matched apart: '*'
// stands for the rest of its field, '?' for one character or for nothing at
// the end of its field; letters compare without regard to case.
[[nodiscard]] bool host_wildcard_match(const char *pattern, const char *name);

// Turns a DOS name into the path of the existing file or directory it names:
// the name as written, else the name in upper case, else the one name that
// matches it without regard to case, component by component. A directory
// that may be entered but not listed is only entered. Returns 0; -1 with
// errno ENOENT (no such file), ENAMETOOLONG, or what the system said; or
// HOST_AMBIGUOUS when several names match without regard to case and none is
// spelled as written: path then holds the first two of them, each ended by
// its NUL ("a\0b\0").
[[nodiscard]] int host_resolve(const char *name, char *path, size_t size);

// Opens name for reading, or reading and writing: the name as written, else
// as host_resolve finds it. It must be a regular file (a directory gives
// EISDIR, a device, pipe or socket EINVAL, and opening one never waits).
// Links on the way are followed only as host_replace_output's rule follows
// them (below; any other: EACCES), and the file opened is the one that walk
// reached: HOST_SWAPPED (errno ESTALE) when the name held another a moment
// before. A handle, or -1.
[[nodiscard]] int host_open(const char *name, host_access access);

// The file of exactly this name (no search in any case), made when it is
// missing, for writing; its bytes stay until the caller cuts them with
// host_set_length, so that it can first make sure it is no file it must keep.
[[nodiscard]] int host_create(const char *name);
int host_remove(const char *name);  // exactly the name given, as host_create
// The mode bits a copy of the file open as fd is to have (on Windows, its
// attributes): 0, or -1 with errno.
[[nodiscard]] int host_mode_of(int fd, uint32_t *mode);
// Whether name, as the system resolves it now, is the file open as fd.
[[nodiscard]] bool host_names_file(const char *name, int fd);
// Which file a name of a run stands for, so that two names of one file are
// known whatever their spelling: for an input, the file host_open finds;
// for an output, the file the writer would write (links followed as
// host_replace_output follows them with HOST_FOLLOW, a descriptor's name as
// the file open there), or, for a name that holds nothing yet, its directory
// and its last component. direct: an output written straight into (a
// device, a pipe, an open descriptor), never replaced. False when the name
// leads to nothing it could stand for (the run's own open or write then says why).
struct host_file_id {
    uint64_t device, inode;
};
struct host_file_key {
    host_file_id id;           // the file's, or its directory's when it does not exist yet
    bool exists, direct;
    char last[HOST_NAME_MAX];  // with !exists: the name in that directory
};
[[nodiscard]] bool host_input_key(const char *name, host_file_key *key);
[[nodiscard]] bool host_output_key(const char *name, host_file_key *key);
[[nodiscard]] bool host_same_key(const host_file_key *a, const host_file_key *b);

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
    char name[HOST_NAME_MAX];       // the match, in upper case
    char path[HOST_PATH_MAX];       // the match's real path
    char *storage;                  // the matches' names, upper-case and real, each ended by a NUL
    char **matches;                 // sorted: each points at an upper-case name, its real name behind it
    unsigned count, next;
};
[[nodiscard]] int host_find_first(const char *pattern, unsigned attributes, host_find *find);
[[nodiscard]] int host_find_next(host_find *find);
void host_find_end(host_find *find);

// --- streams (host_streams.cpp) ---------------------------------------------------

// Buffered input. In text mode every CR is dropped and a Ctrl-Z (0x1A) reads
// as an end of file: at the start of a line it ends the input, inside a line
// it ends that line and reading goes on behind it.
struct host_input {
    int fd;
    host_mode mode;
    bool at_end;
    int error;  // the errno of a failed read, which ends the input too; 0 at a true end
    unsigned next, fill;
    unsigned char buffer[HOST_STREAM_BUFFER];
};
void host_input_init(host_input *in, int fd, host_mode mode);
// Reads at most size - 1 characters, up to and including a newline, and ends
// them with a NUL. Returns the number of characters, or -1 at the end (or
// after a failed read: error tells which).
[[nodiscard]] int host_read_line(host_input *in, char *line, int size);
// Up to size bytes into data, fewer only at the end or on a read error; the number read.
[[nodiscard]] unsigned host_read_bytes(host_input *in, void *data, unsigned size);
// The bytes buffered and not yet read (reading more when there are none):
// their number, 0 at the end. host_input_take passes over count of them.
[[nodiscard]] unsigned host_input_peek(host_input *in, const unsigned char **bytes);
void host_input_take(host_input *in, unsigned count);

// Buffered output at a known position. In text mode each newline is written as
// CR LF. The first failed write is kept in error (an errno value); once set,
// nothing more is written.
struct host_output {
    int fd;
    host_mode mode;
    int error;
    unsigned fill;
    int64_t position;  // file offset of buffer[0]
    unsigned char buffer[HOST_STREAM_BUFFER];
};
void host_output_init(host_output *out, int fd, host_mode mode, int64_t position);
void host_put(host_output *out, const void *data, unsigned size);
// host_put for bytes that hold no newline: no line end to look for.
void host_put_run(host_output *out, const void *data, unsigned size);
[[nodiscard]] int64_t host_tell(const host_output *out);
[[nodiscard]] int host_flush(host_output *out);  // 0, or -1 with out->error set
// Forgets what is buffered and not yet written.
void host_discard(host_output *out);

// A stdio stream that reads the file name, in binary or text mode, reached
// as host_open reaches it (links only as its rule follows them; the file
// the walk reached), but by exactly this name, and a pipe or a device too.
// NULL with errno (ENOENT for a name that is not there).
[[nodiscard]] FILE *host_input_stream(const char *name, bool binary);

// A stdio stream that writes to fd (which it closes when closed), keeping
// the errno of its first failed write in *error (0 while none failed; the
// caller's int outlives the stream). NULL with errno.
[[nodiscard]] FILE *host_output_stream(int fd, int *error);

// Copies the first size bytes of the file open as from to the position of to.
// 0, or -1 with errno.
[[nodiscard]] int host_copy(int from, int64_t size, int to);

// --- the system, for the tool (host_posix.cpp, host_win32.cpp) ---------------------

[[nodiscard]] int64_t host_seek(int fd, int64_t offset, host_whence whence);  // new position or -1
// Reads at the file position: bytes read, fewer only at the end, or -1.
[[nodiscard]] long host_read(int fd, void *data, unsigned long size);
// The full path of the running executable as the system knows it.
// Returns 0, or -1 when it cannot be had or does not fit.
[[nodiscard]] int host_program_path(char *path, size_t size);
[[nodiscard]] long host_write(int fd, const void *data, unsigned long size);  // bytes written, or -1
[[nodiscard]] int host_set_length(int fd, int64_t length);
// A scratch file, open for reading and writing, that no name reaches and
// that goes when it is closed. The handle, or -1.
[[nodiscard]] int host_scratch_file(void);
// Whether the two handles are one file.
[[nodiscard]] bool host_same_file(int fd, int other);
// Waits for the advisory lock of the file open as fd, for this process alone,
// released when fd is closed; it stops no reader. 0, or -1.
[[nodiscard]] int host_lock(int fd);
// Sets what the process does with the signals that a file size limit sends,
// so that a write past the limit fails as on a full disk.
void host_prepare_process(void);

// --- for the PO converter (host_posix.cpp, host_win32.cpp) -------------------------

// Converts text (length bytes) from one character set to another into out
// (size bytes, NUL-ended). 0, or -1 when a byte is not valid in from or has
// no equivalent in to, or the result does not fit. The sets are those the
// system converts: the C library's iconv on POSIX; on Windows its code
// pages ("UTF-8", "CP850", "IBM850", "ISO-8859-15", "WINDOWS-1252").
[[nodiscard]] int host_convert(const char *from, const char *to, const char *text, size_t length, char *out,
                               size_t size);
[[nodiscard]] bool host_knows_charset(const char *name);
// The time a file was last changed, in seconds since 1970 (UTC): 0, or -1.
[[nodiscard]] int host_file_time(const char *path, int64_t *seconds);

// --- replacing a file whole (host_replace.cpp, with the platform's calls) ----------

// Replacing a file whole. host_replace_begin makes a temporary file, unique
// and created exclusively, in the directory that holds the file open as fd
// (the name resolved once, links followed; fd open and locked by the
// caller), for the caller to write the new contents to r->fd. From then on
// that directory is reached by its handle alone, never by a name: whatever
// anyone does to the names meanwhile, nothing is written or replaced outside
// it. host_replace_commit flushes the new file to disk, gives it what the
// old file was (owner and group where this process may set them, else no
// setuid or setgid bit; ACLs and extended attributes; the mode bits; file
// capabilities last), checks that the name still holds the old file, renames
// the new one over it and flushes the directory: at every moment the name
// holds the old file or the new one, whole. Until commit or abandon, an
// interrupt or a termination removes the temporary file before it ends the
// process.
//
// host_replace_begin returns HOST_REPLACE with the temporary file open;
// HOST_IN_PLACE when the file must be changed where it is (it has other hard
// links, or its directory may not be written); HOST_SWAPPED when the name no
// longer holds the file open as fd; HOST_CANT_KEEP (r->attribute names what)
// when the file is to be changed in place but has what a write would drop;
// or -1 with errno. host_replace_commit closes the temporary file and fd
// (the file replaced; Windows renames over no open file), whatever its
// result, and returns 0; HOST_SWAPPED or HOST_CANT_KEEP with nothing
// changed; HOST_RUNNING where the platform cannot replace a running program;
// or -1 with errno and the temporary file removed. host_replace_abandon
// removes it and leaves fd open.
//
// host_replace_output does the same for an output file the tool writes
// anew (DUMP's sources, the checker's and converter's outputs), named name,
// which need not exist: the new file gets the old one's mode, or 0666 less
// the umask. A symbolic link at the name is replaced, never written through,
// unless it leads to the file open as keep (give -1 for none): then, as for
// the file itself under another name, HOST_IS_KEPT. HOST_NOT_FILE when the
// name holds a directory, a device or a pipe; HOST_IN_PLACE when it is a file
// with other hard links (the caller writes it where it is). With
// HOST_WRITABLE_ONLY, an existing file this process may not write (or that
// has no write bit, root's run too) is not replaced either: -1 with EACCES
// (DUMP leaves a read-only source alone, as it always has).
//
// Every link on the way to an output's name (and at the name itself, with
// HOST_FOLLOW) is followed as Linux follows links with
// fs.protected_symlinks=1, whatever the machine's setting: in a sticky
// directory that anyone may write (/tmp), only a link of this process's
// user or of the directory's owner; any other gives HOST_UNSAFE_LINK, with
// r->link naming it, and nothing is made. The same rule stands for
// host_replace_begin's name, and host_open for reading and writing refuses
// such a name with EACCES, as the kernel would.
//
// With HOST_FOLLOW (the outputs of the checker, the converter and
// morvelc-attach), the name is resolved once and what it holds decides: a
// link is followed and the file it leads to replaced (the link stays a
// link; a link to nothing makes the file it names); a name of an open
// descriptor (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a
// link to one) is written into that descriptor as it stands, appending
// where it was opened to append (HOST_NOT_FILE); a regular file is replaced keeping its mode, owner and group; a
// file with other hard links gives HOST_LINKED (never cut in place); a
// directory -1 with EISDIR; a character device or a pipe HOST_NOT_FILE with
// the name held, for host_replace_direct to open and host_replace_abandon to
// let go of; any other kind HOST_WRONG_KIND.
enum : unsigned { HOST_WRITABLE_ONLY = 1, HOST_FOLLOW = 2 };
struct host_replacement {
    int fd;                          // the temporary file, open for writing
    int original;                    // the file it replaces, open; -1 for an output
    int directory;                   // the directory that holds both, open (where the platform has such handles)
    char path[HOST_PATH_MAX];        // the file it replaces, links followed (its name in directory, where there is one)
    char temporary[HOST_PATH_MAX];   // the same for the temporary file
    char attribute[HOST_NAME_MAX];   // with HOST_CANT_KEEP: what could not be kept
    char link[HOST_PATH_MAX];        // with HOST_UNSAFE_LINK: the link not followed, as the walk reached it
    int descriptor;                  // an output named as an open descriptor (/dev/stdout): its number; else -1
    host_file_id named;              // an output's file as its name held it when looked at (named_exists)
    bool named_exists;
    uint32_t mode, owner, group;     // the old file's
    bool keep_owner;                 // an old file whose owner and group the new one takes
    bool dated_long_ago;             // the new file's times set far in the past, so that every build
                                     // takes it for older than what it is made from (set after the start)
    int pending;                     // while armed, its place among the temporary files a signal removes
};
// r->fd once host_replace_ready has closed the new file, before the commit: HOST_READY.
[[nodiscard]] int host_replace_begin(int fd, const char *name, host_replacement *r);
[[nodiscard]] int host_replace_output(const char *name, int keep, host_replacement *r, unsigned flags = 0);
// The device or pipe that host_replace_output (HOST_FOLLOW) found, opened for
// writing, as it is: the handle, or -1 with errno. A pipe waits for its reader.
// HOST_SWAPPED (errno ESTALE) when the name no longer holds it: opened by the
// held directory, no link followed.
[[nodiscard]] int host_replace_direct(const host_replacement *r);
// The commit's first half, for a run that puts two files in place together
// (a reference and its ids file): the new file flushed to disk, given what
// the old one was and closed, so that what is left to the commit is the
// rename. 0, HOST_CANT_KEEP, or -1 with errno; the caller then abandons.
[[nodiscard]] int host_replace_ready(host_replacement *r);
[[nodiscard]] int host_replace_commit(host_replacement *r);
void host_replace_abandon(host_replacement *r);
