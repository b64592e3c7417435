#include "export/AncestorWalk.h"

#include "app/App.h"
#include "db/DatabaseError.h"

namespace kinloom::exports {

bool FoundPerson::hasNoParentIds() const {
    return isBlank(fatherId) && isBlank(motherId);
}

bool FoundPerson::isWithheld() const {
    return isPrivateName(ancestor.Name) && hasNoParentIds();
}

PersonLookup::PersonLookup(App& app, const std::string& table, const std::string& condition)
    : app_(app) {
    // Only the columns a person's line needs: reading every column of the wide person tables
    // costs a good part of each lookup.
    const std::string from = " from " + table + " where " + condition;
    try {
        statement_.emplace(app_.db.prepare(
            "Select given, surname, birthdate, deathdate, birthplace, deathplace, fatherId, "
            "motherId" +
            from));
    } catch (const DatabaseError& error) {
        // A column the table lacks is the same fault as with every other export: the all-column
        // statement names it (MissingColumnError). Otherwise every lookup would fail the same
        // way: told once, then nothing is found.
        try {
            const Statement all = app_.db.prepare("Select *" + from);
            const PersonColumns columns(all);
        } catch (const DatabaseError&) {
        }
        report(error);
        return;
    }
    columns_ = PersonColumns(*statement_);
}

void PersonLookup::report(const DatabaseError& error) {
    FileMethods::myDatabaseException(QStringLiteral("App.GetData"), error, false);
}

bool PersonLookup::find(std::string_view id, std::int64_t number, std::string_view key,
                        FoundPerson& person) {
    if (!statement_ || (id.empty() && emptyIdAbsent_)) return false;
    try {
        // The id outlives the lookup, which resets the statement before it returns.
        statement_->bindTextUntilReset(1, id);
    } catch (const DatabaseError& error) {
        statement_->reset();
        report(error);
        return false;
    }
    bool failed = false;
    const bool found = fetch(number, key, person, failed);
    if (id.empty() && !found && !failed) emptyIdAbsent_ = true;
    return found;
}

bool PersonLookup::find(std::int64_t id, std::int64_t number, std::string_view key,
                        FoundPerson& person) {
    if (!statement_) return false;
    try {
        statement_->bindInt64(1, id);
    } catch (const DatabaseError& error) {
        statement_->reset();
        report(error);
        return false;
    }
    bool failed = false;
    return fetch(number, key, person, failed);
}

bool PersonLookup::fetch(std::int64_t number, std::string_view key, FoundPerson& person,
                         bool& failed) {
    Statement& row = *statement_;
    bool found = false;
    try {
        found = row.step();
    } catch (const DatabaseError& error) {
        row.reset();
        report(error);
        failed = true;
        return false;
    }
    if (found) {
        // Copied out before the statement is released: the walk re-uses it for the parents.
        person.ancestor.AssignData(row, columns_, number, key);
        person.fatherId.assign(row.bytes(columns_.fatherId));
        person.motherId.assign(row.bytes(columns_.motherId));
    }
    row.reset();
    return found;
}

void AncestorWalk::ProcessParents(std::string_view fatherId, std::string_view motherId,
                                  std::int64_t number, std::string_view key) {
    if (number < 0 || number > LastExpandedNumber) return;

    // The ids passed in belong to the caller's frame, which keeps them until this call returns.
    FoundPerson parent;
    if (parents_.find(fatherId, 2 * number, key, parent)) {
        // Person 1's father is also left out when he has no parents of his own; his mother is
        // not.
        const bool dropped = parent.isWithheld() || (number == 1 && parent.hasNoParentIds());
        if (!dropped) {
            list_.push_back(std::move(parent.ancestor));
            ProcessParents(parent.fatherId, parent.motherId, 2 * number, key);
        }
    }
    if (parents_.find(motherId, 2 * number + 1, key, parent)) {
        if (!parent.isWithheld()) {
            list_.push_back(std::move(parent.ancestor));
            ProcessParents(parent.fatherId, parent.motherId, 2 * number + 1, key);
        }
    }
}

} // namespace kinloom::exports
