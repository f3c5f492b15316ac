// The same programs under F11 and F12 print the same results wherever the
// two are meant to agree; the real library through the real bridge.
#include "bridge/engine_runner.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::Runner;

using Both = morva::test::EngineRunner;
using morva::test::kepPath;

TEST(BothEngines, SameResults) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const char* programs[] = {
        "5",
        "1+2*3=",
        "(1+2)*3=",
        "2r",
        "10/4=",
        "-0.5ac",
        "-0.5acd",
        "0x1 0n1 :L1 100 LX1I_ X1+N1= n1 G1 _ N1",
        "3n5 N5*N5=",
        "7m3 M3",
        "2.5x7 X7",
        "C1 5E :L1 4 R",
        "1e",
        "p",
        "30sd",
        "100la",
        "1,2",
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        Both vb, dll;
        const QStringList a = vb.run(QString::fromUtf8(p));
        const QStringList b = dll.f12(QString::fromUtf8(p));
        EXPECT_FALSE(vb.failed()) << vb.out();
        EXPECT_FALSE(dll.failed()) << dll.out();
        EXPECT_EQ(a, b) << "F11: " << vb.out() << "\nF12: " << dll.out();
    }
}

TEST(BothEngines, LogarithmsOfExactPowersLeaveNoRest) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const char* programs[] = {
        "1000la - 3 =", "0.001la + 3 =", "1E-7la + 7 =", "1E300la - 300 =", "1E-300la + 300 =",
        "8lb - 3 =", "0.125lb + 3 =", "1024lb - 10 =", "1le",
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        Both vb, dll;
        vb.run(QString::fromUtf8(p));
        dll.f12(QString::fromUtf8(p));
        EXPECT_EQ(vb.out(), " 0");
        EXPECT_EQ(dll.out(), " 0");
    }
}

TEST(BothEngines, ProgramHooksTheMainProgramDoesNotServeAreReportedAlike) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    // The engine hands "@" back with the character after it; the interpreter
    // then reports the hook from the "@", not from the character after it
    // (nor halts the run at a "," behind it).
    for (const char* p : {"5@x 7", "5@ ,7", "1 PQ 2", "3@"}) {
        SCOPED_TRACE(p);
        Both vb, dll;
        vb.run(QString::fromUtf8(p));
        dll.f12(QString::fromUtf8(p));
        EXPECT_TRUE(vb.failed());
        EXPECT_TRUE(dll.failed());
        EXPECT_EQ(dll.wb->ErrReport.toStdString(), vb.wb->ErrReport.toStdString());
        EXPECT_EQ(dll.wb->PgON, 0);
    }
}

TEST(BothEngines, InterpreterHaltResumesInTheInterpreterEngineHaltInTheEngine) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    Both r;
    r.f12(QStringLiteral("4,5"), false);
    ASSERT_EQ(r.wb->HLTON, Halt::DllCode);
    r.in.KepStVB_Click();   // F11 on an engine halt continues in the engine
    EXPECT_EQ(r.out(), " 5");
    EXPECT_EQ(r.lbl(Lbl3).rfind("PgEnd (DLL)", 0), 0u) << r.lbl(Lbl3);
}

TEST(BothEngines, EscHaltsAnEngineRunAndF12Resumes) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    Both r;
    bool pressed = false;
    r.host.onYield = [&] {
        if (!pressed && r.wb->PgON == 1) { pressed = true; r.in.EscKeyDown(); }
    };
    r.printed.clear();
    r.host.edit(QStringLiteral("0x1 0n1 :L1 300000 LX1I_ X1+N1= n1 G1 _ N1"));
    r.in.KepStDll_Click();
    ASSERT_EQ(r.wb->HLTON, Halt::DllFrmKey);
    EXPECT_TRUE(r.printed.isEmpty());
    r.host.onYield = nullptr;
    r.in.KepStDll_Click();
    EXPECT_EQ(r.out(), " 45000150000");
}

TEST(BothEngines, DataTextLinesBreakBeforeAShownTextOnlyInTheEngine) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    // The interpreter always starts a line; the engine's hand-back only after
    // a text already shown in the box.
    struct Case { const char* program; const char* before; const char* f11; const char* f12; };
    const Case cases[] = {
        {"5\" 6\"", "", "\r\n5\r\n6", "5\r\n6"},
        {"5\"", "a", "a\r\n5", "a\r\n5"},
        {"-1.5\"", "", "\r\n-1.5", "-1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Both vb, dll;
        vb.wb->rc.DtTxBox = dll.wb->rc.DtTxBox = QString::fromUtf8(c.before);
        vb.run(QString::fromUtf8(c.program));
        dll.f12(QString::fromUtf8(c.program));
        EXPECT_EQ(vb.wb->rc.DtTxBox.toStdString(), c.f11);
        EXPECT_EQ(dll.wb->rc.DtTxBox.toStdString(), c.f12);
        EXPECT_EQ(dll.wb->tx.DtTxAll, dll.wb->rc.DtTxBox);
    }
}
