/*
 * Builds the main window and ties its widgets to the interpreter. Menu items, clicks and keys go
 * to Interp, TextOps and IniOps, which share one Workbench, wb_; results come back through calls
 * such as labelChanged, setTfxText and dataBoxChanged, which copy state into the widgets. Flags
 * such as settingText_ and settingData_ keep those copies from being taken for typing. The
 * constructor needs its order: state, interpreter, operations, widgets, menus, then the
 * application-wide event filter. startUp then loads the settings, eventFilter sees input before
 * the widgets do, and closeEvent unloads once.
 */
#include "app/fmain.h"
#include "app/fprnt.h"
#include "app/qt_print_device.h"
#include "app/clipboard_image.h"
#include "app/fsrch.h"
#include "app/fDtBs.h"
#include "app/sendkeys_window.h"
#include "app/menu_item.h"
#include "comm/line.h"
#include "app/process_start.h"
#include "app/x11_window_mode.h"
#include "app/status_label.h"
#include "base/color.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/startup.h"
#include "settings/layout.h"
#include "base/filename.h"
#include "text/pages.h"
#include "text/textpos.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace morva {

// Shows the picture box image with the add-picture box over it, and hands
// the pointer to the graph and picture routines; the image follows the
// widget's size, so widget pixels are picture pixels.
class PictureWidget : public QWidget {
public:
    // Keeps the interpreter by reference and the text box by plain pointer, owning neither. The
    // interpreter is gone before the child widgets are deleted, so nothing that runs during this
    // widget's destruction may use in_.
    PictureWidget(Interp& in, QPlainTextEdit* tfx, QWidget* parent)
        : QWidget(parent), in_(in), tfx_(tfx) {
        setObjectName(QStringLiteral("BxPctrF"));
        // The minimum of one pixel carries over to the picture, since resizeEvent passes the
        // widget's width and height straight on to it.
        setMinimumSize(1, 1);
        // Qt no longer clears the background before a paint, so paintEvent has to cover the whole
        // widget itself. It does so because the image is kept at the widget's size.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Without tracking, Qt reports moves only while a button is held, and graph::pointerMove
        // would not follow a free pointer.
        setMouseTracking(true);
    }
    std::function<void()> onPainted;
    // The add-picture box's rectangle in picture pixels; empty while hidden.
    QRect addRect() const {
        // Painting and hit testing both use this rectangle, so what is drawn is also what can be
        // clicked. An empty result makes paintEvent skip the box and makes contains() false for
        // each point in mousePressEvent.
        const GraphState& s = in_.w.gr;
        if (s.BxPctrVVsbl < AddShown || s.addView.isNull()) return {};
        return QRect(QPoint(s.PctrVLft, s.PctrVTp), s.addView.size());
    }
protected:
    // The add-picture box is drawn over the image at paint time and is not written into it here.
    // Moving or hiding the box therefore needs just another paint, and the picture below it stays
    // intact.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, in_.w.pic.image());
        const QRect r = addRect();
        if (!r.isEmpty()) p.drawImage(r.topLeft(), in_.w.gr.addView);
        if (onPainted) onPainted();
    }
    void resizeEvent(QResizeEvent*) override { in_.w.pic.resize(width(), height()); }
    // Where the window system repaints the box after it was covered or
    // hidden, the picture box's redraw option decides what comes back: the
    // uncovered part, or the whole box once the window comes back from its
    // icon or from being hidden. A repaint of the whole window while it stayed
    // on the screen (its first appearance, a new size) loses nothing, so what
    // start-up drew is there.
    void showEvent(QShowEvent*) override {
        // The native window does not exist yet when the constructor runs, so the filter is
        // installed at the first show. If the top-level window has since got another native
        // window, the filter moves over to that one; a repeated show with the same window changes
        // nothing.
        if (QWindow* top = window()->windowHandle(); top && top != watched_) {
            if (watched_) watched_->removeEventFilter(this);
            top->installEventFilter(this);
            watched_ = top;
        }
    }
    bool eventFilter(QObject* o, QEvent* ev) override {
        // Expose events run through a small state machine: the first exposure sets seen_, a later
        // loss of exposure sets away_, and the next exposure repaints the whole box and clears
        // away_. An exposure without a loss before it goes to the partial case below.
        if (o != watched_ || ev->type() != QEvent::Expose) return QWidget::eventFilter(o, ev);
        if (!watched_->isExposed()) {
            // Copying seen_ rather than setting true means that an unexposed event before the
            // first appearance does not count as having been away, so the start-up drawing is not
            // repainted over.
            away_ = seen_;
        } else if (!seen_) {
            seen_ = true;
        } else if (away_) {
            away_ = false;
            in_.w.pic.repaint(rect());
        } else {
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED
            const QRegion lost = static_cast<QExposeEvent*>(ev)->region();
QT_WARNING_POP
            if (!(QRegion(QRect(QPoint(0, 0), watched_->size())) - lost).isEmpty()) {
                // The region is in window coordinates and the picture wants its own. With the box
                // at (200, 100), a part uncovered at (250, 130) becomes (50, 30); the intersection
                // with rect() drops what lies outside the box. A region that covers the whole
                // window, say 800 by 600 of 800 by 600, does not get here.
                const QPoint at = mapTo(window(), QPoint(0, 0));
                for (const QRect& r : lost.translated(-at) & rect()) in_.w.pic.repaint(r);
            }
        }
        return QWidget::eventFilter(o, ev);
    }
    void mouseMoveEvent(QMouseEvent* ev) override {
        // Dragging with the middle button scrolls the text box sideways. Each move event counts by
        // its direction alone: with characters 8 pixels wide, a move of 1 or of 20 pixels to the
        // right both add 3 * 8 = 24 to the scroll bar. The early return keeps the graph routines
        // from seeing the drag.
        if (ev->buttons() & Qt::MiddleButton) {
            const int dx = ev->position().toPoint().x() - middleX_;
            middleX_ = ev->position().toPoint().x();
            if (dx != 0 && tfx_) {
                QScrollBar* bar = tfx_->horizontalScrollBar();
                const int column = std::max(1, tfx_->fontMetrics().averageCharWidth());
                bar->setValue(bar->value() + (dx > 0 ? 3 : -3) * column);
            }
            return;
        }
        graph::pointerMove(in_, ev->position());
        syncCursor();
    }
    // For the left button Shift is tested first, so a Shift click over the add-picture box still
    // goes to the graph. After that the box takes clicks inside its rectangle, in coordinates
    // relative to its own corner, and the graph gets the rest.
    void mousePressEvent(QMouseEvent* ev) override {
        const QPoint pos = ev->position().toPoint();
        const QRect add = addRect();
        const bool onAdd = add.contains(pos);
        const bool ctrl = ev->modifiers() & Qt::ControlModifier;
        if (ev->button() == Qt::MiddleButton) {
            // The start point for the drag in mouseMoveEvent; without it the first move would be
            // measured from where the last drag ended.
            middleX_ = pos.x();
        } else if (ev->button() == Qt::RightButton) {
            picture::pixelInfo(in_, onAdd, ctrl);
        } else if (ev->button() == Qt::LeftButton) {
            if (ev->modifiers() & Qt::ShiftModifier) graph::shiftClick(in_);
            else if (onAdd) picture::addBoxClick(in_, pos - add.topLeft());
            else graph::leftClick(in_, ev->position(), ctrl);
            syncCursor();
        }
        // Asks for a repaint whichever button was used, so a change made by the called routine
        // shows even if that routine requested none.
        update();
    }
