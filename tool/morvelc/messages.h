// The tool's translatable messages: id and built-in default, one per line.
// Each expands to the two arguments of nls_format, so the compiler checks
// every call's printf arguments against the default text.
#pragma once

#define MSG_GREETING        0x0000, "hallo world\n"
#define MSG_USAGE_TITLE     0x0100, "MORVELC - MORVEL compiler\n"
#define MSG_USAGE           0x0101, "usage\n"
#define MSG_USAGE_PATTERN   0x0102, "MORVELC program.exe ATTACH NLS\\program.??\n"
#define MSG_USAGE_ONE       0x0103, "MORVELC program.exe ATTACH NLS\\program.DE\n"
#define MSG_USAGE_TWO       0x0104, "MORVELC program.exe ATTACH NLS\\program.DE NLS\\program.fr\n"
#define MSG_USAGE_INFO      0x0105, "MORVELC program.exe INFO     : show info about language resources\n"
#define MSG_USAGE_DUMP      0x0106, "MORVELC program.exe DUMP     : recreate language resources\n"
#define MSG_USAGE_TRUNCATE  0x0107, "MORVELC program.exe TRUNCATE : delete attached resources\n"
#define MSG_CANT_OPEN_EXE   0x0201, "executable file <%s> can't be opened. because <%s>\n"
#define MSG_NO_SUCH_FILE    0x0202, "%s: no such file\n"
#define MSG_NEED_CODE       0x0203, "file names MUST end with .EN\n"
#define MSG_TOO_MANY        0x0204, "too many resourcefiles (max 100)\n"
