// The system calls of a Windows host for the tool's side, and nothing else:
// what host.h and host_system.h list as the platform's (the reader's own are
// in host_read_win32.cpp). Handles are the C library's descriptors over
// Win32 file handles; names are bytes in the ANSI code page, as DOS names are.
#include "host_system.h"
#include "host_win32.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

host_kind host_stat(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        errno = host_win32_error(GetLastError());
        return errno == ENOENT ? host_kind::missing : host_kind::denied;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? host_kind::directory : host_kind::file;
}

// A file's identity as the handle's information gives it.
static void id_of(const BY_HANDLE_FILE_INFORMATION *info, host_file_id *id)
{
    id->device = info->dwVolumeSerialNumber;
    id->inode = (uint64_t)info->nFileIndexHigh << 32 | info->nFileIndexLow;
}

bool host_identity(const char *path, host_file_id *id)
{
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (known)
        id_of(&info, id);
    return known;
}

struct host_directory {
    HANDLE find;
    WIN32_FIND_DATAA data;
    bool pending;  // data holds an entry not yet returned
};

host_directory *host_directory_open(const char *path)
{
    char pattern[HOST_PATH_MAX];
    size_t length = strlen(path);
    bool separated = length && (path[length - 1] == '\\' || path[length - 1] == '/' || path[length - 1] == ':');
    if ((size_t)snprintf(pattern, sizeof pattern, "%s%s*", path, separated ? "" : "\\") >= sizeof pattern) {
        errno = ENAMETOOLONG;
        return NULL;
    }
    host_directory *d = (host_directory *)malloc(sizeof *d);
    if (!d) {
        errno = ENOMEM;
        return NULL;
    }
    d->find = FindFirstFileA(pattern, &d->data);
    d->pending = d->find != INVALID_HANDLE_VALUE;
    if (!d->pending && GetLastError() != ERROR_FILE_NOT_FOUND) {  // not found: an empty directory
        errno = host_win32_error(GetLastError());
        free(d);
        return NULL;
    }
    return d;
}

bool host_directory_next(host_directory *d, char *name, size_t size, bool *is_directory)
{
    for (;;) {
        if (!d->pending && (d->find == INVALID_HANDLE_VALUE || !FindNextFileA(d->find, &d->data)))
            return false;
        d->pending = false;
        size_t length = strlen(d->data.cFileName);
        if (length >= size)
            continue;
        memcpy(name, d->data.cFileName, length + 1);
        *is_directory = (d->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return true;
    }
}

void host_directory_close(host_directory *d)
{
    if (d->find != INVALID_HANDLE_VALUE)
        FindClose(d->find);
    free(d);
}

int host_create_native(const char *path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return host_win32_fail();
    return host_win32_descriptor(h, false);
}

int64_t host_seek(int fd, int64_t offset, host_whence whence)
{
    int how = whence == host_whence::start ? SEEK_SET : whence == host_whence::current ? SEEK_CUR : SEEK_END;
    return _lseeki64(fd, offset, how);
}

long host_read(int fd, void *data, unsigned long size) { return host_win32_read(fd, data, size); }

int host_program_path(char *path, size_t size) { return host_win32_program_path(path, size); }

long host_write(int fd, const void *data, unsigned long size)
{
    unsigned long done = 0;
    while (done < size) {
        DWORD put = 0;
        DWORD chunk = size - done > 1u << 30 ? 1u << 30 : (DWORD)(size - done);
        if (!WriteFile(host_win32_handle(fd), (const char *)data + done, chunk, &put, NULL))
            return host_win32_fail();
        done += put;
    }
    return (long)done;
}

int host_set_length(int fd, int64_t length)
{
    FILE_END_OF_FILE_INFO end;
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(host_win32_handle(fd), FileEndOfFileInfo, &end, sizeof end) ? 0 : host_win32_fail();
}

int host_remove_native(const char *path) { return DeleteFileA(path) ? 0 : host_win32_fail(); }

int host_mode_of(int fd, uint32_t *mode)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(host_win32_handle(fd), &info))
        return host_win32_fail();
    *mode = info.dwFileAttributes;
    return 0;
}

int host_scratch_file(void)
{
    char directory[MAX_PATH], name[MAX_PATH];
    if (!GetTempPathA(sizeof directory, directory) || !GetTempFileNameA(directory, "mvc", 0, name))
        return host_win32_fail();
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        int error = host_win32_fail();
        DeleteFileA(name);
        return error;
    }
    return host_win32_descriptor(h, false);
}

