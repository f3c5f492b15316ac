/*
 * Turns the print window's box texts into a checked Setup and Geometry and sends the resulting
 * sheets to a printer, a PDF or the on-screen preview. start or preview puts a Job into the print
 * state, printText and printPicture work on it, and finish, cancel or endPreview takes it out
 * again. PrntSt follows the job: 0 without one, 1 after start, 2 or 3 once the text is drawn, 10
 * and above during a preview. The job and PrntSt are set and cleared together, and the other
 * functions rely on that. printPdf stands apart, running a whole PDF job on a local Job without
 * touching PrntSt.
 */
#include "print/print.h"
#include "base/print_device.h"
#include "base/textfile.h"
#include "base/workbench.h"
#include "base/filename.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <memory>

namespace morva::print {

// The open job: where it draws and what it has drawn so far.
struct Job {
    enum Kind { Pdf, Printer, Preview } kind = Pdf;
    Setup s;
    Geometry g;
    std::vector<Page> pages;
    // Replacing pages leaves these pointers dangling, so printText and printPdf refill sheets
    // right after pages.
    std::vector<Sheet> sheets;   // point into pages
    QString path;                // the PDF file
    // The PDF grows in memory here: pdf writes to buffer, and buffer writes to bytes. The
    // declaration order matters, since members are destroyed in reverse and the writer has to go
    // before what it writes to. The buffer holds the address of bytes, so a Job must stay where it
    // was made.
    QByteArray bytes;
    std::unique_ptr<QBuffer> buffer;
    std::unique_ptr<QPdfWriter> pdf;
    // Stays null for a preview, which has no device of its own; previewImage draws its sheets on
    // demand.
    QPagedPaintDevice* dev = nullptr;
    QPainter painter;            // ends before the devices above go
    // A picture's sheet counts too. Zero means the device still stands on its blank first page, so
    // no newPage is due.
    int drawn = 0;               // sheets begun on the device
    ~Job() {
        if (painter.isActive()) painter.end();
    }
};

namespace {

PrintState& st(Core& in) { return in.w.pr; }

// Twelve significant digits without trailing zeros: 210.0 shows as "210", and 0.1 + 0.2 as "0.3"
// rather than its binary remainder.
QString num(double v) { return QString::number(v, 'g', 12); }

void changed(Core& in) { in.h.printChanged(); }

void message(Core& in, const QString& text) {
    st(in).LMssgPr = text;
    changed(in);
}

// The sheet's paper for a device: the size as it stands, turned to
// landscape when wider than high.
QPageLayout pageLayoutOf(const Setup& s) {
    // QPageSize takes the upright size and the orientation does the turning. A sheet of 297 × 210
    // becomes a page size of 210 × 297 with Landscape; passing 297 × 210 together with Landscape
    // would turn it twice. The margins are zero because the Geometry already contains the user's
    // margins, measured from the paper's edge.
    const QSizeF size = sheetSize(s);
    const bool wide = size.width() > size.height();
    const QSizeF portrait = wide ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       wide ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Opens the writer on the job's memory buffer and leaves the painter active, so later calls can
// keep adding pages. Nothing reaches the disk until the bytes are written out at the end. On
// failure it returns false and, when `why` is given, puts the reason there.
bool openPdf(Job& job, QString* why) {
    job.buffer = std::make_unique<QBuffer>(&job.bytes);
    job.buffer->open(QIODevice::WriteOnly);
    job.pdf = std::make_unique<QPdfWriter>(job.buffer.get());
    job.pdf->setResolution(600);
    job.pdf->setCreator(QStringLiteral("MORVA"));
    job.pdf->setTitle(job.s.fileName);
    // The layout is set before the painter begins, so that the first page already has the right
    // size.
    if (!job.pdf->setPageLayout(pageLayoutOf(job.s))) {
        if (why) *why = QStringLiteral("用紙サイズ");
        return false;
    }
    job.dev = job.pdf.get();
    if (!job.painter.begin(job.dev)) {
        if (why) *why = QStringLiteral("PDF を作れない");
        return false;
    }
    return true;
}

void drawSheets(Job& job) {
    for (const Sheet& sh : job.sheets) {
        // A device is on its first page as soon as painting begins, so newPage comes before every
        // sheet except the first. The counter belongs to the job and not to this loop: after a
        // picture has been drawn, the first text sheet starts a new page as well.
        if (job.drawn > 0) job.dev->newPage();
        drawSheet(job.painter, *job.dev, sh, job.s, job.g);
        ++job.drawn;
    }
}

// Ends the painter and hands the job over: the PDF through the safe save,
// the printer's job to the system. False (after the report) on failure.
bool closeJob(Core& in, Job& job, const QString& proc) {
    // Ending the painter completes the PDF in the buffer, so it has to come before the buffer is
    // closed and the bytes are saved.
    if (job.painter.isActive()) job.painter.end();
    if (job.kind == Job::Pdf) {
        job.buffer->close();
        QString why;
        if (const int fault = textfile::writeBytes(job.path, job.bytes, &why)) {
            in.w.PendFault = fault;
            in.err(QStringLiteral("保存できない  ") + job.path + QStringLiteral("  (") + why + QChar(')'),
                   QStringLiteral("ErMsgNPg"), proc);
            return false;
        }
        return true;
    }
    PrintDevice* d = in.h.printDevice();
    QString why;
    if (d && !d->endJob(&why)) {
        in.err(QStringLiteral("印刷できない  (") + why + QChar(')'), QStringLiteral("ErMsgNPg"), proc);
        return false;
    }
    return true;
}

// Throws the open job away without saving anything. A PDF job needs no abort call, since its bytes
// exist only in memory and go with the Job.
void dropJob(Core& in) {
    PrintState& p = st(in);
    if (p.job && p.job->kind == Job::Printer) {
        if (PrintDevice* d = in.h.printDevice()) d->abortJob();
    }
    p.job.reset();
    p.PrntSt = 0;
    p.sent = false;
}

// "スタート" and "プレビュー" on settings that failed the check.
void refused(Core& in) {
    // Wraps the message already in LMssgPr, so it must run after the check has put its reason
    // there: a reason X becomes "サイズ設定が正しくない  ( X )".
    message(in, QStringLiteral("サイズ設定が正しくない  ( ") + st(in).LMssgPr + QStringLiteral(" )"));
}

// Guards the opening of a job: only PrntSt 0 passes, otherwise the user is told which actions
// would end the present one.
bool idle(Core& in) {
    if (st(in).PrntSt == 0) return true;
    message(in, QStringLiteral("印刷中  ( 送信終了 / キャンセル / プレビュー終了 )"));
    return false;
}

// The check with the job's paper: the device's pages keep the size they
// were opened with.
bool checkForJob(Core& in, Setup& s, Check& c) {
    // readSetup has already shown its own message when it fails, so LMssgPr is left alone here.
    if (!readSetup(in, s)) return false;
    if (Job* j = st(in).job.get()) {
        // twoUp is kept along with the paper because it decides whether the sheet is turned. Other
        // settings, such as margins and font, may still change between start and printText.
        s.width = j->s.width;
        s.height = j->s.height;
        s.twoUp = j->s.twoUp;
    }
    c = check(s, st(in).text);
    PrintState& p = st(in);
    p.LMssgPr = c.message;
    // An empty pagesText leaves the page count shown before in place.
    if (!c.pagesText.isEmpty()) p.LblPgA = c.pagesText;
    p.valid = c.ok;
    changed(in);
    return c.ok;
}

} // namespace

// ---------------------------------------------------------------- window

void load(Core& in) {
    // Fills the window from the saved settings. Mode values other than the two known ones fall
    // back to a default, and slot codes outside 0..3 become 0, which cycleSlot relies on.
    const Settings& set = in.w.set;
    PrintState& p = st(in);
    PrintBoxes& b = p.box;
    b.TUSp = num(set.PrUSp);
    b.TDSp = num(set.PrDSp);
    b.TLSp = num(set.PrLSp);
    b.TRSp = num(set.PrRSp);
    b.TUDf = num(set.PrUDf);
    b.TLDf = num(set.PrLDf);
    b.TSDf = num(set.PrSDf);
    b.TEDf = num(set.PrEDf);
    b.TLNo = QString::number(set.PrLNo);
    // An empty or "0" last page is shown as "E", which readSetup turns into -1, meaning to the
    // end.
    b.TPagE = set.PrEPg.isEmpty() || set.PrEPg == QStringLiteral("0") ? QStringLiteral("E") : set.PrEPg;
    b.TFnSz = num(set.TFnSz);
    p.fontName = set.TFnNm;
    p.PrnDv = set.PrnDv == 2 ? 2 : 1;
    p.PrPDf = set.PrPDf == 2 ? 2 : 1;
    p.PrClM = set.PrClM == 1 ? 1 : 2;
    p.slotCode = {set.PrPUL, set.PrPUC, set.PrPUR, set.PrPDL, set.PrPDC, set.PrPDR};
    for (int32_t& v : p.slotCode)
        if (v < 0 || v > 3) v = 0;
    // The default printer's paper, when there is a printer to ask.
    if (PrintDevice* d = in.h.printDevice()) {
        // The chosen printer comes first, the default one only when none is chosen. A driver paper
        // missing from the table gives code 0, and then the present code stays.
        const QString name = p.printer.isEmpty() ? d->defaultPrinter() : p.printer;
        if (!name.isEmpty()) {
            if (auto l = d->driverLayout(name))
                if (int code = paperCodeOf(l->pageSize().id())) p.PrntrPprSz = code;
        }
    }
    setPaperCode(in, p.PrntrPprSz);
    setOrientation(in, set.PrDrc == 2 ? 2 : 1);
}

// Reads the boxes into `s` and returns false after showing the caption of the first bad one.
// Reading goes on after an error, so `s` is filled but must not be used when the result is false.
// The date is not set here.
bool readSetup(Core& in, Setup& s) {
    PrintState& p = st(in);
    const PrintBoxes& b = p.box;
    bool ok = true;
    QString bad;
    auto number = [&](const QString& text, const char* caption) {
        const QString t = text.trimmed();
        // An empty box counts as 0 and is no error. Boxes where blank means something else, such
        // as the page range and start number, are tested before they get here.
        if (t.isEmpty()) return 0.0;
        bool good = false;
        const double v = t.toDouble(&good);
        if (!good || !std::isfinite(v)) {
            if (ok) bad = QString::fromUtf8(caption);
            ok = false;
            return 0.0;
        }
        return v;
    };
    auto whole = [&](const QString& text, const char* caption) {
        const double v = number(text, caption);
        // The limit keeps the rounded value inside the range of int. Fractions round to the
        // nearest whole number, so "2.6" reads as 3.
        if (std::fabs(v) > 1e9) {
            if (ok) bad = QString::fromUtf8(caption);
            ok = false;
            return 0;
        }
        return int(std::lround(v));
    };
    // Margins and the header gap lose their sign, so "-15" counts as 15. The offset corrections
    // and the footer gap keep theirs, as they may go either way.
    s.USp = std::fabs(number(b.TUSp, "上余白"));
    s.DSp = std::fabs(number(b.TDSp, "下余白"));
    s.LSp = std::fabs(number(b.TLSp, "左余白"));
    s.RSp = std::fabs(number(b.TRSp, "右余白"));
    s.UDf = number(b.TUDf, "上誤差");
    s.LDf = number(b.TLDf, "左誤差");
    s.SDf = std::fabs(number(b.TSDf, "前間隔"));
    s.EDf = number(b.TEDf, "後間隔");
    const double first = number(b.TPprSz1, "用紙サイズ"), second = number(b.TPprSz2, "用紙サイズ");
    // The first size box holds the height in portrait and the width in landscape, matching the
    // labels setOrientation shows. With 297 and 210 in the boxes, portrait gives 210 wide by 297
    // high and landscape 297 wide by 210 high.
    if (p.PrDrc == 2) { s.width = first; s.height = second; }
    else { s.height = first; s.width = second; }
    s.firstPage = b.TPagS.trimmed().isEmpty() ? 1 : whole(b.TPagS, "最前ページ");
    const QString last = b.TPagE.trimmed();
    s.lastPage = last.isEmpty() || last.compare(QStringLiteral("E"), Qt::CaseInsensitive) == 0
                     ? -1
                     : whole(last, "最後ページ");
    s.startNumber = b.TStPgNmbr.trimmed().isEmpty() ? 1 : whole(b.TStPgNmbr, "スタート番号");
    s.lineEvery = std::max(0, whole(b.TLNo, "行番号間隔"));
    s.pictureY = number(b.TPctrY, "ピクチャー位置");
    s.fontSize = number(b.TFnSz, "フォントサイズ");
    s.twoColumns = p.PrnDv == 2;
    s.twoUp = p.PrPDf == 2;
    s.color = p.PrClM != 1;
    for (size_t i = 0; i < 6; ++i) s.slotCode[i] = p.slotCode[i];
    s.fontName = p.fontName;
    s.fileName = p.textName;
    s.lineFonts = in.w.lf;
    if (!ok) {
        p.valid = false;
        message(in, QStringLiteral("数値が正しくない  ( ") + bad + QStringLiteral(" )"));
    }
    return ok;
}

bool checkSettings(Core& in) {
    Setup s;
    Check c;
    return checkForJob(in, s, c);
}

// Steps one header or footer slot through the codes 0, 1, 2, 3 and back to 0. The slot index
// follows the order UL, UC, UR, DL, DC, DR; an index outside 0..5 is ignored.
void cycleSlot(Core& in, int slot) {
    if (slot < 0 || slot > 5) return;
    int32_t& v = st(in).slotCode[size_t(slot)];
    v = (v + 1) % 4;
    changed(in);
}

void setPaperCode(Core& in, int code) {
    PrintState& p = st(in);
    const Settings& set = in.w.set;
    const Paper paper = paperOf(code, set.PrSUW, set.PrSUH, set.PrSCW, set.PrSCH);
    p.PrntrPprSz = code;
    p.LDrvrSzNm = paper.name;
    // A paper without a size keeps what the boxes hold.
    if (paper.width > 0 && paper.height > 0) {
        // The height always goes into the first box, whatever the orientation, because readSetup
        // does the swapping.
        p.box.TPprSz1 = num(paper.height);
        p.box.TPprSz2 = num(paper.width);
    }
    changed(in);
}

void setOrientation(Core& in, int drc) {
    PrintState& p = st(in);
    // Only the captions of the two size boxes change; their numbers stay, and readSetup then reads
    // them the other way round.
    p.PrDrc = drc == 2 ? 2 : 1;
    p.LPprSz1 = p.PrDrc == 2 ? QStringLiteral("横") : QStringLiteral("縦");
    p.LPprSz2 = p.PrDrc == 2 ? QStringLiteral("縦") : QStringLiteral("横");
    changed(in);
}

void driverSettings(Core& in) {
    PrintState& p = st(in);
    PrintDevice* d = in.h.printDevice();
    if (!d || p.printer.isEmpty()) {
        message(in, QStringLiteral("プリンターがない  ( PDF ファイルに印刷 )"));
        return;
    }
    const auto l = d->driverLayout(p.printer);
    if (!l) {
        message(in, QStringLiteral("設定エラー"));
        return;
    }
    const int code = paperCodeOf(l->pageSize().id());
    // A driver paper missing from the table is treated as the user-defined size, code 256.
    // setPaperCode may fill the boxes with the saved user size, so the driver's real size, in
    // whole millimetres, has to be written after it.
    setPaperCode(in, code ? code : 256);
    if (!code) {
        const QSizeF mm = l->pageSize().size(QPageSize::Millimeter);
        p.box.TPprSz1 = num(std::round(mm.height()));
        p.box.TPprSz2 = num(std::round(mm.width()));
    }
    setOrientation(in, l->orientation() == QPageLayout::Landscape ? 2 : 1);
    message(in, QStringLiteral("ドライバ設定値  ") + p.printer + QStringLiteral("  ") + p.LDrvrSzNm);
}

// Needs only readable numbers and a paper with a positive size, not the full settings check,
// because just the page layout goes to the driver.
void sendToDriver(Core& in) {
    PrintState& p = st(in);
    PrintDevice* d = in.h.printDevice();
    if (!d || p.printer.isEmpty()) {
        message(in, QStringLiteral("プリンターがない  ( PDF ファイルに印刷 )"));
        return;
    }
    Setup s;
    if (!readSetup(in, s)) return;
    if (!(s.width > 0 && s.height > 0)) {
        message(in, QStringLiteral("用紙サイズ"));
        return;
    }
    QString why;
    if (!d->setDriverLayout(p.printer, pageLayoutOf(s), &why)) {
        message(in, QStringLiteral("設定エラー  ") + why);
        return;
    }
    message(in, QStringLiteral("ドライバに送信  ") + p.printer);
}

// ---------------------------------------------------------------- job

namespace {
// A new job of the checked settings; null (with the refusal shown) when the
// window is busy or the settings are refused.
std::shared_ptr<Job> newJob(Core& in) {
    // Passing this test means no job is open, so checkForJob takes the paper from the boxes and
    // not from an older job.
    if (!idle(in)) return nullptr;
    Setup s;
    Check c;
    if (!checkForJob(in, s, c)) {
        refused(in);
        return nullptr;
    }
    auto job = std::make_shared<Job>();
    job->s = s;
    job->g = c.g;
    return job;
}
} // namespace

// Opens the printer or the PDF but draws nothing yet. The job enters the print state only at the
// end, so each early return leaves the window idle and the half-made job is released with its
// pointer.
void start(Core& in) {
    PrintState& p = st(in);
    const std::shared_ptr<Job> job = newJob(in);
    if (!job) return;
    const Setup& s = job->s;
    PrintDevice* d = in.h.printDevice();
    if (d && !p.printer.isEmpty()) {
        job->kind = Job::Printer;
        QString why;
        job->dev = d->beginJob(p.printer, pageLayoutOf(s), s.color, s.fileName, &why);
        if (!job->dev || !job->painter.begin(job->dev)) {
            // beginJob succeeded but painting could not begin, so the device's job has to be
            // called off here; it is not in the print state, where cancel could find it.
            if (job->dev) d->abortJob();
            in.err(QStringLiteral("印刷を始められない  (") + why + QChar(')'), QStringLiteral("ErMsgNPg"),
                   QStringLiteral("StPrnt"));
            return;
        }
    } else {
        // No printer: the pages go into a PDF file the user names.
        FileDialogRequest r;
        r.folder = in.w.set.DtFDr.isEmpty() ? in.w.paths.dataDir : in.w.set.DtFDr;
        const QString base = splitPath(s.fileName).name;
        // The suggested name is the text's file name up to its first dot: "report.v2.txt" gives
        // "report.pdf".
        r.name = (base.isEmpty() ? QStringLiteral("Print") : base.section(QChar('.'), 0, 0)) +
                 QStringLiteral(".pdf");
        r.filter = QStringLiteral("PDF ( *.pdf )|*.pdf|All( *.* )|*.*|");
        r.overwritePrompt = true;
        const std::optional<QString> path = in.h.saveFileDialog(r);
        if (!path) {
            in.w.ErrStop = 32755;
            return;
        }
        job->kind = Job::Pdf;
        job->path = *path;
        QString why;
        if (!openPdf(*job, &why)) {
            in.err(why, QStringLiteral("ErMsgNPg"), QStringLiteral("StPrnt"));
            return;
        }
    }
    p.job = job;
    p.PrntSt = 1;
    p.sent = false;
    changed(in);
}

void printText(Core& in) {
    PrintState& p = st(in);
    // Text goes to a device once per job, so PrntSt 2 and 3 are turned away. A preview, at 10 or
    // above, may run again and is then rebuilt from the current settings.
    if (!p.job || (p.PrntSt != 1 && p.PrntSt < 10)) {
        message(in, p.job ? QStringLiteral("テキストは送信済み  ( 送信終了 )") : QStringLiteral("スタートが必要"));
        return;
    }
    Setup s;
    Check c;
    if (!checkForJob(in, s, c)) return;
    Job& job = *p.job;
    job.s = s;
    job.g = c.g;
    // Pages are built afresh from the settings as they are now, which may differ from those at
    // start.
    job.pages = buildPages(p.text, s, c.g);
    job.sheets = sheetsOf(job.pages, s);
    // A preview only stores its sheets and returns to the first; the painter is not active in this
    // case.
    if (job.kind == Job::Preview) {
        p.PrntSt = job.sheets.size() > 1 ? 12 : 11;
        p.previewSheet = 0;
        p.previewShown = true;
        changed(in);
        return;
    }
    p.PrntSt = 2;
    drawSheets(job);
    // The count includes a picture printed earlier, so one picture and one sheet of text already
    // give 3.
    if (job.drawn > 1) p.PrntSt = 3;
    p.sent = true;
    message(in, QStringLiteral("テキストデータを送信"));
}

void printPicture(Core& in) {
    PrintState& p = st(in);
    if (!p.job || p.job->kind == Job::Preview || p.PrntSt == 0) {
        message(in, p.PrntSt >= 10 ? QStringLiteral("ピクチャーはプレビューしない") : QStringLiteral("スタートが必要"));
        return;
    }
    const QImage& img = in.w.pic.image();
    if (img.isNull()) return;
    Job& job = *p.job;
    // On a sheet of its own after the text; on the first sheet before it.
    if (job.drawn > 0) job.dev->newPage();
    // Device pixels per millimetre, taken from the device's own extent, so the same code fits any
    // resolution.
    const double sx = job.dev->width() / sheetSize(job.s).width();
    const double sy = job.dev->height() / sheetSize(job.s).height();
    // k is millimetres per image pixel; the smaller ratio fits the whole picture into the print
    // area in proportion. For an area of 180 × 250 mm and an image of 1000 × 500, the ratios are
    // 0.18 and 0.5, so it prints 180 × 90 mm. Small images are enlarged in the same way.
    const double k = std::min(job.g.printW / img.width(), job.g.printH / img.height());
    const QRectF target(job.g.startX * sx, job.g.startY * sy, img.width() * k * sx, img.height() * k * sy);
    job.painter.drawImage(target, p.PrClM == 1 ? img.convertToFormat(QImage::Format_Grayscale8) : img);
    ++job.drawn;
    p.sent = true;
    message(in, QStringLiteral("ピクチャーデータを送信"));
}

void finish(Core& in) {
    PrintState& p = st(in);
    if (!p.job || p.job->kind == Job::Preview) {
        message(in, QStringLiteral("スタートが必要"));
        return;
    }
    // The local pointer keeps the job alive while the state is cleared. Clearing comes before
    // closeJob, so a failed save still leaves the window idle, and the job cannot be finished a
    // second time.
    const std::shared_ptr<Job> job = p.job;
    p.job.reset();
    p.PrntSt = 0;
    p.sent = false;
    changed(in);
    if (!closeJob(in, *job, QStringLiteral("EndPrnt"))) return;
    message(in, job->kind == Job::Pdf ? QStringLiteral("PDF に印刷  ") + job->path
                                      : QStringLiteral("プリンターに送信  ") + p.printer);
}

void cancel(Core& in) {
    PrintState& p = st(in);
    // A preview ends through endPreview, which also restores the window layout that dropJob knows
    // nothing of.
    if (p.PrntSt >= 10) {
        endPreview(in);
        return;
    }
    if (!p.job) return;
    dropJob(in);
    message(in, QStringLiteral("キャンセル"));
}

// ---------------------------------------------------------------- preview

void preview(Core& in) {
    PrintState& p = st(in);
    const std::shared_ptr<Job> job = newJob(in);
    if (!job) return;
    job->kind = Job::Preview;
    p.job = job;
    p.PrntSt = 10;
    // The present layout is saved before WndSt is overwritten, so that endPreview can bring it
    // back. PrntSt must already be 10 when printText runs, or it would refuse.
    p.layoutBefore = in.w.set.WndSt;
    in.w.set.WndSt = 3;
    in.FrmSz(3, 0);
    printText(in);
}

void endPreview(Core& in) {
    PrintState& p = st(in);
    // Without a preview there is no saved layout to return to, so the call does nothing.
    if (p.PrntSt < 10) return;
    p.job.reset();
    p.PrntSt = 0;
    p.previewShown = false;
    p.previewSheet = 0;
    in.w.set.WndSt = p.layoutBefore;
    in.FrmSz(p.layoutBefore, 0);
    changed(in);
}

// Gives 0 when no preview is open, including during a printer or PDF job; previewMove uses that as
// its guard.
int previewSheets(const Workbench& w) {
    const Job* j = w.pr.job.get();
    return j && j->kind == Job::Preview ? int(j->sheets.size()) : 0;
}

void previewMove(Core& in, int delta) {
    PrintState& p = st(in);
    const int n = previewSheets(in.w);
    if (n == 0) return;
    // Moves past either end stop at the first or last sheet: with 3 sheets, a delta of 5 from
    // sheet 1 lands on 2.
    p.previewSheet = std::clamp(p.previewSheet + delta, 0, n - 1);
    p.PrntSt = p.previewSheet == 0 ? 11 : 12;
    changed(in);
}

QImage previewImage(const Workbench& w, int sheet, double pxPerMm) {
    const Job* j = w.pr.job.get();
    if (!j || j->kind != Job::Preview || sheet < 0 || sheet >= int(j->sheets.size())) return {};
    // At least one pixel each way, since an image of zero size cannot be painted on. An A4 sheet
    // at 4 pixels per millimetre becomes 840 × 1188.
    const QSizeF mm = sheetSize(j->s);
    QImage img(std::max(1, int(std::lround(mm.width() * pxPerMm))),
               std::max(1, int(std::lround(mm.height() * pxPerMm))), QImage::Format_RGB32);
    // Points of the font become as many pixels as on paper.
    img.setDotsPerMeterX(int(std::lround(pxPerMm * 1000)));
    // Qt turns points into pixels through this resolution. At 4 pixels per millimetre a 10 point
    // font, about 3.53 mm, comes out about 14 pixels high.
    img.setDotsPerMeterY(int(std::lround(pxPerMm * 1000)));
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawSheet(painter, img, j->sheets[size_t(sheet)], j->s, j->g);
    painter.end();
    return img;
}

// ---------------------------------------------------------------- batch

bool printPdf(Core& in, const QString& path, QString* why) {
    PrintState& p = st(in);
    Setup s;
    Check c;
    // If a window job is open, its paper size is used here too, because checkForJob takes it over.
    if (!checkForJob(in, s, c)) {
        if (why) *why = p.LMssgPr;
        return false;
    }
    Job job;
    job.kind = Job::Pdf;
    job.path = path;
    job.s = s;
    job.g = c.g;
    if (!openPdf(job, why)) return false;
    job.pages = buildPages(p.text, s, c.g);
    job.sheets = sheetsOf(job.pages, s);
    drawSheets(job);
    // The same order as in closeJob: end the painter, close the buffer, then write. Here a failure
    // goes back through `why` instead of being reported with in.err.
    job.painter.end();
    job.buffer->close();
    if (textfile::writeBytes(path, job.bytes, why)) return false;
    p.LMssgPr = c.message;
    return true;
}

} // namespace morva::print
