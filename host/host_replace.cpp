// When a file is replaced whole and when it is changed where it is, and the
// temporary file's name: the same on every platform. The steps themselves
// are the platform's (host_system.h); committing and abandoning too.
#include "host_system.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

// Whether a directory is one this process may not make files in.
static bool not_writable(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Makes the temporary file beside r->path: ".NAME.morvelc-" and six hex
// digits, in the same directory, created exclusively (another name is tried
// when one is taken). 0, or -1 with errno.
static int make_temporary(host_replacement *r, uint32_t mode)
{
    static unsigned counter;
    uint64_t tag = host_entropy();
    const char *slash = strrchr(r->path, host_separator);
    int directory = slash ? (int)(slash - r->path) + 1 : 0;
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        tag = tag * 6364136223846793005ull + 1442695040888963407ull + counter++;
        if ((size_t)snprintf(r->temporary, sizeof r->temporary, "%.*s.%.64s.morvelc-%06llx", directory, r->path,
                             r->path + directory, (unsigned long long)(tag >> 40)) >= sizeof r->temporary) {
            errno = ENAMETOOLONG;
            return -1;
        }
        if (host_create_armed(r, mode) == 0)
            return 0;
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

static void start(host_replacement *r, int original, bool keep_owner)
{
    r->fd = -1;
    r->original = original;
    r->directory = -1;
    r->attribute[0] = 0;
    r->link[0] = 0;
    r->descriptor = -1;
    r->named_exists = false;
    r->keep_owner = keep_owner;
    r->dated_long_ago = false;
    r->pending = -1;
}

// Gives up a start that failed, keeping errno.
static int give_up(host_replacement *r, int result)
{
    int error = errno;
    host_replace_abandon(r);
    errno = error;
    return result;
}

int host_replace_begin(int fd, const char *name, host_replacement *r)
{
    host_file_facts facts;
    start(r, fd, false);
    if (host_file_facts_of(fd, &facts) != 0)
        return -1;
    r->mode = facts.mode;
    r->owner = facts.owner;
    r->group = facts.group;
    r->keep_owner = facts.keep_owner;
    // A rename would part a file's hard links.
    int how = facts.links > 1 ? HOST_IN_PLACE : host_hold_directory(fd, name, r);
    if (how != HOST_REPLACE && how != HOST_IN_PLACE)
        return give_up(r, how);
    if (how == HOST_REPLACE && make_temporary(r, 0600) != 0) {
        if (!not_writable(errno))
            return give_up(r, -1);
        how = HOST_IN_PLACE;  // a directory we may not write to
    }
    if (how == HOST_IN_PLACE) {
        host_release_directory(r);
        // A write in place would drop what nothing could set back.
        if (host_write_drops(fd, r->attribute, sizeof r->attribute))
            return HOST_CANT_KEEP;
    }
    return how;
}

int host_replace_output(const char *name, int keep, host_replacement *r, unsigned flags)
{
    host_name_facts facts;
    start(r, -1, false);
    bool follow = (flags & HOST_FOLLOW) != 0;
    int named = host_name_facts_of(name, keep, follow, r, &facts);
    if (named != 0)
        return give_up(r, named == HOST_UNSAFE_LINK || named == HOST_SWAPPED ? named : -1);
    int how = HOST_REPLACE;
    if (facts.kept)
        how = HOST_IS_KEPT;
    else if (!facts.exists || facts.link)
        ;  // made anew; a link itself is replaced, never written through
    else if (follow && facts.directory)
        how = -1, errno = EISDIR;
    else if (follow && facts.device)
        return HOST_NOT_FILE;  // written straight into; the directory stays held for host_replace_direct
    else if (follow && !facts.regular)
        how = HOST_WRONG_KIND;
    else if (!facts.regular)
        how = HOST_NOT_FILE;
    else if (follow && facts.links > 1)
        how = HOST_LINKED;
    else if ((flags & HOST_WRITABLE_ONLY) && (facts.write_error || (follow && facts.read_only)))
        how = -1, errno = facts.write_error ? facts.write_error : EACCES;
    else if (facts.links > 1)
        how = HOST_IN_PLACE;
    else
        r->mode = facts.mode;
    if (how == HOST_REPLACE && follow && facts.exists) {
        r->owner = facts.owner;
        r->group = facts.group;
        r->keep_owner = true;
    }
    if (how == HOST_REPLACE && facts.keeps_names)
        how = HOST_IN_PLACE;
    if (how == HOST_REPLACE && make_temporary(r, r->mode) != 0)
        how = -1;
    return how == HOST_REPLACE ? how : give_up(r, how);
}

bool host_output_key(const char *name, host_file_key *key)
{
    host_replacement r;
    host_name_facts facts;
    start(&r, -1, false);
    memset(key, 0, sizeof *key);
    if (host_name_facts_of(name, -1, true, &r, &facts) != 0) {
        host_release_directory(&r);
        return false;
    }
    key->exists = facts.exists;
    key->direct = facts.device;
    key->id = facts.exists ? facts.id : facts.directory_id;
    if (!facts.exists) {
        const char *slash = strrchr(r.path, host_separator);
        const char *last = slash ? slash + 1 : r.path;
        size_t length = strlen(last);
        if (length >= sizeof key->last) {
            host_release_directory(&r);
            return false;
        }
        memcpy(key->last, last, length + 1);
#if defined(_WIN32)
        for (char *c = key->last; *c; c++)
            *c = host_upper(*c);  // one name however it is spelt
#endif
    }
    host_release_directory(&r);
    return true;
}

bool host_same_key(const host_file_key *a, const host_file_key *b)
{
    return a->exists == b->exists && a->id.device == b->id.device && a->id.inode == b->id.inode &&
           (a->exists || !strcmp(a->last, b->last));
}
