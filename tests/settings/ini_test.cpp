// KEP.INI: reading with its limits, macros and colours; loading and its
// reports; the settings text; recording that keeps what the user wrote.
#include "settings/inifile.h"
#include "lang/iniops.h"
#include "text/text_support.h"
#include "base/cp932.h"
#include "base/filename.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace morva;
using morva::test::TextBench;

namespace {

// Starts from the default Settings, so a key that the text doesn't set keeps its default. The text
// goes straight to the parser, without the CP932 step that a file on disk passes through.
IniRead read(const char* utf8) { return readIni(QString::fromUtf8(utf8), Settings()); }

// A bench with the INI operations wired to its own input and ops. Only the path is set here and no
// file is made, so a test that writes none gets the missing-file case.
struct IniBench : TextBench {
    IniOps ini{in, ops};
    IniBench() { ini.iniPath = path(QStringLiteral("KEP.INI")); }
    // Literals are UTF-8 in the source and must be turned into CP932, as INILoad refuses other
    // bytes. Tests that need a malformed file call write() with raw bytes instead.
    void file(const char* utf8) {
        write(QStringLiteral("KEP.INI"), cp932::encode(QString::fromUtf8(utf8)).bytes);
    }
    QString fileText() const { return cp932::decode(bytes(ini.iniPath)).text; }
};

// The default settings file as it ships.
QByteArray shippedIni() { return TextBench::bytes(QStringLiteral(MORVA_TESTDATA "/../../settings/KEP.INI")); }
QString shippedText() { return cp932::decode(shippedIni()).text; }

} // namespace

// One text runs through the limits of many keys. TxtEx=100 is lifted to 1000 and ScrGX=20 cut to
// 10, while the File0 line passes without being reported as an unknown key. OtCnt stays 2 because
// nothing from [Comment] on is read as a setting, so the 9 there has no effect.
TEST(IniRead, ValuesLimitsAndLineForms) {
    const IniRead r = read(
        "; OtCnt=5 is a comment\r\n"
        "[Main]\r\n"
        "  OtCnt = 2.5\r\n"          // blanks around "=", ties to even
        "TxtEx=100\r\n"
        "TmDfT=-5\r\n"
        "ScrGX=20\r\n"
        "PctrR=\r\n"                 // an empty value is ignored
        "CrsMv=G\n"                  // a lone LF ends a line too
        "[Window]\r\n"
        "WndXY=9\r\n"
        "ScrMd=-7.1\r\n"
        "TFnOt=1112\r\n"
        "TPVSA=-20\r\n"
        "PXYSz=0\r\n"
        "[Printer]\r\n"
        "PrBth=5\r\nPrSCH=0\r\nPrSCW=-7\r\nPrEPg=0\r\nPrnDv=3\r\nPrEDf=-30\r\nPrUDf=40\r\n"
        "[CrPtJ]\r\nCrsJ3=120\r\n"
        "[File]\r\nFile0=0 /a.txt  T\r\n"
        "[Comment]\r\nOtCnt=9\r\n");
    const Settings& s = r.values;
    EXPECT_TRUE(r.unknownKey.isEmpty()) << r.unknownKey.toStdString();
    EXPECT_EQ(s.OtCnt, 2);
    EXPECT_EQ(s.TxtEx, 1000);
    EXPECT_EQ(s.TmDfT, 10);
    EXPECT_EQ(s.ScrGX, 10);
    EXPECT_EQ(s.PctrR, 1);
    EXPECT_EQ(s.CrsMv, QStringLiteral("G"));
    EXPECT_EQ(s.WndXY, 5);
    EXPECT_DOUBLE_EQ(s.ScrMd, 5.2);     // |x|: whole part at most 5, fraction 0.2..0.99
    // A value out of range need not go to the nearest limit: 1112 becomes 0 here, PrBth=5 becomes
    // 0, PrSCH=0 becomes 200, and PrSCW=-7 just loses its sign.
    EXPECT_EQ(s.TFnOt, 0);
    EXPECT_EQ(s.TPVSA, -15);
    EXPECT_EQ(s.PXYSz, 1);
    EXPECT_EQ(s.PrBth, 0);
    EXPECT_EQ(s.PrSCH, 200);
    EXPECT_EQ(s.PrSCW, 7);
    EXPECT_EQ(s.PrEPg, QStringLiteral("E"));
    EXPECT_EQ(s.PrnDv, 1);
    EXPECT_EQ(s.PrEDf, -10);
    EXPECT_EQ(s.PrUDf, 25);
    EXPECT_EQ(s.CrsJ[3], 120);

    EXPECT_EQ(read("[Main]\r\nOtCnt=0").values.OtCnt, 1);
    EXPECT_EQ(read("TxtEx=99999").values.TxtEx, 30000);
    EXPECT_EQ(read("CmTxE= ").values.CmTxE, QStringLiteral("*TxtEnd*"));
}

