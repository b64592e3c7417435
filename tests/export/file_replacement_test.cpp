// What a finished export replaces in its folder: the earlier file or set of parts, a symbolic
// link at one of its names, and the parts an earlier split run left; and what stays when putting
// the new files in place fails.
#include "ExportFixture.h"
#include "app/Errors.h"
#include "export/ExportFile.h"
#include "export/FileSet.h"
#include "export/PartFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#ifdef _WIN32
#include <windows.h>
#endif

namespace kinloom::testing {
namespace {

const QByteArray kHeader = "Key\n";
// The system's own words for a rename onto a folder.
#ifdef _WIN32
const QString kCannotReplaceAFolder = qt_error_string(ERROR_ACCESS_DENIED);
#else
const QString kCannotReplaceAFolder = qt_error_string(EISDIR);
#endif

class FileReplacement : public ExportFixture {
protected:
    // Exports one segment; answers what the output folder holds then.
    QStringList exportOneSegment() {
        fill("insert into FTDNA_Chromo2 (eKit1, eKit2, chromosome) values ('K1', 'M', 1);");
        open();
        run("FTDNASegments");
        return filesInOutput();
    }
    static QStringList withTheExportsFile(QStringList names) {
        names << "FTDNA_Segments.csv";
        names.sort();
        return names;
    }

    // Every entry of the output folder with what it is: a file's content, a link's target, or
    // "<folder>". Hidden entries included, so a temporary file or a journal left behind shows.
    QStringList folderState() const {
        QStringList state;
        const QDir dir(outDir);
        for (const QString& name :
             dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name)) {
            const QFileInfo info(dir.filePath(name));
            if (info.isSymLink())
                state << name + " -> " + info.symLinkTarget();
            else if (info.isDir())
                state << name + " <folder>";
            else
                state << name + " = " + QString::fromUtf8(readFile(name));
        }
        return state;
    }

    // An earlier split run's parts 1..n, each holding its own name.
    void earlierParts(const QString& stem, int n) {
        for (int i = 1; i <= n; ++i) {
            const QString name = stem + "_" + QString::number(i) + ".csv";
            ASSERT_TRUE(writeFile(filePath(name), name.toUtf8()));
        }
    }

    // Writes `rows` one-record rows ("new 1", "new 2", ...) in parts of `limit` and commits them.
    void writeParts(const QString& stem, int rows, qint64 limit) {
        exports::PartFiles parts(outDir, stem, kHeader, limit, {});
        for (int i = 1; i <= rows; ++i)
            parts.addRow("new " + QByteArray::number(i) + "\n", 1);
        parts.commit();
    }

    void writeWhole(const QString& stem, const QByteArray& content) {
        exports::ExportFile file(filePath(stem + ".csv"));
        file.device().write(content);
        file.commit();
    }
};

TEST_F(FileReplacement, APartThatCannotBeReplacedLeavesTheEarlierSetWhole) {
    // Eight earlier parts, the fifth of which is a folder: the new set stops there.
    earlierParts("FTDNA_Segments", 8);
    ASSERT_TRUE(QFile::remove(filePath("FTDNA_Segments_5.csv")));
    ASSERT_TRUE(QDir(outDir).mkdir("FTDNA_Segments_5.csv"));
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv"), "earlier whole"));
    const QStringList before = folderState();

    try {
        writeParts("FTDNA_Segments", 8, 1);
        ADD_FAILURE() << "putting the parts in place did not fail";
    } catch (const FileError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  "Could not save " + QDir::toNativeSeparators(filePath("FTDNA_Segments_5.csv")) +
                      ": " + kCannotReplaceAFolder);
    }
    EXPECT_EQ(folderState(), before);

    // A single part and a file written whole take no name the folder holds: they replace the
    // earlier files around it, and the folder, which is no export's file, stays.
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        if (whole)
            writeWhole("FTDNA_Segments", kHeader + "new 1\n");
        else
            writeParts("FTDNA_Segments", 1, 10);
        EXPECT_EQ(folderState(), QStringList({"FTDNA_Segments.csv = Key\nnew 1\n",
                                              "FTDNA_Segments_5.csv <folder>"}));
    }
}

