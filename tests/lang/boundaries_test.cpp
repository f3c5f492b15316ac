// Every range check just inside and just outside its bound, through each
// route the interpreter has to it: the inline short forms (a letter and a
// few digits, a plain digit run) and the general ones (modifiers,
// indirection, long digit runs, fractions and exponents that go through the
// full number scanner, values taken from memories).
#include "support/runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace morva;
using morva::test::Runner;

namespace {

const char* const kNEr = " MNX  範囲外   NX  0 ≦ X ≦ 2050";
const char* const kMEr = " MNX  範囲外   MX  0 ≦ X ≦ 20050";
const char* const kXEr = " MNX  範囲外   XN  0 ≦ N ≦ 1050";
const char* const kExp = " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308";
// Unlike the texts above, this one lacks the command's name; the tests put it in front, as in " #
// " or " X @h  ".
const char* const kInt = "範囲外   -2147483648 ≦ X ≦ 2147483647";

// One case: what the run prints (a report's two lines joined by "\n"), and
// for a report its kind; a caught fault is named by its number and procedure.
struct Row {
    // Serves as a label in the failure trace and is not part of the program that runs.
    const char* path;
    std::string program;
    std::string printed;
    const char* kind = nullptr;   // nullptr: the run ends without a report
    // Non-zero makes check() compare the error number and procedure instead of the printed text.
    int fault = 0;
    const char* proc = nullptr;
};

// The position counts characters from 1 up to the last one read: "nI2051" is refused after its
// sixth character, so pos is 6.
std::string report(const std::string& first, int pos) {
    return first + "\nErPt=" + std::to_string(pos) + "  [EXE]";
}

Row ok(const char* path, std::string program, std::string printed) {
    return {path, std::move(program), std::move(printed)};
}
Row bad(const char* path, std::string program, const std::string& first, int pos, const char* kind) {
    return {path, std::move(program), report(first, pos), kind};
}
// The printed text stays empty because check() does not compare it for a fault. proc must be
// given, since check() reads it whenever fault is non-zero.
Row fault(const char* path, std::string program, int number, const char* proc) {
    return {path, std::move(program), "", "OnEr", number, proc};
}

// Every row gets a fresh Runner, so a memory cell or IntX set by one program can't help the next
// one pass. Rows of all three sorts may be mixed in one table.
void check(const std::vector<Row>& rows) {
    for (const Row& c : rows) {
        // Cut to 60 characters because some programs are digit runs of over a thousand.
        SCOPED_TRACE(std::string(c.path) + ": " + c.program.substr(0, 60));
        Runner r;
        r.run(QString::fromStdString(c.program));
        // A null kind has to leave the loop body here, as the comparison with ErrKind further down
        // would read through the null pointer.
        if (!c.kind) {
            EXPECT_FALSE(r.failed()) << r.out();
            EXPECT_EQ(r.out(), c.printed);
            continue;
        }
        EXPECT_TRUE(r.failed()) << r.out();
        EXPECT_EQ(r.wb->ErrKind.toStdString(), c.kind);
        if (c.fault) {
            EXPECT_EQ(r.wb->ErrNumber, c.fault) << r.out();
            EXPECT_EQ(r.proc(), c.proc);
        } else {
            EXPECT_EQ(r.out(), c.printed);
        }
    }
}

} // namespace

