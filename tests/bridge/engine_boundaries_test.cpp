// Every range check just inside and just outside its bound under F11 and
// F12. The engine reaches most checks by two routes: its step loop handles
// the short forms (a letter and at most four digits, a defined label, a free
// bracket or call level) and hands everything else to the general command
// code, so each bound is tried in both forms (five digits with a leading
// zero, a modifier or an indirection take the general route).
#include "bridge/engine_runner.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace morva;
using morva::test::EngineRunner;
using morva::test::kepPath;

namespace {

// What a run leaves for the user: the printed lines (a report's two lines
// among them), or for a caught fault its number and procedure.
std::string outcome(const EngineRunner& r) {
    if (r.failed() && r.wb->ErrKind == u"OnEr")
        return "fault " + std::to_string(r.wb->ErrNumber) + " " + r.proc();
    return r.out();
}

std::string vbErr(const std::string& first, int pos) { return first + "\nErPt=" + std::to_string(pos) + "  [EXE]"; }
std::string dllErr(const std::string& message, int pos) {
    return "エラー    " + message + "\nErPt=" + std::to_string(pos) + "  [DLL]";
}

struct Row {
    const char* path;
    std::string program;
    std::string vb;    // F11
    std::string dll;   // F12
    const char* lbl4 = nullptr;   // Lbl4 after F12, when it matters
};

void check(const std::vector<Row>& rows) {
    for (const Row& c : rows) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.program.substr(0, 60));
        EngineRunner vb, dll;
        vb.run(QString::fromStdString(c.program));
        dll.f12(QString::fromStdString(c.program));
        EXPECT_EQ(outcome(vb), c.vb);
        EXPECT_EQ(outcome(dll), c.dll);
        EXPECT_EQ(dll.wb->PgON, 0);
        if (c.lbl4) {
            EXPECT_EQ(dll.lbl(Lbl4), c.lbl4);
        }
    }
}

const char* const kN = "範囲外   NX  0 ≦ X ≦ 2050";
const char* const kM = "範囲外   MX  0 ≦ X ≦ 20050";
const char* const kX = "範囲外   XN  0 ≦ N ≦ 1050";

std::string mnx(const char* range) { return std::string(" MNX  ") + range; }

#define NEEDS_ENGINE() \
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built"

} // namespace

TEST(EngineBoundaries, MemoryCells) {
    NEEDS_ENGINE();
    check({
        {"short", "5n2050 N2050", " 5", " 5"},
        {"short, followed", "5n2050 N2050 _", " 5", " 5"},
        {"short", "5n2051", vbErr(mnx(kN), 6), dllErr(kN, 6)},
        {"short", "N2051 5", vbErr(mnx(kN), 5), dllErr(kN, 5)},
        {"five digits", "5n02050 N02050", " 5", " 5"},
        {"five digits", "5n02051", vbErr(mnx(kN), 7), dllErr(kN, 7)},
        {"short", "5x1050 X1050", " 5", " 5"},
        {"short, followed", "x1051 5", vbErr(mnx(kX), 5), dllErr(kX, 5)},
        {"five digits", "5x01050 X01050", " 5", " 5"},
        {"five digits", "X01051", vbErr(mnx(kX), 6), dllErr(kX, 6)},
        {"short", "5m9999 M9999", " 5", " 5"},
        {"five digits", "5m20050 M20050", " 5", " 5"},
        {"five digits, followed", "m20051 5", vbErr(mnx(kM), 6), dllErr(kM, 6)},
        {"five digits, end of text", "5 M20051", vbErr(mnx(kM), 8), dllErr(kM, 8)},
        {"modifier", "NI2050 N2050", " 1", " 1"},
        {"modifier", "NI2051", vbErr(mnx(kN), 6), dllErr(kN, 6)},
        {"modifier", "MD20050 M20050", "-1", "-1"},
        {"modifier", "MD20051", vbErr(mnx(kM), 7), dllErr(kM, 7)},
        {"modifier", "XI1050 X1050", " 1", " 1"},
        {"modifier", "XI1051", vbErr(mnx(kX), 6), dllErr(kX, 6)},
        {"indirection cell", "NX1050", " 0", " 0"},
        {"indirection cell", "NX1051", vbErr(mnx(kX), 6), dllErr(kX, 6)},
        {"indirection cell", "NN2050", " 0", " 0"},
        {"indirection cell", "NN2051", vbErr(mnx(kN), 6), dllErr(kN, 6)},
        {"indirection cell", "NM20050", " 0", " 0"},
        {"indirection cell", "NM20051", vbErr(mnx(kM), 7), dllErr(kM, 7)},
        {"through M", "2050m1 5nM1 NM1", " 5", " 5"},
        {"through M", "2051m1 NM1", vbErr(mnx(kN), 10), dllErr(kN, 10)},
        {"through N, tie down", "2050.5n1 5nN1 NN1", " 5", " 5"},
        {"through N, past the tie", "2050.6n1 NN1", vbErr(mnx(kN), 12), dllErr(kN, 12)},
        {"through X, tie down", "1050.5x1 5xX1 XX1", " 5", " 5"},
        {"through X, past the tie", "1050.6x1 XX1", vbErr(mnx(kX), 12), dllErr(kX, 12)},
        // Below 0 the interpreter meets the array's end, the engine its range.
        {"through M, negative", "-1m1 NM1", "fault 9 Mmry", dllErr(kN, 8)},
    });
}

