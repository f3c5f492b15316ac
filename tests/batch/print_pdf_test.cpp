// --print-pdf: the print layout read back from the PDF with poppler.
#include "batch/batch_support.h"
#include "print/pdf_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <map>

using namespace morva::test;

namespace {

// Writes a settings file and a text of numbered lines into a temporary folder that goes away with
// the fixture, so runs and checks of these files belong inside its lifetime. The PDF is a path
// only: it is not created here, so its presence after a run shows that the program printed.
struct Fixture {
    QTemporaryDir dir;
    QString ini, text, pdf;
    Fixture(const QString& printer, int lineCount) {
        ini = dir.filePath(QStringLiteral("KEP.INI"));
        text = dir.filePath(QStringLiteral("t200.txt"));
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        QFile f(ini);
        f.open(QIODevice::WriteOnly);
        // [Printer] comes last, so the caller's keys fall into it; an empty string leaves the
        // section without keys.
        f.write(("[Main]\r\n[Window]\r\nTFnSz=10\r\n[Printer]\r\n" + printer).toUtf8());
        f.close();
        QFile t(text);
        t.open(QIODevice::WriteOnly);
        for (int i = 1; i <= lineCount; ++i) t.write(QStringLiteral("line %1 abc\r\n").arg(i).toUtf8());
    }
};

} // namespace

// A4, 20 mm margins, 10 pt, numbers every 5 lines: 57 rows a page, no row
// reaching into the footer, the numbers on rows 5, 10, ... of each page
// with the running line count.
TEST(BatchPrintPdf, PagesRowsAndLineNumbers) {
    if (!havePoppler()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
    Fixture fx(QStringLiteral("PrUSp=20\r\nPrDSp=20\r\nPrLSp=20\r\nPrRSp=20\r\nPrLNo=5\r\n"), 200);
    const Result r = runMorva({QStringLiteral("--batch"), QStringLiteral("--ini"), fx.ini,
                               QStringLiteral("--print-pdf"), fx.pdf, fx.text});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("１ページ = 57 行     １行 = 80 文字(半角文字)"), std::string::npos) << r.err;
    const int rows = 57;
    // Division rounded up: (200 + 56) / 57 = 4, three full pages and one of 29 rows.
    EXPECT_EQ(pdfPages(fx.pdf), (200 + rows - 1) / rows);

    const std::vector<PdfPage> pages = pdfWords(fx.pdf);
    ASSERT_EQ(pages.size(), 4u);
    // In millimetres from the top edge: 297 - 20 - 4 = 273. A word starting at 272.5 or lower down
    // counts as footer, while a body word must end by 273.
    const double footerTop = 297 - 20 - 4.0;
    std::map<int, int> pageOfLine;
    int numbered = 0;
    for (size_t pi = 0; pi < pages.size(); ++pi) {
        const PdfPage& pg = pages[pi];
        EXPECT_NEAR(pg.width, 210, 0.5);
        EXPECT_NEAR(pg.height, 297, 0.5);
        std::vector<const PdfWord*> footer;
        for (const PdfWord& w : pg.words) {
            if (w.y0 >= footerTop - 0.5) footer.push_back(&w);
            else EXPECT_LE(w.y1, footerTop) << "page " << pi + 1 << " word " << w.text.toStdString();
        }
        // The footer holds the page number, centred.
        ASSERT_EQ(footer.size(), 1u) << "page " << pi + 1;
        EXPECT_EQ(footer[0]->text, QString::number(pi + 1));
        EXPECT_NEAR((footer[0]->x0 + footer[0]->x1) / 2, 20 + (210 - 20 - 20) / 2.0, 1.0);
        for (size_t k = 0; k + 1 < pg.words.size(); ++k) {
            if (pg.words[k].text != QStringLiteral("line")) continue;
            const PdfWord& word = pg.words[k];
            const int n = pg.words[k + 1].text.toInt();
            pageOfLine[n] = int(pi) + 1;
            // The row within the page, from where the first row stands.
            int rowInPage = 0;
            for (const PdfWord& o : pg.words)
                if (o.text == QStringLiteral("line") && o.y0 < word.y0 - 1) ++rowInPage;
            ++rowInPage;
            const PdfWord* number = nullptr;
            // A line number is a word at the same height that ends left of "line"; the pointer
            // stays null when the row has none.
            for (const PdfWord& o : pg.words)
                if (std::fabs(o.y0 - word.y0) < 0.5 && o.x1 < word.x0 - 0.5) number = &o;
            if (rowInPage % 5 == 0) {
                ASSERT_NE(number, nullptr) << "line " << n;
                EXPECT_EQ(number->text.toInt(), n) << "page " << pi + 1 << " row " << rowInPage;
                ++numbered;
            } else {
                EXPECT_EQ(number, nullptr) << "line " << n << " has a number";
            }
        }
    }
    // The map is keyed by the number read, so a line printed twice adds no entry and a lost one
    // leaves fewer than 200.
    ASSERT_EQ(pageOfLine.size(), 200u);
    for (const auto& [n, page] : pageOfLine) EXPECT_EQ(page, (n - 1) / rows + 1) << "line " << n;
    // Every fifth row has a number: 57 / 5 gives 11 and 29 / 5 gives 5, 38 in all.
    EXPECT_EQ(numbered, 11 + 11 + 11 + 5);   // 57, 57, 57 and 29 rows
}

TEST(BatchPrintPdf, RefusedOrUnwritable) {
    // A null err marks a case that must print; otherwise err is part of the expected message, with
    // exit status 2 and no file left behind.
    struct Case { const char* what; const char* printer; bool badPath; const char* err; };
    // The side margins of the first case add up to 220 mm, more than the 210 mm page width
    // measured above.
    const Case cases[] = {
        {"margins", "PrLSp=120\r\nPrRSp=100\r\n", false, "LMssgPr: 余白設定"},
        {"range", "PrEPg=0\r\n", false, nullptr},
        {"missing folder", "", true, "morva: cannot print "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx(QString::fromUtf8(c.printer), 3);
        const QString out = c.badPath ? fx.dir.filePath(QStringLiteral("no/such/out.pdf")) : fx.pdf;
        const Result r = runMorva({QStringLiteral("--batch"), QStringLiteral("--ini"), fx.ini,
                                   QStringLiteral("--print-pdf"), out, fx.text});
        if (!c.err) {
            EXPECT_EQ(r.exit, 0) << r.err;
            EXPECT_TRUE(QFile::exists(out));
            continue;
        }
        EXPECT_EQ(r.exit, 2);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(QFile::exists(out));
    }
}