TEST(Boundaries, MemoryCellsThroughTheGeneralForms) {
    check({
        // Modifiers take the general path; the plain forms are guarded in
        // memory_test.
        ok("modifier I", "nI2050 N2050", " 1"),
        bad("modifier I", "nI2051", kNEr, 6, "NEr"),
        ok("modifier I, recall letter", "NI2050 N2050", " 1"),
        bad("modifier I, recall letter", "NI2051", kNEr, 6, "NEr"),
        ok("modifier i", "5 ni2050 N2050", " 5"),
        bad("modifier i, lifting", "5 Xi1051", kXEr, 8, "XEr"),
        ok("modifier D", "mD20050 M20050", "-1"),
        bad("modifier D", "mD20051", kMEr, 7, "MEr"),
        ok("exchange", "3xC1050 X1050", " 3"),
        bad("exchange", "xC1051", kXEr, 6, "XEr"),
        ok("exchange M", "5 mC20050 M20050", " 5"),
        bad("exchange M", "5 mC20051", kMEr, 9, "MEr"),
        // The indirection cell at its own limit.
        ok("indirection cell X", "NX1050", " 0"),
        bad("indirection cell X", "NX1051", kXEr, 6, "XEr"),
        ok("indirection cell N", "MN2050", " 0"),
        bad("indirection cell N", "MN2051", kNEr, 6, "NEr"),
        ok("indirection cell M", "XM20050", " 0"),
        bad("indirection cell M", "XM20051", kMEr, 7, "MEr"),
        // The cell reached through another: M as it stands, N and X rounded
        // with ties to even.
        ok("through M", "20050m1 4mM1 MM1", " 4"),
        bad("through M", "20051m1 MM1", kMEr, 11, "MEr"),
        ok("through X", "1050x3 9xX3 XX3", " 9"),
        bad("through X", "1051x3 XX3", kXEr, 10, "XEr"),
        ok("through N, tie down", "1050.5n1 5xN1 XN1", " 5"),
        bad("through N, past the tie", "1050.51n1 XN1", kXEr, 13, "XEr"),
        ok("through N, -0.5 is cell 0", "-0.5n1 7xN1 X0", " 7"),
        fault("through N, negative", "-0.51n1 XN1", 9, "Mmry"),
        // Cell numbers the inline scan leaves to the number scanner: more
        // than nine digits, an exponent (integer mode takes one).
        ok("ten digits", "5n2050 N00000002050", " 5"),
        bad("ten digits", "N00000002051", kNEr, 12, "NEr"),
        ok("exponent", "5n2050 N205E1", " 5"),
        bad("exponent", "N2051E0", kNEr, 7, "NEr"),
        ok("exponent, tie down", "5n2050 N20505E-1", " 5"),
        bad("exponent, past the tie", "N20506E-1", kNEr, 9, "NEr"),
        bad("exponent at the Double limit", "N1E308", kNEr, 6, "NEr"),
        bad("exponent beyond the Double limit", "N1E309", kExp, 6, "tmpMVBEr"),
        ok("ten digits, M", "5m20050 M00000020050", " 5"),
        bad("ten digits, M", "M00000020051", kMEr, 12, "MEr"),
        ok("ten digits, X", "5x1050 X00000001050", " 5"),
        bad("ten digits, X", "X00000001051", kXEr, 12, "XEr"),
    });
}

TEST(Boundaries, LabelNumbersThroughEveryForm) {
    // Covers the rows that jump with "G"; the call's report starts with " C " and is therefore
    // written out in its own row.
    const char* const lEr = " G  範囲外  :LX  0 ≦ X ≦ 10000";
    // A label number is rounded with ties to even before it is checked, so 10000.5 finds label
    // 10000 and 10000.6 becomes 10001 and is refused. "~" changes the sign: 0.5~ gives -0.5 and
    // label 0, but 0.6~ rounds to -1 and ends in fault 9.
    check({
        ok("short", "G0 9 :L0 7", " 7"),
        ok("ten digits", "G0000000000 9 :L0 7", " 7"),
        ok("fraction, tie down", "G0.5 9 :L0 7", " 7"),
        ok("fraction, tie down", "G10000.5 9 :L10000 7", " 7"),
        bad("fraction, past the tie", "G10000.6", lEr, 8, "LEr"),
        bad("fraction, call", "C10000.6", " C  範囲外  :LX  0 ≦ X ≦ 10000", 8, "LEr"),
        ok("exponent", "G1E4 9 :L10000 7", " 7"),
        ok("label written with leading zeros", "G10000 9 :L0000010000 7", " 7"),
        ok("through M", "10000m1 GM1 9 :L10000 7", " 7"),
        bad("through M", "10001m1 GM1", lEr, 11, "LEr"),
        ok("through N, tie down", "10000.5n1 GN1 9 :L10000 7", " 7"),
        bad("through N, past the tie", "10000.6n1 GN1", lEr, 13, "LEr"),
        ok("through X, -0.5 is label 0", "0.5~x1 GX1 9 :L0 7", " 7"),
        fault("through X, negative", "0.6~x1 GX1", 9, "Cnt1"),
        ok("call to label 0", "C0 ' E :L0 7 R", " 7"),
        ok("call, fraction", "C10000.5 ' E :L10000 7 R", " 7"),
    });
}

