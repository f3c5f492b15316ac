// The format commands "@" and the angle and time texts they share with the
// print and record commands.
#include "base/angle_text.h"
#include "lang/records.h"
#include "rec_support.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

// An empty list of lines is a real expectation: the whole printed list is compared, so such a
// program must print nothing at all.
struct PrintCase {
    const char* program;
    std::vector<const char*> lines;   // printed, in order
};

// Each case gets its own RecRunner, so no registers or texts carry over. The ASSERT returns from
// this helper at the first program that fails, and the rest of the table is then not run. A mere
// text mismatch lets the loop go on.
void expectPrinted(const std::vector<PrintCase>& cases) {
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        const QStringList out = r.run(q(c.program));
        ASSERT_FALSE(r.failed()) << r.report();
        QStringList want;
        for (const char* l : c.lines) want << q(l);
        EXPECT_EQ(out, want);
    }
}

} // namespace

// Hex and binary cut the fraction towards zero: 255.9 gives FF, and -0.9 gives 0, where rounding
// down would give FFFFFFFF. In -0.5 the sign must survive although the degree part is 0. A code
// outside the range prints the range text and the run goes on, so these cases still count as not
// failed.
TEST(Format, PrintedTexts) {
    expectPrinted({
        {"-1 @h' 255.9 @h' 5 @b' E", {"FFFFFFFF[H]", "FF[H]", "0101[b]"}},
        {"0 @h' -2147483648 @h' 2147483647 @h' -0.9 @h' E", {"0[H]", "80000000[H]", "7FFFFFFF[H]", "0[H]"}},
        {"12.5 @d' 12.5 @t' E", {"   12゜30′ 0.00000000″", "   12h 30m  0.00000000s"}},
        {"-0.5 @d' -12.25 @t' E", {"   -0゜30′ 0.00000000″", "  -12h 15m  0.00000000s"}},
        {"65 @A' 177 @A' 12354 @U' E", {"A", "ｱ", "あ"}},
        {"300 @A' 31 @A' 65536 @U' 31 @U' E",
         {"範囲外  20≦X≦FF [H]", "範囲外  20≦X≦FF [H]", "範囲外  0020≦X≦FFFF [H]", "範囲外  0020≦X≦FFFF [H]"}},
        // Lead bytes and unassigned bytes are no characters; nor is half of
        // a surrogate pair.
        {"129 @A' 128 @A' 160 @A' 224 @A' 253 @A' 255 @A' E", {"?", "?", "?", "?", "?", "?"}},
        {"55296 @U' 57343 @U' 56320 @U' E", {"?", "?", "?"}},
        // "@D" prints only in an engine run.
        {"@D 5 E", {}},
    });
}

// The degree part is right-aligned in five columns and a longer number widens the field, as 123456
// shows. The sign takes one of these columns.
TEST(Format, AngleAndTimeTextsCarryAndRange) {
    struct Case {
        double v;
        const char* angle;
    };
    const Case cases[] = {
        {0, "    0゜ 0′ 0.00000000″"},
        {1.5, "    1゜30′ 0.00000000″"},
        {-1.5, "   -1゜30′ 0.00000000″"},
        // 59′59.999999999″ rounds up into the next degree.
        {1 + 59.0 / 60 + 59.9999999999 / 3600, "    2゜ 0′ 0.00000000″"},
        {-(1 + 59.0 / 60 + 59.9999999999 / 3600), "   -2゜ 0′ 0.00000000″"},
        {123456, "123456゜ 0′ 0.00000000″"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        const SexagesimalText a = angleText(c.v);
        EXPECT_EQ(a.text, q(c.angle));
        EXPECT_FALSE(a.outOfRange);
    }
    // Beyond the limit the text keeps its unit marks but loses all numbers, and the flag is set
    // for either sign.
    EXPECT_EQ(angleText(1e51).text, q("゜′″"));
    EXPECT_TRUE(angleText(-1e51).outOfRange);
    EXPECT_EQ(timeText(1e51).text, q("h m s"));
    EXPECT_TRUE(timeText(1e51).outOfRange);

    // The same limit reached through the command does not stop the run: the bare marks are printed
    // and the limit goes to Lbl2.
    RecRunner r;
    r.run(q("1E60 @d' 5"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed.value(0), q("゜′″"));
    EXPECT_EQ(r.lbl(Lbl2), "範囲外  |x| ≦ 10^50");
}

// The registers hold the leading digits, the next nine digits and the exponent. 358979 has only
// six digits, so it must be padded to 000358979 before it is joined, or the digits would shift.
TEST(Format, LongNumberOfTheSplitParts) {
    RecRunner r;
    r.wb->IntReg[2] = 314159265;
    r.wb->IntReg[3] = 358979;
    r.wb->IntReg[4] = 5;
    r.run(q("@' @` E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed, QStringList{q(" 3.14159265000358979E5")});
    EXPECT_EQ(r.lbl(Lbl2), " 3.14159265000358979E5");

    // Only the sign of the first register shows in the digits: -12 contributes 000000012. Into the
    // data text the number goes after a line break and without the blank that stands for a plus
    // sign above.
    RecRunner s;
    s.wb->IntReg[2] = -7;
    s.wb->IntReg[3] = -12;
    s.wb->IntReg[4] = -3;
    s.run(q("@\" E"));
    ASSERT_FALSE(s.failed()) << s.report();
    EXPECT_EQ(records::dataWhole(*s.wb), q("\r\n-7.00000000000000012E-3"));
}

// Both commands push: the 7 moves to Y and the state lands in X.
TEST(Format, StatesIntoX) {
    RecRunner r;
    r.run(q("7 @S E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.X(), 0);
    EXPECT_EQ(r.Y(), 7);
    r.wb->set.WndSt = 3;
    r.run(q("7 @W E"));
    EXPECT_EQ(r.X(), 3);
    EXPECT_EQ(r.Y(), 7);
}

// Single characters are appended directly to what the data text holds, without the line break that
// the long number puts first.
TEST(Format, IntoTheDataText) {
    RecRunner r;
    r.rc().DtTxBox = q("ab");
    r.run(q("65 @A\" 12354 @U\" E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(records::dataWhole(*r.wb), q("abAあ"));
}

TEST(Format, Reports) {
    struct Case {
        const char* program;
        const char* message;   // the start of the report's message line
        const char* proc;
    };
    // A program that ends right after "@" is reported under another procedure name than an unknown
    // letter. 1E10 and -3E9 do not fit 32 bits; unlike a character code out of range, they stop
    // the run.
    const Case cases[] = {
        {"5 @", "@_", "FXPG"},
        {"5 @x", "@_", "VBTr1"},
        {"5 @h E", "@h_", "VBTr1"},
        {"5 @AE", "@A_", "VBTr1"},
        {"1E10 @h'", "X @h", "VBTr1"},
        {"-3E9 @b'", "X @b", "ABinTr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(q(c.program));
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report().substr(0, std::string(c.message).size()), c.message) << r.report();
        EXPECT_EQ(r.proc(), c.proc);
    }
}
