// Settings values that tell the plausible readings of each limit and
// fallback apart: negatives where the absolute value is taken (and where it
// is not), fallbacks that are not the smallest allowed value, values just
// inside and outside each limit, halves (ties to even), hexadecimal forms
// and empty values; read from the shipped settings file with one line
// changed, and set by the "#" commands.
#include "settings/inifile.h"
#include "lang/iniops.h"
#include "lang/rec_support.h"
#include "text/text_support.h"
#include "base/cp932.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::TextBench;

namespace {

// Feeds edge values into the settings by two routes and checks the value that results. The file
// tests take the shipped KEP.INI from here, change or add one line, write it to the bench's own
// folder and load it, so the other settings keep valid values. The command tests run a short
// program with a "#" command in a RecRunner and read Lbl2, the report or the stored fields. The
// two routes can treat the same number differently, so an expected value from one table does not
// carry over to the other. Benches and runners are made anew per case and share no state.
QString shippedText() {
    return cp932::decode(TextBench::bytes(QStringLiteral(MORVA_TESTDATA "/../../settings/KEP.INI"))).text;
}

struct IniBench : TextBench {
    IniOps ini{in, ops};
    // The path must name the same file that loadWith writes, or INILoad would not see the changed
    // line.
    IniBench() { ini.iniPath = path(QStringLiteral("KEP.INI")); }
    // The shipped file with the line of `key` (which it must have) replaced.
    bool loadWith(const char* key, const QString& line) {
        // The text is decoded for the change and encoded as CP932 again when written. The pattern
        // stops before the line break, so the CR LF after the value stays in place.
        QString text = shippedText();
        const QRegularExpression re(QStringLiteral("(?m)^") + QLatin1String(key) + QStringLiteral("=[^\\r\\n]*"));
        // If the key had no line, the replacement would do nothing and the unchanged file would
        // load; the check makes such a case fail instead of testing the shipped value.
        EXPECT_TRUE(re.match(text).hasMatch()) << key;
        text.replace(re, line);
        write(QStringLiteral("KEP.INI"), cp932::encode(text).bytes);
        return ini.INILoad();
    }
};

struct FileCase {
    const char* key;
    const char* value;
    const char* live;   // the value as the settings text shows it after loading
};

} // namespace

