// Literals, operators, brackets, memories, labels and flow in the engine.
#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using kept::Kep;

namespace {

struct Case {
    const char* program;
    long double x;
    int32_t intX;   // expected IntX, or kAny
};
constexpr int32_t kAny = 0x7fffffff;

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        Kep r;
        ASSERT_EQ(r.exec(c.program), 99) << c.program << " error " << r.err() << " at " << r.errPos();
        EXPECT_EQ(r.X(), c.x) << c.program;
        if (c.intX != kAny) {
            EXPECT_EQ(r.IntX(), c.intX) << c.program;
        }
    }
}

} // namespace

TEST(EngineLibrary, LoadsByAbsolutePath) { ASSERT_NE(kept::entry(), nullptr); }

TEST(EngineLiterals, DecimalFractionExponentHexBinary) {
    expectCases({
        {"2.5", 2.5L, 2},                  // the fraction does not update IntX
        {"12.5.3", 12.8L, 12},             // "." adds to whatever X holds
        {"3 .5E1", 35, 35},                // the exponent scales X, not the fraction
        {"3.5E0", 3.5L, 4},                // IntX after an exponent: nearest, ties to even
        {"2.5E0", 2.5L, 2},
        {"1.5E3", 1500, 1500},
        {"-2.5", -2.5L, -2},               // the sign flag negates the fraction
        {"0.1", 0.1L, 0},                  // one rounding in extended precision
        {"12345678901234567890", 12345678901234567890.0L, 0},
        {"hFF", 255, 255},
        {"hFFFFFFFF", 4294967295.0L, 0},   // out of the 32-bit range: IntX unchanged
        {"b101", 5, 5},
        {"b 7", 7, 7},
        {"p", 3.14159265358979323846264338327950288L, 0},
        {"5E-1", 0.5L, 0},
        {"1E4932", 1e4932L, kAny},
        {"2r E2", std::sqrt(2.0L) * 100, 141},
    });
    Kep r;
    EXPECT_EQ(r.exec("e"), 99);
    EXPECT_EQ(r.X(), 2.718281828459045235360287471352662498L);
}

TEST(EngineLiterals, LiftAndIntX) {
    Kep r;
    r.exec("5 .5");   // "." adds without lifting
    EXPECT_EQ(r.X(), 5.5L);
    EXPECT_EQ(r.Y(), (long double)0.001);
    r.exec("7 h1A");
    EXPECT_EQ(r.X(), 26);
    EXPECT_EQ(r.Y(), 7);
    r.exec("2.7=");
    EXPECT_EQ(r.IntX(), 3);
    r.exec("3.5=");
    EXPECT_EQ(r.IntX(), 4);
    r.exec("2147483647.6=");   // beyond the 32-bit range after rounding: unchanged
    EXPECT_EQ(r.IntX(), 2147483647);
}

TEST(EngineLiterals, Errors) {
    struct E {
        const char* program;
        int code;
        int pos;
    } cases[] = {
        {"1E4933", 100, 6},
        {"1E-4933", 100, 7},
        {"1E+x", 1, 4},
        {"2hx", 1, 3},
        {"h", 1, 1},
        {"1 k", 1000, 3},
        {"1\t", 1000, 2},
    };
    for (const E& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
        EXPECT_EQ(r.errPos(), c.pos) << c.program;
    }
    Kep r;
    r.exec("1 k");
    EXPECT_EQ(r.EngErr[3], 'k');
    r.exec("1E+x");
    EXPECT_EQ(r.EngErr[3], 'E');
    EXPECT_EQ(r.EngErr[4], 'x');
}

TEST(EngineLiterals, OverlongLiteralOverflowsToError102) {
    Kep r;
    EXPECT_EQ(r.exec(std::string(5000, '9') + " 1"), 900);
    EXPECT_EQ(r.err(), 102);
    EXPECT_EQ(r.X(), 0);
    EXPECT_EQ(r.TmpReg[0], 0.001);   // X is not converted on this error
    // A fraction of more digits than powers of ten exist is error 100.
    EXPECT_EQ(r.exec("1." + std::string(4933, '1')), 900);
    EXPECT_EQ(r.err(), 100);
}