TEST(EngineBoundaries, LoopAndConditionCells) {
    NEEDS_ENGINE();
    // The interpreter checks these cells against the arrays only; the
    // engine against the memories' ranges.
    check({
        {"short", "5 LN2050I_ 7", " 7", " 7"},
        {"short", "5 LN2051I_ 7", " 7", dllErr(kN, 8)},
        {"five digits", "5 LN02050I_ 7", " 7", " 7"},
        {"five digits", "5 LX01051I_ 7", " 7", dllErr(kX, 9)},
        {"short", "5 LX1050I_ 7", " 7", " 7"},
        {"five digits", "5 LM20050I_ 7", " 7", " 7"},
        {"five digits", "5 LM20051I_ 7", " 7", dllErr(kM, 9)},
        {"short", "0 zN2050=_ 7 _", " 7", " 7"},
        {"short", "0 zN2051=_ 7 _", " 7", dllErr(kN, 8)},
        {"five digits", "0 zM20050=_ 7 _", " 7", " 7"},
        {"five digits", "0 zM20051=_ 7 _", " 7", dllErr(kM, 9)},
        {"through N, tie down", "1050.5n5 5 LXN5I_ 7", " 7", " 7"},
        {"through N, past the tie", "1050.6n5 5 LXN5I_ 7", " 7", dllErr(kX, 15)},
        {"through M", "2050m1 0 zNM1=_ 7 _", " 7", " 7"},
        {"through M", "2051m1 0 zNM1=_ 7 _", " 7", dllErr(kN, 13)},
    });
}

TEST(EngineBoundaries, LabelNumbers) {
    NEEDS_ENGINE();
    const std::string g = " G  範囲外  :LX  0 ≦ X ≦ 10000", c = " C  範囲外  :LX  0 ≦ X ≦ 10000";
    const char* const gX = "範囲外   GX  0 ≦ X ≦ 10000";
    const char* const cX = "範囲外   CX  0 ≦ X ≦ 10000";
    check({
        {"short", "G0 9 :L0 7", " 7", " 7"},
        {"short", "G9999 9 :L9999 7", " 7", " 7"},
        {"five digits", "G00000 9 :L0 7", " 7", " 7"},
        {"five digits", "G10000 9 :L10000 7", " 7", " 7"},
        {"short call", "C0 ' E :L0 7 R", " 7", " 7"},
        {"five digits, call", "C10000 ' E :L10000 7 R", " 7", " 7"},
        {"through M", "10000m1 GM1 9 :L10000 7", " 7", " 7"},
        {"through M", "10001m1 GM1", vbErr(g, 11), dllErr(gX, 11)},
        {"through M, call", "10001m1 CM1", vbErr(c, 11), dllErr(cX, 11)},
        {"through N, tie down", "10000.5n1 GN1 9 :L10000 7", " 7", " 7"},
        {"through N, past the tie", "10000.6n1 GN1", vbErr(g, 13), dllErr(gX, 13)},
        {"through X, -0.5 is label 0", "0.5~x1 GX1 9 :L0 7", " 7", " 7"},
        // A negative label: the interpreter's table ends, the engine's range.
        {"through M, negative", "-1m1 GM1", "fault 9 Cnt1", dllErr(gX, 8)},
    });
}

