// The window's side of the layouts: the facts the computation needs, the
// placement of the window and its controls, the menus and keys that choose
// a layout, and the notifications of the window manager.
#include "app/fmain.h"
#include "app/fDtBs.h"
#include "app/fprnt.h"
#include "app/fsrch.h"
#include "app/menu_item.h"
#include "lang/layout.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <cmath>

namespace morva {

namespace {

// Rounds to the nearest pixel instead of cutting off. pxRect rounds place and size apart, so a
// right edge can land a pixel off: x and w of 10.4 pixels each give 10 + 10 = 20, though the exact
// edge at 20.8 would round to 21.
int px(double tw) { return int(std::lround(tw / kTwipsPerPx)); }
QRect pxRect(const TwRect& r) { return QRect(px(r.x), px(r.y), px(r.w), px(r.h)); }

// A tool window's size with its frame: as the window manager framed it when
// it has been on the screen, else the size it will open with.
QSize toolSize(const QWidget* t) {
    // Before the native window exists there is no frame to measure, so the size hint below comes
    // without one.
    if (t->testAttribute(Qt::WA_WState_Created)) return t->frameGeometry().size();
    return t->sizeHint().expandedTo(t->minimumSizeHint());
}

// Moves a tool window (its frame's top left) and shows it when meant to be
// visible; a hidden one keeps the place for when it opens.
void placeTool(QWidget* t, const TwRect& r, bool visible) {
    // An empty rectangle means the layout has no place for the tool, which is then neither moved
    // nor shown. Width and height serve just for this test; the tool keeps its own size. A window
    // that is already open is not hidden here when visible is false.
    if (!t || r.w <= 0 || r.h <= 0) return;
    const QPoint at(px(r.x), px(r.y));
    if (t->frameGeometry().topLeft() != at) t->move(at);
    if (visible && t->isHidden()) t->show();
}

} // namespace

// Collects the measurements for the layout, for place as well as for relayoutIfNeeded. Although
// const, it also stores the frame widths it sees, so that they are still known while the window is
// hidden or minimized and has no usable frame.
WindowFacts FMain::facts() const {
    WindowFacts f;
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (s) {
        const QRect g = s->geometry(), a = s->availableGeometry();
        f.screenWPx = g.width();
        f.screenHPx = g.height();
        f.workXPx = a.x();
        f.workYPx = a.y();
        f.workWPx = a.width();
        f.workHPx = a.height();
    }
    // Minimized is asked first, because a window minimized from the maximized state carries both
    // flags in Qt.
    if (isMinimized()) f.state = WinState::Minimized;
    else if (isMaximized()) f.state = WinState::Maximized;
    // The frame as the window manager drew it last (none before the window
    // is shown: the notification after showing lays out again).
    if (isVisible() && !isMinimized()) {
        // QRect::right() and bottom() are the last pixel inside, which cancels out since both
        // rectangles count the same way: a frame from 100 with width 816 ends at 915, a client
        // from 108 with width 800 ends at 907, so the frame is 8 pixels on either side.
        const QRect fr = frameGeometry(), cl = geometry();
        const FrameExtents e{cl.left() - fr.left(), fr.right() - cl.right(), cl.top() - fr.top(),
                             fr.bottom() - cl.bottom()};
        // For a maximized window the rectangle it really got replaces the screen's available area,
        // so the layout fills what the window manager granted.
        if (f.state == WinState::Maximized) {
            knownMaxFrame_ = e;
            f.workXPx = fr.x();
            f.workYPx = fr.y();
            f.workWPx = fr.width();
            f.workHPx = fr.height();
        } else {
            knownFrame_ = e;
        }
    }
    f.frame = knownFrame_;
    // A default value counts as not yet measured; the normal frame stands in until the window has
    // been seen maximized.
    f.maxFrame = knownMaxFrame_ == FrameExtents{} ? knownFrame_ : knownMaxFrame_;
    f.menuBarPx = menuBar()->isVisible() ? menuBar()->height() : menuBar()->sizeHint().height();
    f.bEndW = end_->sizeHint().width() * kTwipsPerPx;
    // The larger of 60 pixels and four LblW, compared in pixels and turned back into twips: an
    // LblW of 10 pixels gives 40 and so 60, one of 20 pixels gives 80.
    const double boxW = std::max(60.0, 4 * wb_->ly.LblW / kTwipsPerPx) * kTwipsPerPx;
    f.txyzW = {boxW, boxW, boxW};
    f.tInputW = wb_->ly.TInputW;
    if (fsrch_) {
        const QSize sz = toolSize(fsrch_);
        f.fsrchW = sz.width() * kTwipsPerPx;
        f.fsrchH = sz.height() * kTwipsPerPx;
    }
    if (fprnt_) {
        const QSize sz = toolSize(fprnt_);
        f.fprntW = sz.width() * kTwipsPerPx;
        f.fprntH = sz.height() * kTwipsPerPx;
    }
    return f;
}

// Clears the three state flags before setting the wanted one, so that no earlier state survives
// beside it. A window not yet visible just stores the flags, because the show calls further down
// would bring it onto the screen too early.
void FMain::setWindowState(WinState s) {
    Qt::WindowStates st = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (s == WinState::Minimized) st |= Qt::WindowMinimized;
    if (s == WinState::Maximized) st |= Qt::WindowMaximized;
    if (!isVisible()) return QMainWindow::setWindowState(st);
    if (s == WinState::Minimized) showMinimized();
    else if (s == WinState::Maximized) showMaximized();
    else showNormal();
}

QRect FMain::placedFrame() const { return pxRect(placed_.outer); }

// Carries out a computed layout. While placing_ is set, scheduleRelayout ignores the resize and
// move events that these very calls raise; without it a layout could ask for the next one.
void FMain::place(const WindowPlacement& p) {
    const WindowFacts f = facts();
    placing_ = true;
    // Other states leave the outer rectangle to the window manager. resize() takes the size
    // without the frame, so the frame is subtracted first: 816 x 639 outside with 8 left, 8 right,
    // 31 above and 8 below leaves 800 x 600. move() takes the frame's corner.
    if (p.state == WinState::Normal) {
        const QRect outer = pxRect(p.outer);
        const QSize client(outer.width() - f.frame.left - f.frame.right,
                           outer.height() - f.frame.top - f.frame.bottom);
        if (geometry().size() != client) resize(client);
        if (frameGeometry().topLeft() != outer.topLeft()) move(outer.topLeft());
    }
    const int h = std::max(1, px(p.lblH));
    auto put = [&](QWidget* wd, const TwRect& r, bool label) {
        if (label) {
            QFont font = wd->font();
            if (font.pointSize() != p.fontSize) {
                font.setPointSize(p.fontSize);
                wd->setFont(font);
            }
        }
        // setGeometry keeps to a widget's minimum and maximum size, so both limits are lifted
        // first; otherwise a small rectangle would not be obeyed.
        wd->setMinimumSize(0, 0);
        wd->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        wd->setGeometry(pxRect(r));
    };
    put(tfx_, p.part[PartTFX], false);
    put(pictureBox(), p.part[PartBxPctrF], false);
    if (printPreview_) put(printPreview_, p.part[PartBxPctrF], false);   // the preview takes its place
    put(data_, p.part[PartBxTxD], false);
    const std::pair<LabelId, LayoutPart> labels[] = {
        {Lbl1, PartLbl1}, {Lbl2, PartLbl2}, {Lbl3, PartLbl3}, {Lbl4, PartLbl4}, {Lbl5, PartLbl5},
        {Lbl6, PartLbl6}, {Lbl7, PartLbl7}, {Lbl8, PartLbl8}, {Lbl9, PartLbl9}, {Lbl10, PartLbl10},
        {Lbl11, PartLbl11}, {Lbl12, PartLbl12}, {LPgMssg, PartLPgMssg}, {LCrMv, PartLCrMv},
        {LSrRrArLmt, PartLSrRrArLmt}};
    for (auto [id, part] : labels) put(labels_[id], p.part[size_t(part)], true);
    put(end_, p.part[PartBEnd], true);
    put(input_, p.part[PartTInput], true);
    for (int i = 0; i < 3; ++i) put(txyz_[size_t(i)], p.part[size_t(PartTXYZ1 + i)], true);
    (void)h;
    // Each raise() puts its widget on top of its siblings, so the order counts: the X, Y, Z boxes
    // end above the input box, and that above the end button.
    end_->show();
    end_->raise();
    input_->raise();
    for (QLineEdit* b : txyz_) b->raise();
    if (p.txyz3Hidden) txyz_[2]->hide();
    placeTool(fsrch_, p.part[PartFSrch], wb_->sr.visible);
    placeTool(fprnt_, p.part[PartFPrnt], wb_->pr.FPrntVsbl);
    // The comparison base for relayoutIfNeeded. The facts are those from before the move, so a
    // frame that the window manager draws differently afterwards shows up as a difference.
    placed_ = p;
    placedFacts_ = f;
    hasPlacement_ = true;
    placing_ = false;
}

// Leaves the visibility flags in the workbench as they are, so a later place() shows the search
// and print windows again if their flags are still set. The database window goes just on request.
void FMain::hideToolWindows(bool database) {
    if (fsrch_) fsrch_->hide();
    if (fprnt_) fprnt_->hide();
    if (database && dtbs_) dtbs_->hide();
}

// A negative width asks for half the program text box, in whole pixels: 801 gives 400. Position
// and height stay.
void FMain::setInputWidth(double tw) {
    QRect r = input_->geometry();
    r.setWidth(tw < 0 ? tfx_->width() / 2 : px(tw));
    input_->setGeometry(r);
}

// Starting a running timer begins its interval anew, so the stream of events from dragging an edge
// is gathered instead of each one causing a layout.
void FMain::scheduleRelayout() {
    if (!hasPlacement_ || placing_) return;
    relayoutTimer_.start();
}

// Compares the present facts with those place() recorded and asks for a new layout just when they
// differ. It keeps out while a layout is being computed.
void FMain::relayoutIfNeeded() {
    if (!hasPlacement_ || wb_->ly.laying) return;
    const WindowFacts f = facts();
    const WinState now = f.state;
    // The state is stored before the returns below, so one change is reported once and not again
    // at the next notification.
    const bool stateChanged = now != lastState_;
    lastState_ = now;
    if (now == WinState::Minimized) {
        if (stateChanged) winlayout::resized(*interp_, now);
        return;
    }
    bool differs = stateChanged || placed_.state != now || f.frame != placedFacts_.frame ||
                   f.menuBarPx != placedFacts_.menuBarPx || f.screenWPx != placedFacts_.screenWPx ||
                   f.screenHPx != placedFacts_.screenHPx;
    // A normal window must stand where place() put it. Otherwise place() did not set the outer
    // rectangle, so the work area and the maximized frame are compared instead.
    if (now == WinState::Normal) differs = differs || frameGeometry() != placedFrame();
    else
        differs = differs || f.workXPx != placedFacts_.workXPx || f.workYPx != placedFacts_.workYPx ||
                  f.workWPx != placedFacts_.workWPx || f.workHPx != placedFacts_.workHPx ||
                  f.maxFrame != placedFacts_.maxFrame;
    if (!differs) {
        relayoutTries_ = 0;
        return;
    }
    // A window manager that keeps its own idea of the size wins after a few tries.
    if (stateChanged) relayoutTries_ = 0;
    else if (++relayoutTries_ > 3) return;
    // Without a state change, a lasting difference gets here three times: counts 1, 2 and 3 pass,
    // 4 returns above. Agreement or a new state sets the count back to 0.
    winlayout::resized(*interp_, now);
}

void FMain::resizeEvent(QResizeEvent* ev) {
    QMainWindow::resizeEvent(ev);
    scheduleRelayout();
}

void FMain::moveEvent(QMoveEvent* ev) {
    QMainWindow::moveEvent(ev);
    scheduleRelayout();
}

// The lambdas keep the raw interpreter pointer, so interp_ must exist before this is called and
// must outlive the actions.
void FMain::buildWindowMenus() {
    Interp* in = interp_.get();
    QMenu* m = menuBar()->addMenu(QStringLiteral("ウインドウサイズ  (&Z)"));
    m->menuAction()->setObjectName(QStringLiteral("TtlSz"));
    auto entry = [this, in](QMenu* menu, const char* name, const QString& caption, const char* mode,
                            const QKeySequence& k = {}) {
        // The lambda holds the pointer mode, not a copy of its text, so pass string literals.
        connect(menuItem(menu, name, caption, k), &QAction::triggered, this,
                [in, mode] { winlayout::openEntry(*in, QString::fromLatin1(mode)); });
    };
    entry(m, "SzSmall", QStringLiteral("縮小サイズの変更 (&S)"), "SzSmall");
    entry(m, "SzScrMd", QStringLiteral("標準サイズの変更 (&M)"), "SzScrMd", QKeySequence(Qt::CTRL | Qt::Key_W));
    entry(m, "SzXYRt", QStringLiteral("縮小標準の縦横比率 (&R)　　Alt+W"), "SzXYRt");
    // Alt+W sits on an action of its own with application scope, so it works from the tool windows
    // too. The menu item has no shortcut, which is why its caption spells the key out.
    auto* xy = new QAction(this);
    xy->setObjectName(QStringLiteral("SzXYRtKey"));
    xy->setShortcut(QKeySequence(Qt::ALT | Qt::Key_W));
    xy->setShortcutContext(Qt::ApplicationShortcut);
    addAction(xy);
    connect(xy, &QAction::triggered, this, [in] { winlayout::openEntry(*in, QStringLiteral("SzXYRt")); });
    m->addSeparator();
    // The layout numbers do not follow the keys: Ctrl+F4 chooses 5, Ctrl+F5 chooses 0.
    const struct { const char* name; const char* caption; int layout; Qt::Key key; } items[] = {
        {"SzSml", "縮小 (&4)", 5, Qt::Key_F4},
        {"SzStn", "標準 (&5)", 0, Qt::Key_F5},
        {"SzLrg", "最大 (&6)", 2, Qt::Key_F6},
        {"SzPctr", "ピクチャーボックス最大 (&7)", 3, Qt::Key_F7},
        {"SzTxt", "テキストボックス最大 (&8)", 4, Qt::Key_F8},
        {"SzIcn", "アイコン化 (&9)", 1, Qt::Key_F9},
    };
    for (const auto& it : items) {
        const int n = it.layout;
        // A key still down repeats once the window has the focus again (back
        // from the icon): a layout is chosen by the press, never by a repeat.
        QAction* a = menuItem(m, it.name, QString::fromUtf8(it.caption), QKeySequence(Qt::CTRL | it.key));
        a->setAutoRepeat(false);
        connect(a, &QAction::triggered, this, [in, n] { winlayout::FrmSzOthrPg(*in, n); });
        // Ctrl+Shift: the same layout without the run test.
        auto* k = new QAction(this);
        k->setAutoRepeat(false);
        k->setObjectName(QString::fromLatin1(it.name) + QStringLiteral("Tr"));
        k->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | it.key));
        k->setShortcutContext(Qt::ApplicationShortcut);
        addAction(k);
        connect(k, &QAction::triggered, this, [in, n] { winlayout::FrmSzTr(*in, n); });
    }

    QMenu* r = menuBar()->addMenu(QStringLiteral("サイズ比率( TxtBx ： PctrBx ) (&R)"));
    r->menuAction()->setObjectName(QStringLiteral("TtlSzRt"));
    entry(r, "SzRtSml", QStringLiteral("縮小 (&S)  [ Ctrl+Shift + TxtBx 左クリック ]"), "SzRtSml");
    entry(r, "SzRtStn", QStringLiteral("標準 (&0)   [ 〃 ]"), "SzRtStn");
    entry(r, "SzRtLrg", QStringLiteral("最大 (&L)   [ 〃 ]"), "SzRtLrg");
    entry(r, "SzRtPctr", QStringLiteral("ピクチャーボックス最大 (&P)  [ 〃 ]"), "SzRtPctr");
    entry(r, "SzRtTxt", QStringLiteral("テキストボックス最大 (&T)     [ 〃 ]"), "SzRtTxt");
    r->addSeparator();
    // Here the object name and the mode differ: TPSAVr opens SzVrTPAj.
    entry(r, "TPSAVr", QStringLiteral("Text+Pichr サイズ調整 可変ウインドウ  (&V)"), "SzVrTPAj");
    entry(r, "TPSAMx", QStringLiteral("Text+Pichr サイズ調整 最大ウインドウ  (&M)"), "SzMxTPAj");
}

} // namespace morva
