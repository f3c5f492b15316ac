// The real window through start-up with a test KEP.INI and a command-line
// file, then its text menus and keys. All folders are below a scratch folder.
#include "app/fmain.h"
#include "base/color.h"
#include "lang/startup.h"
#include "base/cp932.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// A scratch folder with its own settings file. dir has to stay declared before paths, because
// members are initialised in that order and paths is built from dir.path(). The folder and all in
// it go when the Desk is destroyed, so it must outlive the window using it.
struct Desk {
    QTemporaryDir dir;
    AppPaths paths = AppPaths::under(dir.path());
    Desk(const QString& ini) {
        ensureDir(paths.configDir, true);
        // The settings text is stored as CP932 bytes, like the program text further down.
        write(paths.iniPath(), cp932::encode(ini).bytes);
    }
    // Creates missing parent folders first, which "prog dir" below relies on. The file is closed
    // when f goes out of scope, so a caller can open the returned path at once. An open that fails
    // is not reported here; it shows up in the later checks.
    QString write(const QString& p, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
};

// Gives UTF-8 text, which compares directly with the literals in this file and prints readably
// when a check fails.
std::string lbl(FMain& w, LabelId id) { return w.label(id)->text().toStdString(); }

} // namespace

TEST(FMainStartUp, SettingsCommandLineFileLabelsAndText) {
    // 200 lines of 13 characters and a last line: 2606 characters, three pages of 1000.
    Desk d(QStringLiteral("[Main]\r\nTxtEx=1000\r\nOtCnt=40\r\n[Window]\r\nTFnNm=IPAGothic\r\n"
                          "TFnSz=14\r\nTFClr=0000FF\r\n[File]\r\nFile0=0 /old/a.txt  T\r\n"));
    QString prog;
    // The number is padded to three digits so that each line has the same length: 11 characters
    // and CR LF make 13, and 200 × 13 + 6 for the last line is 2606.
    for (int i = 0; i < 200; ++i) prog += QStringLiteral("; 行 %1 の注釈\r\n").arg(i, 3, 10, QChar('0'));
    prog += QStringLiteral("1+2=\r\n");
    const QString file = d.write(d.dir.filePath(QStringLiteral("prog dir/pi.txt")), cp932::encode(prog).bytes);

    FMain w(d.paths);
    // The path contains a space and is followed by a layout suffix, so start-up has to separate
    // the two: Lbl2 below shows the path alone, Lbl3 the path with " 3#", and the layout becomes
    // 3.
    w.startUp(file + QStringLiteral(" 3#"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    const Workbench& s = w.state();
    EXPECT_EQ(s.ErrStop, 0) << s.TxtM[0].toStdString();
    EXPECT_EQ(s.set.OtCnt, 40);
    EXPECT_EQ(s.set.WndSt, 3);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    // Label fonts follow the screen's height in twips.
    QScreen* scr = w.screen();
    // Twips per pixel: an inch has 1440 twips, so at 96 dots per inch one pixel is 15 twips and a
    // screen 1080 pixels high measures 16200.
    const double tw = 1440.0 / scr->logicalDotsPerInchY();
    EXPECT_EQ(w.label(Lbl2)->font().pointSize(),
              labelMetrics(scr->geometry().height() * tw, scr->geometry().width() * tw).fontSize);
    // The file: shown page by page, named in Lbl2, first in the recent files.
    EXPECT_EQ(lbl(w, Lbl2), file.toStdString());
    EXPECT_EQ(lbl(w, Lbl3), (file + " 3#").toStdString());
    EXPECT_EQ(lbl(w, Lbl1), "0[字]  1[行]  1[列]  1/3[P]");
    // The state keeps the whole text with its CR LF line ends, while the box holds one page with
    // bare LF. That is why the box is checked by its start and an upper bound, not by equality.
    EXPECT_EQ(s.TFXAll, prog);
    EXPECT_TRUE(w.TFX()->toPlainText().startsWith(QStringLiteral("; 行 000 の注釈\n")));
    EXPECT_LE(w.TFX()->toPlainText().size(), 1000);
    ASSERT_EQ(s.tx.SprtFl.size(), 2u);
    EXPECT_EQ(s.tx.SprtFl[0], QStringLiteral("0 ") + file + QStringLiteral("  T"));
    // The opened file took place 0, so the entry that the settings listed as 0 moves down to 1.
    // The action names count from 1, which makes SprtFl2 the second entry.
    EXPECT_EQ(w.action("SprtFl2")->text(), QStringLiteral("1 /old/a.txt  T"));
    // The text boxes' look from [Window].
    EXPECT_EQ(w.TFX()->font().family(), QStringLiteral("IPAGothic"));
    // Colours in the settings are hex with blue first and red in the low byte: 0000FF is pure red,
    // not blue.
    EXPECT_EQ(w.TFX()->palette().color(QPalette::Text), QColor(0xFF, 0, 0));
    EXPECT_EQ(w.BxTxD()->font(), w.TFX()->font());

    // Alt+PgDn, Alt+End, Alt+Home: the page keys; Shift puts the caret at the page's end.
    w.TFX()->setFocus();
    QTest::keyClick(w.TFX(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_NE(lbl(w, Lbl1).find("2/3[P]"), std::string::npos) << lbl(w, Lbl1);
    QTest::keyClick(w.TFX(), Qt::Key_End, Qt::AltModifier | Qt::ShiftModifier);
    // The caret is at the very end: 2606 characters precede it, and the row is 202 because the
    // empty row after the final line break counts after 200 numbered lines and the sum. Characters
    // count from 0, rows and columns from 1.
    EXPECT_EQ(lbl(w, Lbl1), QStringLiteral("%1[字]  202[行]  1[列]  3/3[P]").arg(prog.size()).toStdString());
    QTest::keyClick(w.TFX(), Qt::Key_Home, Qt::AltModifier);
    EXPECT_EQ(lbl(w, Lbl1), "0[字]  1[行]  1[列]  1/3[P]");
    // Paging back and forth must leave the whole text as it was loaded.
    EXPECT_EQ(s.TFXAll, prog);

    // F11 runs the whole text, not just the page shown.
    QTest::keyClick(w.TFX(), Qt::Key_F11);
    EXPECT_EQ(s.TxtM[0].toStdString().find("ErPt"), std::string::npos);
    // rfind with start 0 matches at the beginning only, so this is a "starts with" test.
    EXPECT_EQ(lbl(w, Lbl3).rfind("PgEnd (VB)", 0), 0u) << lbl(w, Lbl3);
}

TEST(FMainStartUp, EntryBoxDataBoxAndOverwriteSave) {
    Desk d(QStringLiteral("[Main]\r\n"));
    const QString file = d.write(d.dir.filePath(QStringLiteral("a.txt")), QByteArray("1+1="));
    FMain w(d.paths);
    w.startUp(file);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.state().set.WndSt, 4);   // a text file without a layout

    // Ctrl+T asks for a memory number; TxtM0 holds the file.
    w.TFX()->setFocus();
    QTest::keyClick(w.TFX(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_TRUE(w.TInput()->isVisible());
    // The proposed number comes selected, so typing would replace it.
    EXPECT_EQ(w.TInput()->selectedText(), QStringLiteral("0"));
    w.TInput()->setText(QStringLiteral("0"));
    QTest::keyClick(w.TInput(), Qt::Key_Return);
    EXPECT_EQ(lbl(w, Lbl2), (file + "  ( TxtM0 )").toStdString());
    // Return shows the memory but leaves the entry box open; Escape is what closes it and clears
    // Lbl2.
    EXPECT_TRUE(w.TInput()->isVisible());
    QTest::keyClick(w.TInput(), Qt::Key_Escape);
    EXPECT_FALSE(w.TInput()->isVisible());
    EXPECT_EQ(lbl(w, Lbl2), "");

    // Alt+D shows the data box; records written into the data text appear there.
    QTest::keyClick(w.TFX(), Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(w.BxTxD()->isVisible());
    // Checks both directions: text set through the program reaches the box with CR LF turned into
    // LF, and a key typed in the box reaches the stored data text. The second check uses contains,
    // so it does not depend on where the caret stood.
    w.text().setData(QStringLiteral("x\r\ny"), QStringLiteral("d.txt"));
    EXPECT_EQ(w.BxTxD()->toPlainText(), QStringLiteral("x\ny"));
    QTest::keyClicks(w.BxTxD(), QStringLiteral("z"));
    EXPECT_TRUE(w.state().rc.DtTxBox.contains(QChar('z')));

    // An edit, then the overwrite save of the file shown.
    w.TFX()->setPlainText(QStringLiteral("2+2="));
    w.action("FlTxtSv")->trigger();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("2+2="));
    EXPECT_EQ(lbl(w, Lbl2), ("保存 " + file).toStdString());

    // Closing deletes the program's own temporary files.
    const QString tmp = tmpFolder(w.state().set.TmpDr, w.state().paths);
    d.write(tmp + QStringLiteral("/EdtrTemp.TXT"), "x");
    w.close();
    EXPECT_FALSE(QFile::exists(tmp + QStringLiteral("/EdtrTemp.TXT")));
}

TEST(FMainStartUp, MenuCaptionsOfTextsAndSettings) {
    // startUp is not called, so the captions and shortcuts checked here have to be in place once
    // the window is constructed.
    FMain w(AppPaths::under(QDir::tempPath() + QStringLiteral("/morva-captions")));
    struct C { const char* name; const char* caption; };
    // Captions must match exactly, including the & before the access key. In the entry with Alt+X
    // the key is part of the caption text itself.
    for (const C& c : std::vector<C>{
             {"FlTxtOpn", "テキストファイルを表示 [TxFDr]  (&O)"},
             {"TxtFlOpn", "テキストファイルを表示 [PrgDr]  (&O)"},
             {"TxtFlSv", "テキストの保存 (&S)"},
             {"FlTxtSvNm", "テキストを保存 (名前付) (&A)"},
             {"FlTxtSv", "テキストを保存 (上書き) (&S)"},
             {"MmryTxtShw", "テキストボックスにメモリ(0～3)を表示 (&T)"},
             {"MmryDTxtShw", "DtTxBx にメモリ(0～3)を表示 (&D)"},
             {"TxtMINITr", "テキストメモリ(TxtM0～3) 消去 (&T)"},
             {"TxtBxClrTr", "テキストボックスをクリア (&C)"},
             {"DtTxtExchngTxt", "テキスト交換 ( DtTxBx , TxtBx ) (&X)    Alt+X"},
             {"EDIT", "編集 ( Text Editor ) (&E)"},
             {"TxtFont", "フォント 種類、サイズ (&F)"},
             {"TxtFntColor", "フォントカラー (&C)"},
             {"TxtBkColor", "背景色 (&B)"},
             {"SetViewPctrBx", "現在の設定を表示(PctrBx) (&V)"},
             {"SetViewDtTxtBx", "現在の設定を表示(DtTxtBx) (&D)"},
             {"SetRc", "現在の設定をINIファイルに記録 (&R)"},
             {"INIF", "INIファイルの編集 (&I)"},
             {"INIFNew", "INIファイルで初期化 (&N)"},
             {"INIFEdNtpd", "外部エディター (&0)"},
             {"INIFEdTxBx", "テキストボックス (&1)"},
             {"PrvsFShw", "初期化ファイルのファイルリスト (&I)"},
             {"PrvsFDlt", "ファイルリストの削除 (&Z)"},
             {"FlEnd", "終了 (&X)"}}) {
        SCOPED_TRACE(c.name);
        QAction* a = w.action(c.name);
        // Stops the test before a missing action is dereferenced in the next check.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), c.caption);
    }
    EXPECT_EQ(w.action("FlTxtOpn")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.action("TxtFlSv")->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(w.action("TxtFlOpn")->shortcut(), QKeySequence(Qt::Key_F7));
    // For the numbered submenu items a sample is enough, and only their existence is checked, not
    // caption or key.
    for (const char* sub : {"TxtFM1Opn", "TxtFM3Opn", "TxtFM0Sv", "TxtFM3Sv", "TxtRc1", "TxtRc3",
                            "DtTxtAdd2", "TxtM0CpyM3"})
        EXPECT_NE(w.action(sub), nullptr) << sub;
}
