// Texts as files really come: CR LF, lone CR, lone LF and their mixes through
// every place that reads or cuts at line breaks, and decode errors at the
// exact byte offset after breaks and double-byte characters.
#include "text/text_support.h"
#include "text/pages.h"
#include "text/editor.h"
#include "search/search.h"
#include "base/cp932.h"
#include "base/textfile.h"
#include "db/csv.h"
#include "db/database.h"
#include "help/info.h"
#include "print/layout.h"
#include "settings/inifile.h"
#include "lang/rec_support.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

namespace {

QByteArray cp(const QString& t) { return cp932::encode(t).bytes; }

// The break kinds a file can hold between two lines, and after the last.
struct Break { const char* name; const char* text; };
const Break kBreaks[] = {
    {"CR LF", "\r\n"},     {"lone LF", "\n"},       {"lone CR", "\r"},
    {"CR CR LF", "\r\r\n"}, {"LF CR", "\n\r"},       {"LF then CR LF", "\n\r\n"},
};

} // namespace

// A replace can leave lone CRs and LFs in the whole text, which the box
// shows as CR LF: every position handed to the box (a jump, a halt, an
// error, the start at the cursor, the cursor line) must land on the same
// character in both, and an unedited save writes the text as it stands.
TEST(LineBreaks, LoneBreaksInTheWholeTextPutTheCaretOnTheSameCharacter) {
    for (const Break& b : kBreaks) {
        SCOPED_TRACE(b.name);
        const QString br = QString::fromLatin1(b.text);
        {
            TextBench t;
            const QString raw = QStringLiteral("1+2=") + br + QStringLiteral("3+4=") + br + QStringLiteral("5, 6");
            t.in.wholeTextSet(raw);
            for (int n = 1; n <= int(raw.size()); ++n) {
                if (raw[n - 1] == u'\r' || raw[n - 1] == u'\n') continue;
                search::jumpTo(t.in, n, false);
                EXPECT_EQ(t.host.tfxText().mid(t.host.caret(), 1), raw.mid(n - 1, 1)) << n;
                // Lbl1 counts characters of the whole text.
                EXPECT_EQ(t.lbl(Lbl1).rfind(std::to_string(n - 1) + "[字]", 0), 0u) << t.lbl(Lbl1);
            }
            const QString out = t.path(QStringLiteral("out.txt"));
            ASSERT_TRUE(t.ops.TxtFSv(out));
            EXPECT_EQ(TextBench::bytes(out), cp(raw));

            // A halt puts the caret before the halt command.
            t.wb->set.HltCr = 1;
            t.in.KepStVB_Click();
            ASSERT_NE(t.wb->HLTON, Halt::None);
            const QString box = t.host.tfxText();
            EXPECT_EQ(t.host.caret(), box.indexOf(QChar(',')));
        }
        {
            // An error puts the caret before the faulty character.
            TextBench t;
            t.in.wholeTextSet(QStringLiteral("1+2=") + br + br + QStringLiteral("k"));
            t.in.KepStVB_Click();
            ASSERT_TRUE(t.failed());
            EXPECT_EQ(t.host.tfxText().mid(t.host.caret(), 1), QStringLiteral("k"));
        }
        {
            // The start at the cursor begins right after it.
            TextBench t;
            t.in.wholeTextSet(QStringLiteral("9=") + br + QStringLiteral("7="));
            t.in.setStartOption(1);
            t.host.setCaret(int(t.host.tfxText().indexOf(QChar('7'))) - 1);
            t.printed.clear();
            t.in.KepStVB_Click();
            ASSERT_FALSE(t.failed()) << t.printed.join(QChar('|')).toStdString();
            EXPECT_EQ(t.printed.join(QChar('|')).toStdString(), " 7");
        }
    }
}

