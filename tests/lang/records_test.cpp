// Memory J commands, the backquote and the double quote.
#include "lang/records.h"
#include "rec_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

// Commands on memory J are run against prepared cells and compared by registers, resulting cells
// or the exact report line. A case fills J and N in a fresh runner, runs its program, and then
// takes one of two paths: with an error text only the report and its procedure are checked,
// otherwise X, Y and the listed cells. Tests that need other state, such as text memories, the
// clipboard, labels or the data box, drive a runner directly and may run it several times.
struct JCase {
    std::map<int, const char*> j;      // memory J before the run
    std::map<int, double> n;           // memory N before the run
    const char* program;
    double x;
    double y;
    std::map<int, const char*> jAfter;
    const char* error = "";            // report message
    const char* proc = "";
};

void runCases(const std::vector<JCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        // Cells are filled before the run because the program only names them by number. J and N
        // contents set here are still there when the run starts.
        for (const auto& [k, t] : c.j) r.rc().JMmry[size_t(k)] = q(t);
        for (const auto& [k, v] : c.n) r.wb->NMmry[size_t(k)] = v;
        r.run(c.program);
        if (*c.error) {
            ASSERT_TRUE(r.failed());
            EXPECT_EQ(r.report(), c.error);
            if (*c.proc) { EXPECT_EQ(r.wb->ErrProcRpt.toStdString(), c.proc); }
            continue;
        }
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.X(), c.x);
        EXPECT_EQ(r.Y(), c.y);
        for (const auto& [k, t] : c.jAfter) EXPECT_EQ(r.J(k), t) << "J" << k;
    }
}

} // namespace

TEST(Record, MeasureCompareFind) {
    // Upper-case F, P and E ignore case, lower-case ones don't. Matches don't overlap, so "aa" is
    // found twice in "aaaa", and positions count from 1 with 0 for not found. For the
    // two-character cell, JB gives 3 bytes, JC 2 characters, JA 33440 (hex 82A0, its CP932 code)
    // and JU 12354 (U+3042). JL counts line ends, 2 for three lines. The literal is split before
    // "b" because b is a hexadecimal digit and would join the escape.
    runCases({
        {{{0, "abcABC"}, {1, "abc"}}, {}, "0 JF1 ", 2, 0, {}},
        {{{0, "abcABC"}, {1, "abc"}}, {}, "0 Jf1 ", 1, 0, {}},
        {{{0, "aaaa"}, {1, "aa"}}, {}, "0 Jf1 ", 2, 0, {}},
        {{{0, "abcABC"}, {4, "C"}}, {{7, 4}}, "0 JFN7 ", 2, 0, {}},
        {{{0, "xyABC"}, {1, "abc"}}, {}, "0 JP1 ", 3, 0, {}},
        {{{0, "xyABC"}, {1, "abc"}}, {}, "0 Jp1 ", 0, 0, {}},
        {{{2, "Abc"}, {3, "aBC"}}, {}, "2 JE3 ", 0, 2, {}},
        {{{2, "Abc"}, {3, "aBC"}}, {}, "2 Je3 ", 1, 2, {}},
        {{{5, "\xe3\x81\x82" "b"}}, {}, "5 JA ", 33440, 5, {}},
        {{{5, "\xe3\x81\x82" "b"}}, {}, "5 JU ", 12354, 5, {}},
        {{{5, "\xe3\x81\x82" "b"}}, {}, "5 JB ", 3, 5, {}},
        {{{5, "\xe3\x81\x82" "b"}}, {}, "5 JC ", 2, 5, {}},
        {{{5, "a\r\nb\r\nc"}}, {}, "5 JL ", 2, 5, {}},
        {{}, {}, "9 JB ", 0, 9, {}},   // empty cell: a note only
    });
}

