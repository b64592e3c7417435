// What a finished export replaces in its folder: the earlier file or set of parts, a symbolic
// link at one of its names, and the parts an earlier split run left; and what stays when putting
// the new files in place fails.
#include "ExportFixture.h"
#include "core/Errors.h"
#include "export/ExportFile.h"
#include "export/FileSet.h"
#include "export/PartFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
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
            else if (info.size() > (1 << 20))
                state << name + " <" + QString::number(info.size()) + " bytes>";
            else if (info.isFile())
                state << name + " = " + QString::fromUtf8(readFile(name));
            else // a FIFO, which a reader would wait at
                state << name + " <special>";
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

// A killed run leaves "<file>.kinloom-tmp-XXXXXX" behind (six ASCII letters and digits); the
// next export of the file removes those and nothing that only looks alike: a user's copy beside
// the file is the user's, whatever it is called.
TEST_F(FileReplacement, AnExportRemovesItsOwnStaleTemporaryFilesOnly) {
    const QStringList stale = {"FTDNA_Segments.csv.kinloom-tmp-AbCd12",
                               "FTDNA_Segments.csv.kinloom-tmp-zzzzzz"};
    // A user's copies; five or seven characters, a sign, a letter beyond ASCII, another letter
    // case, another export's file, a part's name.
    const QStringList strangers = {"FTDNA_Segments.csv.backup",
                                   "FTDNA_Segments.csv.orig01",
                                   "FTDNA_Segments.csv.2024v1",
                                   "FTDNA_Segments.csv.AbCdEf",
                                   "FTDNA_Segments.csv.kinloom-tmp-AbCdE",
                                   "FTDNA_Segments.csv.kinloom-tmp-AbCdEf7",
                                   "FTDNA_Segments.csv.kinloom-tmp-AbCd-1",
                                   "FTDNA_Segments.csv.kinloom-tmp-\u00c4bCdEf",
                                   "ftdna_segments.csv.kinloom-tmp-AbCdEf",
                                   "Other_ICWs.csv.kinloom-tmp-AbCdEf",
                                   "FTDNA_Segments_1.csv.kinloom-tmp-AbCdEf",
                                   "FTDNA_Segments.csvxkinloom-tmp-AbCdEf"};
    for (const QString& name : stale + strangers)
        ASSERT_TRUE(writeFile(filePath(name), "left behind"));
    // Files only: a folder at such a name stays.
    ASSERT_TRUE(QDir(outDir).mkdir("FTDNA_Segments.csv.kinloom-tmp-Folder"));

    EXPECT_EQ(exportOneSegment(), withTheExportsFile(strangers));
    EXPECT_TRUE(QFileInfo(filePath("FTDNA_Segments.csv.kinloom-tmp-Folder")).isDir());
}

