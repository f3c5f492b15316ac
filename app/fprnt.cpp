/*
 * Runs print jobs from a tool window and paints the preview of their sheets. The shared print
 * state in_.w.pr is the meeting point: readWidgets copies the boxes and switches into it, the
 * print functions work on it, and sync writes it back to the widgets and enables the buttons that
 * suit PrntSt. An edit passes through recheck, which also tests the settings while no job is open;
 * a job button passes through run, which encloses the operation between beginHaltOp and endUserOp.
 * The window has to be brought up with open, because its first call fills the printer list and
 * loads the settings. The preview widget reads the same state and turns sheets through
 * previewMove.
 */
#include "app/fprnt.h"
#include "app/fmain.h"
#include "base/color.h"
#include "base/core.h"
#include "base/print_device.h"
#include "base/workbench.h"
#include "lang/interp.h"
#include "lang/print_source.h"
#include "print/print.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace morva {

namespace {
// The position in both tables is also the index into slotCode and the argument of cycleSlot, so
// the order must stay the same in each: 0 to 2 are the upper row, 3 to 5 the lower.
const char* const kSlotNames[6] = {"LUL", "LUC", "LUR", "LDL", "LDC", "LDR"};
const char* const kSlotCaptions[6] = {"上左", "上中", "上右", "下左", "下中", "下右"};
} // namespace

