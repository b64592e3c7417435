#include "app/App.h"
#include "db/DatabaseError.h"
#include "export/Ancestor.h"
#include "export/AncestorWalk.h"
#include "export/BasePersonIndex.h"
#include "export/ByteText.h"
#include "export/ExportFile.h"
#include "export/ExportProcedure.h"
#include "export/Families.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace kinloom::exports {

namespace {

const QString kSecondStatusLine =
    QStringLiteral("May take a while to process as the ahnentafels need to be constructed");

// Finds the base person (number 1) of the tree on the current tree row; false skips the row.
class BaseFinder {
public:
    virtual ~BaseFinder() = default;
    virtual bool find(const RowSet& tree, std::string_view key, FoundPerson& base) = 0;
};

// FTDNA: the first KLIndividual row whose matchid is the tree's match key.
class FtdnaBase : public BaseFinder {
public:
    explicit FtdnaBase(App& app) : index_(app), byRowid_(app, "KLIndividual", "rowid = ?") {}

    bool find(const RowSet&, std::string_view key, FoundPerson& base) override {
        const std::optional<std::int64_t> rowid = index_.rowidFor(key);
        return rowid && byRowid_.find(*rowid, 1, key, base);
    }

private:
    BasePersonIndex index_;
    PersonLookup byRowid_;
};

// MyHeritage: the MH_Ancestors person whose id starts the match's pedigree address once the
// site's pedigree prefix is taken away.
class MyHeritageBase : public BaseFinder {
public:
    MyHeritageBase(const RowSet& tree, PersonLookup& people)
        : personUrl_(tree.column("person_url")), people_(people) {}

    bool find(const RowSet& tree, std::string_view key, FoundPerson& base) override {
        const std::string_view url = tree.bytes(personUrl_);
        if (isBlank(url)) return false;
        const QByteArray id = personIdOf(toText(url)).toUtf8();
        return people_.find(std::string_view(id.constData(), static_cast<std::size_t>(id.size())),
                            1, key, base);
    }

private:
    static QString personIdOf(QString url) {
        static const QString prefix = QStringLiteral("https://www.myheritage.com/pedigree-tree-");
        const qsizetype at = url.indexOf(prefix, 0, Qt::CaseInsensitive);
        if (at >= 0) url.remove(at, prefix.size());
        // The first 17 characters, a character being a code point (a surrogate pair is one).
        qsizetype end = 0;
        for (int taken = 0; taken < 17 && end < url.size(); ++taken)
            end += (url.at(end).isHighSurrogate() && end + 1 < url.size() &&
                    url.at(end + 1).isLowSurrogate())
                       ? 2
                       : 1;
        return url.left(end);
    }

    int personUrl_;
    PersonLookup& people_;
};

void writeTree(const std::vector<Ancestor>& ancestors, std::vector<std::size_t>& order,
               CsvWriter& out) {
    // The walk collects father lines first; the file lists a tree by number. The numbers of one
    // tree are unique, so the order is fully determined.
    order.resize(ancestors.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&ancestors](std::size_t a, std::size_t b) {
        return ancestors[a].Seq < ancestors[b].Seq;
    });
    for (const std::size_t i : order) {
        ancestors[i].toCSV(out);
        out.endLine();
    }
}