private:
    // The cursor follows GrfPtSw and not the click itself. It is called after the graph and
    // picture routines have run, because they may have changed that switch.
    void syncCursor() {
        if (in_.w.gr.GrfPtSw != 0) setCursor(Qt::CrossCursor);
        else unsetCursor();
    }
    Interp& in_;
    QPlainTextEdit* tfx_;
    int middleX_ = 0;
    // A QPointer turns null by itself when the native window is destroyed, so showEvent does not
    // call removeEventFilter on a dead object.
    QPointer<QWindow> watched_;
    bool seen_ = false, away_ = false;   // the window appeared; since then it went away
};

namespace {
// The paths are filled in before the state is handed to wb_, so the interpreter, built on that
// state next, finds them already there. The caller takes over the allocated object.
Workbench* makeState(const AppPaths& paths) {
    auto* w = new Workbench;
    w->paths = paths;
    return w;
}
} // namespace

FMain::FMain(const AppPaths& paths) : wb_(makeState(paths)) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("MORVA"));
    // The interpreter comes before text_ and ini_, which are built on it, and before the picture
    // and print widgets, which take a reference to it. Its own arguments are the state made in the
    // initializer and this window.
    interp_ = std::make_unique<Interp>(*wb_, *this);
    // One handler serves all the interval timers: each connection captures its own index by value,
    // and that index is the TimerId passed to timerTick. The same index selects the timer in
    // startIntervalTimer and stopIntervalTimer.
    for (int i = 0; i < kTimerCount; ++i)
        connect(&timers_[size_t(i)], &QTimer::timeout, this, [this, i] { interp_->timerTick(TimerId(i)); });
    text_ = std::make_unique<TextOps>(*interp_);
    ini_ = std::make_unique<IniOps>(*interp_, *text_);

    // The children are placed by the window layout, in absolute geometry.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("FMainClient"));
    central_ = central;

    for (int i = 0; i < LabelCount; ++i) {
        auto* l = new StatusLabel(central);
        l->setObjectName(QString::fromLatin1(labelName(LabelId(i))));
        // By default a QLabel guesses whether its text is rich text. Fixing it to plain text shows
        // a message containing something like <b> as it is written.
        l->setTextFormat(Qt::PlainText);
        labels_[size_t(i)] = l;
    }
    tfx_ = new QPlainTextEdit(central);
    tfx_->setObjectName(QStringLiteral("TFX"));
    tfx_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pictureWidget_ = new PictureWidget(*interp_, tfx_, central);
    data_ = new QPlainTextEdit(central);
    data_->setObjectName(QStringLiteral("BxTxD"));
    data_->setLineWrapMode(QPlainTextEdit::NoWrap);
    data_->hide();
    input_ = new QLineEdit(central);
    input_->setObjectName(QStringLiteral("TInput"));
    input_->hide();
    connect(input_, &QLineEdit::returnPressed, this, [this] { text_->inputEnter(); });
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(central);
        box->setObjectName(QStringLiteral("TXYZ%1").arg(i + 1));
        box->setToolTip(QStringList{QStringLiteral(" X軸 "), QStringLiteral(" Y軸 "),
                                    QStringLiteral(" Z軸 ")}[i]);
        box->setText(wb_->gr.TXYZ[size_t(i)]);
        box->hide();
        // textEdited is sent for typing but not for setText, so filling a coordinate field from
        // the program does not come back into txyzChanged.
        connect(box, &QLineEdit::textEdited, this,
                [this, i](const QString& t) { graph::txyzChanged(*interp_, i, t); });
        connect(box, &QLineEdit::returnPressed, this, [this, i] {
            // Return moves on to the next field in use and wraps round. With three fields shown
            // the index goes 0, 1, 2, 0; with two it goes 0, 1, 0. The max with 1 avoids a
            // division by zero when none is shown.
            QLineEdit* next = txyz_[size_t((i + 1) % std::max(txyzShown_, 1))];
            next->setFocus();
            next->selectAll();
        });
        txyz_[size_t(i)] = box;
    }
    printPreview_ = new PrintPreview(*interp_, central);
    printPreview_->hide();
    auto* end = new QPushButton(QStringLiteral("終了"), central);
    end->setObjectName(QStringLiteral("BEnd"));
    // Without a focus policy the button does not take the keyboard focus from the text box when it
    // is clicked.
    end->setFocusPolicy(Qt::NoFocus);
    connect(end, &QPushButton::clicked, this, &QWidget::close);
    end_ = end;
    setCentralWidget(central);

    // Qt sends textChanged from inside setPlainText as well, so the flag separates the user's
    // edits from text set by setTfxText. Only the former are recorded here; setTfxText sets
    // changed_ for itself.
    connect(tfx_, &QPlainTextEdit::textChanged, this, [this] {
        if (settingText_) return;
        changed_ = true;
        // Emptying the box is no change worth keeping.
        if (tfx_->document()->isEmpty()) {
            changed_ = false;
            interp_->clearLbl(Lbl1);
        }
    });
    connect(tfx_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!settingText_) interp_->showCursorPos();
    });
    // After typing, the state and dataShown_ are given the same text. syncDataBox then finds no
    // difference and does not refill the box, which would throw the caret back to the start.
    connect(data_, &QPlainTextEdit::textChanged, this, [this] {
        if (settingData_) return;
        wb_->rc.DtTxBox = textpos::fromWidgetText(data_->toPlainText());
        dataShown_ = wb_->rc.DtTxBox;
    });

    media_.onError = [this](const QString& text) { interp_->setLbl(Lbl2, text); };
    // The timer polls ten times a second while the window is hidden by hideMainWindow, so the
    // window can come back up to about 100 ms after the time asked for.
    timer5_.setInterval(100);
    connect(&timer5_, &QTimer::timeout, this, [this] {
        if (Core::nowMs() >= showAt_) showMainWindow();
    });

    // The menus come after text_ and ini_, whose plain pointers their handlers capture, and after
    // the widgets. labelChanged below then brings every label's text and colour in line with the
    // state once.
    buildMenus();
    text_->applyLook();
    for (int i = 0; i < LabelCount; ++i) labelChanged(LabelId(i));
    // Installed on the application, the filter sees the events of every widget, dialogs and tool
    // windows included; this is why eventFilter checks which window a key belongs to. It comes
    // after the widgets because the filter reads labels_, data_ and input_.
    qApp->installEventFilter(this);
    // A single-shot timer fires once per start, and starting it again while it waits begins the 60
    // ms anew.
    relayoutTimer_.setSingleShot(true);
    relayoutTimer_.setInterval(60);
    connect(&relayoutTimer_, &QTimer::timeout, this, &FMain::relayoutIfNeeded);
    // Laid out from the first: start-up lays out again from the settings.
    sizeLabels();
    interp_->FrmSz(0, 1);
}

