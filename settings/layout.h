#pragma once
// The six window layouts as one pure computation: from the layout number,
// the window's state, the screen, the [Window] settings and the window
// manager's frame to the window's rectangle and those of its controls, all
// in twips. The window applies the result; nothing here touches a widget.
#include "base/window_layout.h"

namespace morva::layout {

// Reserves and margins by the system's window decorations, in units of
// LblH (reserves) and LblW (width reserve, margins).
struct Factors {
    double bottomSmall = 4.1, bottomLarge = 4.7, widthReserve = 1.5;
    double marginSmall = 0.27, marginLarge = 0.27;
};
Factors factorsFor(int major, int minor);
// This system's decorations are those of the newest row.
inline Factors systemFactors() { return Factors{}; }

// The status-line unit from the screen (twips). `relayout` chooses the
// rule of a later layout (0.0158 and size 12 on high screens) over that of
// the start (0.0155 and 11).
struct LabelUnit {
    double lblH = 0, lblW = 0;
    int fontSize = 10;
};
LabelUnit labelUnit(double screenH, double screenW, bool relayout);

// The window size of layouts 0 and 5 (FMainW, FMainH).
struct Size {
    double w = 0, h = 0;
};
Size windowSize(int n, double screenW, double screenH, double ScrMd, double SmlSz, double WndXY);

struct Input {
    int n = 0;                         // the layout asked for
    WinState realState = WinState::Normal;
    int WndSt = 0, bfr05 = 0, bfr234 = 2;
    double screenW = 0, screenH = 0;   // twips
    double lastScrnW = 0;              // the screen width the labels were measured for
    LabelUnit unit;                    // as measured then
    double ScrMd = 0.55, SmlSz = 0.4, WndXY = 0.75;
    double TPSz0 = 0.4, TPSzS = 0.4, TPSzL = 0.4, TPSzP = 0.15, TPSzT = 0.85;
    double TPVSA = 15, TPMSA = 15;     // 15: the reserve of the factor row
    Factors factors;
    WindowFacts facts;
    double tInputW = 585;              // < 0: half the width of TFX
};

struct Output {
    int n = 0;                         // the layout applied (1: minimise only)
    int WndSt = 0, bfr05 = 0, bfr234 = 2;
    double ScrnW = 0, ScrnH = 0;
    LabelUnit unit;
    double FMainW = 0, FMainH = 0, TFXTp = 0, TFXPctrH = 0;
    double share = 0;                  // of TFX in TFXPctrH (TPSz0D, TPSzSD, ...)
    WindowPlacement placement;
};

Output compute(const Input& in);

} // namespace morva::layout
