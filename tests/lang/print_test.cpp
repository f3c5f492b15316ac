// The print commands: the character grid, the graph position, the memory
// data print with its format MDtRc, the recorded data KepDt and where it goes.
#include "lang/print_cmds.h"
#include "lang/records.h"
#include "base/cp932.h"
#include "rec_support.h"
#include "support/write_faults.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

// Print commands are run from small programs and checked at three places: the lines handed to the
// printer, the pixels of the picture box, and the record KepDt with its destinations. MDtRc must
// be set before the run, since it decides labels, padding, line breaks and where the record goes.
// A memory print then writes its plain lines and builds KepDt from the same cells, ending with a
// line of elapsed seconds that the tests cut off before comparing. Later tests cover failed saves,
// interrupted runs, the format parser and the menu items that send an existing record elsewhere.
const QString kCrLf = QStringLiteral("\r\n");

// KepDt without its last line, the seconds of the run.
QString withoutSeconds(const QString& d) {
    EXPECT_TRUE(d.endsWith(QStringLiteral("[Sec]\r\n"))) << d.toStdString();
    // Searching from size - 3 passes over the final line end, which starts at size - 2, and finds
    // the one before it. For "ab\r\n9[Sec]\r\n", 12 characters, the search starts at 9 and finds
    // 2, so left(4) keeps "ab\r\n". A record holding only the seconds line gives an empty string.
    const qsizetype e = d.lastIndexOf(kCrLf, d.size() - 3);
    return e < 0 ? QString() : d.left(e + 2);
}

// Pixels of the picture box, in a rectangle of the print scale, that are
// not the background.
int inked(const PictureBox& p, double x0, double y0, double x1, double y1) {
    const QPoint a = p.pixelOf(x0, y0), b = p.pixelOf(x1, y1);
    // The bottom right pixel stands for the background, so a test that draws into that corner
    // would get a wrong count.
    const QRgb back = p.image().pixel(p.image().width() - 1, p.image().height() - 1);
    int n = 0;
    // The right and bottom edges are left out, so rectangles that touch don't count the same
    // pixels twice.
    for (int y = a.y(); y < b.y(); ++y)
        for (int x = a.x(); x < b.x(); ++x)
            if (p.image().pixel(x, y) != back) ++n;
    return n;
}

// The constructor puts the format and a temporary directory of its own into the settings before
// any run, so a saved record lands there and cases can't see each other's files. The directory
// goes away with the runner.
struct PStar : RecRunner {
    QTemporaryDir tmp;
    PStar(const char* format) {
        wb->set.MDtRc = q(format);
        wb->set.TmpDr = tmp.path();
    }
    QString kepDt() const { return wb->KepDt; }
    QString savedFile() const {
        QFile f(tmp.filePath(QStringLiteral("MmDtTmp.TXT")));
        return f.open(QIODevice::ReadOnly) ? cp932::decode(f.readAll()).text : QStringLiteral("<none>");
    }
};

} // namespace

