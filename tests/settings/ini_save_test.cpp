// Writing KEP.INI on a full disk: recording the settings and the first
// start's copy of the shipped file never leave a cut file behind.
#include "lang/iniops.h"
#include "lang/startup.h"
#include "support/write_faults.h"
#include "base/cp932.h"
#include "text/text_support.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::fileBytes;
using morva::test::FileSizeLimit;
using morva::test::TextBench;

TEST(IniSaveFaults, RecordingOnAFullDiskKeepsTheOldFile) {
    TextBench b;
    IniOps ini{b.in, b.ops};
    ini.iniPath = b.path(QStringLiteral("KEP.INI"));
    const QByteArray old = cp932::encode(QStringLiteral("; 自分のメモ\r\n[Main]\r\nOtCnt=40\r\n")).bytes;
    b.write(QStringLiteral("KEP.INI"), old);
    ASSERT_TRUE(ini.INILoad());
    {
        FileSizeLimit full(1024);   // the settings text is several times that
        ini.SetRc_Click();
    }
    EXPECT_EQ(fileBytes(ini.iniPath), old);
    EXPECT_EQ(b.lbl(Lbl2), "KEP.INI がない");
    // The settings are shown first, the report follows.
    const QStringList report = b.printed.filter(QStringLiteral("記録できない  ") + ini.iniPath);
    ASSERT_EQ(report.size(), 1) << b.printed.join(QChar('\n')).toStdString();
    EXPECT_TRUE(report[0].contains(QStringLiteral("ファイルの大きさの上限を超える"))) << report[0].toStdString();
    EXPECT_TRUE(b.printed.contains(QStringLiteral("ErrNmbr = 61")));
    // A file system fault of the record, reported as the procedure's fault.
    EXPECT_EQ(b.wb->ErrKind.toStdString(), "OnEr");
    EXPECT_EQ(b.wb->ErrProcRpt.toStdString(), "INIFSv");
    EXPECT_EQ(QDir(b.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("KEP.INI")});
}

TEST(IniSaveFaults, TheFirstStartsCopyIsWholeOrNone) {
    TextBench b;
    const QString shipped = b.write(QStringLiteral("shipped.ini"), QByteArray(4000, ';'));
    const QString config = b.path(QStringLiteral("config"));
    const QString ini = config + QStringLiteral("/KEP.INI");
    {
        FileSizeLimit full(1024);
        EXPECT_TRUE(prepareUserIni(config, ini, shipped));
    }
    EXPECT_FALSE(QFileInfo::exists(ini)) << QFileInfo(ini).size();
    EXPECT_EQ(QDir(config).entryList(QDir::Files | QDir::Hidden), QStringList{});
}
