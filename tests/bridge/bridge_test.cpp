// The main program's side of engine runs, against a scripted stand-in for
// the library: each call returns the next step of a script.
#include "support/runner.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

using namespace morva;
using morva::test::Runner;

namespace {

struct Call {
    int32_t* IntReg; int32_t* EngCtl; int32_t* EngErr; double* GrfCell; double* TmpReg; uint8_t* text;
};
using Step = std::function<int32_t(Call&)>;
std::vector<Step> script;
size_t next = 0;
std::vector<int32_t> entryModes;

int32_t fakeSbDl(int32_t, int32_t* IntReg, int32_t* EngCtl, int32_t*, int32_t* EngErr, int32_t*,
                 int32_t*, int32_t*, int32_t*, double*, double* GrfCell, double* TmpReg, uint8_t* text) {
    entryModes.push_back(EngCtl[150]);
    EngCtl[150] = 0;
    Call c{IntReg, EngCtl, EngErr, GrfCell, TmpReg, text};
    if (next >= script.size()) return 99;
    return script[next++](c);
}

struct Bridge : Runner {
    explicit Bridge(std::vector<Step> s) {
        script = std::move(s);
        next = 0;
        entryModes.clear();
        wb->en.entryOverride = fakeSbDl;
    }
    void f12(const char* program) {
        printed.clear();
        host.edit(QString::fromUtf8(program));
        host.clearTfxChanged();
        in.KepStDll_Click();
    }
};

Step at(int32_t pos, int32_t code, double x = 0) {
    return [=](Call& c) { c.EngCtl[152] = pos; c.TmpReg[0] = x; return code; };
}

Step error(int32_t code, int32_t pos, std::vector<int32_t> cells = {}) {
    return [=](Call& c) {
        c.EngErr[0] = code;
        c.EngErr[1] = pos;
        for (size_t i = 0; i < cells.size(); ++i) c.EngErr[3 + i] = cells[i];
        return 900;
    };
}

} // namespace

TEST(EngineBridge, NewRunTransfersTheTextAndEndsAtTheEndRequest) {
    std::vector<uint8_t> seen;
    Bridge b({[&](Call& c) {
        seen.assign(c.text, c.text + 8);
        EXPECT_EQ(c.EngCtl[102], 3);
        EXPECT_EQ(c.IntReg[8], 500);
        EXPECT_EQ(c.TmpReg[0], 0.001);
        c.TmpReg[0] = 42;
        c.EngCtl[152] = 3;
        return 99;
    }});
    b.f12("1あ;\xe3\x81\x82");
    EXPECT_EQ(entryModes, std::vector<int32_t>{10});
    // Characters above the 8-bit range arrive as 0x7F; the buffer is zero-padded.
    EXPECT_EQ(seen, (std::vector<uint8_t>{'1', 0x7F, ';', 0x7F, 0, 0, 0, 0}));
    EXPECT_EQ(b.out(), " 42");
    EXPECT_EQ(b.lbl(Lbl3).rfind("PgEnd (DLL)  ", 0), 0u) << b.lbl(Lbl3);
    EXPECT_EQ(b.wb->PgON, 0);
    EXPECT_EQ(b.host.caret(), 4);
}

TEST(EngineBridge, DisplayRequestsAndQuotaReturns) {
    Bridge b({at(0, 10, 1.5), at(1, 7, 2.5), at(2, 6, 3.5), at(3, 10), at(4, 91)});
    b.wb->IntReg[0] = 9;
    b.f12("12345");
    EXPECT_EQ(b.out(), " 2.5");
    EXPECT_EQ(b.lbl(Lbl3).rfind("E (DLL)  ", 0), 0u) << b.lbl(Lbl3);
    EXPECT_EQ(entryModes.size(), 5u);
}

TEST(EngineBridge, RangeFlagsShowInLbl4) {
    Bridge b({[](Call& c) { c.EngErr[9] = 9; return 10; }});
    b.f12("1");
    EXPECT_EQ(b.lbl(Lbl4), "±10^+308 < tmp(DLL)");
    Bridge t({[](Call& c) { c.EngErr[9] = 8; return 10; }});
    t.f12("1");
    EXPECT_EQ(t.lbl(Lbl4), "tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0");
}

