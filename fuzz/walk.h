// The answers the lookup index stands for, for the harnesses that hold an
// index to them: nls_format with no index loaded (the walk, and the check
// made on the spot), the loaded one put back after.
#pragma once

#include "../catalogue/nls_index.h"

inline const char *walk_format(unsigned id, const char *text)
{
    const nls_index *saved = nls_loaded_index;
    nls_loaded_index = nullptr;
    const char *answer = nls_format(id, text);
    nls_loaded_index = saved;
    return answer;
}
