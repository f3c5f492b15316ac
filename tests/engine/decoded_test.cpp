// The engine keeps a decoded form of the text between calls: a text that
// changed since (edited in place between two calls, patched by the program
// itself, transferred anew) must run as it now reads, and any offset must
// be enterable, also one inside what was decoded as one command.
#include "harness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kept::Kep;

// Each case runs its loop for a while (so its commands are decoded), then
// changes the text between two returns and checks what the loop prints.
TEST(EngineDecodedForm, TextChangedBetweenCallsRunsAsItNowReads) {
    struct C {
        const char* what;
        const char* program;
        int at;        // offset to change after the first print
        char to;       // the new character there
        std::vector<double> printed;
    } cases[] = {
        {"a literal", "0x1 :L1 4 LX1I_ 2 ` G1 _", 16, '7', {2, 7, 7, 7}},
        {"an operator", "0x1 :L1 4 LX1I_ 3+4= ` G1 _", 17, '*', {7, 12, 12, 12}},
        {"a memory cell", "5x2 6x3 0x1 :L1 3 LX1I_ X2 ` G1 _", 25, '3', {5, 6, 6}},
        {"a skip target", "0x1 :L1 3 LX1I_ 1 Z=_ 8 ` _ 9 ` G1 _", 26, ' ', {9}},
        {"a jump", "0x1 :L1 3 LX1I_ 1 ` G1 _ :L2 5 `", 21, '2', {1, 5}},
    };
    for (const C& c : cases) {
        Kep r;
        bool changed = false;
        r.serve = [&](Kep& k, int32_t code) {
            if (code == 6 && !changed) {
                k.PgByte[size_t(c.at)] = uint8_t(c.to);
                changed = true;
            }
            return true;
        };
        r.start(c.program);
        EXPECT_EQ(r.go(), 99) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
    }
}

// "u" writes the rest of its line behind a label: the loop runs the new
// text from the next pass on, at every step quota.
TEST(EngineDecodedForm, PatchedTextRunsPatched) {
    const std::string program = "0x1 :L1 3 LX1I_ :L5 1 ` 5 u;9\r\n G1 _";
    for (int32_t quota : {1, 2, 3, 5, 100000}) {
        Kep r;
        r.start(program, quota);
        EXPECT_EQ(r.go(), 99) << quota;
        EXPECT_EQ(r.printed, (std::vector<double>{1, 9, 9})) << quota;
        EXPECT_EQ(r.PgByte[20], '9') << quota;
    }
}

// A start at the cursor inside a number, a return into the middle of a
// command: the text from there on, as the characters read.
TEST(EngineDecodedForm, EntersAnyOffset) {
    Kep r;
    r.start("12345` 12345`", 100000);
    EXPECT_EQ(r.go(), 99);   // decodes both literals
    EXPECT_EQ(r.printed, (std::vector<double>{12345, 12345}));
    r.newRun(100000);
    r.EngCtl[150] = 11;
    r.EngCtl[152] = 8;   // after "12345` 12": starts at "345"
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.printed, (std::vector<double>{345}));

    // A return position inside "X12" (as a call stack left by the main
    // program may hold): the "2" after it is a literal of its own.
    r.start("7x12 X12 ` E R", 100000);
    EXPECT_EQ(r.go(), 91);
    EXPECT_EQ(r.printed, (std::vector<double>{7}));
    r.printed.clear();
    r.CallStk[0] = 4;
    r.CallStk[1] = 6;
    r.EngCtl[152] = 12;   // the "R" next
    EXPECT_EQ(r.go(), 91);
    EXPECT_EQ(r.printed, (std::vector<double>{2}));
}

// A condition that holds goes on after its skip character, whichever of
// its relation forms was written ("==" is "=").
TEST(EngineDecodedForm, ConditionsGoOnAfterTheirSkipCharacter) {
    struct C {
        const char* program;
        std::vector<double> printed;
    } cases[] = {
        {"0 Z==5 `", {0}},
        {"3x1 3 zX1==5 `", {3}},
        {"0 Z<=5 `", {0}},
        {"3 zX1<5 `", {3}},
    };
    for (const C& c : cases) {
        Kep r;
        r.start(c.program, 100000);
        EXPECT_EQ(r.go(), 99) << c.program;
        EXPECT_EQ(r.printed, c.printed) << c.program;
    }
}

