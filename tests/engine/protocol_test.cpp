// The call protocol: request codes and positions, entry modes, the step
// quota, range flags, the floating-point environment and the bounds of the
// program buffer.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using kept::Kep;

TEST(EngineRequests, CodesCharactersAndPositions) {
    struct C {
        const char* program;
        int code;
        int pos;       // EngCtl[152] at the return
        int ch, next;  // EngCtl[170], [171]; -1: not checked
    } cases[] = {
        {"1'", 7, 1, -1, -1},   {"1`", 6, 1, -1, -1},    {"1\"", 8, 1, -1, -1},
        {"1 ,", 501, 2, -1, -1}, {"1 E", 91, 2, -1, -1},  {"1 J5", 9, 2, 'J', -1},
        {"j", 9, 0, 'j', -1},    {"T", 9, 0, 'T', -1},    {"#", 9, 0, '#', -1},
        {"%G", 9, 0, '%', -1},   {"&", 9, 0, '&', -1},    {"1 V?", 9, 2, 'V', -1},
        {"V", 9, 0, 'V', -1},    {"$d", 70, 1, '$', 'd'}, {"@x", 9, 1, '@', 'x'},
        {"PJ", 9, 1, 'P', 'J'},  {"P", 9, 0, 'P', 0},     {"12", 99, 1, -1, -1},
        {"", 99, -1, -1, -1},    {"  \r\n", 99, 3, -1, -1},
    };
    for (const C& c : cases) {
        Kep r;
        r.start(c.program);
        EXPECT_EQ(r.call(), c.code) << c.program;
        EXPECT_EQ(r.EngCtl[152], c.pos) << c.program;
        if (c.ch >= 0) {
            EXPECT_EQ(r.EngCtl[170], c.ch) << c.program;
        }
        if (c.next >= 0) {
            EXPECT_EQ(r.EngCtl[171], c.next) << c.program;
        }
        EXPECT_EQ(r.EngCtl[150], 0) << c.program;
    }
    Kep r;
    r.start("@D");
    EXPECT_EQ(r.call(), 9);
    EXPECT_EQ(r.EngCtl[172], 14022);
    EXPECT_EQ(r.EngCtl[173], 4242);

    EXPECT_EQ(r.exec("1'2' 3\"4`"), 99);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{7, 7, 8, 6, 99}));
    EXPECT_EQ(r.printed, (std::vector<double>{1, 2, 3, 4}));
}

TEST(EngineModes, ValueDeliveredWithMode2) {
    Kep r;
    r.serve = [](Kep& k, int32_t code) {
        if (code == 70) {
            k.TmpReg[0] = 20240101;
            k.IntReg[0] = 20240101;
            k.EngCtl[150] = 2;
        }
        return true;
    };
    EXPECT_EQ(r.exec("5 $d +1="), 99);
    EXPECT_EQ(r.X(), 20240102);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{70, 99}));
}

TEST(EngineModes, Mode1ClearsPendingOperatorsMode0KeepsThem) {
    Kep r;
    r.serve = [](Kep& k, int32_t) { k.EngCtl[150] = 1; return true; };
    EXPECT_EQ(r.exec("2+ @x 3="), 99);
    EXPECT_EQ(r.X(), 3);
    r.serve = nullptr;
    EXPECT_EQ(r.exec("2+ @x 3="), 99);
    EXPECT_EQ(r.X(), 5);
    // The sign flag goes too: the fraction is added, not subtracted.
    r.serve = [](Kep& k, int32_t) { k.EngCtl[150] = 1; return true; };
    EXPECT_EQ(r.exec("-2 @x .5"), 99);
    EXPECT_EQ(r.X(), -1.5L);
}

TEST(EngineModes, HaltAndResumeKeepBracketsAndOperators) {
    Kep r;
    EXPECT_EQ(r.exec("2*(3+ , 4)="), 501);
    r.EngCtl[150] = 9;   // resume after a halt
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 14);

    // A halt request seen at the start of a step.
    r.start("1 2 3");
    r.EngCtl[190] = 81;
    EXPECT_EQ(r.call(), 90);
    r.EngCtl[190] = 0;
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 3);
}

TEST(EngineModes, StartAtPositionOrLabel) {
    Kep r;
    r.start("1 2 3");
    r.EngCtl[150] = 11;
    r.EngCtl[152] = 1;   // the character before the start
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.Y(), 2);
    EXPECT_EQ(r.commands(), 2);

    // A label the table does not hold gives position 0: the run starts at
    // the second character.
    r.start("5 7");
    r.EngCtl[150] = 11;
    r.EngCtl[152] = 0;
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 7);

    // From a label, as the previous run left the table.
    r.exec("1 E :L4 7");
    r.start("1 E :L4 7");
    r.EngCtl[150] = 11;
    r.EngCtl[152] = r.LblPos[4];
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 7);

    // Positions outside the text neither crash nor run anything strange.
    r.start("1 2");
    r.EngCtl[150] = 11;
    r.EngCtl[152] = -50;
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 2);
    r.start("1 2");
    r.EngCtl[150] = 11;
    r.EngCtl[152] = 1 << 30;
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.commands(), 0);
}

