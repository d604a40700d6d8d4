// MORVELC: attaches, lists, dumps and removes message catalogues of executables.
//   MORVELC executable verb [source pattern ...]
#include "../catalogue/nls.h"
#include "../host/host.h"
#include "attach.h"
#include "inspect.h"
#include "messages.h"

#include <stdio.h>
#include <string.h>

enum { NAME_SIZE = 260 };

// The tool's own loaded language block.
static unsigned char nls_buffer[4000];

static void show_usage(void)
{
    printf(nls_format(MSG_USAGE_TITLE));
    printf(nls_format(MSG_USAGE));
    printf(nls_format(MSG_USAGE_PATTERN));
    printf(nls_format(MSG_USAGE_ONE));
    printf(nls_format(MSG_USAGE_TWO));
    printf(nls_format(MSG_USAGE_INFO));
    printf(nls_format(MSG_USAGE_DUMP));
    printf(nls_format(MSG_USAGE_TRUNCATE));
}

static int run_attach(const char *name, char **patterns, int count) { return attach_catalogue(name, patterns, count); }
static int run_truncate(const char *name, char **, int) { return inspect_catalogue(name, INSPECT_TRUNCATE); }
static int run_info(const char *name, char **, int) { return inspect_catalogue(name, INSPECT_INFO); }
static int run_dump(const char *name, char **, int) { return inspect_catalogue(name, INSPECT_DUMP); }

// The verbs, in the order they are tried.
static const struct {
    const char *name;
    int (*run)(const char *name, char **patterns, int count);
} verbs[] = {
    {"ATTACH", run_attach},
    {"TRUNCATE", run_truncate},
    {"INFO", run_info},
    {"DUMP", run_dump},
};

static char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// Equal but for the case of ASCII letters.
static int same_word(const char *a, const char *b)
{
    for (; *a && *b; a++, b++)
        if (upper(*a) != upper(*b))
            return 0;
    return *a == *b;
}

int main(int argc, char **argv)
{
    nls_load_program(argv[0], nls_buffer, sizeof nls_buffer);

    printf("MORVELC 1.0\n");
    printf(nls_format(MSG_GREETING));
    if (argc < 3) {
        show_usage();
        return 1;
    }

    for (char *p = argv[1]; *p; p++)
        *p = upper(*p);
    const char *name = argv[1];
    static char with_exe[NAME_SIZE];
    if (!strstr(argv[1], ".EXE") && !strstr(argv[1], ".COM")) {
        if (strlen(argv[1]) + sizeof ".EXE" > sizeof with_exe) {
            printf("%s: name too long\n", argv[1]);
            return 1;
        }
        snprintf(with_exe, sizeof with_exe, "%s.EXE", argv[1]);
        // Executables here seldom have an extension: take the name as given
        // when only that one exists.
        if (host_exists(with_exe) || !host_exists(argv[1]))
            name = with_exe;
    }

    for (const auto &verb : verbs)
        if (same_word(argv[2], verb.name))
            return verb.run(name, argv + 3, argc - 3);

    // Argument 0 as DOS gives it: the full path of the running executable.
    static char program[HOST_PATH_MAX];
    if (host_program_path(program, sizeof program) != 0)
        snprintf(program, sizeof program, "%s", argv[0]);
    printf("'%s' is wrong %s %s %s\n", argv[2], program, argv[1], argv[2]);
    show_usage();
    return 1;
}