static bool identity(HANDLE h, BY_HANDLE_FILE_INFORMATION *info) { return GetFileInformationByHandle(h, info) != 0; }

static bool same_identity(const BY_HANDLE_FILE_INFORMATION *a, const BY_HANDLE_FILE_INFORMATION *b)
{
    return a->dwVolumeSerialNumber == b->dwVolumeSerialNumber && a->nFileIndexHigh == b->nFileIndexHigh &&
           a->nFileIndexLow == b->nFileIndexLow;
}

bool host_same_file(int fd, int other)
{
    BY_HANDLE_FILE_INFORMATION a, b;
    return identity(host_win32_handle(fd), &a) && identity(host_win32_handle(other), &b) && same_identity(&a, &b);
}

bool host_names_file_native(const char *path, int fd)
{
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a, b;
    bool same = identity(h, &a) && identity(host_win32_handle(fd), &b) && same_identity(&a, &b);
    CloseHandle(h);
    return same;
}

int host_lock(int fd)
{
    // Windows locks are kept by the system, not advised: the byte locked lies
    // far beyond any file's end, so that no reader of the file is stopped.
    OVERLAPPED where;
    memset(&where, 0, sizeof where);
    where.Offset = 0xFFFFFFF0u;
    where.OffsetHigh = 0x7FFFFFFFu;
    return LockFileEx(host_win32_handle(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where) ? 0 : host_win32_fail();
}

// No copy in the system here: host_copy reads and writes it all.
int64_t host_copy_range(int, int64_t, int) { return 0; }

// The code page a character set's name gives: "UTF-8", "CP850", "IBM850",
// "ISO-8859-15", "WINDOWS-1252", "KOI8-R", "EUC-JP", "BIG5"... (any case); 0
// for none the system has.
static UINT code_page(const char *name)
{
    if (!_stricmp(name, "UTF-8") || !_stricmp(name, "UTF8"))
        return CP_UTF8;
    // The older sets of PO files, by the names their headers give.
    static const struct {
        const char *name;
        UINT page;
    } named[] = {{"US-ASCII", 20127}, {"ASCII", 20127}, {"KOI8-R", 20866}, {"KOI8-U", 21866}, {"EUC-JP", 20932},
                 {"EUC-KR", 51949}, {"SHIFT_JIS", 932}, {"BIG5", 950}, {"GB2312", 936}, {"GBK", 936}, {"TIS-620", 874}};
    for (const auto &set : named)
        if (!_stricmp(name, set.name))
            return IsValidCodePage(set.page) ? set.page : 0;
    static const struct {
        const char *prefix;
        UINT base;
    } families[] = {{"CP", 0}, {"IBM", 0}, {"WINDOWS-", 0}, {"ISO-8859-", 28590}, {"ISO8859-", 28590}};
    for (const auto &family : families) {
        size_t length = strlen(family.prefix);
        if (_strnicmp(name, family.prefix, length) != 0 || !name[length])
            continue;
        char *end;
        unsigned long number = strtoul(name + length, &end, 10);
        if (*end || number == 0 || number > 65000)
            return 0;
        UINT page = family.base + (UINT)number;
        return IsValidCodePage(page) ? page : 0;
    }
    return 0;
}

bool host_knows_charset(const char *name) { return code_page(name) != 0; }

int host_convert(const char *from, const char *to, const char *text, size_t length, char *out, size_t size)
{
    UINT in = code_page(from), put = code_page(to);
    if (!in || !put || length > 1u << 30 || size < 1) {
        errno = EINVAL;
        return -1;
    }
    if (length == 0) {
        out[0] = 0;
        return 0;
    }
    // Through UTF-16, refusing what is not valid in from and what has no
    // equivalent in to (no best fit, no default character).
    int wide = MultiByteToWideChar(in, MB_ERR_INVALID_CHARS, text, (int)length, NULL, 0);
    if (wide <= 0)
        return -1;
    WCHAR *units = (WCHAR *)malloc((size_t)wide * sizeof *units);
    if (!units)
        return -1;
    MultiByteToWideChar(in, MB_ERR_INVALID_CHARS, text, (int)length, units, wide);
    BOOL defaulted = FALSE;
    int room = size - 1 > 1u << 30 ? 1 << 30 : (int)(size - 1);
    int written = put == CP_UTF8 ? WideCharToMultiByte(put, WC_ERR_INVALID_CHARS, units, wide, out, room, NULL, NULL)
                                 : WideCharToMultiByte(put, WC_NO_BEST_FIT_CHARS, units, wide, out, room, NULL, &defaulted);
    free(units);
    if (written <= 0 || defaulted)
        return -1;
    out[written] = 0;
    return 0;
}

int host_file_time(const char *path, int64_t *seconds)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return host_win32_fail();
    // 100-nanosecond steps since 1601.
    uint64_t ticks = (uint64_t)data.ftLastWriteTime.dwHighDateTime << 32 | data.ftLastWriteTime.dwLowDateTime;
    *seconds = (int64_t)(ticks / 10000000u) - 11644473600ll;
    return 0;
}

