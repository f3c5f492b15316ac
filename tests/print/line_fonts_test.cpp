// Per-line print fonts: the table the settings commands "PrFSE" and "PrFnt"
// fill decides each text line's face, size and colour on the page; a larger
// font takes a larger pitch and fewer columns.
#include "lang/print_source.h"
#include "print/layout.h"
#include "print/pdf_support.h"
#include "print/print.h"
#include "support/runner.h"

#include <QTemporaryDir>

using namespace morva;
using namespace morva::test;

namespace {

struct Bench : Runner {
    QTemporaryDir dir;
    Bench() {
        print::load(in);
        PrintBoxes& b = wb->pr.box;
        b.TUSp = b.TDSp = b.TLSp = b.TRSp = QStringLiteral("20");
        b.TFnSz = QStringLiteral("10");
        wb->MMmry[0] = 0;
    }
    // The lines to print, from text memory 1 (the program text is the program).
    void print(const QStringList& lines) {
        wb->TxtM[1] = lines.join(QStringLiteral("\r\n"));
        wb->pr.source = PrintSource::TxtM1;
        takePrintSource(in);
    }
    std::vector<PdfPage> pdf() {
        const QString file = dir.filePath(QStringLiteral("fonts.pdf"));
        QString why;
        EXPECT_TRUE(print::printPdf(in, file, &why)) << why.toStdString();
        return pdfWords(file);
    }
};

// The first word of each row whose text starts with `stem`, in page order.
std::vector<PdfWord> wordsStarting(const PdfPage& p, const QString& stem) {
    std::vector<PdfWord> out;
    for (const PdfWord& w : p.words)
        if (w.text.startsWith(stem)) out.push_back(w);
    return out;
}

} // namespace

// Entry 2 at 20 pt, every other line in entry 0 (10 pt): line 2 stands
// twice as high, the rows after it move down by its pitch, 9 mm, and its
// 60 characters wrap after the 46 columns 20 pt leaves of the row's 80.
TEST(PrintLineFonts, SizeGivesPitchAndColumns) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils not installed";
    Bench b;
    b.run("10 #TFnSz 4 #PrFSE 20 #TFnSz 2 #PrFnt 10 #TFnSz E");
    ASSERT_FALSE(b.failed()) << b.out();
    b.print({QStringLiteral("a1"), QStringLiteral("b") + QString(59, QChar('x')), QStringLiteral("a3"),
             QStringLiteral("a4")});
    const std::vector<PdfPage> pages = b.pdf();
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<PdfWord> a = wordsStarting(pages[0], QStringLiteral("a"));
    const std::vector<PdfWord> big = wordsStarting(pages[0], QStringLiteral("b"));
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(big.size(), 1u);
    const double small = a[0].y1 - a[0].y0;
    EXPECT_NEAR((big[0].y1 - big[0].y0) / small, 2.0, 0.2);
    EXPECT_EQ(big[0].text.size(), 46);
    // Row tops: line 1 at 34 mm, line 2 at 38 mm, its second row at 47 mm,
    // line 3 at 56 mm, line 4 a 10 pt pitch below.
    EXPECT_NEAR(big[0].y0 - a[0].y0, 4.0, 0.6);
    EXPECT_NEAR(a[1].y0 - a[0].y0, 4.0 + 9.0 + 9.0, 0.6);
    EXPECT_NEAR(a[2].y0 - a[1].y0, 4.0, 0.3);
    bool rest = false;
    for (const PdfWord& w : pages[0].words)
        if (w.text == QString(14, QChar('x'))) rest = true;
    EXPECT_TRUE(rest);
}

// Which entry a line takes: its own from the first line (memory M cell 0)
// up to n when it is set, entry 0 otherwise; with the table off, the
// window's font in black.
TEST(PrintLineFonts, EntryOfALine) {
    Bench b;
    b.wb->MMmry[0] = 3;
    b.run("14 #TFnSz 6 #PrFSE 20 #TFnSz 255 #TFClr 2 #PrFnt 4 #PrFnt 22 #TFnSz 6 #PrFnt E");
    ASSERT_FALSE(b.failed()) << b.out();
    print::Setup s;
    ASSERT_TRUE(print::readSetup(b.in, s));
    EXPECT_TRUE(s.lineFonts.on);
    const uint32_t blue = b.wb->setI.TFClr;
    struct Case { long long line; double size; uint32_t color; };
    const Case cases[] = {{1, 14, blue}, {2, 14, blue},   // set, but before the first line
                          {3, 14, blue}, {4, 20, 255},    // 3 not set
                          {5, 14, blue}, {6, 22, 255},    // the last entry
                          {7, 14, blue}, {900, 14, blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const print::LineLook look = print::lookOfLine(s, c.line);
        EXPECT_DOUBLE_EQ(look.size, c.size);
        EXPECT_EQ(look.color, c.color);
    }
    s.lineFonts.on = false;
    const print::LineLook plain = print::lookOfLine(s, 4);
    EXPECT_DOUBLE_EQ(plain.size, 10);
    EXPECT_EQ(plain.color, 0u);
}

// The entry's colour reaches the page (black in monochrome); a font with
// no column left in the row or taller than the page is refused.
TEST(PrintLineFonts, ColourAndRefusal) {
    Bench b;
    b.run("10 #TFnSz 0 #TFClr 3 #PrFSE 255 #TFClr 2 #PrFnt E");
    ASSERT_FALSE(b.failed()) << b.out();
    b.print({QStringLiteral("HHHHHHHH"), QStringLiteral("HHHHHHHH"), QStringLiteral("HHHHHHHH")});
    auto redIn = [&](double fromMm, double toMm) {
        print::preview(b.in);
        const QImage img = print::previewImage(*b.wb, 0, 4);
        print::endPreview(b.in);
        int red = 0, dark = 0;
        for (int y = int(fromMm * 4); y < int(toMm * 4); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 90 && c.blue() < 90;
                dark += c.red() < 90 && c.green() < 90 && c.blue() < 90;
            }
        return std::pair(red, dark);
    };
    EXPECT_GT(redIn(38, 42).first, 20);    // line 2
    EXPECT_EQ(redIn(34, 38).first, 0);     // line 1: entry 0, black
    EXPECT_GT(redIn(34, 38).second, 20);
    b.wb->pr.PrClM = 1;
    EXPECT_EQ(redIn(38, 42).first, 0);
    EXPECT_GT(redIn(38, 42).second, 20);

    struct Refusal { const char* program; const char* message; };
    const Refusal refusals[] = {{"500 #TFnSz 255 #TFClr 1 #PrFnt E", "余白設定"},
                                {"200 #TFnSz 255 #TFClr 1 #PrFnt E", "印刷領域がない"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.program);
        b.run(r.program);
        ASSERT_FALSE(b.failed()) << b.out();
        EXPECT_FALSE(print::checkSettings(b.in));
        EXPECT_EQ(b.wb->pr.LMssgPr.toStdString(), r.message);
    }
}
