// The text memories, the data box, the entry box and the outside editor.
#include "search/search.h"
#include "text/pages.h"
#include "text_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

// The steps build on one another: memory 1 is recorded, then extended, then shown, and memory 3
// gets its text from memory 0 before it goes to the data box. Moving a step changes what later
// ones expect.
TEST(TextMemories, RecordAppendCopyShowAndClear) {
    TextBench b;
    b.host.edit(QStringLiteral("1+2="));
    b.ops.menuRecord(1);
    EXPECT_EQ(b.wb->TxtM[1], QStringLiteral("1+2="));
    EXPECT_EQ(b.wb->TxtMName[1], QStringLiteral("Tmp1.TXT"));   // TFX had no file
    EXPECT_EQ(b.lbl(Lbl2), "TxtM1 = Tmp1.TXT");

    // The data box has a file name of its own, but appending takes the text alone: memory 1 keeps
    // the name Tmp1.TXT. A copy into memory 2 replaces the name too, with a fixed one rather than
    // data.txt.
    b.ops.setData(QStringLiteral("d1\r\n"), QStringLiteral("data.txt"));
    b.ops.menuAppendData(1);
    EXPECT_EQ(b.wb->TxtM[1], QStringLiteral("1+2=d1\r\n"));
    EXPECT_EQ(b.wb->TxtMName[1], QStringLiteral("Tmp1.TXT"));
    EXPECT_EQ(b.lbl(Lbl2), "[DtTxtBx]  TxtM1 に追記");
    b.ops.MCpyDtTxt(2);
    EXPECT_EQ(b.wb->TxtMName[2], QStringLiteral("DtTxtBxCpy.TXT"));
    EXPECT_EQ(b.lbl(Lbl2), "[DtTxtBx]  TxtM2 にコピー");

    // Memory 0 is still empty here, so the copy is refused with a message; once it has a text,
    // both text and name are copied.
    b.ops.menuCopyM0(3);
    EXPECT_EQ(b.lbl(Lbl2), "TxtM0 にデータがない");
    b.wb->TxtM[0] = QStringLiteral("zero");
    b.wb->TxtMName[0] = QStringLiteral("M0Er.TXT");
    b.ops.menuCopyM0(3);
    EXPECT_EQ(b.wb->TxtM[3], QStringLiteral("zero"));
    EXPECT_EQ(b.wb->TxtMName[3], QStringLiteral("M0Er.TXT"));
    EXPECT_EQ(b.lbl(Lbl2), "TxtM3 = TxtM0");

    b.ops.menuShowMemory(1);
    EXPECT_EQ(b.host.tfxText(), QStringLiteral("1+2=d1\r\n"));
    EXPECT_EQ(b.wb->tx.TFXFilePath, QStringLiteral("Tmp1.TXT"));
    EXPECT_EQ(b.lbl(Lbl2), "Tmp1.TXT  ( TxtM1 )");
    // Showing a memory puts a text in the box without an edit by the user, so the page must not
    // count as changed.
    EXPECT_FALSE(b.host.tfxChanged());

    b.ops.menuShowMemoryData(3);
    EXPECT_EQ(pages::dataWhole(b.in), QStringLiteral("zero"));
    EXPECT_EQ(b.lbl(Lbl4), "M0Er.TXT (DtTxtBx)");
    EXPECT_EQ(b.lbl(Lbl2), "[TxtM3]  DtTxtBx にコピー");
    EXPECT_TRUE(b.host.dataBoxVisible());

    b.ops.TxtMINITr_Click();
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(b.wb->TxtM[size_t(n)].isEmpty() && b.wb->TxtMName[size_t(n)].isEmpty());
    EXPECT_EQ(b.lbl(Lbl2), "テキストメモリ(TxtM0～3)を消去");
    EXPECT_FALSE(b.wb->BusySw);
}

// The program "5, 6" halts at its comma, and the second click resumes it and prints 6. Between the
// two clicks the run is halted but not finished, which is the state these commands are tested in.
TEST(TextMemories, RefusedDuringARunAllowedAtAHaltPoint) {
    TextBench b;
    b.host.edit(QStringLiteral("5, 6"));
    b.in.KepStVB_Click();
    ASSERT_EQ(b.wb->HLTON, Halt::VBCode);
    b.ops.menuRecord(2);                       // (H): allowed at ","
    EXPECT_EQ(b.wb->TxtM[2], QStringLiteral("5, 6"));
    // Clearing the memories needs a finished program, so at the halt it puts the refusal in both
    // labels and memory 2 keeps its text.
    b.ops.TxtMINITr_Click();                   // not (H)
    EXPECT_EQ(b.lbl(Lbl2), "プログラムの終了が必要");
    EXPECT_EQ(b.lbl(Lbl4), "プログラムの終了が必要");
    EXPECT_EQ(b.wb->TxtM[2], QStringLiteral("5, 6"));
    // The halted run still resumes.
    b.in.KepStVB_Click();
    EXPECT_EQ(b.printed, QStringList{QStringLiteral(" 6")});
}