void host_prepare_process(void)
{
    // No dialog box for a missing drive or a failed read: the error comes back as a result.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// --- replacing a file whole ---------------------------------------------------

// The temporary files that an interrupt must not leave behind, while
// armed; a run may have a few at once (a reference and its ids file).
enum { PENDING_MAX = 4 };
static char pending_temporary[PENDING_MAX][HOST_PATH_MAX];
static volatile LONG pending_armed[PENDING_MAX];
static LONG pending_count;

static BOOL WINAPI remove_pending(DWORD)
{
    for (int k = 0; k < PENDING_MAX; k++)
        if (InterlockedExchange(&pending_armed[k], 0))
            DeleteFileA(pending_temporary[k]);
    return FALSE;  // and the process ends as it would have
}

// The replacement's temporary file no longer armed: true when it was, so
// that it is the caller's to delete. The last one takes the handler away.
static bool disarm(host_replacement *r)
{
    if (r->pending < 0)
        return false;
    bool was = InterlockedExchange(&pending_armed[r->pending], 0) != 0;
    r->pending = -1;
    if (was && InterlockedDecrement(&pending_count) == 0)
        SetConsoleCtrlHandler(remove_pending, FALSE);
    return was;
}

uint64_t host_entropy(void)
{
    return (uint64_t)GetTickCount() * 2654435761u ^ (uint64_t)GetCurrentProcessId() << 20;
}

int host_create_armed(host_replacement *r, uint32_t)
{
    // Shared for deletion, so that the interrupt handler can remove it while it is open.
    HANDLE t = CreateFileA(r->temporary, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, NULL, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (t == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = error == ERROR_FILE_EXISTS                                 ? EEXIST
                : error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT ? EACCES
                                                                               : host_win32_error(error);
        return -1;
    }
    int k = 0;
    while (k < PENDING_MAX && pending_armed[k])
        k++;
    if (k == PENDING_MAX) {
        CloseHandle(t);
        DeleteFileA(r->temporary);
        errno = EMFILE;
        return -1;
    }
    memcpy(pending_temporary[k], r->temporary, sizeof pending_temporary[k]);
    InterlockedExchange(&pending_armed[k], 1);
    r->pending = k;
    if (InterlockedIncrement(&pending_count) == 1)
        SetConsoleCtrlHandler(remove_pending, TRUE);
    r->fd = host_win32_descriptor(t, false);
    if (r->fd < 0) {
        host_replace_abandon(r);
        return -1;
    }
    return 0;
}

int host_file_facts_of(int fd, host_file_facts *facts)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!identity(host_win32_handle(fd), &info))
        return host_win32_fail();
    facts->links = info.nNumberOfLinks;
    facts->mode = info.dwFileAttributes;
    facts->owner = facts->group = 0;
    facts->keep_owner = false;
    return 0;
}

int host_hold_directory(int fd, const char *, host_replacement *r)
{
    // No directory handles here: the file's own path, as the system has it.
    char final_path[HOST_PATH_MAX];
    DWORD length = GetFinalPathNameByHandleA(host_win32_handle(fd), final_path, sizeof final_path, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= sizeof final_path)
        return host_win32_fail();
    const char *real = final_path;
    if (!strncmp(real, "\\\\?\\UNC\\", 8)) {
        real += 6;
        final_path[6] = '\\';
    } else if (!strncmp(real, "\\\\?\\", 4)) {
        real += 4;
    }
    snprintf(r->path, sizeof r->path, "%s", real);
    if (!strrchr(r->path, '\\')) {
        errno = ENOENT;
        return -1;
    }
    return HOST_REPLACE;
}

