#include "cli/ThreadMemory.h"

#include <QString>

#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#endif

namespace kinloom::cli {

void limitThreadMemory(int exportsAtOnce) {
#if defined(__GLIBC__)
    // The default stack of a thread made without attributes (std::thread's, SQLite's) is the
    // stack limit of the main thread, 8 MiB as a rule, reserved in full for every thread.
    pthread_attr_t defaults;
    if (pthread_getattr_default_np(&defaults) == 0) {
        std::size_t stack = 0;
        if (pthread_attr_getstacksize(&defaults, &stack) == 0 && stack > ThreadStackBytes &&
            pthread_attr_setstacksize(&defaults, ThreadStackBytes) == 0)
            pthread_setattr_default_np(&defaults);
        pthread_attr_destroy(&defaults);
    }
    // Each heap the C library adds for a thread reserves 64 MiB, up to eight per core; under a
    // limit of the address space they took it in 64 MiB pieces until an export's own memory
    // could no longer be had.
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") ||
        qEnvironmentVariable("GLIBC_TUNABLES").contains(QLatin1String("arena_max")))
        return;
    rlimit space{};
    const bool limited = getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
    mallopt(M_ARENA_MAX, limited ? 1 : exportsAtOnce + 1);
#else
    (void)exportsAtOnce;
#endif
}

} // namespace kinloom::cli
