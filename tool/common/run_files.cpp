/*
 * Records the files a run reads and writes, and refuses the run when an output is the same file as
 * another one recorded. run_files_start must come first, as it sets the count at which add
 * appends. run_files_read and run_files_write both go through add, which takes the file's key from
 * the host at that moment; run_files_check then compares the keys and turns the first clash into a
 * usage error.
 */
#include "run_files.h"

#include <stdio.h>
#include <string.h>

void run_files_start(run_files *t, const char *reads)
{
    t->reads = reads;
    t->count = 0;
    t->overflowed = false;
}

static void add(run_files *t, const char *name, const char *option, const char *noun, const char *hint, bool written)
{
    if (!name)
        return;
    // A file past the limit is dropped, and the flag makes run_files_check refuse the run, since
    // that file would go uncompared.
    if (t->count >= RUN_FILES_MAX) {
        t->overflowed = true;
        return;
    }
    run_file *f = &t->files[t->count++];
    *f = {name, option, noun, hint, written, false, {}};
    f->known = written ? host_output_key(name, &f->key) : host_input_key(name, &f->key);
}

void run_files_read(run_files *t, const char *name, const char *noun, const char *hint)
{
    add(t, name, nullptr, noun, hint, false);
}

void run_files_write(run_files *t, const char *name, const char *option, const char *noun)
{
    add(t, name, option, noun, nullptr, true);
}

static bool clash(const run_file *a, const run_file *b)
{
    // Two inputs may be one file; a file without a key clashes with nothing.
    if (!a->known || !b->known || (!a->written && !b->written))
        return false;
    if (a->written && b->written && a->key.direct && b->key.direct)
        return false;  // one stream written twice, as asked
    return host_same_key(&a->key, &b->key);
}

int run_files_check(const run_files *t, const program_info *program)
{
    const run_file *first = nullptr;
    for (unsigned i = 0; i < t->count && !first; i++)
        first = t->files[i].written ? &t->files[i] : nullptr;
    if (t->overflowed)
        return usage_error(program, "more files than one run takes");
    for (unsigned j = 1; j < t->count; j++) {
        for (unsigned i = 0; i < j; i++) {
            const run_file *a = &t->files[i], *b = &t->files[j];
            if (!clash(a, b))
                continue;
            // The output that clashes says it; the other is named as what it is.
            const run_file *output = b->written ? b : a, *other = output == b ? a : b;
            char what[512];
            // Only a clash of the first output recorded carries the other file's hint.
            const char *hint = output == first ? other->hint : nullptr;
            if (other->noun)
                snprintf(what, sizeof what, "%s names %s%s%s", output->option, other->noun, hint ? ": " : "",
                         hint ? hint : "");
            else
                snprintf(what, sizeof what, "%s names a file %s", output->option, t->reads);
            return usage_error(program, what);
        }
    }
    return 0;
}
