// Record building "j" and data reading "U".
#include "lang/records.h"
#include "rec_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

// Only the cells listed in the last map are checked, so a change to any other cell goes unnoticed.
struct Case {
    std::map<int, const char*> j;   // memory J before the run
    std::map<int, double> n;        // memory N before the run
    const char* program;
    std::map<int, const char*> after;   // memory J after it
};

// The clipboard and text memory 2 are filled before every run because some programs read them
// through "jCb", "j#2" and "j&2". The first failing program ends the whole table, since ASSERT
// returns from the helper.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.host.setClipboardText(q("clip"));
        r.wb->TxtM[2] = q("memo");
        for (const auto& [k, t] : c.j) r.rc().JMmry[size_t(k)] = q(t);
        for (const auto& [k, v] : c.n) r.wb->NMmry[size_t(k)] = v;
        r.run(q(c.program));
        ASSERT_FALSE(r.failed()) << r.report();
        for (const auto& [k, t] : c.after) EXPECT_EQ(r.J(k), t) << "J" << k;
        // The work text must be empty again after the run, or its rest could get into the next
        // record built.
        EXPECT_TRUE(r.rc().WorkText.isEmpty());
    }
}

// The message is compared only as a prefix. An empty one therefore matches any report and leaves
// the kind as the sole check.
struct ReportCase {
    const char* program;
    const char* message;
    const char* kind;
};

void expectReports(const std::vector<ReportCase>& cases) {
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(q(c.program));
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report().substr(0, std::string(c.message).size()), c.message) << r.report();
        EXPECT_EQ(r.wb->ErrKind.toStdString(), c.kind);
    }
}

} // namespace

