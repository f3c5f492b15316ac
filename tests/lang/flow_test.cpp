// Labels, jumps, calls, loops and conditional skips.
#include "support/runner.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::ProcRunner;
using morva::test::Runner;

namespace {


// One program that must end without a fault, with the exact text it prints, leading blank
// included.
struct Printed {
    const char* program;
    const char* printed;
};

// A fresh Runner for each case keeps memories and labels of one program from helping the next.
void expectPrinted(const std::vector<Printed>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.out(), c.printed);
    }
}

// One program that must stop with a message: the whole text, ErPt line included, and the procedure
// name noted for the stop.
struct Report {
    const char* program;
    const char* printed;
    const char* proc;
};

// ErrStop must be 10000 as well, so a program that merely printed the same text would not pass.
void expectReports(const std::vector<Report>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProcRunner r;
        EXPECT_EQ(r.run(c.program), c.printed);
        EXPECT_EQ(r.wb->ErrStop, 10000);
        EXPECT_EQ(r.proc(), c.proc);
    }
}

// One program that must stop with a numbered run-time fault, as opposed to a worded report.
struct Fault {
    const char* program;
    int number;
    const char* proc;
};

// Only the "ErrNmbr = " part of the text is looked for; ErrKind "OnEr" is what sets these stops
// apart.
void expectFaults(const std::vector<Fault>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProcRunner r;
        const std::string out = r.run(c.program);
        EXPECT_EQ(r.wb->ErrStop, 10000);
        EXPECT_EQ(r.wb->ErrKind.toStdString(), "OnEr");
        EXPECT_EQ(r.wb->ErrNumber, c.number);
        EXPECT_EQ(r.proc(), c.proc);
        EXPECT_NE(out.find("ErrNmbr = " + std::to_string(c.number)), std::string::npos) << out;
    }
}

} // namespace

// ------------------------------------------------------------------ labels

TEST(Flow, LabelScanRegistersPositionsAfterTheDigits) {
    Runner r;
    // Positions count from 1: ":L5" fills 1 to 3, so the entry is 4. An entry of 0 means the label
    // was not found.
    r.run(":L5 1 :: :L6 2");                  // "::" ends the scan
    EXPECT_EQ(r.wb->LblPt[5], 4);
    EXPECT_EQ(r.wb->LblPt[6], 0);
    EXPECT_EQ(r.out(), " 2");

    // The comment ends with the line: CR and LF are characters 7 and 8, ":L8" is 9 to 11, which
    // gives 12.
    r.run(";  :L7\r\n:L8 3");                 // not inside a comment
    EXPECT_EQ(r.wb->LblPt[7], 0);
    EXPECT_EQ(r.wb->LblPt[8], 12);
    EXPECT_EQ(r.wb->LblPt[5], 0);             // the table is emptied per run

    // The first ":L3" would give 11, the second gives 17.
    r.run(":L1:L2 :L3 1 :L3 2");              // back to back; the later one counts
    EXPECT_EQ(r.wb->LblPt[1], 4);
    EXPECT_EQ(r.wb->LblPt[2], 7);
    EXPECT_EQ(r.wb->LblPt[3], 17);

    r.run("4 ; comment without line end :L9");
    EXPECT_EQ(r.wb->LblPt[9], 0);
    EXPECT_EQ(r.out(), " 4");
}

// N1 is still 0 afterwards, though "5n1" stands before the bad label: the scan covers the whole
// text before the first command runs. The second run shows that 10000 itself is allowed.
TEST(Flow, LabelNumberAboveTheLimitStopsBeforeTheRun) {
    ProcRunner r;
    EXPECT_EQ(r.run("5n1 :L10001"), "   範囲外  :LX  0 ≦ X ≦ 10000\nErPt=1  [EXE]");
    EXPECT_EQ(r.proc(), "LblTr");
    EXPECT_EQ(r.wb->NMmry[1], 0);
    EXPECT_EQ(r.run(":L10000 5"), " 5");
}

// The program waits at the ",", and the text is changed before it goes on. The old entry for label
// 1 was 10, which now lies just before "k"; only a new scan finds the later ":L1" with entry 16.
TEST(Flow, LabelsAreScannedAgainOnResumption) {
    Runner r;
    r.run("5, G1 :L1 7", false);
    r.host.edit(QStringLiteral("5, G1 :L1 k :L1 7"));
    r.in.KepStVB_Click();
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.out(), " 7");
}

// ------------------------------------------------------------------ G, C, R

