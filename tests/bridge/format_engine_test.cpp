// The engine hands "@" and "PJ" back; the interpreter serves them where the
// engine stopped and the engine goes on after them.
#include "bridge/engine_runner.h"
#include "lang/records.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::EngineRunner;
using morva::test::kepPath;

namespace {
QString q(const char* utf8) { return QString::fromUtf8(utf8); }
} // namespace

TEST(EngineHandBack, FormatCommandsPrintAsInTheInterpreter) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const char* programs[] = {
        "-1 @h' 255.9 @h' 5 @b' E",
        "12.5 @d' 12.5 @t' -0.5 @d' E",
        "65 @A' 177 @A' 12354 @U' 300 @A' 129 @A' 55296 @U' E",
        "65 @A' 2+3=",   // the engine goes on after the "'"
        "5 j[Hi] 5 PJ 3",
        "gS 65 @A' gE 5",   // served inside a graph segment
    };
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        EngineRunner vb, dll;
        const QStringList a = vb.run(q(p));
        const QStringList b = dll.f12(q(p));
        EXPECT_FALSE(vb.failed()) << vb.out();
        EXPECT_FALSE(dll.failed()) << dll.out();
        EXPECT_EQ(a, b) << "F11: " << vb.out() << "\nF12: " << dll.out();
    }
}

TEST(EngineHandBack, EngineOnlyValues) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    EngineRunner r;
    r.f12(q("7 @S' @D E"));
    ASSERT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.printed, (QStringList{q(" 1"), q("KEP.DLL_Version 1.4022[4242]")}));
    r.f12(q("7 @S 1 + @S = E"));
    EXPECT_EQ(r.X(), 2);

    // The data text form, and the program bytes the engine ran.
    EngineRunner d;
    d.f12(q("65 @A\" 12354 @U\" 1 P1*T E"));
    ASSERT_FALSE(d.failed()) << d.out();
    EXPECT_EQ(records::dataWhole(*d.wb), q("Aあ"));
    EXPECT_EQ(d.printed.value(0), q(" T1 35"));   // "5", the second byte
}

TEST(EngineHandBack, Reports) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    EngineRunner r;
    r.f12(q("5 @h 3"));
    ASSERT_TRUE(r.failed());
    EXPECT_TRUE(r.wb->TxtM[0].contains(q("@h_"))) << r.wb->TxtM[0].toStdString();
    r.f12(q("22001 PJ"));
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.proc(), "PrntJ");
}
