// Function commands: values (exact where the 15-digit rounding promises it),
// option characters taken or left for the loop, the reports and the faults
// with their procedure names.
#include "support/runner.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using morva::test::Runner;
using morva::test::line;

namespace {

// The program runs inside the constructor, so the object can be checked for its error fields
// straight away.
struct ProcRun : Runner {
    explicit ProcRun(const char* program) { run(program); }
};


// The default tolerance lets a row give just program and value, and such a row demands an exact
// match.
struct ValueCase {
    const char* program;
    double x;
    double tol = 0;   // 0: exact
};

// Only EXPECT checks are used, so every row is tried even after one fails. Each row has a fresh
// Runner and starts from the same registers.
void expectValues(const std::vector<ValueCase>& cases) {
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        if (c.tol == 0) EXPECT_EQ(r.X(), c.x);
        else EXPECT_NEAR(r.X(), c.x, c.tol);
    }
}

} // namespace

TEST(Func, ElementaryValues) {
    expectValues({
        {"5~|", 5},   {"3~", -3},   {"3D", 9},    {"4d", 0.25},
        {"2.5A", 100}, {"3.5A", 10000}, {"2~A", 0.01}, {"308A", 1e308},
        {"10B", 1024}, {"10Bf", 1024}, {"2.9B", 4},  {"1.5~B", 0.5},
        {"3.7I", 3},  {"3.7~I", -3},
        {"2.75F", 0.75}, {"2.75Ff", 0.75}, {"2.75~F", -0.75}, {"1.1234567891Fq", 0.123456789},
        {"170.9!", 7.257415615307999e306, 1e293}, {"3.9!", 6}, {"0!", 1}, {"1!", 1}, {"5!", 120},
        {"2^10", 1024}, {"2~^2", 4}, {"2~^3", 8}, {"4^-0.5", 0.5}, {"9^+0.5", 3}, {"0^0", 1},
    });
}

// Rounding to 15 digits would give 1.4142135623731 and fail this exact comparison, so the root
// must reach TmpReg[0] unrounded.
TEST(Func, SquareRootKeepsTheFullDouble) {
    Runner r;
    r.run("2r");
    EXPECT_EQ(r.wb->TmpReg[0], 1.4142135623730951);
}

// Degree cases need a tolerance because the argument goes through a factor of pi; radian cases
// must equal the library result exactly. The guard is narrow: 1.5707 is about 0.0001 short of pi/2
// and gives 0, while 1.6 is about 0.03 past it and is computed normally. Without "g", 1.5707 gives
// about 10381.
TEST(Func, TrigonometryAndTheGuardedTangent) {
    expectValues({
        {"30sd", 0.5, 1e-15}, {"60cd", 0.5, 1e-15}, {"45td", 1, 1e-15},
        {"1s", std::sin(1.0)}, {"1c", std::cos(1.0)}, {"1t", std::tan(1.0)},
        {"1tg", std::tan(1.0)}, {"1.6tg", std::tan(1.6)},
        // just short of pi/2 and of pi: 0 instead of a pole or a rounding rest
        {"1.5707tg", 0}, {"3.1415tg", 0}, {"1.5707t", std::tan(1.5707)},
    });
}

// With "d" the angle is in degrees on whichever side it stands: the result of 1hasd, the argument
// of 90hsd. The square of 1E-200 underflows to 0, yet the arc cosine must still be pi/2. For
// 1E10~has the plain formula ln(x + sqrt(x^2 + 1)) would cancel to the logarithm of 0, so a
// negative argument needs its sign handled apart.
TEST(Func, InverseLogarithmicAndHyperbolicResultsHave15Digits) {
    expectValues({
        {"0.5asd", 30},  {"1as", 1.5707963267949}, {"1~as", -1.5707963267949},
        {"1at", 0.785398163397448}, {"1atd", 45},
        {"0.5acd", 60},  {"0ac", 1.5707963267949}, {"1ac", 0},
        // arc cosine stays in 0..pi: pi minus the angle of |X|
        {"0.5~ac", 2.0943951023932}, {"0.5~acd", 120}, {"1~ac", 3.14159265358979},
        {"1E-200ac", 1.5707963267949},
        {"1000la", 3},   {"8lb", 3},     {"1le", 0},   {"100l", 2}, {"ele", 1},
        {"10le", 2.30258509299405},
        {"1hs", 1.1752011936438}, {"1hc", 1.54308063481524}, {"1ht", 0.761594155955765},
        {"0hs", 0}, {"90hsd", 2.30129890230729},
        {"1has", 0.881373587019543}, {"1~has", -0.881373587019543},
        {"1E10~has", -23.7189981105004},
        {"0.5hat", 0.549306144334055}, {"2hac", 1.31695789692482}, {"1hasd", 50.4989867105262},
    });
}