FMain::~FMain() {
    // The filter goes first, so that events sent while the tool windows are being deleted no
    // longer reach a window that is being taken apart.
    qApp->removeEventFilter(this);
    // The search window works on the state: it goes first.
    delete fsrch_;
    // The tool window works on the interpreter, which goes before the children.
    delete dtbs_;
    dtbs_ = nullptr;
}

QWidget* FMain::pictureBox() const { return pictureWidget_; }

// Looks the action up by its object name among all descendants and gives null if there is none.
// The names given in the menu builders are therefore keys: renaming one there also means changing
// each lookup, such as those in syncOptionChecks.
QAction* FMain::action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// ---------------------------------------------------------------- start-up

void FMain::sizeLabels() {
    // Start-up step 1: the status-line unit from the screen, 15 twips a pixel.
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen to measure, the earlier sizes and fonts stay as they are.
    if (!s) return;
    // Pixels become twips here: a screen 1920 pixels wide gives 1920 * 15 = 28800. Note that
    // labelUnit takes the height before the width.
    const double sw = s->geometry().width() * kTwipsPerPx, sh = s->geometry().height() * kTwipsPerPx;
    const layout::LabelUnit u = layout::labelUnit(sh, sw, false);
    LayoutState& ly = wb_->ly;
    ly.ScrnW = sw;
    ly.ScrnH = sh;
    ly.LblH = u.lblH;
    ly.LblW = u.lblW;
    ly.FSzFntDX = u.fontSize;
    // Back from twips to whole pixels, with a floor of 12: a unit of 300 twips gives 20 pixels,
    // while 150 would give 10 and is raised to 12. The labels, the input line and the coordinate
    // fields share this height; the end button takes 1.25 times as much, 25 pixels for 20.
    const int h = std::max(12, int(std::lround(u.lblH / kTwipsPerPx)));
    for (QWidget* l : std::initializer_list<QWidget*>{input_, txyz_[0], txyz_[1], txyz_[2]}) {
        QFont f = l->font();
        f.setPointSize(u.fontSize);
        l->setFont(f);
        l->setFixedHeight(h);
    }
    for (QLabel* l : labels_) {
        QFont f = l->font();
        f.setPointSize(u.fontSize);
        l->setFont(f);
        l->setFixedHeight(h);
    }
    QFont f = end_->font();
    f.setPointSize(u.fontSize);
    end_->setFont(f);
    end_->setFixedHeight(int(std::lround(h * 1.25)));
}

// Runs once the window has been constructed. The sizes and the default colours are set before
// FMain_Load, so they are in place for whatever it shows. The menu checks are synchronised after
// it, because the constructor set them from the state before any settings were loaded.
void FMain::startUp(const QString& commandLine) {
    sizeLabels();
    wb_->pic.setBackColor(0xC0C0C0);
    interp_->setLblColor(Lbl9, kYellow);
    interp_->setLblColor(LPgMssg, kYellow);
    FMain_Load(*interp_, *text_, *ini_, commandLine);
    syncOptionChecks();
    // Centred over the picture box once it is painted: by then the shown
    // window has its size, also when the layout maximised it.
    if (wb_->tx.addPicturePending)
        pictureWidget_->onPainted = [this] {
            pictureWidget_->onPainted = nullptr;
            QTimer::singleShot(0, this, &FMain::loadPendingPicture);
        };
}

void FMain::loadPendingPicture() {
    if (!wb_->tx.addPicturePending) return;
    // The flag is cleared before the load, so a second call, even one made while the picture is
    // still loading, returns at once.
    wb_->tx.addPicturePending = false;
    picture::loadAdd(*interp_, wb_->tx.LdCmmndStrng);
    syncGraphWidgets();
}

// ---------------------------------------------------------------- menus

