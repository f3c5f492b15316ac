// The graph commands "g", the graph scale and set-ups, the position display
// and the Graph menu.
#include "graphics/graph.h"
#include "base/color.h"
#include "base/core.h"
#include "base/workbench.h"
#include "base/numtext.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {


// GrfCell colours are numbers; the box wants 0x00BBGGRR.
uint32_t cellColor(double v) {
    // Rounding comes before the range tests, so the cast below sees a whole number.
    const double r = roundHalfEven(v);
    // The negated test also catches NaN, which fails every comparison. Casting NaN or a negative
    // double to uint32_t would be undefined, so both become black.
    if (!(r >= 0)) return 0;
    return r >= 16777215.0 ? 0xFFFFFFu : uint32_t(r);
}

} // namespace

namespace graph {

// Entries 0 to 7 are the dark half and 8 to 15 the bright half, blue in the high byte. An index
// outside the table is clamped: -3 gives black, 20 gives white.
uint32_t paletteColor(int n) {
    static const uint32_t table[16] = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return table[std::clamp(n, 0, 15)];
}

// Turns the axis lengths in cells 4 to 6 into the user scale of the box. The set-ups, the pointer
// handlers and the entry boxes all go through here, so it may run many times and must give the
// same scale for the same cells.
void XYEx(Core& in) {
    Workbench& w = in.w;
    GraphState& s = w.gr;
    auto& g = w.GrfCell;
    if (s.GrfPtSw == 3) {
        // The entry boxes overwrite the cells only while all three are shown; otherwise the
        // lengths set by a program or a demo stand. Signs are dropped.
        if (s.GrfPSwTxt == 3)
            for (int i = 0; i < 3; ++i) g[size_t(4 + i)] = std::fabs(valOf(s.TXYZ[size_t(i)]));
        // One zero length resets all three, so 5, 0, 2 becomes 1, 1, 1.
        if (g[4] * g[5] * g[6] == 0) g[4] = g[5] = g[6] = 1;
        // Width comes from the Y length and height from the Z length, because project() with all
        // angles 0 puts y to the right and z upwards. The X length has no say in the scale.
        s.PSH = 4 * g[5];
        s.PSW = 4 * g[6];
        in.setLbl(Lbl2, QStringLiteral("X = ") + numText(g[4]) + QStringLiteral("   Y = ") +
                            numText(g[5]) + QStringLiteral("   Z = ") + numText(g[6]));
    } else {
        // With two or three boxes shown, the first two give the lengths here.
        if (s.GrfPSwTxt >= 2)
            for (int i = 0; i < 2; ++i) g[size_t(4 + i)] = std::fabs(valOf(s.TXYZ[size_t(i)]));
        if (g[4] * g[5] == 0) g[4] = g[5] = 1;
        s.PSH = 4 * g[4];
        s.PSW = 4 * g[5];
        in.setLbl(Lbl2, QStringLiteral("X = ") + numText(g[4]) + QStringLiteral("   Y = ") +
                            numText(g[5]));
    }
    // Catches a product that underflowed to 0, overflowed or is NaN, so that setScale never gets
    // an empty or infinite range from the lengths.
    if (s.PSH * s.PSW == 0 || !std::isfinite(s.PSH * s.PSW)) s.PSH = s.PSW = 4;
    s.PSL = -s.PSH / 2;
    s.PST = -s.PSW / 2;
    // A minimised window has a box of height 0: keep the last shape.
    const QImage& img = w.pic.image();
    if (img.width() > 0 && img.height() > 0) s.boxRatio = double(img.width()) / img.height();
    // A gain of 0 counts as 1, since it divides the extents below.
    const double gx = w.set.ScrGX != 0 ? w.set.ScrGX : 1;
    const double gy = w.set.ScrGY != 0 ? w.set.ScrGY : 1;
    // Widening by the box ratio keeps a unit equally long both ways when the gains are equal.
    // Lengths 2 and 1 give PSH 8 and PSW 4; with ratio 1.5 and gains 1 the box spans 12 by 4 from
    // (-6, -2). The top is negative, so user y grows downwards and drawing code negates graph y.
    const double width = s.PSH * s.boxRatio / gx;
    const double height = s.PSW / gy;
    w.pic.setScale(-width / 2, -height / 2, width, height);
}

void GEx(Core& in, bool axes) {
    Workbench& w = in.w;
    GraphState& s = w.gr;
    auto& g = w.GrfCell;
    PictureBox& p = w.pic;
    // Set before XYEx, which chooses the flat or the spatial scale by it.
    s.GrfPtSw = 2;
    XYEx(in);
    in.h.hideDataBox();
    // These limits are what plot2D tests points against, so they are set even when no axes are
    // drawn. With scaleLeft -4 the X limit is 3.92.
    s.GrfExNX = float(0.98 * std::fabs(p.scaleLeft()));
    s.GrfExNY = float(0.98 * std::fabs(p.scaleTop()));
    if (axes) {
        p.drawWidth = w.set.PXYSz;
        const uint32_t c = cellColor(g[10]);
        const double nx = s.GrfExNX, ny = s.GrfExNY;
        p.line(nx, 0, -nx, 0, c);
        p.line(0, -ny, 0, ny, c);
        // Ticks sit at one Y length above and below the origin, and at one to four X lengths to
        // each side. With gain 1 the third and fourth X ticks are inside the box only from ratios
        // of 1.5 and 2.
        for (double sg : {1.0, -1.0}) p.line(-g[4] / 20, sg * g[5], g[4] / 20, sg * g[5], c);
        for (int k : {1, 2, 3, 4, -1, -2, -3, -4})
            p.line(k * g[4], -g[5] / 15, k * g[4], g[5] / 15, c);
    }
    // The axis width is replaced by the graph width, so that plots after the set-up use the right
    // pen.
    p.drawWidth = w.set.PGrSz;
    p.foreColor = cellColor(g[0]);
    if (axes) {
        p.currentX = g[4];
        p.currentY = 0;
        p.print(numPrintText(g[4]));
        p.currentX = 0;
        // The Y label belongs to the upper tick, hence the minus sign.
        p.currentY = -g[5];
        p.print(numPrintText(g[5]));
    }
}

// Turns the point about Z, then Y, then X with the sines and cosines stored by GExZ, which must
// have run first. With all angles 0, (x, y, z) lands on (y, z); with 90 degrees about Z, the point
// (1, 0, 0) lands on about (1, 0). Depth is not computed. The result has y upwards, so callers
// negate it.
QPointF project(const Core& in, double x, double y, double z) {
    const GraphState& s = in.w.gr;
    const float Sx = float(s.GrfSx), Cx = float(s.GrfCx), Sy = float(s.GrfSy), Cy = float(s.GrfCy),
                Sz = float(s.GrfSz), Cz = float(s.GrfCz);
    const float fx = float(x), fy = float(y), fz = float(z);
    const float a = fx * Cz - fy * Sz;
    const float b = fy * Cz + fx * Sz;
    const float c = fz * Cy - a * Sy;
    const float d = b * Cx - c * Sx;
    const float e = c * Cx + b * Sx;
    return QPointF(d, e);
}

void GExZ(Core& in, bool axes) {
    Workbench& w = in.w;
    GraphState& s = w.gr;
    auto& g = w.GrfCell;
    PictureBox& p = w.pic;
    s.GrfPtSw = 3;
    XYEx(in);
    in.h.hideDataBox();
    constexpr double kPi = 3.14159265358979;
    // Cells 7, 8 and 9 hold the angles about X, Y and Z in degrees. They are read only here: a
    // later change of a cell has no effect on project() until the next set-up.
    s.GrfSx = std::sin(g[7] * kPi / 180);
    s.GrfCx = std::cos(g[7] * kPi / 180);
    s.GrfSy = std::sin(g[8] * kPi / 180);
    s.GrfCy = std::cos(g[8] * kPi / 180);
    s.GrfSz = std::sin(g[9] * kPi / 180);
    s.GrfCz = std::cos(g[9] * kPi / 180);
    // Without axes only the scale and the rotation change; pen width and colour stay as they were.
    if (!axes) return;
    const QPointF ends[3] = {project(in, g[4], 0, 0), project(in, 0, g[5], 0),
                             project(in, 0, 0, g[6])};
    p.drawWidth = w.set.PXYSz;
    const uint32_t c = cellColor(g[10]);
    // Each axis runs from the origin to twice its length, on the positive side only. The number is
    // printed at one length and the axis name at the far end.
    for (const QPointF& e : ends) p.line(0, 0, 2 * e.x(), -2 * e.y(), c);
    p.foreColor = cellColor(g[0]);
    static const char* const names[3] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i) {
        p.currentX = ends[i].x();
        p.currentY = -ends[i].y();
        p.print(numPrintText(g[size_t(4 + i)]));
        p.currentX = 2 * ends[i].x();
        p.currentY = -2 * ends[i].y();
        p.print(QString::fromLatin1(names[i]));
    }
    p.drawWidth = w.set.PGrSz;
}

