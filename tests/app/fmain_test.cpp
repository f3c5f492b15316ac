// The real main window on the offscreen platform: keys and menus drive the
// run exactly as a user's F11, Esc and Shift+Ctrl+Alt do.
#include "app/fmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Window {
    FMain w;
    QStringList printed;
    Window() {
        w.onPrintLine = [this](const QString& l) { printed << l; };
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    void type(const QString& program) {
        w.TFX()->setFocus();
        w.TFX()->setPlainText(program);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key(k), m);
    }
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
};

} // namespace

TEST(FMainWindow, F11RunsTheProgramTextAndShowsTheEndInLbl3) {
    Window win;
    win.type(QStringLiteral("1 2 3"));
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.printed, QStringList{QStringLiteral(" 3")});
    EXPECT_EQ(win.lbl(Lbl3).rfind("PgEnd (VB)  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_NE(win.lbl(Lbl3).find("s  DLL0  VB3"), std::string::npos) << win.lbl(Lbl3);
    // The picture box image shows the printed digit: some pixel differs from the background.
    const QImage& img = win.w.state().pic.image();
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    bool drawn = false;
    for (int y = 0; y < img.height() / 4 && !drawn; ++y)
        for (int x = 0; x < img.width() / 2 && !drawn; ++x) drawn = img.pixel(x, y) != bg;
    EXPECT_TRUE(drawn);
}

TEST(FMainWindow, ErrorReportMovesTheCaretBeforeTheFault) {
    Window win;
    win.type(QStringLiteral("1\n2k"));
    win.key(Qt::Key_F11);
    ASSERT_EQ(win.printed.size(), 2);
    EXPECT_EQ(win.printed[1].toStdString(), "ErPt=5  [EXE]");
    // Position 5 counts the line break as CR LF; the widget's caret stands before "k".
    EXPECT_EQ(win.w.TFX()->textCursor().position(), 3);
    EXPECT_EQ(win.w.caret(), 4);
}

TEST(FMainWindow, EscDuringALongRunHaltsAndF11Resumes) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    // The timer fires at the run's first yield, as a key press would arrive.
    QTimer::singleShot(0, &win.w, [&] { win.key(Qt::Key_Escape); });
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().HLTON, Halt::FrmKey);
    EXPECT_EQ(win.w.state().PgON, 1);
    // The first yield comes after command 10001, the "7" at position 20001.
    EXPECT_EQ(win.lbl(Lbl3).rfind("HLT 20001  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_NE(win.lbl(Lbl3).find("s  DLL0  VB10001"), std::string::npos) << win.lbl(Lbl3);
    EXPECT_EQ(win.lbl(Lbl2), "7  7  再開 ⇒ F11, F12");
    EXPECT_TRUE(win.printed.isEmpty());

    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_EQ(win.printed, QStringList{QStringLiteral(" 7")});
    EXPECT_NE(win.lbl(Lbl3).find("VB30000"), std::string::npos) << win.lbl(Lbl3);
}

TEST(FMainWindow, ShiftCtrlAltStopsTheRunAsProgramOff) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    QTimer::singleShot(0, &win.w, [&] {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt,
                        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    });
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_EQ(win.lbl(Lbl2), "Program Off");
    EXPECT_EQ(win.lbl(Lbl3).rfind("PgOFF (VB)  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_TRUE(win.printed.isEmpty());
}

TEST(FMainWindow, HardAbortReportsTheStop) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    QTimer::singleShot(0, &win.w, [&] { win.key(Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier); });
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().ErrStop, 10000);
    ASSERT_FALSE(win.printed.isEmpty());
    EXPECT_EQ(win.printed[0].toStdString(), "MORVA.EXEの処理中止");
}

TEST(FMainWindow, MenuOptionsShowTheirTextsAndCtrlSToggles) {
    Window win;
    win.w.action("PgCrsrStON")->trigger();
    EXPECT_EQ(win.lbl(Lbl2), "カーソル位置 からスタート");
    EXPECT_EQ(win.lbl(LPgMssg), "CrsSt");
    win.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(win.w.state().set.PgStP, 0);
    EXPECT_EQ(win.lbl(Lbl2), "テキストの最前 からスタート");
    EXPECT_EQ(win.lbl(LPgMssg), "");
    EXPECT_TRUE(win.w.action("PgCrsrStOFF")->isChecked());

    EXPECT_EQ(win.w.action("KepStVB")->text().toStdString(), "計算スタート   [VB] (&V)");
    EXPECT_EQ(win.w.action("KepStDll")->text().toStdString(), "計算スタート  [DLL] (&D)");
}

TEST(FMainWindow, KepRcCopiesXToTheClipboard) {
    Window win;
    win.w.action("KepClpBRc")->trigger();
    win.type(QStringLiteral("2.5"));
    win.key(Qt::Key_F11);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2.5");
}

TEST(FMainWindow, JapaneseFontsAreInstalled) {
    // Without one, Japanese texts render as empty boxes with no error.
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAMincho")));
}

TEST(FMainWindow, ProgramInitialisationClearsMemories) {
    Window win;
    win.type(QStringLiteral("7n3 5m2"));
    win.key(Qt::Key_F11);
    ASSERT_EQ(win.w.state().NMmry[3], 7);
    win.w.action("PrgrmINI")->trigger();
    EXPECT_EQ(win.w.state().NMmry[3], 0);
    EXPECT_EQ(win.w.state().MMmry[2], 0);
    EXPECT_EQ(win.lbl(Lbl2), "プログラムを初期化");
}

TEST(FMainWindow, AfterARunTheShownCoordinateBoxKeepsTheFocus) {
    Window win;
    win.type(QStringLiteral("5"));
    win.w.action("GrfXYSet")->trigger();
    QLineEdit* txyz1 = win.w.findChild<QLineEdit*>(QStringLiteral("TXYZ1"));
    ASSERT_NE(txyz1, nullptr);
    ASSERT_TRUE(txyz1->isVisible());
    win.w.TFX()->setFocus();
    win.w.action("KepStVB")->trigger();
    EXPECT_TRUE(txyz1->hasFocus());
}