TEST(Boundaries, LiteralsAtTheDoubleLimits) {
    // The written exponent decides, with the two mantissa bounds at +-308.
    check({
        ok("mantissa at the bound", "1.79E308", " 1.79E+308"),
        bad("mantissa past the bound", "1.791E308", kExp, 9, "tmpMVBEr"),
        bad("the largest Double", "1.7976931348623157E308", kExp, 22, "tmpMVBEr"),
        ok("the largest Double, exponent 307", "17.976931348623157E307", " 1.79769313486232E+308"),
        fault("past the largest Double, exponent 307", "18E307", 6, "FXPG"),
        bad("exponent 308", "2E308", kExp, 5, "tmpMVBEr"),
        ok("negative at the bound", "-1.79E308", "-1.79E+308"),
        bad("negative past the bound", "-1.8E308", kExp, 8, "tmpMVBEr"),
        ok("smallest mantissa at -308", "2.23E-308", " 2.23E-308"),
        bad("below it", "2.22E-308", kExp, 9, "tmpMVBEr"),
        ok("negative", "-2.23E-308", "-2.23E-308"),
        bad("negative", "-2.22E-308", kExp, 10, "tmpMVBEr"),
        bad("zero-padded exponent", "1E-0308", kExp, 7, "tmpMVBEr"),
        bad("the smallest denormal", "4.9E-324", kExp, 8, "tmpMVBEr"),
        bad("below every Double", "1E-400", kExp, 6, "tmpMVBEr"),
        ok("the smallest denormal, exponent -307", "0.000000000000000049E-307", " 4.94065645841247E-324"),
        ok("fraction command", ".5E308", " 5E+307"),
        bad("fraction command", ".179E309", kExp, 8, "tmpMVBEr"),
        // Hexadecimal and binary runs grow in a Double until it overflows.
        fault("hexadecimal past the Double range", std::string("h") + std::string(256, 'F'), 6, "FXPG"),
        fault("binary past the Double range", std::string("b1") + std::string(1024, '0'), 6, "FXPG"),
    });
    Runner r;
    r.run(QString::fromStdString("h" + std::string(255, 'F')));
    EXPECT_FALSE(r.failed()) << r.out();
    // 255 F digits are 16^255 - 1, or 2^1020 - 1. A Double has 53 bits of mantissa, so the value
    // rounds up to exactly 2^1020.
    EXPECT_EQ(r.X(), std::ldexp(1.0, 1020));
    r.run(QString::fromStdString("b1" + std::string(1023, '0')));
    EXPECT_FALSE(r.failed()) << r.out();
    // One zero fewer than the faulting row above: 2^1023 is the largest power of two a Double
    // holds.
    EXPECT_EQ(r.X(), std::ldexp(1.0, 1023));
}