TEST(Flow, JumpsAndCalls) {
    // The "k" marks text that a jump must pass over. A label number is read like any other number,
    // so G1E1 goes to label 10. In the call cases the subroutine leaves 7 or 9 in X, and the 8 set
    // after the return shows that control came back.
    expectPrinted({
        {"G1 k :L1 7", " 7"},
        {"G1 :L1X 7", " 7"},                  // the character after the number is passed over
        {"%G1 k :L1 7", " 7"},
        {"G1.6 k :L2 7", " 7"},               // the number is rounded
        {"G0000000000001 k :L1 7", " 7"},
        {"G1E1 k :L10 7", " 7"},
        {"G0 k :L0 7", " 7"},
        {"G10000 k :L10000 7", " 7"},
        {"2m1 GM1 k :L2 7", " 7"},
        {"2.5n1 GN1 k :L2 7", " 7"},          // ties to even
        {"3.5x1 GX1 k :L4 7", " 7"},
        {"C1 8 G2 :L1 7 R :L2", " 8"},        // the return continues after "C1"
        {"2m3 CM3 8 G9 :L2 9 R :L9", " 8"},
    });
}

TEST(Flow, JumpAndCallReports) {
    // ErPt is the position of the last character read. In "C1 R :L1 R" the R at the end returns
    // properly to just after "C1"; the R at position 4 then finds no call left, hence ErPt=4.
    expectReports({
        {"G3", " ジャンプ先( :L_ )がない\nErPt=2  [EXE]", "Cnt1"},
        {"C3", " コール先( :L_ )がない\nErPt=2  [EXE]", "Cnt1"},
        {"G10001", " G  範囲外  :LX  0 ≦ X ≦ 10000\nErPt=6  [EXE]", "Cnt1"},
        {"C10001", " C  範囲外  :LX  0 ≦ X ≦ 10000\nErPt=6  [EXE]", "Cnt1"},
        {"20000m1 GM1", " G  範囲外  :LX  0 ≦ X ≦ 10000\nErPt=11  [EXE]", "Cnt1"},
        {"Gk", " G_\nErPt=2  [EXE]", "Cnt1"},
        {"C", " C_\nErPt=2  [EXE]", "Cnt1"},
        {"GX ", " G_ _\nErPt=3  [EXE]", "Cnt1"},
        {"CMq", " C_ _\nErPt=3  [EXE]", "Cnt1"},
        {"GN2051", "   範囲外   NX  0 ≦ X ≦ 2050\nErPt=6  [EXE]", "Cnt1"},
        {"GM20051", "   範囲外   MX  0 ≦ X ≦ 20050\nErPt=7  [EXE]", "Cnt1"},
        {"CX1051", "   範囲外   XN  0 ≦ N ≦ 1050\nErPt=6  [EXE]", "Cnt1"},
        {"R", " Return先がない\nErPt=1  [EXE]", "FXPG"},
        {"C1 R :L1 R", " Return先がない\nErPt=4  [EXE]", "FXPG"},
    });
    // A label number too large gives the range report above, but a negative one gives fault 9.
    expectFaults({
        {"-1m1 GM1", 9, "Cnt1"},              // a negative label through indirection
        {"-2n1 CN1", 9, "Cnt1"},
    });
}

TEST(Flow, JumpMessagesClearLbl4AndRangeReportsKeepIt) {
    for (const char* p : {"' G3", "' Gk", "' G10001"}) {
        SCOPED_TRACE(p);
        Runner r;
        // The mark is set from inside the run, while PgON is 1, so what Lbl4 holds at the end was
        // decided after that point.
        r.host.onYield = [&] {
            if (r.wb->PgON == 1) r.wb->lbl[Lbl4] = QStringLiteral("mark");
        };
        r.run(p);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.lbl(Lbl4), std::string(p) == "' G10001" ? "mark" : "");
        EXPECT_EQ(r.lbl(Lbl3), "");
    }
}

// The z test compares M1 with X and runs "C1" while M1 is smaller. With 100 the innermost level
// skips the call, and each R then unwinds one level until CallN is 0. With 101 the 101st call is
// refused before its body can count, so M1 stays at 100.
TEST(Flow, OneHundredNestedCallsAndNoMore) {
    // Each level counts itself in M1 and calls again until the limit.
    const char* body = " zM1<_ C1 _ R :L9";
    Runner r;
    r.run(QStringLiteral("0m1 C1 M1 G9 :L1 mI1 100") + QString::fromUtf8(body));
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.out(), " 100");
    EXPECT_EQ(r.wb->CallN, 0);

    ProcRunner e;
    const std::string out =
        e.run((std::string("0m1 C1 M1 G9 :L1 mI1 101") + body).c_str());
    EXPECT_EQ(out.substr(0, out.find('\n')), " Callは 100重 まで");
    EXPECT_EQ(e.proc(), "Cnt1");
    EXPECT_EQ(e.wb->MMmry[1], 100);
}

