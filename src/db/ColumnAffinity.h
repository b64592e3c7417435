#pragma once

#include <string>
#include <string_view>

namespace kinloom {

// The type affinity SQLite gives a column from its declared type.
enum class ColumnAffinity { Text, Numeric, Integer, Real, Blob };

// SQLite's rules, in their order: "INT" gives Integer; "CHAR", "CLOB" or "TEXT" gives Text;
// "BLOB" or no type gives Blob; "REAL", "FLOA" or "DOUB" gives Real; anything else Numeric.
ColumnAffinity affinityOf(std::string_view declaredType);

// The type name that gives a new column the same affinity.
std::string affinityName(ColumnAffinity affinity);

// True when "column = ?" with a text bound to ? holds exactly for the stored texts with the same
// bytes: no numeric conversion of the key (Text or Blob affinity) and byte-wise comparison.
bool comparesTextAsBytes(ColumnAffinity affinity, std::string_view collation);

} // namespace kinloom