TEST(TextMemories, FilesIntoAndOutOfMemories) {
    TextBench b;
    const QString src = b.write(QStringLiteral("m.txt"), QByteArray("abc\r\n"));
    b.host.fileAnswers.push_back(src);
    b.ops.TxtFMOpn_Click(2);
    EXPECT_EQ(b.wb->TxtM[2], QStringLiteral("abc\r\n"));
    // The label counts bytes in the file, line end included: "abc" with CR LF makes 5.
    EXPECT_EQ(b.lbl(Lbl2), "5[B]");
    EXPECT_EQ(b.lbl(Lbl4), (src + " (TxtM2)").toStdString());

    // Memory 1 is empty, so the command ends with the message; no file answer is queued for it.
    b.ops.TxtFMSv_Click(1);
    EXPECT_EQ(b.lbl(Lbl2), "TxtM1 に文字がない");
    const QString out = b.path(QStringLiteral("out.txt"));
    b.host.fileAnswers.push_back(out);
    b.ops.TxtFMSv_Click(2);
    EXPECT_EQ(b.host.dialogs.back().name, QStringLiteral("m.txt"));   // starts at the memory's file
    EXPECT_EQ(TextBench::bytes(out), QByteArray("abc\r\n"));
    EXPECT_EQ(b.lbl(Lbl2), ("[TxtM2] " + out + " に保存").toStdString());
    // After the save the memory takes the name of the file written, not the one it was read from.
    EXPECT_EQ(b.wb->TxtMName[2], out);
}

// The entry loses its sign, is rounded with halves going to the even number, and is capped at 3.
// So -2.7 becomes 2.7 and then 3, 9 becomes 3, and both 1.5 and 2.5 give 2.
TEST(EntryBox, ShowsTheMemoryTheNumberNames) {
    struct Case { const char* entry; int memory; };
    for (const Case& c : std::vector<Case>{{"-2.7", 3}, {"9", 3}, {"1.5", 2}, {"2.5", 2}, {"0", 0}}) {
        SCOPED_TRACE(c.entry);
        TextBench b;
        // Each memory holds its own number as text, so the text in the box tells which memory was
        // chosen.
        for (int n = 0; n < 4; ++n) b.wb->TxtM[size_t(n)] = QStringLiteral("memory %1").arg(n);
        b.ops.MmryTxtShw_Click();
        EXPECT_TRUE(b.host.inputVisible());
        EXPECT_EQ(b.host.inputText(), QStringLiteral("0"));
        EXPECT_EQ(b.lbl(Lbl2), "TxtM データを TxtBox に表示\u3000( OFF ⇒  Escキー )");
        b.host.setInputText(QString::fromUtf8(c.entry));
        b.ops.inputEnter();
        EXPECT_EQ(b.host.tfxText(), QStringLiteral("memory %1").arg(c.memory));
        EXPECT_TRUE(b.host.inputVisible());    // open for another number
    }
    TextBench b;
    b.ops.MmryDTxtShw_Click();
    // The memory is filled after the entry box has opened, so its text has to be fetched at Enter
    // and not when the box appears.
    b.wb->TxtM[1] = QStringLiteral("one");
    b.host.setInputText(QString());
    b.ops.inputEnter();                        // an empty entry does nothing
    EXPECT_FALSE(b.host.dataBoxVisible());
    b.host.setInputText(QStringLiteral("1"));
    b.ops.inputEnter();
    EXPECT_EQ(b.wb->rc.DtTxBox, QStringLiteral("one"));
    // Escape hides the entry box, empties the switch that says what an entry is for, and takes the
    // prompt out of the label.
    b.ops.inputEscape();
    EXPECT_FALSE(b.host.inputVisible());
    EXPECT_TRUE(b.wb->tx.TInputSw.isEmpty());
    EXPECT_EQ(b.lbl(Lbl2), "");
}

