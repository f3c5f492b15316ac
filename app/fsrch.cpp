/*
 * Builds the search window's widgets, copies the search state in_.w.sr into them and turns edits,
 * clicks and keys into search:: calls. Control runs in a loop: a handler calls search::, which
 * works on the state, and stateChanged() then redraws the widgets from it. While that redraw runs,
 * syncing_ is set so that it is not taken for user input. Keys come through an application-wide
 * event filter that asks key() first whether the window claims a key and later to carry it out.
 * The destructor has to undo the filter and the combo hooks before the child widgets go.
 */
#include "app/fsrch.h"
#include "app/fmain.h"
#include "search/search.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morva {
namespace {

// A combo that says when its list opens.
class HistoryCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Both hooks may be empty; the constructor sets them and the destructor clears them again.
    std::function<void()> onPopup, onPopupHidden;
    void showPopup() override {
        // Runs before the base class opens the list, so a hook that changes the items does so
        // before they are shown.
        if (onPopup) onPopup();
        QComboBox::showPopup();
    }
    // The list takes the Enter that closes it itself, so no later Enter
    // is owed to it.
    void hidePopup() override {
        // The list is closed first, so the hook runs with the popup already gone.
        QComboBox::hidePopup();
        if (onPopupHidden) onPopupHidden();
    }
};

} // namespace

