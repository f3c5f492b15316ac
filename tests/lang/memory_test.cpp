// The N, M and X memory commands, memory clear and program initialisation.
#include "support/runner.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace morva;
using morva::test::ProcRunner;
using morva::test::Runner;

namespace {


// Short programs of numbers and memory letters are run, and the registers, cells or report text
// they leave are compared with fixed values. The table-driven tests give each row a fresh runner,
// so rows can reuse the same cell numbers without seeing each other's contents. The later tests
// keep one runner through several runs to see which cells survive, what a clear or an
// initialisation wipes, and that initialisation is refused while a program is halted.
struct Regs {
    const char* program;
    double x, y;
    int32_t intX;
};

// The ASSERT returns from this helper only, so a program that fails ends its table at that row and
// the rows after it go unchecked. Comparisons are exact, and IntX is checked apart from X because
// N and X recalls change X alone.
void expectRegs(const std::vector<Regs>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        ASSERT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.X(), c.x);
        EXPECT_EQ(r.Y(), c.y);
        EXPECT_EQ(r.IntX(), c.intX);
    }
}

} // namespace

TEST(Memory, RecallStoreAndLift) {
    // A recall pushes the old X to Y. In "2.9m1 7M1" the store writes IntX, 2, and the recall
    // moves 7 to Y. The last three rows use the highest cells, 1050, 2050 and 20050, each one
    // below a number refused in Reports.
    expectRegs({
        {"5n3 7N3", 5, 7, 7},              // recall lifts; N leaves IntX alone
        {"2.9m1 7M1", 2, 7, 2},            // M stores IntX, recall sets X and IntX
        {"-5m1 M1", -5, -5, -5},
        {"4n2 N2.5", 4.5, 4, 4},           // the cell number ends at the point
        {"6n100 N1E2", 6, 6, 6},           // integer mode takes an exponent
        {"6n5 N000000000005", 6, 6, 6},     // long digit runs
        {"3x1050 3n2050 3m20050 0 X1050", 3, 0, 0},
        {"3x1050 3n2050 3m20050 0 N2050", 3, 0, 0},
        {"3x1050 3n2050 3m20050 0 M20050", 3, 0, 3},
    });
}

TEST(Memory, Modifiers) {
    expectRegs({
        {"2n3 9 NI3", 9, 2, 9},            // I and D never lift
        {"2n3 9 NI3 N3", 3, 9, 9},
        {"2n3 9 Ni3", 9, 9, 9},            // i lifts when upper case
        {"2n3 9 Ni3 N3", 11, 9, 9},
        {"1 2 ni5", 2, 1, 2},              // ...and not when lower case
        {"2n3 9 nd3 N3", -7, 9, 9},
        {"2n3 9 ND3 N3", 1, 9, 9},
        {"4x2 9 xC2", 4, 9, 9},            // exchange
        {"4x2 9 xC2 X2", 9, 4, 9},
        {"4x2 9 XC2", 9, 9, 9},            // upper-case C only lifts
        {"4x2 9 XC2 X2", 4, 9, 9},
        {"7m2 3 mC2", 7, 3, 7},            // IntX and the cell change places
        {"7m2 3 mC2 M2", 3, 7, 3},
        {"7m2 3 MC2", 3, 3, 3},
        {"5m1 3 Mi1 M1", 8, 3, 8},
        {"5m1 3 md1 M1", 2, 3, 2},
        {"5m1 MI1 M1", 6, 5, 6},
        {"5m1 mD1 M1", 4, 5, 4},
        {"2.5 Mi1 M1", 2, 2.5, 2},         // M adds IntX, not X
    });
}

TEST(Memory, Indirection) {
    // The second letter names the memory that holds the target's number. In "9m2 4m9 3 mCM2 M9",
    // M2 holds 9, so the exchange works on M9: X becomes 4, M9 becomes 3, and the final recall
    // puts 3 over 4.
    expectRegs({
        {"4m6 3nM6 N4", 3, 3, 3},
        {"2n1 5 xN1 X2", 5, 5, 5},
        {"3x0 8x3 XX0", 8, 8, 8},
        {"2.5n1 9n2 NN1", 9, 9, 9},        // 2.5 rounds to 2 (ties to even)
        {"3.5n1 9n4 NN1", 9, 9, 9},        // 3.5 rounds to 4
        {"2m4 5 NiM4 N2", 5, 5, 5},
        {"2m4 5 nIM4 N2", 1, 5, 5},
        {"9m2 4m9 3 mCM2 M9", 3, 4, 3},
    });
}

