// The search and print windows follow the main window's layouts: centred at
// its bottom in every layout but the icon, hidden with their visible flags
// cleared when the main window is minimised.
#include "app/fmain.h"
#include "app/fprnt.h"
#include "app/fsrch.h"
#include "lang/interp.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Window {
    FMain w;
    Window() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    void trigger(const char* name) {
        QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        settle();
    }
    void layout(int n) {
        w.interp().FrmSz(n, 0);
        settle();
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QTest::qWait(20);
        }
    }
    QWidget* search() { return w.fsrch(); }
    QWidget* print() { return w.printWindow(); }
    bool searchFlag() { return w.state().sr.visible; }
    bool printFlag() { return w.state().pr.FPrntVsbl; }
};

// Centred across the main window, its bottom 1.5 label heights above the
// main window's bottom edge (within a pixel of rounding).
void expectAtBottom(const FMain& m, const QWidget* t, const char* what, int layout) {
    SCOPED_TRACE(testing::Message() << what << " in layout " << layout);
    const QRect mf = m.frameGeometry(), tf = t->frameGeometry();
    const double lbl = m.lastPlacement().lblH / kTwipsPerPx;
    ASSERT_GT(lbl, 0);
    EXPECT_NEAR(tf.x(), mf.x() + (mf.width() - tf.width()) / 2.0, 1.5);
    EXPECT_NEAR(tf.y(), mf.y() + mf.height() - tf.height() - 1.5 * lbl, 1.5);
}

} // namespace

TEST(ToolWindowLayout, PlacedInEveryLayoutHiddenByTheIcon) {
    Window win;
    win.layout(0);
    win.trigger("FndMain");
    win.trigger("FlPrnt");
    ASSERT_TRUE(win.search()->isVisible());
    ASSERT_TRUE(win.print()->isVisible());
    ASSERT_TRUE(win.searchFlag());
    ASSERT_TRUE(win.printFlag());

    // Small and large layouts give the main window different rectangles;
    // both windows move with it and stay shown.
    for (int n : {0, 5, 2, 3, 4, 0}) {
        win.layout(n);
        ASSERT_EQ(win.w.state().set.WndSt, n);
        for (auto [t, what] : {std::pair{win.search(), "FSrch"}, std::pair{win.print(), "FPrnt"}}) {
            EXPECT_TRUE(t->isVisible()) << what << " in layout " << n;
            expectAtBottom(win.w, t, what, n);
        }
        EXPECT_TRUE(win.searchFlag());
        EXPECT_TRUE(win.printFlag());
    }
    const QPoint searchAt0 = win.search()->frameGeometry().topLeft();

    // The icon: both hidden, flags cleared, the layout number kept.
    win.layout(1);
    EXPECT_FALSE(win.search()->isVisible());
    EXPECT_FALSE(win.print()->isVisible());
    EXPECT_FALSE(win.searchFlag());
    EXPECT_FALSE(win.printFlag());
    EXPECT_EQ(win.w.state().set.WndSt, 0);

    // Restoring the main window lays it out again; windows not meant to be
    // visible stay away.
    win.w.showNormal();
    win.settle();
    win.layout(5);
    EXPECT_FALSE(win.search()->isVisible());
    EXPECT_FALSE(win.print()->isVisible());

    // Opened again, each stands where the current layout puts it.
    win.trigger("FlPrnt");
    EXPECT_TRUE(win.print()->isVisible());
    EXPECT_TRUE(win.printFlag());
    expectAtBottom(win.w, win.print(), "FPrnt reopened", 5);
    win.trigger("FndMain");
    EXPECT_TRUE(win.search()->isVisible());
    expectAtBottom(win.w, win.search(), "FSrch reopened", 5);
    win.layout(0);
    EXPECT_EQ(win.search()->frameGeometry().topLeft(), searchAt0);
}

// Minimising from the title bar (the resize notification) hides both and
// clears their flags, as the icon layout does.
TEST(ToolWindowLayout, MinimisedByTheWindowManager) {
    Window win;
    win.layout(2);
    win.trigger("FndMain");
    win.trigger("FlPrnt");
    ASSERT_TRUE(win.search()->isVisible());
    ASSERT_TRUE(win.print()->isVisible());
    win.w.showMinimized();
    win.settle();
    EXPECT_FALSE(win.search()->isVisible());
    EXPECT_FALSE(win.print()->isVisible());
    EXPECT_FALSE(win.searchFlag());
    EXPECT_FALSE(win.printFlag());
    EXPECT_EQ(win.w.state().set.WndSt, 2);
}