// Here the minus belongs to the literal instead of coming from "~". The Runner is reused, and the
// second check shows that the output of the first run is gone by then.
TEST(Func, PrintedArcCosineOfANegativeArgument) {
    Runner r;
    r.run("-0.5ac");
    EXPECT_EQ(r.out(), " 2.0943951023932");
    r.run("-0.5acd");
    EXPECT_EQ(r.out(), " 120");
}

TEST(Func, PrecisionRounding) {
    expectValues({
        {"2.5Q1", 2},  {"2.5q1", 3},  {"3.5Q1", 4},  {"2.5~q1", -3},
        {"1234.5q4", 1235}, {"1234.5Q4", 1234}, {"123456Q2", 120000}, {"9.96q2", 10},
        {"0.012345q3", 0.0123}, {"3.14159265358979qE", 3.1415926535898},
        // no digit count: the character is consumed and nothing happens
        {"5Q0", 5},    {"5QF", 5},    {"5Q", 5},     {"0Q3", 0},
    });
}

// A literal pushes, so Y shows what the function had left in X before the next character ran. In
// 2F3 the fraction of 2 is 0, then the 3 moves that 0 to Y; had F swallowed the 3, X would still
// be 0.
TEST(Func, OptionCharactersNotTakenRunNext) {
    struct Case { const char* program; double x, y; };
    const std::vector<Case> cases = {
        {"2F3", 3, 0},                     // F leaves the 3: fraction 0, then literal 3
        {"1at2", 2, 0.785398163397448},
        {"1s+2=", std::sin(1.0) + 2, std::sin(1.0)},
        {"3.7>5", 5, 0},                   // single split, then literal 5
        {"5Q 7", 7, 5},                    // the blank is consumed, 7 runs next
        {"0.5hat2", 2, 0.549306144334055},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.X(), c.x);
        EXPECT_EQ(r.Y(), c.y);
    }
}

// A constant moves the old X to Y, but a function replaces X in place: after "4 9r" the 4 is still
// in Y.
TEST(Func, ConstantsLiftAndOtherFunctionsDoNot) {
    Runner r;
    r.run("5p");
    EXPECT_EQ(r.X(), 3.141592653589793);
    EXPECT_EQ(r.Y(), 5);
    r.run("5e");
    EXPECT_EQ(r.X(), 2.7182818284590455);
    EXPECT_EQ(r.Y(), 5);
    r.run("4 9r");
    EXPECT_EQ(r.Y(), 4);
    // X becomes 7.29 here, so an IntX of 7 would mean that the function had touched it.
    r.run("2.7D");
    EXPECT_EQ(r.IntX(), 2);   // functions leave IntX; only "I" and ">" set it
}