TEST(Memory, Reports) {
    struct Case { const char* program; const char* printed; };
    // ErPt counts characters from 1. For a number out of range it is the last digit read, 5 in
    // "N2051"; for an unacceptable character it is that character, 2 in "Nq". "1 n" is three long
    // and gives 4, just past its end.
    const std::vector<Case> cases = {
        {"N2051", " MNX  範囲外   NX  0 ≦ X ≦ 2050\nErPt=5  [EXE]"},
        {"M20051", " MNX  範囲外   MX  0 ≦ X ≦ 20050\nErPt=6  [EXE]"},
        {"x1051", " MNX  範囲外   XN  0 ≦ N ≦ 1050\nErPt=5  [EXE]"},
        {"NM20051", " MNX  範囲外   MX  0 ≦ X ≦ 20050\nErPt=7  [EXE]"},  // the indirection cell
        {"9999m1 NM1", " MNX  範囲外   NX  0 ≦ X ≦ 2050\nErPt=10  [EXE]"},
        {"2051.4n0 XiN0", " MNX  範囲外   XN  0 ≦ N ≦ 1050\nErPt=13  [EXE]"},
        {"N1E5", " MNX  範囲外   NX  0 ≦ X ≦ 2050\nErPt=4  [EXE]"},
        {"n999999999", " MNX  範囲外   NX  0 ≦ X ≦ 2050\nErPt=10  [EXE]"},
        {"m99999999999", " MNX  範囲外   MX  0 ≦ X ≦ 20050\nErPt=12  [EXE]"},
        {"Nq", " N_\nErPt=2  [EXE]"},
        {"1 n", " n_\nErPt=4  [EXE]"},
        {"XM ", " XM_\nErPt=3  [EXE]"},
        {"Ni ", " Ni_\nErPt=3  [EXE]"},
        {"mCq1", " mC_\nErPt=3  [EXE]"},
        {"NiM ", " NiM_\nErPt=4  [EXE]"},
        {"xIXx", " xIX_\nErPt=4  [EXE]"},
        {"Mc1", " M_\nErPt=2  [EXE]"},     // modifiers are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProcRunner r;
        EXPECT_EQ(r.run(c.program), c.printed);
        EXPECT_EQ(r.wb->ErrStop, 10000);
        EXPECT_EQ(r.proc(), "Mmry");
    }
}

