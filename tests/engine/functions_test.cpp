// Functions of X in extended precision, the split command and the graph
// cells.
#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kept::Kep;

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

struct Near {
    const char* program;
    long double x;
    long double tol;   // relative; 0 means exact
};

void expectNear(std::initializer_list<Near> cases) {
    for (const Near& c : cases) {
        Kep r;
        ASSERT_EQ(r.exec(c.program), 99) << c.program << " error " << r.err();
        if (c.tol == 0) EXPECT_EQ(r.X(), c.x) << c.program;
        else EXPECT_LE(std::fabs(r.X() - c.x), c.tol * std::fabs(c.x)) << c.program << " gives " << r.X();
    }
}

struct Err {
    const char* program;
    int code;
};

void expectErrors(std::initializer_list<Err> cases) {
    for (const Err& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
    }
}

} // namespace

TEST(EngineFunctions, Values) {
    expectNear({
        {"2r", std::sqrt(2.0L), 0},
        {"2~|", 2, 0},
        {"3D", 9, 0},
        {"4d", 0.25L, 0},
        {"1000la", 3, 0},
        {"8lb", 3, 0},
        {"1le", 0, 0},
        {"5l7", std::log10(5.0L), 2e-19L},   // any other letter: common logarithm, consumed
        {"30sd", 0.5L, 1e-18L},
        {"60cd", 0.5L, 1e-18L},
        {"45td", 1, 1e-18L},
        {"1s", std::sin(1.0L), 2e-19L},
        {"0.5asd", 30, 1e-18L},
        {"1as", kPi / 2, 1e-19L},
        {"1at", kPi / 4, 1e-19L},
        {"0ac", kPi / 2, 1e-19L},
        // The arc cosine of a negative argument lies between pi/2 and pi.
        {"-0.5ac", 2 * kPi / 3, 1e-18L},
        {"-0.5acd", 120, 1e-18L},
        {"-1ac", kPi, 1e-19L},
        {"3.9!", 3.9L * 2.9L * 1.9L * 0.9L, 1e-18L},
        {"0!", 1, 0},
        {"0.3!", 0.3L, 0},
        {"5!", 120, 0},
        {"2.5A", 100, 0},
        {"3.5A", 10000, 0},
        {"27A", 1e27L, 0},
        {"5~A", 1e-5L, 1e-19L},
        {"3B", 8, 0},
        {"3.9~B", 0.125L, 0},
        {"0.5Bf", std::sqrt(2.0L), 1e-19L},
        {"2^10", 1024, 0},
        {"2~^2", 4, 0},
        {"2^-2", 0.25L, 0},
        {"0^0", 0, 0},
        {"0^-3", 0, 0},
        {"2^0.5", 1.5L, 0},   // only the integer is the exponent
        {"3.14159F", 0.14159L, 1e-17L},
        {"2/3=Fq", 0.666666667L, 1e-18L},
        {"1/3=Ff", 0.333333333333333L, 1e-18L},
        {"1e20F", 0, 0},
        {"3.7I", 3, 0},
        {"3.7~I", -3, 0},
        {"123456Q3", 123000, 0},
        {"25q1", 30, 0},
        {"25Q1", 20, 0},
        {"2.5Q1", 2, 0},
        {"2.5q1", 3, 0},
        {"3.5Q1", 4, 0},
        {"1234.5q4", 1235, 0},
        {"5Q0", 5, 0},
        {"123456789Q:", 123000000, 0},   // ":" is three digits
        {"2/3=QI", 0.666666666666666667L, 1e-19L},
        {"1hs", std::sinh(1.0L), 1e-19L},
        {"1hc", std::cosh(1.0L), 1e-19L},
        {"1ht", std::tanh(1.0L), 1e-19L},
        {"90hsd", std::sinh(kPi / 2), 1e-18L},
        {"1has", std::asinh(1.0L), 1e-19L},
        {"2hac", std::acosh(2.0L), 1e-19L},
        {"0.5hat", std::atanh(0.5L), 1e-19L},
        {"-20000ht", -1, 0},
    });
}

