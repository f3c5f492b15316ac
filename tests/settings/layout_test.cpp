// The window-layout computation on the figures of a 1280 x 1024 screen.
#include "settings/layout.h"

#include <gtest/gtest.h>

using namespace morva;
using namespace morva::layout;

namespace {

// 1280 x 1024 pixels, labels measured at start-up, openbox's 20-px title.
Input screen1280() {
    // Sizes are in twips, 15 to a pixel, so 1280 x 1024 pixels are 19200 x 15360; the frame
    // figures and names ending in Px are in pixels. lastScrnW equals screenW, so compute() keeps
    // the label unit given here. The layout number isn't set and stays 0.
    Input in;
    in.screenW = 19200;
    in.screenH = 15360;
    in.lastScrnW = 19200;
    in.unit = labelUnit(15360, 19200, false);
    in.factors = systemFactors();
    in.facts.frame = {1, 1, 20, 5};
    in.facts.maxFrame = {0, 0, 20, 0};
    in.facts.workWPx = 1280;
    in.facts.workHPx = 1024;
    in.facts.bEndW = 900;
    in.facts.txyzW = {1200, 1200, 1200};
    in.facts.fsrchW = 6000;
    in.facts.fsrchH = 3000;
    return in;
}

} // namespace

TEST(WindowLayout, StandardLayoutOnA1280x1024Screen) {
    const Output o = compute(screen1280());
    const WindowPlacement& p = o.placement;
    EXPECT_EQ(o.n, 0);
    EXPECT_EQ(p.state, WinState::Normal);
    // The width is 0.55 x 19200 = 10560 and the height 0.75 x 10560 = 7920. The window is then
    // centred: (19200 - 10560) / 2 = 4320 and (15360 - 7920) / 2 = 3720.
    EXPECT_EQ(p.outer, (TwRect{4320, 3720, 10560, 7920}));   // 704 x 528 px at (288, 248)
    EXPECT_NEAR(o.unit.lblH, 238.08, 1e-9);
    EXPECT_DOUBLE_EQ(o.TFXTp, 300);
    // What is left for the program box and the picture box together: 7920 less 300 at the top and
    // 4.1 label heights, 976.128, at the bottom.
    EXPECT_NEAR(o.TFXPctrH, 6643.872, 1e-9);
    // r = 7920 / 15360 = 0.516: the share stays as set.
    EXPECT_DOUBLE_EQ(o.share, 0.4);
    EXPECT_NEAR(p.part[PartTFX].h, 0.4 * 6643.872, 1e-9);
    EXPECT_NEAR(p.part[PartBxPctrF].h, 0.6 * 6643.872, 1e-9);
}