// The exchange must move everything that belongs to a text together: the text, its file name, the
// label that shows it and the folder of the program box. Were a name left behind, a later save
// could write one text over the other's file.
TEST(TextBoxes, ExchangeAndClear) {
    TextBench b;
    const QString p = b.write(QStringLiteral("prog.txt"), QByteArray("1+1="));
    b.ops.TxtFOpn(p);
    b.ops.setData(QStringLiteral("2+2="), QStringLiteral("/d/data.txt"));
    b.ops.DtTxtExchngTxt_Click();
    EXPECT_EQ(b.host.tfxText(), QStringLiteral("2+2="));
    EXPECT_EQ(pages::dataWhole(b.in), QStringLiteral("1+1="));
    EXPECT_EQ(b.wb->tx.TFXFilePath, QStringLiteral("/d/data.txt"));
    EXPECT_EQ(b.wb->rc.DtTxName, p);
    EXPECT_EQ(b.lbl(Lbl2), "/d/data.txt");
    EXPECT_EQ(b.lbl(Lbl4), p.toStdString());
    EXPECT_EQ(b.wb->tx.TxtBoxFDr, QStringLiteral("/d/"));

    // Clearing the program box also drops its file name and sets the page to -1, so the empty box
    // is no longer tied to the file it showed.
    b.ops.TxtBxClrTr_Click();
    EXPECT_EQ(b.host.tfxText(), QString());
    EXPECT_EQ(b.wb->tx.TFXPage, -1);
    EXPECT_TRUE(b.wb->tx.TFXFilePath.isEmpty());
    EXPECT_EQ(b.lbl(Lbl1), "");

    b.ops.DtTxtClr();
    EXPECT_EQ(pages::dataWhole(b.in), QString());
    EXPECT_EQ(b.lbl(Lbl2), "DtTxtBx クリア");   // the box is hidden
}

// The editor setting is split like a command line: from "my-editor --wait 1#" come the program,
// the argument "--wait" and a minimized window. The file to edit goes last, as an argument of its
// own. Text without a file is first written to EdtrTemp.TXT so that the editor has something to
// open.
TEST(OutsideEditor, StartsWithAnArgumentListAndATemporaryFileForUnnamedText) {
    TextBench b;
    b.wb->set.EdtrP = QStringLiteral("my-editor --wait 1#");
    b.host.edit(QStringLiteral("1+2="));
    b.ops.EDIT_Click();
    ASSERT_EQ(b.host.started.size(), 1u);
    const auto& s = b.host.started[0];
    EXPECT_EQ(s.program, QStringLiteral("my-editor"));
    ASSERT_EQ(s.args.size(), 2);
    EXPECT_EQ(s.args[0], QStringLiteral("--wait"));
    EXPECT_TRUE(s.args[1].endsWith(QStringLiteral("/EdtrTemp.TXT")));
    EXPECT_EQ(TextBench::bytes(s.args[1]), QByteArray("1+2="));
    EXPECT_EQ(s.mode, WindowMode::Minimized);

    // A file of its own is opened as it is; a name with shell syntax stays one argument.
    const QString p = b.write(QStringLiteral("a;rm -rf x.txt"), QByteArray("1"));
    b.ops.TxtFOpn(p);
    b.wb->set.EdtrP = QStringLiteral("ed 3#");
    b.ops.EDIT_Click();
    EXPECT_EQ(b.host.started.back().args, QStringList{p});
    EXPECT_EQ(b.host.started.back().mode, WindowMode::Maximized);

    b.wb->set.EdtrP.clear();
    b.ops.EDIT_Click();
    EXPECT_EQ(b.lbl(Lbl2), "エディターのパスがない");
    EXPECT_EQ(b.wb->lblColor[Lbl2], b.wb->set.Lbl2Clr);
}

// The text look is shared by both boxes, and each dialog changes its own part. Colours appear in
// the label as hex without leading zeros, so 0x00FF00 reads FF00.
TEST(TextBoxes, FontAndColoursGoToBothBoxes) {
    TextBench b;
    TextLook l;
    l.family = QStringLiteral("IPAGothic");
    l.size = 10.5;
    l.styles = 1010;
    l.color = 0x00FF00;
    b.host.fontAnswers.push_back(l);
    b.ops.TxtFont_Click();
    EXPECT_EQ(b.wb->set.TFnOt, 1010);
    EXPECT_EQ(b.host.look.family, QStringLiteral("IPAGothic"));
    EXPECT_EQ(b.lbl(Lbl2), "  TFnSz=10.5  TFClr=FF00");
    b.host.colorAnswers.push_back(0x123456);
    b.ops.TxtBkColor_Click();
    EXPECT_EQ(b.host.look.back, 0x123456u);
    EXPECT_EQ(b.lbl(Lbl2), "  TFnSz=10.5  TBClr=123456");
    // No third colour is queued, so the dialog counts as cancelled and the colour set in the font
    // step remains.
    b.ops.TxtFntColor_Click();   // Cancel: nothing changes
    EXPECT_EQ(b.wb->set.TFClr, 0x00FF00u);
}

