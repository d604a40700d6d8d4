// Loading the block of the user's language: the author's loader.
#include "nls_core.h"
#include "nls_index.h"
#include "nls_language.h"
#include "nls_load.h"
#include "nls_convert.h"

#include "../host/host_read.h"

#include <string.h>

// The entries the user's languages name, in their order, each once: at
// most NLS_LISTED_MAX into chosen; their number. Each name is tried as
// gettext tries it: its language with its territory and modifier, then
// without the territory, then without the modifier, then the language
// alone; each names the block whose code and tag are just that ("pt_BR" the
// PT block tagged BR, else the plain PT one; "pt_PT" never the BR one).
static unsigned nls_choose_entries(const nls_entry *directory, uint32_t count, int *built_in, int chosen[NLS_LISTED_MAX])
{
    // The locale the program set for its messages, as gettext reads it
    // (setlocale(LC_ALL, "de_DE.ISO-8859-1") with a clean environment);
    // where it set none, the environment's, as a program that never calls
    // setlocale (or whose locale is not installed) has always had it.
    const char *locale = NULL;
    char set_locale[64];
    if (host_program_locale(set_locale, sizeof set_locale))
        locale = set_locale;
    const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (int i = 0; !locale && i < 3; i++) {
        const char *value = host_env(names[i]);
        if (value && value[0])
            locale = value;
    }
    // Where the platform keeps the user's language apart from the
    // environment (Windows), it stands for the locale none of these set.
    char interface_language[32];
    if (!locale && host_user_language(interface_language, sizeof interface_language))
        locale = interface_language;
    // C, POSIX and C.<codeset> (C.UTF-8) show the defaults, LANGUAGE or not,
    // as gettext has it.
    *built_in = !locale || nls_same_text(locale, "C") || nls_same_text(locale, "POSIX") ||
                (locale[0] == 'C' && locale[1] == '.');
    if (*built_in)
        return 0;
    // LANGUAGE's entries, else the locale: the first that names a block is
    // loaded, the others that name one are its later languages.
    unsigned found = 0;
    const char *language = host_env("LANGUAGE");
    // The locale only where LANGUAGE names none: a message none of the
    // languages listed has is the default's, as gettext shows it.
    for (int pass = language && language[0] ? 0 : 1; pass < 2 && !(pass == 1 && found); pass++) {
        const char *p = pass == 0 ? language : locale;
        while (*p) {
            size_t length = 0;
            while (p[length] && (pass == 1 || p[length] != ':'))
                length++;
            unsigned char code[2];
            uint32_t tag;
            int named = -1;
            if (nls_parse_language(p, length, code, &tag) == 0) {
                for (int drop = 0; named < 0 && drop < 4; drop++)
                    for (uint32_t i = 0, wanted = tag & ~((drop & 1 ? NLS_TAG_REGION : 0) | (drop & 2 ? NLS_TAG_MODIFIER : 0));
                         named < 0 && i < count; i++)
                        if (directory[i].tag == wanted && nls_names_entry(&directory[i], code[0], code[1]))
                            named = (int)i;
            }
            bool again = named < 0;
            for (unsigned k = 0; k < found && !again; k++)
                again = chosen[k] == named;
            if (!again)
                chosen[found++] = named;
            if (found == NLS_LISTED_MAX)
                return found;
            p += length;
            if (*p == ':')
                p++;
        }
    }
    return found;
}

int nls_entry_of(int fd, nls_container *container, nls_entry *directory, nls_status *status, int *later,
                 unsigned *later_count)
{
    if (later_count)
        *later_count = 0;
    memset(status, 0, sizeof *status);
    status->result = NLS_UNREADABLE;
    if (fd < 0)
        return -1;
    int built_in = 0;
    nls_found found = nls_find(fd, container, directory);
    if (found == nls_found::read_error)
        return -1;
    // A directory that cannot be read is a damaged catalogue, not an unreadable file.
    status->result = NLS_NO_CATALOGUE;
    if (found != nls_found::container)
        return -1;
    int chosen[NLS_LISTED_MAX];
    unsigned named = nls_choose_entries(directory, container->count, &built_in, chosen);
    status->result = named ? NLS_UNREADABLE : built_in ? NLS_BUILT_IN : NLS_NO_LANGUAGE;  // until it is read
    for (unsigned k = 1; later && k < named; k++)
        later[(*later_count)++] = chosen[k];
    return named ? chosen[0] : -1;
}

