#pragma once
// A menu item named after its menu command (tests find actions by name);
// its key works wherever the focus is in the window.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

namespace morva {

inline QAction* menuItem(QMenu* m, const char* name, const QString& caption,
                         const QKeySequence& key = {}) {
    auto* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    return a;
}

} // namespace morva