TEST(EngineModes, GraphSegmentRunsFromItsOwnBuffer) {
    // The main program's side of requests 15..19, reduced to what the
    // engine sees: the segment after gS up to its "gE" in a buffer of its own.
    const std::string program = "1n1 gS ; ge\r\n 5gx G1 gE 7 :L1 9";
    Kep r;
    std::vector<uint8_t> seg;
    int32_t segStart = 0;
    r.serve = [&](Kep& k, int32_t code) {
        if (code == 15) {
            segStart = k.EngCtl[152] + 1;
            const size_t g = program.find("gE", segStart);   // the two characters "gE" exactly
            seg.assign(program.size() + 101, 0);
            std::memcpy(seg.data(), program.data() + segStart, g + 2 - segStart);
            k.text = seg.data();
            k.EngCtl[102] = int32_t(g + 2 - segStart) - 1;
            k.EngCtl[150] = 7;
        } else if (code == 19) {
            k.text = k.PgByte.data();
            k.EngCtl[102] = int32_t(program.size()) - 1;
            k.EngCtl[152] = segStart + k.EngCtl[152];
            k.EngCtl[150] = 8;
        }
        return true;
    };
    // Inside the segment label 1 does not exist.
    EXPECT_EQ(r.exec(program), 900);
    EXPECT_EQ(r.err(), 7);
    EXPECT_EQ(r.EngErr[2] + segStart, int32_t(program.find("G1")) + 2);

    const std::string ok = "1n1 gS ; ge\r\n 5gx gE 7 :L1 9";
    r.serve = [&](Kep& k, int32_t code) {
        if (code == 15) {
            segStart = k.EngCtl[152] + 1;
            const size_t g = ok.find("gE", segStart);
            seg.assign(ok.size() + 101, 0);
            std::memcpy(seg.data(), ok.data() + segStart, g + 2 - segStart);
            k.text = seg.data();
            k.EngCtl[102] = int32_t(g + 2 - segStart) - 1;
            k.EngCtl[150] = 7;
        } else if (code == 19) {
            k.text = k.PgByte.data();
            k.EngCtl[102] = int32_t(ok.size()) - 1;
            k.EngCtl[152] = segStart + k.EngCtl[152];
            k.EngCtl[150] = 8;
        }
        return true;
    };
    EXPECT_EQ(r.exec(ok), 99);
    EXPECT_EQ(r.codes, (std::vector<int32_t>{15, 19, 99}));
    EXPECT_EQ(r.GrfCell[1], 5);
    EXPECT_EQ(r.X(), 9);
    EXPECT_NE(r.LblPos[1], 0);   // the program's table again
}

namespace {

// Everything a run leaves behind that a program could observe.
struct Outcome {
    std::vector<int32_t> intReg, mm, ext, xm, err;
    std::vector<double> nm, grf, tmp;
    std::vector<int32_t> codes;
    double commands;
    bool operator==(const Outcome&) const = default;
};

Outcome runWith(const std::string& program, int32_t quota) {
    Kep r;
    for (int i = 0; i < 200; ++i) r.MMmry[100 + i] = (i * 7919) % 100000000;
    r.MMmry[50] = 5;
    r.MMmry[51] = r.MMmry[55] = 110;
    r.MMmry[52] = r.MMmry[56] = 120;
    r.MMmry[54] = 116;
    r.MMmry[53] = 140;
    r.MMmry[57] = 150;
    r.MMmry[41] = r.MMmry[46] = 110;
    r.MMmry[42] = r.MMmry[45] = 120;
    r.MMmry[43] = 160;
    r.MMmry[47] = 170;
    r.exec(program, quota);
    Outcome o;
    o.intReg.assign(r.IntReg.begin(), r.IntReg.begin() + 8);
    o.mm = r.MMmry;
    o.ext.assign(r.ExtWk.begin(), r.ExtWk.begin() + 8);
    o.xm = r.XMmryExt;
    o.err.assign(r.EngErr.begin(), r.EngErr.begin() + 10);
    o.nm = r.NMmry;
    o.grf = r.GrfCell;
    o.tmp.assign(r.TmpReg.begin(), r.TmpReg.begin() + 2);
    o.codes = r.codes;
    o.commands = r.commands();
    return o;
}

} // namespace