// Builds the widgets and their connections; the settings are loaded later, in open. The core is
// held by reference and the boxes keep pointers into its PrintBoxes, so both must outlive the
// window and stay where they are.
FPrnt::FPrnt(Core& in, QWidget* parent) : QWidget(parent, Qt::Tool), in_(in) {
    setObjectName(QStringLiteral("FPrnt"));
    setWindowTitle(QStringLiteral("印刷"));
    PrintBoxes& b = in_.w.pr.box;
    auto* col = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("CPrntTxt"));
    // The order must match PrintSource: the handler casts the index to it, and sync casts it back.
    source_->addItems({QStringLiteral("プログラムテキスト"), QStringLiteral("TxtM0"), QStringLiteral("TxtM1"),
                       QStringLiteral("TxtM2"), QStringLiteral("TxtM3"), QStringLiteral("DtTxtBx"),
                       QStringLiteral("１行選択")});
    printer_ = new QComboBox(this);
    printer_->setObjectName(QStringLiteral("CPrntr"));
    top->addWidget(new QLabel(QStringLiteral("テキスト"), this));
    top->addWidget(source_, 1);
    top->addWidget(new QLabel(QStringLiteral("プリンター"), this));
    top->addWidget(printer_, 2);
    col->addLayout(top);

    auto* paperRow = new QHBoxLayout;
    paper_ = new QComboBox(this);
    paper_->setObjectName(QStringLiteral("CPprSz"));
    const Settings& set = in_.w.set;
    // The paper code travels as item data. The handler and sync look papers up by it, so the order
    // of the list is free.
    for (int code : print::paperCodes())
        paper_->addItem(print::paperOf(code, set.PrSUW, set.PrSUH, set.PrSCW, set.PrSCH).name.trimmed(), code);
    LDrvrSzNm_ = new QLabel(this);
    LDrvrSzNm_->setObjectName(QStringLiteral("LDrvrSzNm"));
    portrait_ = new QRadioButton(QStringLiteral("縦"), this);
    portrait_->setObjectName(QStringLiteral("OPrDrc1"));
    landscape_ = new QRadioButton(QStringLiteral("横"), this);
    landscape_->setObjectName(QStringLiteral("OPrDrc2"));
    LPprSz1_ = new QLabel(this);
    LPprSz1_->setObjectName(QStringLiteral("LPprSz1"));
    LPprSz2_ = new QLabel(this);
    LPprSz2_->setObjectName(QStringLiteral("LPprSz2"));
    paperRow->addWidget(new QLabel(QStringLiteral("用紙"), this));
    paperRow->addWidget(paper_);
    paperRow->addWidget(LDrvrSzNm_);
    paperRow->addWidget(portrait_);
    paperRow->addWidget(landscape_);
    paperRow->addWidget(LPprSz1_);
    paperRow->addWidget(box("TPprSz1", &b.TPprSz1, QStringLiteral("用紙サイズ mm")));
    paperRow->addWidget(LPprSz2_);
    paperRow->addWidget(box("TPprSz2", &b.TPprSz2, QStringLiteral("用紙サイズ mm")));
    col->addLayout(paperRow);

    auto* grid = new QGridLayout;
    struct Field { const char* name; QString* field; const char* caption; };
    const Field fields[] = {
        {"TUSp", &b.TUSp, "上余白"},   {"TDSp", &b.TDSp, "下余白"},     {"TLSp", &b.TLSp, "左余白"},
        {"TRSp", &b.TRSp, "右余白"},   {"TUDf", &b.TUDf, "上誤差"},     {"TLDf", &b.TLDf, "左誤差"},
        {"TSDf", &b.TSDf, "前間隔"},   {"TEDf", &b.TEDf, "後間隔"},     {"TPagS", &b.TPagS, "最前ページ"},
        {"TPagE", &b.TPagE, "最後ページ (E)"}, {"TStPgNmbr", &b.TStPgNmbr, "スタート番号"},
        {"TLNo", &b.TLNo, "行番号間隔"}, {"TPctrY", &b.TPctrY, "ピクチャー位置"}, {"TFnSz", &b.TFnSz, "フォントサイズ"},
    };
    // Four pairs of caption and box to a row, in eight columns: k = 5 lands in row 1, with its
    // caption in column 2 and its box in column 3.
    int k = 0;
    for (const Field& f : fields) {
        const QString caption = QString::fromUtf8(f.caption);
        grid->addWidget(new QLabel(caption, this), k / 4, (k % 4) * 2);
        grid->addWidget(box(f.name, f.field, caption), k / 4, (k % 4) * 2 + 1);
        ++k;
    }
    col->addLayout(grid);

    auto* switches = new QHBoxLayout;
    twoColumns_ = new QCheckBox(QStringLiteral("２段印刷"), this);
    twoColumns_->setObjectName(QStringLiteral("ChkPrnDv"));
    // Every second page on the same sheet: the two are printed side by side.
    twoUp_ = new QCheckBox(QStringLiteral("２ページ毎 (２ページを１枚に並べて印刷)"), this);
    twoUp_->setObjectName(QStringLiteral("ChkPrPDf"));
    color_ = new QCheckBox(QStringLiteral("カラー"), this);
    color_->setObjectName(QStringLiteral("ChkPrClM"));
    switches->addWidget(twoColumns_);
    switches->addWidget(twoUp_);
    switches->addWidget(color_);
    switches->addStretch();
    col->addLayout(switches);

    auto* slotsBox = new QGridLayout;
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(kSlotNames[i]));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setAlignment(Qt::AlignCenter);
        l->setToolTip(QString::fromUtf8(kSlotCaptions[i]) + QStringLiteral("  クリックで切り替え"));
        // A label has no click signal, so eventFilter catches the press. The loop at the end of
        // the constructor installs the same filter again, which in Qt moves it to the front rather
        // than calling it twice.
        l->installEventFilter(this);
        slotLabels_[size_t(i)] = l;
        slotsBox->addWidget(l, i / 3, i % 3);
    }
    col->addLayout(slotsBox);

    LblPgA_ = new QLabel(this);
    LblPgA_->setObjectName(QStringLiteral("LblPgA"));
    LMssgPr_ = new QLabel(this);
    LMssgPr_->setObjectName(QStringLiteral("LMssgPr"));
    LMssgPr_->setWordWrap(true);
    // "設定ＯＮ" once a program switched the per-line fonts on.
    LFntLn_ = new QLabel(this);
    LFntLn_->setObjectName(QStringLiteral("LFntLn"));
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(LblPgA_, 1);
    pagesRow->addWidget(new QLabel(QStringLiteral("行フォント"), this));
    pagesRow->addWidget(LFntLn_);
    col->addLayout(pagesRow);
    col->addWidget(LMssgPr_);

    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    start_ = button("BPrntSt", QStringLiteral("スタート (&S)"), &FPrnt::onStart);
    text_ = button("BPrntTxt", QStringLiteral("テキスト (&T)"), &FPrnt::onText);
    picture_ = button("BPrntPctr", QStringLiteral("ピクチャー(&P)"), &FPrnt::onPicture);
    preview_ = button("BPrvw", QStringLiteral("プレビュー (&V)"), &FPrnt::onPreview);
    previewEnd_ = button("BPrvwEnd", QStringLiteral("プレビュー終了(&X)"), &FPrnt::onPreviewEnd);
    oneLine_ = button("B1Ln", QStringLiteral("１行選択 (&L)"), &FPrnt::onOneLine);
    finish_ = button("BPrntEnd", QStringLiteral("送信終了 (&Z)"), &FPrnt::onFinish);
    cancel_ = button("BPrntCncl", QStringLiteral("キャンセル"), &FPrnt::onCancel);
    end_ = button("BEnd", QStringLiteral("終了 (&E)"), &FPrnt::onEnd);
    driverGet_ = button("BDrvrSt", QStringLiteral("ドライバ設定値"), &FPrnt::onDriverSettings);
    driverSend_ = button("BDrvrSnd", QStringLiteral("ドライバに送信"), &FPrnt::onSendToDriver);
    for (QPushButton* p : {start_, text_, picture_, finish_, cancel_, end_}) row1->addWidget(p);
    for (QPushButton* p : {preview_, previewEnd_, oneLine_, driverGet_, driverSend_}) row2->addWidget(p);
    col->addLayout(row1);
    col->addLayout(row2);

    // The activated signal comes from the user's choice and not from setCurrentIndex, so sync does
    // not trigger these handlers. readWidgets leaves out the lists and the orientation; each
    // handler must therefore store its choice before recheck, or sync would put the old one back.
    connect(source_, &QComboBox::activated, this, [this](int i) {
        in_.w.pr.source = PrintSource(i);
        recheck();
    });
    connect(printer_, &QComboBox::activated, this, [this](int) {
        in_.w.pr.printer = printer_->currentData().toString();
        recheck();
    });
    connect(paper_, &QComboBox::activated, this, [this](int) {
        print::setPaperCode(in_, paper_->currentData().toInt());
        recheck();
    });
    // PrDrc counts 1 for upright and 2 for sideways. clicked, unlike toggled, stays silent when
    // sync calls setChecked.
    connect(portrait_, &QRadioButton::clicked, this, [this] { print::setOrientation(in_, 1); recheck(); });
    connect(landscape_, &QRadioButton::clicked, this, [this] { print::setOrientation(in_, 2); recheck(); });
    for (QCheckBox* c : {twoColumns_, twoUp_, color_})
        connect(c, &QCheckBox::clicked, this, [this] { readWidgets(); recheck(); });
    // The window's keys come first, before a box or button takes them.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Makes an edit box bound to one field of the print state. Typing writes the field at once, while