// The split leaves the exponent in X, the original number in Y and the first part in IntX. With
// ">>" 12345.6789 is taken as 1.23456789E4, giving 123456789 and 4. A single ">" rounds to an
// integer while that fits 32 bits, so 3.7 gives 4. Later digits fill the second register from the
// left: 123456 is held as 123456000. When nines round up to ten digits, the part goes back to
// 100000000 and the exponent rises by one.
TEST(Func, SplitAndRecalls) {
    // a, b and c are the expected contents of IntReg 2, 3 and 4.
    struct Case { const char* program; int32_t a, b, c; double x, y; int32_t intX; };
    const std::vector<Case> cases = {
        {"12345.6789>>", 123456789, 0, 4, 4, 12345.6789, 123456789},
        {"3.7>", 4, 0, 0, 0, 3.7, 4},
        {"0.25>", 0, 0, 0, 0, 0.25, 0},                 // negative C becomes 0
        {"1000>", 1000, 0, 3, 3, 1000, 1000},           // exponent of an exact power of ten
        {"1234.5>>", 123450000, 0, 3, 3, 1234.5, 123450000},
        {"1.23456789123456>>", 123456789, 123456000, 0, 0, 1.23456789123456, 123456789},
        {"0.00123>>", 123000000, 0, -3, -3, 0.00123, 123000000},
        {"1E20>", 100000000, 0, 20, 20, 1e20, 100000000},       // outside 32 bits: the long form
        {"12345.6789~>>", -123456789, 0, 4, 4, -12345.6789, -123456789},
        // rounding carries into a tenth digit, either sign
        {"9.999999999999999>>", 100000000, 0, 1, 1, 9.999999999999999, 100000000},
        {"9.999999999999999~>>", -100000000, 0, 1, 1, -9.999999999999999, -100000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.wb->IntReg[2], c.a);
        EXPECT_EQ(r.wb->IntReg[3], c.b);
        EXPECT_EQ(r.wb->IntReg[4], c.c);
        EXPECT_EQ(r.X(), c.x);
        EXPECT_EQ(r.Y(), c.y);
        EXPECT_EQ(r.IntX(), c.intX);
    }

    // Recalls push as well: after ">A" the exponent 4 left by the split has moved to Y. ">X" gives
    // the rounded integer of 7.6, while Y keeps the unrounded value.
    Runner r;
    r.run("12345.6789>> >A");
    EXPECT_EQ(r.X(), 123456789);
    EXPECT_EQ(r.Y(), 4);
    r.run("1.23456789123456>> >B");
    EXPECT_EQ(r.X(), 123456000);
    EXPECT_EQ(r.IntX(), 123456000);
    r.run("12345.6789>> >C");
    EXPECT_EQ(r.X(), 4);
    r.run("7.6= >X");
    EXPECT_EQ(r.X(), 8);
    EXPECT_EQ(r.Y(), 7.6);
}

// The N and M cells used are the last valid ones; the next index of each is refused in the Reports
// test.
TEST(Func, PowerExponentFromAMemory) {
    Runner r;
    r.wb->XMmry[5] = 3;
    r.wb->NMmry[2050] = 0.5;
    r.wb->MMmry[20050] = -2;
    r.run("2^X5");
    EXPECT_EQ(r.X(), 8);
    r.run("16^N2050");
    EXPECT_EQ(r.X(), 4);
    r.run("2^M20050");
    EXPECT_EQ(r.X(), 0.25);
    // The first command stores 4 in X7, so the power is 3^4 = 81.
    r.run("4x7 3^X7");   // stored by the memory command itself
    EXPECT_EQ(r.X(), 81);
}

// ErPt counts the characters read so far. "0la" stops at 2 because the argument is tested before
// the base letter is read, while "5lx" has to read the unknown letter and stops at 3. An address
// counts up to its last digit, so 2^X1051 gives 7.
TEST(Func, Reports) {
    morva::test::expectReports({
        {"0d", " 1÷0", "ErPt=2  [EXE]"},
        {"2~r", " √[-]", "ErPt=3  [EXE]"},
        {"0la", " log[0]", "ErPt=2  [EXE]"},
        {"2~le", " log[-]", "ErPt=3  [EXE]"},
        {"5lx", " l_", "ErPt=3  [EXE]"},
        {"5ax", " a_", "ErPt=3  [EXE]"},
        {"309A", " 範囲外   X A  |X| ≦ 308", "ErPt=4  [EXE]"},
        {"1024B", " 範囲外   X B  |X| ≦ 1023", "ErPt=5  [EXE]"},
        {"171!", " 範囲外   X!   X ≦ 170", "ErPt=4  [EXE]"},
        {"1~!", " 範囲外   X!   0 < X", "ErPt=3  [EXE]"},
        {"2^Y5", " ^_   Y [59]", "ErPt=4  [EXE]"},
        {"2^X1051", " ^  範囲外   XN  0 ≦ N ≦ 1050", "ErPt=7  [EXE]"},
        {"2^N2051", " ^  範囲外   NX  0 ≦ X ≦ 2050", "ErPt=7  [EXE]"},
        {"2^M20051", " ^  範囲外   MX  0 ≦ X ≦ 20050", "ErPt=8  [EXE]"},
        {"2^X+", " 数字でない", "ErPt=4  [EXE]"},
        {"710hs", " hs  x(710) > 709.7", "ErPt=5  [EXE]"},
        {"800hc", " hc  x(800) > 709.7", "ErPt=5  [EXE]"},
        {"710.5ht", " ht  x(710.5) > 709.7", "ErPt=7  [EXE]"},
        {"1hat", " hat  x^2 (1) ≧ 1", "ErPt=4  [EXE]"},
        {"0.5hac", " hac  x(0.5) < 1", "ErPt=6  [EXE]"},
        {"1hax", " a_", "ErPt=4  [EXE]"},
    });
}

