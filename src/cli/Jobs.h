#pragma once

namespace kinloom::cli {

// The most exports --jobs runs at a time.
inline constexpr int MostJobs = 64;

} // namespace kinloom::cli
