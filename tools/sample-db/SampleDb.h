#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kinloom::sampledb {

struct Settings {
    int scale = 1;
    std::uint64_t seed = 20210101;
};

using TableCounts = std::vector<std::pair<std::string, std::int64_t>>;

// Writes a complete sample database into `file`, which must not exist yet: every table with the
// declarations the application expects, its indexes, and rows shaped like the services'
// downloads. The same settings give the same content. Returns the row count of each table.
// Throws std::runtime_error on failure.
TableCounts generate(const std::filesystem::path& file, const Settings& settings);

// generate() into a temporary file beside `out`, put in place of `out` only when complete, so a
// failed run leaves no half-written database. An existing `out` is replaced only with `force`.
TableCounts writeSampleDatabase(const std::filesystem::path& out, const Settings& settings,
                                bool force);

} // namespace kinloom::sampledb