void FMain::buildMenus() {
    // Menus appear in the bar in the order in which they are added, so moving one of these calls
    // moves its menu. The file menu is added before the calculation menu, and the memory, text and
    // settings menus after it.
    buildFileMenu();
    buildPrintMenus();
    buildDatabaseMenu();
    trackToolWindows();
    QMenu* run = menuBar()->addMenu(QStringLiteral("計算 (&K)"));
    connect(menuItem(run, "KepStVB", QStringLiteral("計算スタート   [VB] (&V)"), Qt::Key_F11),
            &QAction::triggered, this, [this] { interp_->KepStVB_Click(); });
    connect(menuItem(run, "KepStDll", QStringLiteral("計算スタート  [DLL] (&D)"), Qt::Key_F12),
            &QAction::triggered, this, [this] { interp_->KepStDll_Click(); });
    run->addSeparator();

    // Builds a set of items of which one is checked. The handler applies the value and then sets
    // the checks from the settings again, so the mark shows what the setting became and not merely
    // what was clicked. The function is captured by copy because it must outlive this call.
    auto group = [this](QMenu* m, std::initializer_list<std::tuple<const char*, QString, int>> items,
                        std::function<void(int)> apply) {
        auto* g = new QActionGroup(this);
        for (const auto& [name, caption, value] : items) {
            auto* a = m->addAction(caption);
            a->setObjectName(QString::fromLatin1(name));
            a->setCheckable(true);
            g->addAction(a);
            // A plain copy is needed because C++17 does not let a lambda capture a structured
            // binding.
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
    // An action that is in no menu reacts to its shortcut only after it has been added to a
    // widget, here the window itself.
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
    connect(menuItem(run, "PctrBClr", QStringLiteral("ピクチャーボックスをクリア (&Z)"), Qt::Key_F9),
            &QAction::triggered, this, [this] {
                // While BusySw is set the picture is left alone, and the key or click has no
                // effect.
                if (wb_->BusySw) return;
                interp_->PctrBClr();
            });
    connect(menuItem(run, "PrgrmINI", QStringLiteral("プログラム 初期化 (&P)")), &QAction::triggered, this,
            [this] { interp_->PrgrmINI_Click(); });
    // The way out of a halted run for those who do not know the chord.
    connect(menuItem(run, "PrgrmOff", QStringLiteral("プログラムの終了 ( Program Off ) (&O)    Shift+Ctrl+Alt")),
            &QAction::triggered, this, &FMain::programOff);
    buildMemoryMenu();
    buildTextMenu();
    buildSettingsMenu();
    buildGraphMenus();
    buildDataMenus();
    buildSearchMenu();
    buildWindowMenus();
    buildEditorMenus();
    buildCommMenu();
    buildHelpMenu();
    // This comes after the builders because it looks up the checkable actions they create, and
    // uses the first four without testing for null.
    syncOptionChecks();
}

namespace {

// A key for an item whose caption already names it.
QAction* key(QWidget* owner, const char* name, const QKeySequence& k) {
    // The action is owned by the given widget and also added to it, since being a child alone does
    // not make a shortcut work. The application-wide context lets the key work while another
    // window of the program is active.
    auto* a = new QAction(owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(k);
    a->setShortcutContext(Qt::ApplicationShortcut);
    owner->addAction(a);
    return a;
}

} // namespace

void FMain::buildFileMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("ファイル (&F)"));
    fileMenu_ = m;
    TextOps* t = text_.get();
    connect(menuItem(m, "FlTxtOpn", QStringLiteral("テキストファイルを表示 [TxFDr]  (&O)"), Qt::Key_F5),
            &QAction::triggered, this, [t] { t->FlTxtOpn_Click(); });
    connect(menuItem(m, "TxtFlOpn", QStringLiteral("テキストファイルを表示 [PrgDr]  (&O)"), Qt::Key_F7),
            &QAction::triggered, this, [t] { t->TxtFlOpn_Click(); });
    m->addSeparator();
    connect(menuItem(m, "TxtFlSv", QStringLiteral("テキストの保存 (&S)"), Qt::Key_F6),
            &QAction::triggered, this, [t] { t->TxtFlSv_Click(); });
    connect(menuItem(m, "FlTxtSvNm", QStringLiteral("テキストを保存 (名前付) (&A)")),
            &QAction::triggered, this, [t] { t->FlTxtSvNm_Click(); });
    connect(menuItem(m, "FlTxtSv", QStringLiteral("テキストを保存 (上書き) (&S)")),
            &QAction::triggered, this, [t] { t->FlTxtSv_Click(); });
    m->addSeparator();
    QMenu* load = m->addMenu(QStringLiteral("テキストファイルをメモリに記録 (&T)"));
    // Files can be loaded into memories 1 to 3, while the save menu below starts from 0 and so
    // offers memory 0 too. Both uses of %1 take the same number: for n = 2 the caption is "TxtM2
    // (&2)".
    for (int n = 1; n <= 3; ++n) {
        auto* a = load->addAction(QStringLiteral("TxtM%1 (&%1)").arg(n));
        a->setObjectName(QStringLiteral("TxtFM%1Opn").arg(n));
        connect(a, &QAction::triggered, this, [t, n] { t->TxtFMOpn_Click(n); });
    }
    QMenu* save = m->addMenu(QStringLiteral("テキストメモリを保存 (&K)"));
    for (int n = 0; n <= 3; ++n) {
        auto* a = save->addAction(QStringLiteral("TxtM%1 (&%1)").arg(n));
        a->setObjectName(QStringLiteral("TxtFM%1Sv").arg(n));
        connect(a, &QAction::triggered, this, [t, n] { t->TxtFMSv_Click(n); });
    }
    m->addSeparator();
    connect(menuItem(m, "PrvsFShw", QStringLiteral("初期化ファイルのファイルリスト (&I)")),
            &QAction::triggered, this, [this] {
                ini_->PrvsFShw_Click();
                // Choosing an item closes the menu, so it is opened again at the window's corner
                // to show the list of files. With an empty list there is nothing to show and it
                // stays closed.
                if (!wb_->tx.SprtFl.empty() && fileMenu_->menuAction()) fileMenu_->popup(pos());
            });
    connect(menuItem(m, "PrvsFDlt", QStringLiteral("ファイルリストの削除 (&Z)")),
            &QAction::triggered, this, [t] { t->PrvsFDlt_Click(); });
    // The two separators fence in the recent files: recentFilesChanged inserts its items before
    // recentEnd_, and the upper line stays hidden while there are none, so that two lines do not
    // stand together.
    recentSeparator_ = m->addSeparator();
    recentSeparator_->setObjectName(QStringLiteral("SprtFl0"));
    recentSeparator_->setVisible(false);
    recentEnd_ = m->addSeparator();
    connect(menuItem(m, "FlEnd", QStringLiteral("終了 (&X)")), &QAction::triggered, this, &QWidget::close);
}

void FMain::buildMemoryMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("メモリ (&M)"));
    memoryMenu_ = m;
    TextOps* t = text_.get();
    // Makes one submenu with an entry per memory up to 3. The outer lambda captures by reference
    // and is used just inside this function; the handlers outlive it and so hold their own copies
    // of op and n.
    auto numbered = [&](const QString& caption, const char* pattern, int from,
                        std::function<void(int)> op) {
        QMenu* sub = m->addMenu(caption);
        for (int n = from; n <= 3; ++n) {
            auto* a = sub->addAction(QStringLiteral("TxtM%1 (&%1)").arg(n));
            a->setObjectName(QString::fromLatin1(pattern).arg(n));
            connect(a, &QAction::triggered, this, [op, n] { op(n); });
        }
    };
    numbered(QStringLiteral("メモリにテキスト( TxBx )を記録 (&M)"), "TxtRc%1", 1,
             [t](int n) { t->menuRecord(n); });
    numbered(QStringLiteral("メモリにテキスト( DtTxBx )を追記 (&A)"), "DtTxtAdd%1", 1,
             [t](int n) { t->menuAppendData(n); });
    numbered(QStringLiteral("TxtM0 (&T)"), "TxtM0CpyM%1", 1, [t](int n) { t->menuCopyM0(n); });
    m->addSeparator();
    connect(menuItem(m, "MmryTxtShw", QStringLiteral("テキストボックスにメモリ(0～3)を表示 (&T)"),
                 QKeySequence(Qt::CTRL | Qt::Key_T)),
            &QAction::triggered, this, [t] { t->MmryTxtShw_Click(); });
    connect(menuItem(m, "MmryDTxtShw", QStringLiteral("DtTxBx にメモリ(0～3)を表示 (&D)")),
            &QAction::triggered, this, [t] { t->MmryDTxtShw_Click(); });
    m->addSeparator();
    connect(menuItem(m, "TxtMINITr", QStringLiteral("テキストメモリ(TxtM0～3) 消去 (&T)")),
            &QAction::triggered, this, [t] { t->TxtMINITr_Click(); });
}

void FMain::buildTextMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("テキスト (&T)"));
    TextOps* t = text_.get();
    connect(menuItem(m, "TxtBxClrTr", QStringLiteral("テキストボックスをクリア (&C)")),
            &QAction::triggered, this, [t] { t->TxtBxClrTr_Click(); });
    auto* exchange = menuItem(m, "DtTxtExchngTxt", QStringLiteral("テキスト交換 ( DtTxBx , TxtBx ) (&X)    Alt+X"));
    connect(exchange, &QAction::triggered, this, [t] { t->DtTxtExchngTxt_Click(); });
    connect(key(this, "DtTxtExchngKey", QKeySequence(Qt::ALT | Qt::Key_X)), &QAction::triggered,
            this, [t] { t->DtTxtExchngTxt_Click(); });
    m->addSeparator();
    connect(menuItem(m, "DtTxtBxVw", QStringLiteral("DtTxtBx を表示 (&V)")), &QAction::triggered, this,
            [t] { t->DtTxtBxVw(true); });
    connect(menuItem(m, "DtTxtBxVwN", QStringLiteral("DtTxtBx を隠す (&H)")), &QAction::triggered, this,
            [t] { t->DtTxtBxVw(false); });
    connect(key(this, "DtTxtBxVwKey", QKeySequence(Qt::ALT | Qt::Key_D)), &QAction::triggered, this,
            [t] { t->toggleDataBox(); });
    connect(menuItem(m, "DtTxtClr", QStringLiteral("DtTxtBx をクリア (&L)")), &QAction::triggered, this,
            [t] { t->DtTxtClr(); });
    m->addSeparator();
    connect(menuItem(m, "EDIT", QStringLiteral("編集 ( Text Editor ) (&E)")), &QAction::triggered, this,
            [t] { t->EDIT_Click(); });
    m->addSeparator();
    connect(menuItem(m, "TxtFont", QStringLiteral("フォント 種類、サイズ (&F)")), &QAction::triggered,
            this, [t] { t->TxtFont_Click(); });
    connect(menuItem(m, "TxtFntColor", QStringLiteral("フォントカラー (&C)")), &QAction::triggered, this,
            [t] { t->TxtFntColor_Click(); });
    connect(menuItem(m, "TxtBkColor", QStringLiteral("背景色 (&B)")), &QAction::triggered, this,
            [t] { t->TxtBkColor_Click(); });
}