// An immutable earlier part (chattr +i, which even root cannot rename): the earlier files
// already moved aside come back, whether the new files are parts or one whole file.
TEST_F(FileReplacement, AnEarlierPartThatCannotBeMovedKeepsTheEarlierSetWhole) {
    earlierParts("FTDNA_Segments", 8);
    const QString stuck = filePath("FTDNA_Segments_6.csv");
    if (QProcess::execute("chattr", {"+i", stuck}) != 0)
        GTEST_SKIP() << "this file system or user cannot make a file immutable";
    struct Unstick {
        QString path;
        ~Unstick() { QProcess::execute("chattr", {"-i", path}); }
    } unstick{stuck};
    const QStringList before = folderState();

    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        try {
            if (whole)
                writeWhole("FTDNA_Segments", kHeader + "new 1\n");
            else
                writeParts("FTDNA_Segments", 3, 1);
            ADD_FAILURE() << "putting the files in place did not fail";
        } catch (const FileError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      "Could not save " + stuck + ": Operation not permitted");
        }
        EXPECT_EQ(folderState(), before);
    }
}

TEST_F(FileReplacement, ALinkAtAnExportsNameIsReplacedAndWhatItPointsToIsNeverWritten) {
    const QString outside = home.makeFolder("elsewhere");
    const QString kept = outside + "/precious.txt";
    const QString missing = outside + "/not there.txt";
    const auto contentOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };

    const struct {
        const char* name;
        bool whole; // written whole, or in three parts
        const char* link;
    } cases[] = {
        {"whole file, link at its name", true, "FTDNA_Segments.csv"},
        {"whole file, link at a stale part's name", true, "FTDNA_Segments_2.csv"},
        {"parts, link at a part's name", false, "FTDNA_Segments_2.csv"},
        {"parts, link at the whole file's name", false, "FTDNA_Segments.csv"},
        {"parts, link at a stale part's name", false, "FTDNA_Segments_4.csv"},
    };
    for (const auto& c : cases) {
        for (const QString& target : {kept, missing}) {
            SCOPED_TRACE(std::string(c.name) + " to " + target.toStdString());
            for (const QString& name :
                 QDir(outDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                QFile::remove(filePath(name));
            ASSERT_TRUE(writeFile(kept, "precious"));
            QFile::remove(missing);
            ASSERT_TRUE(QFile::link(target, filePath(c.link)));

            if (c.whole)
                writeWhole("FTDNA_Segments", kHeader + "new 1\n");
            else
                writeParts("FTDNA_Segments", 3, 1);

            const QStringList expected = c.whole
                                             ? QStringList{"FTDNA_Segments.csv = Key\nnew 1\n"}
                                             : QStringList{"FTDNA_Segments_1.csv = Key\nnew 1\n",
                                                           "FTDNA_Segments_2.csv = Key\nnew 2\n",
                                                           "FTDNA_Segments_3.csv = Key\nnew 3\n"};
            EXPECT_EQ(folderState(), expected);
            EXPECT_EQ(contentOf(kept), "precious");
            EXPECT_FALSE(QFileInfo::exists(missing));
            EXPECT_FALSE(QFileInfo(filePath(c.link)).isSymLink());
        }
    }
    // A new file gets the rights of a created file, not those of the link.
    // (The "user" bits say what this process may do, not the file's rights.)
#ifndef _WIN32 // Windows files have no group or other rights
    const QFileDevice::Permissions rights = QFile::permissions(filePath("FTDNA_Segments_2.csv"));
    EXPECT_EQ(rights & ~QFileDevice::Permissions(0x0700),
              FileMethods::createdRights(CreatedKind::File));
#endif
}

TEST_F(FileReplacement, AFileWrittenWholeRemovesItsOwnStalePartsOnly) {
    earlierParts("FTDNA_Segments", 8);
    // Names the program never writes: no number, a leading zero, a number beyond 64 bits, another
    // export's part, another extension.
    const QStringList strangers = {"FTDNA_Segments_x.csv",
                                   "FTDNA_Segments_0.csv",
                                   "FTDNA_Segments_01.csv",
                                   "FTDNA_Segments_18446744073709551616.csv",
                                   "FTDNA_Segments_99999999999999999999999.csv",
                                   "FTDNA_Segments_ICWs_1.csv",
                                   "FTDNA_Segments_1.csv.bak",
                                   "FTDNA_Segments_-1.csv",
                                   "FTDNA_Segments_+1.csv"};
    for (const QString& name : strangers)
        ASSERT_TRUE(writeFile(filePath(name), "not ours"));
    // The largest number that fits is a name the program could have written.
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments_18446744073709551615.csv"), "ours"));

    EXPECT_EQ(exportOneSegment(), withTheExportsFile(strangers));
    EXPECT_EQ(readFile("FTDNA_Segments.csv"),
              "Relative Key 1,Relative Key 2,Chr,Start Point,End Point,cMs,SNPs\n"
              "K1,M,1,0,0,0.0,0\n");
    EXPECT_EQ(logText, "Writing to FTDNA_Segments.csv \n1 written\n----------\n");
}

// A killed run leaves "<file>.XXXXXX" behind (six ASCII letters and digits); the next export of
// the file removes those and nothing that only looks alike.
TEST_F(FileReplacement, AnExportRemovesItsOwnStaleTemporaryFilesOnly) {
    const QStringList stale = {"FTDNA_Segments.csv.AbCd12", "FTDNA_Segments.csv.zzzzzz"};
    // Five or seven characters, a sign, a letter beyond ASCII, another letter case, another
    // export's file, a part's name.
    const QStringList strangers = {"FTDNA_Segments.csv.AbCdE",    "FTDNA_Segments.csv.AbCdEf7",
                                   "FTDNA_Segments.csv.AbCd-1",   "FTDNA_Segments.csv.\u00c4bCdEf",
                                   "ftdna_segments.csv.AbCdEf",   "Other_ICWs.csv.AbCdEf",
                                   "FTDNA_Segments_1.csv.AbCdEf", "FTDNA_Segments.csvxAbCdEf"};
    for (const QString& name : stale + strangers)
        ASSERT_TRUE(writeFile(filePath(name), "left behind"));
    // Files only: a folder at such a name stays.
    ASSERT_TRUE(QDir(outDir).mkdir("FTDNA_Segments.csv.Folder"));

    EXPECT_EQ(exportOneSegment(), withTheExportsFile(strangers));
    EXPECT_TRUE(QFileInfo(filePath("FTDNA_Segments.csv.Folder")).isDir());
}

// A journal the program did not write (names outside the folder, names not the export's own)
// moves nothing: restoring refuses it and says why.
TEST_F(FileReplacement, AJournalThatNamesOtherFilesMovesNothing) {
    const QString elsewhere = home.makeFolder("elsewhere");
    ASSERT_TRUE(writeFile(elsewhere + "/FTDNA_Segments_1.csv", "not the export's"));
    const QByteArray journals[] = {
        "begun\naside ../elsewhere\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside FTDNA_Segments.csv.earlier-AbCdEf\nearlier ../elsewhere/x.csv\n",
        "begun\naside FTDNA_Segments.csv.earlier-AbCdEf\nnew Other_ICWs.csv\n",
        // An aside folder the program never names (its suffix is six ASCII letters and digits).
        "begun\naside FTDNA_Segments.csv.earlier-\u00c4bCdEf\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside FTDNA_Segments.csv.earlier-AbCdE\nearlier FTDNA_Segments_1.csv\n",
    };
    ASSERT_TRUE(writeFile(filePath("Other_ICWs.csv"), "another export"));
    // Folders of those names, each holding a part that a journal taken for the program's own
    // would move back.
    for (const QString& aside : {QString("FTDNA_Segments.csv.earlier-\u00c4bCdEf"),
                                 QString("FTDNA_Segments.csv.earlier-AbCdE")}) {
        ASSERT_TRUE(QDir(outDir).mkdir(aside));
        ASSERT_TRUE(writeFile(filePath(aside + "/FTDNA_Segments_1.csv"), "moved aside"));
    }
    for (const QByteArray& journal : journals) {
        SCOPED_TRACE(journal.toStdString());
        ASSERT_TRUE(writeFile(filePath("FTDNA_Segments.csv.journal"), journal));
        const QStringList before = folderState();
        EXPECT_THROW(exports::restoreFileSet(outDir, "FTDNA_Segments"), FileError);
        EXPECT_EQ(folderState(), before);
        EXPECT_EQ(readFile("../elsewhere/FTDNA_Segments_1.csv"), "not the export's");
    }
}

} // namespace
} // namespace kinloom::testing