// the settings are tested just when editing ends, by Return or by leaving the box, so half-typed
// numbers are not judged. The field pointer is kept in the connection and in boxes_ and must stay
// valid.
QLineEdit* FPrnt::box(const char* name, QString* field, const QString& tip) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tip);
    e->setMaximumWidth(90);
    boxes_.push_back({e, field});
    connect(e, &QLineEdit::textEdited, this, [field](const QString& t) { *field = t; });
    connect(e, &QLineEdit::editingFinished, this, [this] { recheck(); });
    return e;
}

QPushButton* FPrnt::button(const char* name, const QString& caption, void (FPrnt::*handler)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, handler);
    return b;
}

// Brings the window up, for the first time or again. The lists and settings are loaded once; later
// calls keep what the user has entered since.
void FPrnt::open() {
    if (!loaded_) {
        loaded_ = true;
        printer_->clear();
        // The printers CUPS has, then a PDF file (all there is on a machine without printers).
        if (PrintDevice* d = in_.h.printDevice()) {
            // The name is stored as text and as data, since findData searches the data.
            for (const QString& p : d->printers()) printer_->addItem(p, p);
            // The default printer is taken over just when the list has it, so the state does not
            // name a printer that cannot be shown.
            const int def = printer_->findData(d->defaultPrinter());
            if (def >= 0) in_.w.pr.printer = d->defaultPrinter();
        }
        printer_->addItem(QStringLiteral("PDF ファイル"), QString());
        print::load(in_);
        for (QLabel* l : {LblPgA_, LMssgPr_, LDrvrSzNm_, LFntLn_}) {
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, toQColor(in_.w.set.LblClr));
            l->setPalette(pal);
        }
    }
    // Must be set before FrmSz, because the main window's place() shows this window just when the
    // flag is set. printWindowInUse is not cleared on closing, so Alt+F2 can open the window
    // again.
    in_.w.pr.FPrntVsbl = true;
    in_.w.tx.printWindowInUse = true;
    in_.w.tx.lastTool = ToolWindow::Print;
    // The current layout again: it places the window before it shows it.
    in_.FrmSz(in_.w.set.WndSt, 0);
    // Needed although the layout may have shown it already: a layout without a place for this
    // window leaves it hidden.
    show();
    raise();
    activateWindow();
    recheck();
}

