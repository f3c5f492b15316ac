#include "app/fmain.h"
#include "graphics/color.h"
#include "text/textpos.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QTextBlock>
#include <QVBoxLayout>

namespace morva {

// Shows the picture box image; the image follows the widget's size.
class PictureWidget : public QWidget {
public:
    PictureWidget(PictureBox& pic, QWidget* parent) : QWidget(parent), pic_(pic) {
        setObjectName(QStringLiteral("BxPctrF"));
        setMinimumSize(200, 100);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, pic_.image());
    }
    void resizeEvent(QResizeEvent*) override { pic_.resize(width(), height()); }
private:
    PictureBox& pic_;
};

FMain::FMain() : wb_(std::make_unique<Workbench>()) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("MORVA"));
    interp_ = std::make_unique<Interp>(*wb_, *this);

    auto* central = new QWidget(this);
    auto* col = new QVBoxLayout(central);
    col->setContentsMargins(4, 4, 4, 4);
    col->setSpacing(2);

    for (int i = 0; i < LabelCount; ++i) {
        auto* l = new QLabel(central);
        l->setObjectName(QString::fromLatin1(labelName(LabelId(i))));
        l->setTextFormat(Qt::PlainText);
        l->setMinimumWidth(20);
        labels_[size_t(i)] = l;
    }
    auto row = [&](std::initializer_list<LabelId> ids) {
        auto* r = new QHBoxLayout;
        for (LabelId id : ids) r->addWidget(labels_[id], id == Lbl1 || id == Lbl2 || id == Lbl3 || id == Lbl4 ? 4 : 1);
        col->addLayout(r);
    };
    row({Lbl1, Lbl5, Lbl2, LPgMssg});
    tfx_ = new QPlainTextEdit(central);
    tfx_->setObjectName(QStringLiteral("TFX"));
    tfx_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tfx_->setFont(QFont(mapFontFamily(wb_->set.TFnNm), wb_->set.TFnSz));
    col->addWidget(tfx_, 4);
    row({Lbl3, Lbl4});
    pictureWidget_ = new PictureWidget(wb_->pic, central);
    col->addWidget(pictureWidget_, 6);
    row({Lbl6, Lbl7, Lbl8, Lbl9, Lbl10, Lbl11, Lbl12});
    setCentralWidget(central);

    connect(tfx_, &QPlainTextEdit::textChanged, this, [this] {
        if (!settingText_) changed_ = true;
    });
    connect(tfx_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!settingText_) interp_->showCursorPos();
    });

    buildMenus();
    for (int i = 0; i < LabelCount; ++i) labelChanged(LabelId(i));
    qApp->installEventFilter(this);
    resize(900, 700);
}

FMain::~FMain() {
    qApp->removeEventFilter(this);
}

QAction* FMain::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

void FMain::buildMenus() {
    auto make = [this](QMenu* m, const char* name, const QString& caption,
                       const QKeySequence& key = QKeySequence()) {
        auto* a = m->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        return a;
    };
    QMenu* run = menuBar()->addMenu(QStringLiteral("計算 (&K)"));
    connect(make(run, "KepStVB", QStringLiteral("計算スタート   [VB] (&V)"), Qt::Key_F11),
            &QAction::triggered, this, [this] { interp_->KepStVB_Click(); });
    connect(make(run, "KepStDll", QStringLiteral("計算スタート  [DLL] (&D)"), Qt::Key_F12),
            &QAction::triggered, this, [this] { interp_->KepStDll_Click(); });
    run->addSeparator();

    auto group = [this](QMenu* m, std::initializer_list<std::tuple<const char*, QString, int>> items,
                        std::function<void(int)> apply) {
        auto* g = new QActionGroup(this);
        for (const auto& [name, caption, value] : items) {
            auto* a = m->addAction(caption);
            a->setObjectName(QString::fromLatin1(name));
            a->setCheckable(true);
            g->addAction(a);
            const int v = value;
            connect(a, &QAction::triggered, this, [this, apply, v] {
                apply(v);
                syncOptionChecks();
            });
        }
    };
    QMenu* st = run->addMenu(QStringLiteral("スタート位置 (&S)"));
    group(st, {{"PgCrsrStOFF", QStringLiteral("テキストの最前 (&0)"), 0},
               {"PgCrsrStON", QStringLiteral("カーソル位置 (&1)"), 1}},
          [this](int v) { interp_->setStartOption(v); });
    auto* toggle = new QAction(this);
    toggle->setObjectName(QStringLiteral("PgCrsrStToggle"));
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    toggle->setShortcutContext(Qt::ApplicationShortcut);
    addAction(toggle);
    connect(toggle, &QAction::triggered, this, [this] {
        interp_->toggleStartOption();
        syncOptionChecks();
    });

    QMenu* ec = run->addMenu(QStringLiteral("終了時のカーソル (&E)"));
    group(ec, {{"EndCrsrNCntrl", QStringLiteral("制御しない   　  ( EndCr = 0 )"), 0},
               {"EndCrsrStPt", QStringLiteral("スタート位置     ( EndCr = 1 )"), 1},
               {"EndCrsrEndPt", QStringLiteral("終了位置     ( EndCr = 2 )"), 2}},
          [this](int v) { interp_->setEndCursor(v); });
    QMenu* hc = run->addMenu(QStringLiteral("HLT時のカーソル (&H)"));
    group(hc, {{"HltCrsrNCntrl", QStringLiteral("制御しない      ( HltCr = 0 )"), 0},
               {"HltCrsrHltPt", QStringLiteral("HLT位置         ( HltCr = 1 )"), 1}},
          [this](int v) { interp_->setHaltCursor(v); });
    QMenu* cb = run->addMenu(QStringLiteral("終了時の X (&C)"));
    group(cb, {{"KepClpBRcN", QStringLiteral("クリップボードに記録しない (&0)"), 0},
               {"KepClpBRc", QStringLiteral("クリップボードに記録 (&1)"), 1}},
          [this](int v) { interp_->setClipboardRecord(v); });
    run->addSeparator();
    connect(make(run, "PctrBClr", QStringLiteral("ピクチャーボックスをクリア (&Z)"), Qt::Key_F9),
            &QAction::triggered, this, [this] {
                if (wb_->BusySw) return;
                interp_->PctrBClr();
            });
    syncOptionChecks();
}