TEST(EngineLiterals, EndCommand) {
    Kep r;
    EXPECT_EQ(r.exec("5E"), 91);
    EXPECT_EQ(r.EngCtl[152], 1);
    EXPECT_EQ(r.TmpReg[0], 5);
    EXPECT_EQ(r.exec("5E x"), 91);
}

TEST(EngineArithmetic, PrecedenceAndPending) {
    expectCases({
        {"2+3*4=", 14, 14},
        {"2*3+4=", 10, 10},
        {"2*3*4=", 24, 24},
        {"10/4=", 2.5L, 2},
        {"10/4", 4, 4},          // still pending at the end of the text
        {"3-5=", -5, -5},        // negative literal
        {"3 - 5=", -2, -2},
        {"3+-5=", -2, -2},
        {"2*3 5=", 15, 15},      // a second value replaces the left operand
        {"2*9r=", 6, 6},         // functions act on the right operand
        {"2*(3+4)=", 14, 14},
        {"2+(3*4)=", 14, 14},
        {"(3+4", 4, 4},
        {"1/(2-2)=", -0.5L, kAny},
        {"2*[3+4)=", 14, 14},
        {"1/3=", 1.0L / 3, 0},
    });
}

TEST(EngineArithmetic, BracketDepthAndErrors) {
    Kep r;
    EXPECT_EQ(r.exec(std::string(50, '(') + "1+2=" + std::string(50, ')')), 99);
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.exec(std::string(51, '(')), 900);
    EXPECT_EQ(r.err(), 21);
    EXPECT_EQ(r.errPos(), 51);
    EXPECT_EQ(r.exec("1)"), 900);
    EXPECT_EQ(r.err(), 22);
    EXPECT_EQ(r.exec("1/0="), 900);
    EXPECT_EQ(r.err(), 0);
    EXPECT_EQ(r.errPos(), 4);
    EXPECT_EQ(r.exec("1/(2 - 2)="), 900);
    EXPECT_EQ(r.err(), 0);
    EXPECT_EQ(r.exec("0d"), 900);
    EXPECT_EQ(r.err(), 0);
}

TEST(EngineMemories, RecallStoreModifiers) {
    Kep r;
    r.exec("5n3 7N3");
    EXPECT_EQ(r.X(), 5);
    EXPECT_EQ(r.Y(), 7);
    r.exec("2.9m1 M1");
    EXPECT_EQ(r.X(), 2);
    EXPECT_EQ(r.IntX(), 2);
    r.exec("3.7n5 8= N5 m6");   // recall of N keeps IntX; m stores IntX
    EXPECT_EQ(r.X(), (long double)(double)3.7L);
    EXPECT_EQ(r.IntX(), 8);
    EXPECT_EQ(r.MMmry[6], 8);
    r.MMmry[4] = 7;
    r.exec("3nM4");
    EXPECT_EQ(r.NMmry[7], 3);

    r.NMmry[3] = 10;
    r.exec("4 NI3");   // count without lift
    EXPECT_EQ(r.NMmry[3], 11);
    EXPECT_EQ(r.X(), 4);
    EXPECT_EQ(r.Y(), (long double)0.001);
    r.exec("4 ND3 nI3");   // lower-case I is a plain store
    EXPECT_EQ(r.NMmry[3], 4);
    r.exec("4 Ni3 Nd3 NC3");   // upper case: i, d and C count like I
    EXPECT_EQ(r.NMmry[3], 7);
    r.exec("2 ni3 1 nd3");
    EXPECT_EQ(r.NMmry[3], 8);

    r.MMmry[2] = 5;
    r.exec("3= mi2");
    EXPECT_EQ(r.MMmry[2], 8);
    r.exec("MI2");
    EXPECT_EQ(r.MMmry[2], 9);
    r.exec("6= mC2");   // exchange with IntX
    EXPECT_EQ(r.MMmry[2], 6);
    EXPECT_EQ(r.IntX(), 9);
    EXPECT_EQ(r.X(), 9);
    EXPECT_EQ(r.Y(), 6);
}