// Copies the boxes and switches into the print state. The switches are stored as 1 for off and 2
// for on, not as 0 and 1.
void FPrnt::readWidgets() {
    PrintState& p = in_.w.pr;
    for (auto& [e, field] : boxes_) *field = e->text();
    p.PrnDv = twoColumns_->isChecked() ? 2 : 1;
    p.PrPDf = twoUp_->isChecked() ? 2 : 1;
    p.PrClM = color_->isChecked() ? 2 : 1;
}

// The path after an edit: widgets to state, test, state to widgets. The guard matters because sync
// itself can bring signals back here: disabling the box that has the focus makes it lose the
// focus, and that ends its editing.
void FPrnt::recheck() {
    if (syncing_) return;
    readWidgets();
    // During a job or preview the settings are not tested again. When idle, the text is taken
    // first, so the test runs on the source now chosen.
    if (in_.w.pr.PrntSt == 0) {
        takePrintSource(in_);
        print::checkSettings(in_);
    }
    sync();
}

// Shows the print state in the widgets and sets which of them can be used. It changes nothing in
// the state, so it may be called whenever that has changed, as the main window's printChanged
// does.
void FPrnt::sync() {
    syncing_ = true;
    const PrintState& p = in_.w.pr;
    // An equal text is left alone, because setText would throw the caret to the end while the user
    // types.
    for (auto& [e, field] : boxes_)
        if (e->text() != *field) e->setText(*field);
    source_->setCurrentIndex(int(p.source));
    // A printer missing from the list leaves the selection as it is; the same holds for a paper
    // code below.
    const int pi = printer_->findData(p.printer);
    if (pi >= 0) printer_->setCurrentIndex(pi);
    const int ci = paper_->findData(p.PrntrPprSz);
    if (ci >= 0) paper_->setCurrentIndex(ci);
    LDrvrSzNm_->setText(p.LDrvrSzNm);
    portrait_->setChecked(p.PrDrc != 2);
    landscape_->setChecked(p.PrDrc == 2);
    LPprSz1_->setText(p.LPprSz1);
    LPprSz2_->setText(p.LPprSz2);
    twoColumns_->setChecked(p.PrnDv == 2);
    twoUp_->setChecked(p.PrPDf == 2);
    color_->setChecked(p.PrClM != 1);
    for (int i = 0; i < 6; ++i) slotLabels_[size_t(i)]->setText(print::slotName(p.slotCode[size_t(i)]));
    LblPgA_->setText(p.LblPgA);
    LMssgPr_->setText(p.LMssgPr);
    LFntLn_->setText(in_.w.lf.on ? in_.w.lf.LFntLn : QString());
    // PrntSt tells the phase: 0 idle, 1 to 3 printing, 10 and above previewing. At 1 the text,
    // picture, finish and cancel buttons are on; at 2 the text button goes off; at 10 text, cancel
    // and preview end are on. Values from 4 to 9 leave just cancel.
    const bool idle = p.PrntSt == 0, previewing = p.PrntSt >= 10;
    const bool printing = p.PrntSt >= 1 && p.PrntSt <= 3;
    start_->setEnabled(idle);
    preview_->setEnabled(idle);
    text_->setEnabled(p.PrntSt == 1 || previewing);
    picture_->setEnabled(printing);
    finish_->setEnabled(printing);
    cancel_->setEnabled(!idle);
    previewEnd_->setEnabled(previewing);
    oneLine_->setEnabled(idle);
    driverGet_->setEnabled(idle);
    driverSend_->setEnabled(idle);
    // The picture position stays open during a job. run reads the boxes before each operation, so
    // a new value still reaches the next picture.
    for (auto& [e, field] : boxes_) e->setEnabled(idle || e->objectName() == QStringLiteral("TPctrY"));
    syncing_ = false;
}

