#include "export/BasePersonIndex.h"

#include "app/App.h"
#include "db/ColumnAffinity.h"
#include "db/DatabaseError.h"

namespace kinloom::exports {

namespace {
// The match keys of the trees the FTDNA export walks, and the persons that may be their base.
constexpr std::string_view kTreeKeys = "Select matchID from KLTree where source='FTDNA'";
// Where the column compares texts byte for byte, only a stored text can equal the bound key
// text; NULLs, numbers and blobs never do.
constexpr std::string_view kPeople =
    "select rowid, matchid from KLIndividual where typeof(matchid) = 'text' order by rowid";
constexpr const char* kKeyTable = "temp.kinloom_base_keys";
} // namespace

BasePersonIndex::BasePersonIndex(App& app) {
    collectKeys(app.db);
    if (rowids_.empty()) return;
    const std::optional<ColumnDeclaration> matchid =
        app.db.columnDeclaration("KLIndividual", "matchid");
    const ColumnAffinity affinity =
        matchid ? affinityOf(matchid->type) : ColumnAffinity::Blob;
    const std::string collation = matchid ? matchid->collation : "BINARY";
    if (comparesTextAsBytes(affinity, collation))
        findRowsByBytes(app.db);
    else
        findRowsBySql(app.db, affinityName(affinity), collation);
}

void BasePersonIndex::collectKeys(Connection& db) {
    Statement keys = db.prepare(kTreeKeys);
    while (keys.step())
        rowids_.try_emplace(std::string(keys.bytes(0)), NotFound);
}

void BasePersonIndex::findRowsByBytes(Connection& db) {
    std::size_t missing = rowids_.size();
    Statement people = db.prepare(kPeople);
    // Rows come in rowid order, so the first row seen for a key is its base person.
    while (people.step()) {
        const auto it = rowids_.find(people.bytes(1));
        if (it == rowids_.end() || it->second != NotFound) continue;
        it->second = people.int64(0);
        if (--missing == 0) break;
    }
}

// A matchid declared numeric, or with a collation other than BINARY, equals keys whose bytes
// differ ("0123" and 123, "ab" and "AB"). SQLite itself decides: the keys go into a temporary
// table whose column has the same affinity and collation, so that storing a key converts it as
// comparing it with the column would, and one pass over KLIndividual (in rowid order, the keys
// found through their index) gives every key its first person.
void BasePersonIndex::findRowsBySql(Connection& db, const std::string& affinity,
                                    const std::string& collation) {
    std::string quotedCollation = "\"";
    for (const char c : collation) {
        quotedCollation += c;
        if (c == '"') quotedCollation += '"';
    }
    quotedCollation += '"';
    db.execute(std::string("drop table if exists ") + kKeyTable);
    db.execute(std::string("create table ") + kKeyTable + " (original blob, k " + affinity +
               " collate " + quotedCollation + ")");
    // Dropped on every way out: the temporary table belongs to this one pass.
    struct Drop {
        Connection& db;
        ~Drop() {
            try {
                db.execute(std::string("drop table if exists ") + kKeyTable);
            } catch (const DatabaseError&) {
            }
        }
    } drop{db};
    {
        Statement insert =
            db.prepare(std::string("insert into ") + kKeyTable + " (original, k) values (?, ?)");
        for (const auto& entry : rowids_) {
            insert.bindBlob(1, entry.first);
            insert.bindText(2, entry.first);
            insert.step();
            insert.reset();
        }
    }
    db.execute(std::string("create index temp.kinloom_base_keys_k on kinloom_base_keys (k)"));
    Statement pairs = db.prepare(std::string("select i.rowid, k.original from KLIndividual as i "
                                             "cross join ") +
                                 kKeyTable + " as k on i.matchid = k.k order by i.rowid");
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