TEST(Record, ReplaceAndCut) {
    // X names the cell that receives the result. JS takes a start counted from 1 and a length: 2,3
    // on "abcdef" gives "bcd", no length means to the end, and 99 is cut to what is there, but a
    // start of 99 is an error. An empty replacement cell deletes the match.
    runCases({
        {{{0, "aXbxc"}, {1, "x"}, {2, "--"}}, {}, "7 JR0,1,2 ", 7, 0.1, {{7, "a--b--c"}}},
        {{{0, "aXbxc"}, {1, "x"}, {2, "--"}}, {}, "7 Jr0,1,2 ", 7, 0.1, {{7, "aXb--c"}}},
        {{{0, "aXbxc"}, {1, "x"}}, {}, "7 Jr0,1,3 ", 7, 0.1, {{7, "aXbc"}}},
        {{{0, "abcdef"}}, {}, "3 JS0,2,3 ", 3, 0.1, {{3, "bcd"}}},
        {{{0, "abcdef"}}, {}, "3 JS0,2 ", 3, 0.1, {{3, "bcdef"}}},
        {{{0, "abcdef"}}, {}, "3 JS0,0,99 ", 3, 0.1, {{3, "abcdef"}}},
        {{{0, "abcdef"}}, {{1, 5}}, "3 JS0,N1\r\n", 3, 0.1, {{3, "ef"}}},
        {{{0, "abc"}}, {}, "3 JS0,99,1 ", 0, 0, {}, "JS  スタート位置が不正", "JShwTr"},
    });
}

TEST(Record, SplitIntoFields) {
    // The digit after the separator letter is the first field wanted, then come the first and last
    // cell. X ends as the last cell filled, or as 0 when the range was full with text left over:
    // "a,b,c,d" into 10 to 12 drops "d" and gives 0.
    runCases({
        {{{7, "a,b,c,d"}}, {}, "7 JJc1,10,12 ", 0, 7, {{10, "a"}, {11, "b"}, {12, "c"}, {13, ""}}},
        {{{7, "a,b"}}, {}, "7 JJc1,10,12 ", 11, 0, {{10, "a"}, {11, "b"}}},
        {{{7, "a,b,c"}}, {}, "7 JJc2,10,12 ", 11, 0, {{10, "b"}, {11, "c"}}},
        {{{7, "a b\r\nc d"}}, {}, "7 JJL0,20,29 ", 21, 0, {{20, "a b"}, {21, "c d"}}},
        {{{7, "x y z"}}, {}, "7 JJs3,20,29 ", 20, 0, {{20, "z"}}},
        {{{7, "a,b"}}, {}, "7 JJx1,10,12 ", 0, 0, {}, "JJ_  (x)", "JJRc"},
        {{{7, "a,b"}}, {}, "7 JJc1,12,10 ", 0, 0, {}, "JJ  スタートメモリ ＞ 終了メモリ", "JJRc"},
        {{{7, "a,b"}}, {}, "7 JJc1,10,22001 ", 0, 0, {}, "JJ  範囲外   JX  0 ≦ X ≦ 22000", "JJRc"},
    });
}

