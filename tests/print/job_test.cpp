// The print window's steps without the window: start, text, finish and
// cancel into a PDF file or a printer, the page range, two pages a sheet,
// and the preview.
#include "base/print_device.h"
#include "lang/print_source.h"
#include "print/pdf_support.h"
#include "print/print.h"
#include "support/runner.h"

#include <QDir>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace morva;
using namespace morva::test;

namespace {

// A printer that is a PDF writer, so the pages it got can be read back.
struct FakePrinter : PrintDevice {
    // Must be set before beginJob, which opens the writer on this path.
    QString file;
    // Owned here. beginJob hands out a bare pointer to it, which is good only until endJob or the
    // next beginJob.
    std::unique_ptr<QPdfWriter> writer;
    int begun = 0, ended = 0, aborted = 0;
    QStringList printers() const override { return {QStringLiteral("Office")}; }
    QString defaultPrinter() const override { return QStringLiteral("Office"); }
    std::optional<QPageLayout> driverLayout(const QString&) const override {
        return QPageLayout(QPageSize(QPageSize::JisB5), QPageLayout::Landscape, QMarginsF());
    }
    bool setDriverLayout(const QString&, const QPageLayout&, QString*) override { return true; }
    QPagedPaintDevice* beginJob(const QString&, const QPageLayout& layout, bool, const QString&,
                                QString*) override {
        ++begun;
        writer = std::make_unique<QPdfWriter>(file);
        writer->setPageLayout(layout);
        return writer.get();
    }
    // Destroying the writer closes the PDF, so a test may read the pages only after the job has
    // ended.
    bool endJob(QString*) override { ++ended; writer.reset(); return true; }
    void abortJob() override { ++aborted; }
};

struct PrintHost : HeadlessHost {
    // Not owned. While it is null, as in the tests that don't set it, jobs go into a PDF file
    // chosen in the file dialog.
    FakePrinter* printer = nullptr;
    int changes = 0;
    PrintDevice* printDevice() override { return printer; }
    void printChanged() override { ++changes; }
};

struct Bench : BasicRunner<PrintHost> {
    QTemporaryDir dir;
    // The boxes are filled after print::load, so these values hold whatever load puts there. With
    // 20 mm margins and 10 pt an A4 page takes 57 rows, and the tests below build their page
    // counts on that number.
    Bench() {
        print::load(in);
        PrintBoxes& b = wb->pr.box;
        b.TUSp = b.TDSp = b.TLSp = b.TRSp = QStringLiteral("20");
        b.TFnSz = QStringLiteral("10");
    }
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    // Each line carries its own number, so a word found in the PDF tells which row of the text was
    // printed there. The source is taken after the text is set, since the job prints what was
    // taken.
    void text(int lines) {
        QString t;
        for (int i = 1; i <= lines; ++i) t += QStringLiteral("line %1\r\n").arg(i);
        host.setTfxText(t);
        takePrintSource(in);
    }
    // スタート, テキスト, 送信終了 into `file`.
    void job(const QString& file) {
        // The answer is queued before the start because print::start is the step that asks for the
        // file.
        host.fileAnswers.push_back(file);
        print::start(in);
        // A fatal assertion leaves only this helper; the calling test goes on and has to check the
        // outcome itself.
        ASSERT_EQ(wb->pr.PrntSt, 1) << wb->pr.LMssgPr.toStdString();
        print::printText(in);
        print::finish(in);
    }
    // The values met in these tests are 0 for idle, 1 for a started job, 3 once the text has been
    // sent and 12 during the preview.
    int state() const { return wb->pr.PrntSt; }
};

} // namespace

TEST(PrintJob, RangeFromThirdPageNumberedFromStartNumber) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    Bench b;
    b.text(57 * 5 + 1);   // 6 pages
    b.wb->pr.box.TPagS = QStringLiteral("3");
    b.wb->pr.box.TPagE = QStringLiteral("E");
    b.wb->pr.box.TStPgNmbr = QStringLiteral("7");
    b.job(b.path("range.pdf"));
    EXPECT_EQ(b.state(), 0);
    EXPECT_EQ(b.wb->ErrStop, 0);
    // Five full pages and one line more make 6 pages; leaving out the first two prints 4.
    ASSERT_EQ(pdfPages(b.path("range.pdf")), 6 - 2);
    const std::vector<PdfPage> pages = pdfWords(b.path("range.pdf"));
    ASSERT_EQ(pages.size(), 4u);
    for (size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(pages[i].words.size(), 3u);
        // Upper left: the page number; the text goes on from page 3's first row.
        EXPECT_EQ(pages[i].words[0].text, QString::number(7 + int(i)));
        EXPECT_NEAR(pages[i].words[0].x0, 20, 0.5);
        bool found = false;
        // Other words may stand before the text, so the first "line" is searched for. The number
        // behind it gives the row: on the first sheet 57 * 2 + 1 = 115. The bound k + 1 keeps the
        // look at the next word inside the list.
        for (size_t k = 0; k + 1 < pages[i].words.size(); ++k)
            if (pages[i].words[k].text == QStringLiteral("line")) {
                EXPECT_EQ(pages[i].words[k + 1].text.toInt(), 57 * int(2 + i) + 1);
                found = true;
                break;
            }
        EXPECT_TRUE(found);
    }
}