TEST(Flow, EndlessLoopRunsUntilProgramOff) {
    Runner r;
    bool pressed = false;
    // The loop can be stopped only because it yields to the host; the flag makes sure the button
    // is pressed just once.
    r.host.onYield = [&] {
        if (!pressed) { pressed = true; r.in.ProgramOff(); }
    };
    r.run(":L1 5 G1");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.lbl(Lbl3).rfind("PgOFF (VB)  ", 0), 0u) << r.lbl(Lbl3);
    EXPECT_NE(r.lbl(Lbl3).find("VB10001"), std::string::npos) << r.lbl(Lbl3);
}

// ------------------------------------------------------------------ L

TEST(Flow, LoopTest) {
    expectPrinted({
        {"3x1 5 LX1I_ X1", " 4"},             // unequal: step, then the body
        {"5x1 5 LX1I_ 7 _ X1", " 5"},         // equal: on after the next "_"
        {"0x1 :L1 3 LX1I_ G1 _ X1", " 3"},
        {"0m1 :L1 3 LM1I_ G1 _ M1", " 3"},
        {"5n1 :L1 2 LN1D_ G1 _ N1", " 2"},
        {"2x0 0x1 :L1 6 LX1*_ G1 _ X1", " 6"},     // step from cell 0
        {"3m0 0m5 :L1 9 LM5*_ G1 _ M5", " 9"},
        {"-1n0 4n1 :L1 1 LN1*_ G1 _ N1", " 1"},
        {"3m1 3.5 LM1I_ 7 _ M1", " 3"},       // M compares with IntX
        {"2n0 3x2 5 LXN0I_ X2", " 4"},        // indirect cell number
        {"2.6x3 5 LX2.5I_ X2", " 1"},         // general mode, rounded
        {"5x1 5 LX1I1 k12345678 7", " 7"},    // skip 10 characters
        {"5x1 5 LX1I2 k12345678 k12345678 7", " 7"},
        {"3x1 5 LX1I1 8", " 8"},
        {"3x1 5 LX1Iq 8", " 8"},              // the body runs without reading the skip
        {"5 LX1051I_ 7", " 7"},               // the whole array is reachable
        {"5 LN2051I_ 7", " 7"},
        {"1 LM24001I_ 7", " 7"},
    });
}

TEST(Flow, CountedLoopsWithArithmetic) {
    // The step comes before the body, so the first sum is 1 to 10, or 55. In the nested case the
    // skip of 30 characters starts right after "I3" and ends among the blanks before the last N1;
    // those blanks are padding, and changing the text between them needs a new count.
    expectPrinted({
        {"0x1 0n1 :L1 10 LX1I_ X1+N1= n1 G1 _ N1", " 55"},
        {"0x1 0n1 :L1 100000 LX1I_ X1+N1= n1 G1 _ N1", " 5000050000"},
        // Nested: the outer loop skips by count, as "_" does not nest.
        {"0n1 0x1 :L1 3 LX1I3 0x2 :L2 4 LX2I_ nI1 G2 _ G1        N1", " 12"},
        // A subroutine that doubles N1, called from a loop.
        {"1n1 0m1 :L1 5 LM1I_ C9 G1 _ N1 E :L9 N1*2= n1 R", ""},
    });
    // E ends the program with nothing printed, so the result is read from X instead: 1 doubled
    // five times is 32.
    Runner r;
    r.run("1n1 0m1 :L1 5 LM1I_ C9 G1 _ N1 E :L9 N1*2= n1 R");
    EXPECT_EQ(r.X(), 32);
    EXPECT_EQ(r.wb->CallN, 0);
}