TEST(Record, SplitIntoNumbers) {
    RecRunner r;
    r.rc().JMmry[7] = QStringLiteral("1.5 2.5 x");
    // Field 2 is 2.5 and goes to N20. "x" is no number, yet it takes N21 as 0, which is why X is
    // 21 and not 20.
    r.run("7 JuSN2,20,30 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->NMmry[20], 2.5);
    EXPECT_EQ(r.wb->NMmry[21], 0);
    EXPECT_EQ(r.X(), 21);
    EXPECT_EQ(r.IntX(), 21);

    r.rc().JMmry[7] = QStringLiteral("3.5,\r\n-7,9");
    // The line end in front of -7 doesn't spoil the field. Two cells take 3.5 and -7, and the 9 is
    // left over.
    r.run("7 JuCM1,100,101 ");
    EXPECT_EQ(r.wb->MMmry[100], 4);   // ties to even
    EXPECT_EQ(r.wb->MMmry[101], -7);
    EXPECT_EQ(r.X(), 0);              // the range filled before the text ended

    runCases({
        {{}, {}, "7 JuXN1,2,3 ", 0, 0, {}, "JU_  (X)", "JURc"},
        {{}, {}, "7 JuSQ1,2,3 ", 0, 0, {}, "JS_  (Q)", "JURc"},
        {{}, {}, "7 JuSN1,2,2051 ", 0, 0, {}, "JU  範囲外   NX  0 ≦ X ≦ 2050", "JURc"},
        {{}, {}, "7 JuSNx,2,3 ", 0, 0, {}, "JuSN_", "JURc"},
        {{}, {}, "7 JuCM1,9,3 ", 0, 0, {}, "JU  スタートメモリ ＞ 終了メモリ", "JURc"},
    });
}

TEST(Record, ConvertToMemories) {
    RecRunner r;
    r.rc().JMmry[4] = QStringLiteral(" 12abc");
    // Reading skips the leading blank and stops at the first character that can't belong to a
    // number, so " 12abc" gives 12. "abc" has no digits to start with and is an error, and 3E9 is
    // refused for M because it exceeds 2147483647.
    r.run("4 JM30 4 JN31 ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->MMmry[30], 12);
    EXPECT_EQ(r.wb->NMmry[31], 12);
    EXPECT_EQ(r.X(), 4);

    runCases({
        {{{4, "abc"}}, {}, "4 JM30 ", 0, 0, {}, "数字でない [a]", "CmNTr"},
        {{{4, "1"}}, {}, "4 JM20051 ", 0, 0, {}, "J  範囲外   MX  0 ≦ X ≦ 20050", "JShwTr"},
        {{{4, "1"}}, {}, "4 JN2051 ", 0, 0, {}, "J  範囲外   NX  0 ≦ X ≦ 2050", "JShwTr"},
        {{{4, "3E9"}}, {}, "4 JM1 ", 0, 0, {}, "J  範囲外   -2147483648 ≦ X ≦ 2147483647", "JShwTr"},
    });
}

TEST(Record, ArgumentAndCellReports) {
    // The number of underscores tells which argument is wrong: one in "JF_", two in "JS__", three
    // in "JR___". The blank after the last argument is required, so "0 JF1" at the end of the text
    // is an error even though the number is complete.
    runCases({
        {{}, {}, "22001 JC ", 0, 0, {}, "J  範囲外   JX  0 ≦ X ≦ 22000", "JShwTr"},
        {{}, {}, "-1 JC ", 0, 0, {}, "J  範囲外   JX  0 ≦ X ≦ 22000", "JShwTr"},
        {{{0, "a"}}, {}, "0 JF22001 ", 0, 0, {}, "J  範囲外   JX  0 ≦ X ≦ 22000", "JShwTr"},
        {{{0, "a"}}, {}, "0 JFN2051 ", 0, 0, {}, "J  範囲外   NX  0 ≦ X ≦ 2050", "JShwTr"},
        {{{0, "a"}}, {}, "0 JFx ", 0, 0, {}, "JF_", "JShwTr"},
        {{{0, "a"}}, {}, "0 JS0,x ", 0, 0, {}, "JS__", "JShwTr"},
        {{{0, "a"}}, {}, "0 JR0,1,x ", 0, 0, {}, "JR___", "JShwTr"},
        {{{0, "a"}}, {}, "0 JF1 ", 0, 0, {}, "J1にデータがない", "JShwTr"},
        {{{1, "a"}}, {}, "0 JF1 ", 0, 0, {}, "J0にデータがない", "JShwTr"},
        {{{0, "a"}}, {}, "0 JF1", 0, 0, {}, "空白がない", "ChrTr1"},
        {{{0, "a"}}, {}, "0 JS1 2 ", 0, 0, {}, ",がない", "ChrTr1"},
        {{{0, "a"}}, {}, "0 JS1\r\n,2 ", 0, 0, {}, ",がない", "ChrTr1"},
        {{{0, "a"}}, {}, "0 J#4 ", 0, 0, {}, "J#_", "JShwTr"},
        {{}, {}, "0 JZ ", 0, 0, {}, "J_ ", "JShwTr"},
    });
}

TEST(Record, NoteOnlyCellsGoOn) {
    RecRunner r;
    r.run("3 JC 5");
    ASSERT_FALSE(r.failed()) << r.report();
    // Counting an empty cell leaves a note and gives 0, which the 5 then pushes to Y.
    EXPECT_EQ(r.lbl(Lbl2), "J3にデータがない");
    EXPECT_EQ(r.X(), 5);
    EXPECT_EQ(r.Y(), 0);
}

TEST(Record, TextMemoriesClipboardAndLabel) {
    RecRunner r;
    r.rc().JMmry[2] = QStringLiteral("ab");
    // J# sets a text memory and J& adds to it, so text 1 holds "abab", while text 3 starts out
    // empty and gets "ab". None of the five commands changes X.
    r.run("2 J#1 2 J&1 2 J&3 2 JCb 2 J` ");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->TxtM[1], QStringLiteral("abab"));
    EXPECT_EQ(r.wb->TxtMName[1], QStringLiteral("M1MJ.TXT"));
    EXPECT_EQ(r.wb->TxtM[3], QStringLiteral("ab"));
    EXPECT_EQ(r.host.clipboardText(), QStringLiteral("ab"));
    EXPECT_EQ(r.lbl(Lbl2), "ab");
    EXPECT_EQ(r.X(), 2);
}

TEST(Record, PrintCell) {
    RecRunner r;
    r.rc().JMmry[1] = QStringLiteral("hello");
    r.run("1 J' E");
    // The size is asserted because the next line would read past an empty list.
    ASSERT_EQ(r.printed.size(), 1);
    EXPECT_EQ(r.printed[0], QStringLiteral("hello"));
}

TEST(Display, BackquoteShowsIntXAndX) {
    RecRunner r;
    r.run("5`");
    EXPECT_EQ(r.lbl(Lbl2), "5  5");
    r.run("2.5`");
    EXPECT_EQ(r.lbl(Lbl2), "2  2.5");
    EXPECT_EQ(r.wb->tx.L2Cptn, QStringLiteral("2  2.5"));
}

TEST(Display, DataLinesKeepTheirOrder) {
    RecRunner r;
    r.wb->set.TxtEx = 1000;
    // With 997 characters in a box limited to 1000, "\r\n12" needs 4 and goes to the rest. "\r\n3"
    // needs just 3 and would still fit, but must follow into the rest, or 3 would come before 12.
    r.rc().DtTxBox = QString(997, QChar(u'a'));
    r.run("12\" 3\" 4\"");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.rc().DtTxBox, QString(997, QChar(u'a')));
    EXPECT_EQ(r.rc().DtTxRest, QStringLiteral("\r\n12\r\n3\r\n4"));
    EXPECT_TRUE(records::dataWhole(*r.wb).endsWith(QStringLiteral("\r\n4")));
    EXPECT_EQ(r.lbl(Lbl2), "4");

    RecRunner s;
    s.run("1.5\" 2\"");
    EXPECT_EQ(s.rc().DtTxBox, QStringLiteral("\r\n1.5\r\n2"));
    EXPECT_EQ(s.lbl(Lbl2), "2");
}

TEST(Display, CellToDataText) {
    RecRunner r;
    r.wb->set.TxtEx = 1000;
    r.rc().DtTxBox = QStringLiteral("x");
    // A cell's text may be split, unlike a line: the box is filled up to 1000 and the other 501
    // characters go to the rest. JD must then replace both parts, or the old rest would trail the
    // new text.
    r.rc().JMmry[3] = QString(1500, QChar(u'b'));
    r.run("3 J\" ");
    EXPECT_EQ(records::dataWhole(*r.wb), QStringLiteral("x") + QString(1500, QChar(u'b')));
    EXPECT_EQ(r.rc().DtTxBox.size(), 1000);
    r.run("3 JD ");
    EXPECT_EQ(records::dataWhole(*r.wb), QString(1500, QChar(u'b')));
    EXPECT_EQ(r.rc().DtTxName, QStringLiteral("J3.TXT"));
}
