// Start-up with a settings file and a command line, and shut-down.
#include "lang/iniops.h"
#include "lang/startup.h"
#include "base/cp932.h"
#include "base/filename.h"
#include "text/text_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

namespace {

// A machine where KEP.INI already lives in the user's config folder.
struct Start : TextBench {
    IniOps ini{in, ops};
    Start(const char* iniText = "[Main]\r\n") {
        ensureDir(wb->paths.configDir, true);
        ini.iniPath = wb->paths.iniPath();
        QFile f(ini.iniPath);
        f.open(QIODevice::WriteOnly);
        f.write(cp932::encode(QString::fromUtf8(iniText)).bytes);
    }
    QString program(const char* name = "pi.txt") {
        return write(QLatin1String(name), QByteArray("1+2= ; sum\r\n"));
    }
    void load(const QString& commandLine) { FMain_Load(in, ops, ini, commandLine); }
};

} // namespace

TEST(StartUp, LabelSizesFollowTheScreenInTwips) {
    struct Case { double h, w; int font; double lblH, lblW; };
    for (const Case& c : std::vector<Case>{{10000, 14000, 9, 200, 280},
                                           {12000, 16000, 10, 216, 288},
                                           {16000, 19000, 11, 248, 294.5}}) {
        SCOPED_TRACE(c.h);
        const LabelMetrics m = labelMetrics(c.h, c.w);
        EXPECT_EQ(m.fontSize, c.font);
        EXPECT_DOUBLE_EQ(m.heightTw, c.lblH);
        EXPECT_DOUBLE_EQ(m.widthTw, c.lblW);
    }
}

TEST(StartUp, CommandLineFileLayoutsAndTheStartMark) {
    struct Case {
        const char* suffix;   // after the file name
        int layout;
        bool startPending;
    };
    for (const Case& c : std::vector<Case>{{"", 4, false}, {"*", 0, true}, {" 3#", 3, false},
                                           {" *2#", 2, true}}) {
        SCOPED_TRACE(c.suffix);
        Start s("[Window]\r\nWndSt=5\r\n");
        const QString file = s.program();
        s.load(QStringLiteral("\"") + file + QString::fromUtf8(c.suffix) + QStringLiteral("\""));
        EXPECT_FALSE(s.failed()) << s.printed.join(QChar('|')).toStdString();
        EXPECT_EQ(s.wb->set.WndSt, c.layout);
        // The file's value stays the initial one unless the layout is outside 1..5.
        EXPECT_EQ(s.wb->setI.WndSt, c.layout >= 1 ? 5 : 0);
        EXPECT_EQ(s.host.layouts, std::vector<int>{c.layout});
        EXPECT_EQ(s.wb->tx.TFXFilePath, file);
        EXPECT_EQ(s.host.tfxText(), QStringLiteral("1+2= ; sum\r\n"));
        EXPECT_EQ(s.wb->KEPFLoadSt, c.startPending ? 2 : 0);
        EXPECT_EQ(s.wb->tx.dirF5, splitPath(file).folder);
        EXPECT_TRUE(s.printed.isEmpty());

        // The start mark starts the engine run when the text box gets the focus, once.
        s.in.clearLbl(Lbl3);
        TFX_GotFocus(s.in);
        EXPECT_EQ(s.wb->KEPFLoadSt, 0);
        EXPECT_EQ(!s.printed.isEmpty() || !s.wb->lbl[Lbl3].isEmpty(), c.startPending);
        s.printed.clear();
        TFX_GotFocus(s.in);
        EXPECT_TRUE(s.printed.isEmpty());
    }
}

TEST(StartUp, QuotedNamesWithBlanksAndMissingFiles) {
    Start s;
    const QString file = s.program("my file.txt");
    s.load(QStringLiteral("  \"") + file + QStringLiteral("\"  "));
    EXPECT_EQ(s.wb->tx.TFXFilePath, file);

    Start m;
    m.load(m.path(QStringLiteral("gone.txt")));
    EXPECT_EQ(m.lbl(Lbl2), "ファイルが見つからない");
    EXPECT_FALSE(m.failed());
    EXPECT_EQ(m.host.layouts, std::vector<int>{4});

    // No file: no layout from it, a value outside 1..5 becomes 0 for both.
    Start n("[Window]\r\nWndSt=9\r\n");
    n.load(QString());
    EXPECT_EQ(n.wb->set.WndSt, 0);
    EXPECT_EQ(n.wb->setI.WndSt, 0);
}

