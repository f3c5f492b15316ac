// The editor operations on the whole program text: column moves, fixed-width
// breaks, line comparison, cursor memories, the path list.
#include "text/editor.h"
#include "support/runner.h"
#include "text/pages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::Runner;

namespace {

// A runner that starts with a program text laid out through the pages, as the editor functions
// expect it. An empty text skips that step and leaves the workbench as it was created.
struct Ed : Runner {
    explicit Ed(const QString& text = {}) {
        if (!text.isEmpty()) pages::setWhole(in, text);
    }
    // TFXAll is read only after gather() has brought it up to date from the pages; reading it
    // directly could give an older text.
    QString whole() {
        pages::gather(in);
        return wb->TFXAll;
    }
    // Plays one use of the entry box: open it in the given mode, fill in the text, then call the
    // handler registered for that mode. The order lets a test reopen the entry and find the last
    // text.
    void enter(const char* mode, const QString& text) {
        editor::openEntry(in, QString::fromLatin1(mode));
        host.setInputText(text);
        in.entryModes.at(QString::fromLatin1(mode))(in, text);
    }
};

} // namespace

TEST(EditorColumns, MovesAColumnOnEveryLineWithACommaOrReports) {
    struct Case { const char* text; const char* entry; const char* result; const char* lbl2; };
    // An entry is "from,to", counted from 1, and the target is the place after the move: "1,3"
    // turns a,b,c into b,c,a. Finished moves end the text with a line break even if it had none,
    // while refused ones give it back exactly. One short line stops the whole move, so the first
    // line of "a,b,c / xyz" stays as it was.
    const Case cases[] = {
        {"a,b,c\r\nxyz", "3,1", "c,a,b\r\nxyz\r\n", "列移動終了"},
        {"a,b,c", " 1 , 3 ", "b,c,a\r\n", "列移動終了"},
        {"a,b,c\r\n1,2,3\r\n", "2,3", "a,c,b\r\n1,3,2\r\n", "列移動終了"},
        {"a,,c", "1,2", ",a,c\r\n", "列移動終了"},
        {"a,b,c\r\nxyz", "5,1", "a,b,c\r\nxyz", "移動元が列数を超えている  6"},
        {"a,b\r\na,b,c", "1,3", "a,b\r\na,b,c", "移動先が列数を超えている  4"},
        {"a,b,c", "0,1", "a,b,c", "0＜列順位 "},
        {"a,b,c", "3 1", "a,b,c", "「,」がない  元の列順 , 先の列順"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.entry);
        Ed e(QString::fromUtf8(c.text));
        e.enter("CVSFldMv", QString::fromUtf8(c.entry));
        EXPECT_EQ(e.whole().toStdString(), c.result);
        EXPECT_EQ(e.lbl(Lbl2), c.lbl2);
    }
    // A failed move puts the caret at the failing line's end.
    Ed e(QStringLiteral("a,b,c\r\nxyz"));
    e.enter("CVSFldMv", QStringLiteral("5,1"));
    // The offset counts from 0 and the message from 1: the end of "a,b,c" is offset 5 here and 6
    // in the label.
    EXPECT_EQ(pages::wholeCaret(e.in), 5);
    // The entry opens with the last one.
    editor::openEntry(e.in, QStringLiteral("CVSFldMv"));
    EXPECT_EQ(e.host.inputText(), QStringLiteral("5,1"));
}