TEST(Boundaries, IntegerMirrorAtTheEdgesOf32Bits) {
    // IntX is 7 before each case; a case that leaves it keeps the 7 (or the
    // divisor 2 of a quotient).
    struct Case {
        const char* path;
        std::string program;
        double x;
        int32_t intX;
    };
    // 31 ones are 2147483647, the largest 32-bit value; a 1 followed by 31 zeros is 2^31, which
    // sets just the sign bit.
    const std::string ones31(31, '1'), zeros31(31, '0');
    // The lowest 32-bit value is spelled -2147483647 - 1 because the minus is an operator applied
    // to a positive literal, and 2147483648 does not fit an int. "=" checks the range before it
    // rounds: 4294967294.8/2 is 2147483647.4, which is outside although it would round to the
    // limit, so IntX keeps the divisor 2. "I" cuts the fraction first, so 2147483647.5 is accepted
    // as 2147483647.
    const std::vector<Case> cases = {
        {"short literal", "2147483647", 2147483647.0, 2147483647},
        {"short literal", "2147483648", 2147483648.0, 7},
        {"negative literal", "-2147483648", -2147483648.0, -2147483647 - 1},
        {"negative literal", "-2147483649", -2147483649.0, 7},
        {"decimal literal, truncated", "2147483647.9", 2147483647.9, 2147483647},
        {"decimal literal, truncated", "2147483648.5", 2147483648.5, 7},
        {"negative decimal, truncated", "-2147483648.9", -2147483648.9, -2147483647 - 1},
        {"negative decimal, truncated", "-2147483649.5", -2147483649.5, 7},
        {"exponent", "21474836470E-1", 2147483647.0, 2147483647},
        {"exponent", "21474836480E-1", 2147483648.0, 7},
        {"hexadecimal", "h7FFFFFFF", 2147483647.0, 2147483647},
        {"hexadecimal, two's complement", "h80000000", 2147483648.0, -2147483647 - 1},
        {"hexadecimal beyond 2^32", "h100000001", 4294967297.0, 7},
        {"binary", "b" + ones31, 2147483647.0, 2147483647},
        {"binary, two's complement", "b1" + zeros31, 2147483648.0, -2147483647 - 1},
        {"binary, 2^32", "b1" + zeros31 + "0", 4294967296.0, 0},
        {"binary beyond 2^32", "b1" + zeros31 + "1", 4294967297.0, 7},
        // "=" and ">" take X itself within 32 bits, then round it (ties to even).
        {"equals", "4294967293/2=", 2147483646.5, 2147483646},
        {"equals", "4294967294/2=", 2147483647.0, 2147483647},
        {"equals", "4294967294.8/2=", 2147483647.4, 2},
        {"equals", "4294967295/2=", 2147483647.5, 2},
        {"equals", "-4294967295/2=", -2147483647.5, -2147483647 - 1},
        {"equals", "-4294967296.8/2=", -2147483648.4, 2},
        {"I", "4294967295/2=I", 2147483647.0, 2147483647},
        {"I", "-4294967297/2=I", -2147483648.0, -2147483647 - 1},
        {"I", "8589934590/2=I", 4294967295.0, 2},
        // ">" splits in range into IntX, outside into nine digits.
        {"split", "4294967294/2= >", 9, 2147483647},
        {"split, long form", "4294967294.8/2= >", 9, 214748364},
        {"split", "-4294967295/2= >", 9, -2147483647 - 1},
        {"split, long form", "-4294967296.8/2= >", 9, -214748364},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.program);
        Runner r;
        // The leading "7 " loads IntX with a known value, so a case that must leave IntX alone can
        // be told from one that writes it.
        r.run(QString::fromStdString("7 " + c.program));
        ASSERT_FALSE(r.failed()) << r.out();
        // Exact comparison works for the quotients because dividing by 2 changes just the exponent
        // of a Double, not its digits.
        EXPECT_EQ(r.X(), c.x);
        EXPECT_EQ(r.IntX(), c.intX);
    }
}

TEST(Boundaries, CommandsThatTakeAnIntegerFromX) {
    const std::string hashInt = std::string(" #  ") + kInt;
    // The 32-bit commands check X unrounded: 2147483647.4 is refused although it would round to
    // the limit. The J cell is rounded first, so 22000.5 is accepted as 22000 and 22000.6 is
    // refused as 22001. A negative J cell gives the ordinary range report, unlike the negative N,
    // X and label numbers above, which raise fault 9.
    check({
        // "#", "@h" and "@b" take X itself within 32 bits.
        ok("setting", "4294967294/2= #OtCnt 1", " 1"),
        bad("setting", "4294967294.8/2= #OtCnt", hashInt, 22, "TmpMEr"),
        ok("setting", "-4294967296/2= #OtCnt 1", " 1"),
        bad("setting", "-4294967296.8/2= #OtCnt", hashInt, 23, "TmpMEr"),
        ok("hexadecimal text", "4294967294/2= @h' E", "7FFFFFFF[H]"),
        bad("hexadecimal text", "4294967294.8/2= @h'", std::string(" X @h  ") + kInt, 19, "TmpMEr"),
        ok("binary text", "-4294967296/2= @b' E", "10000000000000000000000000000000[b]"),
        bad("binary text", "-4294967296.8/2= @b'", std::string(" X @b  ") + kInt, 20, "TmpMEr"),
        // A J cell from X, rounded.
        ok("J cell from X, tie down", "22000.5 JC", " 0"),
        bad("J cell from X, past the tie", "22000.6 JC", " J  範囲外   JX  0 ≦ X ≦ 22000", 10, "JEr"),
        ok("J cell from X, -0.5 is cell 0", "0.5~ JC", " 0"),
        bad("J cell from X, negative", "0.6~ JC", " J  範囲外   JX  0 ≦ X ≦ 22000", 7, "JEr"),
    });
}