void plot2D(Core& in) {
    const auto& g = in.w.GrfCell;
    const GraphState& s = in.w.gr;
    const float x = float(g[1]), y = float(g[2]);
    // Points beyond the limits left by GEx are dropped, and so is NaN, which fails both
    // comparisons. Both sides are single precision, so a point exactly on the limit is still
    // drawn.
    if (std::fabs(x) <= s.GrfExNX && std::fabs(y) <= s.GrfExNY)
        in.w.pic.pset(x, -double(y), cellColor(g[0]));
}

void plot3D(Core& in) {
    const auto& g = in.w.GrfCell;
    // Unlike plot2D there is no limit test here; the rotated point goes to the box as it is.
    const QPointF d = project(in, g[1], g[2], g[3]);
    in.w.pic.pset(d.x(), -d.y(), cellColor(g[0]));
}

bool printJ(Core& in) {
    Workbench& w = in.w;
    PictureBox& p = w.pic;
    p.currentX = w.GrfCell[1];
    p.currentY = -w.GrfCell[2];
    p.foreColor = cellColor(w.GrfCell[0]);
    // Widened before abs, so the most negative int has a positive counterpart. The position and
    // colour above are already set when a number over 22000 makes this return false.
    const int64_t n = std::abs(int64_t(w.IntX()));
    if (n > 22000) return false;
    p.printInline(w.rc.JMmry[size_t(n)]);
    return true;
}