// Common frame of the job buttons. The widgets are read first, so the operation sees the latest
// entries. If beginHaltOp refuses, nothing is run and there is nothing to end; otherwise endUserOp
// must follow, and sync then shows the new phase.
void FPrnt::run(void (*op)(Core&), bool takeText) {
    readWidgets();
    if (!beginHaltOp(in_)) return;
    if (takeText) takePrintSource(in_);
    op(in_);
    endUserOp(in_);
    sync();
}

// With true the text is fetched from its source again right before the operation, so changes made
// there since the last test are printed. The operations with false go on without fetching it.
void FPrnt::onStart() { run(print::start, true); }
void FPrnt::onText() { run(print::printText, true); }
void FPrnt::onPicture() { run(print::printPicture, false); }
void FPrnt::onPreview() { run(print::preview, true); }
void FPrnt::onPreviewEnd() { run(print::endPreview, false); }
// run ends in sync and does not test the settings, so recheck does that here.
void FPrnt::onOneLine() { run(selectPrintLine, false); recheck(); }
void FPrnt::onFinish() { run(print::finish, false); }
void FPrnt::onCancel() { run(print::cancel, false); }
void FPrnt::onDriverSettings() { run(print::driverSettings, false); }
void FPrnt::onSendToDriver() { run(print::sendToDriver, false); }
// Goes through closeEvent, so this button and the window's own close box end a job in the same
// way.
void FPrnt::onEnd() { close(); }

void FPrnt::closeEvent(QCloseEvent* ev) {
    // Closing ends an open job or preview: nothing half printed stays.
    print::cancel(in_);
    // Without this the next layout would show the closed window again. The widget itself is kept,
    // and with it loaded_, so a later open finds the settings as they were.
    in_.w.pr.FPrntVsbl = false;
    ev->accept();
}

namespace {
enum class WindowKey { None, F9, Stop };
// Tells the window's own keys from the rest. The modifiers must match exactly: Ctrl+F9, a layout
// key of the main window, is not taken for F9.
WindowKey windowKeyOf(const QKeyEvent* ke) {
    // Keys of the numeric pad carry an extra modifier, without whose removal Ctrl+Alt+End from the
    // pad would not match.
    Qt::KeyboardModifiers m = ke->modifiers() & ~Qt::KeypadModifier;
    // On X11 an Alt can arrive as Meta.
    if (m & Qt::MetaModifier) m = (m & ~Qt::MetaModifier) | Qt::AltModifier;
    if (ke->key() == Qt::Key_F9 && m == Qt::NoModifier) return WindowKey::F9;
    if (ke->key() == Qt::Key_End && m == (Qt::ControlModifier | Qt::AltModifier)) return WindowKey::Stop;
    return WindowKey::None;
}
} // namespace

// Carries out a window key and returns true when it was one. It is reached from keyPressEvent when
// the window itself gets the key, and from eventFilter when a child has the focus.
bool FPrnt::windowKey(const QKeyEvent* ke) {
    const WindowKey k = windowKeyOf(ke);
    if (k == WindowKey::F9) {
        // Away with the window and the main window minimised; an open job
        // or preview stays for when the window comes back.
        in_.w.pr.FPrntVsbl = false;
        // hide and not close, since closeEvent would cancel the job. The flag is cleared
        // beforehand so that the layout change does not show the window again. Layout 1 is the
        // number the main window's icon entry uses.
        hide();
        in_.FrmSz(1, 0);
        return true;
    }
    if (k == WindowKey::Stop) {
        // The cast gives null under another kind of parent; the program stop is then skipped, and
        // the rest still takes place.
        auto* fm = qobject_cast<FMain*>(parentWidget());
        if (fm && in_.w.PgON > 0) fm->interp().ProgramOff();
        // Other commands, such as the main window's print item, refuse to work while this is set,
        // so the stop releases it.
        in_.w.BusySw = false;
        // The stop is an error of the job: nothing half printed stays.
        print::cancel(in_);
        in_.fault(11, QStringLiteral("FPrnt_KeyDown"));
        sync();
        return true;
    }
    return false;
}

void FPrnt::keyPressEvent(QKeyEvent* ev) {
    if (windowKey(ev)) return;
    QWidget::keyPressEvent(ev);
}

bool FPrnt::event(QEvent* ev) {
    // The main window's menu keys work in its tool windows too (F9 would
    // clear the picture box): the window's own keys are kept from them.
    if (ev->type() == QEvent::ShortcutOverride && windowKeyOf(static_cast<QKeyEvent*>(ev)) != WindowKey::None) {
        ev->accept();
        return true;
    }
    return QWidget::event(ev);
}