// The loop shapes of real programs (a counted loop, calls and returns,
// conditional skips, a count before a jump) give the same results, count
// the same commands and leave the same memories whichever step quota cuts
// them into calls: the quota falls inside commands run one after the other
// without a dispatch, and each call enters the code anew where the last
// one left it. A call of one step reads the text itself, so quota 1 is the
// text-reading engine's count.
TEST(EngineDecodedForm, LoopsGiveTheSameAtEveryStepQuota) {
    struct C {
        const char* what;
        const char* program;
        double result;
    } cases[] = {
        {"sum", "0x1 0n1 :L1 1000 LX1I_ X1+N1= n1 G1 _ N1 `", 500500},
        {"primes", "G9 :L2 2x2 :L3 X2D zX1<_ NI1 R _ X1/X2= F Z=_ R _ XI2 G3 "
                   ":L9 0n1 1x1 :L1 200 LX1I_ C2 G1 _ N1 `", 46},
        {"Collatz", "G9 :L2 X1x2 :L3 1zX2=_ R _ NI1 X2/2=F Z=_ X2/2=x2 G3 _ X2*3+1=x2 G3 "
                    ":L9 0n1 0x1 :L1 30 LX1I_ C2 G1 _ N1 `", 441},
        {"harmonic", "G9 :L2 0x2 :L3 30 LX2I_ XI3 X3d ni1 G3 _ R "
                     ":L9 0n1 0x3 0x1 :L1 10 LX1I_ C2 G1 _ N1 `", 6.282663880299502},
    };
    for (const C& c : cases) {
        Kep whole;
        whole.start(c.program, 100000);
        ASSERT_EQ(whole.go(), 99) << c.what;
        ASSERT_EQ(whole.printed.size(), 1u) << c.what;
        EXPECT_NEAR(whole.printed[0], c.result, 1e-12 * c.result) << c.what;
        for (int32_t quota : {1, 2, 3, 4, 5, 7, 11, 500}) {
            Kep cut;
            cut.start(c.program, quota);
            EXPECT_EQ(cut.go(), 99) << c.what << " at quota " << quota;
            EXPECT_EQ(cut.printed, whole.printed) << c.what << " at quota " << quota;
            EXPECT_EQ(cut.XMmryExt, whole.XMmryExt) << c.what << " at quota " << quota;
            EXPECT_EQ(cut.NMmry, whole.NMmry) << c.what << " at quota " << quota;
            EXPECT_EQ(cut.commands(), whole.commands()) << c.what << " at quota " << quota;
        }
    }
}

// A value, an operator, a value and "=" run as one op where nothing is
// pending before them, and one command at a time where something is
// (reached by a jump, so the decoder cannot see it), where a value needs
// the start-of-step correction (a zero in an X memory) or where the divisor
// is an M memory holding 0; at every quota, so that the quota also falls
// inside them.
TEST(EngineDecodedForm, ExpressionsOfTwoValues) {
    struct C {
        const char* program;
        int32_t code;
        std::vector<double> printed;
        int32_t errPos;
    } cases[] = {
        {"6x1 0.5n1 X1*N1= `", 99, {3}, 0},
        {"6x1 0.5n1 X1-N1= ` N1/X1= `", 99, {5.5, 0.5 / 6}, 0},
        {"6x1 3m2 M2*X1= m3 M3 `", 99, {18}, 0},
        {"3m2 7-M2= `", 99, {4}, 0},
        {"6x1 1+ G5 :L5 X1*2= `", 99, {13}, 0},
        {"2* G5 :L5 7+X1= `", 99, {14}, 0},
        {"0x5 X5+2= `", 99, {2}, 0},
        {"6x1 0m1 X1/M1= `", 900, {}, 14},
    };
    for (const C& c : cases)
        for (int32_t quota : {1, 2, 3, 4, 100000}) {
            Kep r;
            r.start(c.program, quota);
            EXPECT_EQ(r.go(), c.code) << c.program << " at quota " << quota;
            EXPECT_EQ(r.printed, c.printed) << c.program << " at quota " << quota;
            if (c.code == 900) {
                EXPECT_EQ(r.err(), 0) << c.program;
                EXPECT_EQ(r.errPos(), c.errPos) << c.program;
            }
        }
}
