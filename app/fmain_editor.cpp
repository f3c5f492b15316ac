// The window's side of the editor operations: their menu, the keys in the
// program text box (overwrite, cursor memories, the entry keys) and the
// mouse (share and reserve entries, the label message, middle-drag scroll).
#include "app/fmain.h"
#include "app/menu_item.h"
#include "lang/layout.h"
#include "text/editor.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace morva {

// Fills the editor menu and turns keys and mouse presses in the text boxes and status labels into
// editor operations. The menu, the Alt letters and the label clicks partly lead to the same
// functions, so a changed entry name has to be changed in each place. The key and mouse handlers
// return true when the event is used up and false when the widget should go on with it. Overwrite
// typing relies on that: the handler only prepares a selection and the box itself inserts the
// character.
void FMain::buildEditorMenus() {
    Interp* in = interp_.get();
    QMenu* m = menuBar()->addMenu(QStringLiteral("エディター (&Q)"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, std::function<void()> op,
                       const QKeySequence& k = {}) {
        connect(menuItem(menu, name, caption, k), &QAction::triggered, this, op);
    };
    // Here Alt+J is only caption text; the key itself is handled in editorKey. Items that pass a
    // key sequence get a real shortcut instead.
    item(m, "InptCrMvJ", QStringLiteral("カーソル移動[字数]　(&J)　　Alt+J"),
         [in] { editor::openEntry(*in, QStringLiteral("CrMvJ")); });
    // The entry opened is CrMvG although the item name ends in L; Alt+L in editorKey uses the same
    // string.
    item(m, "InptCrMvL", QStringLiteral("カーソル移動[行数]　(&G)　　Alt+L"),
         [in] { editor::openEntry(*in, QStringLiteral("CrMvG")); });
    item(m, "InptCrMvPage", QStringLiteral("カーソル移動[ページ] (&A)　　Alt+A"),
         [in] { editor::openEntry(*in, QStringLiteral("CrMvP")); });
    m->addSeparator();
    item(m, "CmprsnTr", QStringLiteral("各行の比較[TxtBx, DtTxtBx] (&C)"), [in] { editor::CmprsnTr(*in); },
         QKeySequence(Qt::CTRL | Qt::Key_L));
    item(m, "CmprsnNext", QStringLiteral("次の行を比較 (&N)　　　　　　Alt+N"), [in] { editor::CmprsnNext(*in); });
    m->addSeparator();
    item(m, "InptCRLFPt", QStringLiteral("一定文字数 毎に 改行 (&L)"),
         [in] { editor::openEntry(*in, QStringLiteral("CRLFPt")); });
    item(m, "CVSFldMv", QStringLiteral("CVSファイルの列移動　[ 元 , 先 ]　(&M)"),
         [in] { editor::openEntry(*in, QStringLiteral("CVSFldMv")); });
    m->addSeparator();
    item(m, "TxBxAllPgClpBRc", QStringLiteral("クリップボードにTxBxの全ページを記録 (&P)"),
         [in] { editor::TxBxAllPgClpBRc(*in); });
    item(m, "TxBxRcClpBData", QStringLiteral("テキストボックスにクリップボードデータを記録 (&B)"),
         [in] { editor::TxBxRcClpBData(*in); });
    m->addSeparator();
    item(m, "FlPthListFMain", QStringLiteral("ファイルパスのリストをTxtBxに表示  (&D)　　Shift＋Ctrl＋L"),
         [in] { editor::openEntry(*in, QStringLiteral("FPthLst")); },
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_L));
}