// The run reads the text as the box shows it: a comment ends at the end of
// its line and a line text at its break, whatever kind of break the file
// has, as in batch mode and after any edit of the box.
TEST(LineBreaks, AProgramFileRunsAlikeWhateverItsBreaks) {
    for (const Break& b : kBreaks) {
        for (const bool breakAtEnd : {false, true}) {
            SCOPED_TRACE(std::string(b.name) + (breakAtEnd ? ", break at the end" : ""));
            const QByteArray br(b.text);
            const QByteArray bytes = "1+2= ;note 9+9=" + br + "#SndKy;keys" + br + "3+4=" + (breakAtEnd ? br : "");
            TextBench t;
            ASSERT_TRUE(t.ops.TxtFOpn(t.write(QStringLiteral("p.txt"), bytes)));
            t.in.KepStVB_Click();
            ASSERT_FALSE(t.failed()) << t.printed.join(QChar('|')).toStdString();
            EXPECT_EQ(t.printed.join(QChar('|')).toStdString(), " 7");
            EXPECT_EQ(t.wb->set.SndKy, QStringLiteral("keys"));
            // The second run finds the text as the first left it.
            t.printed.clear();
            t.in.KepStVB_Click();
            EXPECT_EQ(t.printed.join(QChar('|')).toStdString(), " 7");
        }
    }
}

// Page and data-box cuts look for a CR only: a lone CR is a cut point, a
// lone LF is not (the cut then falls at exactly TxtEx characters).
TEST(LineBreaks, PageAndDataCutsAtEachKindOfBreak) {
    struct Case {
        const char* brk;
        int pageLen;     // characters of page 1
        int restFrom;    // first character of the data box's rest (0-based)
    };
    const Case cases[] = {
        {"\r\n", 992, 990},     // CR LF stays on the page, begins the rest
        {"\r", 991, 990},       // a lone CR: cut after it
        {"\n", 1000, 1000},     // a lone LF: no cut point
        {"\r\r\n", 993, 991},   // the last CR, with its LF
        {"\n\r", 992, 991},
        {"\r\n\r", 993, 992},   // a CR as the last break, without LF after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.brk).toHex().toStdString());
        TextBench t;
        t.wb->set.TxtEx = 1000;
        const QString all = QString(990, QChar('a')) + QString::fromLatin1(c.brk) + QString(600, QChar('b'));
        t.wb->TFXAll = all;
        pages::firstPage(t.in);
        EXPECT_EQ(t.wb->tx.TFXPage, 1);
        EXPECT_EQ(int(all.size()) - int(t.wb->tx.TFXAfter.size()), c.pageLen);
        EXPECT_EQ(t.wb->tx.TFXEndShift, 1000 - c.pageLen);
        // Paging on and back leaves the whole text as it stands.
        pages::cutPage(t.in, 2, true);
        EXPECT_EQ(t.wb->tx.TFXBefore.size(), c.pageLen);
        pages::cutPage(t.in, 1, true);
        EXPECT_EQ(t.wb->TFXAll, all);

        t.wb->tx.DtTxAll = all;
        pages::cutData(t.in);
        EXPECT_EQ(t.wb->rc.DtTxBox, all.left(c.restFrom));
        EXPECT_EQ(t.wb->rc.DtTxRest, all.mid(c.restFrom));
    }
}

// Memory J: "JL" counts CR LF pairs only; the line split ends lines at CR
// (a lone one too) and drops every LF from its line.
TEST(LineBreaks, RecordMemoryCountsAndSplitsLines) {
    struct Case {
        const char* text;
        int pairs;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\nc", 2, {"a", "b", "c"}},
        {"a\nb\nc", 0, {"abc"}},
        {"a\rb\rc", 0, {"a", "b", "c"}},
        {"a\r\r\nb", 1, {"a", "", "b"}},
        {"a\n\rb", 0, {"a", "b"}},
        {"a\r\nb\r\n", 2, {"a", "b", ""}},      // a final break leaves an empty line
        {"a\r\nb\r", 1, {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.text).toHex().toStdString());
        test::RecRunner r;
        r.rc().JMmry[5] = QString::fromLatin1(c.text);
        r.run("5 JL E");
        EXPECT_EQ(r.X(), c.pairs);
        r.run("5 JJL1,10,19 E");
        ASSERT_FALSE(r.failed()) << r.report();
        const int last = 10 + int(c.lines.size()) - 1;
        EXPECT_EQ(r.IntX(), last);
        for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(r.J(10 + int(k)), c.lines[k]) << k;
    }
}

