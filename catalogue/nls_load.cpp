// Loading the block of the user's language: the author's loader.
#include "nls_core.h"
#include "nls_index.h"
#include "nls_language.h"
#include "nls_load.h"
#include "nls_convert.h"

#include "../host/host_read.h"

#include <string.h>

// The first entry that one of the user's languages names. Each name is tried as
// gettext tries it: its language with its territory and modifier, then
// without the territory, then without the modifier, then the language
// alone; each names the block whose code and tag are just that ("pt_BR" the
// PT block tagged BR, else the plain PT one; "pt_PT" never the BR one).
static int nls_choose_entry(const nls_entry *directory, uint32_t count, int *built_in)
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
        return -1;
    // LANGUAGE's entries, then the locale: the first that names a block.
    const char *language = host_env("LANGUAGE");
    for (int pass = language && language[0] ? 0 : 1; pass < 2; pass++) {
        const char *p = pass == 0 ? language : locale;
        while (*p) {
            size_t length = 0;
            while (p[length] && (pass == 1 || p[length] != ':'))
                length++;
            unsigned char code[2];
            uint32_t tag;
            if (nls_parse_language(p, length, code, &tag) == 0) {
                for (int drop = 0; drop < 4; drop++)
                    for (uint32_t i = 0, wanted = tag & ~((drop & 1 ? NLS_TAG_REGION : 0) | (drop & 2 ? NLS_TAG_MODIFIER : 0));
                         i < count; i++)
                        if (directory[i].tag == wanted && nls_names_entry(&directory[i], code[0], code[1]))
                            return (int)i;
            }
            p += length;
            if (*p == ':')
                p++;
        }
    }
    return -1;
}

int nls_entry_of(int fd, nls_container *container, nls_entry *directory, nls_status *status)
{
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
    int chosen = nls_choose_entry(directory, container->count, &built_in);
    status->result = chosen >= 0 ? NLS_UNREADABLE : built_in ? NLS_BUILT_IN : NLS_NO_LANGUAGE;  // until it is read
    return chosen;
}

// The load from the file open as fd, which it closes.
static nls_status load_opened(int fd, void *buffer, unsigned size)
{
    nls_status status;
    nls_container container;
    nls_entry directory[NLS_MAX_LANGUAGES];
    int chosen = nls_entry_of(fd, &container, directory, &status);
    if (chosen >= 0) {
        const nls_entry *entry = &directory[chosen];
        uint32_t bytes = entry->end - entry->start;
        if (bytes > size) {
            status.result = NLS_TOO_LARGE;
            status.needed = bytes;
        } else if (nls_read_block(fd, &container, entry, buffer) < 0) {
            status.result = NLS_UNREADABLE;
        } else {
            // A UTF-8 block in the character set of the user's screen, where
            // that is another: moved on first by the room its longer texts
            // need (as much of it as the buffer has), so that each is whole.
            if (nls_block_converts(entry)) {
                uint32_t lead = nls_convert_lead((const unsigned char *)buffer, nls_messages_length);
                if (lead > size - nls_messages_length)
                    lead = size - nls_messages_length;
                // A loop of its own, from the end: no C library call more to import.
                unsigned char *bytes = (unsigned char *)buffer;
                for (uint32_t i = nls_messages_length; lead && i-- > 0;)
                    bytes[i + lead] = bytes[i];
                nls_messages_length = nls_convert_block((unsigned char *)buffer, nls_messages_length, lead);
            }
            // What the block leaves of the buffer holds its index, where it fits.
            nls_index_build((unsigned char *)buffer, size, nls_messages_length);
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
