// MORVELC: attaches, lists, dumps and removes message catalogues of executables.
//   MORVELC executable verb [source pattern ...]
#include "../../catalogue/morvelc/nls_container.h"
#include "../../host/host.h"
#include "attach.h"
#include "../common/compile.h"
#include "../common/names.h"
#include "inspect.h"
#include "messages.h"
#include "../common/shown.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>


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

static int run_attach(const char *name, const char *path, char **patterns, int count)
{
    return attach_catalogue(name, path, patterns, count);
}
static int run_truncate(const char *name, const char *path, char **, int) { return inspect_catalogue(name, path, inspect_mode::truncate); }
static int run_info(const char *name, const char *path, char **, int) { return inspect_catalogue(name, path, inspect_mode::info); }
static int run_dump(const char *name, const char *path, char **, int) { return inspect_catalogue(name, path, inspect_mode::dump); }

// The verbs, in the order they are tried.
static const struct {
    const char *name;
    int (*run)(const char *name, const char *path, char **patterns, int count);
} verbs[] = {
    {"ATTACH", run_attach},
    {"TRUNCATE", run_truncate},
    {"INFO", run_info},
    {"DUMP", run_dump},
};


// The tool's own catalogue, from its own file as the system names it (or
// argument 0), in the language LANG names, with the loader's messages: a
// stripped tool says "no MORVELC record found".
static void load_own_catalogue(const char *argv0)
{
    static char path[HOST_PATH_MAX];
    if (host_program_path(path, sizeof path) != 0)
        nls_load(argv0, nls_buffer, sizeof nls_buffer);
    else
        nls_load(path, nls_buffer, sizeof nls_buffer);
}

// The file the user named: for each candidate, the name formed with ".EXE"
// and then the argument itself, the spelling typed, then in upper case, then
// the one name that matches without regard to case. 0 with path (and name,
// the form that messages show) set; 0 with path = name when nothing exists,
// so that opening it reports why; 1 after a message when the name is ambiguous.
static int find_executable(const char *typed, const char *formed, const char *argument, const char **name,
                           char *path, size_t size)
{
    char with_exe[HOST_PATH_MAX + sizeof ".EXE"];
    const char *candidates[2][2] = {{formed, typed}, {argument, typed}};
    int count = 1;
    if (formed != argument) {
        snprintf(with_exe, sizeof with_exe, "%s.EXE", typed);
        candidates[0][1] = with_exe;
        count = 2;
    }
    for (int i = 0; i < count; i++) {
        int found = host_resolve(candidates[i][1], path, size);
        if (found == 0) {
            *name = candidates[i][0];
            return 0;
        }
        if (found == HOST_AMBIGUOUS) {
            shown_name name_shown, first, second;
            printf("%s is ambiguous: %s and %s both match it; give the name as it is spelled\n",
                   shown(candidates[i][0], &name_shown), shown(path, &first), shown(path + strlen(path) + 1, &second));
            return 1;
        }
    }
    *name = formed;
    snprintf(path, size, "%s", formed);
    return 0;
}

static int run(int argc, char **argv)
{
    load_own_catalogue(argc > 0 ? argv[0] : NULL);

    printf("MORVELC 1.0\n");
    printf(nls_format(MSG_GREETING));
    if (argc < 3) {
        show_usage();
        return 1;
    }

    // The spelling typed is kept: it is the first one looked for.
    static char typed[HOST_PATH_MAX];
    snprintf(typed, sizeof typed, "%s", argv[1]);
    for (char *p = argv[1]; *p; p++)
        *p = host_upper(*p);
    const char *formed = argv[1];
    static char with_exe[DOS_NAME_MAX];
    if (!strstr(argv[1], ".EXE") && !strstr(argv[1], ".COM")) {
        if (strlen(argv[1]) + sizeof ".EXE" > sizeof with_exe) {
            shown_name name_shown;
            printf("%s: name too long\n", shown(argv[1], &name_shown));
            return 1;
        }
        snprintf(with_exe, sizeof with_exe, "%s.EXE", argv[1]);
        formed = with_exe;
    }

    for (const auto &verb : verbs)
        if (host_same_name(argv[2], verb.name)) {
            static char path[HOST_PATH_MAX];
            const char *name;
            if (find_executable(typed, formed, argv[1], &name, path, sizeof path) != 0)
                return 1;
            return verb.run(name, path, argv + 3, argc - 3);
        }

    // Argument 0 as DOS gives it: the full path of the running executable.
    static char program[HOST_PATH_MAX];
    if (host_program_path(program, sizeof program) != 0)
        snprintf(program, sizeof program, "%s", argv[0] ? argv[0] : "");
    shown_name verb_shown, program_shown, name_shown;
    const char *verb = shown(argv[2], &verb_shown);
    printf("'%s' is wrong %s %s %s\n", verb, shown(program, &program_shown), shown(argv[1], &name_shown), verb);
    show_usage();
    return 1;
}

int main(int argc, char **argv)
{
    host_prepare_process();
    int status = run(argc, argv);
    // What the run said must reach the user too.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "morvelc: can't write the standard output because<%s>\n", host_error_text(errno));
        return 1;
    }
    return status;
}
