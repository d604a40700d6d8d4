// The tool's own result codes beside the host's (host/host.h), each value
// once across both: what the option parser returns at the end and for an
// exit, and the output that is standard output.
#pragma once

#include "../../host/host.h"

enum {
    OPTIONS_END = -1,         // next_option: every option taken
    OUTPUT_STANDARD = -20,    // an output named "-": standard output (output_open's how)
    OPTIONS_EXIT = -100,      // next_option: exit with OPTIONS_EXIT + status (0 to 2) after --help, --version or a usage error
};
static_assert((int)OUTPUT_STANDARD < (int)HOST_RESULTS_LOWEST, "the tool's codes are none of the host's");
static_assert(OPTIONS_EXIT + 2 < OUTPUT_STANDARD, "an exit's status never reads as another code");