TEST(EngineQuota, QuotaOneGivesTheSameRunAsALargeQuota) {
    const char* programs[] = {
        "0x1 0n1 :L1 100 LX1I_ X1+N1= n1 G1 _ N1",
        "2*(3+4 ' 5)= 2.5 .25 1E3 2r x7 X7 n3 D m4 hFF b11 >> 3gx",
        "0n2 :L1 NI2 1 ZN2<=_ C2 _ 50 zN2>2 G1 N2 E :L2 N2 2^N2 x3 R",
        "V* V/ V+ V- 4m75 6m76 VZ",
        "1 u;5n9\r\n:L1 ++ N9 1 U1N3 :L3 4 5 6\r\n N2",
        "3 .5 ( 4 , 5 ) k",
    };
    for (const char* p : programs) {
        const Outcome big = runWith(p, 100000);
        const Outcome one = runWith(p, 1);
        EXPECT_TRUE(big == one) << p;
        EXPECT_GT(big.commands, 3) << p;
    }
}

TEST(EngineQuota, CommandCount) {
    struct C {
        const char* program;
        double commands;
    } cases[] = {
        {"1 2 3", 3}, {"2.5", 1}, {"1E5", 1}, {"1.5E-3 .5", 1}, {"   ", 0}, {"1 k", 1}, {"1;x\r\n2", 3},
        {"0x1 0n1 :L1 10 LX1I_ X1+N1= n1 G1 _ N1", 88},
    };
    for (const C& c : cases) {
        Kep r;
        r.exec(c.program, 2);
        EXPECT_EQ(r.commands(), c.commands) << c.program;
        Kep s;
        s.exec(c.program, 1);
        EXPECT_EQ(s.commands(), c.commands) << c.program;
        EXPECT_EQ(s.quotaReturns, int(c.commands)) << c.program;
    }
}

TEST(EngineRange, FlagsAndTheEnginesOwnValue) {
    Kep r;
    EXPECT_EQ(r.exec("400A"), 99);
    EXPECT_EQ(r.EngErr[9], 9);
    EXPECT_EQ(r.TmpReg[0], 0.001);
    EXPECT_EQ(r.X(), 1e400L);

    // The engine carries on with 10^400; the print request sees the old value.
    EXPECT_EQ(r.exec("400A' *400~A="), 99);
    EXPECT_EQ(r.printed, (std::vector<double>{0.001}));
    EXPECT_EQ(r.X(), 1e400L * 1e-400L);
    EXPECT_EQ(r.TmpReg[0], double(1e400L * 1e-400L));
    EXPECT_EQ(r.EngErr[9], 0);

    r.TmpReg[1] = 0;
    EXPECT_EQ(r.exec("400~A"), 99);
    EXPECT_EQ(r.EngErr[9], 8);
    EXPECT_EQ(r.TmpReg[0], 0);
    EXPECT_EQ(r.X(), 1e-400L);

    EXPECT_EQ(r.exec("400A 1"), 99);   // Y beyond the range keeps its cell
    EXPECT_EQ(r.TmpReg[1], 0.001);
    EXPECT_EQ(r.TmpReg[0], 1);
    EXPECT_EQ(r.EngErr[9], 0);

    // Just below 2^1024 but rounding up to it in a 64-bit float.
    EXPECT_EQ(r.exec("2^1024 ~ +1 = D r"), 99);
    EXPECT_EQ(r.EngErr[9], 9);
}

namespace {

uint16_t controlWord() {
    uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
void setControlWord(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }
uint32_t mxcsr() {
    uint32_t v;
    asm volatile("stmxcsr %0" : "=m"(v));
    return v;
}
void setMxcsr(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v)); }

} // namespace

TEST(EngineFpu, ControlWordRestoredAndFullPrecisionWhateverTheCallerSet) {
    Kep r;
    r.start("1/3= 2r");
    const uint16_t before = controlWord();
    const uint32_t mxBefore = mxcsr();
    setControlWord(0x0A7F);   // 53-bit precision, round up
    setMxcsr(0x7F80);         // round toward zero, flush to zero
    const int32_t code = r.go();
    const uint16_t after = controlWord();
    const uint32_t mxAfter = mxcsr();
    setControlWord(before);
    setMxcsr(mxBefore);
    EXPECT_EQ(code, 99);
    EXPECT_EQ(after, 0x0A7F);
    EXPECT_EQ(mxAfter, 0x7F80u);
    EXPECT_EQ(r.X(), std::sqrt(2.0L));   // correctly rounded at 64 bits, to nearest
    EXPECT_EQ(r.Y(), 1.0L / 3);
}

uint16_t statusFlags() {
    uint16_t sw;
    asm volatile("fnstsw %0" : "=m"(sw));
    return sw & 0x3F;
}

