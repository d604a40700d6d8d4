/* libmorvelc_host: kept for builds that name it (-lmorvelc_host). The
   reader's calls are in libmorvelc_nls now; this library holds nothing a
   program would link. */
extern const char morvelc_host_stub;
const char morvelc_host_stub = 0;
