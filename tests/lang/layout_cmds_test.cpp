// The layout paths on the headless window (1280 x 1024, no frame): who may
// lay out when, the value entries and their limits, the resize notification.
#include "lang/layout.h"
#include "support/runner.h"

#include <gtest/gtest.h>

using namespace morva;
using morva::test::Runner;

namespace {

struct Bench : Runner {
    HeadlessWindow& win() { return host.window; }
    const WindowPlacement& last() { return host.window.placements.back(); }
    void enter(const QString& entry, const QString& text) {
        winlayout::openEntry(in, entry);
        host.setInputText(text);
        in.entryModes.at(wb->tx.TInputSw)(in, text);
    }
};

} // namespace

TEST(LayoutPaths, ControlCommandsLayOut) {
    struct Case { const char* program; int layout; WinState state; } cases[] = {
        {"%S0 ", 0, WinState::Normal}, {"%S3 ", 3, WinState::Maximized}, {"%S4 ", 4, WinState::Maximized},
        {"%S5 ", 5, WinState::Normal}, {"%S2 ", 2, WinState::Maximized}};
    Bench b;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        b.run(c.program);
        EXPECT_FALSE(b.failed()) << b.out();
        EXPECT_EQ(b.wb->set.WndSt, c.layout);
        EXPECT_EQ(b.last().layout, c.layout);
        EXPECT_EQ(b.win().facts().state, c.state);
    }
    // "%S1" minimises and keeps the layout.
    b.run("%S1 ");
    EXPECT_EQ(b.win().facts().state, WinState::Minimized);
    EXPECT_EQ(b.wb->set.WndSt, 2);
    EXPECT_EQ(b.host.layouts.back(), 1);
    EXPECT_GE(b.win().toolWindowsHidden, 1);
}

// Minimising takes the search and print windows away with their flags:
// the title bar's minimise leaves the database window, the icon layout not.
TEST(LayoutPaths, MinimisingClearsTheToolWindowFlags) {
    Bench b;
    auto shown = [&] { b.wb->sr.visible = b.wb->pr.FPrntVsbl = true; };
    shown();
    winlayout::FrmSz(b.in, 3, 0);
    EXPECT_TRUE(b.wb->sr.visible && b.wb->pr.FPrntVsbl);
    EXPECT_EQ(b.win().toolWindowsHidden, 0);

    winlayout::resized(b.in, WinState::Minimized);
    EXPECT_FALSE(b.wb->sr.visible);
    EXPECT_FALSE(b.wb->pr.FPrntVsbl);
    EXPECT_EQ(b.win().toolWindowsHidden, 1);
    EXPECT_EQ(b.win().databaseHidden, 0);

    shown();
    winlayout::FrmSz(b.in, 1, 0);
    EXPECT_FALSE(b.wb->sr.visible);
    EXPECT_FALSE(b.wb->pr.FPrntVsbl);
    EXPECT_EQ(b.win().toolWindowsHidden, 2);
    EXPECT_EQ(b.win().databaseHidden, 1);
    EXPECT_EQ(b.wb->set.WndSt, 3);
}

TEST(LayoutPaths, MenuPathRefusedDuringARunNotHaltedByCode) {
    Bench b;
    b.wb->PgON = 1;
    b.wb->HLTON = Halt::FrmKey;
    const size_t before = b.win().placements.size();
    winlayout::FrmSzOthrPg(b.in, 3);
    EXPECT_EQ(b.lbl(Lbl2), "プログラム終了かコード一時停止が必要");
    EXPECT_EQ(b.lbl(Lbl4), "プログラム終了かコード一時停止が必要");
    EXPECT_EQ(b.win().placements.size(), before);
    // Ctrl+Shift+F7 has no run test.
    winlayout::FrmSzTr(b.in, 3);
    EXPECT_EQ(b.win().placements.size(), before + 1);
    EXPECT_EQ(b.wb->set.WndSt, 3);
    // At a code halt the menu works.
    b.wb->HLTON = Halt::VBCode;
    winlayout::FrmSzOthrPg(b.in, 0);
    EXPECT_EQ(b.wb->set.WndSt, 0);
    // Busy: nothing.
    b.wb->PgON = 0;
    b.wb->BusySw = true;
    winlayout::FrmSzOthrPg(b.in, 4);
    EXPECT_EQ(b.wb->set.WndSt, 0);
}

TEST(LayoutPaths, ResizeNotificationPicksTheLastLayoutOfTheKind) {
    Bench b;
    winlayout::FrmSz(b.in, 5, 0);
    winlayout::FrmSz(b.in, 4, 0);
    EXPECT_EQ(b.wb->tx.lastSmallLayout, 5);
    EXPECT_EQ(b.wb->tx.lastLargeLayout, 4);
    // The user restores the window with the title bar.
    b.win().facts_.state = WinState::Normal;
    winlayout::resized(b.in, WinState::Normal);
    EXPECT_EQ(b.wb->set.WndSt, 5);
    EXPECT_EQ(b.last().state, WinState::Normal);
    b.win().facts_.state = WinState::Maximized;
    winlayout::resized(b.in, WinState::Maximized);
    EXPECT_EQ(b.wb->set.WndSt, 4);
    // Minimising keeps the layout; restoring returns to the same rectangle.
    winlayout::FrmSz(b.in, 0, 0);
    const TwRect normal = b.last().outer;
    winlayout::FrmSz(b.in, 1, 0);
    EXPECT_EQ(b.wb->set.WndSt, 0);
    b.win().facts_.state = WinState::Normal;
    winlayout::resized(b.in, WinState::Normal);
    EXPECT_EQ(b.last().outer, normal);
    EXPECT_EQ(normal, (TwRect{4320, 3720, 10560, 7920}));
}