TEST(WindowLayout, ControlsStackFromTheProgramBoxDown) {
    const Output o = compute(screen1280());
    const WindowPlacement& p = o.placement;
    const double H = o.unit.lblH, W = o.unit.lblW, m = 0.27;
    const TwRect &tfx = p.part[PartTFX], &pic = p.part[PartBxPctrF];
    EXPECT_NEAR(tfx.y, 1.2 * H, 1e-9);
    EXPECT_NEAR(p.part[PartLbl1].y, tfx.y + tfx.h + 0.1 * H, 1e-9);
    EXPECT_EQ(p.part[PartLbl2].y, p.part[PartLbl1].y);
    EXPECT_NEAR(pic.y, p.part[PartLbl1].y + 1.1 * H, 1e-9);
    EXPECT_NEAR(p.part[PartLbl3].y, pic.y + pic.h + 0.1 * H, 1e-9);
    EXPECT_NEAR(tfx.w, 10560 - 1.5 * W, 1e-9);
    EXPECT_NEAR(tfx.x, (10560 - tfx.w) / 2 - W * m, 1e-9);
    EXPECT_NEAR(p.part[PartLbl1].x, tfx.x + W * m, 1e-9);
    EXPECT_NEAR(p.part[PartLbl2].x, 10560 / 2.0 + W * m, 1e-9);
    EXPECT_NEAR(p.part[PartLbl4].x, p.part[PartLbl2].x + W * m, 1e-9);
    EXPECT_NEAR(p.part[PartLbl1].w, tfx.w / 2, 1e-9);
    EXPECT_EQ(p.part[PartBxTxD], pic);
    EXPECT_NEAR(p.part[PartBEnd].x, tfx.x + tfx.w - 900 - W * m, 1e-9);
    EXPECT_EQ(p.part[PartBEnd].y, 0);
    EXPECT_NEAR(p.part[PartBEnd].h, 1.25 * H, 1e-9);
    // The input box lies over the program box: Lbl1 starts 0.1 H below that box, so 1.2 H above
    // Lbl1 is 1.1 H above the box's lower edge.
    EXPECT_NEAR(p.part[PartTInput].y, p.part[PartLbl1].y - H - 0.2 * H, 1e-9);
    EXPECT_NEAR(p.part[PartTInput].x, tfx.x + 0.2 * H, 1e-9);
    EXPECT_NEAR(p.part[PartTXYZ3].x, pic.x + pic.w - 1200 - 1.5 * W, 1e-9);
    EXPECT_NEAR(p.part[PartTXYZ1].x, p.part[PartTXYZ3].x - 2400, 1e-9);
    // The search window sits centred at the bottom of the main window.
    EXPECT_NEAR(p.part[PartFSrch].x, 4320 + (10560 - 6000) / 2.0, 1e-9);
    EXPECT_NEAR(p.part[PartFSrch].y, 3720 + 7920 - 3000 - 1.5 * H, 1e-9);
    // Everything fits in the client area.
    const double clientH = 7920 - 15 * (20 + 5), clientW = 10560 - 30;
    for (int i = 0; i < LayoutPartCount; ++i) {
        if (i == PartFSrch || i == PartFPrnt) continue;
        const TwRect& r = p.part[size_t(i)];
        EXPECT_GE(r.x, 0) << i;
        EXPECT_LE(r.x + r.w, clientW) << i;
        EXPECT_LE(r.y + r.h, clientH) << i;
    }
}

TEST(WindowLayout, WindowSizeByStandardWidth) {
    // ScrMd 2.55: 12000 x 0.55 on every screen; WndXY 0.75 gives 4950 high
    // between the quarter and 97 % of the screen.
    struct Case { double screenH, h; } cases[] = {
        {15360, 4950}, {5104, 4950}, {19800, 4950}, {4000, 0.97 * 4000}, {24000, 6000}};
    // The width is 12000 x 0.55 = 6600 and the height 0.75 x 6600 = 4950. The screen heights probe
    // both limits: 0.97 x 5104 = 4950.88 just lets 4950 pass and 19800 / 4 is exactly 4950, while
    // 4000 cuts it to 3880 and 24000 raises it to 6000.
    for (const Case& c : cases) {
        const Size s = windowSize(0, 25000, c.screenH, 2.55, 0.4, 0.75);
        EXPECT_NEAR(s.w, 6600, 1e-9) << c.screenH;
        EXPECT_NEAR(s.h, c.h, 1e-9) << c.screenH;
    }
    // A whole standard width has its fraction raised to 0.2.
    EXPECT_NEAR(windowSize(0, 19200, 15360, 1.0, 0.4, 0.75).w, 1920, 1e-9);
    EXPECT_NEAR(windowSize(0, 19200, 15360, 1.0, 0.4, 0.75).h, 0.25 * 15360, 1e-9);
    // Layout 5 takes SmlSz as the factor.
    EXPECT_NEAR(windowSize(5, 19200, 15360, 0.55, 0.4, 0.75).w, 7680, 1e-9);
    // The whole part of the first setting still picks the base width, 0 the screen's own 19200 and
    // 3 a width of 15360; its fraction is not used here.
    EXPECT_NEAR(windowSize(5, 19200, 15360, 3.5, 0.4, 0.75).w, 15360 * 0.4, 1e-9);
}

