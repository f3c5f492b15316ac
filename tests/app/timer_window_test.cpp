// The timers in the window: real interval timers, the timer labels, their
// tooltips and Ctrl+click, and Alt+Shift+Z.
#include "app/fmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// Runs programs in a real, shown FMain with live timers. Each test builds its own Window; run()
// puts a program into the text box and presses F11, and the outcome is read back from the labels,
// the window's state and the lines that the print callback gathers in printed.
struct Window {
    FMain w;
    QStringList printed;
    Window() {
        w.onPrintLine = [this](const QString& l) { printed << l; };
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    void run(const QString& program) {
        w.TFX()->setFocus();
        w.TFX()->setPlainText(program);
        QTest::keyClick(w.TFX(), Qt::Key_F11);
    }
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
    void click(LabelId id, Qt::KeyboardModifiers m) { QTest::mouseClick(w.label(id), Qt::LeftButton, m); }
};

} // namespace

TEST(TimerWindow, APauseOfOneSecondThenTheRunGoesOn) {
    Window win;
    QElapsedTimer t;
    t.start();
    win.run(QStringLiteral("1 T*, 5"));
    EXPECT_EQ(win.lbl(Lbl10), "Tm");
    EXPECT_TRUE(win.printed.isEmpty());
    // qWaitFor keeps the event loop turning, which the timer needs in order to fire. The 10
    // seconds are only the limit for a run that never goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !win.printed.isEmpty(); }, 10000));
    // 50 ms short of the full second, as slack for a timer that fires slightly early.
    EXPECT_GE(t.elapsed(), 950);
    EXPECT_EQ(win.printed, QStringList{QStringLiteral(" 5")});
    EXPECT_EQ(win.lbl(Lbl10), "");
}

TEST(TimerWindow, LabelsSwitchTheirTimersOff) {
    Window win;
    win.run(QStringLiteral("100 T%MC TW0 1:00 %MC TD1/1 1:00 %MC E"));
    EXPECT_EQ(win.lbl(Lbl10), "Tm");
    EXPECT_EQ(win.lbl(Lbl11), "TW");
    EXPECT_EQ(win.lbl(Lbl12), "TD");
    EXPECT_EQ(win.w.label(Lbl10)->toolTip().toStdString(), " Ctrl + 左クリック  ⇒  Tm  OFF ");
    EXPECT_EQ(win.w.label(Lbl12)->toolTip().toStdString(), " Ctrl + 左クリック  ⇒  Td  OFF ");

    // A plain click only describes the timer in Lbl2; it takes Ctrl to switch it off.
    win.click(Lbl11, Qt::NoModifier);
    EXPECT_EQ(win.lbl(Lbl2), "毎日 1時 0分 に %MC が ON");
    win.click(Lbl10, Qt::ControlModifier);
    EXPECT_EQ(win.lbl(Lbl10), "");
    EXPECT_EQ(win.lbl(Lbl2), "Tm OFF");
    EXPECT_FALSE(win.w.state().tm.on[size_t(TimerId::Countdown)]);

    QTest::keyClick(win.w.TFX(), Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(win.lbl(Lbl2), "All Timer OFF");
    EXPECT_EQ(win.lbl(Lbl11), "");
    EXPECT_EQ(win.lbl(Lbl12), "");
    EXPECT_EQ(win.w.label(Lbl12)->toolTip().toStdString(), "");
    EXPECT_EQ(win.w.state().PgON, 0);
}

TEST(TimerWindow, SettingsCommandsReSyncTheMenuChecks) {
    Window win;
    // Two of the four checks are ticked by a zero: 0 #EndCr ticks EndCrsrNCntrl and 0 #PctrR ticks
    // RdrwOFF.
    win.run(QStringLiteral("1 #KepRc 0 #EndCr 1 #PgStP 0 #PctrR E"));
    EXPECT_TRUE(win.w.action("KepClpBRc")->isChecked());
    EXPECT_TRUE(win.w.action("EndCrsrNCntrl")->isChecked());
    EXPECT_TRUE(win.w.action("PgCrsrStON")->isChecked());
    EXPECT_TRUE(win.w.action("RdrwOFF")->isChecked());
}
