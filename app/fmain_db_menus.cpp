// The main window's side of the database window: its menu item and keys,
// loading it, and the questions it asks through the host.
#include "app/fDtBs.h"
#include "app/fmain.h"
#include "app/menu_item.h"

#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>

namespace morva {

void FMain::buildDatabaseMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("データベース (&B)"));
    connect(menuItem(m, "DtBsShw", QStringLiteral("データベースウィンドウ (&B)"), QKeySequence(Qt::CTRL | Qt::Key_F2)),
            &QAction::triggered, this, [this] { showDatabaseWindow(QString()); });
    // F2 brings back a tool window in use: the search window while it is
    // loaded, else the database window.
    auto* back = new QAction(this);
    back->setObjectName(QStringLiteral("ToolWndBack"));
    back->setShortcut(Qt::Key_F2);
    back->setShortcutContext(Qt::WindowShortcut);
    addAction(back);
    connect(back, &QAction::triggered, this, [this] { toolWindowBack(); });
}

void FMain::showDatabaseWindow(const QString& file) {
    if (!dtbs_) dtbs_ = new FDtBs(interp(), this);
    interp().w.tx.lastTool = ToolWindow::Database;
    interp().w.tx.dbWindowVsbl = true;
    dtbs_->show();
    dtbs_->raise();
    dtbs_->activateWindow();
    // A data file of the command line shows its first table at once.
    if (!file.isEmpty() && dtbs_->openSource(file) && !interp().w.db.TblName.isEmpty()) dtbs_->showTable(false);
}

std::optional<bool> FMain::askYesNo(const QString& text) {
    QWidget* owner = dtbs_ && dtbs_->isVisible() ? static_cast<QWidget*>(dtbs_) : this;
    const auto b = QMessageBox::question(owner, windowTitle(), text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Cancel) return std::nullopt;
    return b == QMessageBox::Yes;
}

std::optional<QString> FMain::askChoice(const QString& prompt, const QStringList& items) {
    QWidget* owner = dtbs_ && dtbs_->isVisible() ? static_cast<QWidget*>(dtbs_) : this;
    bool ok = false;
    const QString item = QInputDialog::getItem(owner, windowTitle(), prompt, items, 0, false, &ok);
    if (!ok) return std::nullopt;
    return item;
}

std::optional<QString> FMain::askPassword(const QString& prompt) {
    QWidget* owner = dtbs_ && dtbs_->isVisible() ? static_cast<QWidget*>(dtbs_) : this;
    bool ok = false;
    const QString pw = QInputDialog::getText(owner, windowTitle(), prompt, QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return pw;
}

} // namespace morva
