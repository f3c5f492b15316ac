// The real main window on the offscreen platform: keys and menus drive the
// run exactly as a user's F11, Esc and Shift+Ctrl+Alt do.
#include "app/fmain.h"
#include "app/status_label.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// Checks FMain by putting a program in its text box, pressing keys or triggering menu actions, and
// then reading the printed lines, the status labels and the run state. Window gathers what the
// program prints in printed, so a test can also prove that nothing was printed. A run started by
// key() or an action has ended or halted by the time the call returns, so checks can follow at
// once. A key meant to arrive during a run must therefore be queued with a timer before the run
// starts.
struct Window {
    FMain w;
    QStringList printed;
    Window() {
        w.onPrintLine = [this](const QString& l) { printed << l; };
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    // Takes the focus first because key() sends to whichever widget has it. The text is set whole,
    // not typed, so no key handling of the window touches the program, and the caret starts at 0.
    void type(const QString& program) {
        w.TFX()->setFocus();
        w.TFX()->setPlainText(program);
    }
    // Sends to the focused widget, as a keyboard would, and falls back to the window itself when
    // nothing has the focus.
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key(k), m);
    }
    // Gives the full text of the label, even where the narrow window shows it shortened.
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
};

} // namespace

TEST(FMainWindow, F11RunsTheProgramTextAndShowsTheEndInLbl3) {
    Window win;
    win.type(QStringLiteral("1 2 3"));
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.printed, QStringList{QStringLiteral(" 3")});
    // rfind with position 0 is a test for a prefix. The text between this prefix and the "s"
    // looked for next is left unchecked; the number after VB must match the three numbers of the
    // program.
    EXPECT_EQ(win.lbl(Lbl3).rfind("PgEnd (VB)  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_NE(win.lbl(Lbl3).find("s  DLL0  VB3"), std::string::npos) << win.lbl(Lbl3);
    // The picture box image shows the printed digit: some pixel differs from the background.
    const QImage& img = win.w.state().pic.image();
    // The bottom right pixel stands for the background, as a single short line printed at the top
    // does not reach it. The scan covers the top quarter of the left half and stops at the first
    // pixel that differs.
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    bool drawn = false;
    for (int y = 0; y < img.height() / 4 && !drawn; ++y)
        for (int x = 0; x < img.width() / 2 && !drawn; ++x) drawn = img.pixel(x, y) != bg;
    EXPECT_TRUE(drawn);
}

TEST(FMainWindow, ErrorReportMovesTheCaretBeforeTheFault) {
    Window win;
    win.type(QStringLiteral("1\n2k"));
    win.key(Qt::Key_F11);
    ASSERT_EQ(win.printed.size(), 2);
    EXPECT_EQ(win.printed[1].toStdString(), "ErPt=5  [EXE]");
    // Position 5 counts the line break as CR LF; the widget's caret stands before "k".
    EXPECT_EQ(win.w.TFX()->textCursor().position(), 3);
    // Unlike the widget's caret, caret() counts the break as two characters: "1", CR, LF and "2"
    // make 4.
    EXPECT_EQ(win.w.caret(), 4);
}

// The program needs more than 10001 commands, or the run would end before its first yield and the
// queued Esc would come too late to halt it.
TEST(FMainWindow, EscDuringALongRunHaltsAndF11Resumes) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    // The timer fires at the run's first yield, as a key press would arrive.
    QTimer::singleShot(0, &win.w, [&] { win.key(Qt::Key_Escape); });
    win.key(Qt::Key_F11);
    // A halt leaves PgON at 1 and HLTON names its cause, which is what lets the second F11 go on.
    // A finished run and Program Off both set PgON to 0.
    EXPECT_EQ(win.w.state().HLTON, Halt::FrmKey);
    EXPECT_EQ(win.w.state().PgON, 1);
    // The first yield comes after command 10001, the "7" at position 20001.
    EXPECT_EQ(win.lbl(Lbl3).rfind("HLT 20001  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_NE(win.lbl(Lbl3).find("s  DLL0  VB10001"), std::string::npos) << win.lbl(Lbl3);
    EXPECT_EQ(win.lbl(Lbl2), "7  7  再開 ⇒ F11, F12");
    EXPECT_TRUE(win.printed.isEmpty());

    // Goes on from the halt instead of starting over: the command count reaches 30000 in total,
    // and the result is printed now, once.
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_EQ(win.printed, QStringList{QStringLiteral(" 7")});
    EXPECT_NE(win.lbl(Lbl3).find("VB30000"), std::string::npos) << win.lbl(Lbl3);
}

TEST(FMainWindow, ShiftCtrlAltStopsTheRunAsProgramOff) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    QTimer::singleShot(0, &win.w, [&] {
        // One press of Alt that carries all three modifiers is enough for the chord. Unlike Esc it
        // leaves nothing to resume, and the value is not printed.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt,
                        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    });
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_EQ(win.lbl(Lbl2), "Program Off");
    EXPECT_EQ(win.lbl(Lbl3).rfind("PgOFF (VB)  ", 0), 0u) << win.lbl(Lbl3);
    EXPECT_TRUE(win.printed.isEmpty());
}

TEST(FMainWindow, ProgramOffChordInEveryPressOrder) {
    // How a platform may deliver the presses: with the pressed modifier's own
    // flag or without it; on X11 an Alt pressed after Shift is Key_Meta with
    // MetaModifier.
    enum Form { StateBefore, StateWith };
    struct Case { const char* order; Form form; };
    std::vector<Case> cases;
    // Six orders in two forms make twelve cases.
    for (const char* o : {"SCA", "SAC", "CSA", "CAS", "ASC", "ACS"})
        for (Form f : {StateBefore, StateWith}) cases.push_back({o, f});
    // Raw events: QTest::keyPress would first press the modifiers itself,
    // always in the order Shift, Ctrl, Alt.
    auto send = [](QWidget* to, QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers m) {
        QKeyEvent ev(type, k, m);
        QApplication::sendEvent(to, &ev);
    };
    Window win;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.form == StateBefore ? " before" : " with"));
        if (win.w.state().PgON) win.w.interp().ProgramOff();   // a failed case stays apart
        // The comma halts the program with Halt::VBCode, so a run is open and waiting while the
        // raw presses are sent, with no timer needed.
        win.type(QStringLiteral("5,"));
        win.key(Qt::Key_F11);
        ASSERT_EQ(win.w.state().PgON, 1);
        ASSERT_EQ(win.w.state().HLTON, Halt::VBCode);
        // The modifiers down so far. For the order SAC, StateBefore sends Shift with no flag, Meta
        // with Shift, then Control with Shift and Meta; StateWith sends Shift with Shift, Meta
        // with Shift and Meta, then Control with all three.
        Qt::KeyboardModifiers held;
        for (int i = 0; i < 3; ++i) {
            // Checked ahead of each press, so a chord that fires after one or two keys is caught
            // here and not taken for a success at the end.
            EXPECT_EQ(win.w.state().PgON, 1) << "stopped after " << i << " keys";
            Qt::Key k = Qt::Key_Shift;
            Qt::KeyboardModifier m = Qt::ShiftModifier;
            if (c.order[i] == 'C') {
                k = Qt::Key_Control;
                m = Qt::ControlModifier;
            } else if (c.order[i] == 'A') {
                // held already contains Shift in both forms if Shift came earlier, as it is added
                // by the end of that key's turn.
                const bool afterShift = held & Qt::ShiftModifier;
                k = afterShift ? Qt::Key_Meta : Qt::Key_Alt;
                m = afterShift ? Qt::MetaModifier : Qt::AltModifier;
            }
            if (c.form == StateWith) held |= m;
            send(win.w.TFX(), QEvent::KeyPress, k, held);
            if (c.form == StateBefore) held |= m;
        }
        EXPECT_EQ(win.w.state().PgON, 0);
        EXPECT_EQ(win.lbl(Lbl2), "Program Off");
        EXPECT_EQ(win.lbl(Lbl3).rfind("PgOFF (VB)  ", 0), 0u) << win.lbl(Lbl3);
        // Releases all four keys, whichever form Alt took, so that the next case starts with none
        // held.
        for (Qt::Key k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta})
            send(win.w.TFX(), QEvent::KeyRelease, k, Qt::NoModifier);
    }
    // Two of the three are no chord.
    if (win.w.state().PgON) win.w.interp().ProgramOff();
    win.type(QStringLiteral("5,"));
    win.key(Qt::Key_F11);
    // Together these presses name all three keys, yet none carries more than two of them. The run
    // must stay open, so the chord has to be judged from a single event and not gathered over
    // several.
    send(win.w.TFX(), QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    send(win.w.TFX(), QEvent::KeyPress, Qt::Key_Meta, Qt::ShiftModifier | Qt::MetaModifier);
    send(win.w.TFX(), QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_EQ(win.w.state().PgON, 1);
}

TEST(FMainWindow, TheRunMenuEndsAHaltedRun) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    QTimer::singleShot(0, &win.w, [&] { win.key(Qt::Key_Escape); });
    win.key(Qt::Key_F11);
    // The refusal below depends on a run halted by a key, so the test stops here if Esc did not
    // halt it.
    ASSERT_EQ(win.w.state().HLTON, Halt::FrmKey);
    // After a key halt the file menus refuse ...
    win.w.action("FlTxtOpn")->trigger();
    EXPECT_EQ(win.lbl(Lbl2), "プログラムの終了が必要");
    // ... and the run menu has the way out.
    QAction* off = win.w.action("PrgrmOff");
    ASSERT_NE(off, nullptr);
    QMenu* run = nullptr;
    // The menu is looked up by its title, mnemonic included, so a changed title fails at the
    // assertion below.
    for (QMenu* m : win.w.findChildren<QMenu*>())
        if (m->title() == QStringLiteral("計算 (&K)")) run = m;
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->actions().contains(off));
    EXPECT_NE(off->text().indexOf(QStringLiteral("Shift+Ctrl+Alt")), -1);
    off->trigger();
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_EQ(win.lbl(Lbl2), "Program Off");
    EXPECT_TRUE(win.printed.isEmpty());
}

