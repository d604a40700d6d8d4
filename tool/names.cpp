#include "names.h"

#include "../host/host.h"

#include <string.h>

bool source_code(const char *name, char code[3])
{
    const char *dot = strrchr(name, '.');
    if (!dot || strlen(dot + 1) != 2)
        return false;
    code[0] = host_upper(dot[1]);
    code[1] = host_upper(dot[2]);
    code[2] = 0;
    return true;
}

bool code_is_valid(unsigned char first, unsigned char second)
{
    auto name_byte = [](unsigned char c) { return c > 0x20 && c != 0x7F && !strchr("\"*+,./:;<=>?[\\]|", c); };
    return name_byte(first) && name_byte(second);
}

bool language_code(const char *name, char code[3])
{
    // The casts keep bytes from 0x80 up above 0x20; as negative values they would be refused as
    // control bytes.
    return source_code(name, code) && code_is_valid((unsigned char)code[0], (unsigned char)code[1]);
}
