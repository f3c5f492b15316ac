// Page geometry, the settings check, cutting a text into rows and pages,
// line numbers, the page range and the paper table.
#include "print/layout.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace morva;
using namespace morva::print;

namespace {

// A4 portrait, 20 mm margins on all four sides, 10 pt.
print::Setup a4() {
    // Members not set here keep the defaults of Setup, and the expected numbers count on them: the
    // 10 mm gaps above and below the text are among these.
    print::Setup s;
    s.USp = s.DSp = s.LSp = s.RSp = 20;
    s.width = 210;
    s.height = 297;
    s.fontSize = 10;
    return s;
}

// Every line ends in CR LF, the last one too. That final line end adds no row, so n short lines
// give exactly n rows.
QString lines(int n, const QString& stem = QStringLiteral("line ")) {
    QString t;
    for (int i = 1; i <= n; ++i) t += stem + QString::number(i) + QStringLiteral("\r\n");
    return t;
}

} // namespace

TEST(PrintGeometry, A4TwentyMillimetresTenPoint) {
    const Check c = check(a4(), QStringLiteral("x"));
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    const Geometry& g = c.g;
    EXPECT_DOUBLE_EQ(g.pitch, 4.0);
    EXPECT_NEAR(g.colW, 1.985, 0.0005);
    EXPECT_DOUBLE_EQ(g.printW, 170);
    // 170 / 1.985 has room for 85 whole columns, yet 80 are expected: the width of five columns
    // stays unused.
    EXPECT_EQ(g.cols, 80);
    // Equal to cols because neither line numbers nor a second text column take space here.
    EXPECT_EQ(g.textCols, 80);
    EXPECT_EQ(g.indent, 11);
    // Text from 20 + 4 + 10 = 34 mm, footer line at 297 - 20 - 4 = 273 mm,
    // 10 mm kept above it: 57 rows, not the 62 that reach into the footer.
    EXPECT_DOUBLE_EQ(g.textTop, 34);
    EXPECT_DOUBLE_EQ(g.footerTop, 273);
    // (273 - 10 - 34) / 4 = 57.25, rounded down.
    EXPECT_EQ(g.rows, 57);
    EXPECT_NE(c.message.indexOf(QStringLiteral("１行 = 80 文字(半角文字)")), -1) << c.message.toStdString();
    EXPECT_NE(c.message.indexOf(QStringLiteral("１ページ = 57 行")), -1) << c.message.toStdString();
}

// However the page is set up, the last row ends above the footer less its
// gap, and one more row would not.
TEST(PrintGeometry, RowsStayAboveTheFooter) {
    struct Case { double w, h, margin, gapS, gapE, pt; };
    const Case cases[] = {{210, 297, 20, 10, 10, 10}, {210, 297, 15, 0, 0, 12}, {148, 210, 10, 5, -5, 9},
                          {297, 420, 25, 10, 10, 14}, {100, 148, 5, 0, 0, 8},   {216, 279, 20, 3, 7, 10.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << " m" << k.margin << " " << k.pt << "pt");
        print::Setup s = a4();
        s.width = k.w;
        s.height = k.h;
        s.USp = s.DSp = s.LSp = s.RSp = k.margin;
        s.SDf = k.gapS;
        s.EDf = k.gapE;
        s.fontSize = k.pt;
        const Check c = check(s, QStringLiteral("x"));
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        const Geometry& g = c.g;
        // A negative EDf, as in the 148 x 210 case, moves the limit below the footer line, so the
        // text may reach into it by that much.
        const double limit = g.footerTop - s.EDf;
        // The slack of 1e-9 covers floating point rounding when the rows fill the height exactly.
        // The next check is the other half of the rule: without it, a row count that is too small
        // would pass.
        EXPECT_LE(g.textTop + g.rows * g.pitch, limit + 1e-9);
        EXPECT_GT(g.textTop + (g.rows + 1) * g.pitch, limit);
        EXPECT_LE(g.textCols, g.cols);
    }
}

