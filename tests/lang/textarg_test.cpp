// The text-argument scanner, the field readers and the text-to-number
// conversion.
#include "lang/textarg.h"
#include "lang/records.h"
#include "rec_support.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;
using LE = Interp::LineEnd;
using EM = Interp::EndMode;

namespace {

// The same row serves both kinds of outcome: proc is compared only when error is set, while stop,
// lbl4 and onChar are compared only when it is empty. What an error row holds in those three
// columns is therefore not tested.
struct ScanCase {
    const char* text;       // placed after the start character
    int blankSkip;
    const char* delims;     // nullptr: the line scan
    LE le;
    EM em;
    const char* arg;        // delivered argument
    const char* stop;       // ScanStop
    int end;                // ScanEnd
    const char* error;      // message of the report ("" none)
    const char* proc;
    const char* lbl4;
    char16_t onChar;        // character PgPt is left on (0: beyond the end)
};

} // namespace

TEST(TextArg, DelimitedAndLineScans) {
    // The rows work in pairs that differ in one setting. "ab\r\ncd]" fails at the CR under LE::Er
    // but passes through it under LE::N. "] x" has nothing before the delimiter: EM::E accepts the
    // empty argument and leaves a note in Lbl4, EM::ED turns the same note into an error.
    const ScanCase cases[] = {
        {"abc def", 0, " ,", LE::Sr, EM::ED, "abc", " ", 0, "", "", "", u' '},
        {"abc,def", 0, " ,", LE::Sr, EM::ED, "abc", ",", 0, "", "", "", u','},
        {"abc\r\nx", 0, " ,", LE::Sr, EM::ED, "abc", "\r", 0, "", "", "", u'\r'},
        {"abc", 0, " ,", LE::Sr, EM::ED, "", "", 1, "空白 or ,がない", "ChrTr2", "", 0},
        {"  C:\\Data]", 1, "]", LE::Er, EM::ED, "C:\\Data", "]", 0, "", "", "", u']'},
        {"  C:\\Data]", 0, "]", LE::Er, EM::ED, "  C:\\Data", "]", 0, "", "", "", u']'},
        {"ab\r\ncd]", 0, "]", LE::Er, EM::ED, "", "\r", 0, "]がない", "ChrTr1", "", u'\r'},
        {"ab\r\ncd] x", 0, "]", LE::N, EM::E, "ab\r\ncd", "]", 0, "", "", "", u']'},
        {"] x", 0, "]", LE::N, EM::E, "", "]", 0, "", "", "]の前に文字がない", u']'},
        {"] x", 1, "]", LE::Er, EM::ED, "", "]", 0, "]の前に文字がない", "ChrTr1", "", u']'},
        {"ab", 0, "\t", LE::Sr, EM::ED, "", "", 1, "タブがない", "ChrTr1", "", 0},
        {"ab", 0, "&", LE::Sr, EM::ED, "", "", 1, "＆がない", "ChrTr1", "", 0},
        {"ab", 0, "\xe3\x80\x80,", LE::Sr, EM::ED, "", "", 1, "空白(日本字) or ,がない", "ChrTr2", "", 0},
        {"abc\r\nx", 0, nullptr, LE::Sr, EM::E, "abc", "\r", 0, "", "", "", u'\r'},
        {"   ab\r\n", 1, nullptr, LE::Sr, EM::ED, "ab", "\r", 0, "", "", "", u'\r'},
        {"abc", 0, nullptr, LE::Sr, EM::E, "", "", 1, "改行がない", "ChrTrL", "", 0},
        {"\r\nx", 0, nullptr, LE::Sr, EM::E, "", "\r", 0, "", "", "改行の前に文字がない", u'\r'},
        {"\r\nx", 0, nullptr, LE::Sr, EM::ED, "", "\r", 0, "改行の前に文字がない", "ChrTrL", "", u'\r'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecRunner r;
        r.capture(q(c.text));
        // The old value shows that a failed scan empties ArgText. Without it, a scan that never
        // touched the argument would pass the rows expecting "".
        r.rc().ArgText = QStringLiteral("old");
        if (c.delims) r.in.ChrTr(1, c.blankSkip, q(c.delims), c.le, c.em);
        else r.in.ChrTrL(1, c.blankSkip, c.em);
        EXPECT_EQ(r.rc().ArgText.toStdString(), c.arg);
        EXPECT_EQ(r.rc().ScanEnd, c.end);
        if (*c.error) {
            EXPECT_TRUE(r.failed());
            EXPECT_EQ(r.report(), c.error);
            EXPECT_EQ(r.wb->ErrProcRpt.toStdString(), c.proc);
            continue;
        }
        EXPECT_FALSE(r.failed());
        EXPECT_EQ(r.rc().ScanStop.toStdString(), c.stop);
        EXPECT_EQ(r.lbl(Lbl4), c.lbl4);
        // The cursor rests on the delimiter itself, not behind it, so the caller still has to step
        // over it.
        EXPECT_EQ(r.in.at(r.wb->PgPt), c.onChar);
    }
}

TEST(TextArg, ScanIsInertAfterAnError) {
    RecRunner r;
    r.capture(q("abc def"));
    // An error is already pending before the scans. Had the first one run, ArgText would be "abc";
    // the second would find no line end and file a report of its own.
    r.wb->ErrStop = 1;
    r.rc().ArgText = QStringLiteral("kept");
    r.in.ChrTr(1, 0, u" ", LE::Sr, EM::ED);
    r.in.ChrTrL(1, 0, EM::ED);
    EXPECT_EQ(r.wb->PgPt, 1);
    EXPECT_EQ(r.rc().ArgText, QStringLiteral("kept"));
}

TEST(TextArg, FieldReaders) {
    struct Read {
        Interp::Field f;
        bool number;
        const char* arg;
        double value;
        int end;
    };
    // The reads of one case run in order on the same WorkText and each goes on from where the last
    // one stopped, so they can't be reordered or tested singly.
    struct Case {
        const char* text;
        std::vector<Read> reads;
    };
    using F = Interp::Field;
    // ScanEnd becomes 1 when a read meets the end of the text instead of its separator. In "1,,3"
    // the empty middle field still ends at a comma and gives 0, the last field gives 1.
    // BlankAfterLines skips line ends only in front of a field: its second read keeps "\r\n\r\n7"
    // in the argument and takes 2.5 from the front. Text that is no number, such as "x", reads as
    // 0.
    const Case cases[] = {
        {"1,,3", {{F::Comma, false, "1", 0, 0}, {F::Comma, false, "", 0, 0}, {F::Comma, false, "3", 0, 1}}},
        {"a\r\nb,c", {{F::Comma, false, "a\r\nb", 0, 0}, {F::Comma, false, "c", 0, 1}}},
        {"a b", {{F::Blank, false, "a", 0, 0}, {F::Blank, false, "b", 0, 1}}},
        {"ab\r\ncd\r\n", {{F::Line, false, "ab", 0, 0}, {F::Line, false, "cd", 0, 0}, {F::Line, false, "", 0, 1}}},
        {"\r\n1.5 2.5x\r\n\r\n7", {{F::BlankAfterLines, true, "1.5", 1.5, 0},
                                  {F::BlankAfterLines, true, "2.5x\r\n\r\n7", 2.5, 1}}},
        {"x,\r\n-4E1,", {{F::CommaAfterLines, true, "x", 0, 0},
                         {F::CommaAfterLines, true, "-4E1", -40, 0},
                         {F::CommaAfterLines, true, "", 0, 1}}},
        {"  ab, cd e", {{F::Setting, false, "ab", 0, 0}, {F::LastSetting, false, "cd", 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecRunner r;
        r.rc().WorkText = q(c.text);
        r.rc().WorkPos = 0;
        for (const auto& rd : c.reads) {
            r.in.FieldRd(rd.f, rd.number);
            EXPECT_EQ(r.rc().ArgText.toStdString(), rd.arg);
            EXPECT_EQ(r.rc().ScanEnd, rd.end);
            // The value column means something only where a number was asked for; the zeros in the
            // other rows are filler.
            if (rd.number) { EXPECT_EQ(r.wb->NmbrVal, rd.value); }
        }
    }
}

// A Setting field has to end at its comma. A line end before it sets ErrStop to 1 but still
// delivers "ab"; the end of the text sets ErrStop to 10 together with ScanEnd 1.
TEST(TextArg, SettingFieldStops) {
    RecRunner r;
    r.rc().WorkText = QStringLiteral("ab\r\n,c");
    r.in.FieldRd(Interp::Field::Setting);
    EXPECT_EQ(r.wb->ErrStop, 1);
    EXPECT_EQ(r.rc().ArgText, QStringLiteral("ab"));

    RecRunner s;
    s.rc().WorkText = QStringLiteral("ab");
    s.in.FieldRd(Interp::Field::Setting);
    EXPECT_EQ(s.wb->ErrStop, 10);
    EXPECT_EQ(s.rc().ScanEnd, 1);
}

TEST(TextArg, TextToNumber) {
    struct Case {
        const char* text;
        double value;
        const char* error;
    };
    // Only the front of the text is converted and the rest is ignored, so "1.2.3" gives 1.2. Once
    // an E has been read, though, digits must follow: "1E" is an error and does not fall back to
    // 1.
    const Case cases[] = {
        {" 12abc", 12, ""},      {"-2.5E2x", -250, ""}, {"1.2.3", 1.2, ""},
        {".5", 0.5, ""},         {"7E+1", 70, ""},       {"abc", 0, "数字でない [a]"},
        {"", 0, "文字がない"},   {"1E", 0, "E_,  E_"},  {"1Ex", 0, "E_,  E_"},
        {"1E+", 0, "E+_,  E-_"}, {"+", 0, "+ - ."},      {" .x", 0, "+ - ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecRunner r;
        const bool ok = r.in.CmNTr(q(c.text));
        EXPECT_EQ(ok, !*c.error);
        if (ok) {
            EXPECT_EQ(r.wb->NmbrVal, c.value);
        } else {
            EXPECT_EQ(r.report(), c.error);
            EXPECT_EQ(r.wb->ErrProcRpt.toStdString(), "CmNTr");
        }
    }
}

// leadingNumber is more lenient than CmNTr: an unfinished exponent is dropped, so "2E" gives 2,
// and text without a leading number gives 0.
TEST(TextArg, LeadingNumber) {
    EXPECT_EQ(leadingNumber(u"  3.5e2abc"), 350);
    EXPECT_EQ(leadingNumber(u"2E"), 2);
    EXPECT_EQ(leadingNumber(u"x12"), 0);
    EXPECT_EQ(leadingNumber(u"-"), 0);
    EXPECT_EQ(leadingNumber(u"0x10"), 0);   // no hexadecimal reading
}
