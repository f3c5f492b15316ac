// Operators, "=" and parentheses: precedence through the registers X, Y, S,
// the IntX rule of "=", the reports and the overflow fault.
#include "support/runner.h"

#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

using morva::test::Runner;
using morva::test::line;

namespace {

struct ProcRun : Runner {
    explicit ProcRun(const char* program) { run(program); }
};


} // namespace

TEST(Arith, PrecedenceAndPendingOperators) {
    struct Case { const char* program; double x; };
    const std::vector<Case> cases = {
        {"2+3*4=", 14},        {"2*3+4=", 10},        {"2*3*4=", 24},
        {"10/4=", 2.5},        {"10 - 2 - 3=", 5},        {"8/4/2=", 1},
        {"2*3 - 4/2=", 4},       {"3-5=", -5},          {"3 - 5=", -2},
        {"3+-5=", -2},         {"2*3 5=", 15},        {"5+2*3=+1=", 12},
        // nothing pending is applied at the end of the text
        {"10/4", 4},           {"2+3", 3},
        // functions do not lift: they act on the right operand
        {"2*9r=", 6},
        {"2*(3+4)=", 14},      {"2+(3*4)=", 14},      {"2+3*(4+5)=", 29},
        {"1+(2+3)=", 6},       {"[1+2)*3=", 9},       {"(2*[3+1])/4=", 2},
        {"1/(2-2)=", -0.5},    {"(3+4", 4},
        // underflow is no fault
        {"1E-300/1E300=", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.X(), c.x);
    }
}

TEST(Arith, EqualsRoundsIntXToEvenOnlyInRange) {
    struct Case { const char* program; int32_t intX; };
    const std::vector<Case> cases = {
        {"10/4=", 2},   {"2.5=", 2},    {"3.5=", 4},    {"-2.5=", -2},
        {"2.7=", 3},    {"1+2=", 3},
        // out of range: IntX keeps the 7 of the first literal
        {"7 3E9*p=", 7},
        // operators and parentheses alone never touch IntX
        {"7 (2.6+1)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_EQ(r.IntX(), c.intX);
    }
}

TEST(Arith, ClosingParenthesisRestoresYAndS) {
    Runner r;
    r.run("7 (1+2)");
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.Y(), 7);   // X at the opening, ready as left operand
    r.run("4+1 (5*2)");
    EXPECT_EQ(r.X(), 10);
    EXPECT_EQ(r.wb->S(), 4);
    EXPECT_EQ(r.wb->CNo, 0);
}

TEST(Arith, Reports) {
    morva::test::expectReports({
        {"1/0=", " ÷0", "ErPt=4  [EXE]"},
        {"1/(2 - 2)=", " ÷0", "ErPt=10  [EXE]"},   // applied at the "=", not at ")"
        {"6/0*2", " ÷0", "ErPt=4  [EXE]"},         // applied by the next "*"
        {"1/0+1", " ÷0", "ErPt=4  [EXE]"},
        {"1/(0)+1", " ÷0", "ErPt=6  [EXE]"},
        {"2*(1/0)", " ÷0", "ErPt=7  [EXE]"},
        {")", " [ or (  がない", "ErPt=1  [EXE]"},
        {"(1+2))", " [ or (  がない", "ErPt=6  [EXE]"},
    });
}

TEST(Arith, FiftyParenthesesDeep) {
    Runner r;
    const std::string open50(50, '('), close50(50, ')');
    r.run((open50 + "1+2" + close50 + "*2=").c_str());
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.X(), 6);

    const QStringList out = r.run((open50 + "(").c_str());
    EXPECT_EQ(line(out, 0), " カッコは 50重 まで");
    EXPECT_EQ(line(out, 1), "ErPt=51  [EXE]");

    // The next run starts at depth 0 again.
    r.run("(2)");
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(r.X(), 2);
}

TEST(Arith, RunStartForgetsPendingOperatorsAndParentheses) {
    Runner r;
    r.run("2+");
    r.run("3=");
    EXPECT_EQ(r.X(), 3);
    r.run("((1");
    const QStringList out = r.run(")");
    EXPECT_EQ(line(out, 0), " [ or (  がない");
}

TEST(Arith, ResultsOutsideTheDoubleRangeAreTheOverflowFault) {
    for (const char* program : {"1E308*10=", "1E308+1E308=", "1E308~ - 1E308=", "1E300/1E-300=",
                                "2*(1E308*1E308)", "1E308*10+1"}) {
        SCOPED_TRACE(program);
        ProcRun p(program);
        EXPECT_EQ(p.wb->ErrNumber, 6);
        EXPECT_EQ(p.wb->ErrKind.toStdString(), "OnEr");
        EXPECT_EQ(p.wb->ErrProcRpt.toStdString(), "FXPG");
        EXPECT_TRUE(p.printed.contains(QStringLiteral("ErrNmbr = 6"))) << p.printed.join('|').toStdString();
        EXPECT_TRUE(std::isfinite(p.wb->X()));
    }
}

TEST(Arith, ProcedureNamesOfTheReports) {
    struct Case { const char* program; const char* proc; };
    for (const Case& c : std::vector<Case>{{"1/0=", "F4XD"}, {")", "Cnt4"}}) {
        SCOPED_TRACE(c.program);
        ProcRun p(c.program);
        EXPECT_EQ(p.wb->ErrProcRpt.toStdString(), c.proc);
        EXPECT_EQ(p.wb->ErrKind.toStdString(), "ErMsg");
    }
}
