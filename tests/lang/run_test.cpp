// The run loop, number literals, the error report and halts, through the
// real interpreter on the headless host.
#include "support/runner.h"
#include "base/color.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace morva;
using morva::test::Runner;

namespace {

struct Printed {
    const char* program;
    const char* printed;   // lines joined by "\n"
};

// A fresh Runner for each case keeps registers and printed lines of one program out of the next.
// The match is exact and includes the leading blank of non-negative numbers.
void expectPrinted(const std::vector<Printed>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_EQ(r.out(), c.printed);
    }
}

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

} // namespace

// ------------------------------------------------------------------ run loop

TEST(RunLoop, ProgramEndsAndPrintsX) {
    // A run that reaches the end of its text prints X; one ended by E prints nothing. Blanks alone
    // print 0.1, the value X starts with, and "1 2 3" prints just the last number loaded. ":E"
    // cuts the text off, so the k behind it raises no error.
    expectPrinted({
        {"5", " 5"},
        {"5E", ""},
        {"   ", " 0.1"},
        {"\r\n 7 \r\n", " 7"},
        {"3:E garbage k", " 3"},
        {"1 2 3", " 3"},
        {"-3", "-3"},
        {"3-5", "-5"},                 // a negative literal, not a subtraction
        {"1;note k\r\n2", " 2"},       // the comment runs to CR LF
        {"4;no line break", " 4"},
        {":L12 6", " 6"},
        {"::7", " 7"},                 // ":" skips the character after it
        {"_ 8 _", " 8"},
        {"1E5", " 100000"},
        {"1E15", " 1E+15"},
        {"0.00001", " 1E-05"},
        {"123456789012345678", " 1.23456789012346E+17"},
    });
}

// With ":E" first there is no program left to run. X still goes from 42 back to 0.1 and the old
// Lbl2 text is cleared, but no end summary is written.
TEST(RunLoop, EmptyProgramStartsNoRunButResets) {
    Runner r;
    r.wb->X() = 42;
    r.wb->lbl[Lbl2] = QStringLiteral("old");
    r.run(":E 5");
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_EQ(r.X(), 0.1);
    EXPECT_EQ(r.lbl(Lbl2), "");
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.lbl(Lbl3), "");
}

// The number after VB counts executed commands. Blanks do not count, while a literal and E count
// one apiece: "5E" gives VB2 and "1 2 3" gives VB3.
TEST(RunLoop, EndSummaryInLbl3) {
    Runner r;
    r.run("   ");
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "PgEnd (VB)  ")) << r.lbl(Lbl3);
    EXPECT_NE(r.lbl(Lbl3).find("s  DLL0  VB0"), std::string::npos) << r.lbl(Lbl3);
    r.run("5E");
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "E (VB)  ")) << r.lbl(Lbl3);
    EXPECT_NE(r.lbl(Lbl3).find("s  DLL0  VB2"), std::string::npos);
    r.run("1 2 3");
    EXPECT_NE(r.lbl(Lbl3).find("s  DLL0  VB3"), std::string::npos);
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.wb->DLLSt, -1);
}

// An unknown character is shown with its Unicode value in square brackets and its CP932 code in
// round ones, 3F when it has none. ErPt counts from 1. In "1E10 #OtCnt" position 11 is the last
// letter of the name, whereas the incomplete "#OtCn" is reported at its "#".
TEST(RunLoop, UnknownCharacterReports) {
    struct Case { const char* program; const char* line1; const char* line2; };
    const std::vector<Case> cases = {
        {"k", " k [006B] (6B)   コードでない", "ErPt=1  [EXE]"},
        {"1\t", " \t [0009] (9)   コードでない", "ErPt=2  [EXE]"},
        {"12 あ", " あ [3042] (82A0)   コードでない", "ErPt=4  [EXE]"},
        {"é", " é [00E9] (3F)   コードでない", "ErPt=1  [EXE]"},       // no CP932 code
        {"Ā", " Ā [100] (3F)   コードでない", "ErPt=1  [EXE]"},
        {"V", " V   DLLのとき有効", "ErPt=1  [EXE]"},
        {"5 u", " u   DLLのとき有効", "ErPt=3  [EXE]"},
        {":Lx", " :L_", "ErPt=3  [EXE]"},
        {"hff", " h_", "ErPt=2  [EXE]"},
        {"@", " @_", "ErPt=1  [EXE]"},
        {"$", " $_", "ErPt=1  [EXE]"},
        {"#OtCn", " #_", "ErPt=1  [EXE]"},
        {"1E10 #OtCnt", " #  範囲外   -2147483648 ≦ X ≦ 2147483647", "ErPt=11  [EXE]"},
        {"R", " Return先がない", "ErPt=1  [EXE]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        // ASSERT, because the next two lines index printed and need both entries.
        ASSERT_EQ(r.printed.size(), 2);
        EXPECT_EQ(r.printed[0].toStdString(), c.line1);
        EXPECT_EQ(r.printed[1].toStdString(), c.line2);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.wb->PgON, 0);
    }
}

