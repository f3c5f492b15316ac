// The paged view of the whole program text and the cut of the data box.
#include "text/pages.h"
#include "text_support.h"
#include "support/runner.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

namespace {

// A text of n letters with "\r\n" placed at 1-based position crAt (0: none).
QString letters(int n, int crAt = 0) {
    QString s(n, QChar('a'));
    if (crAt > 0) {
        s[crAt - 1] = QChar('\r');
        if (crAt < n) s[crAt] = QChar('\n');
    }
    return s;
}

struct Paged : TextBench {
    Paged() { wb->set.TxtEx = 1000; }
    void load(const QString& all) {
        wb->TFXAll = all;
        pages::firstPage(in);
    }
    const TextState& tx() const { return wb->tx; }
};

} // namespace

TEST(Pages, PageCountsAndCuts) {
    struct Case {
        const char* what;
        QString text;
        int page, count;       // after the first-page cut
        int firstPageLen;
    };
    const std::vector<Case> cases = {
        {"exactly TxtEx: one page", letters(1000), 0, 1, 1000},
        {"TxtEx + 1: two pages", letters(1001), 1, 2, 1000},
        {"2 x TxtEx: three pages", letters(2000), 1, 3, 1000},
        {"empty", QString(), -1, 1, 0},
        {"CR at L - 200 is found, its LF stays on the page", letters(1500, 800), 1, 2, 801},
        {"CR at L - 201 is not: cut at L", letters(1500, 799), 1, 2, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Paged b;
        b.load(c.text);
        EXPECT_EQ(b.tx().TFXPage, c.page);
        EXPECT_EQ(b.tx().TFXPageCnt, c.count);
        EXPECT_EQ(b.host.tfxText().size(), c.firstPageLen);
        EXPECT_EQ(b.tx().TFXEndShift, c.text.size() > 1000 ? 1000 - c.firstPageLen : 0);
        pages::gather(b.in);
        EXPECT_EQ(b.wb->TFXAll, c.text);
    }
}

TEST(Pages, EveryPageOfALongTextAndBackAgain) {
    Paged b;
    // Lines of 37 characters: every boundary moves back to a line start.
    QString all;
    for (int i = 0; all.size() < 4321; ++i)
        all += QStringLiteral("line %1 ").arg(i, 5, 10, QChar('0')) + QString(24, QChar('x')) + QStringLiteral("\r\n");
    b.load(all);
    const int count = b.tx().TFXPageCnt;
    ASSERT_EQ(count, int(all.size() / 1000 + 1));
    QString joined;
    for (int p = 1; p <= count; ++p) {
        SCOPED_TRACE(p);
        pages::cutPage(b.in, p, true);
        EXPECT_EQ(b.tx().TFXPage, p);
        const QString page = b.host.tfxText();
        EXPECT_EQ(b.tx().TFXBefore.size(), joined.size());
        if (p > 1) {
            EXPECT_TRUE(b.tx().TFXBefore.endsWith(QStringLiteral("\r\n")));
            // Never more than 200 characters before the nominal boundary.
            EXPECT_GE(b.tx().TFXBefore.size(), 1000 * (p - 1) - 200);
        }
        joined += page;
        EXPECT_EQ(b.tx().TFXBefore + page + b.tx().TFXAfter, all);
    }
    EXPECT_EQ(joined, all);
    pages::cutPage(b.in, 99, true);   // beyond the last page: the last page
    EXPECT_EQ(b.tx().TFXPage, count);
}

TEST(Pages, ThirdPageOfTwiceTxtExAndACrEndingTheSearchedText) {
    Paged b;
    b.load(letters(2000));
    pages::cutPage(b.in, 3, false);
    EXPECT_EQ(b.tx().TFXPage, 3);
    EXPECT_EQ(b.host.tfxText(), QString());   // nothing follows the second boundary
    EXPECT_EQ(b.tx().TFXBefore.size(), 2000);

    // The end cut of page 2 meets a CR as the last character it searches:
    // it is taken, and its LF begins the next page.
    QString t = letters(3500);
    t[1999] = QChar('\r');
    t[2000] = QChar('\n');
    b.load(t);
    pages::cutPage(b.in, 2, false);
    EXPECT_TRUE(b.tx().TFXAfter.startsWith(QChar('\n')));
    EXPECT_EQ(b.tx().TFXEndShift, 0);
    pages::gather(b.in);
    EXPECT_EQ(b.wb->TFXAll, t);   // the split CR LF comes back whole
}

TEST(Pages, EditsOnAPageBelongToTheWholeText) {
    Paged b;
    b.load(letters(1500, 900));
    const QString edited = QStringLiteral("edited\r\n") + letters(992);
    b.host.edit(edited);
    pages::cutPage(b.in, 2, true);
    EXPECT_EQ(b.tx().TFXPage, 2);
    EXPECT_TRUE(b.host.tfxChanged());     // the change flag survives the page move
    pages::cutPage(b.in, 1, true);
    EXPECT_EQ(b.host.tfxText(), edited);
    EXPECT_TRUE(b.wb->TFXAll.startsWith(QStringLiteral("edited\r\naaaa")));
}

TEST(Pages, RunsSeeTheWholeTextAndErrorsShowTheirPage) {
    Paged b;
    // 1402 characters over two pages: F11 runs all of them.
    b.load(QStringLiteral("1") + QString(QStringLiteral("+1")).repeated(700) + QStringLiteral("="));
    b.in.KepStVB_Click();
    EXPECT_EQ(b.printed, QStringList{QStringLiteral(" 701")});

    // An error on page 2 puts the caret before it there.
    b.printed.clear();
    b.load(QString(QStringLiteral("1 ")).repeated(600) + QStringLiteral("k"));
    ASSERT_EQ(b.tx().TFXPage, 1);
    b.in.KepStVB_Click();
    ASSERT_EQ(b.printed.size(), 2);
    EXPECT_EQ(b.printed[1].toStdString(), "ErPt=1201  [EXE]");
    EXPECT_EQ(b.tx().TFXPage, 2);
    EXPECT_EQ(pages::wholeCaret(b.in), 1200);
    // The column counts within the box, where the page begins the line.
    EXPECT_EQ(b.lbl(Lbl1), "1200[字]  1[行]  201[列]  2/2[P]");
}

TEST(Pages, CursorLineCountsLinesAndBytesOverPages) {
    Paged b;
    QString all;
    for (int i = 0; i < 70; ++i) all += QStringLiteral("漢字abc") + QString(25, QChar('x')) + QStringLiteral("\r\n");
    b.load(all);   // 32 characters a line, 2240 in all: three pages
    pages::cutPage(b.in, 2, false);
    const int start = pages::pageStart(b.in);
    ASSERT_EQ(start % 32, 0);
    b.host.setCaret(32 + 2);   // line 2 of the page, after the two kanji
    b.in.showCursorPos();
    const int line = start / 32 + 2;
    EXPECT_EQ(b.lbl(Lbl1), QStringLiteral("%1[字]  %2[行]  5[列]  2/3[P]").arg(start + 34).arg(line).toStdString());
    b.host.edit(b.host.tfxText() + QStringLiteral("z"));
    b.in.showCursorPos();
    EXPECT_NE(b.lbl(Lbl1).find("2/3[P]  変更あり"), std::string::npos);
}

TEST(Pages, DataBoxCutKeepsTheLineBreakAtTheStartOfTheRest) {
    Paged b;
    b.ops.setData(letters(1500, 900), QStringLiteral("d.txt"));
    EXPECT_EQ(b.wb->rc.DtTxBox.size(), 899);
    EXPECT_TRUE(b.wb->rc.DtTxRest.startsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(pages::dataWhole(b.in), letters(1500, 900));
    b.ops.setData(letters(1500), QString());
    EXPECT_EQ(b.wb->rc.DtTxBox.size(), 1000);
    EXPECT_EQ(b.wb->rc.DtTxRest.size(), 500);
}

TEST(Pages, ATextTooLargeForTheMemoryLeftAsksForASmallerPage) {
    // The box refuses the page for want of memory.
    struct OutOfMemory : HeadlessHost {
        bool fail = true;
        void setTfxText(const QString& t) override {
            if (fail) throw std::bad_alloc();
            HeadlessHost::setTfxText(t);
        }
    };
    morva::test::BasicRunner<OutOfMemory> r;
    r.wb->set.TxtEx = 1000;
    r.wb->TFXAll = letters(3000);
    pages::firstPage(r.in);
    ASSERT_NE(r.wb->ErrStop, 0);
    EXPECT_EQ(r.wb->ErrKind.toStdString(), "ErMsg");
    EXPECT_TRUE(r.printed.contains(QStringLiteral("   (TxtEx を少なくする)"))) << r.out();
    EXPECT_EQ(r.wb->TFXAll.size(), 3000);   // nothing lost
}