TEST(Func, FactorialOfTooLargeArgumentKeepsTheTruncatedX) {
    Runner r;
    r.run("171.8!");
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.X(), 171);
}

// Number 5 stands for an argument the function does not accept, 6 for overflow. Some overflows
// come from an intermediate step: 1E200 squared inside "has", or 1.79E308 rounded to one digit,
// which would be 2E308. The reports test only the upper limit of the hyperbolic functions, so -710
// passes them and ends in a fault instead.
TEST(Func, FaultsCarryTheCommandsProcedureName) {
    struct Case { const char* program; int number; const char* proc; };
    const std::vector<Case> cases = {
        {"2as", 5, "FX"},        {"2~ac", 5, "FX"},       {"0^-1", 5, "FX"},
        {"1E200D", 6, "FX"},     {"1E-300/1E15=d", 6, "FX"},
        {"10^400", 6, "FX"},     {"1E200^2", 6, "FX"},    {"1.79E308Q1", 6, "FX"},
        {"1E308sd", 6, "FX"},
        {"710~hs", 6, "HyprFn"}, {"710~hc", 6, "HyprFn"}, {"710~ht", 6, "HyprFn"},
        {"1E200has", 6, "HyprFn"}, {"1E200hac", 6, "HyprFn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        ProcRun p(c.program);
        EXPECT_EQ(p.wb->ErrNumber, c.number);
        EXPECT_EQ(p.wb->ErrKind.toStdString(), "OnEr");
        EXPECT_EQ(p.wb->ErrProcRpt.toStdString(), c.proc);
        const QString errNmbr = QStringLiteral("ErrNmbr = %1").arg(c.number);
        EXPECT_TRUE(p.printed.contains(errNmbr)) << p.printed.join('|').toStdString();
        // An overflow must not leave an infinity in X, where later commands would compute with it.
        EXPECT_TRUE(std::isfinite(p.wb->X()));
    }
}

// Reports set the same procedure field as the faults above, although they come from tests made
// before the calculation.
TEST(Func, ReportsOfTheFunctionsCarryFXAndHyprFn) {
    struct Case { const char* program; const char* proc; };
    for (const Case& c : std::vector<Case>{{"0d", "FX"}, {"171!", "FX"}, {"710hs", "HyprFn"}}) {
        SCOPED_TRACE(c.program);
        ProcRun p(c.program);
        EXPECT_EQ(p.wb->ErrProcRpt.toStdString(), c.proc);
    }
}

// The count is of significant digits: 123456789 to three gives 123000000. Results are compared
// exactly, so 0.1 + 0.2 has to come back as the very double 0.3. Zero has no leading digit and
// must pass through unchanged.
TEST(Func, N45TrRoundsHalvesAwayFromZero) {
    struct Case { double v; int n; double expect; };
    const std::vector<Case> cases = {
        {2.5, 1, 3},            {-2.5, 1, -3},          {1234.5, 4, 1235},
        {0, 5, 0},              {1000, 15, 1000},       {0.1 + 0.2, 15, 0.3},
        {29.999999999999996, 15, 30}, {123456789, 3, 123000000},
        {-0.00123456, 2, -0.0012}, {9.5, 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        Runner r;
        EXPECT_EQ(r.in.N45Tr(c.v, c.n), c.expect);
        EXPECT_EQ(r.wb->ErrStop, 0);
    }
    // Fifteen digits is the most accepted; 16 stops with an error instead of returning the number
    // unrounded.
    Runner r;
    r.in.N45Tr(1.5, 16);
    EXPECT_NE(r.wb->ErrStop, 0);
    EXPECT_EQ(line(r.printed, 0), " 15桁まで");
}
