// Start-up with a settings file and a command line, and shut-down.
#include "lang/iniops.h"
#include "lang/startup.h"
#include "base/cp932.h"
#include "base/filename.h"
#include "text/text_support.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace morva;
using morva::test::TextBench;

namespace {

// A machine where KEP.INI already lives in the user's config folder.
struct Start : TextBench {
    IniOps ini{in, ops};
    // Only writes the file; start-up runs when a test calls load(), so a test can still change
    // files or paths in between. The folder has to exist first, since opening a QFile does not
    // create it. The QFile closes at the end of the constructor, which puts the text on disk
    // before load() can read it.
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

// The three rows take one share of both screen sides: 2 % at 10000 x 14000 (200 and 280), 1.8 % at
// 12000 x 16000 (216 and 288) and 1.55 % at 16000 x 19000 (248 and 294.5). The share falls as the
// font size goes from 9 to 11.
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

// Covers the four forms of the suffix: without one the layout is 4, a lone "*" gives 0, a digit
// gives itself, and " *2#" gives layout 2 together with the start mark.
TEST(StartUp, CommandLineFileLayoutsAndTheStartMark) {
    struct Case {
        const char* suffix;   // after the file name
        int layout;
        bool startPending;
    };
    for (const Case& c : std::vector<Case>{{"", 4, false}, {"*", 0, true}, {" 3#", 3, false},
                                           {" *2#", 2, true}}) {
        SCOPED_TRACE(c.suffix);
        // The file asks for layout 5, which no case expects, so a layout taken from the file
        // instead of the command line would show up.
        Start s("[Window]\r\nWndSt=5\r\n");
        const QString file = s.program();
        // The suffix stands inside the quotes, right after the file name, so it has to be split
        // off before the name can be used as a path.
        s.load(QStringLiteral("\"") + file + QString::fromUtf8(c.suffix) + QStringLiteral("\""));
        EXPECT_FALSE(s.failed()) << s.printed.join(QChar('|')).toStdString();
        EXPECT_EQ(s.wb->set.WndSt, c.layout);
        // The file's value stays the initial one unless the layout is outside 1..5.
        EXPECT_EQ(s.wb->setI.WndSt, c.layout >= 1 ? 5 : 0);
        EXPECT_EQ(s.host.layouts, std::vector<int>{c.layout});
        EXPECT_EQ(s.wb->tx.TFXFilePath, file);
        EXPECT_EQ(s.host.tfxText(), QStringLiteral("1+2= ; sum\r\n"));
        // 2 means a start is waiting for the focus, 0 that there is none. The focus handler below
        // must bring it back to 0 in both cases.
        EXPECT_EQ(s.wb->KEPFLoadSt, c.startPending ? 2 : 0);
        EXPECT_EQ(s.wb->tx.dirF5, splitPath(file).folder);
        EXPECT_TRUE(s.printed.isEmpty());

        // The start mark starts the engine run when the text box gets the focus, once.
        s.in.clearLbl(Lbl3);
        TFX_GotFocus(s.in);
        EXPECT_EQ(s.wb->KEPFLoadSt, 0);
        // A run may leave its trace in the printed lines or in Lbl3, so either counts as started.
        // Without the start mark both must stay empty.
        EXPECT_EQ(!s.printed.isEmpty() || !s.wb->lbl[Lbl3].isEmpty(), c.startPending);
        s.printed.clear();
        // With KEPFLoadSt back at 0 a second focus event must not run the text again; the printed
        // lines were cleared so that a repeat would be seen.
        TFX_GotFocus(s.in);
        EXPECT_TRUE(s.printed.isEmpty());
    }
}

TEST(StartUp, QuotedNamesWithBlanksAndMissingFiles) {
    Start s;
    const QString file = s.program("my file.txt");
    // Blanks outside the quotes are dropped while the one inside the name is kept, so the stored
    // path must equal the file's path exactly.
    s.load(QStringLiteral("  \"") + file + QStringLiteral("\"  "));
    EXPECT_EQ(s.wb->tx.TFXFilePath, file);

    Start m;
    // A missing file is told in Lbl2 but does not count as an error: start-up goes on and sets
    // layout 4, as for an existing text file without a suffix.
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
        // The file exists, so a start-up that loads nothing is not explained by a missing file. In
        // "sub.d/myprog" the only dot belongs to the folder, which must not be taken for an
        // extension of the name.
        s.write(QStringLiteral("myprog"), QByteArray("1+2="));
        s.load(s.path(QString::fromUtf8(c.name)));
        EXPECT_FALSE(s.failed()) << s.printed.join(QChar('|')).toStdString();
        EXPECT_TRUE(s.host.started.empty());
        // Without a digit the layout is 0 here, not the 4 a text file gets; a digit such as " 3#"
        // still counts although nothing is loaded.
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

// Foo is not a known key, so loading the settings fails. Start-up must end there: the report names
// the key, and neither the file from the command line nor a layout is applied.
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
    // A plain file takes the place of a folder, so "plain/tmp" can never be created and the TmpDr
    // setting has to be given up.
    const QString plain = s.write(QStringLiteral("plain"), QByteArray("x"));
    QFile f(s.ini.iniPath);
    f.open(QIODevice::WriteOnly);
    f.write((QStringLiteral("[Main]\r\nTmpDr=") + plain + QStringLiteral("/tmp\r\n")).toUtf8());
    f.close();
    s.load(QString());
    EXPECT_EQ(s.printed.value(0).toStdString(), " TmpDr のパスが正しくないので規定値に変更");
    // Unlike a refused default folder, a bad path in the settings changes the setting itself; the
    // default folder is then created, closed to reading by group and others.
    EXPECT_EQ(s.wb->set.TmpDr, s.wb->paths.tmpDir);
    EXPECT_TRUE(QFileInfo(s.wb->paths.tmpDir).isDir());
    EXPECT_EQ(QFileInfo(s.wb->paths.tmpDir).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

namespace {

// Mode bits as lstat sees them (the sticky bit included); -1 when missing.
int modeOf(const QString& path) {
    struct stat st {};
    // lstat does not follow a link, so for a planted link this gives the mode of the link itself
    // and not that of the folder it points to.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// The mode is set by chmod after the folder is made, because the umask would take bits away from a
// mode given at creation; 0777 and 01777 are needed exactly.
void makeDir(const QString& path, mode_t mode) {
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), mode);
}

} // namespace

// Puts a link, an open folder, a plain file or a folder of another owner where the program expects
// its cache or tmp folder, then runs a whole session. The load must report the refused path with
// its reason and work in a new folder of mode 0700. Afterwards the planted object must have its
// old mode and the shared folder must still hold its files.
TEST(StartUp, APlantedTemporaryFolderIsNeitherUsedNorChanged) {
    // cache = $XDG_CACHE_HOME/morva, tmp = cache/tmp; shared stands for a
    // folder of all users (mode 1777) that holds names the program uses.
    using Plant = std::function<void(const QString& cache, const QString& tmp, const QString& shared)>;
    struct Case {
        const char* what;
        Plant plant;
        bool cacheRefused;    // else tmp is
        const char* reason;
        bool needsRoot;       // another owner can be made only by root
    };
    // The ASSERT inside only leaves the lambda, not the test. The first argument is the target,
    // the second the place where the link appears.
    const auto link = [](const QString& to, const QString& at) { ASSERT_TRUE(QFile::link(to, at)); };
    const std::vector<Case> cases{
        {"tmp links to a shared folder",
         [&](const QString& cache, const QString& tmp, const QString& shared) {
             // The cache folder is made private and proper, so that tmp alone gives a reason for
             // the refusal.
             makeDir(cache, 0700);
             link(shared, tmp);
         },
         false, "シンボリックリンク", false},
        {"the cache folder links to a shared folder",
         [&](const QString& cache, const QString&, const QString& shared) {
             // Only the parent of the cache folder is made: the link has to take the name of the
             // cache folder itself, and QFile::link fails if something already has that name.
             QDir().mkpath(QFileInfo(cache).absolutePath());
             link(shared, cache);
         },
         true, "シンボリックリンク", false},
        {"tmp is open to everyone's writing",
         [](const QString& cache, const QString& tmp, const QString&) {
             makeDir(cache, 0700);
             makeDir(tmp, 0777);
         },
         false, "他のユーザーも書き込める", false},
        {"tmp is a file",
         [](const QString& cache, const QString& tmp, const QString&) {
             makeDir(cache, 0700);
             QFile f(tmp);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         },
         false, "フォルダーでない", false},
        {"tmp belongs to another user",
         [](const QString& cache, const QString& tmp, const QString&) {
             makeDir(cache, 0700);
             makeDir(tmp, 0700);
             ASSERT_EQ(::chown(QFile::encodeName(tmp).constData(), 65534, 65534), 0);
         },
         false, "他のユーザーの所有", true},
        {"the cache folder belongs to another user",
         [](const QString& cache, const QString&, const QString&) {
             makeDir(cache, 0700);
             ASSERT_EQ(::chown(QFile::encodeName(cache).constData(), 65534, 65534), 0);
         },
         true, "他のユーザーの所有", true},
    };
    const QStringList own{QStringLiteral("EdtrTemp.TXT"), QStringLiteral("BnryTemp.WAV")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // chown to another owner needs root, and for root the owner 65534 is a different user. Run
        // by an ordinary user, these two cases are skipped and the others still count.
        if (c.needsRoot && ::geteuid() != 0) continue;   // not to be simulated without root
        Start s;
        const QString tmp = s.wb->paths.tmpDir;
        const QString cache = QFileInfo(tmp).absolutePath();
        const QString shared = s.path(QStringLiteral("shared"));
        makeDir(shared, 01777);
        // The shared folder also gets a file called "tmp": when the cache folder is a link to it,
        // cache/tmp leads to that file.
        for (const QString& n : own + QStringList{QStringLiteral("tmp")}) {
            QFile f(shared + QChar('/') + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        c.plant(cache, tmp, shared);
        // Taken before the load, so that the check after the unload can tell whether start-up
        // changed the mode of the refused object.
        const int plantedMode = modeOf(c.cacheRefused ? cache : tmp);

        s.load(QString());
        const QString refused = c.cacheRefused ? cache : tmp;
        // rfind with position 0 asks whether the line begins with this text; the name of the
        // replacement folder follows the arrow and is not known beforehand.
        EXPECT_EQ(s.printed.value(0).toStdString().rfind(
                      " 一時フォルダーを使わない  " + refused.toStdString() + " (" + c.reason + ")  ⇒  ", 0),
                  0u)
            << s.printed.join(QChar('|')).toStdString();
        // A fresh private folder serves this session, never one below the refused one.
        const QString used = s.ini.tmpFolder();
        EXPECT_NE(used, refused);
        EXPECT_FALSE(used.startsWith(refused + QChar('/')));
        EXPECT_FALSE(used.startsWith(shared + QChar('/')));
        EXPECT_EQ(modeOf(used), 0700);
        EXPECT_TRUE(QFileInfo(used).isDir());
        EXPECT_TRUE(s.printed.value(0).contains(used));
        EXPECT_EQ(s.wb->set.TmpDr, tmp);   // the setting itself is unchanged
        // Said once, not at every test of the folder.
        s.printed.clear();
        EXPECT_TRUE(s.ini.checkTmpOrReset(QStringLiteral("INIFNew_Click")));
        EXPECT_TRUE(s.printed.isEmpty());

        // The session folder gets files under the program's own names, so the unload has to delete
        // them before it can remove the folder. Files of the same names lie in the shared folder
        // and must survive.
        for (const QString& n : own) {
            QFile f(used + QChar('/') + n);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        FMain_Unload(s.in, s.ini);
        EXPECT_FALSE(QFileInfo::exists(used));   // emptied and removed
        EXPECT_EQ(modeOf(shared), 01777);
        EXPECT_EQ(modeOf(c.cacheRefused ? cache : tmp), plantedMode);
        for (const QString& n : own) EXPECT_TRUE(QFileInfo::exists(shared + QChar('/') + n)) << n.toStdString();
    }
}

// Folders that others may read but not write are accepted and tightened to 0700, without a
// message; a tmp of mode 0777 is refused instead, as the test before shows. A mode of 0 means the
// folder is not made beforehand, so start-up has to create it.
TEST(StartUp, ThePrivateFoldersAreClosedToOthers) {
    struct Case { mode_t cache, tmp; };
    for (const Case& c : std::vector<Case>{{0, 0}, {0755, 0}, {0755, 0755}, {0700, 0750}}) {
        SCOPED_TRACE((QString::number(c.cache, 8) + QChar(' ') + QString::number(c.tmp, 8)).toStdString());
        Start s;
        const QString tmp = s.wb->paths.tmpDir;
        const QString cache = QFileInfo(tmp).absolutePath();
        if (c.cache) makeDir(cache, c.cache);
        if (c.tmp) makeDir(tmp, c.tmp);
        s.load(QString());
        EXPECT_TRUE(s.printed.isEmpty()) << s.printed.join(QChar('|')).toStdString();
        // The default folder itself must be in use, not a replacement made for the session.
        EXPECT_EQ(s.ini.tmpFolder(), tmp);
        EXPECT_EQ(modeOf(cache), 0700);
        EXPECT_EQ(modeOf(tmp), 0700);
    }
}

TEST(StartUp, TheFirstStartCopiesTheShippedSettings) {
    // A plain TextBench is used because Start would already write a KEP.INI, and then there would
    // be no first start to copy for.
    TextBench b;
    b.wb->paths.shippedIni = b.write(QStringLiteral("shipped.ini"), QByteArray("[Main]\r\nOtCnt=33\r\n"));
    IniOps ini{b.in, b.ops};
    ini.iniPath = b.wb->paths.iniPath();
    FMain_Load(b.in, b.ops, ini, QString());
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(b.wb->set.OtCnt, 33);
    // The copy must be closed to group and others, whatever the mode of the shipped file.
    EXPECT_EQ(QFileInfo(ini.iniPath).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // The settings folder may be the data folder too.
    {
        TextBench one;
        one.wb->paths.shippedIni = one.write(QStringLiteral("shipped.ini"), QByteArray("[Main]\r\nOtCnt=34\r\n"));
        one.wb->paths.dataDir = one.wb->paths.configDir;
        IniOps oneIni{one.in, one.ops};
        oneIni.iniPath = one.wb->paths.iniPath();
        FMain_Load(one.in, one.ops, oneIni, QString());
        EXPECT_FALSE(one.failed()) << one.printed.join(QChar('|')).toStdString();
        EXPECT_EQ(one.wb->set.OtCnt, 34);
    }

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
    // These names come close to the program's own: one ends in "Temp.txt", one begins with "Temp",
    // and one is the name the folder test works with. Deleting by a loose pattern would take them
    // along.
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

// The main window's activation goes back to the tool window last in use:
// shows it again when the user left it open, and names its key in Lbl2.
TEST(Activate, GoesBackToTheToolWindowLastInUse) {
    using T = ToolWindow;
    struct Case {
        T last;
        bool dbInUse, dbOpen, printInUse, printOpen, searchOpen;
        std::vector<T> shownAgain;
        const char* lbl2;
    };
    const char* db = "データベースウィンドウ  ⇒  F2  or  Ctrl + F2";
    const char* pr = "印刷ウィンドウ  ⇒  F2  or  Alt + F2";
    const char* sr = "検索ウィンドウ  ⇒  F2  or  Shift + F2";
    // A database or print window in use is named in Lbl2 even when the user closed it, but shown
    // again only if it was left open. The search window is named while open and never shown again
    // by this call. With no last tool nothing happens, even if the other windows are open.
    const Case cases[] = {
        {T::None, true, true, true, true, true, {}, ""},
        {T::Database, true, true, true, true, true, {T::Database}, db},
        {T::Database, true, false, false, false, false, {}, db},          // closed by the user
        {T::Database, false, false, false, false, false, {}, ""},
        {T::Print, true, true, true, true, false, {T::Print}, pr},
        {T::Print, false, false, true, false, false, {}, pr},
        {T::Print, false, false, false, false, false, {}, ""},
        {T::Search, true, true, true, true, true, {}, sr},
        {T::Search, true, true, false, false, false, {}, ""},             // search window closed
    };
    for (const Case& c : cases) {
        // The rows have no name, so the distance from the start of the array serves as the row
        // number in a failure message.
        SCOPED_TRACE(int(&c - cases));
        TextBench b;
        b.wb->tx.lastTool = c.last;
        b.wb->tx.dbWindowInUse = c.dbInUse;
        b.wb->tx.dbWindowVsbl = c.dbOpen;
        b.wb->tx.printWindowInUse = c.printInUse;
        b.wb->pr.FPrntVsbl = c.printOpen;
        // Both flags get the same value, so a search window that is loaded but hidden is not among
        // the cases.
        b.wb->sr.loaded = b.wb->sr.visible = c.searchOpen;
        FMain_Activate(b.in);
        EXPECT_EQ(b.host.toolWindowsShownAgain, c.shownAgain);
        EXPECT_EQ(b.lbl(Lbl2), c.lbl2);
    }
}