TEST(EngineBoundaries, BracketDepth) {
    NEEDS_ENGINE();
    const std::string open50 = std::string(25, '(') + std::string(25, '['), close50 = std::string(25, ']') + std::string(25, ')');
    check({
        {"50 open", open50 + "1+2" + close50 + "*2=", " 6", " 6"},
        {"51 open", open50 + "(", vbErr(" カッコは 50重 まで", 51), dllErr("カッコは 50重 まで", 51)},
        {"51 open, after a value", "3*" + open50 + "[", vbErr(" カッコは 50重 まで", 53), dllErr("カッコは 50重 まで", 53)},
    });
}

TEST(EngineBoundaries, CallDepth) {
    NEEDS_ENGINE();
    // Each level counts itself in M1 and calls again until M1 reaches the
    // limit; "C1" is the step loop's call, "C00001" the general one.
    for (const char* call : {"C1", "C00001"}) {
        for (int limit : {100, 101}) {
            const std::string p = std::string("0m1 ") + call + " M1 G9 :L1 MI1 " + std::to_string(limit) +
                                  " zM1<_ " + call + " _ R :L9";
            const int at = int(p.find(std::string(" ") + call + " _")) + int(std::strlen(call)) + 1;
            SCOPED_TRACE(p);
            EngineRunner vb, dll;
            vb.run(QString::fromStdString(p));
            dll.f12(QString::fromStdString(p));
            if (limit == 100) {
                EXPECT_EQ(outcome(vb), " 100");
                EXPECT_EQ(outcome(dll), " 100");
            } else {
                EXPECT_EQ(outcome(vb), vbErr(" Callは 100重 まで", at));
                EXPECT_EQ(outcome(dll), dllErr("Callは 100重 まで", at));
                EXPECT_EQ(vb.wb->MMmry[1], 100);
                EXPECT_EQ(dll.wb->MMmry[1], 100);
            }
        }
    }
}

TEST(EngineBoundaries, LiteralsAtTheDoubleLimits) {
    NEEDS_ENGINE();
    const std::string e = " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308";
    const char* const big = "±10^+308 < tmp(DLL)";
    const char* const tiny = "tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0";
    // The interpreter checks the written exponent; the engine scales X in
    // extended precision and flags what a Double cannot hold on the way back.
    check({
        {"at the bound", "1.79E308", " 1.79E+308", " 1.79E+308", ""},
        {"the largest Double", "1.7976931348623157E308", vbErr(e, 22), " 1.79769313486232E+308", ""},
        {"past the Double range", "2E308", vbErr(e, 5), " 0.001", big},
        {"the smallest denormal", "4.9E-324", vbErr(e, 8), " 0", tiny},
        {"below every Double", "1E-400", vbErr(e, 6), " 0", tiny},
        {"smallest mantissa at -308", "2.23E-308", " 2.23E-308", " 2.23E-308", ""},
        {"the engine's largest power", "1E4932", vbErr(e, 6), " 0.001", big},
        {"past it", "1E4933", vbErr(e, 6), dllErr("範囲外   10^X  -4931 ≦ X ≦ +4932", 6)},
        {"twenty digits", "99999999999999999999", " 1E+20", " 1E+20"},
    });
}

TEST(EngineBoundaries, IntegerMirrorAtTheEdgesOf32Bits) {
    NEEDS_ENGINE();
    struct Case {
        const char* path;
        const char* program;   // after "7 ", which sets IntX to 7
        int32_t vb, dll;
    };
    const int32_t min = -2147483647 - 1;
    const std::vector<Case> cases = {
        {"short literal", "2147483647", 2147483647, 2147483647},
        {"short literal", "2147483648", 7, 7},
        {"short negative literal", "-2147483648", min, min},
        {"short negative literal", "-2147483649", 7, 7},
        {"twenty digits", "00000000002147483647", 2147483647, 2147483647},
        {"twenty digits", "00000000002147483648", 7, 7},
        {"twenty digits, negative", "-00000000002147483648", min, min},
        {"twenty digits, negative", "-00000000002147483649", 7, 7},
        {"decimal", "2147483647.9", 2147483647, 2147483647},
        {"equals", "4294967293/2=", 2147483646, 2147483646},
        {"equals", "4294967294/2=", 2147483647, 2147483647},
        {"equals", "4294967294.8/2=", 2, 2},
        {"equals", "-4294967295/2=", min, min},
        {"equals", "-4294967296.8/2=", 2, 2},
        {"I", "4294967295/2=I", 2147483647, 2147483647},
        {"I", "-4294967297/2=I", min, min},
        {"I", "8589934590/2=I", 2, 2},
        {"split", "4294967294/2= >", 2147483647, 2147483647},
        {"split, long form", "4294967294.8/2= >", 214748364, 214748364},
        {"split", "-4294967295/2= >", min, min},
        {"split, long form", "-4294967296.8/2= >", -214748364, -214748364},
        // An exponent: the interpreter truncates the literal, the engine
        // rounds the scaled X, both within 32 bits only.
        {"exponent", "21474836465E-1", 2147483646, 2147483646},
        {"exponent", "21474836475E-1", 2147483647, 7},
        {"exponent", "-21474836485E-1", min, 7},
        {"hexadecimal", "h7FFFFFFF", 2147483647, 2147483647},
        {"hexadecimal, two's complement in F11 only", "h80000000", min, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.program);
        EngineRunner vb, dll;
        const QString p = QStringLiteral("7 ") + QString::fromUtf8(c.program);
        vb.run(p);
        dll.f12(p);
        ASSERT_FALSE(vb.failed()) << vb.out();
        ASSERT_FALSE(dll.failed()) << dll.out();
        EXPECT_EQ(vb.IntX(), c.vb);
        EXPECT_EQ(dll.IntX(), c.dll);
    }
}

