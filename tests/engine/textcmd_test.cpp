// "u" patches the engine's copy of the program; "U" reads numbers written
// after a label into memories.
#include "harness.h"

#include <gtest/gtest.h>

using kept::Kep;

TEST(EnginePatch, WritesBehindTheLabelAndGoesOn) {
    Kep r;
    EXPECT_EQ(r.exec("1 u;5n9\r\n G1 :L1 7n9 N9"), 99);
    EXPECT_EQ(r.NMmry[9], 5);
    EXPECT_EQ(r.X(), 5);
    EXPECT_EQ(std::string(r.PgByte.begin(), r.PgByte.begin() + 23), std::string("1 u;5n9\r\n G1 :L1 5n9 N9"));
    // The patch at the end of the line without a line feed.
    EXPECT_EQ(r.exec("2 u;3\r G2 :L2 0 "), 99);
    EXPECT_EQ(r.X(), 3);
}

TEST(EnginePatch, Errors) {
    struct E {
        const char* program;
        int code;
    } cases[] = {
        {"1 u5", 1}, {"10000.4 u;1", 70}, {"0.3~ u;1", 70}, {"3 u;1\r\n:L1 2", 13},
        {"1 u;123456\r\n:L1 ab", 14}, {"u", 1},
    };
    for (const E& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
    }
}

TEST(EngineData, ReadsNumbersAfterTheLabel) {
    Kep r;
    EXPECT_EQ(r.exec("1 U0N2 N1 E :L1 10 20 30"), 91);
    EXPECT_EQ(r.NMmry[0], 10);
    EXPECT_EQ(r.NMmry[1], 20);
    EXPECT_EQ(r.NMmry[2], 30);
    EXPECT_EQ(r.X(), 20);   // goes on after the last index
    EXPECT_EQ(r.exec("1 U4M6 E :L1 7,-8 ; 99 skipped\r\n 9999999999"), 91);
    EXPECT_EQ(r.MMmry[4], 7);
    EXPECT_EQ(r.MMmry[5], -8);
    EXPECT_EQ(r.MMmry[6], 2147483647);   // saturated
    EXPECT_EQ(r.exec("1 U3X3 E :L1 123456789012345678"), 91);
    EXPECT_EQ(r.xmem(3), 123456789012345678.0L);
    r.NMmry[5] = 7;
    r.NMmry[6] = 8.4;
    EXPECT_EQ(r.exec("1 U5n6 E :L1 1 2"), 91);   // the indices from N5 and N6
    EXPECT_EQ(r.NMmry[7], 1);
    EXPECT_EQ(r.NMmry[8], 2);
}

TEST(EngineData, Errors) {
    struct E {
        const char* program;
        int code;
    } cases[] = {
        {"1 U0N2 E :L1 10 20", 18}, {"1 U0Q2 E :L1 1", 17}, {"2 U0N2 E :L1 1 2 3", 16},
        {"10001 U0N1 E :L1 1", 70}, {"1 U0N2051 E :L1 1", 72}, {"1 U0M20051 E :L1 1", 71},
        {"1 U1051X1051 E :L1 1", 73}, {":L1 5 1 U0N", 18}, {"1 U 0 N 2 :L1 1 2 3", 17}, {"1 U2051n0 :L1 1", 72}, {"1 U0x1051 :L1 1", 73},
    };
    for (const E& c : cases) {
        Kep r;
        EXPECT_EQ(r.exec(c.program), 900) << c.program;
        EXPECT_EQ(r.err(), c.code) << c.program;
    }
}