TEST(WindowLayout, LowWindowsRaiseTheShare) {
    // r = FMainH / ScrnH chosen through WndXY on a 10560-twip-wide window.
    struct Case { double wndXY, share, used; } cases[] = {
        {0.75, 0.05, 0.05},   // r 0.516
        {0.55, 0.05, 0.15},   // r 0.378
        {0.55, 0.5, 0.5},
        {0.50, 0.05, 0.2},    // r 0.344
        {0.50, 0.18, 0.2},
        {0.40, 0.05, 0.3},    // r 0.275
        {0.40, 0.25, 0.3},
        {0.40, 0.6, 0.6},
    };
    for (const Case& c : cases) {
        Input in = screen1280();
        in.WndXY = c.wndXY;
        in.TPSz0 = c.share;
        const Output o = compute(in);
        EXPECT_DOUBLE_EQ(o.share, c.used) << c.wndXY << " " << c.share;
        EXPECT_NEAR(o.placement.part[PartTFX].h, o.TFXPctrH * c.used, 1e-9);
        in.n = 5;
        in.TPSzS = c.share;
        // A factor of 0.55 gives layout 5 the same window size, so the same r and the same
        // expected shares apply to its own setting TPSzS.
        in.SmlSz = 0.55;
        EXPECT_DOUBLE_EQ(compute(in).share, c.used) << "layout 5 " << c.wndXY;
    }
}

// Number 1 is reported in n alone; WndSt keeps the layout that was in force, so it isn't lost
// while the window is minimised.
TEST(WindowLayout, MinimisingKeepsTheLayoutNumber) {
    for (int before : {0, 3, 5}) {
        Input in = screen1280();
        in.n = 1;
        in.WndSt = before;
        const Output o = compute(in);
        EXPECT_EQ(o.WndSt, before);
        EXPECT_EQ(o.n, 1);
        EXPECT_EQ(o.placement.state, WinState::Minimized);
    }
}

// When n and WndSt are of one kind, small or large, and the real window is of the other, the last
// layout of the real kind replaces n. In the first row both are 3 but the window is Normal, so
// bfr05 = 5 applies; the third row goes the other way to bfr234 = 4. Where WndSt already differs
// in kind from n, n stands.
TEST(WindowLayout, RealWindowStateChoosesTheKindOfLayout) {
    struct Case { int n; WinState real; int wndSt, bfr05, bfr234, applied; } cases[] = {
        {3, WinState::Normal, 3, 5, 2, 5},      // restored from a large layout
        {2, WinState::Normal, 0, 5, 2, 2},      // WndSt small: the number stands
        {0, WinState::Maximized, 0, 0, 4, 4},   // maximised from a small layout
        {5, WinState::Maximized, 3, 0, 4, 5},
        {4, WinState::Maximized, 0, 0, 2, 4},   // the state was brought in line first
        {0, WinState::Normal, 3, 5, 3, 0},
        {7, WinState::Normal, 0, 0, 2, 0},      // out of range: layout 0
    };
    for (const Case& c : cases) {
        Input in = screen1280();
        in.n = c.n;
        in.realState = c.real;
        in.WndSt = c.wndSt;
        in.bfr05 = c.bfr05;
        in.bfr234 = c.bfr234;
        const Output o = compute(in);
        EXPECT_EQ(o.n, c.applied) << c.n;
        EXPECT_EQ(o.WndSt, c.applied);
        if (c.applied == 0 || c.applied == 5) EXPECT_EQ(o.bfr05, c.applied);
        else EXPECT_EQ(o.bfr234, c.applied);
    }
}

TEST(WindowLayout, LargeLayoutsShareTheMaximisedHeight) {
    struct Case { int n; double share; } cases[] = {{2, 0.4}, {3, 0.15}, {4, 0.85}};
    for (const Case& c : cases) {
        Input in = screen1280();
        in.n = c.n;
        const Output o = compute(in);
        EXPECT_EQ(o.placement.state, WinState::Maximized);
        EXPECT_EQ(o.placement.outer, (TwRect{0, 0, 19200, 15360}));
        EXPECT_DOUBLE_EQ(o.TFXTp, 300);
        EXPECT_NEAR(o.TFXPctrH, 15360 - 300 - 238.08 * 4.7, 1e-9);
        EXPECT_NEAR(o.placement.part[PartTFX].h / o.TFXPctrH, c.share, 1e-12);
    }
}