// A macro is replaced by its value with the colon kept, so %2:\Work becomes E:\Work. An undefined
// %2 yields C. A path as the value leaves the colon in the text too, as in /home/me:\bin\ed, and
// it is programLine that later turns the program's word into a path.
TEST(IniRead, MacrosAndCommandLines) {
    EXPECT_EQ(read("%2=E\r\nTxFDr=%2:\\Work").values.TxFDr, QStringLiteral("E:\\Work"));
    EXPECT_EQ(read("TxFDr=%2:\\Work").values.TxFDr, QStringLiteral("C:\\Work"));
    EXPECT_EQ(read("%1=/home/me\r\nEdtrP=%1:\\bin\\ed 2#").values.EdtrP, QStringLiteral("/home/me:\\bin\\ed 2#"));
    const IniRead r = read("%1=D\r\n[ExctF]\r\nExctF5=%1:\\a.exe %1:\\b.txt\r\nExctF2000=x");
    EXPECT_EQ(r.AMmry[5], QStringLiteral("D:\\a.exe D:\\b.txt"));
    EXPECT_EQ(r.AMmry[1000], QStringLiteral("x"));   // n limited to 0..1000
    // A macro value with a blank stays inside one word of the command line.
    const IniRead b = read("%1=/home/my dir\r\nEdtrP=%1:\\ed 2#\r\n[ExctF]\r\nExctF1=%1:\\a.sh \"%1:\\b c\"");
    // Only the program's own word is converted: the colon goes and the backslash becomes a slash.
    // The quoted argument loses its quotes but keeps /home/my dir:\b c as it stands, so an
    // argument is not rewritten as a path.
    EXPECT_EQ(programLine(b.values.EdtrP).program, QStringLiteral("/home/my dir/ed"));
    EXPECT_EQ(programLine(b.AMmry[1]).program, QStringLiteral("/home/my dir/a.sh"));
    EXPECT_EQ(programLine(b.AMmry[1]).args, QStringList{QStringLiteral("/home/my dir:\\b c")});
}

// The digits are hexadecimal, in either case, with or without &H, and a blank after the prefix is
// passed over. Both kinds of fault come back in colorError with the rejected text in brackets.
TEST(IniRead, ColoursAndUnknownKeys) {
    EXPECT_EQ(read("TFClr=&HFF").values.TFClr, 0xFFu);
    EXPECT_EQ(read("TFClr=ff").values.TFClr, 0xFFu);
    EXPECT_EQ(read("PBClr=&h 00C0C0C0").values.PBClr, 0xC0C0C0u);
    EXPECT_EQ(read("TFClr=GG").colorError.toStdString(), "カラーの設定文字が &, H, 0～9, A～F 以外　[GG] ");
    // 1000000 is read as hex and is the first number past FFFFFF, so its digits are valid and it
    // is the range check that rejects it.
    EXPECT_EQ(read("TFClr=1000000").colorError.toStdString(), "16M色(0～FFFF)　[1000000] ");

    const IniRead u = read("Foo=1\r\nOtCnt=7\r\notcnt=8\r\n");
    EXPECT_EQ(u.unknownKey, QStringLiteral("otcnt"));   // the last one; case matters
    EXPECT_EQ(u.values.OtCnt, 7);
}

