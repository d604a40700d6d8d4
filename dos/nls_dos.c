/* The reader on DOS: the tool's own loader and the lookup, in C89, over the
   DOS side of the host seam (dos_host.c). Numbers of the format are read
   byte by byte, little-endian, into unsigned longs: the same on any
   compiler. */
#include <morvelc/nls.h>

#include "dos_host.h"

#include <stdio.h>

const unsigned char *nls_messages = 0;
unsigned nls_messages_length = 0;

#define MAX_LANGUAGES 100
#define ENTRY_SIZE 16
#define TRAILER_SIZE 20

/* DOS allows the environment 32 KB; a name's value and the program's path
   are copied out of it, each at most what DOS gives such a string. */
#define ENVIRONMENT_MAX 32768u
static char value[256];
static char path[128];
static unsigned char directory[MAX_LANGUAGES * ENTRY_SIZE];

static unsigned long le32(const unsigned char *p)
{
    return (unsigned long)p[0] | (unsigned long)p[1] << 8 | (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
}

static int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

/* Copies the string at offset at of the environment into out (size bytes,
   cut there): the offset behind its NUL. */
static unsigned copy_string(unsigned at, char *out, unsigned size)
{
    unsigned i = 0;
    int c;
    while (at < ENVIRONMENT_MAX && (c = dos_environment_byte(at)) != 0) {
        if (i + 1 < size)
            out[i++] = (char)c;
        at++;
    }
    out[i] = 0;
    return at + 1;
}

const char *nls_env(const char *name)
{
    unsigned at = 0;
    while (at < ENVIRONMENT_MAX && dos_environment_byte(at)) {
        unsigned i = 0;
        while (name[i] && upper(dos_environment_byte(at + i)) == upper((unsigned char)name[i]))
            i++;
        if (!name[i] && dos_environment_byte(at + i) == '=') {
            copy_string(at + i + 1, value, sizeof value);
            return value;
        }
        while (at < ENVIRONMENT_MAX && dos_environment_byte(at))
            at++;
        at++;
    }
    return 0;
}

/* The program's full path: behind the strings' closing empty string and a
   word count. A null pointer where DOS gives none (before 3.0). */
static const char *program_path(void)
{
    unsigned at = 0;
    while (at < ENVIRONMENT_MAX && dos_environment_byte(at)) {
        while (at < ENVIRONMENT_MAX && dos_environment_byte(at))
            at++;
        at++;
    }
    at += 1 + 2; /* the empty string's NUL, the count */
    if (at >= ENVIRONMENT_MAX || !dos_environment_byte(at))
        return 0;
    copy_string(at, path, sizeof path);
    return path;
}

static const char *error_text(int error)
{
    switch (error) {
    case 5: return "Permission denied";
    case 6: return "Bad file descriptor";
    default: return "Input/output error";
    }
}

/* Reads size bytes at position into buffer: the bytes read, or -1 (*error set). */
static long read_at(int handle, unsigned long position, void *buffer, unsigned size, int *error)
{
    unsigned at[2];
    unsigned done = 0;
    if (dos_seek(handle, (unsigned)(position & 0xFFFFu), (unsigned)(position >> 16), 0, at, error) != 0)
        return -1;
    while (done < size) {
        int got = dos_read(handle, (char *)buffer + done, size - done, error);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += (unsigned)got;
    }
    return (long)done;
}

/* Finds the container at the end of the open file: 0, 1 after its message,
   -1 after a read error's. */
static int locate(int handle, const char *name, unsigned long *delta, unsigned long *count)
{
    unsigned char trailer[TRAILER_SIZE];
    unsigned end[2];
    int error = 0;
    unsigned long length, position;
    long got;
    if (dos_seek(handle, 0, 0, 2, end, &error) != 0) {
        printf("can't read %s because<%s>\n", name, error_text(error));
        return -1;
    }
    length = (unsigned long)end[0] | (unsigned long)end[1] << 16;
    got = length < TRAILER_SIZE ? 0 : read_at(handle, length - TRAILER_SIZE, trailer, TRAILER_SIZE, &error);
    if (got < 0) {
        printf("can't read %s because<%s>\n", name, error_text(error));
        return -1;
    }
    if (got != TRAILER_SIZE || trailer[12] != 'M' || trailer[13] != 'O' || trailer[14] != 'R' || trailer[15] != 'V' ||
        trailer[16] != 'E' || trailer[17] != 'L' || trailer[18] != 'C' || trailer[19] != 0) {
        printf("no MORVELC record found\n");
        return 1;
    }
    *count = le32(trailer + 4);
    if (*count > MAX_LANGUAGES) {
        printf("resource > 100\n");
        return 1;
    }
    /* 32-bit arithmetic, wrapping as in the format's own widths; a position
       with the sign bit set lies before the file. */
    *delta = (length - le32(trailer + 8)) & 0xFFFFFFFFul;
    position = (le32(trailer) + *delta) & 0xFFFFFFFFul;
    if (position & 0x80000000ul) {
        printf("can't seek 1\n");
        return 1;
    }
    got = read_at(handle, position, directory, (unsigned)*count * ENTRY_SIZE, &error);
    if (got < 0) {
        printf("can't read %s because<%s>\n", name, error_text(error));
        return -1;
    }
    if (got != (long)*count * ENTRY_SIZE) {
        printf("can't read directory of %s\n", name);
        return 1;
    }
    return 0;
}

/* Whether entry i is the language the two bytes name (& 0xDF folds case). */
static int names_entry(unsigned i, unsigned char first, unsigned char second)
{
    return ((directory[i * ENTRY_SIZE] ^ first) & 0xDF) == 0 && ((directory[i * ENTRY_SIZE + 1] ^ second) & 0xDF) == 0;
}

/* The entry LANG picks, or -1 for none (the built-in texts stay): two bytes
   of LANG and of each code, as the original design reads them. A block's
   tag (bytes 12-15: a territory, a modifier) is not read; the first block
   of a code is taken, and the writer puts the plain one first. */
static int choose_by_lang(unsigned long count)
{
    const char *lang = nls_env("LANG");
    unsigned char first = lang ? (unsigned char)lang[0] : 0;
    unsigned char second = first ? (unsigned char)lang[1] : 0;
    unsigned i;
    if (count == 1) {
        /* A lone language is everybody's, except for those who asked for English. */
        if (lang && (first & 0xDF) == 'E' && (second & 0xDF) == 'N')
            return -1;
        return 0;
    }
    if (!lang)
        return -1;
    for (i = 0; i < count; i++)
        if (names_entry(i, first, second))
            return (int)i;
    return -1;
}

/* Opens path, or path + ".EXE": a handle, or -1. */
static int open_catalogue(const char *path)
{
    static char exe[128];
    int error, handle = dos_open(path, &error);
    unsigned length = 0;
    if (handle >= 0)
        return handle;
    while (path[length])
        length++;
    if (length + 5 > sizeof exe)
        return -1;
    for (length = 0; path[length]; length++)
        exe[length] = path[length];
    exe[length] = '.', exe[length + 1] = 'E', exe[length + 2] = 'X', exe[length + 3] = 'E', exe[length + 4] = 0;
    return dos_open(exe, &error);
}

int nls_load(const char *path, void *buffer, unsigned size)
{
    unsigned long delta, count, start, bytes;
    int handle, chosen, error = 0, result = 0;
    long got;
    if (!path)
        path = "";
    handle = path[0] ? open_catalogue(path) : -1;
    if (handle < 0) {
        printf("can't open %s\n", path);
        return 0;
    }
    if (locate(handle, path, &delta, &count) == 0 && (chosen = choose_by_lang(count)) >= 0) {
        const unsigned char *entry = directory + (unsigned)chosen * ENTRY_SIZE;
        start = (le32(entry + 4) + delta) & 0xFFFFFFFFul;
        bytes = (le32(entry + 8) - le32(entry + 4)) & 0xFFFFFFFFul;
        if (bytes > size) {
            printf("nls_buffer too small(%d). we need at least %lu\n", (int)size, bytes);
            result = 1;
        } else if (!(start & 0x80000000ul) && (got = read_at(handle, start, buffer, (unsigned)bytes, &error)) >= 0) {
            nls_messages = (const unsigned char *)buffer;
            nls_messages_length = (unsigned)got;
        }
    }
    dos_close(handle);
    return result;
}

int nls_load_program(void *buffer, unsigned size)
{
    return nls_load(program_path(), buffer, size);
}

const char *nls_text(unsigned id, const char *text)
{
    unsigned at = 0, length = nls_messages_length;
    const unsigned char *block = nls_messages;
    if (!block)
        return text;
    /* By each record's length, ended by a zero record or by a record too
       short for its header and a NUL or running past the block. */
    while (length - at >= 4) {
        unsigned size = block[at] | (unsigned)block[at + 1] << 8;
        unsigned record = block[at + 2] | (unsigned)block[at + 3] << 8;
        if (size <= 4 || size - 4 > length - at - 4)
            return text;
        if (record == id) {
            /* The text must end inside its record. */
            unsigned i;
            for (i = 4; i < size; i++)
                if (!block[at + i])
                    return (const char *)block + at + 4;
            return text;
        }
        at += size;
    }
    return text;
}
