// The editor operations on the real window: overwrite typing, the cursor
// memories by keys and label clicks, middle-button scrolling.
#include "app/fmain.h"
#include "app/fsrch.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Window {
    FMain w;
    Window() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        w.TFX()->setFocus();
        // The search status row shown: its labels take their own clicks.
        w.state().sr.SrchLblShwSw = true;
    }
    // The text as the box holds it ("\n" line ends) and the caret in it.
    void text(const QString& t, int caret) {
        w.TFX()->setPlainText(t);
        QTextCursor c = w.TFX()->textCursor();
        c.setPosition(caret);
        w.TFX()->setTextCursor(c);
    }
    QString box() const { return const_cast<FMain&>(w).TFX()->toPlainText(); }
    int boxCaret() { return w.TFX()->textCursor().position(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w.TFX(), k, m); }
    // A key with a text as an input method delivers it.
    void typeRaw(const QString& t) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w.TFX(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w.TFX(), &release);
    }
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
    void click(LabelId id) { QTest::mouseClick(w.label(id), Qt::LeftButton); }
};

TEST(EditorWindow, OverwriteReplacesTheNextCharacterButInsertsAtALineEnd) {
    Window win;
    win.text(QStringLiteral("abc\ndef"), 1);
    win.key(Qt::Key_Insert);
    EXPECT_EQ(win.w.state().tx.InsrtKy, 1);
    EXPECT_EQ(win.lbl(Lbl5), "上書");
    QTest::keyClicks(win.w.TFX(), QStringLiteral("XY"));
    EXPECT_EQ(win.box(), QStringLiteral("aXY\ndef"));
    // At the line end the break stays.
    QTest::keyClicks(win.w.TFX(), QStringLiteral("Z"));
    EXPECT_EQ(win.box(), QStringLiteral("aXYZ\ndef"));
    // A character from an input method replaces one too.
    win.key(Qt::Key_Right);
    win.typeRaw(QStringLiteral("漢"));
    EXPECT_EQ(win.box(), QStringLiteral("aXYZ\n漢ef"));
    // Keys that type nothing printable do not eat a character.
    win.key(Qt::Key_Left);
    win.key(Qt::Key_Return);
    EXPECT_EQ(win.box(), QStringLiteral("aXYZ\n\n漢ef"));
    // A selection is replaced alone.
    QTextCursor c = win.w.TFX()->textCursor();
    c.setPosition(6);
    c.setPosition(7, QTextCursor::KeepAnchor);
    win.w.TFX()->setTextCursor(c);
    QTest::keyClicks(win.w.TFX(), QStringLiteral("q"));
    EXPECT_EQ(win.box(), QStringLiteral("aXYZ\n\nqef"));
    // At the end of the text it appends.
    win.w.TFX()->moveCursor(QTextCursor::End);
    QTest::keyClicks(win.w.TFX(), QStringLiteral("!"));
    EXPECT_EQ(win.box(), QStringLiteral("aXYZ\n\nqef!"));

    // A click on Lbl5 turns it off: typing inserts again.
    win.click(Lbl5);
    EXPECT_EQ(win.w.state().tx.InsrtKy, 0);
    EXPECT_EQ(win.lbl(Lbl5), "");
    win.text(QStringLiteral("abc"), 1);
    QTest::keyClicks(win.w.TFX(), QStringLiteral("X"));
    EXPECT_EQ(win.box(), QStringLiteral("aXbc"));
    // And on again by a click.
    win.click(Lbl5);
    EXPECT_EQ(win.lbl(Lbl5), "上書");
    QTest::keyClicks(win.w.TFX(), QStringLiteral("Q"));
    EXPECT_EQ(win.box(), QStringLiteral("aXQc"));
}