// A journal the program did not write moves, removes and follows nothing: restoring refuses it
// in one message and the folder, and everything outside it, stays as it was. Whatever stands at
// the journal's name is read only when it is a regular file of bounded size, opened without
// waiting; the folder aside only when it is a real folder.
TEST_F(FileReplacement, AJournalTheProgramDidNotWriteMovesNothing) {
    const QString elsewhere = home.makeFolder("elsewhere");
    ASSERT_TRUE(writeFile(elsewhere + "/FTDNA_Segments_1.csv", "not the export's"));
    ASSERT_TRUE(writeFile(elsewhere + "/photo.jpg", "precious"));
    ASSERT_TRUE(writeFile(elsewhere + "/journal", "a journal elsewhere, linked to below"));
    const QString journalName = "FTDNA_Segments.csv.kinloom-journal";
    const QString aside = "FTDNA_Segments.csv.kinloom-earlier-AbC123";
    const QString linkedAside = "FTDNA_Segments.csv.kinloom-earlier-LnK123";
    const QString fileAside = "FTDNA_Segments.csv.kinloom-earlier-FiL123";
    ASSERT_TRUE(writeFile(filePath("Other_ICWs.csv"), "another export"));
    ASSERT_TRUE(writeFile(filePath("FTDNA_Segments_1.csv"), "the user's earlier part"));
    // Folders of names the program never makes, each holding a part that a journal taken for the
    // program's own would move back; a link to a folder outside; a file at an aside's name.
    for (const QString& name : {QString("FTDNA_Segments.csv.kinloom-earlier-\u00c4bCdEf"),
                                QString("FTDNA_Segments.csv.kinloom-earlier-AbCdE"),
                                QString("FTDNA_Segments.csv.earlier-AbCdEf")}) {
        ASSERT_TRUE(QDir(outDir).mkdir(name));
        ASSERT_TRUE(writeFile(filePath(name + "/FTDNA_Segments_1.csv"), "moved aside"));
    }
    ASSERT_TRUE(QFile::link(elsewhere, filePath(linkedAside)));
    ASSERT_TRUE(writeFile(filePath(fileAside), "a file"));

    const QByteArray journals[] = {
        "begun\naside ../elsewhere\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside " + aside.toUtf8() + "\nearlier ../elsewhere/x.csv\n",
        "begun\naside " + aside.toUtf8() + "\nnew Other_ICWs.csv\n",
        "begun\naside FTDNA_Segments.csv.kinloom-earlier-\u00c4bCdEf\nearlier "
        "FTDNA_Segments_1.csv\n",
        "begun\naside FTDNA_Segments.csv.kinloom-earlier-AbCdE\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside FTDNA_Segments.csv.earlier-AbCdEf\nearlier FTDNA_Segments_1.csv\n",
        // The folder aside is a link to a folder elsewhere, or a file.
        "done\naside " + linkedAside.toUtf8() + "\nearlier photo.jpg\n",
        "done\naside " + linkedAside.toUtf8() + "\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside " + linkedAside.toUtf8() + "\nearlier FTDNA_Segments_1.csv\n",
        "begun\naside " + fileAside.toUtf8() + "\nearlier FTDNA_Segments_1.csv\n",
    };
    const auto expectRefused = [&] {
        const QStringList before = folderState();
        try {
            exports::restoreFileSet(outDir, "FTDNA_Segments");
            ADD_FAILURE() << "the journal was taken for the program's own";
        } catch (const FileError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      "Could not restore " +
                          QDir::toNativeSeparators(filePath("FTDNA_Segments.csv")) + ": " +
                          QDir::toNativeSeparators(filePath(journalName)) +
                          " is not a journal this program wrote; nothing was changed");
        }
        EXPECT_EQ(folderState(), before);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files, QDir::Name),
                  QStringList({"FTDNA_Segments_1.csv", "journal", "photo.jpg"}));
        EXPECT_EQ(readFile("../elsewhere/photo.jpg"), "precious");
        EXPECT_EQ(readFile("../elsewhere/FTDNA_Segments_1.csv"), "not the export's");
    };
    for (const QByteArray& journal : journals) {
        SCOPED_TRACE(journal.toStdString());
        ASSERT_TRUE(writeFile(filePath(journalName), journal));
        expectRefused();
    }

    // A valid journal that is not a regular file: a link to one, a link to an endless device.
    ASSERT_TRUE(writeFile(elsewhere + "/journal", "done\naside " + aside.toUtf8() + "\n"));
    ASSERT_TRUE(QFile::remove(filePath(journalName)));
    ASSERT_TRUE(QFile::link(elsewhere + "/journal", filePath(journalName)));
    expectRefused();
#ifdef Q_OS_UNIX
    ASSERT_TRUE(QFile::remove(filePath(journalName)));
    ASSERT_TRUE(QFile::link("/dev/zero", filePath(journalName)));
    expectRefused();
    // A FIFO would keep a reader that waits for a writer waiting for good.
    ASSERT_TRUE(QFile::remove(filePath(journalName)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(filePath(journalName)).constData(), 0600), 0);
    expectRefused();
#endif
    // A huge file (sparse, where the file system keeps holes) is not read.
    ASSERT_TRUE(QFile::remove(filePath(journalName)));
    {
        QFile huge(filePath(journalName));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write("done\naside " + aside.toUtf8() + "\n");
        ASSERT_TRUE(huge.resize(qint64(1) << 30));
    }
    expectRefused();
}

} // namespace
} // namespace kinloom::testing