// The engine raises flags (an inexact quotient and root, a division by
// zero); the caller must find its own flags as it left them, whether it
// had none (the cheap entry) or some (the full save), on the x87 and the
// SSE unit alike.
TEST(EngineFpu, TheCallersExceptionFlagsAreKept) {
    for (const bool callerFlags : {false, true}) {
        SCOPED_TRACE(callerFlags ? "caller had flags" : "caller had none");
        Kep r;
        r.start("1/3= 2r 1/0=");
        asm volatile("fnclex");
        const uint32_t mxClean = mxcsr() & ~0x3Fu;
        setMxcsr(mxClean);
        if (callerFlags) {
            volatile long double one = 1, three = 3;
            volatile long double q = one / three;   // x87 inexact
            (void)q;
            setMxcsr(mxClean | 0x04);               // SSE division by zero
        }
        const uint16_t swBefore = statusFlags();
        const uint32_t mxBefore = mxcsr();
        r.go();
        const uint16_t swAfter = statusFlags();
        const uint32_t mxAfter = mxcsr();
        asm volatile("fnclex");
        setMxcsr(mxClean);
        EXPECT_EQ(swAfter, swBefore);
        EXPECT_EQ(mxAfter, mxBefore);
        EXPECT_EQ(swBefore != 0, callerFlags);
    }
}

TEST(EngineTransfer, CharactersAboveLatin1) {
    Kep r;
    // U+4E0D has the low byte of a carriage return: transferred as 0x7F it
    // cannot end the comment early.
    r.start(u"; 不正な値 日本語\r\n1+2=");
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.X(), 3);
    r.start(u"1 日");
    EXPECT_EQ(r.go(), 900);
    EXPECT_EQ(r.err(), 1000);
    EXPECT_EQ(r.EngErr[3], 0x7F);
    EXPECT_EQ(r.errPos(), 3);
}

namespace {

// A buffer whose last program byte is the last readable byte of a page: any
// access beyond the last offset faults.
struct GuardedText {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    uint8_t* base = nullptr;
    GuardedText() {
        base = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base + page, page, PROT_NONE);
    }
    ~GuardedText() { munmap(base, 2 * page); }
    uint8_t* place(const std::string& s) {
        uint8_t* p = base + page - s.size();
        std::memcpy(p, s.data(), s.size());
        return p;
    }
};

} // namespace

TEST(EngineBounds, NoCommandLooksBeyondTheLastCharacter) {
    // Every command cut short at the end of the text.
    const char* programs[] = {
        "N", "nI", "NX", "XiM", "G", "CN", ":", ":L", ":L1", "L", "LX", "LX1", "LX1I", "2 LX0I",
        "Z", "Z<", "Z<=", "1Z=", "zN", "zN1", "zN1<", "h", "h1", "hA", "ha", "has", "hs", "b", "b1",
        "1.", "1E", "1E+", "1E-1", "^", "1^", "2^+", "2^X", "Q", "q", "1Q", ">", ">>", "l", "a", "as",
        "s", "F", "Ff", "B", "g", "gR", "gL", "gS", "$", "@", "P", "V", ";", "; x", "u", "u;",
        "1 u;", "1 u;abc", "U", "1U", "1U2", "1U2N", "1U2N3", "E", "1 G1 :L1", "-", "-1", "0!", "V/",
        "1m50 200m55 200m56 300m57 V/", "VZ", "VC", "Vc", "Vz",
        "1m50 200m41 200m42 200m43 V+", "1 U1N1 :L1 5",
    };
    GuardedText g;
    for (const char* p : programs) {
        const std::string s = p;
        if (s.empty()) continue;
        Kep r;
        r.start(s);
        r.text = g.place(s);   // no padding at all behind the text
        const int32_t code = r.go(100000);
        EXPECT_NE(code, -1) << p;
    }
}

TEST(EngineBounds, LabelAndCallCellsThatPointOutside) {
    Kep r;
    r.start("1 G3", 1);
    EXPECT_EQ(r.call(), 10);
    r.LblPos[3] = 1 << 30;
    EXPECT_EQ(r.go(), 900);
    EXPECT_EQ(r.err(), 7);

    r.start("1 R", 1);
    EXPECT_EQ(r.call(), 10);
    r.CallStk[0] = 4 * 1000;
    r.CallStk[100] = -7;
    EXPECT_EQ(r.go(), 900);
    EXPECT_EQ(r.err(), 8);

    r.start("1 C5 :L5", 1);
    EXPECT_EQ(r.call(), 10);
    r.CallStk[0] = -12;
    EXPECT_EQ(r.go(), 99);
    EXPECT_EQ(r.CallStk[0], 4);
}
