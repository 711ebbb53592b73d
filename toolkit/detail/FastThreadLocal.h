#pragma once

// NAVU_FAST_THREAD_LOCAL declares a thread-local variable that a hot path
// reads: on ELF systems it lies in the static TLS block, one instruction
// away, instead of being looked up through __tls_get_addr each time. Meant
// for a few bytes per library, which fit the space the loader keeps for
// libraries loaded later.
#if defined(__ELF__)
#define NAVU_FAST_THREAD_LOCAL [[gnu::tls_model("initial-exec")]] thread_local
#else
#define NAVU_FAST_THREAD_LOCAL thread_local
#endif