// Without "+" the cell is replaced, with it the text is appended; "j[]", "jZ" and an empty "j;"
// line all leave an empty cell. In a joined list an index may come from memory N: N7 holds 3, so
// "1,2,N7,4" joins cells 1 to 4 into "abcd".
TEST(JBuild, LiteralsAndAppending) {
    runCases({
        {{}, {}, "5 j[Hello] 5 j[ World]+ E", {{5, "Hello World"}}},
        {{{5, "a"}}, {}, "5 jSJ+ 5 jS+ 5 jSc+ 5 jT+ 5 jL+ 5 jR+ 5 jRL+ 5 j]+ E", {{5, "a\xE3\x80\x80 ;\t\n\r\r\n]"}}},
        {{{5, "a"}}, {}, "5 jS 6 jSJ 7 jSc 8 jT 9 jL 10 jR 11 jRL 12 j] E",
         {{5, " "}, {6, "\xE3\x80\x80"}, {7, ";"}, {8, "\t"}, {9, "\n"}, {10, "\r"}, {11, "\r\n"}, {12, "]"}}},
        {{}, {}, "5 j[two\r\nlines] E", {{5, "two\r\nlines"}}},
        {{{5, "x"}}, {}, "5 j[] E", {{5, ""}}},
        {{{5, "x"}}, {}, "5 jZ E", {{5, ""}}},
        {{}, {}, "5 j;abc\r\nE", {{5, "abc"}}},
        {{{5, "x"}}, {}, "5 j;\r\nE", {{5, ""}}},
        {{}, {}, "5 jCb 6 jCb 6 jCb+ E", {{5, "clip"}, {6, "clipclip"}}},
        {{{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}, {{7, 3}}, "5 j+1,2 6 j+1,2,N7,4 E", {{5, "ab"}, {6, "abcd"}}},
        {{{1, "x"}}, {}, "5 j=1 E", {{5, "x"}}},
        {{{5, "A:"}}, {}, "6 j#2 5 j&2 E", {{5, "A:memo"}, {6, "memo"}}},
    });
}

// Hex texts round here, with halves going to the even number: 2.5 gives 2 and 255.5 gives 256,
// which is 100. The "@h" command cuts the fraction instead, so the two conversions are not
// interchangeable. "jMN4" reads its index from N4, which is 9, and so takes the -77 stored in M9.
TEST(JBuild, NumbersAsTexts) {
    runCases({
        {{}, {{1, -1}, {2, 2.5}, {3, 255.5}}, "0 jh1 1 jh2 2 jh3 E", {{0, "FFFFFFFF"}, {1, "2"}, {2, "100"}}},
        {{}, {{1, 1.5}, {2, 5}}, "0 jN1 1 jb2 2 jd1 3 jt1 E",
         {{0, "1.5"}, {1, "0101"}, {2, "    1゜30′ 0.00000000″"}, {3, "    1h 30m  0.00000000s"}}},
        {{}, {{4, 9}}, "-77m9 0 jMN4 E", {{0, "-77"}}},
    });
}

// For capitals a line break starts a new word just as a blank does. Widening has to look one
// character ahead, because a half-width kana and its sound mark become one full-width character;
// narrowing splits them again. Characters without a counterpart in the target form pass unchanged,
// such as あ in "jB" and the half-width ｶ in "jH".
TEST(JBuild, CaseWidthAndKana) {
    runCases({
        {{{1, "ab Cd\r\nef"}}, {}, "2 jJ1 3 jj1 4 jO1 E", {{2, "AB CD\r\nEF"}, {3, "ab cd\r\nef"}, {4, "Ab Cd\r\nEf"}}},
        {{{1, "ｶﾞｷﾞﾊﾟﾋﾞｳﾞｱ 1A-｡ｰ"}}, {}, "2 jW1 E", {{2, "ガギパビヴア　１Ａ－。ー"}}},
        {{{1, "ガギパビヴア　１Ａ－。ーあ"}}, {}, "2 jB1 E", {{2, "ｶﾞｷﾞﾊﾟﾋﾞｳﾞｱ 1A-｡ｰあ"}}},
        // A mark that has nothing to join stays a mark.
        {{{1, "ｱﾞﾅﾟ"}}, {}, "2 jW1 E", {{2, "ア゛ナ゜"}}},
        {{{1, "ひらがなゔゝ・カタ"}}, {}, "2 jK1 E", {{2, "ヒラガナヴヽ・カタ"}}},
        {{{1, "カタカナヴヽｶ・ひら"}}, {}, "2 jH1 E", {{2, "かたかなゔゝｶ・ひら"}}},
    });
}

// The code page form has two digits for A and four for あ, whereas "jU" writes four digits per
// UTF-16 unit. A pair of surrogates is one character to "jA" and gives a single 3F, but "ju"
// decodes each half alone to its own "?". Digits left over at the end also give "?": 413 is A and
// a rest of one digit.
TEST(JBuild, CodeTexts) {
    runCases({
        {{{1, "Aあ"}}, {}, "0 jA1 2 ja0 E", {{0, "4182A0"}, {2, "Aあ"}}},
        {{{1, "A高"}}, {}, "0 jU1 2 ju0 E", {{0, "00419AD8"}, {2, "A高"}}},
        // A character the code page lacks, also one beyond the BMP.
        {{{1, "aé😀"}}, {}, "0 jA1 E", {{0, "613F3F"}}},
        {{{0, "4G"}, {1, "82"}, {3, "8540"}, {4, "A041"}, {5, "82ZZ41"}, {6, "413"}, {7, "80A0FF41"}}, {},
         "10 ja0 11 ja1 13 ja3 14 ja4 15 ja5 16 ja6 17 ja7 E",
         {{10, "?"}, {11, ""}, {13, "？"}, {14, "?A"}, {15, "？?A"}, {16, "A?"}, {17, "？？"}}},
        {{{0, "D800DFFF0041zz41004"}}, {}, "1 ju0 E", {{1, "??A??"}}},
    });
    // An empty source writes nothing and says so.
    RecRunner r;
    // The cell is filled beforehand so that a cleared target would show.
    r.rc().JMmry[5] = q("kept");
    r.run(q("5 jA7 E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.J(5), "kept");
    EXPECT_EQ(r.lbl(Lbl2), "J7にデータがない");
}

// The data text is 600 + 900 = 1500 characters, above the limit of 1000 set here. Cells 3 and 4
// keep all 1500, cells 12 to 14 are cut. The limit applies to the finished text: the join for cell
// 14 would be 3000 long.
TEST(JBuild, LengthCutOfCellsTenAndUp) {
    RecRunner r;
    r.wb->set.TxtEx = 1000;
    r.rc().DtTxBox = QString(600, QChar('a'));
    r.rc().DtTxRest = QString(900, QChar('b'));
    r.rc().JMmry[20] = QString(1500, QChar('c'));
    r.run(q("12 jD 3 jD 13 j=20 4 j=20 14 j+20,20 E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.rc().JMmry[12].size(), 1000);
    EXPECT_EQ(r.rc().JMmry[3].size(), 1500);
    EXPECT_EQ(r.rc().JMmry[13].size(), 1000);
    EXPECT_EQ(r.rc().JMmry[4].size(), 1500);
    EXPECT_EQ(r.rc().JMmry[14].size(), 1000);
}

// Index errors have a kind of their own for each memory, while syntax errors share ErMsg. The
// valid indexes end at 22000 for J, 2050 for N and 20050 for M. The underscores after "j+" tell
// which item of the list is wrong, one for the first and three for the third. 3E9 does not fit 32
// bits, so the hex conversion faults with OnEr.
TEST(JBuild, Reports) {
    expectReports({
        {"22001 jZ", "j", "JEr"},
        {"-1 jZ", "j", "JEr"},
        {"0 jQ", "j_ ", "ErMsg"},
        {"0 jCx", "jC_ ", "ErMsg"},
        {"0 j=22001 ", "j", "JEr"},
        {"0 jN2051 ", "j", "NEr"},
        {"0 jMN2051 ", "j", "NEr"},
        {"0 jM20051 ", "j", "MEr"},
        {"0 j#4 ", "j#_", "ErMsg"},
        {"0 j&4 ", "j&_", "ErMsg"},
        {"0 j+x,1 ", "j+_ ", "ErMsg"},
        {"0 j+1,x ", "j+__ ", "ErMsg"},
        {"0 j+1,2,x ", "j+___ ", "ErMsg"},
        {"0 j+1,22001 ", "j", "JEr"},
        {"5 j;abc", "改行がない", "ErMsg"},
        {"5 j[abc", "]がない", "ErMsg"},
        {"3E9n1 0 jh1 ", "", "OnEr"},
    });
}

// The number before "U" selects the label, and the two indexes are the first and last cell to
// fill. The data stands after "E", so the run ends before reaching it as commands.
TEST(DataRead, NumbersAfterALabel) {
    RecRunner r;
    r.run(q("1 U0N2 E\r\n:L1 10 20 30"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->NMmry[0], 10);
    EXPECT_EQ(r.wb->NMmry[1], 20);
    EXPECT_EQ(r.wb->NMmry[2], 30);

    // Again, into M and X, past a comment, through indirect cells.
    RecRunner s;
    // A small memory letter takes both indexes from memory N: with N5 = 7 and N6 = 8, "U5x6" fills
    // X7 and X8. Every "U" starts again at the label, so each target receives -4 first; the unused
    // 9 does no harm.
    s.wb->NMmry[5] = 7;
    s.wb->NMmry[6] = 8;
    s.run(q("2 U3M4 2 U5x6 2 U0n0 N0 E\r\n:L2 ;1 2 3\r\n-4 +5 9"));
    ASSERT_FALSE(s.failed()) << s.report();
    EXPECT_EQ(s.wb->MMmry[3], -4);
    EXPECT_EQ(s.wb->MMmry[4], 5);
    EXPECT_EQ(s.wb->XMmry[7], -4);
    EXPECT_EQ(s.wb->XMmry[8], 5);
    EXPECT_EQ(s.X(), -4);   // N[N0] with N0 = 0 took the first number
}

// Two numbers for three cells are an error, not a partial fill that passes quietly. Indirect
// indexes meet the same limits once resolved: N1 holds 2000, beyond the X memory, and 30000 is
// beyond M.
TEST(DataRead, Reports) {
    expectReports({
        {"1 U0N2 E\r\n:L1 10 20", "U  テキストの最後を超えている", "ErMsg"},
        {"10001 U0N2", "U", "LEr"},
        {"5 U0N2 E\r\n:L1 1", "U  Lbl", "ErMsg"},
        {"1 U0Q2 E\r\n:L1 1", "U__", "ErMsg"},
        {"1 U0M20051 E\r\n:L1 1", "U", "MEr"},
        {"1 U0N2051 E\r\n:L1 1", "U", "NEr"},
        // The X memory ends at 1050, also for cells given directly.
        {"1 U1051X1051 E\r\n:L1 1", "U", "XEr"},
        {"1 U0X1051 E\r\n:L1 1", "U", "XEr"},
        {"2000n1 1 U1x1 E\r\n:L1 1", "U", "XEr"},
        {"30000n1 1 U1m1 E\r\n:L1 1", "U", "MEr"},
    });
}