TEST(LayoutPaths, ValueEntriesClampAndLayOut) {
    struct Case { const char* entry; const char* text; double Settings::*value; double stored; int layout; };
    const Case cases[] = {
        {"SzRtStn", "abc", &Settings::TPSz0, 0.05, 0},   // no number: the lower limit
        {"SzRtStn", "-0.5", &Settings::TPSz0, 0.5, 0},   // the absolute value
        {"SzRtStn", "2", &Settings::TPSz0, 0.95, 0},
        {"SzRtPctr", "0.3", &Settings::TPSzP, 0.3, 3},
        {"SzRtLrg", "0.6", &Settings::TPSzL, 0.6, 2},
        {"SzRtTxt", "0.7", &Settings::TPSzT, 0.7, 4},
        {"SzRtSml", "0.01", &Settings::TPSzS, 0.05, 5},
        {"SzSmall", "1.5", &Settings::SmlSz, 0.99, 5},
        {"SzScrMd", "2", &Settings::ScrMd, 2.2, 0},      // the fraction raised to 0.2
        {"SzScrMd", "7.5", &Settings::ScrMd, 5.5, 0},    // the whole part at most 5
        {"SzScrMd", "0.1", &Settings::ScrMd, 0.2, 0},
        {"SzXYRt", "9", &Settings::WndXY, 5, 0},
        {"SzVrTPAj", "-3", &Settings::TPVSA, -3, 0},     // the reserves keep the sign
        {"SzVrTPAj", "x", &Settings::TPVSA, 0, 0},       // and 0
        {"SzMxTPAj", "20", &Settings::TPMSA, 15, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " " + c.text);
        Bench b;
        b.enter(QString::fromLatin1(c.entry), QString::fromUtf8(c.text));
        EXPECT_DOUBLE_EQ(b.wb->set.*c.value, c.stored);
        EXPECT_EQ(b.last().layout, c.layout);
        EXPECT_EQ(b.wb->tx.TInputSw.toStdString(), c.entry);   // the entry stays open
        EXPECT_TRUE(b.host.inputVisible());
    }
}

TEST(LayoutPaths, EntriesOpenWithTheirValueAndPrompt) {
    Bench b;
    winlayout::openEntry(b.in, QStringLiteral("SzRtStn"));
    EXPECT_EQ(b.host.inputText(), QStringLiteral("0.4"));
    EXPECT_TRUE(b.lbl(Lbl2).starts_with("0.05≦標準サイズ比率≦0.95 (OFF⇒ Escキー)  Ctrl+Shift"));
    EXPECT_EQ(b.win().inputWidth, 585);
    // A reserve of 15 (the row's own) shows as 4.
    winlayout::openEntry(b.in, QStringLiteral("SzVrTPAj"));
    EXPECT_EQ(b.host.inputText(), QStringLiteral("4"));
    b.in.entryModes.at(QStringLiteral("SzVrTPAj"))(b.in, QStringLiteral("15"));
    EXPECT_EQ(b.wb->set.TPVSA, 15);
    winlayout::openEntry(b.in, QStringLiteral("SzVrTPAj"));
    EXPECT_EQ(b.host.inputText(), QStringLiteral("4"));
    // The share entry by mouse follows the layout; nothing in layout 1.
    struct Click { int layout; const char* entry; } clicks[] = {
        {0, "SzRtStn"}, {2, "SzRtLrg"}, {3, "SzRtPctr"}, {4, "SzRtTxt"}, {5, "SzRtSml"}};
    for (const Click& c : clicks) {
        b.wb->set.WndSt = c.layout;
        winlayout::openShareEntry(b.in);
        EXPECT_EQ(b.wb->tx.TInputSw.toStdString(), c.entry);
    }
    b.wb->set.WndSt = 3;
    winlayout::openReserveEntry(b.in);
    EXPECT_EQ(b.wb->tx.TInputSw, QStringLiteral("SzMxTPAj"));
    b.wb->set.WndSt = 5;
    winlayout::openReserveEntry(b.in);
    EXPECT_EQ(b.wb->tx.TInputSw, QStringLiteral("SzVrTPAj"));
    // During a run the entries are refused.
    b.wb->PgON = 1;
    b.wb->tx.TInputSw.clear();
    winlayout::openEntry(b.in, QStringLiteral("SzXYRt"));
    EXPECT_EQ(b.lbl(Lbl2), "プログラムの終了が必要");
    EXPECT_TRUE(b.wb->tx.TInputSw.isEmpty());
}

TEST(LayoutPaths, LayingOutResetsThePictureScale) {
    Bench b;
    b.wb->pic.setScale(-2, 2, 4, -4);
    b.wb->gr.GrfPtSw = 2;
    b.in.setLbl(Lbl3, QStringLiteral("0   0"));
    b.in.setLbl(Lbl4, QStringLiteral("x"));
    winlayout::FrmSzTr(b.in, 0);
    EXPECT_TRUE(b.wb->pic.printScale());
    EXPECT_EQ(b.wb->gr.GrfPtSw, 0);
    EXPECT_EQ(b.lbl(Lbl3), "");
    EXPECT_EQ(b.lbl(Lbl4), "");
}

TEST(LayoutPaths, SettingsDisplayAndIniEditChooseTheirLayouts) {
    // The settings display in the picture box asks for layout 3, after which
    // its long table has the height of a maximised picture box.
    Bench b;
    winlayout::FrmSz(b.in, 0, 0);
    b.in.FrmSzTr(3);
    EXPECT_EQ(b.last().layout, 3);
    EXPECT_GT(b.last().part[PartBxPctrF].h, 0.8 * 15360 * 0.85 * 0.9);
}