TEST(Flow, LoopTestReports) {
    // The last three cases start with X1 equal to X, because the skip character is looked at only
    // when there is something to skip.
    expectReports({
        {"LQ", " L_\nErPt=2  [EXE]", "CntL"},
        {"LXq", " LX_\nErPt=3  [EXE]", "CntL"},
        {"LXN ", " LXN_\nErPt=4  [EXE]", "CntL"},
        {"LX5q", " LX5_\nErPt=4  [EXE]", "CntL"},
        {"LXN51q", " LXN5_\nErPt=6  [EXE]", "CntL"},
        {"5x1 5 LX1Iq", " LX1I_  (1～9, _)\nErPt=11  [EXE]", "CntL"},
        {"5x1 5 LX1I0", " LX1I_  (1～9, _)\nErPt=11  [EXE]", "CntL"},
        {"5x1 5 LX1I_ 7", " LX1I   文字列の最後を示す _ がない\nErPt=11  [EXE]", "CntL"},
    });
    // L reaches one cell further than 1051, 2051 and 24001 allow only by failing: the next index
    // is fault 9. Fault 6 is overflow, here 2147483647 + 1 for M and 1E308 + 1E308 for X.
    expectFaults({
        {"LX1052I_", 9, "CntL"},              // beyond the arrays
        {"LN2052I_", 9, "CntL"},
        {"LM24002I_", 9, "CntL"},
        {"-1n1 LXN1I_", 9, "CntL"},
        {"3000n1 LXN1I_", 9, "CntL"},
        {"2147483647m1 0 LM1I_", 6, "CntL"},  // the M step stays within 32 bits
        {"1E308x0 1E308x1 0 LX1*_", 6, "CntL"},
    });
}

// ------------------------------------------------------------------ Z and z

TEST(Flow, ConditionalSkip) {
    // The left side of the comparison is 0 for Z and the named cell for z; the right side is X. So
    // "1 Z<_" asks whether 0 < 1 and runs the body, while "-1 Z<_" skips it and keeps -1. When the
    // test holds, the body follows directly; when it fails, control goes on after the next "_" or
    // after the counted characters.
    expectPrinted({
        {"0 Z=_ 7 _", " 7"},  {"1 Z=_ 7 _", " 1"},  {"0 Z==_ 7 _", " 7"},
        {"1 Z<_ 7 _", " 7"},  {"0 Z<_ 7 _", " 0"},  {"-1 Z<_ 7 _", "-1"},
        {"-1 Z>_ 7 _", " 7"}, {"0 Z>_ 7 _", " 0"},  {"1 Z>_ 7 _", " 1"},
        {"0 Z<=_ 7 _", " 7"}, {"1 Z<=_ 7 _", " 7"}, {"-1 Z<=_ 7 _", "-1"},
        {"0 Z>=_ 7 _", " 7"}, {"-1 Z>=_ 7 _", " 7"}, {"1 Z>=_ 7 _", " 1"},
        {"0Z=3 7", " 7"},
        {"1Z=3kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk 8", " 8"},   // 30 characters passed over
        {"3n1 5 zN1<_ 7 _", " 7"},
        {"3m1 2 zM1<_ 7 _", " 2"},
        {"3x1 3 zX1=_ 7 _", " 7"},
        {"-2m1 -2.5 zM1>_ 7 _", " 7"},        // against the Double X, not IntX
        {"1m0 3n1 3 zNM0=_ 7 _", " 7"},
    });
}

TEST(Flow, ConditionalSkipReports) {
    // In the cases about the skip character the test fails, for example 0 <= -1, so the skip has
    // to be carried out and its character is checked.
    expectReports({
        {"Zq", " Z_\nErPt=2  [EXE]", "CntZ"},
        {"z ", " z_\nErPt=2  [EXE]", "CntZ"},
        {"zXq", " zX_\nErPt=3  [EXE]", "CntZ"},
        {"zX5q", " zX5_\nErPt=4  [EXE]", "CntZ"},
        {"zXN ", " zXN_\nErPt=4  [EXE]", "CntZ"},
        {"-1 Z<=q", " Z<=_  (1～9, _)\nErPt=7  [EXE]", "CntZ"},
        {"-1 zN3<=q", " zN3<=_  (1～9, _)\nErPt=9  [EXE]", "CntZ"},
        {"1 Z=<", " Z=_  (1～9, _)\nErPt=5  [EXE]", "CntZ"},
        {"0 Z<_", " Z<   文字列の最後を示す _ がない\nErPt=5  [EXE]", "CntZ"},
    });
    // A cell number that is too high and a negative one taken from M0 both end as fault 9, not as
    // a worded range report.
    expectFaults({
        {"zX1052=_", 9, "CntZ"},
        {"-5m0 zNM0=_", 9, "CntZ"},
    });
}
