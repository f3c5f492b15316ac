#pragma once
// The graph scale, the graph set-ups, the position display and the Graph
// menu, widget-free: the window passes pointer positions in pixels of the
// picture box and the texts of its entry boxes, and shows what the state
// and the labels say.
#include <QPointF>
#include <QString>
#include <cmath>
#include <cstdint>

namespace morva {
class Interp;

namespace graph {

// The 16 palette colours as 0x00BBGGRR.
uint32_t paletteColor(int n);

// The graph scale of GrfPtSw (2 or 3) from the axis lengths (XYEx).
void XYEx(Interp& in);
// Two- and three-dimensional set-ups (GEx, GExZ), without the "gE" check.
void GEx(Interp& in, bool axes);
void GExZ(Interp& in, bool axes);
// Rotation of gp: the screen point (d, e) of (x, y, z), single precision.
QPointF project(const Interp& in, double x, double y, double z);

// gP and gp on the graph cells: the interpreter's commands and the engine's
// plot requests draw through these.
void plot2D(Interp& in);
void plot3D(Interp& in);
// gJ: J text |IntX| at (x, -y) in the graph colour; false (nothing printed,
// nothing reported) when |IntX| is above 22000.
bool printJ(Interp& in);
// gE once the graph flag is cleared: print scale, then the position display.
void endGraph(Interp& in);

// The settings load's reset: entry boxes "1" and hidden, binary memories
// emptied, print scale, pointer step 10.
void settingsReset(Interp& in);

// --- position display ---
void GrfPtON(Interp& in);       // menu GrfPtON, Shift+click while off
void GrfPtOFF(Interp& in);      // menu GrfPtOFF, Shift+click while on
void shiftClick(Interp& in);    // toggles
void pointerMove(Interp& in, QPointF px);
void leftClick(Interp& in, QPointF px, bool ctrl);
// k significant digits, halves away from zero; false for k above 15.
bool roundDigits(double v, int k, double& out);

// --- coordinate entry boxes TXYZ1..TXYZ3 ---
void GrfXYSet(Interp& in);      // shows TXYZ1, TXYZ2
void GrfXYZSet(Interp& in);     // shows all three
void GrfPtTxtOFF(Interp& in);   // hides them
void txyzChanged(Interp& in, int box, const QString& text);   // box 0..2

// --- Graph menu ---
void PctrLnSzSrt(Interp& in);   // opens the entry box, TInputSw "PctrLnSz"
void lineWidthsEntered(Interp& in, const QString& text);   // Enter in it
void PctrBkColor(Interp& in);
void PctrBClr(Interp& in);      // F9
void PctrINITr(Interp& in);     // Alt+F8
void demoCurve(Interp& in, bool cosine);   // Grf1Shw (sin), Grf2Shw (cos)

// Applies the picture-box settings of `set` (font, colours, line widths) to
// BxPctrF and clears it; the settings load and PctrINITr call it.
void applyPictureSettings(Interp& in);

// A user operation of the graph and picture menus may start: false (with
// the message shown) while a run is on and not halted at a halt command, or
// while busy. Otherwise the operation start: BusySw is set.
bool beginOp(Interp& in);
void endOp(Interp& in);

// Ties to even (the default rounding mode), as the language rounds.
inline double roundHalfEven(double v) { return std::nearbyint(v); }

// The leading number of a text, as entry boxes read it (0 when none).
double valOf(const QString& text);

} // namespace graph
} // namespace morva