// The order matters: GrfPtON runs XYEx and leaves the box in the graph scale, which a later
// setPrintScale would undo.
void endGraph(Core& in) {
    in.w.pic.setPrintScale();
    GrfPtON(in);
}

void settingsReset(Core& in) {
    GraphState& s = in.w.gr;
    s.TXYZ.fill(QStringLiteral("1"));
    s.GrfPSwTxt = 0;
    in.w.pic.setPrintScale();
    s.PctrMvDfPs = 10;
}

// ---------------------------------------------------------------- position display

void GrfPtON(Core& in) {
    GraphState& s = in.w.gr;
    // Keeps a spatial scale that is already chosen; anything but 2 or 3 becomes the flat one.
    if (s.GrfPtSw != 2 && s.GrfPtSw != 3) s.GrfPtSw = 2;
    XYEx(in);
    in.w.PrntPt = 0;
    in.w.pic.currentX = 0;
    // Read after XYEx, so the print position is the top of the new graph scale and not of the
    // print scale.
    in.w.pic.currentY = in.w.pic.scaleTop();
}

void GrfPtOFF(Core& in) {
    GraphState& s = in.w.gr;
    s.GrfPSwTxt = 0;
    in.h.setPointer(Pointer::Default);
    in.clearLbl(Lbl2);
    in.clearLbl(Lbl3);
    in.w.pic.setPrintScale();
    // pointerMove and leftClick do nothing while this is 0.
    s.GrfPtSw = 0;
    if (in.h.tfxVisible()) in.h.focusTfx();
}

void shiftClick(Core& in) {
    if (in.w.gr.GrfPtSw == 0) GrfPtON(in);
    else GrfPtOFF(in);
}

// Scales v so that the wanted digits stand before the decimal point, rounds, and scales back. For
// 1250 and k 2 the exponent is 3 and the unit 100; 12.5 becomes 13 and the result 1300, and -1250
// gives -1300. k below 1 counts as 1; above 15, out is left alone.
bool roundDigits(double v, int k, double& out) {
    if (k > 15) return false;
    k = std::max(k, 1);
    // Zero has no logarithm, and infinity or NaN no digits to round, so they pass through
    // unchanged.
    if (v == 0 || !std::isfinite(v)) { out = v; return true; }
    const int e = int(std::floor(std::log10(std::fabs(v))));
    const double unit = std::pow(10.0, e - k + 1);
    const double q = v / unit;
    double r = std::trunc(q);
    if (std::fabs(q - r) >= 0.5) r += q < 0 ? -1 : 1;
    out = r * unit;
    return true;
}