// Each "1 " is one command, so chop(2) takes away exactly one. The yield counter carries over
// between runs, and the second run must add nothing to it.
TEST(RunLoop, YieldsOnceEvery10001Commands) {
    Runner r;
    QString p;
    for (int i = 0; i < 10001; ++i) p += QStringLiteral("1 ");
    r.run(p);
    EXPECT_EQ(r.in.yields, 1);
    p.chop(2);
    r.run(p);
    EXPECT_EQ(r.in.yields, 1);   // still one: 10000 commands do not yield
    EXPECT_NE(r.lbl(Lbl3).find("VB10000"), std::string::npos);
}

// PgStP = 1 starts at the caret. The caret counts from 0, so 3 lies behind "1 2" and one command
// is left, hence VB1 and not VB3.
TEST(RunLoop, StartAtCursorAndEndCursor) {
    Runner r;
    r.wb->set.PgStP = 1;
    r.host.edit(QStringLiteral("1 2 3"));
    r.host.setCaret(3);   // before the "3"... no: after "1 2", at the blank
    r.in.KepStVB_Click();
    EXPECT_EQ(r.out(), " 3");
    EXPECT_EQ(r.lbl(Lbl3).find("VB1") != std::string::npos, true);

    r.wb->set.PgStP = 0;
    r.wb->set.EndCr = 2;
    r.run("12 34");
    EXPECT_EQ(r.host.caret(), 5);
    r.run("12E 34");
    EXPECT_EQ(r.host.caret(), 2);   // just before the "E"
    // EndCr = 1 puts the caret back where it stood at the start. With PgStP = 0 the run itself
    // still begins at the top.
    r.wb->set.EndCr = 1;
    r.host.setCaret(1);
    r.printed.clear();
    r.in.KepStVB_Click();
    EXPECT_EQ(r.host.caret(), 1);
}

// PgON is set by hand to imitate a run under way. The start button must then answer on both labels
// and not begin a second run inside the first.
TEST(RunLoop, StartWhileRunningShowsRunning) {
    Runner r;
    r.host.edit(QStringLiteral("1 2"));
    r.host.onYield = [&] {};
    r.wb->PgON = 1;   // a run in progress, not halted, no start being processed
    r.in.KepStVB_Click();
    EXPECT_EQ(r.lbl(Lbl2), "プログラム実行中");
    EXPECT_EQ(r.lbl(Lbl4), "プログラム実行中");
}

TEST(RunLoop, ClipboardRecordsXAtRunEnd) {
    Runner r;
    r.wb->set.KepRc = 1;
    r.run("2.5");
    EXPECT_EQ(r.host.clipboardText().toStdString(), "2.5");
}

// The apostrophe prints X at once and shows its integer part, cut and not rounded: 7.9 gives 7.
// The 8 is printed by the run end.
TEST(RunLoop, ApostrophePrintsInColumnsAndShowsIntX) {
    Runner r;
    r.run("7.9'8");
    EXPECT_EQ(r.out(), " 7.9\n 8");
    EXPECT_EQ(r.lbl(Lbl2), "7");

    // A full column moves the print point two columns on with "'", and past
    // the right edge the box is cleared and printing starts at the top left.
    Runner c;
    // Counts the lines that fit in a column, from the box's own text height because that depends
    // on the font. With th = 100 the limit is 1880, y runs from 0 to 1800 and perColumn is 19.
    const double th = c.wb->pic.textHeight();
    int perColumn = 0;
    for (double y = 0; !(y > 2000 - 1.2 * th); y += th) ++perColumn;
    QString p;
    // The <= makes one print more than a column holds, which forces the step to the second column.
    for (int i = 0; i <= perColumn; ++i) p += QStringLiteral("1'");
    c.run(p);
    EXPECT_EQ(c.wb->PrntPt, 2000);
    EXPECT_EQ(c.wb->pic.currentX, 0);   // after printing, the point returns left
    // Now 2 * perColumn + 1 prints, one too many for two columns.
    for (int i = 0; i < perColumn; ++i) p += QStringLiteral("1'");
    Runner d;
    d.run(p);
    EXPECT_EQ(d.wb->PrntPt, 0);
    EXPECT_LT(d.wb->pic.currentY, 3 * th);
}

