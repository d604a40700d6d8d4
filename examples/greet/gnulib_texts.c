/* gnulib's messages in the catalogue: its _() hands over the English text,
   which finds the message whose default it is. Each entry is a message of
   NLS/GREET.EN by its name: the header's GREET_WRITE_ERROR is the id and
   the default together. */
#include <config.h>

#include <string.h>

#include <morvelc/nls.h>

#include "greet_messages.h"
#include "libintl.h"

static const struct {
    unsigned id;
    const char *text;
} gnulib_messages[] = {
    {GREET_WRITE_ERROR},
};

const char *gnulib_text(const char *msgid)
{
    for (size_t i = 0; i < sizeof gnulib_messages / sizeof gnulib_messages[0]; i++)
        if (strcmp(msgid, gnulib_messages[i].text) == 0)
            return nls_format(gnulib_messages[i].id, gnulib_messages[i].text);
    return msgid;
}

const char *gnulib_plural(const char *msgid, const char *msgid_plural, unsigned long n)
{
    return gnulib_text(n == 1 ? msgid : msgid_plural);
}
