// Binary memories and pictures saved where the file system refuses them:
// the old file stays and the report says why.
#include "text/binary_memory.h"
#include "graphics/picture.h"
#include "graphics/state_graph.h"
#include "support/runner.h"
#include "support/write_faults.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::fileBytes;
using morva::test::FileSizeLimit;
using morva::test::putFile;
using morva::test::Runner;
using morva::test::WithoutRoot;

namespace {

const QByteArray kOld("old bytes");

// Each test starts with a real old file on disk and 4000 bytes in memory 2, so a save has both
// something to lose and enough data to hit the 1024-byte limit used below.
struct Bench {
    QTemporaryDir dir;
    Runner r;
    QString target = dir.filePath(QStringLiteral("old.bin"));
    Bench() {
        // The temporary folder setting is the same scratch folder as the target's, so a temporary
        // file left there shows up in the listing of that folder.
        r.wb->set.TmpDr = dir.path();
        BinaryMemory& m = r.wb->tx.bnry[2];
        m.bytes = QByteArray(4000, 'b');
        m.length = 4000;
        m.flag = 1;
        putFile(target, kOld);
    }
};

} // namespace

TEST(SaveFaults, AFullDiskKeepsTheOldFileAndIsReported) {
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and both kinds
        // of save go through the same checks.
        bool (*save)(Interp&, const QString&);
    };
    const Case cases[] = {
        {"binary memory", [](Interp& in, const QString& p) { return bnry::saveFile(in, 2, p); }},
        {"picture box", [](Interp& in, const QString& p) { return picture::saveBox(in, false, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        bool ok = true;
        {
            // The limit object lives for the save call alone, and the checks run after its block
            // ends.
            FileSizeLimit full(1024);
            ok = c.save(b.r.in, b.target);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(fileBytes(b.target), kOld);
        EXPECT_TRUE(b.r.failed());
        EXPECT_TRUE(b.r.printed.contains(QStringLiteral("ErrNmbr = 61"))) << b.r.out();
        // The Hidden filter counts dot files too, so a partly written file left under a hidden
        // name fails the test.
        EXPECT_EQ(QDir(b.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.bin")});
    }
}

TEST(SaveFaults, ABinarySaveIntoAFolderThatCannotTakeItNamesTheReason) {
    Bench b;
    QFile::setPermissions(b.dir.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    const QString ro = b.dir.filePath(QStringLiteral("new.bin"));
    {
        // Root may write to a folder whatever its permission bits say, so the save has to run
        // without that right for the missing write bit to matter.
        WithoutRoot user;
        EXPECT_FALSE(bnry::saveFile(b.r.in, 2, ro));
    }
    // Write permission comes back before the ASSERT below can leave the test early, because the
    // temporary folder can't be emptied without it.
    QFile::setPermissions(b.dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(b.r.failed());
    ASSERT_EQ(b.r.printed.size(), 3) << b.r.out();
    EXPECT_EQ(b.r.printed[0], QStringLiteral(" 保存できない  ") + ro + QStringLiteral("  (フォルダーに書き込めない  ") +
                                  b.dir.path() + QStringLiteral(")"));
    EXPECT_EQ(b.r.printed[2], QStringLiteral("ErrNmbr = 75"));
    EXPECT_FALSE(QFile::exists(ro));
    EXPECT_FALSE(b.r.wb->BusySw);
    EXPECT_EQ(b.r.wb->tx.bnry[2].name, QString());
}
