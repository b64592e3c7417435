#include "export/BasePersonIndex.h"

#include "app/App.h"
#include "db/DatabaseError.h"

namespace kinloom::exports {

namespace {
// The match keys of the trees the FTDNA export walks, and the persons that may be their base.
// Only a text equals the bound text the lookup would compare with; NULLs and blobs never match.
constexpr std::string_view kTreeKeys = "Select matchID from KLTree where source='FTDNA'";
constexpr std::string_view kPeople =
    "select rowid, matchid from KLIndividual where typeof(matchid) = 'text' order by rowid";
} // namespace

BasePersonIndex::BasePersonIndex(App& app) {
    try {
        collectKeys(app);
        findRows(app);
    } catch (const DatabaseError& error) {
        FileMethods::myDatabaseException(QStringLiteral("App.GetData"), error, false);
    }
}

void BasePersonIndex::collectKeys(App& app) {
    Statement keys = app.db.prepare(kTreeKeys);
    while (keys.step())
        rowids_.try_emplace(std::string(keys.bytes(0)), NotFound);
}

void BasePersonIndex::findRows(App& app) {
    std::size_t missing = rowids_.size();
    if (missing == 0) return;
    Statement people = app.db.prepare(kPeople);
    // Rows come in rowid order, so the first row seen for a key is its base person.
    while (people.step()) {
        const auto it = rowids_.find(people.bytes(1));
        if (it == rowids_.end() || it->second != NotFound) continue;
        it->second = people.int64(0);
        if (--missing == 0) break;
    }
}

std::optional<std::int64_t> BasePersonIndex::rowidFor(std::string_view matchId) const {
    const auto it = rowids_.find(matchId);
    if (it == rowids_.end() || it->second == NotFound) return std::nullopt;
    return it->second;
}

} // namespace kinloom::exports