void FMain::buildSettingsMenu() {
    QMenu* m = menuBar()->addMenu(QStringLiteral("設定 (&S)"));
    IniOps* i = ini_.get();
    connect(menuItem(m, "SetViewPctrBx", QStringLiteral("現在の設定を表示(PctrBx) (&V)"),
                 QKeySequence(Qt::SHIFT | Qt::Key_F11)),
            &QAction::triggered, this, [i] { i->SetViewPctrBx_Click(); });
    connect(menuItem(m, "SetViewDtTxtBx", QStringLiteral("現在の設定を表示(DtTxtBx) (&D)"),
                 QKeySequence(Qt::SHIFT | Qt::Key_F12)),
            &QAction::triggered, this, [i] { i->SetViewDtTxtBx_Click(); });
    m->addSeparator();
    connect(menuItem(m, "SetRc", QStringLiteral("現在の設定をINIファイルに記録 (&R)")),
            &QAction::triggered, this, [i] { i->SetRc_Click(); });
    connect(menuItem(m, "INIF", QStringLiteral("INIファイルの編集 (&I)"), QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, [i] { i->INIF_Click(); });
    QMenu* how = m->addMenu(QStringLiteral("INIファイルの編集方法 (&E)"));
    auto* g = new QActionGroup(this);
    for (auto [name, caption, v] : {std::tuple{"INIFEdNtpd", QStringLiteral("外部エディター (&0)"), 0},
                                    std::tuple{"INIFEdTxBx", QStringLiteral("テキストボックス (&1)"), 1}}) {
        QAction* a = menuItem(how, name, caption);
        a->setCheckable(true);
        g->addAction(a);
        const int value = v;
        connect(a, &QAction::triggered, this, [this, i, value] {
            i->setINIEd(value);
            syncOptionChecks();
        });
    }
    m->addSeparator();
    connect(menuItem(m, "INIFNew", QStringLiteral("INIファイルで初期化 (&N)"), QKeySequence(Qt::CTRL | Qt::Key_N)),
            &QAction::triggered, this, [this, i] {
                // Reading the INI file again may change any of the options, so the checks are set
                // from the settings afterwards.
                i->INIFNew_Click();
                syncOptionChecks();
            });
}

// Sets the mark for each option from the settings; the exclusive groups then clear the other
// items. setChecked does not send triggered, so the menu handlers, which call this function
// themselves, are not started again. An EndCr other than 0 or 1 marks the end position.
void FMain::syncOptionChecks() {
    const Settings& s = wb_->set;
    action(s.PgStP ? "PgCrsrStON" : "PgCrsrStOFF")->setChecked(true);
    action(s.EndCr == 0 ? "EndCrsrNCntrl" : s.EndCr == 1 ? "EndCrsrStPt" : "EndCrsrEndPt")->setChecked(true);
    action(s.HltCr ? "HltCrsrHltPt" : "HltCrsrNCntrl")->setChecked(true);
    action(s.KepRc ? "KepClpBRc" : "KepClpBRcN")->setChecked(true);
    if (QAction* a = action(s.INIEd ? "INIFEdTxBx" : "INIFEdNtpd")) a->setChecked(true);
    if (QAction* a = action(s.PctrR ? "RdrwON" : "RdrwOFF")) a->setChecked(true);
}

void FMain::recentFilesChanged() {
    for (QAction* a : recentActions_) {
        fileMenu_->removeAction(a);
        // Deletion is put off because this may run from the handler of one of these very actions,
        // when a click on a recent file changes the list. Deleting the sender inside its own
        // signal would leave Qt working on freed memory.
        a->deleteLater();
    }
    recentActions_.clear();
    const std::vector<QString>& list = wb_->tx.SprtFl;
    for (size_t k = 0; k < list.size(); ++k) {
        auto* a = new QAction(list[k], fileMenu_);
        // Names count from 1, because SprtFl0 is the separator, while the captured index counts
        // from 0 as the list does. Inserting before recentEnd_ each time keeps the order of the
        // list.
        a->setObjectName(QStringLiteral("SprtFl%1").arg(k + 1));
        const int index = int(k);
        connect(a, &QAction::triggered, this, [this, index] { text_->recentClick(index); });
        fileMenu_->insertAction(recentEnd_, a);
        recentActions_.push_back(a);
    }
    recentSeparator_->setVisible(!list.empty());
}

// ---------------------------------------------------------------- Host

void FMain::labelChanged(LabelId id) {
    QLabel* l = labels_[id];
    if (!l) return;
    l->setText(wb_->lbl[id]);
    // The whole text, however much of it the label has room for; the timer
    // labels say how to switch their timer off.
    if (id == Lbl10 || id == Lbl11 || id == Lbl12)
        l->setToolTip(wb_->lbl[id].isEmpty() ? QString()
                      : id == Lbl10 ? QStringLiteral(" Ctrl + 左クリック  ⇒  Tm  OFF ")
                      : id == Lbl11 ? QStringLiteral(" Ctrl + 左クリック  ⇒  Tw  OFF ")
                                    : QStringLiteral(" Ctrl + 左クリック  ⇒  Td  OFF "));
    else
        l->setToolTip(wb_->lbl[id]);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, toQColor(wb_->lblColor[id]));
    l->setPalette(p);
    // A label change also serves as an occasion to bring the data box and the graph widgets up to
    // date with the state.
    syncDataBox();
    syncGraphWidgets();
}

void FMain::pictureChanged() {
    // The test covers calls made before the constructor has created the widget. update() merely
    // schedules a paint, so many changes in a row can end in a single one.
    if (pictureWidget_) pictureWidget_->update();
    syncGraphWidgets();
}

QString FMain::tfxText() const {
    return textpos::fromWidgetText(tfx_->toPlainText());
}