TEST(Memory, FaultsAreReportedNotWrongNumbers) {
    struct Case { const char* program; int fault; };
    // Too large a cell number gives the range report above, but a negative one reached through
    // indirection gives fault 9. "-0.6n1 XN1" relies on rounding: -0.6 becomes -1, while cutting
    // off the fraction would give the valid cell 0.
    const std::vector<Case> cases = {
        {"-1m1 NM1", 9},                   // a negative cell through indirection
        {"-0.6n1 XN1", 9},
        {"-3x1 mIX1", 9},
        {"2147483647m1 MI1", 6},           // M stays within 32 bits
        {"-2147483648m1 mD1", 6},
        {"2147483647m1 1 Mi1", 6},
        {"-2147483648m1 1 md1", 6},
        {"1E308n1 1E308 Ni1", 6},          // and N and X within the Double range
        {"-1E308x1 1E308 xd1", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ProcRunner r;
        const std::string out = r.run(c.program);
        EXPECT_EQ(r.wb->ErrStop, 10000);
        EXPECT_EQ(r.wb->ErrKind.toStdString(), "OnEr");
        EXPECT_EQ(r.wb->ErrNumber, c.fault);
        EXPECT_EQ(r.proc(), "Mmry");
        EXPECT_NE(out.find("ErrNmbr = " + std::to_string(c.fault)), std::string::npos) << out;
        EXPECT_EQ(out.find("ErPt"), std::string::npos) << out;
    }
    // The cells are left as they were.
    ProcRunner r;
    // The sum must be checked before the cell is written: 2147483647 + 1 leaves 32 bits, and 2E308
    // exceeds the largest Double, about 1.8E308.
    r.run("2147483647m1 MI1");
    EXPECT_EQ(r.wb->MMmry[1], 2147483647);
    r.run("1E308n1 1E308 Ni1");
    EXPECT_EQ(r.wb->NMmry[1], 1E308);
}

TEST(Memory, ContentsSurviveRunsUntilInitialisation) {
    Runner r;
    r.run("5n3 7m2 4x1 1n2050 1m20050 1x1050");
    EXPECT_EQ(r.run("N3").join("").toStdString(), " 5");
    EXPECT_EQ(r.run("M2").join("").toStdString(), " 7");
    EXPECT_EQ(r.run("X1").join("").toStdString(), " 4");
    r.wb->XMmryExt[17] = 3;
    r.wb->TxtM[2] = QStringLiteral("text");
    r.wb->TxtMName[2] = QStringLiteral("a.TXT");
    r.wb->rc.JMmry[22000] = QStringLiteral("j");
    r.wb->tx.bnry[1].bytes = QByteArray("b");
    r.wb->tx.bnry[1].flag = 1;

    r.in.PrgrmINI_Click();
    EXPECT_EQ(r.lbl(Lbl2), "プログラムを初期化");
    // The highest cells are read back too, so a wipe that stops one short would show.
    for (const char* p : {"N3", "M2", "X1", "N2050", "M20050", "X1050"}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(r.run(p).join("").toStdString(), " 0");
    }
    EXPECT_EQ(r.wb->XMmryExt[17], 0);
    EXPECT_TRUE(r.wb->TxtM[2].isEmpty());
    EXPECT_TRUE(r.wb->TxtMName[2].isEmpty());
    EXPECT_TRUE(r.wb->rc.JMmry[22000].isEmpty());
    EXPECT_TRUE(r.wb->tx.bnry[1].bytes.isEmpty());
    EXPECT_EQ(r.wb->tx.bnry[1].flag, 0);
    EXPECT_FALSE(r.wb->BusySw);
}

TEST(Memory, MemoryClearEmptiesNMXAndJ) {
    Runner r;
    r.run("5n3 7m2 4x1");
    r.wb->XMmryExt[5] = 1;
    r.wb->rc.JMmry[3] = QStringLiteral("j");
    r.wb->TxtM[1] = QStringLiteral("kept");
    // XMmryExt is wiped as well, although the label doesn't list it.
    r.in.MemoryClear();
    EXPECT_EQ(r.lbl(Lbl2), "メモリ( N, M, X, J )を消去");
    EXPECT_EQ(r.wb->NMmry[3], 0);
    EXPECT_EQ(r.wb->MMmry[2], 0);
    EXPECT_EQ(r.wb->XMmry[1], 0);
    EXPECT_EQ(r.wb->XMmryExt[5], 0);
    EXPECT_TRUE(r.wb->rc.JMmry[3].isEmpty());
    EXPECT_EQ(r.wb->TxtM[1].toStdString(), "kept");   // text memories only at initialisation
}

TEST(Memory, InitialisationWaitsForTheRunToEnd) {
    Runner r;
    // Passing false accepts a run that stays halted at the ",", so PgON is still 1. The refusal
    // must leave both that run and N3 as they are.
    r.run("5n3 ,", false);   // halted
    ASSERT_EQ(r.wb->PgON, 1);
    r.in.PrgrmINI_Click();
    EXPECT_EQ(r.lbl(Lbl2), "プログラムの終了が必要");
    EXPECT_EQ(r.lbl(Lbl4), "プログラムの終了が必要");
    EXPECT_EQ(r.wb->NMmry[3], 5);
    EXPECT_EQ(r.wb->PgON, 1);

    // After an error the report is cleared away first.
    Runner e;
    e.run("N2051");
    ASSERT_TRUE(e.failed());
    e.in.PrgrmINI_Click();
    EXPECT_EQ(e.wb->ErrStop, 0);
    EXPECT_EQ(e.wb->ErrYPt, 25);
    EXPECT_EQ(e.lbl(Lbl2), "プログラムを初期化");
}
