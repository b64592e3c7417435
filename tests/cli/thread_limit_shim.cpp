// Loaded with LD_PRELOAD, makes the program meet a system that runs at most
// KINLOOM_MOST_THREADS threads besides the main one (a limit of processes, or no address space
// left for a stack): pthread_create fails with EAGAIN, as it does there, while that many threads
// it made are running. Every thread the program makes counts: its own, SQLite's and the C++
// library's.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace {

int mostThreads() {
    static const int most = [] {
        const char* given = std::getenv("KINLOOM_MOST_THREADS");
        return given ? std::atoi(given) : 1 << 30;
    }();
    return most;
}

int running = 0; // the threads made here that have not ended; changed atomically

struct Start {
    void* (*routine)(void*);
    void* argument;
};

void* counted(void* start) {
    const Start what = *static_cast<Start*>(start);
    delete static_cast<Start*>(start);
    void* const result = what.routine(what.argument);
    __atomic_sub_fetch(&running, 1, __ATOMIC_SEQ_CST);
    return result;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*routine)(void*), void* argument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (__atomic_add_fetch(&running, 1, __ATOMIC_SEQ_CST) > mostThreads()) {
        __atomic_sub_fetch(&running, 1, __ATOMIC_SEQ_CST);
        return EAGAIN;
    }
    Start* start = new (std::nothrow) Start{routine, argument};
    const int made = start ? real(thread, attributes, counted, start) : EAGAIN;
    if (made != 0) {
        delete start;
        __atomic_sub_fetch(&running, 1, __ATOMIC_SEQ_CST);
    }
    return made;
}
