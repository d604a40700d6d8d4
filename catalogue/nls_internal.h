// What the reader's files share and do not export.
#pragma once

#include "morvelc/nls.h"

// What nls_find found: a container, or why there is none.
enum class nls_found { container, no_signature, too_many, cannot_seek, cannot_read_directory };

// nls_locate without its messages.
nls_found nls_find(int fd, nls_container *container, nls_entry directory[NLS_MAX_LANGUAGES]);