TEST(PrintGeometry, RefusedSettings) {
    struct Case { const char* what; print::Setup s; const char* message; };
    std::vector<Case> cases;
    // Each case starts from a fresh valid a4() and changes only what it is about, so the message
    // can be traced to that change.
    auto with = [](auto change) { print::Setup s = a4(); change(s); return s; };
    cases.push_back({"first page 0", with([](print::Setup& s) { s.firstPage = 0; }), "1 以上"});
    cases.push_back({"3..2", with([](print::Setup& s) { s.firstPage = 3; s.lastPage = 2; }), "最後ページ＜最前ページ"});
    cases.push_back({"no paper", with([](print::Setup& s) { s.width = 0; }), "用紙サイズ"});
    // 100 + 110 is exactly the paper width of 210, and below 150 + 147 is exactly the height of
    // 297. Space of zero is refused just as negative space is.
    cases.push_back({"margins", with([](print::Setup& s) { s.LSp = 100; s.RSp = 110; }), "余白設定"});
    cases.push_back({"no height", with([](print::Setup& s) { s.USp = 150; s.DSp = 147; }), "余白設定"});
    // Between the header's end at 24 mm and the footer at 273 there are 249 mm; the two gaps ask
    // for 260.
    cases.push_back({"gaps", with([](print::Setup& s) { s.SDf = 200; s.EDf = 60; }), "印刷領域がない"});
    // 20 columns of paper: one column loses 7 to the numbers, two columns
    // leave 10 - 2 - 7 = 1; 14 columns leave nothing: refused, not divided by.
    cases.push_back({"numbers eat the row", with([](print::Setup& s) { s.width = 40 + 14 * 1.985 + 5 * 1.985 + 0.5; s.lineEvery = 5; s.twoColumns = true; }), "余白設定"});
    // The ten lines given to check make a single page, so a range from page 3 starts behind the
    // text.
    cases.push_back({"pages below first", with([](print::Setup& s) { s.firstPage = 3; }), "全ページ数＜最前ページ"});
    cases.push_back({"picture fills page 1", with([](print::Setup& s) { s.pictureY = 250; }), "印刷領域の残りがない"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Check r = check(c.s, lines(10));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), c.message);
    }
}

TEST(PrintGeometry, PaperTable) {
    struct Case { int code; const char* name; double w, h; };
    // The two pairs handed to paperOf are fallback sizes: code 256 takes the first, 292 the
    // second, and an unknown code such as 9999 also takes the first. Code 24 has a name but no
    // size, so a caller must be ready for 0 x 0.
    const Case cases[] = {
        {9, "Ａ４", 210, 297},       {10, "Ａ４", 210, 297},         {12, "Ｂ４ (JIS)", 257, 364},
        {42, "Ｂ４ (ISO)", 250, 353}, {13, "Ｂ５ (JIS)", 182, 257},   {1, "ＵＳレター", 216, 279},
        {43, "はがき", 100, 148},     {263, "はがき", 100, 148},      {256, "ユーザー定義サイズ", 11, 22},
        {292, "カスタムサイズ", 33, 44}, {9999, "不明", 11, 22},      {24, "C サイズ シート", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const Paper p = paperOf(c.code, 11, 22, 33, 44);
        EXPECT_EQ(p.name.toStdString(), c.name);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
    }
    EXPECT_EQ(paperCodeOf(QPageSize::A4), 9);
    EXPECT_EQ(paperCodeOf(QPageSize::JisB4), 12);
    EXPECT_EQ(paperCodeOf(QPageSize::Custom), 0);
}

TEST(PrintRows, ColumnsAndLineEnds) {
    const QString wide(100, QChar(u'あ'));
    // lengths counts the UTF-16 units of each row, not its columns: 40 full-width characters fill
    // 80 columns but give 40. The tab case gives 9 because the tab becomes blanks up to column 8,
    // and the emoji gives 2 because its surrogate pair must never be split between rows.
    struct Case { const char* what; QString text; int cols; std::vector<int> lengths; };
    const std::vector<Case> cases = {
        {"100 full-width wrap after 40", wide, 80, {40, 40, 20}},
        {"half-width kana count one", QString(100, QChar(0xFF71)), 80, {80, 20}},
        {"U+00A0 counts two", QString(41, QChar(0x00A0)), 80, {40, 1}},
        {"U+FF60 one, U+FFA0 two", QString(80, QChar(0xFF60)) + QString(40, QChar(0xFFA0)), 80, {80, 40}},
        {"CR LF ends a line", QStringLiteral("ab\r\ncd"), 80, {2, 2}},
        {"lone CR ends a line too", QStringLiteral("ab\rcd\r"), 80, {2, 2}},
        {"empty lines kept", QStringLiteral("\r\n\r\nx"), 80, {0, 0, 1}},
        {"full row then CR: no empty row", QString(80, QChar(u'x')) + QStringLiteral("\r\ny"), 80, {80, 1}},
        {"wide char past the end moves on", QString(79, QChar(u'x')) + QStringLiteral("あb"), 80, {79, 2}},
        {"bare LF is a blank", QStringLiteral("a\nb"), 80, {3}},
        {"tab to the next eighth column", QStringLiteral("ab\tc"), 80, {9}},
        {"one column still moves on", QStringLiteral("あい"), 1, {1, 1}},
        {"surrogate pair is one character", QString::fromUcs4(U"\U0001F600x"), 2, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QString> rows = splitRows(c.text, c.cols);
        std::vector<int> lengths;
        for (const QString& r : rows) lengths.push_back(int(r.size()));
        EXPECT_EQ(lengths, c.lengths);
    }
    // The blank replaces the line feed instead of dropping it, so the row keeps its length.
    EXPECT_EQ(splitRows(QStringLiteral("a\nb"), 80)[0], QStringLiteral("a b"));
}

// Numbers on rows 5, 10, ... of each page, each the running row count of
// the whole text: page 2 of 57 rows numbers its fifth row 62.
TEST(PrintPages, LineNumbersRunAcrossPages) {
    for (bool two : {false, true}) {
        SCOPED_TRACE(two ? "two columns" : "one column");
        print::Setup s = a4();
        s.lineEvery = 5;
        s.twoColumns = two;
        const QString text = lines(300);
        const Check c = check(s, text);
        ASSERT_TRUE(c.ok) << c.message.toStdString();
        // Line numbers cost 7 columns: 80 - 7 = 73. With two columns each half also gives up 2 for
        // the space between them: 40 - 2 - 7 = 31.
        EXPECT_EQ(c.g.textCols, two ? 31 : 73);
        const std::vector<Page> pages = buildPages(text, s, c.g);
        EXPECT_EQ(int(pages.size()), c.pageCount);
        long long running = 0;
        for (const Page& p : pages) {
            // The left column is read to its end before the right one, and running goes on through
            // both. The position that decides about a number starts again in each column, while
            // the number printed is the count over the whole text.
            for (const std::vector<Row>* column : {&p.left, &p.right}) {
                for (size_t i = 0; i < column->size(); ++i) {
                    ++running;
                    const Row& r = (*column)[i];
                    EXPECT_EQ(r.number, (i + 1) % 5 == 0 ? running : 0) << "page " << p.index << " row " << i + 1;
                    EXPECT_EQ(r.text, QStringLiteral("line ") + QString::number(running));
                }
                EXPECT_LE(int(column->size()), c.g.rows);
            }
        }
        EXPECT_EQ(running, 300);
        // A two-column page holds 114 rows, so the fifth row of page 2 is 119.
        EXPECT_EQ(pages[1].left[4].number, two ? 119 : 62);
    }
}

TEST(PrintPages, RangeAndStartNumber) {
    print::Setup s = a4();
    const QString text = lines(57 * 6 + 3);   // 7 pages
    Check c = check(s, text);
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.pageCount, 7);
    // The pages are cut once from the whole text. The range and the start number matter only to
    // sheetsOf, so the loop can change them without building the pages again.
    const std::vector<Page> pages = buildPages(text, s, c.g);
    struct Case { int first, last, start; std::vector<int> indexes; };
    // A last page of -1 means up to the end, and 99 is cut down to the 7 pages there are.
    // Numbering begins with the first sheet printed: page 3 with start 10 carries 10, not 12.
    const Case cases[] = {{3, -1, 1, {3, 4, 5, 6, 7}}, {3, -1, 10, {3, 4, 5, 6, 7}}, {1, 2, 5, {1, 2}},
                          {7, 7, 1, {7}},             {2, 99, 1, {2, 3, 4, 5, 6, 7}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.first << ".." << k.last);
        s.firstPage = k.first;
        s.lastPage = k.last;
        s.startNumber = k.start;
        const std::vector<Sheet> sheets = sheetsOf(pages, s);
        ASSERT_EQ(sheets.size(), k.indexes.size());
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i].pages[0]->index, k.indexes[i]);
            EXPECT_EQ(sheets[i].numbers[0], k.start + int(i));
        }
    }
}