// A new text in the program box ends the search's status row and counts;
// the row shown again brings back the overwrite mark.
TEST(TextBoxes, ANewTextEndsTheSearchRowAndItsCounts) {
    // The three ways to replace the text differ: opening a file hides the row and resets the
    // counts, showing a memory resets the counts but leaves the row, and clearing the box hides
    // the row but leaves the counts.
    struct Case {
        const char* what;
        bool rowHidden;
        bool countsReset;
    };
    const Case cases[] = {
        {"file", true, true},
        {"memory", false, true},
        {"clear", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextBench b;
        const QString p = b.write(QStringLiteral("prog.txt"), QByteArray("1+1="));
        b.wb->TxtM[1] = QStringLiteral("2+2=");
        b.wb->tx.InsrtKy = 1;
        search::showRow(b.in);
        ASSERT_EQ(b.lbl(Lbl5), "上書");
        SearchState& s = b.wb->sr;
        // The counts start at different nonzero values, so a reset shows as 0 and a field left
        // alone still shows its own number.
        s.FndCnt = 3;
        s.RplcCnt = 2;
        s.lastHit = 7;
        const std::string what = c.what;
        if (what == "file") b.ops.TxtFOpn(p);
        else if (what == "memory") b.ops.MShwTxt(1);
        else b.ops.TxtBxClrTr_Click();
        EXPECT_EQ(s.SrchLblShwSw, !c.rowHidden);
        if (c.rowHidden) {
            EXPECT_EQ(b.lbl(Lbl7), "");
            EXPECT_EQ(b.lbl(LCrMv), "");
        }
        // An opened file keeps the overwrite mark; a cleared box hides it with the row.
        EXPECT_EQ(b.lbl(Lbl5), what == "clear" ? "" : "上書");
        EXPECT_EQ(s.FndCnt, c.countsReset ? 0 : 3);
        EXPECT_EQ(s.RplcCnt, c.countsReset ? 0 : 2);
        EXPECT_EQ(s.lastHit, c.countsReset ? 0 : 7);
        if (c.rowHidden) {
            // The row is shown twice because the mark must follow InsrtKy at the time of the call:
            // 0 leaves the label empty and 1 brings the mark back, even after a clear had removed
            // it.
            b.wb->tx.InsrtKy = 0;
            search::showRow(b.in);
            EXPECT_EQ(b.lbl(Lbl5), "");
            b.wb->tx.InsrtKy = 1;
            search::showRow(b.in);
            EXPECT_EQ(b.lbl(Lbl5), "上書");
        }
    }
}

// Each click moves Lbl4 one subject on: picture, added picture, data text, media file, then the
// kept caption. The sixth expected text repeats the first, which proves that the cycle closes.
TEST(TextOps, Lbl4ClicksCycleThroughPicturesDataAndMedia) {
    TextBench b;
    b.wb->set.PFnSz = 9.75;
    b.wb->pic.foreColor = 0xFF0000;
    b.wb->gr.pctrFile = QStringLiteral("/p/a.bmp");
    b.wb->gr.addFile = QStringLiteral("/p/b.jpg");
    b.wb->rc.DtTxName = QStringLiteral("/d/c.txt");
    b.wb->rc.MdFlName = QStringLiteral("/m/d.wav");
    b.wb->tx.L4Cptn = QStringLiteral("kept");
    const char* expected[] = {"/p/a.bmp  PFnSz=9.75  PFClr=FF0000", "/p/b.jpg (AddPctrBx)",
                              "/d/c.txt (DtTxtBx)", "/m/d.wav", "kept",
                              "/p/a.bmp  PFnSz=9.75  PFClr=FF0000"};
    for (const char* e : expected) {
        b.ops.labelClick(Lbl4, false);
        EXPECT_EQ(b.lbl(Lbl4), e);
    }
    // States without a subject are skipped.
    b.wb->gr.addFile.clear();
    b.wb->rc.MdFlName.clear();
    // The loop ended on the picture. With the added picture and the media name now empty, one
    // click goes straight to the data text and the next passes over the media file to the kept
    // caption.
    b.ops.labelClick(Lbl4, false);
    EXPECT_EQ(b.lbl(Lbl4), "/d/c.txt (DtTxtBx)");
    b.ops.labelClick(Lbl4, false);
    EXPECT_EQ(b.lbl(Lbl4), "kept");
}
