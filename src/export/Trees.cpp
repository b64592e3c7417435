#include "export/Trees.h"

#include "db/Connection.h"
#include "db/RowidName.h"
#include "export/Ancestor.h"
#include "export/AncestorWalk.h"
#include "export/BasePersonIndex.h"
#include "export/ByteText.h"

namespace kinloom::exports {

namespace {

const QString kSecondStatusLine =
    QStringLiteral("May take a while to process as the ahnentafels need to be constructed");

// Finds the base person (number 1) of the tree on the current tree row; false skips the row.
class BaseFinder {
public:
    virtual ~BaseFinder() = default;
    virtual bool find(const RowSet& tree, std::string_view key, PersonLine& base) = 0;
};

// FTDNA: the first KLIndividual row whose matchid is the tree's match key.
class FtdnaBase : public BaseFinder {
public:
    FtdnaBase(Connection& db, PersonsById& people)
        : db_(db), people_(people), rowid_(rowidName(db, "KLIndividual")) {
        // A table whose row ids no statement can name is rare (an edited database): SQL finds
        // each tree's base person there, as its own lookup without an order does.
        if (!rowid_) return;
        index_.emplace(db, *rowid_);
        byRowid_.emplace(db, "KLIndividual", *rowid_ + " = ?");
    }

    bool find(const RowSet&, std::string_view key, PersonLine& base) override {
        if (!index_) return firstWithMatchId(key, base);
        if (!indexed_) {
            indexed_ = true;
            // The persons' matchids are read whole here, with the persons themselves or alone.
            const PersonsById::Reading reading(people_);
            // Where the persons are read into memory, that one pass over the table also finds
            // the base persons.
            const bool offered =
                index_->takesOfferedRows() &&
                people_.loadNow(
                    [this](std::int64_t rowid, std::string_view matchId, bool storedAsText) {
                        return index_->offer(rowid, matchId, storedAsText);
                    });
            if (offered)
                index_->settle(db_);
            else
                index_->findRows(db_);
        }
        byRowid_->release(); // the last tree's base is written
        // A tree after the keys that could be read ahead: its own lookup finds its base.
        if (!index_->knows(key)) return firstWithMatchId(key, base);
        const std::optional<std::int64_t> rowid = index_->rowidFor(key);
        return rowid && byRowid_->find(*rowid, base);
    }

private:
    // The lookup of one tree's base person as SQL itself answers it.
    bool firstWithMatchId(std::string_view key, PersonLine& base) {
        if (!byMatchId_)
            byMatchId_.emplace(db_, "KLIndividual",
                               PersonLookup::firstRowWhere("matchid = ?", rowid_));
        byMatchId_->release(); // the last tree's base is written
        return byMatchId_->find(key, base);
    }

    Connection& db_;
    PersonsById& people_;
    std::optional<std::string> rowid_;
    std::optional<BasePersonIndex> index_;
    std::optional<PersonLookup> byRowid_;
    std::optional<PersonLookup> byMatchId_;
    bool indexed_ = false;
};

// MyHeritage: the MH_Ancestors person whose id starts the match's pedigree address once the
// site's pedigree prefix is taken away.
class MyHeritageBase : public BaseFinder {
public:
    MyHeritageBase(const RowSet& tree, PersonsById& people)
        : personUrl_(tree.column("person_url")), people_(people) {}

    bool find(const RowSet& tree, std::string_view, PersonLine& base) override {
        const std::string_view url = tree.bytes(personUrl_);
        if (isBlank(url)) return false;
        if (isAscii(url)) return people_.find(asciiPersonIdOf(url), base);
        const QByteArray id = personIdOf(toText(url)).toUtf8();
        return people_.find(std::string_view(id.constData(), static_cast<std::size_t>(id.size())),
                            base);
    }

private:
    static constexpr std::string_view kPrefix = "https://www.myheritage.com/pedigree-tree-";
    static constexpr int kIdLength = 17;

    // The person's id in a pedigree address: the address without the first occurrence of the
    // prefix (letter case ignored), cut to its first 17 characters.
    static QString personIdOf(QString url) {
        static const QString prefix =
            QString::fromLatin1(kPrefix.data(), static_cast<qsizetype>(kPrefix.size()));
        const qsizetype at = url.indexOf(prefix, 0, Qt::CaseInsensitive);
        if (at >= 0) url.remove(at, prefix.size());
        // A character is a code point (a surrogate pair is one).
        qsizetype end = 0;
        for (int taken = 0; taken < kIdLength && end < url.size(); ++taken)
            end += (url.at(end).isHighSurrogate() && end + 1 < url.size() &&
                    url.at(end + 1).isLowSurrogate())
                       ? 2
                       : 1;
        return url.left(end);
    }

    // The same for an address of ASCII characters alone, the usual case: there, ignoring letter
    // case matches A-Z with a-z only, and a character is a byte.
    std::string_view asciiPersonIdOf(std::string_view url) {
        std::size_t at = 0;
        while (at + kPrefix.size() <= url.size() &&
               !equalIgnoringAsciiCase(url.substr(at, kPrefix.size()), kPrefix))
            ++at;
        if (at + kPrefix.size() > url.size()) return url.substr(0, kIdLength);
        id_.assign(url.substr(0, at));
        id_.append(url.substr(at + kPrefix.size()));
        return std::string_view(id_).substr(0, kIdLength);
    }