TEST(Boundaries, NumberFromATextIntoMemoryM) {
    // "JM" takes the number only within 32 bits, then rounds it.
    struct Case {
        const char* text;
        bool accepted;
        // Expected content of M1 for an accepted text; refused rows carry 0 and are checked
        // against an untouched M1 instead.
        int32_t stored;
    };
    const std::vector<Case> cases = {
        {"2147483647", true, 2147483647},
        {"2147483647.4", false, 0},
        {"2147483647.5", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"-2147483648.4", false, 0},
        {"-2147483648.5", false, 0},
        {"2147483646.5", true, 2147483646},   // ties to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Runner r;
        // The text is placed in cell 0 directly, and the 0 in front of "JM1" makes X select that
        // cell.
        r.wb->rc.JMmry[0] = QString::fromUtf8(c.text);
        r.run("0 JM1 ");
        if (c.accepted) {
            EXPECT_FALSE(r.failed()) << r.out();
            EXPECT_EQ(r.wb->MMmry[1], c.stored);
        } else {
            EXPECT_TRUE(r.failed());
            EXPECT_EQ(r.wb->ErrKind.toStdString(), "TmpMEr");
            // Compares the first line alone, without the position. value(0) yields an empty string
            // when nothing was printed, so the check fails cleanly instead of reading past the
            // list.
            EXPECT_EQ(r.printed.value(0).toStdString(), std::string(" J  ") + kInt);
            // A refused number must leave the target cell as it was, and a fresh Runner starts it
            // at 0.
            EXPECT_EQ(r.wb->MMmry[1], 0);
        }
    }
}

TEST(Boundaries, FunctionArguments) {
    // 308.1 and 1023.1 would round into range, yet both are refused, so the bound applies to X as
    // given. "1023~B" gives 2^-1023, which lies below the smallest normal Double; the denormal
    // result is accepted and is not a fault.
    check({
        // "A" and "B" check |X| itself, before rounding or truncating it.
        ok("A", "308~A", " 1E-308"),
        bad("A", "308.1A", " 範囲外   X A  |X| ≦ 308", 6, "ErMsg"),
        bad("A", "308.1~A", " 範囲外   X A  |X| ≦ 308", 7, "ErMsg"),
        ok("B", "1023B", " 8.98846567431158E+307"),
        bad("B", "1023.1B", " 範囲外   X B  |X| ≦ 1023", 7, "ErMsg"),
        ok("B", "1023~B", " 1.1125369292536E-308"),
        bad("B", "1023.1~B", " 範囲外   X B  |X| ≦ 1023", 8, "ErMsg"),
        // "!" truncates first: -0.9 becomes 0.
        ok("factorial", "0.9~!", " 1"),
        bad("hyperbolic", "709.71hs", " hs  x(709.71) > 709.7", 8, "ErMsg"),
    });
    Runner r;
    // The accepted side of the "hs" bound whose refusal at 709.71 ends the table. It is compared
    // by value instead of by printed text.
    r.run("709.7hs");
    EXPECT_FALSE(r.failed()) << r.out();
    // The result is around 8E307, so the tolerance has to be relative; a fixed small one would
    // demand equality to the last bit.
    EXPECT_NEAR(r.X(), std::sinh(709.7), 1e-12 * std::sinh(709.7));
}