TEST(FMainWindow, LongStatusTextsAreShortenedVisiblyAndKeptInTheTooltip) {
    Window win;
    // The width is fixed so that the long texts cannot fit while "short" does.
    win.w.resize(700, 500);
    QString path = QStringLiteral("/home/user");
    for (int i = 0; i < 12; ++i) path += QStringLiteral("/folder_with_a_long_name_%1").arg(i);
    path += QStringLiteral("/result.txt");
    const QString saved = QStringLiteral("[DtTxtBx] ") + path + QStringLiteral(" に保存");
    // middle tells where the cut belongs: inside a text whose end matters, such as a path, or at
    // the end of a plain message.
    struct Case { LabelId id; QString text; bool middle; };
    for (const Case& c : std::vector<Case>{
             {Lbl2, saved, true},
             {Lbl4, path, true},
             {Lbl3, QStringLiteral("TxtM データを TxtBox に表示　( OFF ⇒  Escキー ) ").repeated(4), false},
             {Lbl1, QStringLiteral("short"), false}}) {
        SCOPED_TRACE(c.text.toStdString());
        win.w.interp().setLbl(c.id, c.text);
        // Lets pending layout and paint events run, so that the label has its final width when the
        // shown text is measured against it.
        QApplication::processEvents();
        auto* l = dynamic_cast<StatusLabel*>(win.w.label(c.id));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text(), c.text);
        EXPECT_EQ(l->toolTip(), c.text);
        const QString shown = l->shownText();
        EXPECT_LE(l->fontMetrics().horizontalAdvance(shown), l->contentsRect().width());
        if (c.text == QStringLiteral("short")) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        ASSERT_NE(shown, c.text);
        const qsizetype dots = shown.indexOf(QChar(0x2026));
        ASSERT_GE(dots, 0) << shown.toStdString();
        // For "ab…yz" dots is 2, so left(2) gives "ab" and mid(3) gives "yz"; both must be real
        // ends of the full text. The last four characters are ".txt" for the bare path and " に保存"
        // for the saved message.
        if (c.middle) {
            // The start of the message and the file name both stay.
            EXPECT_TRUE(c.text.startsWith(shown.left(dots)));
            EXPECT_TRUE(c.text.endsWith(shown.mid(dots + 1)));
            EXPECT_TRUE(shown.endsWith(c.text.right(4))) << shown.toStdString();
        } else {
            EXPECT_EQ(dots, shown.size() - 1) << shown.toStdString();
        }
    }
}