TEST(StartUp, ANameWithoutExtensionLoadsNothingAndStartsNoPlayer) {
    struct Case { const char* name; int layout; };
    for (const Case& c : std::vector<Case>{{"myprog", 0}, {"sub.d/myprog", 0}, {"myprog 3#", 3},
                                           {"myprog*", 0}}) {
        SCOPED_TRACE(c.name);
        Start s;
        s.write(QStringLiteral("myprog"), QByteArray("1+2="));
        s.load(s.path(QString::fromUtf8(c.name)));
        EXPECT_FALSE(s.failed()) << s.printed.join(QChar('|')).toStdString();
        EXPECT_TRUE(s.host.started.empty());
        EXPECT_EQ(s.host.layouts, std::vector<int>{c.layout});
        EXPECT_TRUE(s.wb->tx.TFXFilePath.isEmpty());
        EXPECT_EQ(s.wb->KEPFLoadSt, 0);
    }
    // A media file still starts the player, in layout 0 for sound.
    Start m;
    const QString wav = m.write(QStringLiteral("a.wav"), QByteArray("RIFF"));
    m.load(wav);
    ASSERT_EQ(m.host.started.size(), 1u);
    EXPECT_EQ(m.host.started[0].args.back(), wav);
    EXPECT_EQ(m.host.layouts, std::vector<int>{0});
}

TEST(StartUp, ASettingsReportStopsStartUp) {
    Start s("[Main]\r\nFoo=1\r\n");
    const QString file = s.program();
    s.load(file);
    EXPECT_TRUE(s.failed());
    EXPECT_EQ(s.printed.value(0).toStdString(), " KEP.INI  Foo");
    EXPECT_TRUE(s.wb->tx.TFXFilePath.isEmpty());   // the file was not loaded
    EXPECT_TRUE(s.host.layouts.empty());
}

TEST(StartUp, ABadTemporaryFolderGoesBackToTheDefault) {
    Start s;
    const QString plain = s.write(QStringLiteral("plain"), QByteArray("x"));
    QFile f(s.ini.iniPath);
    f.open(QIODevice::WriteOnly);
    f.write((QStringLiteral("[Main]\r\nTmpDr=") + plain + QStringLiteral("/tmp\r\n")).toUtf8());
    f.close();
    s.load(QString());
    EXPECT_EQ(s.printed.value(0).toStdString(), " TmpDr のパスが正しくないので規定値に変更");
    EXPECT_EQ(s.wb->set.TmpDr, s.wb->paths.tmpDir);
    EXPECT_TRUE(QFileInfo(s.wb->paths.tmpDir).isDir());
    EXPECT_EQ(QFileInfo(s.wb->paths.tmpDir).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

TEST(StartUp, TheFirstStartCopiesTheShippedSettings) {
    TextBench b;
    b.wb->paths.shippedIni = b.write(QStringLiteral("shipped.ini"), QByteArray("[Main]\r\nOtCnt=33\r\n"));
    IniOps ini{b.in, b.ops};
    ini.iniPath = b.wb->paths.iniPath();
    FMain_Load(b.in, b.ops, ini, QString());
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(b.wb->set.OtCnt, 33);
    EXPECT_EQ(QFileInfo(ini.iniPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // Later the user's own file counts, even when it went missing.
    QFile::remove(ini.iniPath);
    FMain_Load(b.in, b.ops, ini, QString());
    EXPECT_TRUE(b.failed());
    EXPECT_EQ(b.printed.value(0).toStdString(), " パスが正しくない");
}

TEST(ShutDown, DeletesOnlyTheProgramsOwnTemporaryFiles) {
    Start s;
    s.load(QString());
    const QDir tmp(s.ini.tmpFolder());
    const QStringList own{QStringLiteral("EdtrTemp.TXT"), QStringLiteral("BnryTemp.WAV"),
                          QStringLiteral("Pctr1Temp0.BMP")};
    const QStringList users{QStringLiteral("MyTemp.txt"), QStringLiteral("Temperature.csv"),
                            QStringLiteral("Tmp.TXT")};
    for (const QString& n : own + users) {
        QFile f(tmp.filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    s.ini.SetTmpCh(QStringLiteral("SetTmpCh"));     // the folder test leaves Tmp.TXT alone
    FMain_Unload(s.in, s.ini);
    for (const QString& n : own) EXPECT_FALSE(tmp.exists(n)) << n.toStdString();
    for (const QString& n : users) EXPECT_TRUE(tmp.exists(n)) << n.toStdString();
}