// FTDNA and MyHeritage: every tree row's base person and the ancestors reached from it by the
// parent links of its person table, one tree at a time, numbered as an ahnentafel.
void runWalkedTrees(App& app, const ExportCommand& command, const QString& treeQuery,
                    const char* personTable) {
    // Both status lines are on the screen before the first query runs.
    app.log().append(QStringLiteral("Writing to ") + command.fileName() + QStringLiteral(" ") +
                     nativeEol());
    app.log().append(kSecondStatusLine + nativeEol());
    app.ui().setCursor(Cursor::Wait);
    app.ui().redraw();

    // The tree rows stay open until the end: every lookup then reads inside their one read
    // transaction instead of taking the database's lock again for each person.
    const QueryTuning tuning = tuneQuery(app, QueryShape::LocalLookups);
    std::optional<RowSet> trees = app.GetData(treeQuery);
    if (app.stopRequested()) {
        reportNotWritten(app, command, true);
        return;
    }
    if (!trees || trees->AfterLastRow()) {
        // No tree at all leaves an empty file. A failed query (a locked or damaged database, or
        // none open) says nothing about the trees: the earlier file stays.
        if (!app.lastQueryFailed()) createExportFile(app, command)->commit();
        reportNothingFound(app, command);
        finish(app, 0);
        return;
    }

    std::unique_ptr<ExportFile> file = createExportFile(app, command);
    CsvWriter out(file->device(), command.fileName());
    writeHeader(out, Ancestor().toHeader());

    qint64 treeCount = 0;
    try {
        const int matchId = trees->column("matchID");
        PersonLookup people(app, personTable, "personId = ? order by rowid limit 1");
        std::unique_ptr<BaseFinder> finder;
        if (std::strcmp(personTable, "KLIndividual") == 0)
            finder = std::make_unique<FtdnaBase>(app);
        else
            finder = std::make_unique<MyHeritageBase>(*trees, people);

        std::vector<Ancestor> aList;
        std::vector<std::size_t> order;
        AncestorWalk walk(people, aList);
        FoundPerson base;
        std::string key;
        while (!trees->AfterLastRow()) {
            checkStop(app);
            key.assign(trees->bytes(matchId));
            if (finder->find(*trees, key, base)) {
                if (!base.isWithheld()) {
                    aList.push_back(std::move(base.ancestor));
                    ++treeCount;
                    walk.ProcessParents(base.fatherId, base.motherId, 1, key);
                }
                writeTree(aList, order, out);
                aList.clear();
                // Tested for every tree whose base person was found, counted or not.
                if (treeCount % 100 == 0)
                    appendDot(app); // redraws as well
                else
                    app.ui().redraw();
            }
            trees->MoveNext();
        }
    } catch (const ExportStopped&) {
        file.reset();
        reportNotWritten(app, command, true);
        return;
    } catch (const DatabaseError& error) {
        // A person that cannot be read would leave its tree cut short, and every later lookup
        // would most likely fail the same way: the command stops at the first failure, tells it
        // once and keeps the earlier file.
        file.reset();
        if (!app.stopRequested())
            FileMethods::myDatabaseException(QStringLiteral("App.GetData"), error, false);
        reportNotWritten(app, command, true);
        return;
    }
    trees->Close();
    out.flush();
    file->commit();

    app.log().append(nativeEol()); // ends the line of dots
    finish(app, treeCount);
}

// Other: the rows carry their numbers already and are copied one to one.
class OtherTreeWriter : public RowWriter {
public:
    explicit OtherTreeWriter(const RowSet& row)
        : matchid_(row.column("matchid")), relid_(row.column("relid")), given_(row.column("given")),
          surname_(row.column("surname")), birthdate_(row.column("birthdate")),
          deathdate_(row.column("deathdate")), birthplace_(row.column("birthplace")),
          deathplace_(row.column("deathplace")) {}

    bool write(const RowSet& row, CsvWriter& out) override {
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
        return true;
    }

private:
    int matchid_, relid_, given_, surname_, birthdate_, deathdate_, birthplace_, deathplace_;
    Ancestor ancestor_;
};

} // namespace

void runTrees(App& app, const ExportCommand& command) {
    const std::string_view item = command.itemName;
    if (item == "FTDNATrees") {
        runWalkedTrees(app, command, QStringLiteral("Select * from KLTree where source='FTDNA'"),
                       "KLIndividual");
    } else if (item == "MyHeritageTrees") {
        runWalkedTrees(app, command,
                       QStringLiteral("Select name, person_url,matchID from MH_Match"),
                       "MH_Ancestors");
    } else if (item == "OtherTrees") {
        const StandardExport plan{
            command,
            QStringLiteral("Select * from Ancestry_matchTrees"),
            Ancestor().toHeader(),
            [](const RowSet& row) { return std::make_unique<OtherTreeWriter>(row); },
            Progress::None,
            QString()};
        runStandardExport(app, plan);
    } else {
        throw std::logic_error(std::string("No tree export named ") + command.itemName);
    }
}

} // namespace kinloom::exports
