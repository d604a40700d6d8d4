// An output file that the checker and the converter write anew: the new
// contents go to a temporary file made exclusively beside it and renamed over
// it once they are complete, so that a failure leaves what stood there. A
// name that holds no regular file (/dev/null, a pipe) is written directly,
// and so is a file with other hard links, in place.
#pragma once

#include "../host/host.h"

#include <stdio.h>

struct output_file {
    FILE *stream;
    int how;  // HOST_REPLACE, or 1 when written directly
    host_replacement replacement;
};

// The stream to write, or NULL with errno.
FILE *output_open(output_file *o, const char *target);
// Closes the stream; unless failed, puts the new file in place. 0, or -1
// with errno (the target then as it was, where it was replaced).
int output_close(output_file *o, bool failed);
