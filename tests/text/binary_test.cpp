// Binary memories: files in and out, copies, clearing and the displays.
#include "lang/picture_memory.h"
#include "text/binary_memory.h"
#include "graphics/state_graph.h"
#include "support/runner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using morva::test::Runner;
using namespace morva;

namespace {

// Every test builds its own fixture, so no memory, label or file carries over to the next test.
// The order of the members matters: `g` is bound to a part of the workbench that `r` owns, so `r`
// has to come before it. `dir` comes first and is therefore destroyed last, after the runner that
// was using its folders.
struct Fixture {
    QTemporaryDir dir;
    Runner r;
    TextState& g = r.wb->tx;
    Fixture() {
        // The temporary folder is kept apart from the folder holding the tests' own files, so a
        // test can check that a display wrote nothing there.
        r.wb->set.TmpDr = dir.filePath(QStringLiteral("tmp"));
        r.wb->set.DtFDr = dir.path();
        QDir().mkpath(r.wb->set.TmpDr);
    }
    // Hands back the full path of the new file. The QFile closes when the function returns, so the
    // bytes are on disk before the caller loads them. The check is EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString file(const char* name, const QByteArray& bytes) {
        const QString p = dir.filePath(QString::fromUtf8(name));
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // The marker text keeps a file that cannot be opened apart from an empty one.
    QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    std::string lbl(LabelId id) const { return r.lbl(id); }
};

} // namespace

TEST(BinaryMemory, LoadSaveAndReplaceALongerFile) {
    Fixture f;
    // The length is given because the first byte is zero: without it the array would end there and
    // be empty.
    const QByteArray bytes("\x00\x01\xFF\r\n", 5);
    const QString src = f.file("a.dat", bytes);
    ASSERT_TRUE(bnry::loadFile(f.r.in, 2, src));
    const BinaryMemory& m = f.g.bnry[2];
    EXPECT_EQ(m.bytes, bytes);
    EXPECT_EQ(m.length, 5);
    EXPECT_EQ(m.flag, 1);
    EXPECT_EQ(m.name, src);
    EXPECT_EQ(f.lbl(Lbl2), "5[B]  " + src.toStdString());
    EXPECT_EQ(f.lbl(Lbl4), src.toStdString() + " (BnryM2)");
    EXPECT_EQ(binaryFolder(*f.r.wb), f.dir.path() + "/");

    // The old file has 100 bytes against the 5 to be saved, so any old tail left behind would show
    // in the comparison.
    const QString out = f.file("out.bin", QByteArray(100, 'x'));
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(bnry::saveFile(f.r.in, 2, out));
    EXPECT_EQ(f.read(out), bytes);   // exactly the memory's bytes
    // QFile::permissions() also reports what the current user may do. The mask keeps just the
    // owner, group and other bits, so the comparison shows whether the replaced file kept its
    // mode.
    const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(out) & mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(f.lbl(Lbl2), "[BnryM2] " + out.toStdString() + " に保存");
    // A successful save renames the memory from the file it was loaded from to the file it was
    // saved to.
    EXPECT_EQ(f.g.bnry[2].name, out);
}

TEST(BinaryMemory, FailuresLeaveMemoriesAndFiles) {
    Fixture f;
    EXPECT_FALSE(bnry::loadFile(f.r.in, 1, f.dir.filePath(QStringLiteral("none.dat"))));
    EXPECT_EQ(f.lbl(Lbl2), "ファイルが見つからない");
    EXPECT_EQ(f.g.bnry[1].flag, 0);
    // A missing file is told by the label and the return value alone; the run is not marked as
    // failed, unlike the refused save further down.
    EXPECT_FALSE(f.r.failed());

    EXPECT_FALSE(bnry::saveFile(f.r.in, 3, f.dir.filePath(QStringLiteral("x.bin"))));
    EXPECT_EQ(f.lbl(Lbl2), "BnryM3 にデータがない");
    EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("x.bin"))));

    // A target that cannot be replaced: reported, left as it was.
    f.g.bnry[0] = {QByteArray("new"), 3, 1, QString()};
    // The target is a folder with another folder inside it, so a file cannot simply take its
    // place.
    const QString dirTarget = f.dir.filePath(QStringLiteral("adir"));
    QDir().mkpath(dirTarget + QStringLiteral("/inside"));
    EXPECT_FALSE(bnry::saveFile(f.r.in, 0, dirTarget));
    EXPECT_TRUE(f.r.failed());
    EXPECT_TRUE(QDir(dirTarget + QStringLiteral("/inside")).exists());
    EXPECT_EQ(f.g.bnry[0].name, QString());
}