// The groups differ in the steps before the limit. TxtEx=-5000 goes straight to its lower limit
// 1000, while TmDfT=-70000 first becomes 70000 and then the upper limit 65530. For keys with a few
// allowed values there is no nearest one: PrPcP=3 and PrPcP=-1 both give 1, though 0 and 2 are
// allowed too.
TEST(SettingsVariants, FileValuesAtEachLimitAndFallback) {
    // Whole-number keys round halves to the even neighbour: 1000.5 gives 1000 and 1001.5 gives
    // 1002. Rounding can decide whether a value is allowed: TFnOt=1110.5 becomes 1110 and stays,
    // 1111.5 becomes 1112 and falls back to 0. In the same way PrClM=0.5 rounds to 0, which is not
    // allowed, and gives 2, while PrnDv=1.5 rounds to the allowed 2.
    const FileCase cases[] = {
        // Limited, not absolute: a negative goes to the lower limit.
        {"TxtEx", "-5000", "1000"},      {"TxtEx", "999", "1000"},      {"TxtEx", "30001", "30000"},
        {"TxtEx", "1000.5", "1000"},     {"TxtEx", "1001.5", "1002"},   {"TxtEx", "29999.5", "30000"},
        {"TxtEx", "&H7D0", "2000"},      {"TxtEx", "2.5E3", "2500"},    {"TxtEx", "1500abc", "1500"},
        {"OtCnt", "-7", "1"},            {"OtCnt", "0.5", "1"},         {"OtCnt", "1.5", "2"},
        {"OtCnt", "100000.5", "100000"}, {"OtCnt", "100001", "100000"}, {"OtCnt", "&h10", "16"},
        {"OtCnt", "", "500"},            {"OtCnt", "   ", "500"},       // an empty value is ignored
        {"TbStp", "0", "1"},             {"TbStp", "-5", "1"},          {"TbStp", "1001", "1000"},
        {"TbStp", "2.5", "2"},
        // Absolute value, then limited.
        {"TmDfT", "-20", "20"},          {"TmDfT", "-70000", "65530"},  {"TmDfT", "9.5", "10"},
        {"TmDfT", "10.5", "10"},         {"TdDfT", "65530.5", "65530"}, {"TwDfT", "-65531", "65530"},
        {"ScrGX", "-2", "2"},            {"ScrGX", "-0.05", "0.1"},     {"ScrGY", "10.5", "10"},
        {"ScrGY", "0.15", "0.15"},       // a real value: not rounded
        {"XYPtM", "0", "1"},             {"XYPtM", "-3", "1"},          {"XYPtC", "16", "15"},
        {"XYPtC", "15.5", "15"},
        {"WndXY", "-1", "0.25"},         {"WndXY", "0.2", "0.25"},      {"WndXY", "5.5", "5"},
        {"ScrMd", "-2.3", "2.3"},        {"ScrMd", "7.5", "5.5"},       {"ScrMd", "0.1", "0.2"},
        {"ScrMd", "1", "1.2"},           {"ScrMd", "3.995", "3.99"},
        {"SmlSz", "-0.5", "0.5"},        {"SmlSz", "0.1", "0.2"},       {"SmlSz", "1", "0.99"},
        {"TPSzS", "-0.3", "0.3"},        {"TPSz0", "0.01", "0.05"},     {"TPSzL", "0.96", "0.95"},
        {"TPSzP", "-1", "0.95"},         {"TPSzT", "0.05", "0.05"},
        {"TPVSA", "-10", "-10"},         {"TPVSA", "-20", "-15"},       {"TPMSA", "15.5", "15"},
        {"TFnOt", "1111", "1111"},       {"TFnOt", "1112", "0"},        {"TFnOt", "-1112", "0"},
        {"TFnOt", "1111.5", "0"},        {"TFnOt", "1110.5", "1110"},   {"PFnOt", "1112", "0"},
        {"PXYSz", "-5", "5"},            {"PXYSz", "0", "1"},           {"PXYSz", "0.5", "1"},
        {"PGrSz", "1000.5", "1000"},     {"PGrSz", "-2000", "1000"},
        {"PrUDf", "-30", "-25"},         {"PrUDf", "24.5", "24.5"},     {"PrLDf", "25.5", "25"},
        {"PrSDf", "-3", "3"},            {"PrEDf", "-12", "-10"},       {"PrEDf", "-9.5", "-9.5"},
        {"PrEDf", "40", "40"},
        // Only some values allowed; the fallback is not always the smallest.
        {"PrnDv", "2", "2"},             {"PrnDv", "3", "1"},           {"PrnDv", "0", "1"},
        {"PrnDv", "1.5", "2"},           {"PrnDv", "2.5", "2"},         {"PrnDv", "-2", "1"},
        {"PrPDf", "2", "2"},             {"PrPDf", "5", "1"},
        {"PrBth", "2", "2"},             {"PrBth", "3", "0"},           {"PrBth", "-1", "0"},
        {"PrBth", "1.5", "2"},
        {"PrDrc", "2", "2"},             {"PrDrc", "0", "1"},           {"PrDrc", "3", "1"},
        {"PrClM", "1", "1"},             {"PrClM", "0", "2"},           {"PrClM", "3", "2"},
        {"PrClM", "0.5", "2"},
        {"PrPcP", "0", "0"},             {"PrPcP", "2", "2"},           {"PrPcP", "3", "1"},
        {"PrPcP", "-1", "1"},
        // Absolute value; 0 falls back, and not to the default.
        {"PrSUH", "0", "200"},           {"PrSUH", "-50", "50"},        {"PrSUW", "0", "100"},
        {"PrSCH", "0", "200"},           {"PrSCH", "-0", "200"},        {"PrSCW", "0", "100"},
        {"PrSCW", "-150", "150"},
        {"PrEPg", "0", "E"},             {"PrEPg", "", "E"},            {"PrEPg", "3", "3"},
        // Colours: hexadecimal with or without "&H", blanks ignored.
        {"TFClr", "&HFF", "FF"},         {"TFClr", "ff", "FF"},         {"TBClr", "&h00FFFFFF", "FFFFFF"},
        {"PFClr", "FF FF", "FFFF"},      {"PLClr", "0000000FF", "FF"},
        // Texts whose empty value keeps the default.
        {"CmTxE", "", "*TxtEnd*"},       {"ATMCM", "", "+++"},          {"ATMDM", "", "ATO0"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        IniBench b;
        const bool ok = b.loadWith(c.key, QLatin1String(c.key) + QChar('=') + QString::fromUtf8(c.value));
        // The values in this table are corrected without a report, so the load must succeed; a
        // load that fails ends the test before the value is compared.
        ASSERT_TRUE(ok) << b.printed.join(QChar('|')).toStdString();
        // Compared as text, so the form counts as well: colours come back in capitals without "&H"
        // or leading zeros, and 0.25 must not appear with further digits.
        EXPECT_EQ(keyValue(b.wb->set, c.key, false).toStdString(), c.live);
    }
}

// Only the exact single letters G and R choose rows and columns. Small letters and longer words
// such as "GR" are not errors; they fall back to the unit of characters, just as "J" does.
TEST(SettingsVariants, FileCursorMoveUnitIsCaseSensitive) {
    for (const auto& [value, word] : std::vector<std::pair<const char*, const char*>>{
             {"G", "行数"}, {"R", "列数"}, {"g", "字数"}, {"r", "字数"}, {"GR", "字数"}, {"J", "字数"}}) {
        SCOPED_TRACE(value);
        IniBench b;
        ASSERT_TRUE(b.loadWith("CrsMv", QStringLiteral("CrsMv=") + QLatin1String(value)));
        EXPECT_EQ(b.lbl(LCrMv), word);
    }
}

// The size of the number decides, not the count of digits: 1000000 is one above FFFFFF and is
// refused, while nine digits with leading zeros load in the table of limits above. A minus sign or
// an "x" is refused as a character, before any question of size.
TEST(SettingsVariants, FileColoursOutsideTheRuleStopTheLoad) {
    struct Case { const char* value; const char* report; };
    const Case cases[] = {
        {"1000000", " 16M色(0～FFFF)　[1000000] "},
        {"-FF", " カラーの設定文字が &, H, 0～9, A～F 以外　[-FF] "},
        {"0x10", " カラーの設定文字が &, H, 0～9, A～F 以外　[0x10] "},
        {"FFFFFFF", " 16M色(0～FFFF)　[FFFFFFF] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        IniBench b;
        EXPECT_FALSE(b.loadWith("PBClr", QStringLiteral("PBClr=") + QLatin1String(c.value)));
        EXPECT_EQ(b.printed.value(0).toStdString(), c.report);
        // Unlike the numeric limits, a bad colour is not moved to the nearest allowed one: the
        // load stops and the bad value must not reach the setting.
        EXPECT_EQ(b.wb->set.PBClr, 0x8F8F8Fu);
    }
}

// The number in an ExctF key is rounded and limited like a value: 2.5 goes to cell 2, 3.5 to cell
// 4, -1 to cell 0 and 1001 to cell 1000. Cursor memories are only rounded here, and a negative one
// keeps its sign.
TEST(SettingsVariants, FileCommandLinesAndCursorMemories) {
    struct Case { const char* line; std::function<void(const Workbench&)> check; };
    const std::vector<Case> cases{
        {"ExctF2.5=a", [](const Workbench& w) { EXPECT_EQ(w.rc.AMmry[2], QStringLiteral("a")); }},
        {"ExctF3.5=a", [](const Workbench& w) { EXPECT_EQ(w.rc.AMmry[4], QStringLiteral("a")); }},
        {"ExctF-1=a", [](const Workbench& w) { EXPECT_EQ(w.rc.AMmry[0], QStringLiteral("a")); }},
        {"ExctF1001=a", [](const Workbench& w) { EXPECT_EQ(w.rc.AMmry[1000], QStringLiteral("a")); }},
        {"CrsJ3=12.5", [](const Workbench& w) { EXPECT_EQ(w.set.CrsJ[3], 12); }},
        {"CrsG3=13.5", [](const Workbench& w) { EXPECT_EQ(w.set.CrsG[3], 14); }},
        {"CrsR3=-4", [](const Workbench& w) { EXPECT_EQ(w.set.CrsR[3], -4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        IniBench b;
        const QString line = QString::fromLatin1(c.line);
        QString text = shippedText();
        // ExctF lines are added right below their section header. The other lines replace an
        // existing one, found by its first five characters, such as "CrsJ3"; a key of another
        // length would need a different cut.
        if (line.startsWith(QStringLiteral("ExctF")))
            text.replace(QStringLiteral("[ExctF]\r\n"), QStringLiteral("[ExctF]\r\n") + line + QStringLiteral("\r\n"));
        else   // the shipped file has every cursor memory
            text.replace(QRegularExpression(QStringLiteral("(?m)^") + line.left(5) + QStringLiteral("=[^\\r\\n]*")), line);
        b.write(QStringLiteral("KEP.INI"), cp932::encode(text).bytes);
        ASSERT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
        c.check(*b.wb);
    }
}

// The tab stop is limited when applied, also when "%TI" applies the value
// read from the file again.
TEST(SettingsVariants, TabStopIsLimitedEachTimeItIsApplied) {
    for (const auto& [value, live] : std::vector<std::pair<const char*, int>>{{"0", 1}, {"-5", 1}, {"5000", 1000}}) {
        SCOPED_TRACE(value);
        IniBench b;
        ASSERT_TRUE(b.loadWith("TbStp", QStringLiteral("TbStp=") + QLatin1String(value)));
        EXPECT_EQ(b.wb->set.TbStp, live);
        // 77 is allowed but is no expected value, so it shows whether "%TI" really applies the
        // file's value again. For 5000 the stop goes to 1000, is set to 77 here and must be 1000
        // afterwards, not 5000.
        b.wb->set.TbStp = 77;
        b.host.edit(QStringLiteral("%TI E"));
        b.in.KepStVB_Click();
        ASSERT_FALSE(b.failed());
        EXPECT_EQ(b.wb->set.TbStp, live);
    }
}

// The same number can end differently here and in the file: ScrGX=-2 in the file gives 2, but "-2
// #ScrGX" gives the lower limit 0.1, and PXYSz with -5 gives 5 there and 1 here. TmDfT and the
// number formats take the absolute value on both routes.
TEST(SettingsVariants, CommandValuesAtEachLimit) {
    struct Case { const char* program; const char* lbl2; };
    // The switches round before they test for zero, so 0.5 is off (it rounds to 0), while 1.5
    // (rounded to 2) and negative whole numbers are on. Memory numbers behave alike: -0.5 reaches
    // cell 0 and 1000.5 reaches cell 1000, the two ends of the range.
    const Case cases[] = {
        // X limited, never its absolute value (unlike the file for some keys).
        {"-7 #OtCnt", "OtCnt = 1"},            {"1.5 #OtCnt", "OtCnt = 2"},
        {"100000.5 #OtCnt", "OtCnt = 100000"}, {"-5000 #TxtEx", "TxtEx = 1000"},
        {"1000.5 #TxtEx", "TxtEx = 1000"},     {"1001.5 #TxtEx", "TxtEx = 1002"},
        {"-2 #ScrGX", "ScrGX = 0.1"},          {"10.5 #ScrGY", "ScrGY = 10"},
        {"-5 #PXYSz", "PXYSz = 1"},            {"0.5 #PGrSz", "PGrSz = 1"},
        {"1.5 #PGrSz", "PGrSz = 2"},           {"1000.5 #PXYSz", "PXYSz = 1000"},
        {"-20 #XYPtC", "XYPtC = 1"},           {"15.4 #XYPtM", "XYPtM = 15"},
        {"0.5 #XYPtM", "XYPtM = 1"},
        // Absolute value.
        {"-16777215 #TBClr", "TBClr = FFFFFF"}, {"16777214.5 #PLClr", "PLClr = FFFFFE"},
        {"-1111 #TFnOt", "TFnOt = 1111"},      {"-1112 #PFnOt", "PFnOt = 0"},
        {"1111.5 #TFnOt", "TFnOt = 0"},        {"1110.5 #TFnOt", "TFnOt = 1110"},
        {"-20 #TmDfT", "TmDfT = 20"},          {"9.5 #TdDfT", "TdDfT = 10"},
        {"10.5 #TdDfT", "TdDfT = 10"},         {"-65530.5 #TwDfT", "TwDfT = 65530"},
        {"65531 #TwDfT", "TwDfT = 65530"},
        // Switches: the integer form decides, after rounding.
        {"0.5 #HltCr", "HltCr = 制御しない"},   {"-1 #HltCr", "HltCr = HLT位置"},
        {"1.5 #EndCr", "EndCr=終了位置"},       {"0.5 #EndCr", "EndCr = 制御しない"},
        {"0.5 #KepRc", "KepRc=0"},             {"-3 #KepRc", "KepRc=1"},
        {"0.5 #PctrR", "PctrR=0"},             {"1.5 #PctrR", "PctrR=1"},
        {"-0.5 #ExctF [x]", "ExctF0=x"},        {"1000.5 #ExctF [x]", "ExctF1000=x"},
        // The unit of the cursor moves: case matters, anything else is "J".
        {"#CrsMv [g]", "CrsMv = 字数(テキストの最前を基準)"}, {"#CrsMv [ R]", "CrsMv = 列数(行の最前を基準)"},
        {"#CrsMv [GR]", "CrsMv = 字数(テキストの最前を基準)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(QString::fromUtf8(c.program) + QStringLiteral(" E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.lbl(Lbl2), c.lbl2);
    }
}

// Where the file limits, these commands report. A memory number of 1000.6 rounds to 1001 and fails
// here, although ExctF1001 in the file goes to cell 1000. Likewise 15.5 for XYPtM rounds to 16 and
// is an error, while XYPtC=15.5 in the file ends at 15.
TEST(SettingsVariants, CommandValuesJustOutsideAreErrors) {
    struct Case { const char* program; const char* report; };
    const Case cases[] = {
        {"-16777216 #TFClr", "16M色(0～FFFF) "},
        {"16777215.5 #PLClr", "16M色(0～FFFF) "},    // rounds to 16777216
        {"15.5 #XYPtM", "位置表示の桁は15まで"},       // rounds to 16
        {"1000.6 #ExctF [x]", "#"},
        {"-0.6 #ExctF [x]", "#"},
        {"#TFnNm J22001", "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(QString::fromUtf8(c.program) + QStringLiteral(" E"));
        EXPECT_TRUE(r.failed());
        // Only the beginning of the report is compared; for the rows with "#" this fixes no more
        // than its first character.
        EXPECT_EQ(r.report().rfind(c.report, 0), 0u) << r.report();
    }
}

// The table gets one entry more than n because it starts at 0: n = 3 makes four entries. n is kept
// within 1 and 50000, so 0 gives two entries and 50001 gives 50001. The number for PrFnt is
// limited to the table: -1 sets entry 0, and 3.5 rounds to 4 and is brought back to 3.
TEST(SettingsVariants, PrintFontTableSizes) {
    struct Case { const char* program; size_t entries; int setEntry; };
    const Case cases[] = {
        {"0 #PrFSE", 2, -1},         // n at least 1: entries 0 and 1
        {"2.5 #PrFSE", 3, -1},       // ties to even
        {"50001 #PrFSE", 50001, -1},
        {"3 #PrFSE -1 #PrFnt", 4, 0},
        {"3 #PrFSE 3.5 #PrFnt", 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(QString::fromUtf8(c.program) + QStringLiteral(" E"));
        ASSERT_FALSE(r.failed()) << r.report();
        // The size must be right before the entries are read, because the indexes below are not
        // checked against the vector.
        ASSERT_EQ(r.wb->lf.fonts.size(), c.entries);
        if (c.setEntry > 0) EXPECT_NE(r.wb->lf.fonts[size_t(c.setEntry)].color, 0u);
        // Entries other than the one set must still have colour 0. The loop stops before entry 8,
        // so the large table is only sampled, and it starts at 1, so entry 0 is not compared.
        for (size_t k = 1; k < c.entries && k < 8; ++k)
            if (int(k) != c.setEntry) EXPECT_EQ(r.wb->lf.fonts[k].color, 0u) << k;
    }
}

// The database settings line is applied when it is set: each field as it is
// read, a bad field reported by the command, the last good line kept.
TEST(SettingsVariants, DatabaseSettingsLineIsCheckedWhenSet) {
    // Fields read before a failure stay applied. A bad sixth field leaves the width at 500 and the
    // AND sign at ";". In the last row the fields are fine one by one and clash only when
    // compared, so width 700 and the new AND sign are already in place when the report comes.
    struct Case { const char* line; const char* report; int width; const char* andSym; };
    const Case cases[] = {
        {"1,0,C,0,1,10000,＆,|,~", "", 10000, "＆"},
        {"1,0,C,0,1,1,;,|,~", "", 1, ";"},
        {"1,0,C,0,1,10001,＆,|,~", "DBSet の設定が正しくない 6", 500, ";"},
        {"1,0,C,0,1,0,＆,|,~", "DBSet の設定が正しくない 6", 500, ";"},
        {"2,0,C,0,1,700,＆,|,~", "DBSet の設定が正しくない 1", 500, ";"},
        {"1,0,C,0,1,700,＆,＆,~", "AND記号 と OR記号 が同じ", 700, "＆"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RecRunner r;
        r.run(QStringLiteral("#DBSet [") + QString::fromUtf8(c.line) + QStringLiteral("] E"));
        if (*c.report) {
            EXPECT_TRUE(r.failed());
            EXPECT_EQ(r.report(), c.report);
            EXPECT_EQ(r.proc(), "SetTmpCh");
            // After a failure the stored line must equal the one kept in setI, not the line just
            // given, even when some of its fields were taken over.
            EXPECT_EQ(r.wb->set.DBSet, r.wb->setI.DBSet);
        } else {
            ASSERT_FALSE(r.failed()) << r.report();
            EXPECT_EQ(r.lbl(Lbl2), std::string("DBSet = ") + c.line);
            EXPECT_EQ(r.wb->set.DBSet, QString::fromUtf8(c.line));
        }
        EXPECT_EQ(r.wb->db.colWidth, c.width);
        EXPECT_EQ(r.wb->db.SrchDvAnd.toStdString(), c.andSym);
    }
}

// What a load made of a value is what recording writes and the next load
// reads again: no limit or rounding moves it a second time.
TEST(SettingsVariants, RecordedValuesReadBackUnchanged) {
    // The values are ones the first load alters or might alter again. ScrMd=3.995 becomes 3.99 and
    // must be written and read back as 3.99; PrSCH=0 becomes 200, and it is 200 that goes into the
    // file, not the 0.
    const FileCase cases[] = {
        {"TFnOt", "-1010", "-1010"}, {"ScrMd", "3.995", "3.99"}, {"ScrGX", "-0.15", "0.15"},
        {"TPVSA", "-14.5", "-14.5"}, {"PrEDf", "-9.5", "-9.5"},  {"PrSCH", "0", "200"},
        {"TxtEx", "1001.5", "1002"}, {"TBClr", "&h00ABCDEF", "ABCDEF"}, {"WndXY", "0.2", "0.25"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        IniBench b;
        ASSERT_TRUE(b.loadWith(c.key, QLatin1String(c.key) + QChar('=') + QString::fromUtf8(c.value)));
        b.ini.SetRc_Click();
        ASSERT_FALSE(b.failed()) << b.printed.join(QChar('|')).toStdString();
        const QString text = cp932::decode(TextBench::bytes(b.ini.iniPath)).text;
        // The line break belongs to the text searched for: without it a recorded 2000 would also
        // match an expected 200.
        EXPECT_TRUE(text.contains(QLatin1String(c.key) + QChar('=') + QLatin1String(c.live) + QStringLiteral("\r\n")));
        // This second load reads the file SetRc_Click has just written, so it tests the recorded
        // form and not the original line.
        ASSERT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
        EXPECT_EQ(keyValue(b.wb->set, c.key, false).toStdString(), c.live);
    }
}

// The serial settings lines, checked when set: each numeric field just
// inside and just outside its limits, the polling interval by its absolute
// value.
TEST(SettingsVariants, SerialSettingsLinesAtTheirLimits) {
    // The number at the end of a report is the position of the field. For CmSet the rows put the
    // first field at 1 to 16 and the second at 1024 to 32500. The CmCnt interval is judged without
    // its sign: -10 and -65530 pass, 9, -9 and 65531 fail. A seventh field of 32501 has its own
    // report, because it is measured against the send buffer.
    struct Case { const char* program; const char* report; };
    const Case cases[] = {
        {"#CmSet [1,1024,512,0,9600,N,8,1]", ""},
        {"#CmSet [16,32500,32500,3,9600,N,8,1]", ""},
        {"#CmSet [0,1024,512,0,9600,N,8,1]", "CmSet の設定が正しくない 1"},
        {"#CmSet [1,1023,512,0,9600,N,8,1]", "CmSet の設定が正しくない 2"},
        {"#CmSet [1,32501,512,0,9600,N,8,1]", "CmSet の設定が正しくない 2"},
        {"#CmSet [1,1024,32501,0,9600,N,8,1]", "CmSet の設定が正しくない 3"},
        {"#CmSet [1,1024,512,-1,9600,N,8,1]", "CmSet の設定が正しくない 4"},
        {"#CmCnt [d,-10,0,0,T,BF,100,N,E]", ""},
        {"#CmCnt [d,-65530,1,0,T,BF,1,N,E]", ""},
        {"#CmCnt [d,9,0,0,T,BF,100,N,E]", "CmCnt の設定が正しくない 2"},
        {"#CmCnt [d,-9,0,0,T,BF,100,N,E]", "CmCnt の設定が正しくない 2"},
        {"#CmCnt [d,65531,0,0,T,BF,100,N,E]", "CmCnt の設定が正しくない 2"},
        {"#CmCnt [d,1000,0,-1,T,BF,100,N,E]", "CmCnt の設定が正しくない 4"},
        {"#CmCnt [d,1000,0,0,T,BF,0,N,E]", "CmCnt の設定が正しくない 7"},
        {"#CmCnt [d,1000,0,0,T,BF,32501,N,E]", "分けて送信する文字数が送信バッファーより多い"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(QString::fromUtf8(c.program) + QStringLiteral(" E"));
        if (*c.report) {
            ASSERT_TRUE(r.failed());
            EXPECT_EQ(r.report(), c.report);
        } else {
            EXPECT_FALSE(r.failed()) << r.report();
        }
    }
}

// The memory-data print format: the line length limited to 10..1000, the
// item width and the first-line length to the line length, halves to even.
TEST(SettingsVariants, PrintFormatLengthsAtTheirLimits) {
    // The line length is the upper limit for the other two, so its own limited value matters. With
    // a length of 80, a width of 81 and a first line of 90 both become 80; 79.5 rounds up to 80
    // and 78.5 down to 78. For the length itself, 9 becomes 10, 1001 becomes 1000, and 10.5 and
    // 11.5 give 10 and 12. The rows with the letter D for the width store 0.
    struct Case { const char* format; int lineLen, itemWidth, firstLen; };
    const Case cases[] = {
        {"MN,0,9,D,RS,L,0,Z", 10, 0, 0},
        {"MN,0,10,D,RS,L,0,Z", 10, 0, 0},
        {"MN,0,1001,5,RS,L,0,Z", 1000, 5, 0},
        {"MN,0,80,81,RS,#,90,Z", 80, 80, 80},
        {"MN,0,80,79.5,RS,#,78.5,Z", 80, 80, 78},
        {"MN,0,10.5,0,RS,L,0,Z", 10, 0, 0},
        {"MN,0,11.5,0,RS,L,0,Z", 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        RecRunner r;
        r.run(QStringLiteral("#MDtRc [") + QLatin1String(c.format) + QStringLiteral("] E"));
        // Lengths outside the limits are corrected without a report, so the command must succeed
        // in these rows; only the stored numbers tell what was changed.
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.wb->rc.mdt.lineLen, c.lineLen);
        EXPECT_EQ(r.wb->rc.mdt.itemWidth, c.itemWidth);
        EXPECT_EQ(r.wb->rc.mdt.firstLen, c.firstLen);
    }
}