TEST(EngineBridge, ErrorMessages) {
    struct Case { Step step; const char* program; const char* report; };
    const std::vector<Case> cases = {
        {error(1, 2, {'a', 'x'}), "ax", "エラー    a_   x [78]\r\nErPt=2  [DLL]"},
        {error(1000, 1, {'k'}), "k", "エラー    k [6B]   コードでない\r\nErPt=1  [DLL]"},
        {error(1000, 1, {'\t'}), "\t", "エラー    \t [09]   コードでない\r\nErPt=1  [DLL]"},
        {error(1000, 3, {0x7F}), "12あ", "エラー    あ [3042] (82A0)   コードでない\r\nErPt=3  [DLL]"},
        {error(0, 4), "1/0=", "エラー    ÷0\r\nErPt=4  [DLL]"},
        {error(53, 5), "1755!", "エラー    範囲外   X!  X ≦ 1754\r\nErPt=5  [DLL]"},
        {error(21, 51), "(", "エラー    カッコは 50重 まで\r\nErPt=51  [DLL]"},
        {[](Call& c) { c.EngErr[0] = 7; c.EngErr[2] = 3; c.EngErr[3] = 'G'; return 900; }, "G5",
         "エラー    ジャンプ先( :L_ )がない\r\nErPt=3  [DLL]"},
        {error(3, 1, {'V', 0, 'C', 0, 0}), "VC", "エラー    VC__    [0]\r\nErPt=1  [DLL]"},
        {error(999, 1, {'q'}), "q", "エラー    q_\r\nErPt=1  [DLL]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Bridge b({c.step});
        b.f12(c.program);
        EXPECT_TRUE(b.failed());
        EXPECT_EQ(b.wb->ErrReport.toStdString(), c.report);
        EXPECT_EQ(b.wb->TxtM[0], b.wb->ErrReport);
    }
}

TEST(EngineBridge, ColourRequestsAndRefusals) {
    Bridge b({[](Call& c) { c.IntReg[0] = -3; return 4; }, at(0, 99)});
    b.f12("gC");
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(b.wb->GrfCell[0], double(0x808000));
    Bridge r({[](Call& c) { c.IntReg[0] = 16; c.EngCtl[152] = 1; return 4; }});
    r.f12("gC");
    EXPECT_EQ(r.wb->ErrReport.toStdString(), "エラー    16色(0～15) \r\nErPt=2  [DLL]");
    Bridge m({[](Call& c) { c.IntReg[0] = 16777216; return 0; }});
    m.f12("gc");
    EXPECT_TRUE(m.failed());
}

TEST(EngineBridge, CodeHaltResumesInTheEngineAfterF11) {
    Bridge b({at(1, 501, 7), at(2, 99)});
    b.f12("1,2");
    EXPECT_EQ(b.wb->HLTON, Halt::DllCode);
    EXPECT_EQ(b.wb->EngCtl[190], 81);
    EXPECT_EQ(b.lbl(Lbl2), "0  7  再開 ⇒ F11, F12");
    EXPECT_EQ(b.lbl(Lbl3).rfind("HLT 2  ", 0), 0u) << b.lbl(Lbl3);
    b.in.KepStVB_Click();   // the halt reason chooses the engine
    EXPECT_EQ(entryModes, (std::vector<int32_t>{10, 9}));
    EXPECT_EQ(b.wb->PgON, 0);
    EXPECT_EQ(b.out(), " 0");
}

TEST(EngineBridge, EscHaltsAtTheNextReturn) {
    Bridge b({at(0, 10), at(1, 10), at(2, 99)});
    b.host.onYield = [&] { b.in.EscKeyDown(); b.host.onYield = nullptr; };
    b.f12("123");
    EXPECT_EQ(b.wb->HLTON, Halt::DllFrmKey);
    EXPECT_EQ(b.wb->PgON, 1);
    b.in.KepStDll_Click();
    EXPECT_EQ(b.wb->PgON, 0);
}

TEST(EngineBridge, HandedBackCommandRunsInTheInterpreter) {
    // The engine hands back "k" at offset 1: the interpreter reports it as its own.
    Bridge b({[](Call& c) { c.EngCtl[152] = 1; c.EngCtl[170] = 'k'; return 9; }});
    b.f12("1k");
    EXPECT_TRUE(b.failed());
    EXPECT_EQ(b.wb->ErrReport.toStdString(), " k [006B] (6B)   コードでない\r\nErPt=2  [EXE]");
}

namespace {

// Hands back "_" at offset 0 `handBacks` times, then ends the text; notes
// how deep in the stack each call arrives.
long handBacks = 0, calls = 0;
uintptr_t lowest = 0, highest = 0;

int32_t handingBack(int32_t, int32_t*, int32_t* EngCtl, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                    int32_t*, double*, double*, double*, uint8_t*) {
    const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    lowest = calls == 0 ? frame : std::min(lowest, frame);
    highest = calls == 0 ? frame : std::max(highest, frame);
    EngCtl[150] = 0;
    EngCtl[152] = 0;
    if (calls++ < handBacks) {
        EngCtl[170] = '_';
        return 9;
    }
    return 99;
}

} // namespace

TEST(EngineBridge, HandBacksReturnToTheSameLoop) {
    // Every hand-back is served and the engine called again from the same
    // loop: the stack does not grow with the number of hand-backs (200000
    // nested loops would overflow it).
    handBacks = 200000;
    calls = 0;
    Runner r;
    r.wb->en.entryOverride = handingBack;
    r.host.edit(QStringLiteral("_"));
    r.in.KepStDll_Click();
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(calls, handBacks + 1);
    EXPECT_EQ(highest - lowest, 0u);
    EXPECT_NE(r.lbl(Lbl3).find("VB200000"), std::string::npos) << r.lbl(Lbl3);
}

namespace {

// Returns at the step quota `quotaReturns` times, each call taking at least
// a millisecond, then ends the text.
long quotaReturns = 0;

int32_t slowQuota(int32_t, int32_t*, int32_t* EngCtl, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                  int32_t*, double*, double*, double*, uint8_t*) {
    EngCtl[150] = 0;
    EngCtl[152] = 0;
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(1)) {
    }
    return quotaReturns-- > 0 ? 10 : 99;
}

} // namespace

TEST(EngineBridge, QuotaReturnsYieldAboutEveryTenMilliseconds) {
    // Esc must be served while the engine returns at its quota, but not on
    // every return: a quota of 1 would turn the run into event processing.
    quotaReturns = 150;
    Runner r;
    r.wb->en.entryOverride = slowQuota;
    int yields = 0;
    r.host.onYield = [&] { ++yields; };
    r.host.edit(QStringLiteral("1"));
    const auto t0 = std::chrono::steady_clock::now();
    r.in.KepStDll_Click();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_GE(ms, 150.0);
    // Ten milliseconds apart, counted on a clock of a few milliseconds' grain.
    EXPECT_GE(yields, 4) << ms << " ms";
    EXPECT_LE(yields, 3 + int(ms / 10)) << ms << " ms";
}
