#include "export/BasePersonIndex.h"

#include "db/ColumnAffinity.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"

#include <cctype>
#include <utility>

namespace kinloom::exports {

namespace {
// The match keys of the trees the FTDNA export walks, and the persons that may be their base.
constexpr std::string_view kTreeKeys = "Select matchID from KLTree where source='FTDNA'";
} // namespace

BasePersonIndex::BasePersonIndex(Connection& db, std::string rowid) : rowid_(std::move(rowid)) {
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
    numbersEqualTexts_ = affinity == ColumnAffinity::Text;
}

bool BasePersonIndex::offer(std::int64_t rowid, std::string_view matchId, bool storedAsText) {
    // Rows come in rowid order, so the first row seen for a key is its base person. A number
    // met first may be it: SQL decides. Elsewhere a number never equals a text.
    if (!storedAsText && !numbersEqualTexts_) return missing_ > 0;
    const auto it = rowids_.find(matchId);
    if (it != rowids_.end() && it->second.state == Person::State::Missing) {
        it->second = storedAsText ? Person{Person::State::Found, rowid}
                                  : Person{Person::State::LeftToSql, 0};
        if (!storedAsText) ++leftToSql_;
        --missing_;
    }
    return missing_ > 0;
}

void BasePersonIndex::findRows(Connection& db) {
    if (rowids_.empty()) return;
    // Anything offered before is found again.
    for (auto& entry : rowids_)
        entry.second = Person{};
    missing_ = rowids_.size();
    leftToSql_ = 0;
    if (byBytes_)
        findRowsByBytes(db);
    else
        findRowsBySql(db);
    settle(db);
}

void BasePersonIndex::settle(Connection& db) {
    if (leftToSql_ == 0) return;
    // The lookup of one tree's base person, as SQL itself answers it.
    Statement first = db.prepare("select " + rowid_ + " from KLIndividual where matchid = ? " +
                                 "order by " + rowid_ + " limit 1");
    for (auto& [key, person] : rowids_) {
        if (person.state != Person::State::LeftToSql) continue;
        first.bindText(1, key);
        person = first.step() ? Person{Person::State::Found, first.int64(0)} : Person{};
        first.reset();
    }
    leftToSql_ = 0;
}

void BasePersonIndex::collectKeys(Connection& db) {
    Statement keys = db.prepare(kTreeKeys);
    try {
        while (keys.step())
            rowids_.try_emplace(std::string(keys.bytes(0)));
    } catch (const DatabaseError&) {
        // Not yet a fault of the export: the trees whose keys were read are walked first, and
        // the tree query reports the fault where it meets it.
        keysWhole_ = false;
    }
}

void BasePersonIndex::findRowsByBytes(Connection& db) {
    // Where the column compares texts byte for byte, only a stored text can equal the bound key
    // text, and in a text column a number that SQL renders as it; NULLs and blobs never do.
    Statement people = db.prepare(
        "select " + rowid_ + ", matchid from KLIndividual where typeof(matchid) in " +
        (numbersEqualTexts_ ? "('text', 'integer', 'real')" : "('text')") + " order by " + rowid_);
    while (people.step()) {
        const bool text = people.isText(1); // before the column is read as text
        if (!offer(people.int64(0), people.bytes(1), text)) break;
    }
}

// A matchid declared numeric, or with a collation other than BINARY, equals keys whose bytes
// differ ("0123" and 123, "ab" and "AB"). SQLite itself decides: the keys go into a temporary
// table whose column has the same affinity and collation, so that storing a key converts it as
// comparing it with the column would, and one pass over KLIndividual (in rowid order, the keys
// found through their index) gives every key its first person. Comparing two columns converts no
// number to text, though: where the text column holds numbers, every key is left to SQL.
void BasePersonIndex::findRowsBySql(Connection& db) {
    if (numbersEqualTexts_ && holdsNumbers(db)) {
        for (auto& entry : rowids_)
            entry.second.state = Person::State::LeftToSql;
        leftToSql_ = rowids_.size();
        missing_ = 0;
        return;
    }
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
    Statement pairs =
        db.prepare("select i." + rowid_ + ", k.original from KLIndividual as i " + "cross join " +
                   name + " as k on i.matchid = k.k order by i." + rowid_);
    while (pairs.step()) {
        const auto it = rowids_.find(pairs.bytes(1));
        if (it != rowids_.end() && it->second.state == Person::State::Missing)
            it->second = Person{Person::State::Found, pairs.int64(0)};
    }
}

bool BasePersonIndex::holdsNumbers(Connection& db) const {
    Statement number = db.prepare(
        "select 1 from KLIndividual where typeof(matchid) in ('integer', 'real') limit 1");
    return number.step();
}

std::optional<std::int64_t> BasePersonIndex::rowidFor(std::string_view matchId) const {
    const auto it = rowids_.find(matchId);
    if (it == rowids_.end() || it->second.state != Person::State::Found) return std::nullopt;
    return it->second.rowid;
}

} // namespace kinloom::exports