// ------------------------------------------------------------------ literals

TEST(Literals, RegistersAfterLoading) {
    // Loading a literal moves the old X to Y. IntX follows X cut towards zero and keeps its old
    // value when X does not fit; up to 32 bits, hexadecimal counts as a bit pattern, so hFFFFFFFF
    // gives -1. A literal that begins with a point is added to X: "3 .5E1" is 3 + 5 = 8. The
    // digits behind a second point are dropped, so "12.5.3" stays 12.5.
    struct Case { const char* program; double x; double y; int32_t intX; };
    const std::vector<Case> cases = {
        {"1.5E3", 1500, 0.1, 1500},
        {"1E308", 1e308, 0.1, 0},
        {"2.5E-308", 2.5e-308, 0.1, 0},
        {"12.5.3", 12.5, 0.1, 12},
        {"12.5.3 7", 7, 12.5, 7},
        {"hFF", 255, 0.1, 255},
        {"hFFFFFFFF", 4294967295.0, 0.1, -1},
        {"h100000000", 4294967296.0, 0.1, 0},
        {"5 h1FFFFFFFF", 8589934591.0, 5, 5},
        {"b101", 5, 0.1, 5},
        {"3 b ", 0, 3, 0},
        {"2.7", 2.7, 0.1, 2},
        {"-2.7", -2.7, 0.1, -2},
        {"5 .5", 5.5, 5, 5},
        {"3 .5E1", 8, 3, 8},
        {"3 .", 3, 3, 3},
        {"1E+3", 1000, 0.1, 1000},
        {"3E-1", 0.3, 0.1, 0},
        {"3000000000", 3e9, 0.1, 0},           // out of range: IntX unchanged
        {"0.1234567890123456789", 0.1234567890123456789, 0.1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_DOUBLE_EQ(r.X(), c.x);
        EXPECT_DOUBLE_EQ(r.Y(), c.y);
        EXPECT_EQ(r.IntX(), c.intX);
    }
}

// The mantissa counts in the limit check: 1E308 and 2.5E-308 load, but 1.8E308 and 2E-308 are
// refused. A sign after E makes it an exponent, so a digit must follow.
TEST(Literals, ExponentAndFormReports) {
    struct Case { const char* program; const char* line1; };
    const std::vector<Case> cases = {
        {"1.8E308", " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308"},
        {"2E-308", " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308"},
        {"1E400", " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308"},
        {"1E+x", " E+_,  E-_"},
        {"1E-", " E+_,  E-_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        r.run(c.program);
        ASSERT_EQ(r.printed.size(), 2) << r.out();
        EXPECT_EQ(r.printed[0].toStdString(), c.line1);
        EXPECT_TRUE(r.failed());
    }
}

// With neither digit nor sign behind it, E ends the run, so the 9 is not loaded.
TEST(Literals, ExponentFollowedByNonDigitIsTheEndCommand) {
    Runner r;
    r.run("2E\r\n9");
    EXPECT_EQ(r.X(), 2);
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "E (VB)"));
}

// The four programs pass the largest double, about 1.8E308, in different ways: 401 decimal digits,
// 99E307 = 9.9E308, nearly 2^1200 in hexadecimal and nearly 2^1100 in binary. Fault 6 is reported
// without an ErPt line.
TEST(Literals, ValuesBeyondTheDoubleRangeAreFaultsNotInfinity) {
    for (QString p : {QStringLiteral("1") + QString(400, QChar('0')), QStringLiteral("99E307"),
                      QStringLiteral("h") + QString(300, QChar('F')),
                      QStringLiteral("b") + QString(1100, QChar('1'))}) {
        SCOPED_TRACE(p.left(12).toStdString());
        Runner r;
        r.run(p);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.printed.join('|').toStdString(), "オーバーフローしました。|ErrNmbr = 6");
        EXPECT_TRUE(std::isfinite(r.X()));
    }
}

