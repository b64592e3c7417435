#pragma once

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kinloom::testing {

// Root writes through permission bits and may mount file systems; Windows has no such user.
inline bool runningAsRoot() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

} // namespace kinloom::testing
