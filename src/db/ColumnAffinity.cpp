/*
 * Maps a declared column type to its SQLite affinity by case-insensitive substring tests. It also
 * names an affinity back as a type, and decides whether text keys compare byte for byte.
 */
#include "db/ColumnAffinity.h"

#include <algorithm>
#include <cctype>

namespace kinloom {

namespace {
std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}
} // namespace

ColumnAffinity affinityOf(std::string_view declaredType) {
    const std::string type = upper(declaredType);
    const auto has = [&type](const char* word) { return type.find(word) != std::string::npos; };
    // The tests run in this order, so a type such as "BIGINT TEXT" gives Integer before Text is
    // tried.
    if (has("INT")) return ColumnAffinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return ColumnAffinity::Text;
    // An empty declaration gives Blob only after the Integer and Text tests have failed.
    if (has("BLOB") || type.empty()) return ColumnAffinity::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB")) return ColumnAffinity::Real;
    return ColumnAffinity::Numeric;
}

std::string affinityName(ColumnAffinity affinity) {
    switch (affinity) {
    case ColumnAffinity::Text:
        return "text";
    case ColumnAffinity::Integer:
        return "integer";
    case ColumnAffinity::Real:
        return "real";
    case ColumnAffinity::Blob:
        return "blob";
    // Numeric falls through to the shared return, so every path returns a name.
    case ColumnAffinity::Numeric:
        break;
    }
    return "numeric";
}

bool comparesTextAsBytes(ColumnAffinity affinity, std::string_view collation) {
    // The collation is uppercased first, so "binary" counts as well.
    return (affinity == ColumnAffinity::Text || affinity == ColumnAffinity::Blob) &&
           upper(collation) == "BINARY";
}

} // namespace kinloom