// Digits come in groups of four: 256 needs nine bits and gets twelve digits. Negative values
// appear as 32-bit two's complement, and fractions are cut, so 7.9 reads as 7.
TEST(Literals, BinaryTextOfAValue) {
    Runner r;
    EXPECT_EQ(r.in.ABinTr(5).toStdString(), "0101");
    EXPECT_EQ(r.in.ABinTr(0).toStdString(), "0000");
    EXPECT_EQ(r.in.ABinTr(256).toStdString(), "000100000000");
    EXPECT_EQ(r.in.ABinTr(-1).toStdString(), std::string(32, '1'));
    EXPECT_EQ(r.in.ABinTr(7.9).toStdString(), "0111");
    EXPECT_FALSE(r.failed());
    r.in.ABinTr(3e9);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.printed[0].toStdString(), " X @b  範囲外   -2147483648 ≦ X ≦ 2147483647");
}

// PgCapture must come first, because NTrInt reads the captured text from PgPt, counted from 1. A
// call goes on where the last one stopped, so 12.5 is read as 12 and then .5.
TEST(Literals, DataIntegerScanner) {
    Runner r;
    r.host.edit(QStringLiteral("ab;x 9\r\n  12.5 + 3"));
    r.in.PgCapture();
    r.wb->PgPt = 1;
    r.in.NTrInt();                          // the ";" line is skipped
    EXPECT_FALSE(r.wb->DataEnd);
    EXPECT_EQ(r.wb->NmbrVal, 12);
    EXPECT_EQ(r.in.at(r.wb->PgPt), u'.');   // left on the terminator
    r.in.NTrInt();                          // a point only first: ".5"
    EXPECT_EQ(r.wb->NmbrVal, 0.5);
    r.in.NTrInt();                          // a lone "+" is no number
    EXPECT_TRUE(r.failed());

    // No line end follows the ";", so the 12 belongs to the comment and the scan runs out of text,
    // which DataEnd signals.
    Runner e;
    e.host.edit(QStringLiteral("x ;12"));
    e.in.PgCapture();
    e.wb->PgPt = 1;
    e.in.NTrInt();
    EXPECT_TRUE(e.wb->DataEnd);
}

// ------------------------------------------------------------------ errors

TEST(ErrorReport, OwnErrorGoesToPictureBoxTextMemoryAndCaret) {
    // CR and LF take a position each, so k is the sixth character; the caret counts from 0 and
    // stands before it at 5. PgPt is moved beyond the program's end, and no end summary appears in
    // Lbl3.
    Runner r;
    r.run("12\r\n3k");
    EXPECT_EQ(r.out(), " k [006B] (6B)   コードでない\nErPt=6  [EXE]");
    EXPECT_EQ(r.wb->TxtM[0].toStdString(), " k [006B] (6B)   コードでない\r\nErPt=6  [EXE]");
    EXPECT_EQ(r.wb->TxtMName[0].toStdString(), "M0Er.TXT");
    EXPECT_EQ(r.host.caret(), 5);
    EXPECT_EQ(r.wb->ErrStop, 10000);
    EXPECT_EQ(r.wb->PgPt, r.wb->PgLen + 2);
    EXPECT_EQ(r.lbl(Lbl3), "");

    // The report is yellow in the picture box.
    const QImage& img = r.wb->pic.image();
    // The loose thresholds let smoothed glyph edges count as yellow too; the search stops at the
    // first hit.
    bool yellow = false;
    for (int y = 0; y < img.height() / 4 && !yellow; ++y)
        for (int x = 0; x < img.width() && !yellow; ++x)
            yellow = QColor(img.pixel(x, y)).red() > 200 && QColor(img.pixel(x, y)).green() > 200 &&
                     QColor(img.pixel(x, y)).blue() < 80;
    EXPECT_TRUE(yellow);
    EXPECT_EQ(r.wb->pic.foreColor, r.wb->set.PFClr);   // colour restored
}

// ErrYPt is the top of the latest report. It goes 25, 425, 825, 1225, 1625; the sixth report would
// start at 2025 and begins at 25 again. ErMsgNPg leaves out the ErPt line.
TEST(ErrorReport, ReportsStackDownAndWrap) {
    Runner r;
    // Outside a run: position 0, the caret goes to the start of the text.
    r.host.edit(QStringLiteral("abc"));
    r.host.setCaret(2);
    r.in.err(QStringLiteral("one"), QStringLiteral("ErMsg"), QStringLiteral("Test"));
    EXPECT_EQ(r.out(), " one\nErPt=0  [EXE]");
    EXPECT_EQ(r.host.caret(), 0);
    EXPECT_EQ(r.wb->ErrYPt, 25);
    r.in.err(QStringLiteral("two"), QStringLiteral("ErMsgNPg"), QStringLiteral("Test"));
    EXPECT_EQ(r.wb->ErrYPt, 25 + 400);   // one report height of the standard layout
    EXPECT_EQ(r.printed.last().toStdString(), " two");
    for (int i = 0; i < 3; ++i) r.in.err(QStringLiteral("n"), QStringLiteral("ErMsg"), QStringLiteral("T"));
    EXPECT_EQ(r.wb->ErrYPt, 1625);
    r.in.err(QStringLiteral("n"), QStringLiteral("ErMsg"), QStringLiteral("T"));
    EXPECT_EQ(r.wb->ErrYPt, 25);          // past 1800: cleared, from the top

    // The next start clears the box and the report position.
    r.run("1");
    EXPECT_EQ(r.wb->ErrStop, 0);
    EXPECT_EQ(r.wb->ErrYPt, 25);
}

