/* closeout.h: close standard output at exit, and fail loudly if that fails. */
#ifndef LIB_CLOSEOUT_H
#define LIB_CLOSEOUT_H 1

/* The program's name, for the message; the program defines it. */
extern const char *program_name;

void close_stdout (void);

#endif
