// The communication menu and keys of the real window.
#include "app/fmain.h"
#include "../comm/comm_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QTest>

using namespace morva;

namespace {

// Waits until the window is exposed, since the tests set the focus and send keys right afterwards.
struct CommWindow {
    FMain w;
    CommWindow() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
};

TEST(CommWindow, MenuHoldsEveryItem) {
    CommWindow win;
    for (const char* name : {"CmmAtCnRcvRSMdTr", "CmmAtCnRcvCmndMdTr", "CmmAtCnRcvDtMdTr", "CmmRcvDtMdRStTr",
                             "CmmMdmCmdTr", "CmmMdmDtTr", "CmmMdmH1Tr", "CmmMdmH0Tr", "CmmMdmATr", "CmmMdmLnOff",
                             "CmmEndTr", "RS232CINI", "CmmBBFTF", "CmmBTFBF"})
        EXPECT_NE(win.w.action(name), nullptr) << name;
    bool found = false;
    // The |= keeps an earlier match, so the menu may stand anywhere in the bar.
    for (QAction* a : win.w.menuBar()->actions()) found |= a->text() == QStringLiteral("通信 (&R)");
    EXPECT_TRUE(found);
}

TEST(CommWindow, ShiftCtrlSpaceAlsoEndsCommunication) {
    // Declared before the window and so destroyed after it: the other end of the line outlives the
    // open port.
    test::PtyPair pty;
    if (!pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
    CommWindow win;
    // Has to be set before the trigger, which opens the port.
    win.w.state().set.CmDv3 = pty.ours();
    win.w.action("CmmAtCnRcvRSMdTr")->trigger();
    // Without a proven start, the closing checks for 0 and a closed port would pass even if
    // nothing had ever been opened.
    ASSERT_EQ(win.w.state().cm.CmcON, 112) << win.w.state().lbl[Lbl2].toStdString();
    ASSERT_TRUE(win.w.serialPort()->isOpen());
    win.w.TFX()->setFocus();
    QTest::keyClick(win.w.TFX(), Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(win.w.state().cm.CmcON, 0);
    EXPECT_FALSE(win.w.serialPort()->isOpen());
}

TEST(CommWindow, AltSBMSendInsteadOfOpeningMenus) {
    for (const Qt::Key k : {Qt::Key_S, Qt::Key_B, Qt::Key_M}) {
        // A new window for each key, so that the message left by the key before cannot satisfy the
        // check.
        CommWindow win;
        win.w.TFX()->setFocus();
        QTest::keyClick(win.w.TFX(), k, Qt::AltModifier);
        EXPECT_EQ(win.w.state().lbl[Lbl2], QStringLiteral("RS-232C が ON でない")) << k;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST(CommWindow, AltQOpensThePreparationEntry) {
    CommWindow win;
    win.w.TFX()->setFocus();
    QTest::keyClick(win.w.TFX(), Qt::Key_Q, Qt::AltModifier);
    // TInputSw tells which entry is open, so the keys typed below are known to answer the right
    // one.
    EXPECT_EQ(win.w.state().tx.TInputSw, QStringLiteral("BnryQ"));
    EXPECT_TRUE(win.w.TInput()->isVisible());
    QTest::keyClicks(win.w.TInput(), QStringLiteral("["));
    QTest::keyClick(win.w.TInput(), Qt::Key_Return);
    EXPECT_EQ(win.w.state().cm.CmcQSw, 1);
    EXPECT_EQ(win.w.state().lbl[Lbl2], QStringLiteral("暗号通信準備"));
}

} // namespace
