// The system's words for an error number, the same on every platform: the C
// library's, and for the two that the C library of Windows has no words
// for, those a POSIX system gives. In a file of its own: only the original
// loader among the reader's functions says why a read failed.
#include "host_read.h"

#include <errno.h>
#include <string.h>

const char *host_error_text(int error)
{
    if (error == ETXTBSY)
        return "Text file busy";
    if (error == ENAMETOOLONG)
        return "File name too long";
    return strerror(error);
}
