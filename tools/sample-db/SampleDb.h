#pragma once

#include "db/Schema.h"
#include "export/Service.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace kinloom::sampledb {

struct Context;

struct Settings {
    int scale = 1;
    std::uint64_t seed = 20210101;
};

// One service's part of the generator: the word of the catalogue's service whose tables it
// fills, and the function that writes their rows (from a random stream of its own).
struct ServicePart {
    const char* service;
    void (*generate)(Context& context);
};

// The parts of the program's own services, one for each (ServiceParts.cpp).
std::span<const ServicePart> serviceParts();

// What a sample database is made of: the tables of the schema steps (their indexes made after the
// rows), and each service's rows, written by its part in the order of the services. By default
// the program's own services, schema and parts.
struct Contents {
    std::span<const exports::Service> services = exports::services();
    std::span<const schema::Step> schema = schema::steps();
    std::span<const ServicePart> parts = serviceParts();
};

// What keeps the parts from matching the services one to one, a line each: a service without a
// part, a part of no service, a service with two parts. Empty when they match.
std::vector<std::string> partFaults(std::span<const exports::Service> services,
                                    std::span<const ServicePart> parts);

using TableCounts = std::vector<std::pair<std::string, std::int64_t>>;

// Writes a complete sample database into `file`, which must not exist yet: every table with the
// declarations the application expects, its indexes, and rows shaped like the services'
// downloads. The same settings give the same content. Returns the row count of each table.
// Throws std::invalid_argument when the parts do not match the services (nothing is written),
// std::runtime_error on other failures.
TableCounts generate(const std::filesystem::path& file, const Settings& settings,
                     const Contents& contents = {});

// generate() into a temporary file beside `out`, put in place of `out` only when complete, so a
// failed run leaves no half-written database. An existing `out` is replaced only with `force`.
TableCounts writeSampleDatabase(const std::filesystem::path& out, const Settings& settings,
                                bool force);

} // namespace kinloom::sampledb