TEST(PrintJob, RefusalsAndMessages) {
    struct Case { const char* what; const char* first; const char* last; const char* message; };
    const Case cases[] = {
        {"3..2", "3", "2", "最後ページ＜最前ページ"},
        {"0..E", "0", "E", "1 以上"},
        {"letters", "x", "E", "数値が正しくない  ( 最前ページ )"},
        {"beyond the text", "9", "E", "全ページ数＜最前ページ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.text(10);
        b.wb->pr.box.TPagS = QString::fromUtf8(c.first);
        b.wb->pr.box.TPagE = QString::fromUtf8(c.last);
        EXPECT_FALSE(print::checkSettings(b.in));
        EXPECT_EQ(b.wb->pr.LMssgPr.toStdString(), c.message);
        // start repeats the check by itself and wraps its message. It refuses before the file
        // dialog opens, hence no dialogs.
        print::start(b.in);
        EXPECT_EQ(b.state(), 0);
        EXPECT_EQ(b.wb->pr.LMssgPr.toStdString(), std::string("サイズ設定が正しくない  ( ") + c.message + " )");
        EXPECT_TRUE(b.host.dialogs.empty());
    }
    Bench b;
    b.text(10);
    EXPECT_TRUE(print::checkSettings(b.in));
    EXPECT_EQ(b.wb->pr.LblPgA.toStdString(), "全ページ数 ≒ 1 [P]　  11 行　( 10 )");
}

TEST(PrintJob, StatesCancelAndFailedSave) {
    Bench b;
    // No file answer is queued yet, which the headless host treats as a cancelled dialog.
    b.text(120);
    // Cancelled file dialog: nothing started, no report.
    print::start(b.in);
    EXPECT_EQ(b.wb->ErrStop, 32755);
    EXPECT_EQ(b.state(), 0);
    ASSERT_EQ(b.host.dialogs.size(), 1u);
    EXPECT_EQ(b.host.dialogs[0].filter.left(3), QStringLiteral("PDF"));

    b.wb->ErrStop = 0;
    b.host.fileAnswers.push_back(b.path("c.pdf"));
    print::start(b.in);
    EXPECT_EQ(b.state(), 1);
    print::start(b.in);   // refused while a job is open
    EXPECT_EQ(b.state(), 1);
    EXPECT_EQ(b.wb->pr.LMssgPr.left(3), QStringLiteral("印刷中"));
    print::printText(b.in);
    EXPECT_EQ(b.state(), 3);
    EXPECT_TRUE(b.wb->pr.sent);
    EXPECT_EQ(b.wb->pr.LMssgPr, QStringLiteral("テキストデータを送信"));
    print::cancel(b.in);
    EXPECT_EQ(b.state(), 0);
    // Cancelling after the text has been sent must leave no partly written file behind.
    EXPECT_FALSE(QFile::exists(b.path("c.pdf")));

    // A folder that is not there: the report, the job gone, no file.
    b.job(b.path("none/x.pdf"));
    // The missing folder does not stop the start, since job() asserts state 1 after it. The
    // failure is reported by the finishing step, which must still return to state 0 and drop the
    // job.
    EXPECT_EQ(b.wb->ErrStop, 10000);
    EXPECT_EQ(b.wb->ErrProcRpt, QStringLiteral("EndPrnt"));
    EXPECT_EQ(b.state(), 0);
    EXPECT_FALSE(b.wb->pr.job);
}

TEST(PrintJob, TwoPagesOnOneLandscapeSheet) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    Bench b;
    b.text(57 * 4 + 1);   // 5 pages
    b.wb->pr.PrPDf = 2;
    b.job(b.path("two.pdf"));
    // Five pages in pairs need three sheets, the last one half filled.
    ASSERT_EQ(pdfPages(b.path("two.pdf")), 3);
    const std::vector<PdfPage> pages = pdfWords(b.path("two.pdf"));
    EXPECT_NEAR(pages[0].width, 297, 0.5);
    EXPECT_NEAR(pages[0].height, 210, 0.5);
    // Page 2 stands in the right half of sheet 1.
    bool right = false;
    for (const PdfWord& w : pages[0].words)
        if (w.text == QStringLiteral("58") && w.x0 > 297 / 2.0) right = true;
    EXPECT_TRUE(right);
}

