// The rest of a time slice given up, for the gettext interface's wait on
// the thread that maps the catalogue (host_read.h): in a file of its own,
// linked only where that interface is.
#include "host_read.h"

#if defined(_WIN32)
#include "host_win32.h"
void host_yield(void) { SwitchToThread(); }
#else
#include <sched.h>
void host_yield(void) { sched_yield(); }
#endif