TEST(EngineMemories, XMemoriesKeepExtendedPrecision) {
    Kep r;
    r.exec("2r x1 0 X1");
    EXPECT_EQ(r.X(), std::sqrt(2.0L));
    EXPECT_EQ(r.xmem(1), std::sqrt(2.0L));
    r.exec("2r n1 0 N1");
    EXPECT_EQ(r.X(), (long double)std::sqrt(2.0));
    r.exec("5 xC1");
    EXPECT_EQ(r.X(), std::sqrt(2.0L));
    EXPECT_EQ(r.Y(), 5);
    EXPECT_EQ(r.xmem(1), 5);
    r.setXmem(9, 4.6L);
    r.exec("1 NX9");   // indirect: X cell 9 rounded
    EXPECT_EQ(r.Y(), 1);
    EXPECT_EQ(r.X(), r.NMmry[5]);
}

TEST(EngineMemories, Ranges) {
    struct E {
        const char* program;
        int code;
    } cases[] = {
        {"N2050", 99}, {"N2051", 72}, {"M20050", 99}, {"M20051", 71}, {"X1050", 99}, {"X1051", 73},
        {"n99999999999999999999", 72}, {"NM30000", 71}, {"N_", 2}, {"NX_", 2}, {"Ni_", 3}, {"NiX", 3},
        {"N", 2}, {"1~= m5 NM5", 72},
    };
    for (const E& c : cases) {
        Kep r;
        const int32_t code = r.exec(c.program);
        if (c.code == 99) {
            EXPECT_EQ(code, 99) << c.program;
        } else {
            EXPECT_EQ(code, 900) << c.program;
            EXPECT_EQ(r.err(), c.code) << c.program;
        }
    }
    Kep r;
    r.exec("Ni_");
    EXPECT_EQ(r.EngErr[3], 'N');
    EXPECT_EQ(r.EngErr[4], '_');
    EXPECT_EQ(r.EngErr[5], 'i');
    EXPECT_EQ(r.EngErr[6], '_');
}

TEST(EngineFlow, SumLoop) {
    Kep r;
    EXPECT_EQ(r.exec("0x1 0n1 :L1 10 LX1I_ X1+N1= n1 G1 _ N1"), 99);
    EXPECT_EQ(r.X(), 55);
    EXPECT_EQ(r.TmpReg[0], 55);
}

TEST(EngineFlow, LabelsJumpsCalls) {
    Kep r;
    // A jump continues right after the label's digits.
    EXPECT_EQ(r.exec("5 G1 7 :L1+3="), 99);
    EXPECT_EQ(r.X(), 8);
    EXPECT_EQ(r.exec("C1 N9 E :L1 4n9 R"), 91);
    EXPECT_EQ(r.X(), 4);
    EXPECT_EQ(r.CallStk[0], 0);
    r.MMmry[3] = 2;
    EXPECT_EQ(r.exec("GM3 1 :L2 9"), 99);
    EXPECT_EQ(r.X(), 9);

    // Labels after "::" and in comments are not entered.
    EXPECT_EQ(r.exec("G6 :: :L6 1"), 900);
    EXPECT_EQ(r.err(), 7);
    EXPECT_EQ(r.EngErr[2], 2);
    EXPECT_EQ(r.EngErr[3], 'G');
    EXPECT_EQ(r.exec("C7 ; :L7\r\n1"), 900);
    EXPECT_EQ(r.err(), 7);
    EXPECT_EQ(r.EngErr[3], 'C');
    EXPECT_EQ(r.exec("G5 :L5 1 E :L5 2"), 99);   // a later definition replaces an earlier one
    EXPECT_EQ(r.X(), 2);
    EXPECT_EQ(r.exec("G1 9 :L1:x 3"), 99);        // ":" and any other character are passed over
    EXPECT_EQ(r.X(), 3);
}

