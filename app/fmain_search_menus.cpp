// The main window's side of search and replace: the Search menu and its
// keys, the status row's clicks, and the text box services the search asks
// for (selection, replacing a range, marking the hit).
#include "app/fmain.h"
#include "app/fsrch.h"
#include "app/menu_item.h"
#include "search/search.h"
#include "text/textpos.h"

#include <QMenuBar>
#include <QMouseEvent>
#include <QTextBlock>

namespace morva {

void FMain::buildSearchMenu() {
    fsrch_ = new FSrch(*this, *interp_);
    QMenu* m = menuBar()->addMenu(QStringLiteral("検索 (&R)"));
    // Window keys: the search window has its own F3, F4 and key table.
    auto item = [&](const char* name, const QString& caption, const QKeySequence& k, auto op) {
        QAction* a = menuItem(m, name, caption, k);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, [this, op] {
            op(*interp_);
            search::refresh(*interp_);
        });
        return a;
    };
    item("FndMain", QStringLiteral("文字列検索 (&F)"), QKeySequence(Qt::CTRL | Qt::Key_F), search::FndMain_Click);
    item("RplcMain", QStringLiteral("置換え (&H)"), QKeySequence(Qt::CTRL | Qt::Key_H), search::RplcMain_Click);
    m->addSeparator();
    item("FndF3", QStringLiteral("次を検索 (&N)"), QKeySequence(Qt::Key_F3), search::FndF3_Click);
    item("RplcF4", QStringLiteral("カーソル位置を置換え (&R)"), QKeySequence(Qt::Key_F4), search::RplcF4_Click);
    // Back to the search window while it is in use (F2 is the tool windows'
    // shared key, app/fmain_db_menus.cpp).
    auto* a = new QAction(this);
    a->setObjectName(QStringLiteral("FSrchShwShiftF2"));
    a->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F2));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, [this] { searchBack(); });
}

bool FMain::searchBack() {
    SearchState& s = wb_->sr;
    if (!s.loaded) return false;
    s.visible = true;
    s.focus = SearchState::Focus::Find;
    search::refresh(*interp_);
    return true;
}

SearchWindow* FMain::searchWindow() { return fsrch_; }

bool FMain::searchLabelClick(QObject* obj, QEvent* ev) {
    auto* me = static_cast<QMouseEvent*>(ev);
    if (me->button() != Qt::LeftButton && me->button() != Qt::RightButton) return false;
    if (me->modifiers() != Qt::NoModifier) return false;
    for (LabelId id : {Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, LCrMv, LSrRrArLmt}) {
        if (obj != labels_[id]) continue;
        return search::labelClick(*interp_, id, me->button() == Qt::RightButton);
    }
    return false;
}

std::pair<int, int> FMain::tfxSelection() const {
    const QTextCursor c = tfx_->textCursor();
    const QString plain = tfx_->toPlainText();
    const int a = textpos::fromWidgetPos(plain, c.selectionStart());
    const int b = textpos::fromWidgetPos(plain, c.selectionEnd());
    return {a, b - a};
}

void FMain::replaceTfxRange(int start, int len, const QString& text) {
    const QString crlf = tfxText();
    start = std::clamp(start, 0, int(crlf.size()));
    len = std::clamp(len, 0, int(crlf.size()) - start);
    QTextCursor c = tfx_->textCursor();
    const int ws = textpos::toWidgetPos(crlf, start);
    c.setPosition(ws);
    c.setPosition(textpos::toWidgetPos(crlf, start + len), QTextCursor::KeepAnchor);
    // The user's own edit: undoable, and TFXChng follows from textChanged.
    c.insertText(textpos::toWidgetText(textpos::normalizeBreaks(text)));
    c.setPosition(ws);
    tfx_->setTextCursor(c);
}

void FMain::markTfx(int start, int len) {
    QList<QTextEdit::ExtraSelection> marks;
    if (len > 0) {
        const QString crlf = tfxText();
        QTextEdit::ExtraSelection m;
        m.cursor = QTextCursor(tfx_->document());
        m.cursor.setPosition(textpos::toWidgetPos(crlf, start));
        m.cursor.setPosition(textpos::toWidgetPos(crlf, std::min<int>(start + len, int(crlf.size()))),
                             QTextCursor::KeepAnchor);
        m.format.setBackground(QColor(255, 235, 120));
        m.format.setForeground(Qt::black);
        marks << m;
    }
    tfx_->setExtraSelections(marks);
    if (len > 0) tfx_->ensureCursorVisible();
}

} // namespace morva
