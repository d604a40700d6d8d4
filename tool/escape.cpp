#include "escape.h"

#include <stdio.h>
#include <string.h>

const char escape_letters[10] = "\\nrtvbafx";
const char escape_bytes[10] = "\x5C\n\r\t\v\b\a\fx";

unsigned escape_byte(unsigned char c, char to[5])
{
    if (c >= 0x20) {
        to[0] = (char)c;
        return 1;
    }
    const char *at = (const char *)memchr(escape_bytes, c, sizeof escape_bytes - 1);
    if (at) {
        to[0] = '\\';
        to[1] = escape_letters[at - escape_bytes];
        return 2;
    }
    return (unsigned)snprintf(to, 5, "\\x%02x", c);
}
