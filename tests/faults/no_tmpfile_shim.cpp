// Loaded with LD_PRELOAD, makes the program meet a file system without anonymous temporary files
// (FAT, network shares, many synchronised folders): every open with O_TMPFILE fails as it does
// there, so the saving code falls back to a named temporary file beside the target.
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>

namespace {
// The whole mask must match because O_TMPFILE shares its bits with O_DIRECTORY, so a plain
// directory open is not refused.
bool wantsAnonymousFile(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

// The mode argument is only passed by callers that create a file (O_CREAT) or ask for an anonymous
// one, so it is read only then; otherwise no variadic argument is touched and 0 is forwarded.
mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || wantsAnonymousFile(flags) ? va_arg(arguments, mode_t) : 0;
}

// Finds the next definition of the name after this preloaded library, normally the C library's, so
// the wrappers can hand calls on to it.
template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" {

// Refuses anonymous temporary files with EOPNOTSUPP, the error such a file system gives. Every
// other open goes to the real function, looked up once on the first call through the static local.
// Its mode is 0 when none was passed.
#define KINLOOM_OPEN(name)                                                                         \
    int name(const char* path, int flags, ...) {                                                   \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        if (wantsAnonymousFile(flags)) {                                                           \
            errno = EOPNOTSUPP;                                                                    \
            return -1;                                                                             \
        }                                                                                          \
        static const auto real = next<int (*)(const char*, int, ...)>(#name);                      \
        return real(path, flags, mode);                                                            \
    }

// Same as the open wrapper, with the folder descriptor forwarded for paths relative to it.
#define KINLOOM_OPENAT(name)                                                                       \
    int name(int folder, const char* path, int flags, ...) {                                       \
        va_list arguments;                                                                         \
        va_start(arguments, flags);                                                                \
        const mode_t mode = modeOf(flags, arguments);                                              \
        va_end(arguments);                                                                         \
        if (wantsAnonymousFile(flags)) {                                                           \
            errno = EOPNOTSUPP;                                                                    \
            return -1;                                                                             \
        }                                                                                          \
        static const auto real = next<int (*)(int, const char*, int, ...)>(#name);                 \
        return real(folder, path, flags, mode);                                                    \
    }

// The 64-bit names are replaced too, because a caller may reach either form.
KINLOOM_OPEN(open)
KINLOOM_OPEN(open64)
KINLOOM_OPENAT(openat)
KINLOOM_OPENAT(openat64)
}