// TPVSA replaces the 4.1 label heights kept at the bottom of a normal window, TPMSA the 4.7 of a
// maximised one. A negative number adds height. TPVSA is still -2 in the last check and has no
// effect there.
TEST(WindowLayout, ReserveOverrides) {
    Input in = screen1280();
    in.TPVSA = 4;
    EXPECT_NEAR(compute(in).TFXPctrH, 7920 - 300 - 238.08 * 4, 1e-9);
    in.TPVSA = -2;
    EXPECT_NEAR(compute(in).TFXPctrH, 7920 - 300 + 238.08 * 2, 1e-9);
    in.n = 2;
    in.TPMSA = 5;
    EXPECT_NEAR(compute(in).TFXPctrH, 15360 - 300 - 238.08 * 5, 1e-9);
}

TEST(WindowLayout, LabelsMeasuredAgainOnlyForAnotherScreenWidth) {
    Input in = screen1280();
    EXPECT_NEAR(compute(in).unit.lblH, 238.08, 1e-9);
    in.lastScrnW = 15000;   // the screen changed since
    const Output o = compute(in);
    // 15000 differs from screenW, so the unit passed in is dropped and worked out again with
    // 0.0158 of the screen height, 242.688. ScrnW hands back the current width.
    EXPECT_NEAR(o.unit.lblH, 0.0158 * 15360, 1e-9);
    EXPECT_EQ(o.unit.fontSize, 12);
    EXPECT_EQ(o.ScrnW, 19200);
    EXPECT_EQ(labelUnit(16000, 20000, false).fontSize, 11);
    EXPECT_EQ(labelUnit(10000, 14000, true).fontSize, 9);
    EXPECT_NEAR(labelUnit(10000, 14000, true).lblW, 280, 1e-9);
    EXPECT_NEAR(labelUnit(12000, 16000, true).lblW, 288, 1e-9);
}

TEST(WindowLayout, FactorRowsByVersion) {
    struct Case { int major, minor; double bs, bl, wr, ms, ml; } cases[] = {
        {5, 1, 3.8, 4.22, 1.2, 0.15, 0.15}, {6, 0, 3.8, 4.22, 1.4, 0.15, 0.15},
        {6, 1, 4.0, 4.3, 1.5, 0.17, 0.15},  {6, 2, 4.1, 4.7, 1.5, 0.27, 0.27},
        {10, 7, 4.1, 4.7, 1.5, 0.27, 0.27}};
    for (const Case& c : cases) {
        const Factors f = factorsFor(c.major, c.minor);
        EXPECT_EQ(f.bottomSmall, c.bs);
        EXPECT_EQ(f.bottomLarge, c.bl);
        EXPECT_EQ(f.widthReserve, c.wr);
        EXPECT_EQ(f.marginSmall, c.ms);
        EXPECT_EQ(f.marginLarge, c.ml);
    }
    // The last row, also given for 10.7, matches what systemFactors() returns, which is why 4.1,
    // 4.7 and 0.27 turn up in the expected figures of the other tests.
    const Factors s = systemFactors(), last = factorsFor(6, 2);
    EXPECT_EQ(s.bottomSmall, last.bottomSmall);
    EXPECT_EQ(s.marginLarge, last.marginLarge);
}

TEST(WindowLayout, LowScreenHidesTheThirdCoordinateBox) {
    Input in = screen1280();
    EXPECT_FALSE(compute(in).placement.txyz3Hidden);
    in.screenH = in.lastScrnW = 7500;
    in.screenW = 9600;
    EXPECT_TRUE(compute(in).placement.txyz3Hidden);
}