// "２ページ毎": pages 1-2, 3-4, ... on one sheet, the sheet turned.
TEST(PrintPages, TwoPagesOnOneSheet) {
    print::Setup s = a4();
    s.twoUp = true;
    const QString text = lines(57 * 4 + 1);   // 5 pages
    const Check c = check(s, text);
    ASSERT_TRUE(c.ok);
    const std::vector<Page> pages = buildPages(text, s, c.g);
    const std::vector<Sheet> sheets = sheetsOf(pages, s);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].pages[0]->index, 1);
    EXPECT_EQ(sheets[0].pages[1]->index, 2);
    EXPECT_EQ(sheets[1].pages[1]->index, 4);
    EXPECT_EQ(sheets[2].pages[0]->index, 5);
    // An odd page count leaves the second place of the last sheet null, so code that draws a sheet
    // must test it first.
    EXPECT_EQ(sheets[2].pages[1], nullptr);
    EXPECT_EQ(sheetSize(s), QSizeF(297, 210));
}

// An empty text is a notice, not a refusal: ok stays true, the message still gives the page
// measures after the notice, and one page without text is built.
TEST(PrintPages, EmptyTextIsOnePage) {
    const Check c = check(a4(), QString());
    EXPECT_TRUE(c.ok);
    EXPECT_TRUE(c.emptyText);
    EXPECT_TRUE(c.message.startsWith(QStringLiteral("テキストに文字がない"))) << c.message.toStdString();
    EXPECT_NE(c.message.indexOf(QStringLiteral("１行 = 80 文字(半角文字)")), -1);
    EXPECT_EQ(c.pageCount, 1);
    EXPECT_EQ(buildPages(QString(), a4(), c.g).size(), 1u);
}
