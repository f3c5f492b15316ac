// Batch mode's output files when the file system refuses them: the old
// file stays byte for byte, the fault is named, the exit status says so,
// and one failed output does not keep the others from being written.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "batch/batch_support.h"
#include "support/write_faults.h"

namespace {

using morva::test::fileBytes;
using morva::test::FileSizeLimit;
using morva::test::putFile;
using morva::test::Result;

constexpr rlim_t kLimit = 512;

// Stores and records 300 numbers: memories and data text far beyond kLimit.
QByteArray bigProgram() {
    QByteArray p;
    for (int k = 1; k <= 300; ++k) {
        const QByteArray n = QByteArray::number(k);
        p += n + "n" + n + " " + n + "\" ";
    }
    return p;
}

Result runLimited(const QStringList& args, rlim_t limit) {
    QProcess p;
    p.setProgram(QStringLiteral(MORVA_BIN));
    p.setArguments(args);
    if (limit) p.setChildProcessModifier([limit] { FileSizeLimit::childSetup(limit); });
    p.start();
    EXPECT_TRUE(p.waitForFinished(60000));
    Result r;
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

struct Files {
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("p.txt"));
    Files() { putFile(program, bigProgram()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

} // namespace

TEST(BatchSaveFaults, AFullDiskKeepsEachOldOutputFile) {
    const QByteArray old("old output\n");
    for (const char* option : {"--mem", "--data", "--png"}) {
        SCOPED_TRACE(option);
        Files f;
        const QString out = f.path("out");
        // Unlimited, the output is larger than the limit.
        Result full = runLimited({QStringLiteral("--batch"), QString::fromLatin1(option), out, f.program}, 0);
        ASSERT_EQ(full.exit, 0) << full.err;
        ASSERT_GT(QFileInfo(out).size(), qint64(kLimit));

        putFile(out, old);
        Result r = runLimited({QStringLiteral("--batch"), QString::fromLatin1(option), out, f.program}, kLimit);
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find("morva: cannot write " + out.toStdString()), std::string::npos) << r.err;
        EXPECT_EQ(fileBytes(out), old);
        EXPECT_EQ(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("out"), QStringLiteral("p.txt")}));
    }
}

TEST(BatchSaveFaults, AFailedPictureStillWritesDataAndMemories) {
    Files f;
    const QString data = f.path("data.txt"), mem = f.path("mem.txt");
    const QString png = f.path("nofolder/out.png");
    Result r = runLimited({QStringLiteral("--batch"), QStringLiteral("--png"), png, QStringLiteral("--data"),
                           data, QStringLiteral("--mem"), mem, f.program},
                          0);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("morva: cannot write " + png.toStdString()), std::string::npos) << r.err;
    EXPECT_TRUE(fileBytes(mem).startsWith("N1=1\n")) << fileBytes(mem).left(40).toStdString();
    EXPECT_TRUE(fileBytes(data).startsWith("\r\n1\r\n2\r\n")) << fileBytes(data).left(40).toStdString();
}

TEST(BatchSaveFaults, APictureIsNotWrittenThroughALinkToNowhere) {
    // Writing through a dangling link would create a file wherever it points.
    Files f;
    const QString link = f.path("out.png"), target = f.path("elsewhere.png");
    ASSERT_TRUE(QFile::link(target, link));
    Result r = runLimited({QStringLiteral("--batch"), QStringLiteral("--png"), link, f.program}, 0);
    EXPECT_EQ(r.exit, 2);
    EXPECT_NE(r.err.find("morva: cannot write " + link.toStdString()), std::string::npos) << r.err;
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}