// As a child of the main window with Qt::Tool, this is a separate window that the main window
// owns.
FSrch::FSrch(FMain& main, Interp& in) : QWidget(&main, Qt::Tool), main_(main), in_(in) {
    setObjectName(QStringLiteral("FSrch"));
    setWindowTitle(QStringLiteral("検索"));
    SearchState& s = in_.w.sr;

    auto combo = [this](const char* name, bool replace) {
        auto* c = new HistoryCombo(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Qt must not add typed text to the list by itself: the items are a copy of the state's
        // list, written by syncCombo().
        c->setInsertPolicy(QComboBox::NoInsert);
        // What is typed is what is searched: no completion from the list.
        c->setCompleter(nullptr);
        // The combo drops items past 150. A longer list in the state would never compare equal in
        // syncCombo() and would be refilled on each sync.
        c->setMaxCount(150);
        c->setMinimumContentsLength(28);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->onPopup = [this, replace] { search::comboDropDown(in_, replace); };
        c->onPopupHidden = [this, replace] { search::comboFocus(in_, replace); };
        connect(c, &QComboBox::editTextChanged, this, [this, replace](const QString& t) {
            // setEditText() in syncCombo() also emits this signal; without the return the state
            // would receive its own text back as a user edit.
            if (syncing_) return;
            search::comboEdited(in_, replace, t);
            // Only the message label is refreshed per keystroke; the other widgets wait for the
            // next stateChanged(). msg_ is created further down, before the user can type
            // anything.
            msg_->setText(in_.w.sr.message);
        });
        connect(c, &QComboBox::textActivated, this, [this, replace] { search::comboFocus(in_, replace); });
        return c;
    };
    // The flag tells the search:: functions which field they work on: false for the search text,
    // true for the replacement.
    find_ = combo("CmbFnd", false);
    repl_ = combo("CmbRplc", true);

    findLabel_ = new QLabel(s.findLabel, this);
    findLabel_->setObjectName(QStringLiteral("LFnd"));
    findLabel_->setBuddy(find_);
    replLabel_ = new QLabel(QStringLiteral("置換え (&2)"), this);
    replLabel_->setObjectName(QStringLiteral("LRplc"));
    // The buddies make Alt+1 and Alt+2 in the captions jump to the combos. key() does not claim
    // these two, so they still reach Qt.
    replLabel_->setBuddy(repl_);
    marker_ = new QLabel(QStringLiteral("＞"), this);
    marker_->setObjectName(QStringLiteral("LSrY"));

    auto box = [this](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    area_[0] = box("ChkAll", QStringLiteral("全領域"));
    area_[1] = box("ChkFront", QStringLiteral("前領域"));
    area_[2] = box("ChkRear", QStringLiteral("後領域"));
    case_[0] = box("ChkCase", QStringLiteral("大文字小文字を区別する"));
    case_[1] = box("ChkNoCase", QStringLiteral("大文字小文字を区別しない"));
    // Check boxes that behave as radio groups.
    auto* areas = new QButtonGroup(this);
    // Box order and state numbers differ: the boxes are all, front, rear, the numbers 0, -1, 1. A
    // click on the second box passes -1, and stateChanged() turns a ChNZPM of -1 back into index
    // 1.
    const int areaValue[3] = {0, -1, 1};
    for (int i = 0; i < 3; ++i) {
        areas->addButton(area_[i]);
        const int v = areaValue[i];
        // clicked comes from the user and not from setChecked(), so stateChanged() can tick a box
        // without calling back into search::.
        connect(area_[i], &QCheckBox::clicked, this, [this, v] {
            if (!syncing_) search::setArea(in_, v);
            stateChanged();
        });
    }
    auto* cases = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        cases->addButton(case_[i]);
        connect(case_[i], &QCheckBox::clicked, this, [this, i] {
            if (!syncing_) search::setCase(in_, i);
            stateChanged();
        });
    }

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    next_ = button("BFnd", QStringLiteral("次を検索"));
    replace_ = button("BRplc", QStringLiteral("置換え"));
    cancel_ = button("BCncl", QStringLiteral("キャンセル"));
    connect(next_, &QPushButton::clicked, this, [this] { search::FndChPg(in_); stateChanged(); });
    connect(replace_, &QPushButton::clicked, this, [this] { search::RplcTr(in_); stateChanged(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { search::cancel(in_); });

    msg_ = new QLabel(this);
    msg_->setObjectName(QStringLiteral("LMsg"));
    // With the default format, a message that happens to look like markup would be drawn as rich
    // text.
    msg_->setTextFormat(Qt::PlainText);
    msg_->setFrameShape(QFrame::Panel);
    msg_->setFrameShadow(QFrame::Sunken);
    msg_->setMinimumWidth(360);
    msg2_ = new QLabel(this);
    msg2_->setObjectName(QStringLiteral("LMsg2"));
    msg2_->setTextFormat(Qt::PlainText);

    auto* grid = new QGridLayout;
    grid->addWidget(marker_, 0, 0);
    grid->addWidget(findLabel_, 0, 1);
    grid->addWidget(find_, 0, 2);
    grid->addWidget(next_, 0, 3);
    grid->addWidget(replLabel_, 1, 1);
    grid->addWidget(repl_, 1, 2);
    grid->addWidget(replace_, 1, 3);
    grid->setColumnStretch(2, 1);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* b : area_) checks->addWidget(b);
    checks->addSpacing(16);
    for (QCheckBox* b : case_) checks->addWidget(b);
    checks->addStretch(1);
    checks->addWidget(cancel_);
    auto* col = new QVBoxLayout(this);
    col->addLayout(grid);
    col->addLayout(checks);
    col->addWidget(msg_);
    col->addWidget(msg2_);

    // Keys of the main window's menus must not fire while this window has
    // the focus: its own key table decides.
    qApp->installEventFilter(this);
    // Must stay last, because the sync writes to the widgets created above. It also shows the
    // window if the state already says visible.
    stateChanged();
}

// The child widgets are deleted only in the QWidget destructor, when the FSrch part is already
// gone. Hooks or signals firing then would use dead members, so they are cut here.
FSrch::~FSrch() {
    qApp->removeEventFilter(this);
    for (QComboBox* c : {find_, repl_}) {
        // The cast relies on both combos having been created as HistoryCombo in the constructor.
        // That class has no Q_OBJECT, so qobject_cast could not check it.
        static_cast<HistoryCombo*>(c)->onPopup = nullptr;
        static_cast<HistoryCombo*>(c)->onPopupHidden = nullptr;
        c->disconnect(this);
    }
}

// Touches only what differs, so a sync that changes nothing leaves the user's cursor and selection
// alone.
void FSrch::syncCombo(QComboBox* box, const QStringList& items, const QString& text) {
    QStringList now;
    for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
    // Refilling also alters the edit text, which is why the text is compared after the list and
    // not before.
    if (now != items) {
        box->clear();
        box->addItems(items);
    }
    if (box->currentText() != text) {
        box->setEditText(text);
        box->lineEdit()->end(false);
    }
}

void FSrch::stateChanged() {
    SearchState& s = in_.w.sr;
    // Has to be set before the first widget is written and cleared after the last one, or the
    // handlers would treat the sync as input.
    syncing_ = true;
    setWindowTitle(s.caption);
    findLabel_->setText(s.SrchSw == 2 ? s.findLabel : QStringLiteral("検索 (&1)"));
    // The list type is spelled out because the three pointers have different types and could not
    // be deduced from the braces.
    for (QWidget* wdg : std::initializer_list<QWidget*>{replLabel_, repl_, replace_})
        wdg->setVisible(s.replaceShown);
    marker_->setVisible(!s.replaceShown);
    syncCombo(find_, s.findList, s.findText);
    syncCombo(repl_, s.replaceList, s.replaceText);
    // Any ChNZPM other than -1 and 1 selects the first box. The button group unticks the others.
    area_[s.ChNZPM == -1 ? 1 : s.ChNZPM == 1 ? 2 : 0]->setChecked(true);
    case_[s.StrCmpSw == 1 ? 1 : 0]->setChecked(true);
    msg_->setText(s.message);
    msg2_->setText(s.LMsg2);
    syncing_ = false;

    // Activating the window leads back here through the WindowActivate branch of eventFilter();
    // isVisible() is true by then, so the window is not shown twice.
    if (s.visible && !isVisible()) {
        adjustSize();
        place();
        show();
        raise();
        activateWindow();
    } else if (!s.visible && isVisible()) {
        hide();
    }
    const SearchState::Focus f = s.focus;
    // The request is cleared before it is acted on, so a nested or later sync does not pull the
    // focus away again.
    s.focus = SearchState::Focus::None;
    switch (f) {
    case SearchState::Focus::Find:
        if (isVisible()) {
            activateWindow();
            find_->setFocus();
            find_->lineEdit()->end(false);
        }
        break;
    case SearchState::Focus::Replace:
        if (isVisible()) repl_->setFocus();
        break;
    case SearchState::Focus::Tfx:
        // The other window has to be activated too: setFocus() alone only picks the widget within
        // its own window.
        main_.activateWindow();
        main_.TFX()->setFocus();
        break;
    case SearchState::Focus::None: break;
    }
}

void FSrch::place() {
    // Centred over the main window, its bottom one and a half label heights
    // above the main window's bottom edge.
    const QRect m = main_.frameGeometry();
    const int lbl = main_.label(Lbl1) ? main_.label(Lbl1)->height() : 20;
    // A window not yet shown has no reliable frame size, so its size hint stands in for it.
    const QSize me = frameGeometry().size().isValid() && isVisible() ? frameGeometry().size() : sizeHint();
    // With the main window at x 100, 1000 wide and its bottom at 799, a label height of 20 and
    // this window 400 by 150, x is 100 + 300 = 400 and y is 799 - 30 - 150 = 619.
    move(m.x() + (m.width() - me.width()) / 2, m.bottom() - int(1.5 * lbl) - me.height());
}

// Returns true when the window claims the key. With run false nothing is carried out, so the tests
// must not depend on run, or the two passes would disagree.
bool FSrch::key(QObject* obj, QKeyEvent* ke, bool run) {
    // Keypad keys carry an extra modifier; without removing it, the keypad's Enter would fail the
    // comparison with NoModifier.
    Qt::KeyboardModifiers m = ke->modifiers() & ~Qt::KeypadModifier;
    // On X11 an Alt pressed after Shift can come as Meta.
    if (m & Qt::MetaModifier) m = (m & ~Qt::MetaModifier) | Qt::AltModifier;
    const int k = ke->key();
    const bool inFind = obj == find_ || obj == find_->lineEdit();
    const bool inRepl = obj == repl_ || obj == repl_->lineEdit();
    auto act = [&](auto&& f) {
        if (run) {
            f();
            stateChanged();
        }
        return true;
    };
    if (inFind || inRepl) {
        const bool r = inRepl;
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && m == Qt::NoModifier)
            return act([&] { search::comboEnter(in_, r); });
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && m == Qt::ControlModifier)
            return act([&] { search::comboEmpty(in_, r); });
        if (k == Qt::Key_Delete && m == Qt::ShiftModifier) return act([&] { search::comboRemove(in_, r); });
        if (m == Qt::ShiftModifier && k == Qt::Key_F5) return act([&] { search::comboAddClipboard(in_, r); });
        if (m == Qt::ShiftModifier && k == Qt::Key_F6) return act([&] { search::comboCopy(in_, r); });
        if (m == Qt::ShiftModifier && k == Qt::Key_F9) return act([&] { search::comboClearList(in_, r); });
        // The combo itself (the edit passes these on) opens its list and
        // steps through it.
        const bool combo = obj == find_ || obj == repl_;
        // Returning false lets the press go on to the combo, which opens its list itself. The
        // filter runs before the widget, so search:: is told first.
        if (combo && k == Qt::Key_F4 && m == Qt::NoModifier) {
            if (run) search::comboDropDownToggle(in_, r);
            return false;
        }
        if (combo && inFind && (k == Qt::Key_Up || k == Qt::Key_Down) && m == Qt::NoModifier) {
            if (run) search::findUpDown(in_);
            return false;
        }
    }
    const auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    if (k == Qt::Key_F1 && (m == none || m == shift)) return act([&] { main_.helpContents(); });
    if (k == Qt::Key_Escape && m == none) return act([&] { search::cancel(in_); });
    if (k == Qt::Key_F2 && m == none) return act([&] { search::hideToText(in_); });
    if (k == Qt::Key_F3 && m == none) return act([&] { search::FndF3_Click(in_); });
    if (k == Qt::Key_F3 && m == shift) return act([&] { search::toggleCase(in_); });
    if (k == Qt::Key_F3 && m == ctrl) return act([&] { search::cycleArea(in_); });
    if (k == Qt::Key_F5 && m == none) return act([&] { search::countAll(in_); });
    if (m == ctrl) {
        switch (k) {
        case Qt::Key_R: return act([&] { search::toggleReplace(in_); });
        case Qt::Key_S: return act([&] { search::switchMode(in_); });
        case Qt::Key_U: return act([&] { search::clipboardSearch(in_); });
        // The main window's actions are looked up by name; if there is none, the key is still
        // claimed but does nothing.
        case Qt::Key_I: return act([&] { if (QAction* a = main_.action("INIF")) a->trigger(); });
        case Qt::Key_N: return act([&] { if (QAction* a = main_.action("INIFNew")) a->trigger(); });
        case Qt::Key_F9:
            return act([&] {
                search::hideToText(in_);
                main_.interp().FrmSz(0, 0);
            });
        default: break;
        }
    }
    // Stands apart because the switches cover Ctrl alone, Alt alone and Shift+Alt, and modifiers
    // are compared for equality.
    if (k == Qt::Key_End && m == (ctrl | alt))
        return act([&] {
            in_.ProgramOff();
            in_.w.BusySw = false;
            in_.fault(11, QStringLiteral("FSrch_KeyDown"));
        });
    if (m == alt) {
        switch (k) {
        case Qt::Key_C: return act([&] { search::findKey(in_, 'C'); });
        case Qt::Key_L: return act([&] { search::findKey(in_, 'L'); });
        case Qt::Key_R: return act([&] { search::findKey(in_, 'R'); });
        case Qt::Key_F: return act([&] { search::findKey(in_, 'F'); });
        case Qt::Key_K: return act([&] { search::findKey(in_, 'K'); });
        case Qt::Key_T: return act([&] { search::findKey(in_, 'T'); });
        case Qt::Key_V: return act([&] { search::findKey(in_, 'V'); });
        case Qt::Key_W: return act([&] { search::findKey(in_, 'W'); });
        case Qt::Key_X: return act([&] { search::swapTexts(in_); });
        default: break;
        }
    }
    // Shift followed by an Alt that arrives as Meta has become Shift+Alt above, so it matches
    // here.
    if (m == (shift | alt)) {
        switch (k) {
        case Qt::Key_A: return act([&] { search::RplcAllTr(in_); });
        case Qt::Key_E: return act([&] { search::replaceLineEnds(in_, true); });
        case Qt::Key_S: return act([&] { search::replaceLineEnds(in_, false); });
        default: break;
        }
    }
    // Unclaimed keys, ordinary typing among them, must go on to the widget that has the focus.
    return false;
}