TEST(EngineBoundaries, CommandsThatTakeAnIntegerFromX) {
    NEEDS_ENGINE();
    const std::string hash = " #  範囲外   -2147483648 ≦ X ≦ 2147483647";
    const std::string jx = " JX  22000 < X";
    const char* const j78 = "範囲外   JX  0 ≦ X ≦ 22000";
    check({
        // "#" is handed back to the interpreter with the engine's X.
        {"setting", "4294967294/2= #OtCnt 1", " 1", " 1"},
        {"setting", "4294967294.8/2= #OtCnt", vbErr(hash, 22), vbErr(hash, 22)},
        {"setting", "-4294967296/2= #OtCnt 1", " 1", " 1"},
        {"setting", "-4294967296.8/2= #OtCnt", vbErr(hash, 23), vbErr(hash, 23)},
        // "U" takes X itself within 0..10000 and reads the label X rounded.
        {"U", "10000 U0N0 N0' E\r\n:L10000 5 ", " 5", " 5"},
        {"U, tie down", "0.5 U0N0 N0' E\r\n:L0 5 ", " 5", " 5"},
        {"U", "10000.4 U0N0 E\r\n:L10000 5 ", vbErr(" U  範囲外  :LX  0 ≦ X ≦ 10000", 9),
         dllErr("範囲外  :LX  0 ≦ X ≦ 10000", 9)},
        {"U", "0.3~ U0N0 E\r\n:L0 5 ", vbErr(" U  範囲外  :LX  0 ≦ X ≦ 10000", 6), dllErr("範囲外  :LX  0 ≦ X ≦ 10000", 6)},
        // M cells stay 32-bit: the interpreter reports the overflow, the
        // engine's integer cells wrap.
        {"M count", "2147483647m1 MI1 M1", "fault 6 Mmry", "-2147483648"},
        {"M count", "-2147483648m1 MD1 M1", "fault 6 Mmry", " 2147483647"},
        {"M add", "2147483647m1 1 mi1 M1", "fault 6 Mmry", "-2147483648"},
        {"M loop step", "2147483647m1 0 LM1I_ M1", "fault 6 CntL", "-2147483648"},
        // gJ takes |IntX|.
        {"gJ", "22000 gJ 5", " 5", " 5"},
        {"gJ", "-22000 gJ 5", " 5", " 5"},
        {"gJ", "22001 gJ", vbErr(jx, 8), dllErr(j78, 8)},
        {"gJ", "-2147483648 gJ", vbErr(jx, 14), dllErr(j78, 14)},
        // The palette and colour numbers of the engine's requests, from |IntX|.
        {"gC", "15~ gC 5", " 5", " 5"},
        {"gC", "16~ gC", vbErr(" 16色(0～15) ", 6), dllErr("16色(0～15) ", 6)},
        {"gc", "-16777215 gc 5", " 5", " 5"},
        {"gc", "-16777216 gc", vbErr(" 16M色(0～FFFF) ", 12), dllErr("16M色(0～FFFF) ", 12)},
    });
}