bool FPrnt::eventFilter(QObject* obj, QEvent* ev) {
    // The same as in event, for a child with the focus, which is asked before the window.
    if (ev->type() == QEvent::ShortcutOverride && windowKeyOf(static_cast<QKeyEvent*>(ev)) != WindowKey::None) {
        ev->accept();
        return true;
    }
    // Returning true keeps the press from the child, so a box does not also move its caret on
    // Ctrl+Alt+End.
    if (ev->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent*>(ev))) return true;
    if (ev->type() == QEvent::MouseButtonPress) {
        // A press on one of the six labels moves that slot to its next content, and recheck shows
        // its name. During a job or preview the press passes on unused, so the slots stay fixed
        // until the end.
        for (int i = 0; i < 6; ++i)
            if (obj == slotLabels_[size_t(i)] && in_.w.pr.PrntSt == 0) {
                print::cycleSlot(in_, i);
                recheck();
                return true;
            }
    }
    return QWidget::eventFilter(obj, ev);
}

// ---------------------------------------------------------------- preview

PrintPreview::PrintPreview(Core& in, QWidget* parent) : QWidget(parent), in_(in) {
    setObjectName(QStringLiteral("BxPctrCpy1"));
    // Lets the preview take the focus by click or Tab; without the focus, the paging keys would
    // not reach it.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 200);
}

// Draws the sheet twice: a probe at 1 pixel per mm, whose size is thus the paper in mm, then the
// real image. A4, 210 x 297, in a box of 440 x 624 gives (440 - 20) / 210 = 2 and (624 - 30) / 297
// = 2, so 2 pixels per mm. On a screen with ratio 2 it is rendered at 4, shown as 420 x 594 and
// placed at (10, 20).
void PrintPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    const int n = print::previewSheets(in_.w);
    // Without sheets just the grey ground remains.
    if (n == 0) return;
    const int k = in_.w.pr.previewSheet;
    // The sheet fitted into the box, drawn at the box's own pixels.
    const QImage probe = print::previewImage(in_.w, k, 1);
    if (probe.isNull()) return;
    const double fit = std::min((width() - 20.0) / probe.width(), (height() - 30.0) / probe.height());
    // The lower limit of 0.5 keeps the image from vanishing in a tiny box. The device ratio is
    // multiplied in so that the sheet stays sharp on dense screens.
    const double pxPerMm = std::max(0.5, fit) * devicePixelRatioF();
    QImage img = print::previewImage(in_.w, k, pxPerMm);
    // Must come before the size is asked for: the size for centring is in the widget's units, not
    // in image pixels.
    img.setDevicePixelRatio(devicePixelRatioF());
    const QSizeF shown = img.deviceIndependentSize();
    const QPointF at((width() - shown.width()) / 2, 20);
    p.drawImage(at, img);
    p.setPen(Qt::white);
    // The line uses the strip of 18 pixels above the sheet, which begins at 20. Sheets count from
    // 0, so the first reads 1.
    p.drawText(QRectF(0, 0, width(), 18), Qt::AlignCenter,
               QStringLiteral("%1 / %2   (PageUp / PageDown)").arg(k + 1).arg(n));
}

// Home and End ask for a step far beyond the number of sheets and rely on previewMove to stop at
// the first or last one. Other keys go on to the base class.
void PrintPreview::keyPressEvent(QKeyEvent* ev) {
    if (ev->key() == Qt::Key_PageDown) print::previewMove(in_, 1);
    else if (ev->key() == Qt::Key_PageUp) print::previewMove(in_, -1);
    else if (ev->key() == Qt::Key_Home) print::previewMove(in_, -1000000);
    else if (ev->key() == Qt::Key_End) print::previewMove(in_, 1000000);
    else QWidget::keyPressEvent(ev);
}

void PrintPreview::wheelEvent(QWheelEvent* ev) {
    // Just the sign counts: one wheel event turns one sheet, however far the wheel went, and
    // towards the user means forward. A purely sideways turn has 0 here and moves nothing.
    const int d = ev->angleDelta().y();
    if (d != 0) print::previewMove(in_, d < 0 ? 1 : -1);
    ev->accept();
}

} // namespace morva