bool FMain::editorKey(QObject* obj, QKeyEvent* ke, bool overrideOnly) {
    Interp& in = *interp_;
    // On X11 an Alt pressed after Shift can come as Meta.
    Qt::KeyboardModifiers m = ke->modifiers() & ~Qt::KeypadModifier;
    // Meta is replaced by Alt rather than kept beside it, so Meta+J passes the exact Alt test
    // below. Shift+Meta becomes Shift+Alt and fails it.
    if (m & Qt::MetaModifier) m = (m & ~Qt::MetaModifier) | Qt::AltModifier;
    const int k = ke->key();
    // The digit key codes are consecutive, so k - Key_0 gives the memory number 0 to 9.
    const bool digit = k >= Qt::Key_0 && k <= Qt::Key_9;
    // Alt+letter would otherwise open a menu by its mnemonic.
    if (m == Qt::AltModifier) {
        // Both passes choose the operation from the same table, so a key is claimed exactly when
        // it would act. An empty op means the key is not ours.
        std::function<void()> op;
        switch (k) {
        case Qt::Key_J: op = [&] { editor::openEntry(in, QStringLiteral("CrMvJ")); }; break;
        case Qt::Key_L: op = [&] { editor::openEntry(in, QStringLiteral("CrMvG")); }; break;
        case Qt::Key_A: op = [&] { editor::openEntry(in, QStringLiteral("CrMvP")); }; break;
        case Qt::Key_C: op = [&] { editor::cycleMode(in); }; break;
        case Qt::Key_N: op = [&] { editor::CmprsnNext(in); }; break;
        default:
            // Letters work whichever object has the key, but digits count only in the program text
            // box.
            if (digit && obj == tfx_) op = [&, n = k - Qt::Key_0] { editor::recordMemory(in, n); };
        }
        if (!op) return false;
        if (!overrideOnly) op();
        return true;
    }
    // The counterpart of Alt+digit: Alt+3 records memory 3 and Ctrl+3 moves to it.
    if (m == Qt::ControlModifier && digit && obj == tfx_) {
        if (!overrideOnly) editor::moveToMemory(in, k - Qt::Key_0);
        return true;
    }
    // The keys below are not claimed in the override pass; they are handled only on the real key
    // press.
    if (overrideOnly) return false;
    if (obj == input_ && m == Qt::NoModifier && wb_->tx.TInputSw == u"CrMvP") {
        // -1 and 1 stand for the page keys, 0 for Home and 2 for End; 9 marks any other key, which
        // goes on to the tests below.
        const int step = k == Qt::Key_PageUp ? -1 : k == Qt::Key_PageDown ? 1 : k == Qt::Key_Home ? 0
                       : k == Qt::Key_End ? 2 : 9;
        if (step != 9) return editor::pageEntryKey(in, step);
    }
    if (obj != tfx_) return false;
    // Only a bare Insert toggles the mode; Shift+Insert still reaches the box.
    if (k == Qt::Key_Insert && m == Qt::NoModifier) {
        editor::toggleOverwrite(in);
        return true;
    }
    if (wb_->tx.InsrtKy && !(m & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString t = ke->text();
        // Enter, Tab, Backspace and Delete carry no text or a control code, so they keep their
        // normal effect in overwrite mode.
        if (!t.isEmpty() && t[0].unicode() >= 32 && t[0].unicode() != 127) {
            // The typed character replaces the one after the caret; at a
            // line end it is inserted, so the line break stays.
            QTextCursor c = tfx_->textCursor();
            if (!c.hasSelection() && !c.atBlockEnd()) {
                // With the caret in "ab|cd", typing X selects c here; the box then replaces it and
                // leaves "abXd". An existing selection is not extended, since typing replaces it
                // anyway.
                c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                tfx_->setTextCursor(c);
            }
        }
    }
    return false;
}

// Events passed for the two text viewports must be mouse events, because the button is read before
// the event type is tested.
bool FMain::editorMouse(QObject* obj, QEvent* ev) {
    auto* me = static_cast<QMouseEvent*>(ev);
    Interp& in = *interp_;
    const bool inBox = obj == tfx_->viewport() || obj == data_->viewport();
    // A press or release names its button in button(), but a move reports held buttons only in
    // buttons(), so both are needed.
    if (inBox && (me->button() == Qt::MiddleButton || (me->buttons() & Qt::MiddleButton))) {
        // The middle button scrolls five lines a move; it never pastes.
        auto* box = obj == tfx_->viewport() ? tfx_ : data_;
        const int y = me->position().toPoint().y();
        // Only the direction since the last event counts, not the distance. After a press at y
        // 100, a move to 97 scrolls by -5, and a move on to 99 scrolls by +5.
        if (ev->type() == QEvent::MouseButtonPress) middleY_ = y;
        else if (ev->type() == QEvent::MouseMove && y != middleY_) {
            QScrollBar* bar = box->verticalScrollBar();
            bar->setValue(bar->value() + (y < middleY_ ? -5 : 5));
            middleY_ = y;
        }
        return true;
    }
    if (ev->type() != QEvent::MouseButtonPress || me->button() != Qt::LeftButton) return false;
    const Qt::KeyboardModifiers m = me->modifiers();
    // A plain click falls through with false, so the box places the caret as usual.
    if (obj == tfx_->viewport()) {
        if (m == (Qt::ControlModifier | Qt::ShiftModifier)) {
            winlayout::openShareEntry(in);
            return true;
        }
        if (m == Qt::AltModifier) {
            messageBox(editor::labelMessage(*wb_));
            return true;
        }
        return false;
    }
    // Tested before the hidden-row check below, so this label's entries open even while the search
    // status row is hidden.
    if (obj == labels_[Lbl1]) {
        if (m == (Qt::ControlModifier | Qt::ShiftModifier)) {
            winlayout::openReserveEntry(in);
            return true;
        }
        if (m == Qt::ShiftModifier) {
            editor::openEntry(in, QStringLiteral("CrsrPtRc"));
            return true;
        }
        return false;
    }
    // While the search status row is hidden, a click on its labels only
    // shows the row (the search's click handler does).
    if (!wb_->sr.SrchLblShwSw) return false;
    if (obj == labels_[Lbl5] && m == Qt::NoModifier) {
        editor::toggleOverwrite(in);
        return true;
    }
    if (obj == labels_[LCrMv] && m == Qt::NoModifier) {
        editor::cycleMode(in);
        return true;
    }
    return false;
}

} // namespace morva