namespace {

// The pointer's graph coordinates, rounded to k digits with small values
// shown as 0; false after the digit report.
bool shownCoords(Core& in, QPointF px, int k, bool raw, double& x, double& y) {
    GraphState& s = in.w.gr;
    const QPointF u = in.w.pic.userOf(px);
    x = u.x();
    y = u.y();
    // Raw coordinates skip the rounding, so the digit report cannot come up in the middle of a
    // running program.
    if (raw) return true;
    // v is passed by value, so the same variable can serve as input and output.
    if (!roundDigits(x, k, x) || !roundDigits(y, k, y)) {
        in.err(QStringLiteral("15桁まで"), kErMsg, QStringLiteral("GrfPtTr"));
        return false;
    }
    // Layout 0 until the window layouts arrive.
    s.VXYPtDY = s.PSW / 200;
    // Near an axis the value snaps to 0, as a pixel rarely hits it exactly. With PSW 4 the bounds
    // are 0.02 for y and 0.05 for x.
    s.VXYPtDX = 2.5 * s.VXYPtDY;
    if (std::fabs(y) <= s.VXYPtDY) y = 0;
    if (std::fabs(x) < s.VXYPtDX) x = 0;
    return true;
}

} // namespace

void pointerMove(Core& in, QPointF px) {
    GraphState& s = in.w.gr;
    if (s.GrfPtSw == 0) return;
    PictureBox& p = in.w.pic;
    const bool running = in.w.PgON > 0;
    // Taken before XYEx replaces the scale. The coordinates below need the graph scale, while a
    // running program must find its own again.
    const double l = p.scaleLeft(), t = p.scaleTop(), sw = p.scaleWidth(), sh = p.scaleHeight();
    XYEx(in);
    double x, y;
    const bool ok = shownCoords(in, px, in.w.set.XYPtM, running, x, y);
    // A running program keeps drawing in its own scale.
    if (running) p.setScale(l, t, sw, sh);
    // Tested only after the scale is back, so a failed rounding cannot leave the wrong one behind.
    if (!ok) return;
    s.PctrDX = x;
    s.PctrDY = y;
    // PctrDY keeps the downward y of the box; only the text shows it with graph sign.
    in.setLbl(Lbl3, numText(x) + QStringLiteral("   ") + numText(-y));
}

void leftClick(Core& in, QPointF px, bool ctrl) {
    Workbench& w = in.w;
    GraphState& s = w.gr;
    if (s.GrfPtSw == 0) return;
    XYEx(in);
    double x, y;
    if (!shownCoords(in, px, w.set.XYPtC, false, x, y)) return;
    s.PctrDX = x;
    s.PctrDY = y;
    PictureBox& p = w.pic;
    if (ctrl) {
        // The marks use the axis colour; the previous colour returns afterwards for later
        // printing.
        const uint32_t keep = p.foreColor;
        p.foreColor = cellColor(w.GrfCell[10]);
        p.currentX = x;
        p.currentY = y;
        p.print(numPrintText(x));
        p.circle(x, y, p.scaleWidth() / 500 * 2, p.foreColor);
        p.currentX = x;
        p.currentY = y + p.scaleHeight() / 20;
        p.print(numPrintText(y));
        p.foreColor = keep;
        return;
    }
    const auto& g = w.GrfCell;
    // Replaces the shorter text that XYEx has just put in Lbl2.
    QString t = QStringLiteral("X = ") + numText(g[4]) + QStringLiteral("  Y = ") + numText(g[5]);
    if (s.GrfPtSw == 3) t += QStringLiteral("   Z = ") + numText(g[6]);
    t += QStringLiteral("    ポインタ移動量 = ") + QString::number(s.PctrMvDfPs);
    in.setLbl(Lbl2, t);
    in.setLbl(Lbl4, numText(x) + QStringLiteral("  ") + numText(-y) +
                        QStringLiteral("    ピクチャー⊿ = ") + QString::number(s.PctrMvDfPs) +
                        QStringLiteral("  倍率 = ") + numText(s.PctrTrDX));
}