// Installed on the application, so it sees events of other windows too and must pass those on
// untouched.
bool FSrch::eventFilter(QObject* obj, QEvent* ev) {
    const QEvent::Type t = ev->type();
    if (t == QEvent::ShortcutOverride || t == QEvent::KeyPress) {
        auto* wdg = qobject_cast<QWidget*>(obj);
        // An open combo list is a window of its own, so its keys are not taken here either.
        if (!wdg || wdg->window() != this) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        // Qt sends this before it tries shortcuts. Accepting it makes the key arrive as a normal
        // KeyPress, which then runs the action below.
        if (t == QEvent::ShortcutOverride) {
            if (key(obj, ke, false)) {
                ke->accept();
                return true;
            }
            return false;
        }
        return key(obj, ke, true);
    }
    if (obj == qApp || !qobject_cast<QWidget*>(obj) || static_cast<QWidget*>(obj)->window() != this)
        return false;
    SearchState& s = in_.w.sr;
    if (t == QEvent::Enter) {
        QString hint;
        if (obj == area_[0] || obj == area_[1] || obj == area_[2]) hint = QStringLiteral(" Ctrl+F3     F5 ⇒ 全個数");
        else if (obj == case_[0] || obj == case_[1]) hint = QStringLiteral(" Shift+F3");
        else if (obj == this) hint = QStringLiteral("Ctrl＋S　⇒　検索 ⇔ 置換え");
        else if (obj == msg2_) hint = QStringLiteral(" F3 [計算ウィンドウ]");
        else if (obj == replLabel_) hint = QStringLiteral(" Alt+X ⇒ 検索文字⇔置換文字");
        else if (obj == findLabel_) hint = QStringLiteral(" コード検索  右クリック");
        else if (obj == replace_) hint = QStringLiteral(" Alt+Shift+A  ⇒  全置換え");
        else if (obj == cancel_) hint = QStringLiteral("F2  ⇒  検索⇔計算");
        else return false;
        // Stored in the state as well, since the next stateChanged() would otherwise bring the old
        // hint back.
        s.LMsg2 = hint;
        msg2_->setText(hint);
        return false;
    }
    if (t == QEvent::FocusIn && (obj == find_ || obj == repl_ || obj == find_->lineEdit() || obj == repl_->lineEdit())) {
        // This can be triggered by setFocus() inside stateChanged(), so only the hint label is
        // refreshed; a full sync would nest in the running one.
        search::comboFocus(in_, obj == repl_ || obj == repl_->lineEdit());
        msg2_->setText(s.LMsg2);
        return false;
    }
    if (t == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(ev);
        if (obj == findLabel_ && me->button() == Qt::RightButton) {
            search::toggleCodeSearch(in_);
            stateChanged();
            return true;
        }
        if (obj == msg_ && me->button() == Qt::LeftButton && !(me->modifiers() & Qt::AltModifier)) {
            search::messageClick(in_);
            return true;
        }
        // Reached by presses that arrive at the window itself, such as on its bare background.
        if (obj == this && me->button() == Qt::LeftButton) {
            find_->setFocus();
            return true;
        }
        return false;
    }
    if (obj == this && t == QEvent::WindowActivate) {
        // Runs at each activation, so the window returns to its place over the main window even if
        // it was moved.
        place();
        search::activate(in_);
        stateChanged();
        return false;
    }
    // Losing activation hides the window only when the main window is minimized; otherwise it
    // stays open.
    if (obj == this && t == QEvent::WindowDeactivate && main_.isMinimized()) {
        s.visible = false;
        stateChanged();
    }
    return false;
}

void FSrch::closeEvent(QCloseEvent* ev) {
    // Closing by the window frame is reported to search:: before Qt hides the window.
    search::unload(in_);
    ev->accept();
}

} // namespace morva
