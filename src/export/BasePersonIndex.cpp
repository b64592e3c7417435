#include "export/BasePersonIndex.h"

#include "db/ColumnAffinity.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"

#include <cctype>

namespace kinloom::exports {

namespace {
// The match keys of the trees the FTDNA export walks, and the persons that may be their base.
constexpr std::string_view kTreeKeys = "Select matchID from KLTree where source='FTDNA'";
// Where the column compares texts byte for byte, only a stored text can equal the bound key
// text; NULLs, numbers and blobs never do.
constexpr std::string_view kPeople =
    "select rowid, matchid from KLIndividual where typeof(matchid) = 'text' order by rowid";
} // namespace

BasePersonIndex::BasePersonIndex(Connection& db) {
    collectKeys(db);
    missing_ = rowids_.size();
    if (rowids_.empty()) return;
    const std::optional<ColumnDeclaration> matchid =
        db.columnDeclaration("KLIndividual", "matchid");
    hasColumn_ = matchid.has_value();
    const ColumnAffinity affinity = matchid ? affinityOf(matchid->type) : ColumnAffinity::Blob;
    collation_ = matchid ? matchid->collation : "BINARY";
    affinity_ = affinityName(affinity);
    byBytes_ = comparesTextAsBytes(affinity, collation_);
}

bool BasePersonIndex::offer(std::int64_t rowid, std::string_view matchId) {
    // Rows come in rowid order, so the first row seen for a key is its base person.
    const auto it = rowids_.find(matchId);
    if (it != rowids_.end() && it->second == NotFound) {
        it->second = rowid;
        --missing_;
    }
    return missing_ > 0;
}

void BasePersonIndex::findRows(Connection& db) {
    if (rowids_.empty()) return;
    // Anything offered before is found again.
    for (auto& entry : rowids_)
        entry.second = NotFound;
    missing_ = rowids_.size();
    if (byBytes_)
        findRowsByBytes(db);
    else
        findRowsBySql(db);
}

void BasePersonIndex::collectKeys(Connection& db) {
    Statement keys = db.prepare(kTreeKeys);
    while (keys.step())
        rowids_.try_emplace(std::string(keys.bytes(0)), NotFound);
}

void BasePersonIndex::findRowsByBytes(Connection& db) {
    Statement people = db.prepare(kPeople);
    while (people.step())
        if (!offer(people.int64(0), people.bytes(1))) break;
}

// A matchid declared numeric, or with a collation other than BINARY, equals keys whose bytes
// differ ("0123" and 123, "ab" and "AB"). SQLite itself decides: the keys go into a temporary
// table whose column has the same affinity and collation, so that storing a key converts it as
// comparing it with the column would, and one pass over KLIndividual (in rowid order, the keys
// found through their index) gives every key its first person.
void BasePersonIndex::findRowsBySql(Connection& db) {
    // Tables cannot be dropped while the tree query reads, so each kind of key table is made once
    // per connection and emptied after use. Collation names are identifiers; anything else in one
    // is left out of the table's name and quoted in its declaration.
    std::string name = "temp.kinloom_base_keys_" + affinity_ + "_";
    std::string quotedCollation = "\"";
    for (const char c : collation_) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        quotedCollation += c;
        if (c == '"') quotedCollation += '"';
    }
    quotedCollation += '"';
    db.execute("create table if not exists " + name + " (original blob, k " + affinity_ +
               " collate " + quotedCollation + ")");
    db.execute("create index if not exists " + name + "_k on " + name.substr(5) + " (k)");
    db.execute("delete from " + name);
    struct Empty {
        Connection& db;
        const std::string& table;
        ~Empty() {
            try {
                db.execute("delete from " + table);
            } catch (const DatabaseError&) {
            }
        }
    } empty{db, name};
    {
        Statement insert = db.prepare("insert into " + name + " (original, k) values (?, ?)");
        for (const auto& entry : rowids_) {
            insert.bindBlob(1, entry.first);
            insert.bindText(2, entry.first);
            insert.step();
            insert.reset();
        }
    }
    Statement pairs = db.prepare("select i.rowid, k.original from KLIndividual as i cross join " +
                                 name + " as k on i.matchid = k.k order by i.rowid");
    while (pairs.step()) {
        const auto it = rowids_.find(pairs.bytes(1));
        if (it != rowids_.end() && it->second == NotFound) it->second = pairs.int64(0);
    }
}

std::optional<std::int64_t> BasePersonIndex::rowidFor(std::string_view matchId) const {
    const auto it = rowids_.find(matchId);
    if (it == rowids_.end() || it->second == NotFound) return std::nullopt;
    return it->second;
}

} // namespace kinloom::exports