void FMain::syncOptionChecks() {
    const Settings& s = wb_->set;
    action(s.PgStP ? "PgCrsrStON" : "PgCrsrStOFF")->setChecked(true);
    action(s.EndCr == 0 ? "EndCrsrNCntrl" : s.EndCr == 1 ? "EndCrsrStPt" : "EndCrsrEndPt")->setChecked(true);
    action(s.HltCr ? "HltCrsrHltPt" : "HltCrsrNCntrl")->setChecked(true);
    action(s.KepRc ? "KepClpBRc" : "KepClpBRcN")->setChecked(true);
}

// ---------------------------------------------------------------- Host

void FMain::labelChanged(LabelId id) {
    QLabel* l = labels_[id];
    if (!l) return;
    l->setText(wb_->lbl[id]);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(wb_->lblColor[id]));
    l->setPalette(p);
}

void FMain::pictureChanged() {
    if (pictureWidget_) pictureWidget_->update();
}

QString FMain::tfxText() const {
    return textpos::fromWidgetText(tfx_->toPlainText());
}

void FMain::setTfxText(const QString& crlfText) {
    settingText_ = true;
    tfx_->setPlainText(textpos::toWidgetText(textpos::normalizeBreaks(crlfText)));
    settingText_ = false;
    changed_ = true;
}

int FMain::caret() const {
    return textpos::fromWidgetPos(tfx_->toPlainText(), tfx_->textCursor().position());
}

void FMain::setCaret(int pos) {
    const QString crlf = tfxText();
    QTextCursor c = tfx_->textCursor();
    c.setPosition(textpos::toWidgetPos(crlf, std::clamp(pos, 0, int(crlf.size()))));
    settingText_ = true;
    tfx_->setTextCursor(c);
    settingText_ = false;
}

bool FMain::tfxVisible() const { return tfx_->isVisible(); }
void FMain::focusTfx() { tfx_->setFocus(); }

bool FMain::setClipboardText(const QString& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return false;
    c->clear();
    c->setText(text);
    return true;
}

QString FMain::clipboardText() const {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

void FMain::yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FMain::setPointer(Pointer p) {
    if (p == pointer_) return;
    if (pointer_ != Pointer::Default) QGuiApplication::restoreOverrideCursor();
    pointer_ = p;
    if (p == Pointer::Hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (p == Pointer::ArrowHourglass) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void FMain::showMainWindow() {
    if (!isVisible()) show();
}

// ---------------------------------------------------------------- keys

bool FMain::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() != QEvent::KeyPress) return QMainWindow::eventFilter(obj, ev);
    auto* ke = static_cast<QKeyEvent*>(ev);
    QWidget* wdg = qobject_cast<QWidget*>(obj);
    if (!wdg || wdg->window() != this) return QMainWindow::eventFilter(obj, ev);
    const Qt::KeyboardModifiers m = ke->modifiers();
    const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    if (ke->key() == Qt::Key_Escape && !shift && !ctrl && !alt) {
        interp_->EscKeyDown();
        return true;
    }
    if (shift && ctrl && ke->key() == Qt::Key_Space) {
        interp_->HardAbort();
        return true;
    }
    if (shift && ctrl && alt &&
        (ke->key() == Qt::Key_Shift || ke->key() == Qt::Key_Control || ke->key() == Qt::Key_Alt ||
         ke->key() == Qt::Key_Meta)) {
        wb_->BusySw = false;
        interp_->ProgramOff();
        return true;
    }
    return QMainWindow::eventFilter(obj, ev);
}

void FMain::closeEvent(QCloseEvent* ev) {
    // A run still on the stack ends before the window goes.
    if (wb_->PgON > 0) interp_->ProgramOff();
    ev->accept();
}

} // namespace morva