// Line breaks are made uniform before they are converted for the widget. As the handler for
// textChanged is silenced meanwhile, changed_ is set by hand, and for an empty text too.
void FMain::setTfxText(const QString& crlfText) {
    settingText_ = true;
    tfx_->setPlainText(textpos::toWidgetText(textpos::normalizeBreaks(crlfText)));
    settingText_ = false;
    changed_ = true;
}

// Positions outside the widget count a line break as CR LF, two characters, where the widget
// counts one. In a text of the lines AB and C, the C is at 3 in the widget and at 4 for the
// language.
int FMain::caret() const {
    return textpos::fromWidgetPos(tfx_->toPlainText(), tfx_->textCursor().position());
}

void FMain::setCaret(int pos) {
    const QString crlf = tfxText();
    QTextCursor c = tfx_->textCursor();
    // The limit is applied in language positions, before the conversion. For the lines AB and C
    // the text has 5 characters with CR LF, so a request for 9 goes to the end and a negative one
    // to the start.
    c.setPosition(textpos::toWidgetPos(crlf, std::clamp(pos, 0, int(crlf.size()))));
    settingText_ = true;
    tfx_->setTextCursor(c);
    settingText_ = false;
}

bool FMain::tfxVisible() const { return tfx_->isVisible(); }
void FMain::focusTfx() { tfx_->setFocus(); }
bool FMain::coordinateInputVisible() const { return txyz_[0] && txyz_[0]->isVisible(); }
void FMain::focusCoordinateInput() {
    if (txyz_[0]) txyz_[0]->setFocus();
}

void FMain::syncDataBox() {
    // Commands that write the data text between yields are shown here.
    if (data_ && wb_->rc.DtTxBox != dataShown_) dataBoxChanged();
}

void FMain::dataBoxChanged() {
    // The flag stops the handler for textChanged from writing the text back into the state. Noting
    // the text as shown at the end makes the next syncDataBox find nothing to do.
    settingData_ = true;
    data_->setPlainText(textpos::toWidgetText(wb_->rc.DtTxBox));
    settingData_ = false;
    dataShown_ = wb_->rc.DtTxBox;
}

// isHidden tells whether the box itself was hidden. isVisible would also be false whenever the
// main window is hidden, and a box that is switched on would then be reported as off.
bool FMain::dataBoxVisible() const { return !data_->isHidden(); }

void FMain::setDataBoxVisible(bool v) {
    data_->setVisible(v);
}

void FMain::focusDataBox() { data_->setFocus(); }

void FMain::showInput(const QString& text, bool selectAll, bool focus) {
    input_->setText(text);
    // The line is shown before it is given the focus, because a hidden widget cannot take the
    // focus at once.
    input_->show();
    if (selectAll) input_->selectAll();
    if (focus) input_->setFocus();
}

void FMain::hideInput() { input_->hide(); }
QString FMain::inputText() const { return input_->text(); }
bool FMain::inputVisible() const { return !input_->isHidden(); }

void FMain::setTextLook(const TextLook& look) {
    QFont f(mapFontFamily(look.family));
    if (look.size > 0) f.setPointSizeF(look.size);
    // The styles are decimal digits: thousands for bold, hundreds for italic, tens for underline,
    // ones for strike-out. 1010 is bold and underlined; the sign is ignored. fontDialog builds the
    // same code from the chosen font, so the two must stay in step.
    const int code = std::abs(look.styles);
    f.setBold(code / 1000 % 10 == 1);
    f.setItalic(code / 100 % 10 == 1);
    f.setUnderline(code / 10 % 10 == 1);
    f.setStrikeOut(code % 10 == 1);
    // The text box and the data box get the same look. For the tab width, a TbStp of 32 means 32 /
    // 4 = 8 characters, which at 8 pixels a character is 64 pixels.
    for (QPlainTextEdit* box : {tfx_, data_}) {
        box->setFont(f);
        QPalette p = box->palette();
        p.setColor(QPalette::Text, toQColor(look.color));
        p.setColor(QPalette::Base, toQColor(look.back));
        box->setPalette(p);
        // TbStp counts quarter characters, as the original's dialog units.
        box->setTabStopDistance(QFontMetricsF(f).averageCharWidth() * wb_->set.TbStp / 4.0);
    }
}

// Turns caption and pattern pairs divided by bars into Qt's form. "Text (*.txt)|*.txt|All ( *.*
// )|*.*" becomes "Text (*.txt *.TXT);;All ( *.* )": the first caption's bracket lacks the added
// spelling and is replaced, the second matches and stays.
QString FMain::qtFilter(const QString& filter) {
    const QStringList parts = filter.split(QChar('|'));
    QStringList out;
    // The step of two needs a complete pair, so a last caption without its pattern is dropped, and
    // an empty filter gives an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QChar(';'), Qt::SkipEmptyParts)) {
            // Names on this system keep their case: offer the usual spellings.
            for (const QString& v : {p, p.toLower(), p.toUpper()})
                if (!patterns.contains(v)) patterns << v;
        }
        // A caption that already shows its patterns ("All ( *.* )") carries
        // them for Qt, which reads the last bracket of a filter.
        QString caption = parts[i].trimmed();
        const qsizetype open = caption.lastIndexOf(QChar('('));
        if (caption.endsWith(QChar(')')) && open >= 0) {
            const QStringList own = caption.mid(open + 1, caption.size() - open - 2).split(QChar(' '), Qt::SkipEmptyParts);
            if (own == patterns) {
                out << caption;
                continue;
            }
            caption = caption.left(open).trimmed();
        }
        out << caption + QStringLiteral(" (") + patterns.join(QChar(' ')) + QChar(')');
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<QString> FMain::openFileDialog(const FileDialogRequest& r) {
    // Without a name the dialog opens in the folder; with one, the folder gets its closing slash
    // first and the file is proposed. An empty answer means the dialog was cancelled and is
    // returned as no value.
    const QString start = r.name.isEmpty() ? r.folder : withSlash(r.folder) + r.name;
    const QString p = QFileDialog::getOpenFileName(this, QString(), start, qtFilter(r.filter));
    if (p.isEmpty()) return std::nullopt;
    return p;
}

std::optional<QString> FMain::saveFileDialog(const FileDialogRequest& r) {
    const QString start = r.name.isEmpty() ? r.folder : withSlash(r.folder) + r.name;
    QFileDialog::Options o;
    // Qt asks before overwriting unless told otherwise, so the option is needed just when the
    // request wants no question.
    if (!r.overwritePrompt) o |= QFileDialog::DontConfirmOverwrite;
    const QString p = QFileDialog::getSaveFileName(this, QString(), start, qtFilter(r.filter), nullptr, o);
    if (p.isEmpty()) return std::nullopt;
    return p;
}