TEST(EngineFunctions, LogarithmsOfExactPowersAreWholeNumbers) {
    // The x87 logarithm misses some of these by a last bit on one maker's
    // processors and not on another's; every power the engine forms itself
    // ("1E<k>", "<k>A", "<k>B") gives its exponent exactly.
    Kep r;
    int bad = 0;
    auto expect = [&](const std::string& program, long double want) {
        if (r.exec(program) != 99 || r.X() != want) {
            if (++bad < 5) ADD_FAILURE() << program << " gives " << r.X() << " error " << r.err();
        }
    };
    for (int k = -4931; k <= 4932; ++k) {
        const std::string ten = std::to_string(std::abs(k)) + (k < 0 ? "~A" : "A");
        expect("1E" + std::to_string(k) + "la", k);
        expect(ten + "l ", k);   // "l" with another letter is the common logarithm too
    }
    for (int k = -16380; k <= 16380; ++k)
        expect(std::to_string(std::abs(k)) + (k < 0 ? "~Blb" : "Blb"), k);
    expect("1le", 0);
    EXPECT_EQ(bad, 0);
    // Next to a power the logarithm is the plain one, not its integer.
    EXPECT_EQ(r.exec("1000.000000001la"), 99);
    EXPECT_GT(r.X(), 3);
    EXPECT_LT(r.X(), 3.000000000001L);
    EXPECT_EQ(r.exec("1024.000000001lb"), 99);
    EXPECT_GT(r.X(), 10);
}

TEST(EngineFunctions, PowerWithMemoryExponents) {
    Kep r;
    EXPECT_EQ(r.exec("0.5n1 0.5^N1"), 99);
    const long double root = std::sqrt(0.5L);
    EXPECT_LE(kept::ulps(r.X(), root), 1) << r.X();
    EXPECT_NEAR(r.TmpReg[0], 0.707106781186548, 1e-15);
    r.setXmem(5, 3);
    EXPECT_EQ(r.exec("2^X5"), 99);
    EXPECT_EQ(r.X(), 8);
    r.MMmry[0] = 4;
    EXPECT_EQ(r.exec("2^M"), 99);   // no digits: cell 0
    EXPECT_EQ(r.X(), 16);
    EXPECT_EQ(r.exec("10^5000"), 900);
    EXPECT_EQ(r.err(), 101);
    EXPECT_EQ(r.X(), 0);
}

TEST(EngineFunctions, Errors) {
    expectErrors({
        {"2~r", 12}, {"0la", 10}, {"1~la", 11}, {"1~!", 6}, {"1755!", 53}, {"1ax", 1}, {"1a", 1},
        {"11356hc", 50}, {"0.5hac", 51}, {"1hat", 52}, {"1hax", 1}, {"16381B", 54}, {"16381~B", 54},
        {"1Bf", 55}, {"4933A", 100}, {"2^Y5", 1}, {"2^+", 1}, {"2^X1051", 73}, {"2^N2051", 72},
        {"2^M20051", 71}, {"1E-4930Q9", 100},
    });
    Kep r;
    r.exec("1ax");
    EXPECT_EQ(r.EngErr[3], 'a');
    EXPECT_EQ(r.EngErr[4], 'x');
    r.exec("1~!");
    EXPECT_EQ(r.EngErr[3], '!');
    // The arc sine beyond 1 is undefined: error 102 at the next step.
    EXPECT_EQ(r.exec("2as 1"), 900);
    EXPECT_EQ(r.err(), 102);
    EXPECT_EQ(r.errPos(), 3);
}

TEST(EngineFunctions, FactorialAtTheTopOfTheRange) {
    Kep r;
    r.TmpReg[0] = 0;
    EXPECT_EQ(r.exec("1754!"), 99);
    EXPECT_NEAR(double(r.X() / 1e4930L), 1.98, 0.01);
    EXPECT_EQ(r.EngErr[9], 9);          // too large for the 64-bit float
    EXPECT_EQ(r.TmpReg[0], 0.001);      // left as it was
    EXPECT_EQ(r.exec("1755!"), 900);
    EXPECT_EQ(r.err(), 53);
}