TEST(BinaryMemory, CopyAndClear) {
    Fixture f;
    // The values are bytes, length, flag and name. The length is stored beside the bytes and has
    // to be set to match them, here 4 for "keep".
    f.g.bnry[1] = {QByteArray("keep"), 4, 1, QStringLiteral("k.txt")};
    bnry::copyFromM0(f.r.in, 1);   // M0 empty: target untouched
    EXPECT_EQ(f.lbl(Lbl2), "BnryM0 にデータがない");
    EXPECT_EQ(f.g.bnry[1].bytes, QByteArray("keep"));

    f.g.bnry[0] = {QByteArray("abc"), 3, 1, QStringLiteral("/d/a.jpg")};
    bnry::copyFromM0(f.r.in, 3);
    EXPECT_EQ(f.g.bnry[3].bytes, QByteArray("abc"));
    EXPECT_EQ(f.g.bnry[3].length, 3);
    EXPECT_EQ(f.g.bnry[3].flag, 1);
    EXPECT_EQ(f.g.bnry[3].name, QStringLiteral("/d/a.jpg"));

    bnry::clear(f.r.in, 3);
    EXPECT_EQ(f.g.bnry[3].flag, 0);
    EXPECT_TRUE(f.g.bnry[3].name.isEmpty());
    EXPECT_EQ(f.g.bnry[0].flag, 1);

    // Memory 6 lies outside the 0 to 3 named in the label, yet it has to be emptied too, so the
    // loop goes through the whole array.
    f.g.bnry[6] = {QByteArray("w"), 1, 1, QStringLiteral("w")};
    bnry::clearAll(f.r.in);
    for (const BinaryMemory& m : f.g.bnry) {
        EXPECT_EQ(m.flag, 0);
        EXPECT_EQ(m.length, 0);
        EXPECT_TRUE(m.bytes.isEmpty());
    }
    EXPECT_EQ(f.lbl(Lbl2), "バイナリメモリ(BnryM0～3)を消去");
}

TEST(BinaryMemory, TheClearMenuWaitsForTheEndOfTheRun) {
    Fixture f;
    f.g.bnry[2] = {QByteArray("ab"), 2, 1, QStringLiteral("/d/b.bin")};
    f.r.host.edit(QStringLiteral("5, 6"));
    // The button is pressed directly because run() would resume the halt at once, and the test
    // needs the program standing at it.
    f.r.in.KepStVB_Click();
    ASSERT_EQ(f.r.wb->HLTON, Halt::VBCode);
    bnry::clearAllMenu(f.r.in);               // not allowed at a halt
    EXPECT_EQ(f.lbl(Lbl2), "プログラムの終了が必要");
    EXPECT_EQ(f.lbl(Lbl4), "プログラムの終了が必要");
    EXPECT_EQ(f.g.bnry[2].length, 2);
    f.r.in.KepStVB_Click();                   // the run ends
    ASSERT_LE(f.r.wb->PgON, 0);
    bnry::clearAllMenu(f.r.in);
    EXPECT_EQ(f.g.bnry[2].length, 0);
    EXPECT_FALSE(f.r.wb->BusySw);
    EXPECT_EQ(f.lbl(Lbl2), "バイナリメモリ(BnryM0～3)を消去");
}

TEST(BinaryMemory, DialogsCancelAndEmptyName) {
    Fixture f;
    // The host takes its file dialog answers from this queue: nullopt is a cancelled dialog, while
    // an empty string is a confirmed one without a name.
    f.r.host.fileAnswers.push_back(std::nullopt);
    bnry::openDialog(f.r.in, 0);
    // Cancelling leaves its own stop code, not the 10000 that failed() looks for.
    EXPECT_EQ(f.r.wb->ErrStop, 32755);
    EXPECT_FALSE(f.r.wb->BusySw);

    f.g.bnry[1] = {QByteArray("z"), 1, 1, QString()};
    f.r.host.fileAnswers.push_back(QString());
    bnry::saveDialog(f.r.in, 1);
    ASSERT_FALSE(f.r.host.dialogs.empty());
    EXPECT_EQ(f.r.host.dialogs.back().name, QStringLiteral("BnryM1.Bnr"));
    EXPECT_EQ(f.r.printed.value(0).toStdString(), " ファイル名がない");

    const QString path = f.file("b.dat", "bytes");
    f.r.host.fileAnswers.push_back(path);
    bnry::openDialog(f.r.in, 1);
    EXPECT_EQ(f.g.bnry[1].bytes, QByteArray("bytes"));
}

