#include "export/AncestorWalk.h"

#include "db/ColumnAffinity.h"
#include "db/Connection.h"
#include "db/RowidName.h"

#include <utility>

namespace kinloom::exports {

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

std::string PersonLookup::firstRowWhere(const std::string& condition,
                                        const std::optional<std::string>& rowid) {
    return rowid ? condition + " order by " + *rowid + " limit 1" : condition + " limit 1";
}

Statement& PersonLookup::statement() {
    if (!statement_) throw *prepareError_;
    return *statement_;
}

bool PersonLookup::find(std::string_view id, PersonLine& line) {
    if (id.empty() && emptyIdAbsent_) return false;
    Statement& row = statement();
    // The id outlives the lookup, which resets the statement before it returns.
    row.bindTextUntilReset(1, id);
    const bool found = fetch(line);
    if (id.empty() && !found) emptyIdAbsent_ = true;
    return found;
}

bool PersonLookup::find(std::int64_t id, PersonLine& line) {
    statement().bindInt64(1, id);
    return fetch(line);
}

bool PersonLookup::fetch(PersonLine& line) {
    Statement& row = *statement_;
    // Reset on every way out, so the statement never holds the read of a failed step.
    struct Reset {
        Statement& statement;
        ~Reset() { statement.reset(); }
    } reset{row};
    if (!row.step()) return false;
    PersonFields fields;
    fields.given = row.bytes(columns_.given);
    fields.surname = row.bytes(columns_.surname);
    fields.birthdate = row.bytes(columns_.birthdate);
    fields.deathdate = row.bytes(columns_.deathdate);
    fields.birthplace = row.bytes(columns_.birthplace);
    fields.deathplace = row.bytes(columns_.deathplace);
    fields.fatherId = row.bytes(columns_.fatherId);
    fields.motherId = row.bytes(columns_.motherId);
    // Copied out before the statement is released: the walk re-uses it for the parents.
    if (recordsUsed_ == records_.size()) records_.emplace_back();
    std::string& record = records_[recordsUsed_++];
    record.resize(record_.prepare({}, fields));
    record.resize(static_cast<std::size_t>(record_.write(record.data()) - record.data()));
    line = PersonRecord::lineOf(record.data());
    return true;
}

namespace {

// True when the database keeps its texts as UTF-8, the bytes the lookups bind and the rows give.
bool storesUtf8(Connection& db) {
    Statement encoding = db.prepare("pragma encoding");
    return encoding.step() && encoding.bytes(0) == "UTF-8";
}

} // namespace

PersonsById::PersonsById(Connection& db, std::string table)
    : db_(db), table_(std::move(table)), rowid_(rowidName(db, table_)),
      lookup_(db, table_, PersonLookup::firstRowWhere("personId = ?", rowid_)) {}

void PersonsById::choose(const PersonStore::MatchIdReader& matchIds) {
    lookup_.throwIfUnprepared();
    chosen_ = true;
    if (!rowid_) return; // rows come in no order a pass could name: SQL answers each lookup
    try {
        const std::optional<ColumnDeclaration> personId =
            db_.columnDeclaration(table_.c_str(), "personId");
        if (!personId) return;
        const ColumnAffinity affinity = affinityOf(personId->type);
        if (!comparesTextAsBytes(affinity, personId->collation) || !storesUtf8(db_)) return;
        const Reading reading(*this);
        PersonStore store;
        if (!store.load(db_, table_, *rowid_, affinity == ColumnAffinity::Text, matchIds)) return;
        store_.emplace(std::move(store));
    } catch (const DatabaseError&) {
        loadError_ = std::current_exception();
    }
}

PersonsById::Reading::Reading(PersonsById& people) : people_(people) {
    if (people_.readingDepth_++ == 0 && people_.reading_) people_.reading_(true);
}

PersonsById::Reading::~Reading() {
    if (--people_.readingDepth_ == 0 && people_.reading_) people_.reading_(false);
}

void PersonsById::ready() {
    if (!chosen_) choose({});
    if (loadError_) std::rethrow_exception(loadError_);
}

bool PersonsById::loadNow(const PersonStore::MatchIdReader& matchIds) {
    if (chosen_ || !lookup_.prepared()) return false;
    choose(matchIds);
    return store_.has_value();
}

bool PersonsById::find(std::string_view id, PersonLine& line) {
    return find(probe(id), line);
}

PersonsById::Probe PersonsById::probe(std::string_view id) {
    ready();
    Probe probe{id};
    if (!store_) return probe;
    probe.hash = PersonStore::hashOf(id);
    if (!id.empty()) store_->prefetch(probe.hash); // the walk does not look up blank ids
    return probe;
}

void PersonsById::approach(const Probe& probe) const {
    if (store_ && !probe.id.empty()) store_->prefetchRecord(probe.hash);
}

bool PersonsById::find(const Probe& probe, PersonLine& line) {
    if (!store_) return lookup_.find(probe.id, line);
    const char* const record = store_->find(probe.id, probe.hash);
    if (!record) return false;
    line = PersonRecord::lineOf(record);
    return true;
}

const std::vector<TreePerson>& AncestorWalk::walk(const PersonLine& base) {
    // Level by level: the parents of a level's persons, taken in the order of their numbers, are
    // the next level in the order of theirs. The lookups of one level are asked for together,
    // so that their reads from memory overlap.
    tree_.clear();
    tree_.push_back({1, base});
    PersonLine parent;
    for (std::size_t level = 0; level < tree_.size();) {
        const std::size_t levelEnd = tree_.size();
        probes_.clear();
        for (std::size_t i = level; i < levelEnd && tree_[i].number <= LastExpandedNumber; ++i) {
            probes_.push_back(people_.probe(tree_[i].line.fatherId));
            probes_.push_back(people_.probe(tree_[i].line.motherId));
        }
        for (const PersonsById::Probe& probe : probes_)
            people_.approach(probe);
        for (std::size_t i = level, p = 0; p < probes_.size(); ++i, p += 2) {
            const std::int64_t number = tree_[i].number; // the vector moves as parents are added
            if (!probes_[p].id.empty() && people_.find(probes_[p], parent)) {
                // Person 1's father is also left out when he has no parents of his own; his
                // mother is not.
                const bool dropped = parent.withheld || (number == 1 && parent.noParentIds);
                if (!dropped) tree_.push_back({2 * number, parent});
            }
            if (!probes_[p + 1].id.empty() && people_.find(probes_[p + 1], parent) &&
                !parent.withheld)
                tree_.push_back({2 * number + 1, parent});
        }
        level = levelEnd;
    }
    return tree_;
}

} // namespace kinloom::exports