// The kind decides what accompanies the message: range kinds add the limits of their memory, an
// unknown kind leaves just the position, and OnEr drops M and speaks of the fault. PendFault is
// the fault number that err picks up and keeps in ErrNumber.
TEST(ErrorReport, RangeKindsAndFaults) {
    struct Case { const char* kind; int fault; const char* report; };
    const std::vector<Case> cases = {
        {"MEr", 0, " M  範囲外   MX  0 ≦ X ≦ 20050\r\nErPt=0  [EXE]"},
        {"NEr", 0, " M  範囲外   NX  0 ≦ X ≦ 2050\r\nErPt=0  [EXE]"},
        {"XEr", 0, " M  範囲外   XN  0 ≦ N ≦ 1050\r\nErPt=0  [EXE]"},
        {"LEr", 0, " M  範囲外  :LX  0 ≦ X ≦ 10000\r\nErPt=0  [EXE]"},
        {"JEr", 0, " M  範囲外   JX  0 ≦ X ≦ 22000\r\nErPt=0  [EXE]"},
        {"AEr", 0, " M  範囲外   XN  0 ≦ N ≦ 1000\r\nErPt=0  [EXE]"},
        {"Other", 0, "ErPt=0  [EXE]"},
        {"ErMsg", 53, " M\r\nファイルが見つかりません。\r\nErrNmbr = 53\r\nErPt=0  [EXE]"},
        {"OnEr", 5, "プロシージャの呼び出し、または引数が不正です。\r\nErrNmbr = 5\r\n"},
        {"OnEr", 11, "MORVA.EXEの処理中止"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Runner r;
        r.wb->PendFault = c.fault;
        r.in.err(QStringLiteral("M"), QString::fromLatin1(c.kind), QStringLiteral("T"));
        EXPECT_EQ(r.wb->ErrReport.toStdString(), c.report);
        EXPECT_EQ(r.wb->ErrNumber, c.fault);
        EXPECT_EQ(r.wb->ErrStop, 10000);
    }
}

// ErrStop takes the dialog's own number, not the 10000 of a reported error, and nothing is
// printed.
TEST(ErrorReport, CancelledDialogIsNoError) {
    Runner r;
    r.in.fault(32755, QStringLiteral("Dlg"));
    EXPECT_EQ(r.wb->ErrStop, 32755);
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_EQ(r.wb->pic.foreColor, r.wb->set.PFClr);
}

// ------------------------------------------------------------------ halts

TEST(Halt, CommaHaltsAndF11Resumes) {
    // A halted run keeps PgON at 1 and differs from a running one by HLTON. "HLT 2" counts the 5
    // and the comma. X is not printed until the resumed run reaches its end.
    Runner r;
    r.run("5,", false);
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    EXPECT_EQ(r.wb->PgON, 1);
    EXPECT_EQ(r.wb->EngCtl[190], 82);
    EXPECT_EQ(r.lbl(Lbl2), "5  5  再開 ⇒ F11, F12");
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "HLT 2  ")) << r.lbl(Lbl3);
    EXPECT_EQ(r.host.caret(), 1);   // HltCr = 1: just before the halt position
    EXPECT_TRUE(r.printed.isEmpty());

    r.in.KepStVB_Click();
    EXPECT_EQ(r.out(), " 5");
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "PgEnd (VB)")) << r.lbl(Lbl3);
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.wb->EngCtl[190], 0);
}

