/*
 * Builds a sample database in one pass. generate first checks that the parts and services pair one
 * to one. It then creates the file and every schema table inside one transaction, runs each
 * service's part in the order of the services, then the other source trees, then the indexes, and
 * returns each table's row count. writeSampleDatabase wraps this in a temporary file beside the
 * target; the file is renamed into place only after generate returns, and it is removed with its
 * journal when anything throws.
 */
#include "SampleDb.h"

#include "Generators.h"
#include "SqliteWriter.h"
#include "db/Schema.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace kinloom::sampledb {

namespace fs = std::filesystem;

namespace {
// A path in UTF-8 for messages, and a path with a suffix: both keep names that the system's
// narrow code page cannot hold (Windows).
std::string shown(const fs::path& path) {
    // The u8string bytes are copied unchanged into a narrow string, so the message holds UTF-8
    // whatever the code page.
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
fs::path withSuffix(fs::path path, const std::string& suffix) {
    // path += appends to the last name without a separator, so "out.db" becomes "out.db.partial".
    path += suffix;
    return path;
}
} // namespace

std::vector<std::string> partFaults(std::span<const exports::Service> services,
                                    std::span<const ServicePart> parts) {
    std::vector<std::string> faults;
    for (const exports::Service& service : services) {
        // Gaps and duplicates are both reported once per service: two parts for FTDNA give "the
        // service FTDNA has 2 parts".
        const auto count = std::count_if(parts.begin(), parts.end(), [&](const ServicePart& part) {
            return std::string_view(part.service) == service.word;
        });
        if (count == 0)
            faults.push_back(std::string("the service ") + service.word + " has no part");
        else if (count > 1)
            faults.push_back(std::string("the service ") + service.word + " has " +
                             std::to_string(count) + " parts");
    }
    // A separate pass finds parts that name no service, which the per-service count cannot see.
    for (const ServicePart& part : parts)
        if (std::none_of(services.begin(), services.end(), [&](const exports::Service& service) {
                return std::string_view(part.service) == service.word;
            }))
            faults.push_back(std::string("the part for ") + part.service + " has no service");
    return faults;
}

TableCounts generate(const fs::path& file, const Settings& settings, const Contents& contents) {
    if (settings.scale < 1) throw std::invalid_argument("The scale must be at least 1");
    const std::vector<std::string> faults = partFaults(contents.services, contents.parts);
    if (!faults.empty()) {
        std::string message = "The generator's parts do not match the services:";
        for (const std::string& fault : faults)
            message += " " + fault + ";";
        // Drops the trailing ";" so the message ends with the last fault.
        message.pop_back();
        throw std::invalid_argument(message);
    }
    if (fs::exists(file)) throw std::runtime_error(shown(file) + " already exists");
    const std::vector<schema::Table> tables = schema::tablesOf(contents.schema);
    Database db(file);
    // SQLite applies the page size only before the first table is written, so it must come before
    // the create statements.
    db.exec("PRAGMA page_size = 4096");
    // Nothing to recover while the file is being built: a failed run is thrown away whole.
    db.exec("PRAGMA journal_mode = OFF");
    db.exec("PRAGMA synchronous = OFF");
    // A negative cache size counts KiB: 65536 KiB, or 64 MiB of page cache.
    db.exec("PRAGMA cache_size = -65536");
    db.exec("BEGIN");
    for (const schema::Table& table : tables)
        db.exec(schema::createStatement(table));

    Context context{db, settings.scale, settings.seed};
    // The outer loop over services sets the order: parts run in the catalogue's service order,
    // whatever their order in parts.
    for (const exports::Service& service : contents.services)
        for (const ServicePart& part : contents.parts)
            if (std::string_view(part.service) == service.word) part.generate(context);
    generateOtherSourceTrees(context);

    // Built after the rows are in: one sort instead of millions of index updates.
    for (const schema::Step& step : contents.schema)
        if (step.kind == schema::Step::Kind::CreateIndex)
            db.exec(std::string("create index if not exists ") + step.a + " on " + step.b);
    db.exec("COMMIT");
    // The file is handed over as an ordinary rollback-journal database.
    db.exec("PRAGMA journal_mode = DELETE");

    TableCounts counts;
    for (const schema::Table& table : tables)
        counts.emplace_back(table.name, db.count(table.name));
    return counts;
}

TableCounts writeSampleDatabase(const fs::path& out, const Settings& settings, bool force) {
    std::error_code error;
    // The error_code form does not throw: a missing or unreadable out gives a status that does not
    // count as existing.
    const fs::file_status status = fs::status(out, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) throw std::runtime_error(shown(out) + " is a folder");
        if (!force)
            throw std::runtime_error(shown(out) + " already exists (use --force to replace it)");
    }
    // A name beside `out` that nothing uses yet (another run may be writing its own).
    fs::path temporary = withSuffix(out, ".partial");
    // Tries out.partial, then out.partial1, out.partial2 and so on. A name is skipped when either
    // it or its -journal file exists, because generate refuses an existing file.
    for (int n = 1; fs::exists(temporary) || fs::exists(withSuffix(temporary, "-journal")); ++n)
        temporary = withSuffix(out, ".partial" + std::to_string(n));
    try {
        TableCounts counts = generate(temporary, settings);
        // Only a completed generate reaches the rename, which puts the finished file in place of
        // out.
        fs::rename(temporary, out);
        return counts;
    } catch (...) {
        // Removal errors go into error and are ignored, so the original exception is the one that
        // propagates.
        fs::remove(temporary, error);
        fs::remove(withSuffix(temporary, "-journal"), error);
        throw;
    }
}

} // namespace kinloom::sampledb