TEST(PrintJob, OnAPrinter) {
    Bench b;
    FakePrinter printer;
    printer.file = b.path("printer.pdf");
    // The printer has to be in place before print::load, which takes the proposed paper from its
    // driver.
    b.host.printer = &printer;
    print::load(b.in);
    // The driver's paper is proposed: JIS B5 landscape.
    EXPECT_EQ(b.wb->pr.PrntrPprSz, 13);
    EXPECT_EQ(b.wb->pr.LDrvrSzNm, QStringLiteral("Ｂ５ (JIS)"));
    b.wb->pr.printer = QStringLiteral("Office");
    print::driverSettings(b.in);
    EXPECT_EQ(b.wb->pr.PrDrc, 2);
    EXPECT_EQ(b.wb->pr.LPprSz1, QStringLiteral("横"));
    // Set once more because load and driverSettings have run since the constructor filled the
    // boxes.
    b.wb->pr.box.TUSp = b.wb->pr.box.TDSp = b.wb->pr.box.TLSp = b.wb->pr.box.TRSp = QStringLiteral("20");
    b.text(50);
    print::start(b.in);
    EXPECT_EQ(printer.begun, 1);
    EXPECT_TRUE(b.host.dialogs.empty());
    print::printText(b.in);
    print::finish(b.in);
    EXPECT_EQ(printer.ended, 1);
    EXPECT_EQ(b.state(), 0);
    if (havePoppler()) {
        const std::vector<PdfPage> pages = pdfWords(printer.file);
        ASSERT_FALSE(pages.empty());
        // JIS B5 is 182 x 257 mm; landscape swaps the sides.
        EXPECT_NEAR(pages[0].width, 257, 0.5);
        EXPECT_NEAR(pages[0].height, 182, 0.5);
    }
    // A second job on the same printer: cancelling has to reach abortJob, where finishing reached
    // endJob.
    print::start(b.in);
    print::cancel(b.in);
    EXPECT_EQ(printer.aborted, 1);
}

TEST(PrintJob, PreviewInLayoutThreeAndBack) {
    Bench b;
    // The preview switches the window to layout 3 and must give back the layout it found, so a
    // known one is set first.
    b.wb->set.WndSt = 2;
    b.text(57 * 2 + 1);   // 3 pages
    print::preview(b.in);
    EXPECT_EQ(b.state(), 12);
    ASSERT_EQ(b.host.layouts.back(), 3);
    ASSERT_EQ(print::previewSheets(*b.wb), 3);
    // The last argument is pixels per millimetre: A4 at 4 gives 210 * 4 = 840 by 297 * 4 = 1188.
    const QImage img = print::previewImage(*b.wb, 0, 4);
    EXPECT_EQ(img.size(), QSize(840, 1188));
    // Something dark in the header, the text and the footer bands.
    auto inked = [&](double fromMm, double toMm) {
        for (int y = int(fromMm * 4); y < int(toMm * 4); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128) return true;
        return false;
    };
    EXPECT_TRUE(inked(20, 24));
    EXPECT_TRUE(inked(34, 38));
    EXPECT_TRUE(inked(273, 277));
    // The last of the 57 rows ends at 34 + 57 * 4 = 262 mm and the footer starts at 273, so the
    // gap between them must stay white.
    EXPECT_FALSE(inked(263, 273));
    // A move past the end stops at the last sheet, index 2 of 3.
    print::previewMove(b.in, 5);
    EXPECT_EQ(b.wb->pr.previewSheet, 2);
    print::start(b.in);   // refused during the preview
    EXPECT_EQ(b.state(), 12);
    print::endPreview(b.in);
    EXPECT_EQ(b.state(), 0);
    EXPECT_EQ(b.host.layouts.back(), 2);
    EXPECT_EQ(b.wb->set.WndSt, 2);
    EXPECT_TRUE(print::previewImage(*b.wb, 0, 4).isNull());
}

TEST(PrintJob, SourcesAndOneLine) {
    Bench b;
    b.host.setTfxText(QStringLiteral("first\r\nsecond line\r\nthird"));
    // "first" and its line end fill positions 0 to 6, so 10 lies inside the second line. The whole
    // line is taken, without its CR LF, wherever in it the caret stands.
    b.host.setCaret(10);
    selectPrintLine(b.in);
    takePrintSource(b.in);
    EXPECT_EQ(b.wb->pr.text, QStringLiteral("second line"));
    b.wb->TxtM[2] = QStringLiteral("memory");
    b.wb->pr.source = PrintSource::TxtM2;
    takePrintSource(b.in);
    EXPECT_EQ(b.wb->pr.text, QStringLiteral("memory"));
    EXPECT_EQ(b.wb->pr.textName, QStringLiteral("TxtM2"));
    for (int k = 0; k < 4; ++k) print::cycleSlot(b.in, 0);
    EXPECT_EQ(b.wb->pr.slotCode[0], 2);
    print::cycleSlot(b.in, 0);
    EXPECT_EQ(b.wb->pr.slotCode[0], 3);
}