std::optional<TextLook> FMain::fontDialog(const TextLook& current) {
    QFont f(mapFontFamily(current.family));
    if (current.size > 0) f.setPointSizeF(current.size);
    // The original sent two Tabs to its dialog so that typing starts in the
    // size field; Qt's own dialog is given that focus directly (its fields:
    // family, style, size). It has no colour field: the text colour stays and
    // is changed through the colour menu.
    QFontDialog dlg(f, this);
    dlg.setOption(QFontDialog::DontUseNativeDialog);
    // The zero timer fires once exec() below runs its event loop, when the dialog is being shown.
    // With the dialog as its context, the call is dropped if the dialog has gone, and the size
    // test leaves the focus alone if Qt's dialog has fewer fields.
    QTimer::singleShot(0, &dlg, [&dlg] {
        const QList<QLineEdit*> edits = dlg.findChildren<QLineEdit*>();
        if (edits.size() >= 3) {
            edits[2]->setFocus(Qt::TabFocusReason);
            edits[2]->selectAll();
        }
    });
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QFont chosen = dlg.selectedFont();
    // Starting from the current look keeps the colours, which this dialog does not offer.
    TextLook l = current;
    l.family = chosen.family();
    l.size = chosen.pointSizeF();
    l.styles = (chosen.bold() ? 1000 : 0) + (chosen.italic() ? 100 : 0) +
               (chosen.underline() ? 10 : 0) + (chosen.strikeOut() ? 1 : 0);
    return l;
}

std::optional<uint32_t> FMain::colorDialog(uint32_t initialBgr) {
    const QColor c = QColorDialog::getColor(toQColor(initialBgr), this);
    // Qt returns an invalid colour when the dialog is cancelled, which keeps a cancelled choice
    // apart from black.
    if (!c.isValid()) return std::nullopt;
    return fromQColor(c);
}