TEST(BinaryMemory, DisplayByKind) {
    Fixture f;
    const QString tmp = f.r.wb->set.TmpDr;
    struct Case { const char* name; int entered; std::string lbl2; const char* tempFile; };
    f.g.bnry[3] = {QByteArray("MZ"), 2, 1, QStringLiteral("/x/prog.exe")};
    // The entered number is not the index of the memory: 9 stands for memory 3.
    bnry::showEntered(f.r.in, QStringLiteral("9"));   // 9 shows BnryM3
    EXPECT_EQ(f.lbl(Lbl2), "処理できないファイルタイプ  /x/prog.exe");
    EXPECT_TRUE(QDir(tmp).isEmpty());

    // A known text in the label makes it visible that the next call leaves it alone.
    f.r.in.setLbl(Lbl2, QStringLiteral("before"));
    bnry::showEntered(f.r.in, QStringLiteral("4"));   // 4 does nothing
    EXPECT_EQ(f.lbl(Lbl2), "before");

    // The spelling of the extension counts: ".tXt" is refused here, while ".Txt" is shown below.
    f.g.bnry[2] = {QByteArray("x"), 1, 1, QStringLiteral("/x/a.tXt")};
    bnry::show(f.r.in, 2, false);
    EXPECT_EQ(f.lbl(Lbl2), "処理できないファイルタイプ  /x/a.tXt");

    f.g.bnry[1] = {QByteArray("line1\r\nline2"), 12, 1, QStringLiteral("/x/notes.Txt")};
    bnry::show(f.r.in, 1, false);
    EXPECT_EQ(f.read(tmp + QStringLiteral("/BnryTemp.TXT")), QByteArray("line1\r\nline2"));
    EXPECT_EQ(f.r.wb->rc.DtTxBox, QStringLiteral("line1\r\nline2"));
    EXPECT_EQ(f.r.wb->rc.DtTxName, tmp + QStringLiteral("/BnryTemp.TXT"));
    EXPECT_TRUE(f.r.host.dataBoxVisible());
    // Showing the text also leaves the temporary file's path in memory 4, with no bytes.
    EXPECT_EQ(f.g.bnry[4].name, tmp + QStringLiteral("/BnryTemp.TXT"));
    EXPECT_TRUE(f.g.bnry[4].bytes.isEmpty());

    f.g.bnry[0] = {QByteArray("ID3"), 3, 1, QStringLiteral("/x/song.mp3")};
    bnry::show(f.r.in, 0, false);
    EXPECT_EQ(f.lbl(Lbl2), "処理できないファイルタイプ");
    // The setting is split at the blank: "player" is the program, "--flag" its first argument, and
    // the temporary file is added last.
    f.r.wb->set.MdPyP = QStringLiteral("player --flag");
    bnry::show(f.r.in, 0, true);
    ASSERT_EQ(f.r.host.started.size(), 1u);
    EXPECT_EQ(f.r.host.started[0].program, QStringLiteral("player"));
    EXPECT_EQ(f.r.host.started[0].args,
              QStringList({QStringLiteral("--flag"), tmp + QStringLiteral("/BnryTemp.MP3")}));
    EXPECT_TRUE(f.r.host.minimized());

    // Built-in playback without a player: said so, nothing started.
    f.g.bnry[0].name = QStringLiteral("/x/s.WAV");
    bnry::show(f.r.in, 0, false);
    EXPECT_EQ(f.lbl(Lbl2), "メディア再生は使えない");
    EXPECT_EQ(f.r.host.started.size(), 1u);

    f.g.bnry[2].clear();
    bnry::show(f.r.in, 2, false);
    EXPECT_EQ(f.lbl(Lbl2), "BnryM2 にデータがない");
}