// A block of length bytes read into at, in the character set of the
// user's screen where that is another: moved on first by the room its
// longer texts need (as much of it as the size bytes at at have), so that
// each is whole. Its new length.
static uint32_t in_screen_set(const nls_entry *entry, unsigned char *at, uint32_t length, uint32_t size)
{
    if (!nls_block_converts(entry))
        return length;
    uint32_t lead = nls_convert_lead(at, length);
    if (lead > size - length)
        lead = size - length;
    // A loop of its own, from the end: no C library call more to import.
    for (uint32_t i = length; lead && i-- > 0;)
        at[i + lead] = at[i];
    return nls_convert_block(at, length, lead);
}

// The blocks of the user's later languages, each read behind the one
// before and its index (used: the bytes those take), its index built
// behind it, while the buffer has room. Where it had none for some, needed
// is the bytes a buffer needs at least to hold them too; else 0.
static void load_later(int fd, const nls_container *container, const nls_entry *directory, const int *later,
                       unsigned count, unsigned char *buffer, uint32_t size, uint32_t used, uint32_t *needed)
{
    const nls_index *loaded = nls_loaded_index;
    uint32_t left_out = 0;
    for (unsigned k = 0; k < count; k++) {
        const nls_entry *entry = &directory[later[k]];
        uint32_t bytes = entry->end - entry->start;
        const nls_index *index = nullptr;
        if (bytes < size - used && nls_read_entry(fd, container, entry, buffer + used) == (long)bytes) {
            uint32_t length = in_screen_set(entry, buffer + used, bytes, size - used);
            index = nls_index_build_at(buffer + used, length, buffer + used + length, size - used - length);
            if (index) {
                nls_later_indexes[nls_later_count++] = index;
                used += nls_buffer_needed(buffer + used, length);
            }
        }
        if (!index)
            left_out += bytes;
    }
    nls_loaded_index = loaded;
    // (The bytes of their indexes are known only once they are read: a
    // buffer needs at least this much more, and k times the header's
    // PREFIX_BUFFER_MAX holds k of the user's languages.)
    *needed = left_out ? size + left_out : 0;
}

// The load from the file open as fd, which it closes.
static nls_status load_opened(int fd, void *buffer, unsigned size)
{
    nls_status status;
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int later[NLS_LISTED_MAX - 1];
    unsigned later_count = 0;
    int chosen = nls_entry_of(fd, &container, directory, &status, later, &later_count);
    if (chosen >= 0) {
        const nls_entry *entry = &directory[chosen];
        uint32_t bytes = entry->end - entry->start;
        if (bytes > size) {
            status.result = NLS_TOO_LARGE;
            status.needed = bytes;
        } else if (nls_read_block(fd, &container, entry, buffer) < 0) {
            status.result = NLS_UNREADABLE;
        } else {
            unsigned char *at = (unsigned char *)buffer;
            nls_messages_length = in_screen_set(entry, at, nls_messages_length, size);
            // What the block leaves of the buffer holds its index, where it
            // fits; then the later languages, where the loaded block has one.
            if (nls_index_build(at, size, nls_messages_length) && later_count)
                load_later(fd, &container, directory, later, later_count, at, size,
                           nls_buffer_needed(at, nls_messages_length), &status.needed);
            status.result = NLS_LOADED;
            memcpy(status.code, entry->code, 2);
            status.tag = entry->tag;
        }
    }
    if (fd >= 0)
        host_close(fd);
    return status;
}

nls_status nls_load_file(const char *path, void *buffer, unsigned size)
{
    return load_opened(path && path[0] ? nls_open_catalogue(path) : -1, buffer, size);
}

nls_status nls_load_program(const char *argv0, void *buffer, unsigned size)
{
    // The image that runs, even when its file has been replaced since; where
    // the system cannot open it (no /proc), the name the program was given.
    int fd = host_open_program();
    if (fd >= 0)
        return load_opened(fd, buffer, size);
    return nls_load_file(argv0, buffer, size);
}