// ---------------------------------------------------------------- entry boxes

void GrfXYSet(Core& in) {
    // Both switches must be set before XYEx: one picks the scale, the other makes it read the
    // entry boxes.
    in.w.gr.GrfPtSw = in.w.gr.GrfPSwTxt = 2;
    XYEx(in);
}

void GrfXYZSet(Core& in) {
    in.w.gr.GrfPtSw = in.w.gr.GrfPSwTxt = 3;
    XYEx(in);
}

// The cells keep the lengths last taken from the boxes.
void GrfPtTxtOFF(Core& in) { in.w.gr.GrfPSwTxt = 0; }

void txyzChanged(Core& in, int box, const QString& text) {
    if (box < 0 || box > 2) return;
    // The text is stored even while the display is off; XYEx reads it once the boxes count as
    // shown.
    in.w.gr.TXYZ[size_t(box)] = text;
    if (in.w.gr.GrfPtSw == 2 || in.w.gr.GrfPtSw == 3) XYEx(in);
}

// ---------------------------------------------------------------- menu

void PctrLnSzSrt(Core& in) {
    Workbench& w = in.w;
    // A program in progress blocks the entry, except in the two halt states named here.
    if (w.PgON > 0 && w.HLTON != Halt::DllCode && w.HLTON != Halt::VBCode) {
        in.setLbl(Lbl2, QStringLiteral("プログラムの終了が必要"));
        in.setLbl(Lbl4, QStringLiteral("プログラムの終了が必要"));
        return;
    }
    if (w.BusySw) return;
    // Names the entry mode; registerEntryModes files lineWidthsEntered under the same text, so the
    // two must agree.
    w.tx.TInputSw = QStringLiteral("PctrLnSz");
    in.h.showInput(QString::number(w.set.PXYSz) + QChar(',') + QString::number(w.set.PGrSz), true,
                   true);
    in.setLbl(Lbl2, QStringLiteral("描画線サイズ[XY軸 , グラフ] ( OFF ⇒  Escキー )"));
}

void registerEntryModes(Core& in) { in.entryModes[QStringLiteral("PctrLnSz")] = lineWidthsEntered; }

void lineWidthsEntered(Core& in, const QString& text) {
    Settings& s = in.w.set;
    const QStringList parts = text.split(QChar(','));
    auto width = [](const QString& t) {
        const double v = std::fabs(valOf(t));
        // Clamped after rounding and before the cast, so "-3,5000" gives 3 and 1000. Only the
        // settings change here; the pen takes the widths at the next set-up or
        // applyPictureSettings.
        return int(std::clamp(roundHalfEven(v), 1.0, 1000.0));
    };
    // value() returns an empty string for a missing part, where an index would run past the list.
    s.PXYSz = width(parts.value(0));
    s.PGrSz = width(parts.value(1));
    in.setLbl(Lbl2, QStringLiteral("PXYSz = ") + QString::number(s.PXYSz) +
                        QStringLiteral(" ,  PGrSz = ") + QString::number(s.PGrSz));
}

namespace {
QString hexColor(uint32_t c) { return QString::number(c, 16).toUpper(); }
QString fontSizeText(double v) { return numText(v); }
} // namespace

void PctrBkColor(Core& in) {
    // Once beginHaltOp has agreed, every way out has to pass endUserOp.
    if (!beginHaltOp(in)) return;
    Workbench& w = in.w;
    const auto back = in.h.colorDialog(w.set.PBClr);
    if (!back) { w.ErrStop = 32755; endUserOp(in); return; }
    // The top byte is dropped to keep the 0x00BBGGRR form.
    w.set.PBClr = *back & 0xFFFFFF;
    w.pic.setBackColor(w.set.PBClr);
    QString l4 = QStringLiteral("  PFnSz=") + fontSizeText(w.set.PFnSz) + QStringLiteral("  PBClr=") +
                 hexColor(w.set.PBClr);
    in.setLbl(Lbl4, l4);
    const auto axis = in.h.colorDialog(w.set.PLClr);
    // Cancelling the second dialog keeps the background chosen in the first.
    if (!axis) { w.ErrStop = 32755; endUserOp(in); return; }
    w.set.PLClr = *axis & 0xFFFFFF;
    in.setLbl(Lbl4, l4 + QStringLiteral("  PLClr=") + hexColor(w.set.PLClr));
    endUserOp(in);
}

