#pragma once

namespace kinloom::cli {

// Called once the run knows how many exports it runs at a time, before it starts any thread:
// what every thread reserves of the process's address space is kept small, so that a limit of
// that space (ulimit -v) costs the run threads, not exports. Each thread of the run (an export's,
// one of SQLite's sorting helpers, the person store's builder) gets a stack of at most
// ThreadStackBytes, and the C library keeps at most one heap per export running at once, plus
// the main thread's, where it would keep one per thread; only one, the main thread's, while the
// address space is limited, so that heaps that stand mostly empty take no room from the
// exports. A choice the user made in the environment (MALLOC_ARENA_MAX, GLIBC_TUNABLES) stays.
// Elsewhere than with GNU's C library (macOS, Windows) nothing changes: threads get smaller
// stacks there by default, and no heap is reserved per thread.
void limitThreadMemory(int exportsAtOnce);

// Far more than the exports use: on the sample databases every export ran with stacks of 64 KiB,
// and of 256 KiB in a debug build with AddressSanitizer. Linux's default is 8 MiB.
inline constexpr long ThreadStackBytes = 1024L * 1024;

} // namespace kinloom::cli