TEST(EngineBoundaries, InsideAGraphSegment) {
    NEEDS_ENGINE();
    // The engine runs a segment from its own buffer, with its own labels and
    // positions counted from the segment's start.
    check({
        {"cell", "gS 5n2050 N2050 gE", " 5", " 5"},
        {"cell", "gS N2051 gE", vbErr(mnx(kN), 8), dllErr(kN, 8)},
        {"label 0", "gS G0 9 :L0 7 gE", " 7", " 7"},
        {"label", "gS G10001 gE", vbErr(" G  範囲外  :LX  0 ≦ X ≦ 10000", 9), dllErr("範囲外   GX  0 ≦ X ≦ 10000", 9)},
        {"brackets", "gS " + std::string(50, '(') + "7" + std::string(50, ')') + " gE", " 7", " 7"},
        {"brackets", "gS " + std::string(51, '(') + " gE", vbErr(" カッコは 50重 まで", 54), dllErr("カッコは 50重 まで", 54)},
    });
}

TEST(EngineBoundaries, CommandsHandedBackWithTheEnginesX) {
    NEEDS_ENGINE();
    const std::string jEr = " J  範囲外   JX  0 ≦ X ≦ 22000";
    const std::string hEr = " X @h  範囲外   -2147483648 ≦ X ≦ 2147483647";
    check({
        {"J cell from X, tie down", "22000.5 JC", " 0", " 0"},
        {"J cell from X, past the tie", "22000.6 JC", vbErr(jEr, 10), vbErr(jEr, 10)},
        {"J cell from X, -0.5 is cell 0", "0.5~ JC", " 0", " 0"},
        {"J cell from X, negative", "0.6~ JC", vbErr(jEr, 7), vbErr(jEr, 7)},
        {"hook", "4294967294/2= @h' E", "7FFFFFFF[H]", "7FFFFFFF[H]"},
        {"hook", "4294967294.8/2= @h'", vbErr(hEr, 19), vbErr(hEr, 19)},
    });
}

TEST(EngineBoundaries, FunctionLimits) {
    NEEDS_ENGINE();
    const char* const big = "±10^+308 < tmp(DLL)";
    check({
        // The interpreter checks |X| itself; the engine rounds first.
        {"A", "4932.5A", vbErr(" 範囲外   X A  |X| ≦ 308", 7), " 0.001", big},
        {"A", "4932.6A", vbErr(" 範囲外   X A  |X| ≦ 308", 7), dllErr("範囲外   10^X  -4931 ≦ X ≦ +4932", 7)},
        {"B", "16380.9B", vbErr(" 範囲外   X B  |X| ≦ 1023", 8), " 0.001", big},
        {"B", "16381B", vbErr(" 範囲外   X B  |X| ≦ 1023", 6), dllErr("範囲外   X B  -16380 ≦ X ≦ +16380", 6)},
        {"factorial", "1754.4! 1", vbErr(" 範囲外   X!   X ≦ 170", 7), " 1"},
    });
}

TEST(EngineBoundaries, LongNumberSizes) {
    NEEDS_ENGINE();
    // Limb counts 1..1500 and operands that end at most at M20050 with all
    // their limbs above M100. The interpreter knows no "V".
    struct Case {
        const char* path;
        std::string program;
        std::string dll;
    };
    const std::vector<Case> cases = {
        {"1500 limbs", "1500m50 20050m41 20050m42 20050m43 V+ M0", " 0"},
        {"1501 limbs", "1501m50 20050m41 20050m42 20050m43 V+", dllErr("V+  0 < M50 ≦ 1500", 37)},
        {"lowest operand", "5m50 105m41 105m42 105m43 V+ M0", " 0"},
        {"operand past M20050", "5m50 20051m41 200m42 200m43 V+", dllErr("範囲外   MX  0 ≦ X ≦ 20050", 30)},
        {"product, lowest result", "5m50 105m51 105m52 100m54 111m53 V* 7", " 7"},
        {"clear to the last cell", "7m20050 20050m75 20050m76 VZ M20050", " 0"},
        {"clear past the last cell", "20050m75 20051m76 VZ", dllErr("範囲外   MX  0 ≦ X ≦ 20050", 20)},
        {"copy to the last cell", "7m105 105m71 105m72 20050m73 VC M20050", " 7"},
        {"copy past the last cell", "105m71 106m72 20050m73 VC", dllErr("範囲外   MX  0 ≦ X ≦ 20050", 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.program);
        EngineRunner vb, dll;
        vb.run(QString::fromStdString(c.program));
        dll.f12(QString::fromStdString(c.program));
        EXPECT_EQ(outcome(vb), vbErr(" V   DLLのとき有効", int(c.program.find('V')) + 1));
        EXPECT_EQ(outcome(dll), c.dll);
    }
}