void PctrBClr(Core& in) {
    Workbench& w = in.w;
    GraphState& s = w.gr;
    w.pic.removePicture();
    w.pic.setPrintScale();
    w.pic.clear();
    // Must come before GrfPtSw is zeroed, as it tells whether Lbl2 holds the scale text.
    if (s.GrfPtSw != 0) in.clearLbl(Lbl2);
    s.GrfPtSw = 0;
    in.h.setPointer(Pointer::Default);
    w.ErrYPt = 25;
    s.pctrFile.clear();
    s.pctrFileSize = 0;
    s.PctrOffX = s.PctrOffY = 0;
    in.clearLbl(Lbl4);
    if (in.h.dataBoxVisible()) in.setLbl(Lbl2, QStringLiteral("ピクチャーボックス クリア"));
}

void applyPictureSettings(Core& in) {
    Workbench& w = in.w;
    w.pic.setFont(w.set.PFnNm, w.set.PFnSz);
    w.pic.setFontStyles(w.set.PFnOt);
    w.pic.foreColor = w.set.PFClr;
    // The graph width is the resting pen width; the axis width is used only while the set-ups draw
    // axes.
    w.pic.drawWidth = w.set.PGrSz;
    w.pic.setBackColor(w.set.PBClr);
    w.gr.PctrMvDfPs = 10;
}

void PctrINITr(Core& in) {
    Workbench& w = in.w;
    w.set.PFnNm = w.setI.PFnNm;
    w.set.PFnSz = w.setI.PFnSz;
    w.set.PFnOt = w.setI.PFnOt;
    w.set.PFClr = w.setI.PFClr;
    w.set.PBClr = w.setI.PBClr;
    w.set.PLClr = w.setI.PLClr;
    w.set.PXYSz = w.setI.PXYSz;
    w.set.PGrSz = w.setI.PGrSz;
    // Settings first, then the clear, then the labels: PctrBClr wipes Lbl4 and may write its own
    // text to Lbl2.
    applyPictureSettings(in);
    PctrBClr(in);
    in.setLbl(Lbl4, QStringLiteral("  PFnSz=") + fontSizeText(w.set.PFnSz) +
                        QStringLiteral("  PFClr=") + hexColor(w.set.PFClr));
    in.setLbl(Lbl2, QStringLiteral("PctrBx(XY軸色, 背景色, フォント)を初期化"));
}

void demoCurve(Core& in, bool cosine) {
    Workbench& w = in.w;
    const int64_t t0 = Core::nowMs();
    // The demo overwrites the user's axis lengths for good. If the entry boxes are shown, XYEx
    // puts their lengths back in GEx.
    w.GrfCell[4] = 2;
    w.GrfCell[5] = 1;
    GEx(in, true);
    const uint32_t c = paletteColor(cosine ? 11 : 14);
    PictureBox& p = w.pic;
    // About 1257 points over two periods to each side of nothing but the origin's full turn, drawn
    // straight with pset, so the limits of plot2D do not apply.
    for (float x = -6.2831855f; x <= 6.2831855f; x += 0.01f)
        p.pset(x, cosine ? -std::cos(x) : -std::sin(x), c);
    const uint32_t keep = p.foreColor;
    p.foreColor = c;
    p.currentX = cosine ? 0.5 : 2.5;
    p.currentY = -1.5;
    p.print(cosine ? QStringLiteral("Cos(x)") : QStringLiteral("Sin(x)"));
    p.foreColor = keep;
    p.setPrintScale();
    // Brings the graph scale back after the print scale, so the pointer reads coordinates of the
    // curve just drawn.
    GrfPtON(in);
    in.h.setPointer(Pointer::Default);
    in.setLbl(Lbl3, numText(double(Core::nowMs() - t0) / 1000.0) + QStringLiteral("[Sec]"));
    p.foreColor = w.set.PFClr;
}

} // namespace graph

} // namespace morva