TEST(FMainWindow, AMissingHelperNamesTheProgramAndItsSetting) {
    Window win;
    // The path does not exist, so starting the editor fails. The report must then name the path,
    // say that it was not found, and give EdtrP as the setting to change.
    win.w.state().set.EdtrP = QStringLiteral("/nonexistent/editor 2#");
    win.type(QStringLiteral("1+2="));
    win.w.action("EDIT")->trigger();
    ASSERT_FALSE(win.printed.isEmpty());
    // The lines are joined with a bar, so the searches find their words on whichever line they
    // were printed.
    const std::string report = win.printed.join(QChar('|')).toStdString();
    EXPECT_NE(report.find("/nonexistent/editor"), std::string::npos) << report;
    EXPECT_NE(report.find("見つからない"), std::string::npos) << report;
    EXPECT_NE(report.find("EdtrP"), std::string::npos) << report;
}

TEST(FMainWindow, HardAbortReportsTheStop) {
    Window win;
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.type(program);
    // Queued like Esc in the halt test, but this key aborts the run: the stop is recorded in
    // ErrStop and a message is printed, where Esc prints nothing.
    QTimer::singleShot(0, &win.w, [&] { win.key(Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier); });
    win.key(Qt::Key_F11);
    EXPECT_EQ(win.w.state().ErrStop, 10000);
    ASSERT_FALSE(win.printed.isEmpty());
    EXPECT_EQ(win.printed[0].toStdString(), "MORVA.EXEの処理中止");
}