TEST(EditorBreaks, FixedWidthLines) {
    struct Case { const char* text; const char* n; const char* result; };
    // Old breaks are taken out before the new ones go in: "ab", "cd", "ef" at width 4 become
    // "abcd" and "ef". A fraction is cut off, so 2.9 works as 2, and no break follows the last
    // piece, even when the text divides evenly.
    const Case cases[] = {
        {"abcdefghij", "3", "abc\r\ndef\r\nghi\r\nj"},
        {"ab\r\ncd\r\nef", "4", "abcd\r\nef"},
        {"abc\r\n", "5", "abc\r\n"},          // longer than the text: unchanged
        {"abcdef", "-2", "ab\r\ncd\r\nef"},   // the absolute value
        {"abcdef", "2.9", "ab\r\ncd\r\nef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.n);
        Ed e(QString::fromUtf8(c.text));
        e.enter("CRLFPt", QString::fromUtf8(c.n));
        EXPECT_EQ(e.whole().toStdString(), c.result);
    }
    // A width under one character would never end: refused, text kept.
    for (const char* n : {"0", "0.5", "x"}) {
        Ed e(QStringLiteral("abc"));
        e.enter("CRLFPt", QString::fromLatin1(n));
        EXPECT_EQ(e.whole(), QStringLiteral("abc")) << n;
        // Only the start of the label is compared, so more text may follow the message.
        EXPECT_TRUE(e.lbl(Lbl2).starts_with("1以上の文字数が必要")) << n;
    }
}

TEST(EditorCompare, LineByLineWithTheDataText) {
    struct Case { const char* a; const char* b; std::vector<std::string> printed; };
    // A difference prints a title, the line number and the data text's line, not the program's. A
    // line that would print as nothing visible is named in words instead: no characters, tab or
    // blanks. When one text runs out first, as in the second case, the lines compared so far count
    // as equal.
    const Case cases[] = {
        {"A\r\nb\r\nC", "A\r\nB\r\nC", {"データテキストボックス", "2行", "B"}},
        {"A\r\nB\r\nC", "A\r\nB", {"比較終了 2行まで同じ"}},
        {"x\r\ny", "x\r\ny", {"比較終了 2行まで同じ"}},
        {"x\r\ny", "x\r\n", {"データテキストボックス", "2行", "文字なし"}},
        {"x\r\ny", "x\r\n\t", {"データテキストボックス", "2行", "タブ"}},
        {"x\r\ny", "x\r\n  ", {"データテキストボックス", "2行", "空白"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        Ed e(QString::fromUtf8(c.a));
        e.wb->rc.DtTxBox = QString::fromUtf8(c.b);
        editor::CmprsnTr(e.in);
        std::vector<std::string> got;
        for (const QString& l : e.printed) got.push_back(l.toStdString());
        EXPECT_EQ(got, c.printed);
    }
    // The caret goes to the differing line; the next step ends the comparison.
    Ed e(QStringLiteral("A\r\nb\r\nC\r\nd"));
    e.wb->rc.DtTxBox = QStringLiteral("A\r\nB\r\nC\r\nD");
    // The data box is shown first so that the check below can tell that the comparison hides it.
    e.host.setDataBoxVisible(true);
    editor::CmprsnTr(e.in);
    EXPECT_EQ(pages::wholeCaret(e.in), 3);
    EXPECT_FALSE(e.host.dataBoxVisible());
    EXPECT_EQ(e.wb->tx.CmprsnSw, 1);
    e.printed.clear();
    editor::CmprsnNext(e.in);
    EXPECT_EQ(e.printed, (QStringList{QStringLiteral("4行"), QStringLiteral("D")}));
    e.printed.clear();
    editor::CmprsnNext(e.in);
    EXPECT_EQ(e.printed, QStringList{QStringLiteral("比較終了 [4行]")});
    EXPECT_EQ(e.wb->tx.CmprsnSw, 0);
    // Empty texts are reported.
    Ed none;
    // Only the data text is filled, so the report can come from the empty program text alone.
    none.wb->rc.DtTxBox = QStringLiteral("x");
    editor::CmprsnTr(none.in);
    EXPECT_TRUE(none.failed());
    EXPECT_TRUE(none.printed.join(QChar('\n')).contains(QStringLiteral("テキストボックスにデータがない")))
        << none.out();
    EXPECT_EQ(none.proc(), "CmprsnTr_Click");
}

TEST(EditorCursor, MemoriesByCharacterLineAndColumn) {
    // Two double-byte characters take four bytes: column 5 is before the third.
    Ed e(QStringLiteral("first\r\nあいうえ\r\nthird"));
    e.host.setCaret(9);   // in line 2, after "あい"
    editor::recordMemory(e.in, 3);
    EXPECT_EQ(e.lbl(Lbl2), "字数  M3 = 10");
    // The modes go round from characters to lines to columns and back to characters. Each has
    // memories of its own, which is why M3 still holds its character number after two other modes
    // have been used.
    editor::cycleMode(e.in);
    EXPECT_EQ(e.lbl(LCrMv), "行数");
    EXPECT_EQ(e.lbl(Lbl2), "行数(テキストの最前を基準)");
    editor::recordMemory(e.in, 4);
    EXPECT_EQ(e.wb->set.CrsG[4], 2);
    editor::cycleMode(e.in);
    editor::recordMemory(e.in, 5);
    EXPECT_EQ(e.wb->set.CrsR[5], 5);
    EXPECT_EQ(e.lbl(Lbl2), "列数  M5 = 5");

    e.host.setCaret(0);
    e.wb->set.CrsR[6] = 5;
    e.host.setCaret(8);      // line 2
    editor::moveToMemory(e.in, 6);
    EXPECT_EQ(pages::wholeCaret(e.in), 9);
    EXPECT_EQ(e.lbl(Lbl2), "列数  5 ( M6 )");
    e.wb->set.CrsR[6] = 99;  // beyond the line: its end
    editor::moveToMemory(e.in, 6);
    EXPECT_EQ(pages::wholeCaret(e.in), 11);
    editor::cycleMode(e.in);   // J
    EXPECT_EQ(e.lbl(LCrMv), "字数");
    editor::moveToMemory(e.in, 3);
    EXPECT_EQ(pages::wholeCaret(e.in), 9);
    e.wb->set.CrsMv = QStringLiteral("G");
    editor::moveToMemory(e.in, 4);
    EXPECT_EQ(pages::wholeCaret(e.in), 7);
    // The language commands share the placement.
    e.run("3%CG1 ");
    EXPECT_FALSE(e.failed());
}

TEST(EditorCursor, EntriesMoveByCharacterAndLine) {
    Ed e(QStringLiteral("ab\r\ncd\r\nef"));
    e.enter("CrMvG", QStringLiteral("3"));
    EXPECT_EQ(pages::wholeCaret(e.in), 8);
    e.enter("CrMvJ", QStringLiteral("5"));
    EXPECT_EQ(pages::wholeCaret(e.in), 4);
    e.enter("CrMvJ", QStringLiteral("4"));   // between CR and LF: before the CR
    EXPECT_EQ(pages::wholeCaret(e.in), 2);
    e.enter("CrMvG", QStringLiteral("-9"));  // the absolute value, past the end: the last line
    EXPECT_EQ(pages::wholeCaret(e.in), 8);
}

// The cursor-move entries are the search window's jump: F3 repeats them
// from the number they leave.
TEST(EditorCursor, EntriesAreTheSearchJump) {
    struct Case {
        const char* mode;
        const char* entry;
        int caret;
        int tr;           // CrPtSrTr
        int number;       // CrPtSrJN or CrPtSrGN
        const char* lbl3;
    };
    // The number kept is the corrected one, not the one typed: character 4 falls between CR and LF
    // and becomes 3, 0 becomes 1, and line -9 becomes 3, the last line. The label shows the same
    // number.
    const Case cases[] = {
        {"CrMvJ", "5", 4, 1, 5, "[字数]  5"},
        {"CrMvJ", "4", 2, 1, 3, "[字数]  3"},     // not between CR and LF
        {"CrMvJ", "0", 0, 1, 1, "[字数]  1"},
        {"CrMvG", "2", 4, 2, 2, "[行数]  2"},
        {"CrMvG", "-9", 8, 2, 3, "[行数]  3"},    // the last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.entry);
        Ed e(QStringLiteral("ab\r\ncd\r\nef"));
        e.enter(c.mode, QString::fromLatin1(c.entry));
        EXPECT_EQ(pages::wholeCaret(e.in), c.caret);
        EXPECT_EQ(e.wb->sr.CrPtSrTr, c.tr);
        // CrPtSrTr tells which of the two numbers belongs to the jump: 1 for characters, 2 for
        // lines.
        EXPECT_EQ(c.tr == 1 ? e.wb->sr.CrPtSrJN : e.wb->sr.CrPtSrGN, c.number);
        EXPECT_EQ(e.lbl(Lbl3), c.lbl3);
    }
}

TEST(EditorOverwrite, ToggleShowsInLbl5) {
    Ed e;
    editor::toggleOverwrite(e.in);
    EXPECT_EQ(e.wb->tx.InsrtKy, 1);
    EXPECT_EQ(e.lbl(Lbl5), "上書");
    editor::toggleOverwrite(e.in);
    EXPECT_EQ(e.lbl(Lbl5), "");
}

TEST(EditorClipboard, WholeTextBothWays) {
    Ed e(QStringLiteral("one\r\ntwo"));
    editor::TxBxAllPgClpBRc(e.in);
    EXPECT_EQ(e.host.clipboardText(), QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(e.lbl(Lbl2), "TxBx からクリップボードにコピー");
    e.host.setClipboardText(QStringLiteral("new"));
    // The clipboard replaces the whole program text, and the text's path becomes a fixed name, so
    // it no longer points to an earlier file.
    editor::TxBxRcClpBData(e.in);
    EXPECT_EQ(e.whole(), QStringLiteral("new"));
    EXPECT_EQ(e.wb->tx.TFXFilePath, QStringLiteral("Clpbrd.TXT"));
    EXPECT_EQ(e.lbl(Lbl2), "クリップボードから TxBx にコピー");
}

TEST(EditorPathList, PatternsMatchWithoutCaseAndSkipDotFiles) {
    QTemporaryDir d;
    for (const char* n : {"a.txt", "B.TXT", "c.csv", "README", ".hidden", "d.tx"}) {
        QFile f(d.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder whose name fits "*.txt" must not appear in the list.
    QDir(d.path()).mkdir(QStringLiteral("sub.txt"));
    // "*.*" also takes README, which has no dot. Capitals sort before small letters, so B.TXT
    // comes ahead of a.txt.
    struct Case { const char* pattern; QStringList names; } cases[] = {
        {"*.*", {"B.TXT", "README", "a.txt", "c.csv", "d.tx"}},
        {"*.txt", {"B.TXT", "a.txt"}},
        {"?.Tx", {"d.tx"}},
        {"*.none", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::pathList(d.path(), QString::fromLatin1(c.pattern)), c.names) << c.pattern;
    Ed e(QStringLiteral("old"));
    const QString folder = d.path() + QChar('/');
    // The entry holds folder and pattern in one string, and each line of the result is a full
    // path, with no break after the last.
    e.enter("FPthLst", folder + QStringLiteral("*.txt"));
    EXPECT_EQ(e.whole(), folder + QStringLiteral("B.TXT\r\n") + folder + QStringLiteral("a.txt"));
    EXPECT_EQ(e.wb->tx.TFXFilePath, QStringLiteral("FilePathList.TXT"));
    EXPECT_EQ(e.lbl(Lbl2), (folder + QStringLiteral(" ディレクトリーのリスト")).toStdString());
    EXPECT_LT(e.host.window.inputWidth, 0);   // half the program box
    e.enter("FPthLst", folder + QStringLiteral("*.none"));   // none: nothing happens
    EXPECT_EQ(e.whole(), folder + QStringLiteral("B.TXT\r\n") + folder + QStringLiteral("a.txt"));
}

TEST(EditorLabels, AltClickMessageListsTheSmallLabels) {
    Ed e;
    e.in.setLbl(Lbl5, QStringLiteral("上書"));
    e.in.setLbl(LCrMv, QStringLiteral("字数"));
    e.in.setLbl(LPgMssg, QStringLiteral("CrsSt"));
    // Lbl5, Lbl6..Lbl9, LCrMv, Lbl12, Lbl11, Lbl10, LPgMssg, two blanks between.
    const QString gap = QStringLiteral("  ");
    // Empty labels keep their place: four between Lbl5 and LCrMv make five gaps, and three between
    // LCrMv and LPgMssg make four.
    EXPECT_EQ(editor::labelMessage(*e.wb),
              QStringLiteral("上書") + gap.repeated(5) + QStringLiteral("字数") + gap.repeated(4) + QStringLiteral("CrsSt"));
}
