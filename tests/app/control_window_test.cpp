// Control commands against the real main window on the offscreen platform:
// the clipboard, the caret, hiding and showing, keystrokes.
#include "app/fmain.h"
#include "app/sendkeys_window.h"
#include "lang/sendkeys.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct CtlWindow {
    FMain w;
    CtlWindow() {
        w.state().set.EndCr = 0;   // the run's end leaves the caret where the program put it
        w.state().set.HltCr = 0;
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    // Replaces the former program and starts the new one with F11, so a test can run several
    // programs in one window and keep its memories between them.
    void run(const QString& program) {
        w.TFX()->setFocus();
        w.TFX()->setPlainText(program);
        QTest::keyClick(w.TFX(), Qt::Key_F11);
    }
};

} // namespace

TEST(ControlWindow, ClipboardAndTextMemories) {
    CtlWindow win;
    QGuiApplication::clipboard()->setText(QStringLiteral("from clip"));
    win.run(QStringLiteral("%M1C "));
    EXPECT_EQ(win.w.state().TxtM[1], QStringLiteral("from clip"));
    EXPECT_EQ(win.w.label(Lbl2)->text(), QStringLiteral("[クリップボード]  TxtM1 にコピー"));
    // Each step uses a text of its own, so a clipboard left over from the step before fails the
    // check.
    win.w.state().TxtM[2] = QStringLiteral("to clip");
    win.run(QStringLiteral("%CM2 "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("to clip"));
    win.w.state().rc.JMmry[4] = QStringLiteral("cell four");
    win.run(QStringLiteral("4 JCb "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("cell four"));
}

TEST(ControlWindow, CaretMoves) {
    CtlWindow win;
    win.run(QStringLiteral("3 %CJ ;abc\n2 %CG ;x"));
    // Line 2 starts after "3 %CJ ;abc" and its line break (one character in the widget).
    EXPECT_EQ(win.w.TFX()->textCursor().position(), 11);
    // The program counts characters from 1 and the widget's position from 0, hence 2 for character
    // 3.
    win.run(QStringLiteral("3 %CJ "));
    EXPECT_EQ(win.w.TFX()->textCursor().position(), 2);
}

TEST(ControlWindow, HiddenForAWhileThenShownAgain) {
    CtlWindow win;
    win.run(QStringLiteral("0 %V0 "));
    EXPECT_FALSE(win.w.isVisible());
    // qWaitFor keeps the event loop running, without which the timer that shows the window again
    // could not fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return win.w.isVisible(); }, 5000));

    // The larger number keeps the window hidden until V1 ends the wait early.
    win.run(QStringLiteral("50 %V0 "));
    EXPECT_FALSE(win.w.isVisible());
    // V1 is handed to CntrlExec directly, as TFX is hidden together with its window.
    win.w.state().rc.CntrlSX = QStringLiteral("V1");
    win.w.interp().CntrlExec();
    EXPECT_TRUE(win.w.isVisible());
    QTest::qWait(250);   // the stopped timer does not hide or show it again
    EXPECT_TRUE(win.w.isVisible());
}

TEST(ControlWindow, KeystrokesReachTheFocusedBox) {
    CtlWindow win;
    win.w.activateWindow();
    win.w.TFX()->setPlainText(QString());
    win.w.TFX()->setFocus();
    QString why;
    // The + shifts just the key after it, so only the c arrives as a capital.
    const auto strokes = parseKeys(QStringLiteral("ab+c{ENTER}"), &why);
    ASSERT_FALSE(strokes.empty()) << why.toStdString();
    // Skipped only after the parse, so that the parser is tested even where no window has the
    // focus.
    if (!QGuiApplication::focusWindow()) GTEST_SKIP() << "no focus window on this platform";
    ASSERT_TRUE(sendKeysToFocus(strokes, &why)) << why.toStdString();
    EXPECT_EQ(win.w.TFX()->toPlainText(), QStringLiteral("abC\n"));
}

TEST(ControlWindow, SendKeysCommandTypesIntoTheActiveBox) {
    CtlWindow win;
    win.w.activateWindow();
    win.w.state().set.SndKy = QStringLiteral("+ab");
    win.run(QStringLiteral("%SK "));
    if (!QGuiApplication::focusWindow()) GTEST_SKIP() << "no focus window on this platform";
    EXPECT_FALSE(win.w.state().ErrStop == 10000) << win.w.state().TxtM[0].toStdString();
    // The keys go into the box that holds the program itself, so the typed text is looked for
    // inside the whole.
    EXPECT_TRUE(win.w.TFX()->toPlainText().contains(QStringLiteral("Ab")))
        << win.w.TFX()->toPlainText().toStdString();
}

TEST(ControlWindow, KeysymsForTheTestExtension) {
    struct Case {
        const char* keys;
        unsigned long sym;
    };
    // Latin-1 characters are their own keysyms; あ is U+3042 and gives 0x01000000 + 0x3042 =
    // 0x01003042.
    const Case cases[] = {{"a", 'a'}, {"+a", 'A'}, {"~", 0xff0d}, {"{F4}", 0xffc1}, {"{LEFT}", 0xff51},
                          {"\xc3\xa9", 0xe9}, {"\xe3\x81\x82", 0x01003042}, {"{ADD}", 0xffab}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        QString why;
        const auto strokes = parseKeys(QString::fromUtf8(c.keys), &why);
        // Each entry must give exactly one stroke: the + of "+a" is part of the stroke for a and
        // does not count as its own.
        ASSERT_EQ(strokes.size(), 1u) << why.toStdString();
        EXPECT_EQ(keysymOf(strokes[0]), c.sym);
    }
}


TEST(ControlWindow, KeysAreRefusedWithoutATargetWindow) {
    // No window of the workbench is active on the offscreen platform here.
    QString why;
    // With a focus window the key would really be sent, and there would be no refusal to check.
    if (QGuiApplication::focusWindow()) GTEST_SKIP();
    EXPECT_FALSE(sendKeysToFocus(parseKeys(QStringLiteral("a"), nullptr), &why));
    EXPECT_FALSE(why.isEmpty());
}