TEST(EngineFlow, LabelAndCallErrors) {
    struct E {
        const char* program;
        int code;
        int pos;
    } cases[] = {
        {"G10001", 74, 6}, {"C10001", 75, 6}, {"G3", 7, 2}, {"R", 8, 1}, {"G_", 2, 2},
        {":Lx", 70, 3}, {":L10001", 70, 7}, {"1 :L", 70, 4}, {"GN", 2, 2}, {"GN9999", 72, 6},
    };
    for (const E& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
        if (c.pos) {
            EXPECT_EQ(r.errPos(), c.pos) << c.program;
        }
    }
    // One hundred nested calls work; the hundred-and-first does not.
    Kep r;
    EXPECT_EQ(r.exec("0n1 C1 N1 E :L1 NI1 100 zN1<_ C1 _ R"), 91);
    EXPECT_EQ(r.X(), 100);
    EXPECT_EQ(r.exec("0n1 C1 N1 E :L1 NI1 101 zN1<_ C1 _ R"), 900);
    EXPECT_EQ(r.err(), 9);
}

TEST(EngineFlow, LoopsAndConditions) {
    // "E" ends where the condition held; a skip lands on the last literal.
    const std::string u27(27, '_');
    struct C {
        std::string program;
        int code;
        long double x;
    } cases[] = {
        {"3x1 5 LX1I_ 7 _ 9", 99, 9},               // not equal: the body runs ("_" exit not examined)
        {"3x1 5 LX1I_ 7 E _ 9", 91, 7},
        {"5x1 5 LX1I_ 7 E _ 9", 99, 9},             // equal: behind the next "_"
        {"5x1 5 LX1I1 7 E      9", 99, 9},          // "1": ten characters after the exit character
        {"2m0 0m5 6 LM5*_ M5", 99, 2},              // "*" steps by cell 0 of the same memory
        {"0.1n1 0.1 LN1I_ 5 E _ 9", 99, 9},         // X rounded to a 64-bit float for N
        {"1E-400 x1 0 LX1I_ 5 E _ 9", 99, 9},       // equal when the difference rounds to 0
        {"0Z=3 1 E" + u27 + "4", 91, 1},
        {"1Z=3 1 " + u27 + "4", 99, 4},             // thirty characters passed over
        {"1Z<1 3 E      2", 91, 3},
        {"1Z>1 3 E      2", 99, 2},
        {"0Z<=1 3 E      2", 91, 3},
        {"0Z>=1 3 E      2", 91, 3},
        {"1Z>=1 3 E      2", 99, 2},
        {"5n2 5 zN2=1 3 E      2", 91, 3},
        {"4n2 5 zN2<1 3 E      2", 91, 3},
        {"6n2 5 zN2<1 3 E      2", 99, 2},
        {"7m3 7.5 zM3=_ 1 E _ 6", 99, 6},           // M against the full X, not IntX
        {"7m3 7 zM3=_ 1 E _ 6", 91, 1},
    };
    for (const C& c : cases) {
        Kep r;
        ASSERT_EQ(r.exec(c.program), c.code) << c.program << " error " << r.err();
        EXPECT_EQ(r.X(), c.x) << c.program;
    }
    Kep r;
    // Against the full X: 3.5 is not M3 = 3 (the interpreter would compare IntX).
    r.exec("3m3 3.5 LM3I1");
    EXPECT_EQ(r.MMmry[3], 4);
}

TEST(EngineFlow, LoopAndConditionErrors) {
    struct E {
        const char* program;
        int code;
    } cases[] = {
        {"LQ1I_", 1}, {"LX_", 2}, {"1 LX1Q_", 4}, {"X1 LX1I?", 3}, {"X1 LX1I_ 5", 19}, {"zQ", 1},
        {"zN1?", 3}, {"1 zN1>?", 4}, {"Z?", 1}, {"0Z<?", 1}, {"0Z<_ 5", 19}, {"LX3000I_", 73},
    };
    for (const E& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
    }
    Kep r;
    r.exec("0Z<_ 5");
    EXPECT_EQ(r.EngErr[3], 'Z');
    EXPECT_EQ(r.EngErr[5], '<');
    EXPECT_EQ(r.EngErr[6], '_');
    EXPECT_EQ(r.EngErr[7], ' ');
    r.exec("1 LX1Q_");
    EXPECT_EQ(r.EngErr[4], 'Q');
    EXPECT_EQ(r.EngErr[5], 'X');
    EXPECT_EQ(r.EngErr[6], '1');
    EXPECT_EQ(r.EngErr[7], 'Q');
}
