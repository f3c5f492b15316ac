// The engine's own cases through the real library and the real bridge, as
// F12 runs them.
#include "bridge/engine_runner.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

using namespace morva;
using morva::test::Runner;

using morva::test::kepPath;

namespace {

struct F12 : morva::test::EngineRunner {
    std::string run12(const char* program) {
        f12(QString::fromUtf8(program), false);
        return out();
    }
    long double extSlot(int k) const {
        long double v = 0;
        std::memcpy(&v, reinterpret_cast<const char*>(wb->ExtWk.data()) + 10 * k, 10);
        return v;
    }
};

} // namespace

TEST(RealEngine, ExtendedPrecisionCases) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    {
        F12 r;
        EXPECT_EQ(r.run12("0.5n1 0.5^N1"), " 0.707106781186548");
        const long double want = std::sqrt(0.5L);
        const long double got = r.extSlot(0);
        EXPECT_LE(std::fabs(got - want), std::nextafter(want, 1.0L) - want) << double(got);
    }
    {
        F12 r;
        r.run12("1754!");
        EXPECT_FALSE(r.failed());
        EXPECT_EQ(r.lbl(Lbl4), "±10^+308 < tmp(DLL)");
        EXPECT_NEAR(double(r.extSlot(0) / 1e4930L), 1.98, 0.01);
        EXPECT_TRUE(std::isfinite(r.X()));
    }
    {
        F12 r;
        EXPECT_EQ(r.run12("400A *400~A="), " 1");   // 10^400 lives on in the engine
    }
}

TEST(RealEngine, Reports) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    struct Case { const char* program; const char* report; };
    const std::vector<Case> cases = {
        {"1755!", "エラー    範囲外   X!  X ≦ 1754\r\nErPt=5  [DLL]"},
        {"1/0=", "エラー    ÷0\r\nErPt=4  [DLL]"},
        {"k", "エラー    k [6B]   コードでない\r\nErPt=1  [DLL]"},
        {"12あ", "エラー    あ [3042] (82A0)   コードでない\r\nErPt=3  [DLL]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        F12 r;
        r.run12(c.program);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.wb->ErrReport.toStdString(), c.report);
    }
    F12 deep;
    deep.run12((std::string(51, '(') + "1").c_str());
    EXPECT_EQ(deep.wb->ErrReport.toStdString(), "エラー    カッコは 50重 まで\r\nErPt=51  [DLL]");
}

TEST(RealEngine, LongDivisionAndJapaneseComments) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    F12 r;
    r.run12("1m50 200m55 201m56 202m57 100m200 7m201 V/ M202");
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.wb->MMmry[202], 14);
    // A comment whose characters have a CR or LF as their low byte stays a comment.
    F12 c;
    EXPECT_EQ(c.run12("1 ;不可 G9\r\n2"), " 2");
}

TEST(RealEngine, LoopsOfHandedBackCommands) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    // Each pass hands "J`" back to the interpreter: 100000 hand-backs in a
    // counted loop end with the count, as under F11.
    {
        F12 r;
        EXPECT_EQ(r.run12("0x1 :L1 100000 LX1I_ 0 J` G1 _ X1"), " 100000");
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.wb->PgON, 0);
    }
    // An endless loop of hand-backs runs until Esc halts it.
    {
        F12 r;
        long shown = 0;
        r.host.onYield = [&] {
            if (++shown == 150000) r.in.EscKeyDown();
        };
        r.run12(":L1 0 J` G1");
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_GE(shown, 150000);
        EXPECT_EQ(r.wb->PgON, 1);
        EXPECT_EQ(r.wb->HLTON, Halt::DllFrmKey);
    }
}

TEST(RealEngine, EscDuringLongDivisionsIsServedAfterTheCurrentOne) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    // Four 1500-limb divisions are 8 steps, far below the step quota of 500;
    // the engine still returns after the first, and Esc halts the run there.
    F12 r;
    ASSERT_EQ(r.wb->set.OtCnt, 500);
    auto& M = r.wb->MMmry;
    for (int i = 0; i < 1500; ++i) {
        M[size_t(6501 + i)] = (i * 7919 + 13) % 100000000;   // the dividend, copied in by VC
        M[size_t(2501 + i)] = i < 700 ? 0 : (i * 104729 + 7) % 100000000;
    }
    M[55] = 2000;
    M[56] = 4000;
    M[57] = 6000;
    M[71] = 6501;
    M[72] = 8000;
    M[73] = 501;
    int yields = 0;
    r.host.onYield = [&] {
        if (++yields == 1) r.in.EscKeyDown();
    };
    const std::string program = "1500m50 VCV/VCV/VCV/VCV/";
    r.run12(program.c_str());
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.wb->HLTON, Halt::DllFrmKey);
    EXPECT_EQ(r.wb->PgON, 1);
    EXPECT_EQ(r.wb->EngCtl[152], int32_t(program.find('/')));   // after the first "V/"
}