TEST(EngineFunctions, Split) {
    Kep r;
    r.exec("12345.6789>>");
    EXPECT_EQ(r.IntReg[2], 123456789);
    EXPECT_EQ(r.IntReg[3], 0);
    EXPECT_EQ(r.IntReg[4], 4);
    EXPECT_EQ(r.IntReg[0], 123456789);
    EXPECT_EQ(r.X(), 4);
    EXPECT_EQ(r.Y(), 12345.6789L);
    r.exec("3.7>");
    EXPECT_EQ(r.IntReg[0], 4);
    EXPECT_EQ(r.IntReg[2], 4);
    EXPECT_EQ(r.IntReg[3], 0);
    EXPECT_EQ(r.IntReg[4], 0);
    EXPECT_EQ(r.X(), 0);
    r.exec("123456.7>");
    EXPECT_EQ(r.IntReg[4], 5);
    // Two exact parts of nine digits each.
    r.exec("p>>");
    EXPECT_EQ(r.IntReg[2], 314159265);
    EXPECT_EQ(r.IntReg[3], 358979324);
    EXPECT_EQ(r.IntReg[4], 0);
    r.exec("0.001>>");
    EXPECT_EQ(r.IntReg[2], 100000000);
    EXPECT_EQ(r.IntReg[4], -3);
    r.exec("5000000000>");   // outside the 32-bit range: the long form
    EXPECT_EQ(r.IntReg[2], 500000000);
    EXPECT_EQ(r.IntReg[4], 9);
    r.exec("9.9999999999999999999>>");   // the rounding carries into a tenth digit
    EXPECT_EQ(r.IntReg[2], 100000000);
    EXPECT_EQ(r.IntReg[3], 0);
    EXPECT_EQ(r.IntReg[4], 1);
    r.IntReg[3] = 77;
    r.exec("5 >B");
    EXPECT_EQ(r.X(), 77);
    EXPECT_EQ(r.Y(), 5);
    EXPECT_EQ(r.IntX(), 77);
}

TEST(EngineGraphCells, StoreRecallAndRequests) {
    Kep r;
    EXPECT_EQ(r.exec("3gx 4gy 5~gz 6gRx 7~gLy 8gLc"), 99);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{11, 99}));
    EXPECT_EQ(r.GrfCell[1], 3);
    EXPECT_EQ(r.GrfCell[2], 4);
    EXPECT_EQ(r.GrfCell[3], -5);
    EXPECT_EQ(r.GrfCell[7], 6);
    EXPECT_EQ(r.GrfCell[5], 7);
    EXPECT_EQ(r.GrfCell[10], 8);
    EXPECT_EQ(r.exec("1gRz 2gLz gRZ gLZ"), 99);
    EXPECT_EQ(r.X(), 2);
    EXPECT_EQ(r.Y(), 1);
    struct C {
        const char* program;
        int code;
    } cases[] = {
        {"gc", 0}, {"gP", 1}, {"gp", 2}, {"gJ", 3}, {"gC", 4}, {"gLC", 12}, {"gS", 15},
        {"gSL", 16}, {"gs", 17}, {"gsL", 18}, {"gE", 19}, {"ge", 900}, {"gRq", 900}, {"gLq", 900},
    };
    for (const C& c : cases) {
        r.start(c.program);
        EXPECT_EQ(r.call(), c.code) << c.program;
        EXPECT_EQ(r.EngCtl[152], int(std::string(c.program).size()) - 1) << c.program;
    }
    r.exec("ge");
    EXPECT_EQ(r.err(), 1);
    r.exec("gRq");
    EXPECT_EQ(r.err(), 2);
    EXPECT_EQ(r.EngErr[5], 'R');
}

TEST(EnginePowersOfTen, NearestExtendedValueOverTheWholeRange) {
    // "1E<k>" and "<k>A" against the correctly rounded conversion of the C
    // library, for every k of the normal range.
    Kep r;
    int bad = 0;
    for (int k = -4931; k <= 4932; ++k) {
        const long double want = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
        r.exec("1E" + std::to_string(k));
        if (r.X() != want && ++bad < 5) ADD_FAILURE() << "1E" << k;
        r.exec(std::to_string(std::abs(k)) + (k < 0 ? "~A" : "A"));
        if (r.X() != want && ++bad < 5) ADD_FAILURE() << k << "A";
    }
    EXPECT_EQ(bad, 0);
}