// The HLT OFF text is passing, since the second comma writes Lbl3 again, so it is read from inside
// a yield.
TEST(Halt, ResumeShowsHaltOffSummaryAndKeepsX) {
    Runner r;
    r.run("3.25, 9 ,", false);
    const std::string halt = r.lbl(Lbl3);
    r.wb->X() = 99;   // X is taken back from the halt
    r.host.onYield = [&] {
        if (startsWith(r.lbl(Lbl3), "HLT OFF")) {
            EXPECT_EQ(r.lbl(Lbl3), "HLT OFF (VB)  " + halt);
            r.host.onYield = nullptr;
        }
    };
    r.in.KepStVB_Click();
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    EXPECT_EQ(r.X(), 9);
    EXPECT_EQ(r.lbl(Lbl2), "9  9  再開 ⇒ F11, F12");
}

// The resume keeps its position but reads the text as it is now: 7 and 8 follow the comma. The old
// copy would have printed 6.
TEST(Halt, EditedTextIsCapturedAgainOnResume) {
    Runner r;
    r.run("5,6", false);
    r.host.edit(QStringLiteral("5,7 8"));
    r.in.KepStVB_Click();
    EXPECT_EQ(r.out(), " 8");
    EXPECT_EQ(r.Y(), 7);
}

// The halt is recorded at count 20001, which leaves four of the 20005 commands for the resume.
// VB20005 at the end shows that the count runs on through a halt.
TEST(Halt, EscHaltsAfterTheCurrentCommandAndF12ResumesTheInterpreter) {
    Runner r;
    QString p;
    for (int i = 0; i < 20005; ++i) p += QStringLiteral("4 ");
    r.host.onYield = [&] { if (r.wb->PgON == 1) r.in.EscKeyDown(); };
    r.run(p, false);
    EXPECT_EQ(r.wb->HLTON, Halt::FrmKey);
    EXPECT_EQ(r.wb->HltLC, 20001);
    EXPECT_EQ(r.wb->EscKey, 1);
    EXPECT_FALSE(r.wb->BusySw);

    // Without this the resumed run could be halted by another Esc.
    r.host.onYield = nullptr;
    r.in.KepStDll_Click();   // the halt reason chooses the interpreter
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.out(), " 4");
    EXPECT_NE(r.lbl(Lbl3).find("VB20005"), std::string::npos) << r.lbl(Lbl3);
}

// An Esc kept in EscKey could halt the run again after its resume.
TEST(Halt, EscDuringACodeHaltIsDropped) {
    Runner r;
    r.run("1,", false);
    r.in.EscKeyDown();
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    EXPECT_EQ(r.wb->EscKey, 0);
}

// The first yield comes at command 10001 and the other 10004 are not executed. The flag is set
// before ProgramOff is called, so a yield inside that call does not press again.
TEST(Halt, ProgramOffDuringAYieldEndsTheRun) {
    Runner r;
    QString p;
    for (int i = 0; i < 20005; ++i) p += QStringLiteral("4 ");
    bool pressed = false;
    r.host.onYield = [&] {
        if (!pressed) { pressed = true; r.in.ProgramOff(); }
    };
    r.run(p);
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_TRUE(startsWith(r.lbl(Lbl3), "PgOFF (VB)  ")) << r.lbl(Lbl3);
    EXPECT_NE(r.lbl(Lbl3).find("VB10001"), std::string::npos);
    EXPECT_EQ(r.lbl(Lbl2), "Program Off");
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_FALSE(r.failed());
}

// A fresh start through KepStDll_Click needs the library. The bad path must end in an error with
// PgON at 0, not in a run by the interpreter.
TEST(Engine, MissingLibraryIsReportedNotReplacedByTheInterpreter) {
    Runner r;
    r.wb->en.kepPath = QStringLiteral("/nonexistent/libkep.so");
    r.host.edit(QStringLiteral("5"));
    r.in.KepStDll_Click();
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.out(), " libkep.so がない  /nonexistent/libkep.so");
    EXPECT_EQ(r.wb->PgON, 0);
}

TEST(Halt, ProgramOffRepeatedDuringTheRunEndEndsTheRunOnce) {
    // A held Shift+Ctrl+Alt repeats: every yield of the run end delivers
    // another Program Off.
    Runner r;
    int offs = 0;
    // No flag here: a yield reached from within ProgramOff calls it again, so the run end has to
    // bear being entered anew.
    r.host.onYield = [&] { ++offs; r.in.ProgramOff(); };
    QString p;
    for (int i = 0; i < 20005; ++i) p += QStringLiteral("4 ");
    r.run(p);
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_TRUE(r.lbl(Lbl3).rfind("PgOFF (VB)  ", 0) == 0) << r.lbl(Lbl3);
    EXPECT_EQ(r.lbl(Lbl2), "Program Off");
}