// OtCnt shows where reading stopped: 7 means the line was no header or came after the key, while
// 500 is the default and means [Comment] closed the settings before the key was seen. In the two
// cases with OtCnt=8 after the header, a lone LF or CR has to end a line, or [Comment] would be
// missed.
TEST(IniRead, SectionHeadersAreWholeLines) {
    struct Case { const char* text; int OtCnt; };
    for (const Case& c : std::vector<Case>{
             {"; the part from [Comment] on is kept\r\nOtCnt=7\r\n", 7},
             {"x [Comment]\r\nOtCnt=7", 7},
             {"[Comment] x\r\nOtCnt=7", 7},
             {"SndKy=[Comment]\r\nOtCnt=7", 7},
             {"[comment]\r\nOtCnt=7", 7},                 // case matters
             {"[Comment]\r\nOtCnt=7", 500},
             {"  [Comment]\t\r\nOtCnt=7", 500},          // blanks around it do not
             {"OtCnt=7\n[Comment]\nOtCnt=8", 7},
             {"OtCnt=7\r[Comment]\rOtCnt=8", 7},
             {"OtCnt=7\r\n[Comment]", 7}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(read(c.text).values.OtCnt, c.OtCnt);
    }
}

TEST(IniRead, TheShippedFileSetsEveryKeyItNames) {
    // Defaults that differ from what the file says: each of these keys must
    // come from the file.
    Settings other;
    other.OtCnt = 7;
    other.HlpBP = QStringLiteral("other 2#");
    other.drive[1] = QStringLiteral("Z");
    other.ScrMd = 2.5;
    other.TFClr = 0x123456;
    other.TFnNm = QStringLiteral("other");
    other.PrSCH = 1;
    other.CrsJ[0] = 9;
    other.CmcBT = QStringLiteral("0123456789");
    const IniRead r = readIni(shippedText(), other);
    EXPECT_TRUE(r.unknownKey.isEmpty()) << r.unknownKey.toStdString();
    EXPECT_TRUE(r.colorError.isEmpty()) << r.colorError.toStdString();
    EXPECT_EQ(r.values.drive[1], QStringLiteral("C"));
    // Both sides are turned into settings text, so one comparison covers whatever settingsBlocks
    // writes. It ties the shipped file to the defaults in the code: changing such a default in one
    // place alone makes this fail.
    EXPECT_EQ(settingsBlocks(r.values, r.AMmry, {}, false).joined(),
              settingsBlocks(Settings(), std::vector<QString>(1002), {}, false).joined());
}

TEST(IniLoad, EditsOfTheShippedFileApply) {
    using Edit = std::pair<const char*, const char*>;
    struct Case {
        std::vector<Edit> edits;
        std::function<void(IniBench&)> check;
    };
    const std::vector<Case> cases{
        {{{"OtCnt=500", "OtCnt=77"}}, [](IniBench& b) { EXPECT_EQ(b.wb->set.OtCnt, 77); }},
        {{{"PBClr=8F8F8F", "PBClr=0000FF"}}, [](IniBench& b) { EXPECT_EQ(b.wb->set.PBClr, 0xFFu); }},
        {{{"%1=C", "%1=D"}, {"TxFDr=", "TxFDr=%1:\\Calc"}, {"[ExctF]\r\n", "[ExctF]\r\nExctF5=%1:\\a.exe\r\n"}},
         [](IniBench& b) {
             EXPECT_EQ(b.wb->set.TxFDr, QStringLiteral("D:\\Calc"));
             EXPECT_EQ(b.wb->rc.AMmry[5], QStringLiteral("D:\\a.exe"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edits[0].second);
        QString text = shippedText();
        for (const auto& [from, to] : c.edits) {
            // Replacing text that isn't there would change nothing without a word, and the case
            // would then test the unedited file. The edits run in order, each on the result of the
            // one before, and each replaces every occurrence.
            ASSERT_TRUE(text.contains(QString::fromUtf8(from)));
            text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        }
        IniBench b;
        b.write(QStringLiteral("KEP.INI"), cp932::encode(text).bytes);
        EXPECT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
        c.check(b);
    }
    // A bad colour in it is reported and nothing applies.
    QString text = shippedText();
    text.replace(QStringLiteral("OtCnt=500"), QStringLiteral("OtCnt=77"));
    text.replace(QStringLiteral("TFClr=FF0000"), QStringLiteral("TFClr=GG"));
    IniBench b;
    b.write(QStringLiteral("KEP.INI"), cp932::encode(text).bytes);
    EXPECT_FALSE(b.ini.INILoad());
    EXPECT_EQ(b.printed.value(0).toStdString(), " カラーの設定文字が &, H, 0～9, A～F 以外　[GG] ");
    EXPECT_EQ(b.wb->set.OtCnt, 500);
}

// INILoad returns false for a mere report as well as for a refusal, so the return value doesn't
// tell whether values were applied. An unknown key is reported after the rest was applied; a bad
// colour, bytes that are no CP932 text or a missing file stop the load. An empty file returns true
// with the defaults.
TEST(IniLoad, ReportsAfterApplyingOrStopsBeforeIt) {
    {
        IniBench b;
        b.file("[Main]\r\nOtCnt=77\r\nFoo=1\r\nTFClr=ff\r\n");
        EXPECT_FALSE(b.ini.INILoad());
        ASSERT_FALSE(b.printed.isEmpty());
        EXPECT_EQ(b.printed[0].toStdString(), " KEP.INI  Foo");
        EXPECT_EQ(b.wb->set.OtCnt, 77);      // everything else is applied
        EXPECT_EQ(b.wb->setI.OtCnt, 77);
        EXPECT_EQ(b.host.look.color, 0xFFu);
    }
    {
        IniBench b;
        b.file("OtCnt=77\r\nTFClr=GG\r\n");
        EXPECT_FALSE(b.ini.INILoad());
        EXPECT_EQ(b.printed.value(0).toStdString(), " カラーの設定文字が &, H, 0～9, A～F 以外　[GG] ");
        EXPECT_EQ(b.wb->set.OtCnt, 500);     // nothing applied
    }
    {
        IniBench b;
        b.file("");
        EXPECT_TRUE(b.ini.INILoad());
        EXPECT_EQ(b.printed, (QStringList{QStringLiteral("[KEP.INI がない]  or  [初期化データがない]"),
                                          QStringLiteral("既定値で初期化")}));
        EXPECT_EQ(b.wb->set.TxFDr, b.wb->paths.dataDir);   // defaults, with this system's folders
        EXPECT_EQ(b.wb->set.TmpDr, b.wb->paths.tmpDir);
    }
    for (const auto& [bytes, offset] : std::vector<std::pair<QByteArray, int>>{
             {QByteArray("\x80", 1), 0},
             {QByteArray("\xEF\xBB\xBF[Main]\r\n"), 0},               // UTF-8 with its mark
             {QByteArray("[Main]\r\nOtCnt=77\r\nSndKy=\xE3\x81\x82\r\n"), 26},   // UTF-8 "あ"
             {QByteArray("OtCnt=77\r\n\x82"), 10}}) {
        SCOPED_TRACE(offset);
        IniBench b;
        b.write(QStringLiteral("KEP.INI"), bytes);
        EXPECT_FALSE(b.ini.INILoad());
        EXPECT_EQ(b.printed.value(0).toStdString(),
                  " KEP.INI が CP932 (Shift_JIS) のテキストでない  (byte offset " + std::to_string(offset) + ")");
        EXPECT_EQ(b.wb->set.OtCnt, 500);
    }
    {
        IniBench b;   // no file
        EXPECT_FALSE(b.ini.INILoad());
        EXPECT_EQ(b.printed.value(0).toStdString(), " パスが正しくない");
        EXPECT_EQ(b.printed.value(2).toStdString(), "ErrNmbr = 53");
    }
}

TEST(IniLoad, TheShippedFileGivesTheDefaults) {
    IniBench b;
    b.write(QStringLiteral("KEP.INI"), shippedIni());
    ASSERT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
    EXPECT_TRUE(b.printed.isEmpty()) << b.printed.join(QChar('|')).toStdString();
    const QString loaded = settingsBlocks(b.wb->set, b.wb->rc.AMmry, {}, false).joined();
    // The comparison is with ini.defaults() and not with a plain Settings(), since a load fills in
    // this system's folders, as the empty file above shows for TxFDr and TmpDr.
    const QString defaults = settingsBlocks(b.ini.defaults(), std::vector<QString>(1002), {}, false).joined();
    EXPECT_EQ(loaded, defaults);
}

// Reading the settings again switches a program's per-line print fonts off.
TEST(IniLoad, PerLinePrintFontsGoOff) {
    IniBench b;
    b.write(QStringLiteral("KEP.INI"), shippedIni());
    b.wb->lf.on = true;
    b.wb->lf.fonts.assign(5, LineFont{});
    b.wb->lf.LFntLn = QStringLiteral("設定ＯＮ");
    ASSERT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
    EXPECT_FALSE(b.wb->lf.on);
    EXPECT_TRUE(b.wb->lf.fonts.empty());
    EXPECT_TRUE(b.wb->lf.LFntLn.isEmpty());
}

// The record keeps what stands before [Main] and from [Comment] on, and builds the part between
// from the live state. So TxFDr comes out expanded as D:\Calc, [Junk] disappears, and File0 names
// /w/a.txt from the recent list instead of the old /x.txt.
TEST(IniRecord, KeepsHeaderAndCommentAndWritesTheLiveValuesInOrder) {
    IniBench b;
    b.file("; my notes\r\n%1=D\r\n[Main]\r\nTxFDr=%1:\\Calc\r\nOtCnt=40\r\nCmcBT=0123456789\r\n"
           "[Junk]\r\nFile0=0 /x.txt  T\r\n[Comment]\r\nkeep this\r\n  and this\r\n");
    ASSERT_TRUE(b.ini.INILoad());
    b.wb->set.OtCnt = 41;                                 // a live change
    b.wb->rc.AMmry[5] = QStringLiteral("notepad.exe");
    b.ops.addRecent(QStringLiteral("/w/a.txt"), QStringLiteral("T"));
    b.ini.SetRc_Click();
    EXPECT_EQ(b.lbl(Lbl2), "現在の設定をINIファイルに記録");
    const QString t = b.fileText();
    EXPECT_TRUE(t.startsWith(QStringLiteral("; my notes\r\n%1=D\r\n[Main]\r\nTxFDr=D:\\Calc\r\n")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n\r\n[Comment]\r\nkeep this\r\n  and this\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nOtCnt=41\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n[ExctF]\r\nExctF5=notepad.exe\r\n\r\n[File]\r\nFile0=0 /w/a.txt  T\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nCmcBT=0123456789\r\n")));   // the file keeps the key
    EXPECT_FALSE(t.contains(QStringLiteral("[Junk]")));
    const QStringList order{QStringLiteral("[Main]"), QStringLiteral("[Window]"), QStringLiteral("[Printer]"),
                            QStringLiteral("[CrPtJ]"), QStringLiteral("[CrPtG]"), QStringLiteral("[CrPtR]"),
                            QStringLiteral("[ExctF]"), QStringLiteral("[File]"), QStringLiteral("[Comment]")};
    qsizetype at = 0;
    for (const QString& h : order) {
        SCOPED_TRACE(h.toStdString());
        const qsizetype i = t.indexOf(h);
        // A missing header gives -1, which isn't above at - 1, so it fails like one out of order.
        // The first header may stand at 0, which the - 1 allows for.
        EXPECT_GT(i, at - 1);
        at = i;
    }
    // The CmcBT value stands unmasked in the file, so neither the group nor others may read it.
    EXPECT_EQ(QFileInfo(b.ini.iniPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    // What it wrote loads back to the same settings, and recording again changes nothing.
    ASSERT_TRUE(b.ini.INILoad());
    EXPECT_EQ(b.wb->set.OtCnt, 41);
    b.ini.SetRc_Click();
    EXPECT_EQ(b.fileText(), t);
    // Every display masks the key.
    for (const QString& shown : b.printed) EXPECT_FALSE(shown.contains(QStringLiteral("0123456789")));
    b.ini.SetViewDtTxtBx_Click();
    EXPECT_TRUE(b.wb->rc.DtTxBox.contains(QStringLiteral("CmcBT=**********")));
    EXPECT_FALSE(b.wb->rc.DtTxBox.contains(QStringLiteral("0123456789")));
    EXPECT_TRUE(b.host.dataBoxVisible());
}

// Drive macros are kept wherever they stood: in a file without "[Main]" and
// among the settings they move before "[Main]", once.
TEST(IniRecord, DriveMacrosOutsideTheHeaderAreKept) {
    const char* files[] = {
        "%1=D\r\nTxFDr=%1:\\Calc\r\nOtCnt=40\r\n",
        "; notes\r\n[Main]\r\nOtCnt=40\r\n[Window]\r\n  %1 = D\r\nTxFDr=%1:\\Calc\r\n[Comment]\r\nc\r\n",
    };
    for (const char* f : files) {
        SCOPED_TRACE(f);
        IniBench b;
        b.file(f);
        ASSERT_TRUE(b.ini.INILoad());
        b.ini.SetRc_Click();
        const QString t = b.fileText();
        // A count of 1 covers two rules: the macro is written once, and TxFDr is written expanded,
        // since %1:\Calc in its line would count as a second one.
        EXPECT_EQ(t.count(QStringLiteral("%1")), 1) << t.toStdString();
        EXPECT_LT(t.indexOf(QStringLiteral("%1")), t.indexOf(QStringLiteral("[Main]")));
        ASSERT_TRUE(b.ini.INILoad());
        EXPECT_EQ(b.wb->set.drive[1], QStringLiteral("D"));
        EXPECT_EQ(b.wb->set.OtCnt, 40);
        b.ini.SetRc_Click();
        EXPECT_EQ(b.fileText(), t);
    }
}

TEST(IniRecord, RecordingTheShippedFileKeepsOneCopyOfEachPart) {
    const QString shipped = shippedText();
    // What stands before the [Main] line and from the [Comment] line on.
    const QString head = shipped.left(shipped.indexOf(QStringLiteral("\r\n[Main]\r\n")) + 2);
    // The searches take in the line breaks on both sides because the shipped comments mention
    // section names too. Adding 2 steps over the leading CR LF, which leaves that break in head
    // and starts tail at the [Comment] line itself.
    const QString tail = shipped.mid(shipped.indexOf(QStringLiteral("\r\n[Comment]\r\n")) + 2);
    ASSERT_TRUE(head.contains(QStringLiteral("[Main]")));     // the comment that names the sections
    IniBench b;
    b.write(QStringLiteral("KEP.INI"), shippedIni());
    ASSERT_TRUE(b.ini.INILoad());
    b.wb->set.OtCnt = 41;
    b.wb->rc.AMmry[5] = QStringLiteral("notepad.exe");
    b.ops.addRecent(QStringLiteral("/w/a.txt"), QStringLiteral("T"));
    b.ini.SetRc_Click();
    EXPECT_EQ(b.lbl(Lbl2), "現在の設定をINIファイルに記録");
    const QString t = b.fileText();
    EXPECT_TRUE(t.startsWith(head + QStringLiteral("[Main]\r\n")));
    EXPECT_TRUE(t.endsWith(QStringLiteral("\r\n\r\n") + tail));
    // Splitting into lines and counting whole ones leaves out the section names mentioned inside
    // comments, so just the real headers count.
    const QStringList lines = t.split(QStringLiteral("\r\n"));
    for (const char* h : {"[Main]", "[Window]", "[Printer]", "[CrPtJ]", "[ExctF]", "[File]", "[Comment]"})
        EXPECT_EQ(lines.count(QLatin1String(h)), 1) << h;
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nOtCnt=41\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\n[ExctF]\r\nExctF5=notepad.exe\r\n\r\n[File]\r\nFile0=0 /w/a.txt  T\r\n")));

    // It reads back with the user's entries, and recording again changes nothing.
    b.wb->set.OtCnt = 1;
    b.wb->rc.AMmry[5].clear();
    ASSERT_TRUE(b.ini.INILoad()) << b.printed.join(QChar('|')).toStdString();
    EXPECT_EQ(b.wb->set.OtCnt, 41);
    EXPECT_EQ(b.wb->rc.AMmry[5], QStringLiteral("notepad.exe"));
    EXPECT_TRUE(b.ini.readRecentFiles(nullptr));
    EXPECT_EQ(b.wb->tx.SprtFl, std::vector<QString>{QStringLiteral("0 /w/a.txt  T")});
    b.ini.SetRc_Click();
    EXPECT_EQ(b.fileText(), t);
}

// The character can't be encoded in CP932, so this record fails for its content rather than for
// the disk. The old file must survive it unchanged, with the failure shown on Lbl2 in that label's
// own colour.
TEST(IniRecord, AFailedRecordLeavesTheFileAndSaysSo) {
    IniBench b;
    b.file("[Main]\r\nOtCnt=40\r\n");
    ASSERT_TRUE(b.ini.INILoad());
    b.wb->set.SndKy = QStringLiteral("😀");     // no CP932 code
    b.ini.SetRc_Click();
    EXPECT_EQ(b.lbl(Lbl2), "KEP.INI がない");
    EXPECT_EQ(b.wb->lblColor[Lbl2], b.wb->set.Lbl2Clr);
    EXPECT_EQ(b.fileText(), QStringLiteral("[Main]\r\nOtCnt=40\r\n"));
}

// Each case puts a different target behind a symbolic link at the INI path. Reading through the
// link is allowed even for another user's file, but recording goes through only when the target is
// an existing regular file of the user; otherwise the message gives the reason and the target, and
// nothing is changed.
TEST(IniRecord, ThroughALinkOnlyIntoARegularFileOfTheUser) {
    struct Case {
        const char* what;
        const char* reason;      // empty: recorded
        bool needsRoot = false;  // another owner can be made only by root
    };
    for (const Case& c : std::vector<Case>{{"file", ""},
                                           {"missing", "リンク先がない"},
                                           {"folder", "リンク先が通常のファイルでない"},
                                           {"other's", "リンク先が他のユーザーのファイル", true}}) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;   // not to be simulated without root
        IniBench b;
        QDir().mkpath(b.path(QStringLiteral("dotfiles")));
        const QString target = b.path(QStringLiteral("dotfiles/KEP.INI"));
        const QByteArray old = cp932::encode(QStringLiteral("[Main]\r\nOtCnt=40\r\n")).bytes;
        const std::string what = c.what;
        if (what == "folder") {
            QDir().mkpath(target);
        } else if (what != "missing") {
            b.write(QStringLiteral("dotfiles/KEP.INI"), old);
        }
        if (what == "other's") {
            ASSERT_EQ(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        }
        ASSERT_TRUE(QFile::link(target, b.ini.iniPath));
        if (what != "missing" && what != "folder") {
            ASSERT_TRUE(b.ini.INILoad());   // read as the user asked
            EXPECT_EQ(b.wb->set.OtCnt, 40);
        }
        b.wb->set.OtCnt = 41;
        b.printed.clear();
        b.ini.SetRc_Click();
        // Replacing the file at the INI path itself would turn the link into a plain file and
        // leave the target out of date; the record has to write to the target instead.
        EXPECT_TRUE(QFileInfo(b.ini.iniPath).isSymLink());   // the link stays
        if (!*c.reason) {
            EXPECT_FALSE(b.failed()) << b.printed.join(QChar('|')).toStdString();
            EXPECT_EQ(b.lbl(Lbl2), "現在の設定をINIファイルに記録");
            EXPECT_TRUE(cp932::decode(TextBench::bytes(target)).text.contains(QStringLiteral("\r\nOtCnt=41\r\n")));
            continue;
        }
        EXPECT_EQ(b.printed.value(0).toStdString(), " KEP.INI に記録しない  " + b.ini.iniPath.toStdString() +
                                                        "  (" + c.reason + "  ⇒  " + target.toStdString() + ")");
        EXPECT_EQ(b.lbl(Lbl2), "KEP.INI に記録しない");
        // The target is as it was.
        if (what == "missing") {
            EXPECT_FALSE(QFileInfo::exists(target));
        } else if (what == "folder") {
            EXPECT_TRUE(QFileInfo(target).isDir());
        } else {
            EXPECT_EQ(TextBench::bytes(target), old);
        }
    }
}

// n is both the expected length and the expected result, true when above 0. A fault leaves the
// list empty: with File0 followed by File2 the good first entry is not returned either. A number
// in the value that differs from the key's is a format fault, a gap in the keys an order fault.
TEST(RecentFiles, ReadFromTheFileAndKeptTenDeep) {
    struct Case { const char* text; const char* message; size_t n; };
    for (const Case& c : std::vector<Case>{
             {"[Main]\r\n", "[File] セクション がない", 0},
             {"[Main]\r\nSndKy=[File]\r\nFile0=0 a  T\r\n", "[File] セクション がない", 0},
             {"[Comment]\r\n[File]\r\nFile0=0 a  T\r\n", "[File] セクション がない", 0},
             {"; [File] and [Comment] follow\r\n[File]\r\nFile0=0 a  T\r\n", "", 1},
             {"[File]\r\n[Comment]\r\nFile0=0 a  T", "[File] セクション にデータがない", 0},
             {"[File]\r\nFile0=1 a  T\r\n", "[File] セクション の書式が正しくない", 0},
             {"[File]\r\nFile0=0 a  T\r\nFile2=2 b  T\r\n", "[File] セクション の順序が正しくない", 0},
             {"[File]\r\nFile0=0 a  T\r\nFile1=1 b  P\r\n", "", 2}}) {
        SCOPED_TRACE(c.text);
        std::vector<QString> list;
        QString msg;
        EXPECT_EQ(readRecentList(QString::fromUtf8(c.text), list, &msg), c.n > 0);
        EXPECT_EQ(msg.toStdString(), c.message);
        EXPECT_EQ(list.size(), c.n);
    }
    TextBench b;
    for (int i = 0; i < 11; ++i) b.ops.addRecent(QStringLiteral("/f%1.txt").arg(i), QStringLiteral("T"));
    // After eleven adds the list runs from f10 at 0 to f1 at 9, with f0 pushed out. Adding f5
    // again takes it from place 5 to the top: f10 to f6 move down one, f4 to f1 stay, and the
    // leading numbers are rewritten to match.
    b.ops.addRecent(QStringLiteral("/f5.txt"), QStringLiteral("T"));
    const auto& l = b.wb->tx.SprtFl;
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l[0], QStringLiteral("0 /f5.txt  T"));
    EXPECT_EQ(l[1], QStringLiteral("1 /f10.txt  T"));
    EXPECT_EQ(l[6], QStringLiteral("6 /f4.txt  T"));   // f5 once, at the top
    EXPECT_EQ(l[9], QStringLiteral("9 /f1.txt  T"));   // f0 dropped
}

TEST(IniEdit, EditInTheTextBoxOrTheOutsideEditorAndReload) {
    IniBench b;
    b.file("[Main]\r\nOtCnt=40\r\nINIEP=my-ed --new 2#\r\n");
    ASSERT_TRUE(b.ini.INILoad());
    b.ini.INIF_Click();                          // INIEd = 1: into TFX, layout 4
    EXPECT_EQ(b.wb->tx.TFXFilePath, b.ini.iniPath);
    EXPECT_TRUE(b.host.tfxText().startsWith(QStringLiteral("[Main]\r\nOtCnt=40")));
    EXPECT_EQ(b.host.layouts.back(), 4);

    b.ini.setINIEd(0);
    b.ini.INIF_Click();
    ASSERT_EQ(b.host.started.size(), 1u);
    // INIEP was given as my-ed --new 2#, and 2# is replaced by the path of the INI file as an
    // argument of its own.
    EXPECT_EQ(b.host.started[0].program, QStringLiteral("my-ed"));
    EXPECT_EQ(b.host.started[0].args, (QStringList{QStringLiteral("--new"), b.ini.iniPath}));
    EXPECT_TRUE(b.host.minimized());
    // A file that is no CP932 text opens in the outside editor to be mended.
    b.write(QStringLiteral("KEP.INI"), QByteArray("\xEF\xBB\xBF[Main]\r\n"));
    b.ini.INIF_Click();
    EXPECT_EQ(b.host.started.size(), 2u);
    EXPECT_FALSE(b.failed());

    // Reload: the file's values replace the live ones.
    b.wb->set.OtCnt = 7;
    b.file("[Main]\r\nOtCnt=41\r\n");
    b.ini.INIFNew_Click();
    EXPECT_EQ(b.wb->set.OtCnt, 41);
    EXPECT_EQ(b.lbl(Lbl2), "INIファイルで初期化");
    EXPECT_FALSE(b.failed());
}