bool FMain::askOkCancel(const QString& text) {
    // Enter accepts, as OK is the default button. Closing the box or pressing Escape counts as
    // Cancel and gives false.
    return QMessageBox::question(this, windowTitle(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

void FMain::messageBox(const QString& text) {
    QMessageBox::information(this, windowTitle(), text);
}

bool FMain::startProgram(const QString& program, const QStringList& args, WindowMode mode, QString* why) {
    // On X11 the window manager is asked for the mode once the program's
    // window comes; other desktops leave the window to the program.
    xcb_connection_t* x = X11WindowMode::appConnection();
    X11WindowMode* watch = x ? new X11WindowMode(x, X11WindowMode::rootOf(x), mode, this) : nullptr;
    qint64 pid = 0;
    const bool started = startOutsideProgram(program, args, why, ChildStreams::Inherit, &pid);
    // Without a process id there is no window to look for, so the watcher is removed. The program
    // may still have started, and this is why the result is started and not false.
    if (!started || pid <= 0) {
        delete watch;
        return started;
    }
    if (watch) watch->watch(pid);
    return true;
}

bool FMain::setClipboardText(const QString& text) {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c) return false;
    c->clear();
    c->setText(text);
    return true;
}

QString FMain::clipboardText() const {
    QClipboard* c = QGuiApplication::clipboard();
    // Other programs here give lines with LF; the language's lines end in CR LF.
    return c ? textpos::normalizeBreaks(c->text()) : QString();
}

void FMain::yield() {
    // The data text is put into its box before the events are handled, so the paint that follows
    // shows it. Handling events can run any key, timer or close handler, so callers must expect
    // the state to have changed when this returns.
    syncDataBox();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void FMain::setPointer(Pointer p) {
    // Override cursors form a stack in Qt. This function keeps at most one of its own there: it
    // removes the old one before it sets another, and does nothing for an unchanged pointer, so
    // one restore is enough to return to the default.
    if (p == pointer_) return;
    if (pointer_ != Pointer::Default) QGuiApplication::restoreOverrideCursor();
    pointer_ = p;
    if (p == Pointer::Hourglass) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (p == Pointer::ArrowHourglass) QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void FMain::hideMainWindow(int64_t untilMs) {
    // The value is a point in time on the clock of Core::nowMs, not a duration. It is set before
    // the timer starts, because the timer's handler compares against it.
    showAt_ = untilMs;
    setVisible(false);
    timer5_.start();
}

void FMain::showMainWindow() {
    // Stopping the timer first also makes an early call end the waiting, so no later tick acts on
    // the old time.
    timer5_.stop();
    if (!isVisible()) show();
}

// The close runs from the event loop and not inside the caller, which can return first, before
// closeEvent unloads the state.
void FMain::closeMainWindow() { QTimer::singleShot(0, this, &QWidget::close); }

bool FMain::clipboardHasText() const { return clipboard::hasText(); }
std::optional<QImage> FMain::clipboardImage() const { return clipboard::image(); }
bool FMain::setClipboardImage(const QImage& image) { return clipboard::setImage(image); }
bool FMain::playMedia(const QString& path, QString* why) { return media_.playMedia(path, why); }
bool FMain::controlMedia(MediaControl c, QString* why) { return media_.control(c, why); }
bool FMain::sendKeys(const std::vector<KeyStroke>& strokes, QString* why) {
    return sendKeysToFocus(strokes, why);
}

void FMain::startIntervalTimer(TimerId id, int intervalMs) { timers_[size_t(id)].start(intervalMs); }
void FMain::stopIntervalTimer(TimerId id) { timers_[size_t(id)].stop(); }

// Adding the flag keeps the others, so a maximised window comes back maximised from its icon.
void FMain::minimizeWindow() { setWindowState(windowState() | Qt::WindowMinimized); }

// ---------------------------------------------------------------- events

bool FMain::labelClick(QObject* obj, QEvent* ev) {
    // The cast is valid because eventFilter calls this for button presses alone. A true result
    // means the click is used up and the label does not get it.
    auto* me = static_cast<QMouseEvent*>(ev);
    if (me->button() != Qt::LeftButton) return false;
    const Qt::KeyboardModifiers m = me->modifiers();
    for (LabelId id : {Lbl10, Lbl11, Lbl12}) {
        if (obj != labels_[id]) continue;
        interp_->timerLabelClick(id, m & Qt::ControlModifier);
        return true;
    }
    for (LabelId id : {Lbl1, Lbl2, Lbl3, Lbl4}) {
        if (obj != labels_[id]) continue;
        // The modifiers must match exactly: Alt alone, no key at all, or Ctrl alone on Lbl1, which
        // clears the changed mark and shows the cursor position again. Another combination does
        // nothing, yet the click is still used up.
        if (m == Qt::AltModifier) text_->labelClick(id, true);
        else if (m == Qt::ControlModifier && id == Lbl1) {
            clearTfxChanged();
            interp_->showCursorPos();
        } else if (m == Qt::NoModifier) text_->labelClick(id, false);
        return true;
    }
    return false;
}

// Each step either uses the event up by returning true or leaves it to the next. The order sets
// the priority: the editor sees mouse events and shortcut checks first, then come the label
// clicks, and for key presses communication goes before Escape, the box and page keys, the editor
// and last the chords.
bool FMain::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseMove ||
        ev->type() == QEvent::MouseButtonRelease) {
        if (editorMouse(obj, ev)) return true;
    }
    if (ev->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        QWidget* wdg = qobject_cast<QWidget*>(obj);
        if (wdg && wdg->window() == this && editorKey(obj, ke, true)) {
            // Qt sends ShortcutOverride before it looks for a shortcut. Accepting it makes the key
            // arrive as a normal press, which editorKey then gets below with false as its last
            // argument, so both calls must agree on the keys.
            ke->accept();
            return true;
        }
    }
    if (ev->type() == QEvent::MouseButtonPress) {
        if (searchLabelClick(obj, ev)) return true;
        if (labelClick(obj, ev)) return true;
        auto* me = static_cast<QMouseEvent*>(ev);
        // In a scrolling text box the mouse events go to the viewport, so the test is against that
        // and not the box itself.
        if (obj == data_->viewport() && me->button() == Qt::LeftButton &&
            me->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
            text_->DtTxtClr();
            return true;
        }
        if (obj == input_ && me->button() == Qt::LeftButton) {
            // The selection waits until the press has been handled, because the line places its
            // caret on the press and would drop a selection made now.
            QTimer::singleShot(0, input_, &QLineEdit::selectAll);
        }
        return QMainWindow::eventFilter(obj, ev);
    }
    if (ev->type() == QEvent::FocusIn && obj == tfx_) {
        // A command-line file with the start mark runs now, after the focus settles.
        if (wb_->KEPFLoadSt == 2) QTimer::singleShot(0, this, [this] { TFX_GotFocus(*interp_); });
        return QMainWindow::eventFilter(obj, ev);
    }
    if (ev->type() == QEvent::ShortcutOverride) {
        // Alt+Shift+Z must reach the key handler, not a menu mnemonic.
        auto* ke = static_cast<QKeyEvent*>(ev);
        const Qt::KeyboardModifiers m = ke->modifiers();
        if (ke->key() == Qt::Key_Z && (m & Qt::ShiftModifier) && !(m & Qt::ControlModifier) &&
            (m & (Qt::AltModifier | Qt::MetaModifier))) {
            ev->accept();
            return true;
        }
        QWidget* wdg = qobject_cast<QWidget*>(obj);
        if (wdg && wdg->window() == this && commKey(static_cast<QKeyEvent*>(ev), true)) {
            ev->accept();
            return true;
        }
        return QMainWindow::eventFilter(obj, ev);
    }
    if (ev->type() != QEvent::KeyPress) return QMainWindow::eventFilter(obj, ev);
    auto* ke = static_cast<QKeyEvent*>(ev);
    // Keys also pass through here on their way to the native window, which is not a widget, so the
    // cast fails and the key is not handled twice. Keys for dialogs and tool windows have another
    // window() and are left alone.
    QWidget* wdg = qobject_cast<QWidget*>(obj);
    if (!wdg || wdg->window() != this) return QMainWindow::eventFilter(obj, ev);
    if (commKey(ke, false)) return true;
    const Qt::KeyboardModifiers m = ke->modifiers();
    const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    if (ke->key() == Qt::Key_Escape && !shift && !ctrl && !alt) {
        // EscKeyDown runs first, and PgON is read after it. The input line is cancelled just when
        // PgON is 0 by then and the line is open.
        interp_->EscKeyDown();
        if (wb_->PgON == 0 && inputVisible()) text_->inputEscape();
        return true;
    }
    if (alt && !shift && !ctrl && wb_->gr.BxPctrVVsbl >= AddShown) {
        const int k = ke->key();
        // The arrows become a step: Alt and Left gives (-1, 0), Alt and Down gives (0, 1). While
        // the box is hidden, or for other keys, the press goes on to the tests below.
        const int dx = k == Qt::Key_Left ? -1 : k == Qt::Key_Right ? 1 : 0;
        const int dy = k == Qt::Key_Up ? -1 : k == Qt::Key_Down ? 1 : 0;
        if (dx || dy) {
            picture::moveAdd(*interp_, dx, dy);
            pictureWidget_->update();
            return true;
        }
    }
    // Page moves need the text box itself as the receiver, so these keys keep their usual meaning
    // in the other fields. Shift is passed on to pageMove and does not prevent the move.
    if (alt && !ctrl && obj == tfx_) {
        const int k = ke->key();
        if (k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End) {
            const pages::PageMove mv = k == Qt::Key_PageUp     ? pages::PageMove::Previous
                                       : k == Qt::Key_PageDown ? pages::PageMove::Next
                                       : k == Qt::Key_Home     ? pages::PageMove::First
                                                               : pages::PageMove::Last;
            pages::pageMove(*interp_, mv, shift);
            return true;
        }
    }
    // Alt may arrive as Meta when pressed after Shift.
    if (shift && !ctrl && (alt || (m & Qt::MetaModifier)) && ke->key() == Qt::Key_Z) {
        interp_->allTimersOff();
        return true;
    }
    if (editorKey(obj, ke, false)) return true;
    if (shift && ctrl && ke->key() == Qt::Key_Space) {
        // The chord ends communication as well as the run.
        if (wb_->cm.CmcON || wb_->cm.CmcPrtOpn) comm::end(*interp_);
        interp_->HardAbort();
        return true;
    }
    if (isProgramOffChord(ke)) {
        programOff();
        return true;
    }
    return QMainWindow::eventFilter(obj, ev);
}

bool FMain::isProgramOffChord(const QKeyEvent* ke) {
    // Shift, Ctrl and Alt held, pressed in any order. Whether a modifier's
    // own press already carries its flag differs between platforms, and on
    // X11 an Alt pressed after Shift arrives as Meta.
    Qt::KeyboardModifiers held = ke->modifiers();
    // The key being pressed is added to those already held. With Shift and Ctrl down and Alt
    // arriving as Meta, the third flag comes from this switch and the chord is complete. A key
    // that is not a modifier ends the test, so Shift, Ctrl, Alt and A is not the chord.
    switch (ke->key()) {
    case Qt::Key_Shift: held |= Qt::ShiftModifier; break;
    case Qt::Key_Control: held |= Qt::ControlModifier; break;
    case Qt::Key_Alt:
    case Qt::Key_Meta: held |= Qt::AltModifier; break;
    default: return false;
    }
    if (held & Qt::MetaModifier) held |= Qt::AltModifier;
    return (held & Qt::ShiftModifier) && (held & Qt::ControlModifier) && (held & Qt::AltModifier);
}

void FMain::programOff() {
    // BusySw is dropped before the program is ended, so handlers that return while it is set, like
    // the one that clears the picture box, answer again.
    wb_->BusySw = false;
    interp_->ProgramOff();
}

void FMain::changeEvent(QEvent* ev) {
    // This event comes when the window loses the activation as well as when it gains it; the
    // second test picks out the gain.
    if (ev->type() == QEvent::ActivationChange && isActiveWindow()) FMain_Activate(*interp_);
    if (ev->type() == QEvent::WindowStateChange) scheduleRelayout();
    QMainWindow::changeEvent(ev);
}

void FMain::closeEvent(QCloseEvent* ev) {
    if (!unloaded_) {
        // The flag is set before the work starts, so a second close, even one that arrives during
        // the unloading, does not run it again. The database window is closed while the state it
        // works on is still loaded. The close itself is accepted each time.
        unloaded_ = true;
        if (dtbs_) dtbs_->close();
        FMain_Unload(*interp_, *ini_);
    }
    ev->accept();
}

} // namespace morva
