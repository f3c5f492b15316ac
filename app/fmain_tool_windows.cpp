// Which tool window was last in use, and bringing it back: F2 and the main
// window's activation go back to that one.
#include "app/fDtBs.h"
#include "app/fmain.h"
#include "app/fprnt.h"
#include "app/fsrch.h"
#include "lang/interp.h"

#include <QAction>
#include <QGuiApplication>
#include <QWindow>

namespace morva {

void FMain::trackToolWindows() {
    // The window with the focus is the one in use: clicked, or reached by a key.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* win) {
        if (!win) return;
        auto is = [win](QWidget* w) { return w && w->isVisible() && w->windowHandle() == win; };
        TextState& tx = wb_->tx;
        if (is(dtbs_)) tx.lastTool = ToolWindow::Database;
        else if (is(fsrch_)) tx.lastTool = ToolWindow::Search;
        else if (is(fprnt_)) tx.lastTool = ToolWindow::Print;
    });
    auto* print = new QAction(this);
    print->setObjectName(QStringLiteral("FPrntBack"));
    print->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F2));
    print->setShortcutContext(Qt::WindowShortcut);
    addAction(print);
    connect(print, &QAction::triggered, this, [this] {
        if (wb_->tx.printWindowInUse && !wb_->BusySw) printWindow()->open();
    });
}

void FMain::toolWindowBack() {
    const TextState& tx = wb_->tx;
    switch (tx.lastTool) {
    case ToolWindow::Database:
        if (tx.dbWindowInUse) return showDatabaseWindow(QString());
        break;
    case ToolWindow::Search:
        if (searchBack()) return;
        break;
    case ToolWindow::Print:
        if (tx.printWindowInUse && !wb_->BusySw) return printWindow()->open();
        break;
    case ToolWindow::None: break;
    }
    if (searchBack()) return;
    if (tx.dbWindowInUse) showDatabaseWindow(QString());
}

void FMain::showToolWindowAgain(ToolWindow tool) {
    QWidget* w = tool == ToolWindow::Database ? static_cast<QWidget*>(dtbs_)
                 : tool == ToolWindow::Print  ? static_cast<QWidget*>(fprnt_)
                                              : nullptr;
    if (!w || (w->isVisible() && !w->isMinimized())) return;
    // Back where it was, and the main window keeps the focus it just got.
    w->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (w->isMinimized()) w->showNormal();
    else w->show();
    w->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

} // namespace morva
