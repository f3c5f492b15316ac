/*
 * Works out the window's rectangle and those of its controls from a layout number, without keeping
 * any state between calls. compute settles the number first, then the label unit and the outer
 * rectangle, then the parts, since later ones are placed from earlier ones. What the next layout
 * needs (WndSt, bfr05, bfr234, ScrnW and the unit) comes in through Input and goes back through
 * Output. The factor row comes in the same way; compute does not call factorsFor.
 */
#include "settings/layout.h"

#include <algorithm>
#include <cmath>

namespace morva::layout {

// From major 6 on only the minor number chooses the row: (6, 1) and (10, 1) both give the third, a
// minor of 2 or more the last.
Factors factorsFor(int major, int minor) {
    if (major < 6) return {3.8, 4.22, 1.2, 0.15, 0.15};
    if (minor == 0) return {3.8, 4.22, 1.4, 0.15, 0.15};
    if (minor == 1) return {4.0, 4.3, 1.5, 0.17, 0.15};
    return {4.1, 4.7, 1.5, 0.27, 0.27};
}

LabelUnit labelUnit(double h, double wd, bool relayout) {
    LabelUnit u;
    if (h < 10500) { u.lblH = 0.02 * h; u.fontSize = 9; }
    else if (h > 15000) { u.lblH = (relayout ? 0.0158 : 0.0155) * h; u.fontSize = relayout ? 12 : 11; }
    else { u.lblH = 0.018 * h; u.fontSize = 10; }
    if (wd < 15000) u.lblW = 0.02 * wd;
    else if (wd > 18000) u.lblW = 0.0155 * wd;
    else u.lblW = 0.018 * wd;
    return u;
}

// The whole part of ScrMd picks the base width and the fraction the share of it: 3.5 gives 15360 *
// 0.5 = 7680 for layout 0. Whole part 0 means the real screen width. Layout 5 keeps the base but
// takes SmlSz as the share.
Size windowSize(int n, double screenW, double screenH, double ScrMd, double SmlSz, double WndXY) {
    static constexpr double kBase[] = {0, 9600, 12000, 15360, 19200, 24000};
    const double k = std::clamp(std::floor(ScrMd), 0.0, 5.0);
    double f = ScrMd - std::floor(ScrMd);
    // A bare 3.0 has no fraction and would give width 0; it counts as 0.2.
    if (k >= 1) f = std::clamp(f, 0.2, 0.99);
    const double factor = n == 5 ? SmlSz : (k == 0 ? ScrMd : f);
    Size s;
    s.w = k == 0 ? screenW * factor : kBase[int(k)] * factor;
    s.h = std::clamp(s.w * WndXY, 0.25 * screenH, 0.97 * screenH);
    return s;
}

namespace {

// r is the window's height over the screen's. The lower the window, the larger the least share: at
// r = 0.32 a share of 0.15 becomes 0.2.
double raisedShare(double share, double r) {
    if (r > 0.4) return share;
    if (r >= 0.35) return std::max(share, 0.15);
    if (r >= 0.3) return std::max(share, 0.2);
    return std::max(share, 0.3);
}

TwRect px(int x, int y, int w, int h) {
    return {x * kTwipsPerPx, y * kTwipsPerPx, w * kTwipsPerPx, h * kTwipsPerPx};
}

} // namespace

Output compute(const Input& in) {
    Output o;
    o.WndSt = in.WndSt;
    o.bfr05 = in.bfr05;
    o.bfr234 = in.bfr234;
    o.ScrnW = in.lastScrnW;
    o.unit = in.unit;
    int n = in.n;
    // The window state the window manager reports wins over a number of
    // the other kind (a number of the state's own kind was brought in line).
    const bool largeN = n >= 2 && n <= 4, smallN = n == 0 || n == 5;
    // With WndSt 2, a window now Normal and bfr05 5, a call for layout 3 gives 5. From WndSt 0 the
    // same call keeps its 3.
    if (n != 1 && in.realState == WinState::Normal && in.WndSt >= 2 && in.WndSt <= 4 && !smallN)
        n = in.bfr05;
    else if (n != 1 && in.realState == WinState::Maximized && (in.WndSt == 0 || in.WndSt == 5) && !largeN)
        n = in.bfr234;
    if (n < 0 || n > 5) n = 0;
    o.n = n;
    WindowPlacement& p = o.placement;
    p.layout = n;
    // Minimising hands back WndSt, bfr05 and bfr234 as they came in, so the layout before it is
    // not lost; ScrnH and the sizes stay 0.
    if (n == 1) {
        p.state = WinState::Minimized;
        return o;
    }
    o.WndSt = n;
    o.ScrnH = in.screenH;
    if (in.screenW != in.lastScrnW || o.unit.lblH <= 0) o.unit = labelUnit(in.screenH, in.screenW, true);
    o.ScrnW = in.screenW;
    const double H = o.unit.lblH, Wu = o.unit.lblW;
    p.lblH = H;
    p.fontSize = o.unit.fontSize;
    const Size sz = windowSize(n, in.screenW, in.screenH, in.ScrMd, in.SmlSz, in.WndXY);
    o.FMainW = sz.w;
    o.FMainH = sz.h;
    const WindowFacts& f = in.facts;
    const bool small = n == 0 || n == 5;
    double m;
    TwRect& tfx = p.part[PartTFX];
    TwRect& pctr = p.part[PartBxPctrF];
    if (small) {
        o.bfr05 = n;
        p.state = WinState::Normal;
        p.outer.h = std::nearbyint(sz.h);
        p.outer.w = std::nearbyint(sz.w);
        p.outer.y = (in.screenH - p.outer.h) / 2;
        p.outer.x = (in.screenW - p.outer.w) / 2;
        o.TFXTp = kTwipsPerPx * (f.frame.top + f.menuBarPx);
        const double reserve = in.TPVSA != 15 ? in.TPVSA : in.factors.bottomSmall;
        // Besides the two boxes the column takes 1.2 + 0.1 + 1.1 + 0.1 + 1 = 3.5 H, so the default
        // small reserve of 4.1 leaves 0.6 H over.
        o.TFXPctrH = p.outer.h - o.TFXTp - H * reserve;
        o.share = raisedShare(n == 0 ? in.TPSz0 : in.TPSzS, sz.h / in.screenH);
        m = in.factors.marginSmall;
        p.txyz3Hidden = in.screenH < 8000;
    } else {
        o.bfr234 = n;
        p.state = WinState::Maximized;
        p.outer = px(f.workXPx, f.workYPx, f.workWPx, f.workHPx);
        // The client's offset in the window: on a maximised window at the
        // top of the screen this is the client's screen position.
        o.TFXTp = kTwipsPerPx * (f.maxFrame.top + f.menuBarPx);
        const double reserve = in.TPMSA != 15 ? in.TPMSA : in.factors.bottomLarge;
        o.TFXPctrH = p.outer.h - o.TFXTp - H * reserve;
        o.share = n == 2 ? in.TPSzL : n == 3 ? in.TPSzP : in.TPSzT;
        m = in.factors.marginLarge;
    }
    const double Ww = p.outer.w;
    tfx.y = 1.2 * H;
    tfx.h = o.TFXPctrH * o.share;
    pctr.h = o.TFXPctrH * (1 - o.share);
    tfx.w = Ww - Wu * in.factors.widthReserve;
    pctr.w = tfx.w;
    // The margin moves the box left of centre: the default factors leave 0.75 - 0.27 = 0.48 Wu on
    // the left and 1.02 Wu on the right.
    tfx.x = (Ww - tfx.w) / 2 - Wu * m;
    pctr.x = tfx.x;

    TwRect& l1 = p.part[PartLbl1];
    TwRect& l2 = p.part[PartLbl2];
    TwRect& l3 = p.part[PartLbl3];
    TwRect& l4 = p.part[PartLbl4];
    l1.y = tfx.y + tfx.h + 0.1 * H;
    l2.y = l1.y;
    pctr.y = l1.y + 1.1 * H;
    l3.y = pctr.y + pctr.h + 0.1 * H;
    l4.y = l3.y;
    for (TwRect* l : {&l1, &l2, &l3, &l4}) {
        l->w = tfx.w / 2;
        l->h = H;
    }
    l1.x = tfx.x + Wu * m;
    l3.x = l1.x;
    l2.x = Ww / 2 + Wu * m;
    l4.x = l2.x + Wu * m;

    TwRect& end = p.part[PartBEnd];
    end.w = f.bEndW;
    end.h = 1.25 * H;
    end.y = 0;
    end.x = tfx.x + tfx.w - end.w - Wu * m;

    // The top row: Lbl5 at the left edge of Lbl1, the other indicators
    // sharing the room up to BEnd.
    TwRect& l5 = p.part[PartLbl5];
    l5 = {l1.x, 0.1 * H, 2 * Wu, H};
    const double gap = 0.3 * Wu;
    const int others = PartLSrRrArLmt - PartLbl6 + 1;
    const double room = std::max(0.0, end.x - gap - (l5.x + l5.w + gap));
    // While there is room, the step each + gap equals room / others, so the row ends one gap
    // early.
    const double each = std::max(0.0, room / others - gap);
    for (int i = 0; i < others; ++i)
        p.part[size_t(PartLbl6 + i)] = {l5.x + l5.w + gap + i * (each + gap), 0.1 * H, each, H};

    for (auto [part, own] : {std::pair{PartFSrch, std::pair{f.fsrchW, f.fsrchH}},
                             std::pair{PartFPrnt, std::pair{f.fprntW, f.fprntH}}}) {
        TwRect& r = p.part[size_t(part)];
        r.w = own.first;
        r.h = own.second;
        r.y = p.outer.y + p.outer.h - r.h - 1.5 * H;
        r.x = p.outer.x + (p.outer.w - r.w) / 2;
    }
    // Copied only now that pctr has its final y.
    p.part[PartBxTxD] = pctr;

    TwRect& input = p.part[PartTInput];
    input.h = H;
    input.w = in.tInputW < 0 ? tfx.w / 2 : in.tInputW;   // < 0: half the program box
    // Ends 0.1 H above the lower edge of TFX, so the entry lies over the program box.
    input.y = l1.y - input.h - 0.2 * H;
    input.x = tfx.x + 0.2 * H;

    TwRect* xyz[3] = {&p.part[PartTXYZ1], &p.part[PartTXYZ2], &p.part[PartTXYZ3]};
    for (int i = 0; i < 3; ++i) {
        xyz[i]->w = f.txyzW[size_t(i)];
        xyz[i]->h = H;
        xyz[i]->y = l1.y - H - 0.2 * H;
    }
    // Laid from right to left, as each box needs the x of its right neighbour.
    xyz[2]->x = pctr.x + pctr.w - xyz[2]->w - 1.5 * Wu;
    xyz[1]->x = xyz[2]->x - xyz[1]->w;
    xyz[0]->x = xyz[1]->x - xyz[0]->w;
    return o;
}

} // namespace morva::layout