    static bool equalIgnoringAsciiCase(std::string_view text, std::string_view lower) {
        for (std::size_t i = 0; i < lower.size(); ++i) {
            const char c = text[i];
            if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower[i])
                return false;
        }
        return true;
    }

    int personUrl_;
    PersonsById& people_;
    std::string id_;
};

// Walks the tree of each tree row. The tree rows stay open until the end: every lookup then
// reads inside their one read transaction instead of taking the database's lock again for each
// person. A lookup that fails throws DatabaseError, which stops the command.
class WalkedTreeWriter : public RowWriter {
public:
    WalkedTreeWriter(Connection& db, const WalkedTreesSource& source, const RowSet& tree)
        : matchId_(tree.column("matchID")), people_(db, source.personTable), walk_(people_) {
        if (source.basePerson == BasePerson::FirstWithMatchId)
            finder_ = std::make_unique<FtdnaBase>(db, people_);
        else
            finder_ = std::make_unique<MyHeritageBase>(tree, people_);
    }

    void tellStages(std::function<void(RunStage)> told) override {
        people_.whenReading([told = std::move(told)](bool reading) {
            told(reading ? RunStage::Persons : RunStage::Rows);
        });
    }

    RowOutcome write(const RowSet& tree, CsvWriter& out) override {
        key_.assign(tree.bytes(matchId_));
        people_.startTree();
        PersonLine base;
        if (!finder_->find(tree, key_, base)) return RowOutcome::Skipped;
        if (base.withheld) return RowOutcome::Written; // a tree of nobody: nothing to write
        // The key starts every line of the tree, so it is put in CSV form once.
        keyField_.resize(2 * key_.size() + 2);
        keyField_.resize(static_cast<std::size_t>(CsvWriter::putText(keyField_.data(), key_) -
                                                  keyField_.data()));
        for (const TreePerson& person : walk_.walk(base)) {
            out.fields(keyField_);
            out.number(person.number);
            out.fields(person.line.csv);
            out.endLine();
        }
        return RowOutcome::Counted;
    }

private:
    int matchId_;
    PersonsById people_;
    AncestorWalk walk_;
    std::unique_ptr<BaseFinder> finder_;
    std::string key_;
    std::string keyField_;
};

// Other: the rows carry their numbers already and are copied one to one.
class OtherTreeWriter : public RowWriter {
public:
    // The match's key, the RelativeKey of every line.
    static constexpr std::string_view KeyColumn = "matchid";

    explicit OtherTreeWriter(const RowSet& row)
        : matchid_(row.column(KeyColumn)), relid_(row.column("relid")), given_(row.column("given")),
          surname_(row.column("surname")), birthdate_(row.column("birthdate")),
          deathdate_(row.column("deathdate")), birthplace_(row.column("birthplace")),
          deathplace_(row.column("deathplace")) {}

    RowOutcome write(const RowSet& row, CsvWriter& out) override {
        ancestor_.RelativeKey.assign(row.bytes(matchid_));
        ancestor_.Seq = row.int64(relid_);
        ancestor_.GivenName.assign(row.bytes(given_));
        ancestor_.Surname.assign(row.bytes(surname_));
        ancestor_.Name.assign(ancestor_.GivenName);
        ancestor_.Name.push_back(' ');
        ancestor_.Name.append(ancestor_.Surname);
        ancestor_.BirthYear = yearOf(row.bytes(birthdate_));
        ancestor_.DeathYear = yearOf(row.bytes(deathdate_));
        ancestor_.BirthPlace.assign(row.bytes(birthplace_));
        ancestor_.DeathPlace.assign(row.bytes(deathplace_));
        ancestor_.toCSV(out);
        out.endLine();
        return RowOutcome::Counted;
    }

private:
    int matchid_, relid_, given_, surname_, birthdate_, deathdate_, birthplace_, deathplace_;
    Ancestor ancestor_;
};

} // namespace

ExportPlan planFor(const WalkedTreesSource& source) {
    ExportPlan plan{QString::fromLatin1(source.query), Ancestor().toHeader(),
                    [&source](ExportContext& context, const RowSet& tree) {
                        return std::make_unique<WalkedTreeWriter>(*context.database, source, tree);
                    },
                    Progress::EveryHundredTrees, QueryShape::LocalLookups};
    plan.secondStatusLine = kSecondStatusLine;
    plan.emptyResultLeavesEmptyFile = true;
    plan.endsDotLine = true;
    plan.countQuery = QString::fromLatin1(source.countQuery);
    return plan;
}

ExportPlan planFor(const CopiedTreesSource& source) {
    ExportPlan plan{
        QString::fromLatin1(source.query), Ancestor().toHeader(),
        [](ExportContext&, const RowSet& row) { return std::make_unique<OtherTreeWriter>(row); }};
    // A match's lines, one per row, keep together as a walked tree's do.
    plan.keepTogether = OtherTreeWriter::KeyColumn;
    return plan;
}

} // namespace kinloom::exports
