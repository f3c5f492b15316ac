// The settings command "#": numeric settings from X, text settings from the
// program text; only the live settings change.
#include "rec_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

// X is brought into the setting's range where it can be: 0 #OtCnt becomes 1 and 200000 becomes
// 100000. Colours and font options drop the sign, so -255 gives FF. A font option with a digit
// other than 0 or 1, such as 1112, becomes 0. Lbl2 tells the value stored, not the one given.
TEST(SettingsCmd, NumericSettingsTakeTheirLimitsAndSayWhatTheySet) {
    struct Case {
        const char* program;
        const char* lbl2;
        // Returns the setting as a double, so that integers, colours and real numbers fit one
        // table.
        std::function<double(const Settings&)> field;
        double value;
    };
    // OtCnt rounds halves to the even neighbour: 2.5 gives 2, but 3.5 gives 4. HltCr and KepRc
    // turn a nonzero X into 1, while EndCr keeps 0 and 1 and turns -4 into 2.
    const Case cases[] = {
        {"2.5 #OtCnt", "OtCnt = 2", [](const Settings& s) { return s.OtCnt; }, 2},   // ties to even
        {"3.5 #OtCnt", "OtCnt = 4", [](const Settings& s) { return s.OtCnt; }, 4},
        {"0 #OtCnt", "OtCnt = 1", [](const Settings& s) { return s.OtCnt; }, 1},
        {"200000 #OtCnt", "OtCnt = 100000", [](const Settings& s) { return s.OtCnt; }, 100000},
        {"100 #TxtEx", "TxtEx = 1000", [](const Settings& s) { return s.TxtEx; }, 1000},
        {"99999 #TxtEx", "TxtEx = 30000", [](const Settings& s) { return s.TxtEx; }, 30000},
        {"0.05 #ScrGX", "ScrGX = 0.1", [](const Settings& s) { return s.ScrGX; }, 0.1},
        {"2.5 #ScrGY", "ScrGY = 2.5", [](const Settings& s) { return s.ScrGY; }, 2.5},
        {"-255 #TFClr", "TFClr = FF", [](const Settings& s) { return s.TFClr; }, 255},
        {"16777215 #PBClr", "PBClr = FFFFFF", [](const Settings& s) { return s.PBClr; }, 0xFFFFFF},
        {"1111 #TFnOt", "TFnOt = 1111", [](const Settings& s) { return s.TFnOt; }, 1111},
        {"1112 #TFnOt", "TFnOt = 0", [](const Settings& s) { return s.TFnOt; }, 0},
        {"-1010 #PFnOt", "PFnOt = 1010", [](const Settings& s) { return s.PFnOt; }, 1010},
        {"0 #PXYSz", "PXYSz = 1", [](const Settings& s) { return s.PXYSz; }, 1},
        {"2000 #PGrSz", "PGrSz = 1000", [](const Settings& s) { return s.PGrSz; }, 1000},
        {"13.5 #PFnSz", "PFnSz = 13.5", [](const Settings& s) { return s.PFnSz; }, 13.5},
        {"5 #TmDfT", "TmDfT = 10", [](const Settings& s) { return s.TmDfT; }, 10},
        {"-70000 #TwDfT", "TwDfT = 65530", [](const Settings& s) { return s.TwDfT; }, 65530},
        {"0 #XYPtM", "XYPtM = 1", [](const Settings& s) { return s.XYPtM; }, 1},
        {"15 #XYPtC", "XYPtC = 15", [](const Settings& s) { return s.XYPtC; }, 15},
        {"0 #HltCr", "HltCr = 制御しない", [](const Settings& s) { return s.HltCr; }, 0},
        {"7 #HltCr", "HltCr = HLT位置", [](const Settings& s) { return s.HltCr; }, 1},
        {"0 #EndCr", "EndCr = 制御しない", [](const Settings& s) { return s.EndCr; }, 0},
        {"1 #EndCr", "EndCr = スタート位置", [](const Settings& s) { return s.EndCr; }, 1},
        {"-4 #EndCr", "EndCr=終了位置", [](const Settings& s) { return s.EndCr; }, 2},
        {"9 #KepRc", "KepRc=1", [](const Settings& s) { return s.KepRc; }, 1},
        {"0 #PctrR", "PctrR=0", [](const Settings& s) { return s.PctrR; }, 0},
        {"1 #PgStP", "カーソル位置 からスタート", [](const Settings& s) { return s.PgStP; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        // Starting from 0 makes the "9 #KepRc" row show a real change.
        r.wb->set.KepRc = 0;
        // The run ends with "E": nothing printed, the label stays.
        r.run(QString::fromUtf8(c.program) + QStringLiteral(" E"));
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_DOUBLE_EQ(c.field(r.wb->set), c.value);
        EXPECT_EQ(r.lbl(Lbl2), c.lbl2);
        EXPECT_EQ(r.wb->tx.L2Cptn.toStdString(), c.lbl2);   // the kept copy
        EXPECT_GT(r.host.optionSyncs, 0);                    // menus and looks follow
    }
}

// The commands write to set; setI holds the initial values and must still have 500 and FF0000
// afterwards. OtCnt is mirrored in IntReg[8], so the two have to change together.
TEST(SettingsCmd, OnlyTheLiveValuesChange) {
    RecRunner r;
    r.run("2.5 #OtCnt -255 #TFClr 1010 #TFnOt E");
    EXPECT_EQ(r.wb->set.OtCnt, 2);
    EXPECT_EQ(r.wb->IntReg[8], 2);   // the engine's step quota
    EXPECT_EQ(r.wb->setI.OtCnt, 500);
    EXPECT_EQ(r.wb->setI.TFClr, 0xFF0000u);
    // The look reaches both text boxes.
    EXPECT_EQ(r.host.look.color, 255u);
    EXPECT_EQ(r.host.look.styles, 1010);
}

// The digit behind CrsJ, CrsG or CrsR picks the entry and X is the value, which may be negative.
TEST(SettingsCmd, CursorMemoriesAndPrintFonts) {
    RecRunner r;
    r.run("120 #CrsJ3 7 #CrsG0 -2 #CrsR9 E");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->set.CrsJ[3], 120);
    EXPECT_EQ(r.wb->set.CrsG[0], 7);
    EXPECT_EQ(r.wb->set.CrsR[9], -2);
    EXPECT_EQ(r.lbl(Lbl2), "");   // no message

    // "PrFnt" before any "PrFSE": entry 0 is made, nothing beyond it is touched.
    RecRunner f;
    // X names the font entry. As there is just one, 3 is limited to entry 0, which takes the text
    // colour TFClr.
    f.run("3 #PrFnt E");
    ASSERT_FALSE(f.failed()) << f.report();
    ASSERT_EQ(f.wb->lf.fonts.size(), 1u);
    EXPECT_EQ(f.wb->lf.fonts[0].color, f.wb->set.TFClr);
    EXPECT_EQ(f.lbl(Lbl2), "フォントを設定");

    RecRunner t;
    t.wb->MMmry[0] = 0;
    // "2 #PrFSE" makes entries 0 to 2 and switches the line fonts on. PrFnt then fills the one
    // entry it is given, so entry 1 keeps colour 0.
    t.run("2 #PrFSE 9 #PrFnt E");
    ASSERT_FALSE(t.failed()) << t.report();
    ASSERT_EQ(t.wb->lf.fonts.size(), 3u);   // entries 0..2
    EXPECT_TRUE(t.wb->lf.on);
    EXPECT_EQ(t.wb->lf.firstLine, 1);
    EXPECT_EQ(t.wb->lf.LFntLn.toStdString(), "設定ＯＮ");
    EXPECT_EQ(t.wb->lf.fonts[2].color, t.wb->set.TFClr);   // 9 limited to the last entry
    EXPECT_EQ(t.wb->lf.fonts[1].color, 0u);                // not set
}

// A value stands in brackets, behind ";" up to the line end, or in a string memory such as J7.
// Brackets keep blanks, as in " {ENTER}", and may be empty for SndKy; the ";" form drops leading
// blanks.
TEST(SettingsCmd, TextSettingsReadTheirValueInThreeForms) {
    struct Case {
        const char* program;
        const char* lbl2;
        // Takes the whole Workbench because values also land outside set: PrgDr reaches tx.dirF7
        // as well, and ExctF writes to rc.AMmry at the index in X.
        std::function<QString(const Workbench&)> field;
        const char* value;
    };
    const Case cases[] = {
        {"#PrgDr [C:\\Calc] E", "PrgDr = C:\\Calc", [](const Workbench& w) { return w.set.PrgDr; }, "C:\\Calc"},
        {"#PrgDr [C:\\Calc] E", "PrgDr = C:\\Calc", [](const Workbench& w) { return w.tx.dirF7; }, "C:\\Calc"},
        {"#DtFDr;  /data/x\r\nE", "DtFDr = /data/x", [](const Workbench& w) { return w.tx.dirPic; }, "/data/x"},
        {"#SndKy [ {ENTER}] E", "SndKy =  {ENTER}", [](const Workbench& w) { return w.set.SndKy; }, " {ENTER}"},
        {"#SndKy [] E", "SndKy = ", [](const Workbench& w) { return w.set.SndKy; }, ""},
        {"#TFnNm J7 E", "TFnNm = IPAGothic", [](const Workbench& w) { return w.set.TFnNm; }, "IPAGothic"},
        {"#CmSet [1,1024,512,0,9600,N,8,1] E", "CmSet = 1,1024,512,0,9600,N,8,1",
         [](const Workbench& w) { return w.set.CmSet; }, "1,1024,512,0,9600,N,8,1"},
        {"5 #ExctF;notepad.exe\r\nE", "ExctF5=notepad.exe", [](const Workbench& w) { return w.rc.AMmry[5]; },
         "notepad.exe"},
        {"#CrsMv [G] E", "CrsMv = 行数(テキストの最前を基準)", [](const Workbench& w) { return w.lbl[LCrMv]; }, "行数"},
        {"#CrsMv [R] E", "CrsMv = 列数(行の最前を基準)", [](const Workbench& w) { return w.set.CrsMv; }, "R"},
        {"#CrsMv [x] E", "CrsMv = 字数(テキストの最前を基準)", [](const Workbench& w) { return w.set.CrsMv; }, "J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        // The "#TFnNm J7" row reads its font name from here, so it is filled before the run.
        r.rc().JMmry[7] = QStringLiteral("IPAGothic");
        r.run(c.program);
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_EQ(r.lbl(Lbl2), c.lbl2);
        EXPECT_EQ(c.field(*r.wb).toStdString(), c.value);
    }
}

// ErrPos counts from 1 and shows how far reading had come. In "16777216 #TFClr" the "#" is tenth
// and 15 is the last letter of the name; the value is FFFFFF + 1, the first one out of range. In
// "#TxFDr [abc" 12 lies one past the text, where "]" was still awaited. A name of fewer than five
// characters is refused at its "#".
TEST(SettingsCmd, Reports) {
    struct Case {
        const char* program;
        const char* report;
        const char* proc;
        int errPos;
    };
    const Case cases[] = {
        {"16777216 #TFClr", "16M色(0～FFFF) ", "SetTmp", 15},
        {"-16777216 #PLClr", "16M色(0～FFFF) ", "SetTmp", 16},
        {"20 #XYPtM", "位置表示の桁は15まで", "SetTmp", 9},
        {"#PrgDr C:\\Calc", "#_", "SetTmpCh", 8},   // no bracket
        {"#CrsJx [1]", "#_", "SetTmpCh", 8},
        {"#Abcde [1]", "#_", "SetTmpCh", 8},         // no such name
        {"#Abcd", "#_", "FXPG", 1},                  // fewer than five characters
        {"3000000000 #OtCnt", "#  範囲外   -2147483648 ≦ X ≦ 2147483647", "FXPG", 17},
        {"#TxFDr J22001", "#  範囲外   JX  0 ≦ X ≦ 22000", "SetTmpCh", 13},
        {"#TxFDr J5 ", "#   J5 に文字列がない", "SetTmpCh", 9},
        {"1001 #ExctF;x\r\n", "#  範囲外   XN  0 ≦ N ≦ 1000", "SetTmpCh", 14},
        {"#TxFDr []", "]の前に文字がない", "ChrTr1", 9},
        {"#TxFDr [abc", "]がない", "ChrTr1", 12},
        {"#CmcBT [123]", "数字が少ない", "CmmcBTTB", 0},
        {"#MDtRc [N,0,80]", "MDtRc コンマ(,) がない 3", "MDtRcTr", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(c.program);
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report(), c.report);
        EXPECT_EQ(r.proc(), c.proc);
        // A 0 in the table means that the position is not compared, as for CmcBT and MDtRc.
        if (c.errPos) EXPECT_EQ(r.wb->ErrPos, c.errPos);
    }
}

// The serial line's settings are checked and applied when a program sets
// them, not first when the line starts.
TEST(SettingsCmd, SerialSettingsAreCheckedWhenSet) {
    struct Case {
        const char* program;
        const char* report;   // nullptr: accepted
        const char* proc;
        // Shows what the command left behind, also after a refusal: a label still empty, or a
        // table put back.
        std::function<QString(const Workbench&)> field;
        const char* value;
    };
    // The number that ends a CmSet or CmCnt report is the field refused: port 17 is field 1,
    // buffer size 100 is field 2, and a J without its number is field 1 of CmCnt. CmcBT wants ten
    // digits, so 3 are too few and 11 too many. It is stored in full, but Lbl2 shows asterisks in
    // place of the digits.
    const Case cases[] = {
        {"#CmSet [5,2048,1024,0,9600,E,7,2] E", nullptr, "",
         [](const Workbench& w) { return QStringLiteral("%1 %2").arg(w.cm.port).arg(w.cm.CmcOtBffrSz); }, "5 1024"},
        {"#CmSet [17,1024,512,0,9600,N,8,1]", "CmSet の設定が正しくない 1", "CmmStINI1",
         [](const Workbench& w) { return w.lbl[Lbl3]; }, ""},
        {"#CmSet [1,100,512,0,9600,N,8,1]", "CmSet の設定が正しくない 2", "CmmStINI1",
         [](const Workbench& w) { return w.lbl[Lbl3]; }, ""},
        {"#CmCnt [J5,500,0,0,T,BF,100,N,E] E", nullptr, "",
         [](const Workbench& w) { return w.cm.CmcRcvRcMmry + QString::number(w.cm.CmcRcvDtRcIntrvl); }, "J5500"},
        {"#CmCnt [d,5,0,0,T,BF,100,N,E]", "CmCnt の設定が正しくない 2", "CmmStINI2",
         [](const Workbench& w) { return w.lbl[Lbl4]; }, ""},
        {"#CmCnt [J,1000,0,0,T,BF,100,N,E]", "CmCnt の設定が正しくない 1", "CmmStINI2",
         [](const Workbench& w) { return w.lbl[Lbl4]; }, ""},
        {"#CmCnt [d,1000,0,0,T,BF,40000,N,E]", "分けて送信する文字数が送信バッファーより多い", "CmmStINI2",
         [](const Workbench& w) { return w.lbl[Lbl4]; }, ""},
        // A bad table gets the initial value back, not the built-in one.
        {"#CmcBT [123]", "数字が少ない", "CmmcBTTB", [](const Workbench& w) { return w.set.CmcBT; }, "0123456789"},
        {"#CmcBT [01234567890]", "数字が多すぎる", "CmmcBTTB", [](const Workbench& w) { return w.set.CmcBT; },
         "0123456789"},
        {"#CmcBT [9876543210] E", nullptr, "", [](const Workbench& w) { return w.set.CmcBT + w.lbl[Lbl2]; },
         "9876543210CmcBT = **********"},
        {"#CmHOf [*Go*] E", nullptr, "", [](const Workbench& w) { return w.set.CmHOf + w.lbl[Lbl2]; },
         "*Go*CmHOf = *Go*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        // Gives the initial table a known value, which the refused CmcBT rows expect to find in
        // set afterwards.
        r.wb->setI.CmcBT = QStringLiteral("0123456789");
        r.run(c.program);
        if (c.report) {
            ASSERT_TRUE(r.failed());
            EXPECT_EQ(r.report(), c.report);
            EXPECT_EQ(r.proc(), c.proc);
        } else {
            ASSERT_FALSE(r.failed()) << r.report();
        }
        EXPECT_EQ(c.field(*r.wb).toStdString(), c.value);
    }
}

// Setting TmpDr tries the folder out. That trial may neither change the user's file nor leave one
// of its own, so both the content and the folder's file list are compared.
TEST(SettingsCmd, TmpDrTestLeavesAUsersTmpTxtAloneAndKeepsABadFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mine = dir.filePath(QStringLiteral("Tmp.TXT"));
    {
        // The inner block closes the file, so its text is on disk before the command looks at the
        // folder.
        QFile f(mine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("my notes");
    }
    RecRunner r;
    r.run(QStringLiteral("#TmpDr [") + dir.path() + QStringLiteral("] E"));
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->set.TmpDr, dir.path());
    QFile f(mine);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("my notes"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tmp.TXT")});

    RecRunner bad;
    // The parent "no" does not exist either, so the trial ends in a fault, hence the kind OnEr.
    // The path is stored all the same and not rolled back.
    const QString missing = dir.filePath(QStringLiteral("no/such"));
    bad.run(QStringLiteral("#TmpDr [") + missing + QStringLiteral("] E"));
    ASSERT_TRUE(bad.failed());
    EXPECT_EQ(bad.wb->ErrKind.toStdString(), "OnEr");
    EXPECT_EQ(bad.proc(), "SetTmpCh");
    EXPECT_EQ(bad.wb->set.TmpDr, missing);   // stays set
}
