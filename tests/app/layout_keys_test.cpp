// The layout keys on the real window: a key held down (auto-repeat, as an
// X server repeats a key still down while the window comes back from the
// icon) chooses a layout once, not again on every repeat.
#include "app/fmain.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

TEST(LayoutKeys, AnAutoRepeatedLayoutKeyDoesNothing) {
    const struct {
        Qt::KeyboardModifiers mods;
        const char* name;
    } cases[] = {{Qt::ControlModifier, "Ctrl+F9"}, {Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+F9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FMain w;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.TFX()->setFocus();
        QTest::simulateEvent(w.TFX(), true, Qt::Key_F9, c.mods, QString(), true);
        QTest::simulateEvent(w.TFX(), false, Qt::Key_F9, c.mods, QString(), true);
        QCoreApplication::processEvents();
        EXPECT_FALSE(w.isMinimized());
        // The first press does.
        QTest::keyClick(w.TFX(), Qt::Key_F9, c.mods);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.isMinimized());
    }
}
