/* The DOS side of the host seam: the few DOS services the reader uses,
   through int 21h. For a small-model .COM program (bcc -Md), where CS is
   the program's PSP; C89. */
#ifndef MORVELC_DOS_HOST_H
#define MORVELC_DOS_HOST_H

/* The byte at offset at of the environment block: its "NAME=value"
   strings, the empty string that ends them, a word count and the program's
   full path. DOS allows the block 32 KB; it is read where it stands. */
int dos_environment_byte(unsigned at);

/* Opens a file for reading: a handle, or -1 (*error, the DOS error code). */
int dos_open(const char *path, int *error);
/* Moves the file position: whence 0 from the start, 2 from the end; the
   offset and the new position as two 16-bit halves, low first. 0, or -1. */
int dos_seek(int handle, unsigned low, unsigned high, int whence, unsigned position[2], int *error);
/* Reads up to size bytes: the number read, or -1. */
int dos_read(int handle, void *buffer, unsigned size, int *error);
void dos_close(int handle);

#endif