TEST(Print, GridText) {
    RecRunner r;
    r.run(q("10P5;Hello\r\n5 E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed, QStringList{q("Hello")});
    // Column 10, row 5 of the 100 x 100 grid: (400, 100) of the print scale.
    const PictureBox& p = r.wb->pic;
    // One column is 40 units wide and one row 20 high, so column 10, row 5 starts at 400, 100. The
    // two checks below stop 5 units short of the text's top and left edges, at 95 and 395, so a
    // pixel rounded across the edge doesn't count.
    EXPECT_GT(inked(p, 400, 100, 800, 140), 0);
    EXPECT_EQ(inked(p, 0, 0, 4000, 95), 0);
    EXPECT_EQ(inked(p, 0, 100, 395, 140), 0);
    EXPECT_EQ(r.wb->PrntPt, 0);
    EXPECT_EQ(p.currentX, 0);
    EXPECT_EQ(p.currentY, 0);
}

TEST(Print, GridFormsAndGraphPosition) {
    struct Case {
        const char* program;
        std::vector<const char*> lines;
    };
    // The number before P is the column and the one after it the row, either of which can precede
    // text, a J cell or nothing. In the third row N2 holds -4 and the sign is dropped, giving row
    // 4, column 2; a row taken with its sign would be out of range.
    const Case cases[] = {
        {"5 P5 E", {}},                                  // no ";", "J" or "*": nothing
        {"3 j[rec] 7m3 0 PM3J3 E", {"rec"}},             // row |M3| = 7, J3
        {"-4n2 0 j[n] 2 PN2;x\r\nE", {"x"}},
        {"0 P0;\r\nE", {""}},                            // an empty rest prints an empty line
        {"5 j[Hi] 5 PJ E", {"Hi"}},                      // at the graph position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(q(c.program));
        ASSERT_FALSE(r.failed()) << r.report();
        QStringList want;
        for (const char* l : c.lines) want << q(l);
        EXPECT_EQ(r.printed, want);
    }
}

TEST(Print, Reports) {
    struct Case {
        const char* program;
        const char* message;   // start of the message line
        const char* proc;
    };
    // The underscore in a message marks the side at fault: "2051 P1*N" starts beyond the last N
    // cell and gives "_P", while "2050 P2*N" starts on it but would end at 2051 and gives "P_".
    // The procedure name tells which scanner refused, so a missing line end belongs to ChrTrL and
    // not to the print command.
    const Case cases[] = {
        {"100P5;x\r\n", "範囲外  [列]P[行]  0 ≦ 列 ≦ 99", "PrntChShw"},
        {"-1P5;x\r\n", "範囲外  [列]P[行]  0 ≦ 列 ≦ 99", "PrntChShw"},
        {"5P100;x\r\n", "範囲外  [列]P[行]  0 ≦ 行 ≦ 99", "PrntChShw"},
        {"5P5;x", "改行がない", "ChrTrL"},
        {"5Px", "P_", "PrntTr"},
        {"5PMx", "P_ _", "PrntTr"},
        {"5PM20051;x\r\n", "P", "PrntTr"},
        {"5PN2051;x\r\n", "P", "PrntTr"},
        {"5P5J22001", "P", "PrntTr"},
        {"22001 PJ", "PJ", "PrntJ"},
        {"1 P3*Q", "P_ _ _", "PrntMDt"},
        {"-1 P3*N", "X P*N  0 ≦ X", "PrntMDt"},
        {"1 P0*N", "PX*N  1 ≦ X", "PrntMDt"},
        {"2051 P1*N", "_P *", "PrntMDt"},
        {"24001 P1*M", "_P *M  範囲外", "PrntMDt"},
        {"2050 P2*N", "P_ *N  範囲外", "PrntMDt"},
        {"0 P1*t", "_P*t  範囲外", "PrntMDt"},
        {"0 P1*S", "_P*S  範囲外", "PrntMDt"},
        {"1 P99*S", "P_*S  範囲外", "PrntMDt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(q(c.program));
        ASSERT_TRUE(r.failed());
        // Only the start is compared, as the table holds just the beginning of each message.
        EXPECT_EQ(r.report().substr(0, std::string(c.message).size()), c.message) << r.report();
        EXPECT_EQ(r.proc(), c.proc);
        EXPECT_EQ(r.wb->PrntPtX, 4);
    }
}

TEST(Print, ProgramPieceStopsAtTheEndOfTheText) {
    RecRunner r;
    // 12 characters; from 9 on there are only four.
    r.run(q("9 P10*S E;xy"));
    ASSERT_FALSE(r.failed()) << r.report();
    // Ten characters from 9 would reach 18, so the piece is cut at 12. The E it starts with is
    // also the command that ends the run, which is why ";xy" is never executed.
    EXPECT_EQ(r.printed, QStringList{q("E;xy")});
}

TEST(Print, MemoryLinesAndTheLabelledRecord) {
    PStar r("N,0,80,20,RS,L,0,Z");
    r.wb->NMmry[1] = 1.5;
    r.wb->NMmry[2] = 2;
    r.wb->NMmry[3] = 3;
    r.run(q("1 P3*N E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed, (QStringList{q(" 1 1.5"), q(" 2 2"), q(" 3 3")}));
    // Under mode L the width of 20 includes the separating blank: a label of 5, a blank and a
    // value padded to 13 make 19, and the separator makes 20. The printed lines above carry none
    // of this padding.
    const QString item1 = q("    1 1.5") + QString(10, QChar(' ')) + QChar(' ');
    const QString item2 = q("    2 2") + QString(12, QChar(' ')) + QChar(' ');
    const QString item3 = q("    3 3") + QString(12, QChar(' ')) + QChar(' ');
    EXPECT_EQ(withoutSeconds(r.kepDt()), item1 + item2 + item3 + kCrLf);
    EXPECT_FALSE(r.wb->KepDtAutoSave);
}

TEST(Print, LineModesOfTheRecord) {
    // Mode L puts a blank after each item and counts it in the width, so 12 becomes "012 " while
    // 3456 keeps its digits and takes five places. "+" joins full items, and "*" and "#" also drop
    // the zeros in front of the first one. The seventh field, when not 0, is the length of the
    // first line: "#L" with 3 gives "123", then lines of ten. Joined items may be split at a line
    // end, as "+L" does with 0007, but blank-separated ones move whole to the next line.
    struct Case {
        const char* format;
        const char* record;   // KepDt before its seconds line
    };
    // M1..5 = 12, 3456, 7, 89, 1 as four-digit items.
    const Case cases[] = {
        {"0,0,40,4,LZ,L,0,Z", "012 3456 007 089 001 \r\n"},
        {"0,0,40,4,LZ,+,0,Z", "00123456000700890001\r\n"},
        {"0,0,40,4,LZ,*,0,Z", "123456000700890001\r\n"},
        {"0,0,40,4,LZ,#,2,Z", "12\r\n3456000700890001\r\n"},
        {"0,0,10,4,LZ,#,0,Z", "1234560007\r\n00890001\r\n"},
        {"0,0,10,4,LZ,+L,0,Z", "0012345600\r\n0700890001\r\n"},
        {"0,0,10,4,LZ,*L,0,Z", "1234560007\r\n00890001\r\n"},
        {"0,0,10,4,LZ,#L,3,Z", "123\r\n4560007008\r\n90001\r\n"},
        // A line of ten takes two items of four and their separators.
        {"0,0,10,4,RS,L,0,Z", "12  3456 \r\n7   89  \r\n1   \r\n"},
        {"0,0,10,4,LS,L,0,Z", " 12 3456 \r\n  7  89 \r\n  1 \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        PStar r(c.format);
        const int32_t m[] = {12, 3456, 7, 89, 1};
        for (int i = 0; i < 5; ++i) r.wb->MMmry[size_t(i + 1)] = m[i];
        r.run(q("1 P5*M E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(withoutSeconds(r.kepDt()), q(c.record));
    }
}

TEST(Print, LabelsSignsAndWideItems) {
    struct Case {
        const char* format;
        const char* program;
        const char* record;
    };
    // LZ puts its zeros between the sign and the digits, so -12 becomes -00012, while LS puts its
    // blanks before the sign. In the last two rows 12.5 is shown as 12 and 30 sixtieths, once as
    // an angle and once as a time.
    const Case cases[] = {
        {"MN=,0,80,12,RS,+,0,Z", "-12m1 1 P1*M E", "   M1 = -12\r\n"},
        {"MN,0,80,12,LZ,+,0,Z", "-12m1 1 P1*M E", "   M1 -00012\r\n"},
        {"N,0,80,12,LZ,+,0,Z", "-12m1 1 P1*M E", "    1 -00012\r\n"},
        {"N,0,80,12,LS,+,0,Z", "-12m1 1 P1*M E", "    1   -12\r\n"},
        // An item wider than its field is neither cut nor padded.
        {"N,0,80,5,RS,+,0,Z", "123456.789n1 1 P1*N E", "    1 123456.789\r\n"},
        {"N,0,80,5,LZ,+,0,Z", "123456.789n1 1 P1*N E", "    1 123456.789\r\n"},
        {"N,D,80,0,RS,+,0,Z", "12.5n1 1 P1*N E", "    1    12゜30′ 0.00000000″         \r\n"},
        {"0,T,80,0,LZ,+,0,Z", "12.5n1 1 P1*N E", "                   12h 30m  0.00000000s\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + "  " + c.program);
        PStar r(c.format);
        r.run(q(c.program));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(withoutSeconds(r.kepDt()), q(c.record));
    }
}

TEST(Print, CellTextsOfEveryLetter) {
    struct Case {
        const char* program;
        const char* line;   // the first printed line
    };
    // Case matters in the letter: x prints the X memory, X the extended cells in hexadecimal.
    // ":L3" takes characters 1 to 3, so label L3 is shown as 4, the position after it. The t row
    // gives 0031, which is the hexadecimal code of "1", the program's first character.
    const Case cases[] = {
        {"3 j[abc] 3 P1*J E", " J3 abc"},
        {"2.5x4 4 P1*x E", " x4 2.5"},
        {"7m5 5 P1*M E", " M5 7"},
        {"1 P1*t E", " t1 0031"},
        {"0 P1*I E", " I0 0"},
        {":L3 3 P1*l E", " L3 4"},
        {"0 P1*X E", " X0 00000000000000000000"},
        {"1 P1*F E", " F1 00000000000000000000"},
        {"5 P1*C E", " C5 0"},
        {"1 P1*T E", " T1 00"},
        {"1 P1*G E", " G1 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PStar r("MN,0,80,D,RS,L,0,Z");
        r.run(q(c.program));
        ASSERT_FALSE(r.failed()) << r.report();
        // value(0) returns an empty string when nothing was printed, so the case fails instead of
        // reading past the list.
        EXPECT_EQ(r.printed.value(0), q(c.line));
    }
}

TEST(Print, ExtendedCellsAsHexadecimal) {
    // Slot 0 is cells 0, 1 and the low half of 2; slot 1 the high half of 2,
    // then cells 3 and 4.
    PStar r("0,0,80,D,RS,L,0,Z");
    // Each cell repeats one digit, 11111111 to 55555555, so the output shows where it came from. A
    // slot takes two and a half cells, 20 digits: 11111111, 22222222 and 3333 for slot 0.
    for (int i = 0; i < 5; ++i) r.wb->XMmryExt[size_t(i)] = int32_t(0x11111111u * uint32_t(i + 1));
    r.run(q("0 P2*X E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed, (QStringList{q(" 11111111222222223333"), q(" 33334444444455555555")}));
}

TEST(Print, CommaFormatStartsAnewAndAppendsWithoutItsFirstLine) {
    PStar r("MN,CC,80,10,RS,L,0,M+");
    r.wb->NMmry[1] = 1.5;
    r.wb->TxtM[1] = q("old");
    r.run(q("1 P1*N 1 P1*N E"));
    ASSERT_FALSE(r.failed()) << r.report();
    // The second print began KepDt anew; appending took its "F1" line off.
    EXPECT_EQ(withoutSeconds(r.kepDt()), q("   N1 ,1.5 \r\n"));
    // M+ adds to the text memory at each print, so "old" is followed by both records, while KepDt
    // holds only the second.
    EXPECT_TRUE(r.wb->TxtM[1].startsWith(q("old   N1 ,1.5 \r\n")));
    EXPECT_FALSE(r.wb->TxtM[1].contains(q("F1")));
    EXPECT_TRUE(r.wb->TxtM[1].endsWith(r.kepDt()));
    EXPECT_TRUE(r.wb->KepDtAutoSave);
}

TEST(Print, Destinations) {
    {
        // M replaces text memory 1 and gives it a name, and it sets KepDtAutoSave, which stays
        // clear for Z and TF.
        PStar r("N,0,80,20,RS,L,0,M");
        r.wb->NMmry[1] = 4;
        // The box is shown first so that finding it hidden afterwards proves the run hid it.
        r.host.setDataBoxVisible(true);
        r.run(q("1 P1*N E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.wb->TxtM[1], r.kepDt());
        EXPECT_EQ(r.wb->TxtMName[1], q("M1Dt.TXT"));
        EXPECT_FALSE(r.host.dataBoxVisible());
        EXPECT_TRUE(r.wb->KepDtAutoSave);
    }
    {
        PStar r("N,0,80,20,RS,L,0,T");
        r.wb->NMmry[1] = 4;
        r.run(q("1 P1*N E"));
        EXPECT_EQ(records::dataWhole(*r.wb), r.kepDt());
    }
    {
        PStar r("N,0,80,20,RS,L,0,P");
        // With P the record itself is printed as well, after the plain line: the same cell appears
        // once as " 1 4" and once padded to 20.
        r.wb->NMmry[1] = 4;
        r.run(q("1 P1*N E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.printed.value(0), q(" 1 4"));
        EXPECT_TRUE(r.printed.contains(q("    1 4") + QString(12, QChar(' ')) + QChar(' ')));
    }
    {
        PStar r("N,0,80,20,RS,L,0,TF");
        r.wb->NMmry[1] = 4;
        r.run(q("1 P1*N E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.savedFile(), r.kepDt());
        EXPECT_EQ(records::dataWhole(*r.wb), r.kepDt());
        EXPECT_FALSE(r.wb->KepDtAutoSave);
        EXPECT_EQ(r.wb->lbl[Lbl2], QDir(r.tmp.path()).filePath(q("MmDtTmp.TXTにメモリデータを保存")));
    }
    {
        PStar r("N,0,80,20,RS,L,0,0");
        // Destination 0 keeps no record at all, whereas Z fills KepDt and sends it nowhere.
        r.wb->NMmry[1] = 4;
        r.run(q("1 P1*N E"));
        EXPECT_TRUE(r.kepDt().isEmpty());
        EXPECT_EQ(r.printed.value(0), q(" 1 4"));
    }
}

TEST(Print, SavedFileIsCp932WithCrLf) {
    PStar r("MN,0,80,D,RS,L,0,F");
    r.run(q("3 j[あい] 3 P1*J E"));
    ASSERT_FALSE(r.failed()) << r.report();
    QFile f(r.tmp.filePath(QStringLiteral("MmDtTmp.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith(cp932::encode(q("   J3 あい")).bytes));
    EXPECT_TRUE(bytes.endsWith("[Sec]\r\n"));
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
}

TEST(Print, FailedSaveKeepsThePreviousData) {
    PStar r("N,0,80,20,RS,L,0,F");
    QFile old(r.tmp.filePath(QStringLiteral("MmDtTmp.TXT")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    // Fifty items of 20 characters make a record of over 1000, far beyond the limit of 64 set
    // below. The limit ends with its block, before the old file is read back.
    for (int i = 1; i <= 50; ++i) r.wb->NMmry[size_t(i)] = i;
    {
        morva::test::FileSizeLimit limit(64);
        r.run(q("1 P50*N E"));
    }
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.savedFile(), q("previous"));
}

TEST(Print, LongRunSavesItsDataAtTheEnd) {
    for (bool long_ : {true, false}) {
        SCOPED_TRACE(long_);
        PStar r("N,0,80,20,RS,L,0,M");
        r.wb->NMmry[1] = 4;
        // The run's clock started 100 s earlier than it did.
        if (long_) r.host.onYield = [&r] { r.wb->TKep_PgSt -= 100000; r.host.onYield = nullptr; };
        // The hook moves the start time back by 100000 ms at the first yield and then removes
        // itself; left in place it would move it again at later yields. With 100 s on the clock
        // the record is also saved to the file when the run ends, though M names only the text
        // memory.
        r.run(q("1 P1*N"));
        ASSERT_FALSE(r.failed()) << r.report();
        if (long_) {
            EXPECT_GE(r.wb->DfTmKep, 100);
            EXPECT_EQ(r.savedFile(), r.kepDt());
        } else {
            EXPECT_EQ(r.savedFile(), q("<none>"));
        }
    }
}

TEST(Print, ProgramOffDuringTheMemoryPrintStopsIt) {
    PStar r("N,0,80,20,RS,L,0,Z");
    // The program is switched off from inside the print, at its first yield. That counts as a
    // normal stop: no report, no lines, and PrntPtX at 4 just as after a failed print.
    r.host.onYield = [&r] { r.in.ProgramOff(); };
    r.run(q("1 P3*N 5"));
    EXPECT_FALSE(r.failed());
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_EQ(r.wb->PrntPtX, 4);
}

TEST(Print, FormatFields) {
    struct Case {
        const char* text;
        const char* error;   // empty: parsed
    };
    // The number closing each message is the field at fault, counted from 1. Commas are looked for
    // before a line end, so "N,0\r\n80" is missing the one after field 2 although more commas
    // follow.
    const Case cases[] = {
        {"MN,0,80,D,RS,L,0,Z", ""},   // as KEP.INI ships it
        {" N, DCC, 10,10,LZ,#L,3,TF", ""},
        {"N,0,80", "MDtRc コンマ(,) がない 3"},
        {"N,0,80,D,RS,L,0", "MDtRc コンマ(,) がない 7"},
        {"N,0\r\n80,D,RS,L,0,Z", "MDtRc コンマ(,) がない 2"},
        {"X,0,80,D,RS,L,0,Z", "MDtRc の設定が正しくない 1"},
        {"N,Q,80,D,RS,L,0,Z", "MDtRc の設定が正しくない 2"},
        {"N,0,x,D,RS,L,0,Z", "MDtRc の設定が正しくない 3"},
        {"N,0,80,E,RS,L,0,Z", "MDtRc の設定が正しくない 4"},
        {"N,0,80,D,RZ,L,0,Z", "MDtRc の設定が正しくない 5"},
        {"N,0,80,D,RS,L+,0,Z", "MDtRc の設定が正しくない 6"},
        {"N,0,80,D,RS,L,-1,Z", "MDtRc の設定が正しくない 7"},
        {"N,0,80,D,RS,L,0,Q", "MDtRc の設定が正しくない 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecRunner r;
        r.wb->set.MDtRc = q(c.text);
        r.run(q("1 P1*N E"));
        if (!*c.error) {
            EXPECT_FALSE(r.failed()) << r.report();
            continue;
        }
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report(), c.error);
        EXPECT_EQ(r.proc(), "MDtRcTr");
        EXPECT_EQ(r.wb->ErrKind.toStdString(), "ErMsg");
    }
    // The limits of the numbers.
    RecRunner r;
    // A line length of 5 is raised to 10, and the item width and first line are then held to that
    // length, so 2000 and 3000 both become 10.
    ASSERT_TRUE(prnt::MDtRcTr(r.in, q("N,0,5,2000,RS,L,3000,Z")));
    EXPECT_EQ(r.wb->rc.mdt.lineLen, 10);
    EXPECT_EQ(r.wb->rc.mdt.itemWidth, 10);
    EXPECT_EQ(r.wb->rc.mdt.firstLen, 10);
    // At the upper end 5000 is lowered to 1000, and D as the item width is stored as 0.
    ASSERT_TRUE(prnt::MDtRcTr(r.in, q("N,0,5000,D,RS,L,0,Z")));
    EXPECT_EQ(r.wb->rc.mdt.lineLen, 1000);
    EXPECT_EQ(r.wb->rc.mdt.itemWidth, 0);
    // Outside a run the report has no program position.
    EXPECT_FALSE(prnt::MDtRcTr(r.in, q("N,0")));
    EXPECT_EQ(r.wb->ErrKind.toStdString(), "ErMsgNPg");
}

TEST(Print, DataMenuItemsAndControlCommand) {
    PStar r("N,0,80,20,RS,L,0,Z");
    prnt::DtClpBRc_Click(r.in);
    EXPECT_EQ(r.lbl(Lbl2), "データがない");
    r.wb->NMmry[1] = 4;
    r.run(q("1 P1*N E"));
    ASSERT_FALSE(r.failed()) << r.report();
    const QString data = r.kepDt();
    ASSERT_FALSE(data.isEmpty());

    prnt::DtClpBRc_Click(r.in);
    EXPECT_EQ(r.host.clipboardText(), data);
    EXPECT_EQ(r.lbl(Lbl2), "クリップボードにデータを記録");
    prnt::DtDTxtBoxRc_Click(r.in);
    EXPECT_EQ(records::dataWhole(*r.wb), data);
    EXPECT_TRUE(r.host.dataBoxVisible());
    prnt::DtFlRc_Click(r.in);
    EXPECT_EQ(r.savedFile(), data);
    EXPECT_FALSE(r.wb->BusySw);

    // During a run that is not at a halt command the items are refused.
    r.wb->PgON = 1;
    r.wb->lbl[Lbl2].clear();
    prnt::DtClpBRc_Click(r.in);
    EXPECT_EQ(r.lbl(Lbl2), "プログラムの終了が必要");
    r.wb->PgON = 0;

    // "%DD" records the data of this run into the data box.
    PStar s("N,0,80,20,RS,L,0,Z");
    s.wb->NMmry[1] = 4;
    s.run(q("1 P1*N %DD E"));
    ASSERT_FALSE(s.failed()) << s.report();
    EXPECT_EQ(records::dataWhole(*s.wb), s.kepDt());
    EXPECT_TRUE(s.host.dataBoxVisible());
}
