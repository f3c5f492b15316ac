// The file commands under faults of the file system: a save that cannot be
// completed keeps the old file and says so, and the faults a program can
// test for in X let the run go on.
#include "rec_support.h"
#include "support/write_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace morva;
using morva::test::fileBytes;
using morva::test::FileSizeLimit;
using morva::test::putFile;
using morva::test::RecRunner;
using morva::test::WithoutRoot;

namespace {

const QByteArray kOld("old contents\r\n");

// Fills what the saves write with more than the limit lets through.
void fillSources(RecRunner& r, const QString& copySource) {
    const QString big(4000, QChar('a'));
    r.wb->TxtM[1] = big;
    r.wb->rc.DtTxBox = big;
    BinaryMemory& m = r.wb->tx.bnry[1];
    m.bytes = QByteArray(4000, 'b');
    m.length = 4000;
    m.flag = 1;
    putFile(copySource, QByteArray(4000, 'c'));
    r.wb->NMmry[0] = 4;
    r.rc().JMmry[4] = copySource;
}

bool printedHas(const RecRunner& r, const QString& line) {
    return r.printed.contains(line);
}

} // namespace

TEST(FileCommandFaults, AFullDiskKeepsTheOldFileAndReportsTheFault) {
    const char* const commands[] = {"%JFS3T1 ,", "%JFS3DT ,", "%JFS3B1 ,", "%JFC3 ,"};
    for (const char* cmd : commands) {
        SCOPED_TRACE(cmd);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString target = dir.filePath(QStringLiteral("old.txt"));
        putFile(target, kOld);
        RecRunner r;
        fillSources(r, dir.filePath(QStringLiteral("src.bin")));
        r.rc().JMmry[3] = target;
        {
            FileSizeLimit full(1024);
            r.run(cmd, false);
        }
        EXPECT_EQ(fileBytes(target), kOld);
        EXPECT_EQ(r.X(), 0);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(printedHas(r, QStringLiteral("ErrNmbr = 61"))) << r.out();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("old.txt"), QStringLiteral("src.bin")}));
    }
}

TEST(FileCommandFaults, SavesIntoAFolderThatCannotTakeThemLetTheRunGoOn) {
    struct Case {
        const char* cmd;
        const char* folder;   // where J[3] points, below the scratch folder
        const char* reason;   // after "ファイルが見つからない  ("
    };
    const Case cases[] = {
        {"%JFS3B1 ,", "ro", "フォルダーに書き込めない"},
        {"%JFS3B1 ,", "nofolder", "フォルダーがない"},
        {"%JFS3T1 ,", "ro", "フォルダーに書き込めない"},
        {"%JFS3T1 ,", "nofolder", "フォルダーがない"},
        {"%JFS3DT ,", "ro", "フォルダーに書き込めない"},
        {"%JFC3 ,", "ro", "フォルダーに書き込めない"},
        {"%JFC3 ,", "nofolder", "フォルダーがない"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Open to "nobody", all but the read-only folder.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("ro")));
    QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        SCOPED_TRACE(c.folder);
        RecRunner r;
        fillSources(r, dir.filePath(QStringLiteral("src.bin")));
        QFile::setPermissions(dir.filePath(QStringLiteral("src.bin")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        const QString folder = dir.filePath(QString::fromUtf8(c.folder));
        r.rc().JMmry[3] = folder + QStringLiteral("/out.bin");
        {
            WithoutRoot user;
            r.run(QString::fromUtf8(c.cmd) + QStringLiteral("7"), false);
        }
        EXPECT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.wb->HLTON, Halt::VBCode);   // the run went on to the ","
        EXPECT_EQ(r.X(), 0);
        EXPECT_EQ(r.wb->EngCtl[150], 2);
        const std::string shown = r.wb->tx.L2Cptn.toStdString();
        EXPECT_EQ(shown, std::string("ファイルが見つからない  (") + c.reason + "  " +
                             folder.toStdString() + ")");
        EXPECT_FALSE(QFile::exists(r.rc().JMmry[3]));
        r.in.KepStVB_Click();   // and on to its end
        EXPECT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.X(), 7);
    }
}