// CSV imports: every kind of break ends a record outside quotes and stays
// in the field inside them; a final break adds no record.
TEST(LineBreaks, CsvRecordsEndAtEveryKindOfBreak) {
    struct Case {
        const char* text;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"h1,h2\r\n1,2\r\n3,4", {{"1", "2"}, {"3", "4"}}},
        {"h1,h2\n1,2\n3,4\n", {{"1", "2"}, {"3", "4"}}},
        {"h1,h2\r1,2\r3,4\r", {{"1", "2"}, {"3", "4"}}},
        {"h1,h2\n\r1,2", {{"", ""}, {"1", "2"}}},          // LF CR: two breaks
        {"h1,h2\r\n\"a\rb\",\"c\nd\"\r\n", {{"a\rb", "c\nd"}}},
        {"h1,h2\r\n1,2\r\n\r\n\n", {{"1", "2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.text).toHex().toStdString());
        db::CsvTable t;
        QString why;
        ASSERT_TRUE(db::parseCsv(QByteArray(c.text), t, &why)) << why.toStdString();
        EXPECT_EQ(t.header, (QStringList{"h1", "h2"}));
        ASSERT_EQ(t.rows.size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(t.rows[i], c.rows[i]) << i;
    }
}

// Print rows: lines end at CR (an LF after it is consumed), a lone LF is a
// blank inside its line.
TEST(LineBreaks, PrintRowsAtMixedBreaks) {
    struct Case { const char* text; std::vector<const char*> rows; };
    const Case cases[] = {
        {"ab\r\r\ncd", {"ab", "", "cd"}},
        {"ab\n\rcd", {"ab ", "cd"}},
        {"ab\r\n\ncd", {"ab", " cd"}},
        {"ab\r\n", {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QByteArray(c.text).toHex().toStdString());
        const std::vector<QString> rows = print::splitRows(QString::fromLatin1(c.text), 80);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].toStdString(), c.rows[i]) << i;
    }
}

// The offset of the first bad byte counts bytes of the file: a line break
// is one or two bytes, a double-byte character two (three or four in UTF-8,
// after the three bytes of the mark).
TEST(LineBreaks, DecodeErrorsNameTheByteOffsetAfterBreaksAndWideCharacters) {
    const QByteArray bom("\xEF\xBB\xBF");
    struct Case { bool utf8; QByteArray bytes; qsizetype offset; };
    const std::vector<Case> cases{
        {false, cp(QStringLiteral("あ\r\n\r")) + "\x85\x40", 5},
        {false, cp(QStringLiteral("計\n算\r\n")) + "\xFF", 7},
        {false, cp(QStringLiteral("ｱ\r\r\nい")) + "\x82", 6},        // a lead byte at the end
        {false, cp(QStringLiteral("\n\n\n")) + "\xA0", 3},
        {true, bom + QStringLiteral("あ\r\n\n").toUtf8() + "\xFF", 9},
        {true, bom + QStringLiteral("😀\r").toUtf8() + "\xC0\x80", 8},
        {true, bom + QStringLiteral("a\nい\r\n").toUtf8() + "\xE3\x81", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        const cp932::Decoded d = c.utf8 ? cp932::decodeUtf8(c.bytes) : cp932::decode(c.bytes);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.badOffset, c.offset);
        if (c.utf8) continue;
        // The file routine and the CSV import name the same offset.
        TextBench t;
        const textfile::ReadResult r = textfile::read(t.write(QStringLiteral("b.txt"), c.bytes));
        EXPECT_EQ(r.fault, 62);
        EXPECT_EQ(r.why.toStdString(), "byte offset " + std::to_string(c.offset));
        db::CsvTable table;
        QString why;
        EXPECT_FALSE(db::parseCsv(c.bytes, table, &why));
        EXPECT_NE(why.toStdString().find("(バイト位置 " + std::to_string(c.offset) + ")"), std::string::npos)
            << why.toStdString();
    }
}

// KEP.INI: every kind of break ends a line, a value never keeps a CR or LF,
// and recording keeps the header and the comment part as they stand.
TEST(LineBreaks, SettingsFileLinesAtEveryKindOfBreak) {
    const char* texts[] = {
        "OtCnt=7\rTxtEx=2000\rSndKy=ab",
        "OtCnt=7\nTxtEx=2000\nSndKy=ab\n",
        "OtCnt=7\r\r\nTxtEx=2000\r\r\nSndKy=ab\r",
        "OtCnt=7\n\rTxtEx=2000\n\rSndKy=ab\n\r",
        "[Main]\rOtCnt=7\n\r\nTxtEx=2000\r\nSndKy=ab",
        "; OtCnt=5\rOtCnt=7\r\n;x\nTxtEx=2000\rSndKy=ab\r\n[Comment]\rTxtEx=3000",
    };
    for (const char* t : texts) {
        SCOPED_TRACE(QByteArray(t).toHex().toStdString());
        const IniRead r = readIni(QString::fromLatin1(t), Settings());
        EXPECT_TRUE(r.unknownKey.isEmpty()) << r.unknownKey.toStdString();
        EXPECT_EQ(r.values.OtCnt, 7);
        EXPECT_EQ(r.values.TxtEx, 2000);
        EXPECT_EQ(r.values.SndKy, QStringLiteral("ab"));
    }

    SettingsBlocks blocks;
    blocks.main = QStringLiteral("[Main]");
    const QString out = recordText(QStringLiteral("; a\r%1=D\n[Main]\rOtCnt=7\r\n[Comment]\nx\ry\n\r\n"), blocks);
    EXPECT_TRUE(out.startsWith(QStringLiteral("; a\r%1=D\r\n[Main]\r\n"))) << out.toStdString();
    EXPECT_TRUE(out.endsWith(QStringLiteral("\r\n\r\n[Comment]\nx\ry\r\n"))) << out.toStdString();
}

// The editor operations take a line to its CR (an LF right after it belongs
// to the break, any other LF to the line) and write every line with CR LF.
TEST(LineBreaks, EditorOperationsAtMixedBreaks) {
    struct Move { const char* text; int a, b; const char* result; };
    const Move moves[] = {
        {"a,b\r\r\nc,d\rx,y\ny,z", 2, 1, "b,a\r\n\r\nd,c\r\ny\ny,x,z\r\n"},
        {"a,b\n\rc,d\r", 1, 2, "b\n,a\r\nd,c\r\n"},
        {"a,b\r\n\n", 2, 1, "b,a\r\n\n\r\n"},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(QByteArray(m.text).toHex().toStdString());
        const editor::ColumnMove r = editor::moveColumn(QString::fromLatin1(m.text), m.a, m.b);
        EXPECT_EQ(r.failure, 0);
        EXPECT_EQ(r.text.toStdString(), m.result);
    }
    // Fixed-width breaks drop every CR and LF first.
    EXPECT_EQ(editor::breakFixed(QStringLiteral("ab\rcd\nef\r\n\r"), 4).toStdString(), "abcd\r\nef");

    struct Compare { const char* a; const char* b; std::vector<std::string> printed; };
    const Compare compares[] = {
        {"x\ry", "x\r\ny", {"比較終了 2行まで同じ"}},
        {"x\r\r\ny", "x\r\n\r\ny", {"比較終了 3行まで同じ"}},
        {"x\ny", "x\r\ny", {"データテキストボックス", "1行", "x"}},
    };
    for (const Compare& c : compares) {
        SCOPED_TRACE(QByteArray(c.a).toHex().toStdString());
        test::Runner r;
        pages::setWhole(r.in, QString::fromLatin1(c.a));
        r.wb->rc.DtTxBox = QString::fromLatin1(c.b);
        editor::CmprsnTr(r.in);
        std::vector<std::string> got;
        for (const QString& l : r.printed) got.push_back(l.toStdString());
        EXPECT_EQ(got, c.printed);
    }
}

// The file information counts lines as the box shows them (each CR LF, lone
// CR and lone LF one break) and names the first byte that is no text by its
// place in the file, counted from 1, in either encoding.
TEST(LineBreaks, FileInformationLinesAndTheFirstBadByte) {
    const QByteArray bom("\xEF\xBB\xBF");
    struct Case { QByteArray bytes; const char* encoding; int lines; };
    const std::vector<Case> cases{
        {"a\r\r\nb", "Shift_JIS (CP932)", 3},
        {"a\n\rb\r", "Shift_JIS (CP932)", 4},
        {"\r\n", "Shift_JIS (CP932)", 2},
        {"a", "Shift_JIS (CP932)", 1},
        {bom + "a\rb\n", "UTF-8 (BOM 付き)", 3},
        {QByteArray("\x80", 1), "Shift_JIS (CP932) ではない ( 1 バイト目 )", 0},
        {cp(QStringLiteral("あ\r\n\r")) + "\x85\x40", "Shift_JIS (CP932) ではない ( 6 バイト目 )", 3},
        {bom + QStringLiteral("あ\n").toUtf8() + "\xFF", "UTF-8 ではない (BOM 付き) ( 8 バイト目 )", 2},
        {bom + "\xC0\x80", "UTF-8 ではない (BOM 付き) ( 4 バイト目 )", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        TextBench t;
        const QString info = help::fileInfoText(t.write(QStringLiteral("i.txt"), c.bytes));
        EXPECT_NE(info.indexOf(QStringLiteral("文字コード:  ") + QString::fromUtf8(c.encoding) + QChar('\n')), -1)
            << info.toStdString();
        EXPECT_NE(info.indexOf(QStringLiteral("行数:  %1").arg(c.lines)), -1) << info.toStdString();
    }
}

// A DSN file's lines end at CR LF, a lone CR or a lone LF alike.
TEST(LineBreaks, DsnFileLinesAtEveryKindOfBreak) {
    for (const Break& b : kBreaks) {
        SCOPED_TRACE(b.name);
        const QByteArray br(b.text);
        QString out, why;
        ASSERT_TRUE(db::dsnConnection("[ODBC]" + br + "DRIVER=PostgreSQL Unicode" + br + "PWD=x" + br +
                                          "DATABASE=db" + br + "[Other]" + br + "X=1",
                                      out, &why))
            << why.toStdString();
        EXPECT_EQ(out.toStdString(), "DRIVER={PostgreSQL Unicode};DATABASE=db");
    }
    QString out, why;
    EXPECT_FALSE(db::dsnConnection(cp(QStringLiteral("[ODBC]\r\nDRIVER=あ\r")) + "\x85\x40", out, &why));
    EXPECT_EQ(why.toStdString(), "CP932 のテキストではない (バイト位置 18)");
}

// A jump to a line counts CRs (an LF right after one belongs to it); the
// caret lands on the line's first character in the box.
TEST(LineBreaks, JumpsToALineCountCrs) {
    TextBench t;
    t.in.wholeTextSet(QStringLiteral("a\rb\nc\r\nd\r\r\ne"));
    for (const auto& [line, ch] : std::vector<std::pair<int, const char*>>{
             {1, "a"}, {2, "b"}, {3, "d"}, {5, "e"}, {9, "e"}}) {
        SCOPED_TRACE(line);
        search::jumpTo(t.in, line, true);
        if (line == 9) continue;   // beyond the last line: the end of the text
        EXPECT_EQ(t.host.tfxText().mid(t.host.caret(), 1).toStdString(), ch);
    }
    EXPECT_EQ(t.host.caret(), t.host.tfxText().size());
}