int host_name_facts_of(const char *name, int keep, bool, host_replacement *r, host_name_facts *facts)
{
    memset(facts, 0, sizeof *facts);
    r->mode = FILE_ATTRIBUTE_ARCHIVE;
    if (host_native_path(name, r->path, sizeof r->path) != 0)
        return -1;
    // The directory's identity, for a name that holds nothing yet.
    char directory[HOST_PATH_MAX];
    snprintf(directory, sizeof directory, "%s", r->path);
    char *separator = strrchr(directory, '\\');
    if (separator)
        separator[separator == directory || separator[-1] == ':' ? 1 : 0] = 0;
    if (!host_identity(separator ? directory : ".", &facts->directory_id))
        facts->directory_id.device = facts->directory_id.inode = 0;
    DWORD attributes = GetFileAttributesA(r->path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    facts->exists = true;
    facts->kept = keep >= 0 && host_names_file_native(r->path, keep);
    facts->regular = !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    facts->directory = !facts->regular;
    facts->write_error = (attributes & FILE_ATTRIBUTE_READONLY) ? EACCES : 0;
    facts->read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    facts->mode = attributes;
    facts->links = 1;
    HANDLE h = CreateFileA(r->path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0,
                           NULL);
    if (h != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info;
        DWORD type = GetFileType(h);
        if (type != FILE_TYPE_DISK && !facts->directory) {
            facts->regular = false;
            facts->device = type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
        }
        if (identity(h, &info)) {
            facts->links = info.nNumberOfLinks;
            id_of(&info, &facts->id);
        }
        CloseHandle(h);
    }
    return 0;
}

FILE *host_input_stream(const char *name, bool binary)
{
    char path[HOST_PATH_MAX];
    return host_native_path(name, path, sizeof path) == 0 ? fopen(path, binary ? "rb" : "r") : NULL;
}

// The C library's stream; a failed write leaves its errno.
FILE *host_output_stream(int fd, int *error)
{
    *error = 0;
    return _fdopen(fd, "w");
}

void host_release_directory(host_replacement *) {}

// Windows has no sticky directories for a link to be planted in.
int host_open_walked(const char *path, host_access access) { return host_open_native(path, access); }

int host_replace_direct(const host_replacement *r) { return _open(r->path, _O_WRONLY | _O_BINARY); }

// A write in place keeps what a Windows file has.
bool host_write_drops(int, char *, size_t) { return false; }

void host_replace_abandon(host_replacement *r)
{
    if (r->fd >= 0)
        _close(r->fd);
    r->fd = -1;
    if (disarm(r))
        DeleteFileA(r->temporary);
}

int host_replace_ready(host_replacement *r)
{
    if (r->fd == HOST_READY)
        return 0;
    if (r->dated_long_ago) {
        // 1 January 1980, before any source a build compares it with; best done.
        FILETIME long_ago = {0xE1D58000u, 0x01A8E79Fu};
        (void)SetFileTime(host_win32_handle(r->fd), NULL, &long_ago, &long_ago);
    }
    if (!FlushFileBuffers(host_win32_handle(r->fd))) {
        errno = host_win32_error(GetLastError());
        return -1;
    }
    _close(r->fd);
    r->fd = HOST_READY;
    return 0;
}

int host_replace_commit(host_replacement *r)
{
    if (host_replace_ready(r) != 0) {
        int error = errno;
        host_replace_abandon(r);
        if (r->original >= 0)
            _close(r->original);
        errno = error;
        return -1;
    }
    r->fd = -1;
    // The name must still hold the file this run read, or nothing changes.
    bool swapped = r->original >= 0 && !host_names_file_native(r->path, r->original);
    // The rename is the one step: the old file, or the new one. Windows
    // renames over no file that is open, ours included.
    if (r->original >= 0)
        _close(r->original);
    r->original = -1;
    if (swapped) {
        host_replace_abandon(r);
        return HOST_SWAPPED;
    }
    if (!MoveFileExA(r->temporary, r->path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        host_replace_abandon(r);
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            return HOST_RUNNING;  // Windows cannot replace a program that runs
        errno = host_win32_error(error);
        return -1;
    }
    disarm(r);
    SetFileAttributesA(r->path, r->mode & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                           FILE_ATTRIBUTE_ARCHIVE));
    return 0;
}