TEST(FMainWindow, MenuOptionsShowTheirTextsAndCtrlSToggles) {
    Window win;
    win.w.action("PgCrsrStON")->trigger();
    EXPECT_EQ(win.lbl(Lbl2), "カーソル位置 からスタート");
    EXPECT_EQ(win.lbl(LPgMssg), "CrsSt");
    win.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(win.w.state().set.PgStP, 0);
    EXPECT_EQ(win.lbl(Lbl2), "テキストの最前 からスタート");
    EXPECT_EQ(win.lbl(LPgMssg), "");
    // The key and the menu share one setting, so the check mark has to follow a change made by
    // Ctrl+S.
    EXPECT_TRUE(win.w.action("PgCrsrStOFF")->isChecked());

    EXPECT_EQ(win.w.action("KepStVB")->text().toStdString(), "計算スタート   [VB] (&V)");
    EXPECT_EQ(win.w.action("KepStDll")->text().toStdString(), "計算スタート  [DLL] (&D)");
}

TEST(FMainWindow, KepRcCopiesXToTheClipboard) {
    Window win;
    // The option is switched on before the run, as the copy is made by the run itself. The
    // clipboard gets the bare number, without the leading space that printed values have.
    win.w.action("KepClpBRc")->trigger();
    win.type(QStringLiteral("2.5"));
    win.key(Qt::Key_F11);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2.5");
}

TEST(FMainWindow, JapaneseFontsAreInstalled) {
    // Without one, Japanese texts render as empty boxes with no error.
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::Japanese).isEmpty());
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("IPAMincho")));
}

TEST(FMainWindow, ProgramInitialisationClearsMemories) {
    Window win;
    win.type(QStringLiteral("7n3 5m2"));
    win.key(Qt::Key_F11);
    // Proves that 7n3 stored its value; without this, the zero expected after the reset would also
    // pass if nothing had ever been stored.
    ASSERT_EQ(win.w.state().NMmry[3], 7);
    win.w.action("PrgrmINI")->trigger();
    EXPECT_EQ(win.w.state().NMmry[3], 0);
    EXPECT_EQ(win.w.state().MMmry[2], 0);
    EXPECT_EQ(win.lbl(Lbl2), "プログラムを初期化");
}

TEST(FMainWindow, AfterARunTheShownCoordinateBoxKeepsTheFocus) {
    Window win;
    win.type(QStringLiteral("5"));
    win.w.action("GrfXYSet")->trigger();
    QLineEdit* txyz1 = win.w.findChild<QLineEdit*>(QStringLiteral("TXYZ1"));
    ASSERT_NE(txyz1, nullptr);
    ASSERT_TRUE(txyz1->isVisible());
    // Moves the focus away from the coordinate box first, so that finding it there afterwards
    // shows that the run put it back.
    win.w.TFX()->setFocus();
    win.w.action("KepStVB")->trigger();
    EXPECT_TRUE(txyz1->hasFocus());
}
