// The tool windows in use come back: F2 to the one last in use, Alt+F2 to
// the print window, and the main window's activation shows again one the
// desktop took away, unless the user closed it.
#include "app/fDtBs.h"
#include "app/fmain.h"
#include "app/fprnt.h"
#include "lang/startup.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

QAction* shortcut(FMain& w, const char* name) {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
}

} // namespace

TEST(ToolWindowBack, ActivationShowsAgainWhatTheUserLeftOpen) {
    QTemporaryDir dir;
    FMain w(AppPaths::under(dir.path()));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    w.showDatabaseWindow(QString());
    FDtBs* db = w.databaseWindow();
    ASSERT_NE(db, nullptr);
    db->hide();   // as a desktop may, with the main window
    FMain_Activate(w.interp());
    EXPECT_TRUE(db->isVisible());
    EXPECT_EQ(w.label(Lbl2)->text().toStdString(), "データベースウィンドウ  ⇒  F2  or  Ctrl + F2");
    db->close();   // the user's choice stands
    FMain_Activate(w.interp());
    EXPECT_FALSE(db->isVisible());

    // The print window, opened later, is the one F2 goes back to.
    w.action("FlPrnt")->trigger();
    FPrnt* p = w.findChild<FPrnt*>(QStringLiteral("FPrnt"));
    ASSERT_NE(p, nullptr);
    p->hide();
    FMain_Activate(w.interp());
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(w.label(Lbl2)->text().toStdString(), "印刷ウィンドウ  ⇒  F2  or  Alt + F2");
    p->close();
    shortcut(w, "ToolWndBack")->trigger();
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(db->isVisible());
    p->close();
    shortcut(w, "FPrntBack")->trigger();
    EXPECT_TRUE(p->isVisible());

    // Back to the database window: it is the last in use again.
    w.showDatabaseWindow(QString());
    p->close();
    db->close();
    shortcut(w, "ToolWndBack")->trigger();
    EXPECT_TRUE(db->isVisible());
    EXPECT_FALSE(p->isVisible());
}
