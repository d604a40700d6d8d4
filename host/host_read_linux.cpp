// What only Linux has, for the reader: the running image by /proc.
#include "host_read.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

int host_open_program(void)
{
    // Opened, not read as a link: after a replacement the link names the new
    // file (or "... (deleted)"), while the open gives the image that runs.
    return open("/proc/self/exe", O_RDONLY | O_NOCTTY | O_CLOEXEC);
}
