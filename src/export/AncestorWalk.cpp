#include "export/AncestorWalk.h"

#include "db/ColumnAffinity.h"
#include "db/Connection.h"

#include <utility>

namespace kinloom::exports {

bool FoundPerson::hasNoParentIds() const {
    return isBlank(fatherId) && isBlank(motherId);
}

bool FoundPerson::isWithheld() const {
    return isPrivateName(ancestor.Name) && hasNoParentIds();
}

PersonLookup::PersonLookup(Connection& db, const std::string& table, const std::string& condition) {
    // Only the columns a person's line needs: reading every column of the wide person tables
    // costs a good part of each lookup.
    const std::string from = " from " + table + " where " + condition;
    try {
        statement_.emplace(db.prepare(
            "Select given, surname, birthdate, deathdate, birthplace, deathplace, fatherId, "
            "motherId" +
            from));
    } catch (const DatabaseError& error) {
        // A column the table lacks is the same fault as with every other export: the all-column
        // statement names it (MissingColumnError). Any other failure is the first lookup's.
        try {
            const Statement all = db.prepare("Select *" + from);
            const PersonColumns columns(all);
        } catch (const DatabaseError&) {
        }
        prepareError_.emplace(error);
        return;
    }
    columns_ = PersonColumns(*statement_);
}

Statement& PersonLookup::statement() {
    if (!statement_) throw *prepareError_;
    return *statement_;
}

bool PersonLookup::find(std::string_view id, std::int64_t number, std::string_view key,
                        FoundPerson& person) {
    if (id.empty() && emptyIdAbsent_) return false;
    Statement& row = statement();
    // The id outlives the lookup, which resets the statement before it returns.
    row.bindTextUntilReset(1, id);
    const bool found = fetch(number, key, person);
    if (id.empty() && !found) emptyIdAbsent_ = true;
    return found;
}

bool PersonLookup::find(std::int64_t id, std::int64_t number, std::string_view key,
                        FoundPerson& person) {
    statement().bindInt64(1, id);
    return fetch(number, key, person);
}

bool PersonLookup::fetch(std::int64_t number, std::string_view key, FoundPerson& person) {
    Statement& row = *statement_;
    // Reset on every way out, so the statement never holds the read of a failed step.
    struct Reset {
        Statement& statement;
        ~Reset() { statement.reset(); }
    } reset{row};
    if (!row.step()) return false;
    // Copied out before the statement is released: the walk re-uses it for the parents.
    person.ancestor.AssignData(row, columns_, number, key);
    person.fatherId.assign(row.bytes(columns_.fatherId));
    person.motherId.assign(row.bytes(columns_.motherId));
    return true;
}

namespace {

void assignPerson(FoundPerson& person, const PersonFields& fields, std::int64_t number,
                  std::string_view key) {
    person.ancestor.AssignFields(fields, number, key);
    person.fatherId.assign(fields.fatherId);
    person.motherId.assign(fields.motherId);
}

// True when the database keeps its texts as UTF-8, the bytes the lookups bind and the rows give.
bool storesUtf8(Connection& db) {
    Statement encoding = db.prepare("pragma encoding");
    return encoding.step() && encoding.bytes(0) == "UTF-8";
}

} // namespace

PersonsById::PersonsById(Connection& db, std::string table)
    : db_(db), table_(std::move(table)),
      lookup_(db, table_, "personId = ? order by rowid limit 1") {}

bool PersonsById::answersFromMemory() {
    const std::optional<ColumnDeclaration> personId =
        db_.columnDeclaration(table_.c_str(), "personId");
    return personId && comparesTextAsBytes(affinityOf(personId->type), personId->collation) &&
           storesUtf8(db_);
}

void PersonsById::chooseWay() {
    lookup_.throwIfUnprepared();
    if (answersFromMemory()) {
        PersonStore store;
        store.load(db_, table_);
        store_.emplace(std::move(store));
    }
    chosen_ = true;
}

bool PersonsById::loadNow(const PersonStore::MatchIdReader& matchIds) {
    if (chosen_ || !lookup_.prepared()) return false;
    chosen_ = true;
    try {
        if (!answersFromMemory()) return false;
        PersonStore store;
        store.load(db_, table_, matchIds);
        store_.emplace(std::move(store));
        return true;
    } catch (const DatabaseError&) {
        loadError_ = std::current_exception();
        return false;
    }
}

bool PersonsById::find(std::string_view id, std::int64_t number, std::string_view key,
                       FoundPerson& person) {
    if (!chosen_) chooseWay();
    if (loadError_) std::rethrow_exception(loadError_);
    if (!store_) return lookup_.find(id, number, key, person);
    PersonFields fields;
    if (!store_->find(id, fields)) return false;
    assignPerson(person, fields, number, key);
    return true;
}

void AncestorWalk::ProcessParents(std::string_view fatherId, std::string_view motherId,
                                  std::int64_t number, std::string_view key) {
    if (number < 0 || number > LastExpandedNumber) return;

    // The ids passed in belong to the caller's frame, which keeps them until this call returns.
    FoundPerson parent;
    if (!isBlank(fatherId) && parents_.find(fatherId, 2 * number, key, parent)) {
        // Person 1's father is also left out when he has no parents of his own; his mother is
        // not.
        const bool dropped = parent.isWithheld() || (number == 1 && parent.hasNoParentIds());
        if (!dropped) {
            list_.push_back(std::move(parent.ancestor));
            ProcessParents(parent.fatherId, parent.motherId, 2 * number, key);
        }
    }
    if (!isBlank(motherId) && parents_.find(motherId, 2 * number + 1, key, parent)) {
        if (!parent.isWithheld()) {
            list_.push_back(std::move(parent.ancestor));
            ProcessParents(parent.fatherId, parent.motherId, 2 * number + 1, key);
        }
    }
}

} // namespace kinloom::exports