TEST(EditorWindow, CursorMemoriesInTheThreeModes) {
    Window win;
    Settings& s = win.w.state().set;
    s.CrsMv = QStringLiteral("J");
    // Whole text "ab" CR LF "cd漢字ef" CR LF "ghi".
    const QString t = QStringLiteral("ab\ncd漢字ef\nghi");
    const int before字 = 6;   // in the box: a b \n c d 漢 | 字
    struct Case {
        const char* mode;       // after the cycle
        const char* word;       // LCrMv
        const char* lbl2Mode;   // Lbl2 after the cycle
        int recordAt;           // box position recorded
        int value;              // the value of the memory
        int moveFrom;           // box position before the move
        int arriveAt;           // box position after the move
    };
    const Case cases[] = {
        // J: character 8 of the whole text (CR LF counts two) is the 字.
        {"J", "字数", nullptr, before字, 8, 0, before字},
        // G: line 2, moved to its start.
        {"G", "行数", "行数(テキストの最前を基準)", before字, 2, 12, 3},
        // R: column 5 in bytes (c d 漢 = 4 bytes), moved within another line.
        {"R", "列数", "列数(行の最前を基準)", before字, 5, 3, before字},
    };
    int n = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        if (c.lbl2Mode) {
            // Alt+C for G, a click on LCrMv for R.
            if (std::string(c.mode) == "G") win.key(Qt::Key_C, Qt::AltModifier);
            else win.click(LCrMv);
            EXPECT_EQ(s.CrsMv.toStdString(), c.mode);
            EXPECT_EQ(win.lbl(LCrMv), c.word);
            EXPECT_EQ(win.lbl(Lbl2), c.lbl2Mode);
        }
        win.text(t, c.recordAt);
        win.key(Qt::Key(Qt::Key_0 + n), Qt::AltModifier);
        EXPECT_EQ(win.lbl(Lbl2), std::string(c.word) + "  M" + std::to_string(n) + " = " + std::to_string(c.value));
        EXPECT_EQ(win.box(), t);   // the digit was not typed
        QTextCursor cur = win.w.TFX()->textCursor();
        cur.setPosition(c.moveFrom);
        win.w.TFX()->setTextCursor(cur);
        win.key(Qt::Key(Qt::Key_0 + n), Qt::ControlModifier);
        EXPECT_EQ(win.boxCaret(), c.arriveAt);
        EXPECT_EQ(win.lbl(Lbl2), std::string(c.word) + "  " + std::to_string(c.value) + " ( M" + std::to_string(n) + " )");
        EXPECT_EQ(win.box(), t);
        ++n;
    }
    // The tables are the modes' own.
    EXPECT_EQ(s.CrsJ[3], 8);
    EXPECT_EQ(s.CrsG[4], 2);
    EXPECT_EQ(s.CrsR[5], 5);
    EXPECT_EQ(s.CrsJ[4], 0);
    // R in a line shorter than the column: its end.
    win.text(t, 12);
    win.key(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(win.boxCaret(), 13);
    // The digits of the number pad record too; the cycle comes back to J.
    win.click(LCrMv);
    EXPECT_EQ(win.lbl(LCrMv), "字数");
    EXPECT_EQ(win.lbl(Lbl2), "字数(テキストの最前を基準)");
    win.text(t, 2);
    win.key(Qt::Key_9, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_EQ(s.CrsJ[9], 3);
    EXPECT_EQ(win.box(), t);
}

TEST(EditorWindow, MiddleDragScrollsFiveLinesAMoveAndNeverPastes) {
    Window win;
    QStringList lines;
    for (int i = 1; i <= 300; ++i) lines << QStringLiteral("line %1").arg(i);
    const QString text = lines.join(QChar('\n'));
    win.w.TFX()->setPlainText(text);
    win.w.BxTxD()->setPlainText(text);
    win.w.BxTxD()->show();
    if (QClipboard* cb = QGuiApplication::clipboard(); cb->supportsSelection())
        cb->setText(QStringLiteral("SELECTION"), QClipboard::Selection);
    for (QPlainTextEdit* box : {win.w.TFX(), win.w.BxTxD()}) {
        SCOPED_TRACE(box == win.w.TFX() ? "TFX" : "BxTxD");
        QWidget* vp = box->viewport();
        QScrollBar* bar = box->verticalScrollBar();
        bar->setValue(100);
        const int caret = box->textCursor().position();
        auto mouse = [&](QEvent::Type type, int y, Qt::MouseButton b, Qt::MouseButtons held) {
            const QPointF at(20, y);
            QMouseEvent ev(type, at, vp->mapToGlobal(at), b, held, Qt::NoModifier);
            QApplication::sendEvent(vp, &ev);
        };
        mouse(QEvent::MouseButtonPress, 40, Qt::MiddleButton, Qt::MiddleButton);
        EXPECT_EQ(bar->value(), 100);
        const std::pair<int, int> moves[] = {{45, 105}, {60, 110}, {50, 105}, {50, 105}, {10, 100}};
        for (auto [y, want] : moves) {
            mouse(QEvent::MouseMove, y, Qt::NoButton, Qt::MiddleButton);
            EXPECT_EQ(bar->value(), want) << "at y " << y;
        }
        mouse(QEvent::MouseButtonRelease, 10, Qt::MiddleButton, Qt::NoButton);
        EXPECT_EQ(box->toPlainText(), text);
        EXPECT_EQ(box->textCursor().position(), caret);
        // Moves without the button do not scroll.
        mouse(QEvent::MouseMove, 80, Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(bar->value(), 100);
    }
}

TEST(EditorWindow, AClickOnLbl5OrLCrMvWhileTheStatusRowIsHiddenOnlyShowsTheRow) {
    for (LabelId id : {Lbl5, LCrMv}) {
        SCOPED_TRACE(id == Lbl5 ? "Lbl5" : "LCrMv");
        Window win;
        Workbench& w = win.w.state();
        w.sr.SrchLblShwSw = false;
        win.click(id);
        EXPECT_TRUE(w.sr.SrchLblShwSw);
        EXPECT_EQ(w.tx.InsrtKy, 0);
        EXPECT_EQ(w.set.CrsMv, QStringLiteral("J"));
        EXPECT_EQ(win.lbl(LCrMv), "字数");
        // Shown, the next click is the label's own.
        win.click(id);
        if (id == Lbl5) EXPECT_EQ(w.tx.InsrtKy, 1);
        else EXPECT_EQ(w.set.CrsMv, QStringLiteral("G"));
    }
}

TEST(EditorWindow, TheRowShownAgainSaysOverwriteWhenItIsOn) {
    Window win;
    Workbench& w = win.w.state();
    win.key(Qt::Key_Insert);
    ASSERT_EQ(win.lbl(Lbl5), "上書");
    // The search window opened and cancelled: the row is hidden, its labels empty.
    win.key(Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(win.w.fsrch()->CmbFnd()->lineEdit(), Qt::Key_Escape);
    ASSERT_FALSE(w.sr.SrchLblShwSw);
    EXPECT_EQ(win.lbl(Lbl5), "");
    // Shown again by a click, it says so again.
    win.click(LCrMv);
    EXPECT_TRUE(w.sr.SrchLblShwSw);
    EXPECT_EQ(win.lbl(Lbl5), "上書");
    EXPECT_EQ(w.tx.InsrtKy, 1);
}

} // namespace
