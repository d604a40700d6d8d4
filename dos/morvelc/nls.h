/* The message catalogue's reader for 16-bit DOS programs, in C89: the
   same container as on every other platform (the blocks at the end of the
   program's own file, a directory, and a 20-byte trailer), loaded as the
   tool's own loader loads it, with the same messages. nls_text only: no
   plural forms and no checked lookups. A program includes this header in
   the place of the reader's, with the dos/ folder first on its include
   path, so that a header made by morvelc-check --header serves both.

       static unsigned char messages[4000];
       nls_load_program(messages, sizeof messages);
       printf(nls_text(PROG_GREETING));                                     */
#ifndef MORVELC_NLS_H
#define MORVELC_NLS_H

/* The loaded block: null and 0 until a load succeeds. */
extern const unsigned char *nls_messages;
extern unsigned nls_messages_length;

/* Loads the block of the language that LANG names (its first two letters,
   without regard to case; a lone block is everybody's but an English
   user's) from the file at path (or path + ".EXE") into buffer. Returns 0
   when it was loaded or when the built-in texts stay in force (after
   printing "can't open %s\n", "no MORVELC record found\n",
   "resource > 100\n", "can't seek 1\n", "can't read directory of %s\n" or
   "can't read %s because<%s>\n", or silently), and 1 after printing
   "nls_buffer too small(%d). we need at least %lu\n". */
int nls_load(const char *path, void *buffer, unsigned size);
/* The same for the running program's own file, whose full path DOS puts
   behind the environment's strings. */
int nls_load_program(void *buffer, unsigned size);
/* The value of an environment variable (its name without regard to case),
   or a null pointer. */
const char *nls_env(const char *name);

/* The text of the first record with this id in the loaded block, or the
   default itself. */
const char *nls_text(unsigned id, const char *text);

/* The id of message number of set. */
#define NLS_ID(set, number) ((unsigned)(set) * 256u + (unsigned)(number))

#endif
