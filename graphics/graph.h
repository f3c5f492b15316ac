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
class Core;

namespace graph {

// The 16 palette colours as 0x00BBGGRR.
uint32_t paletteColor(int n);

// The graph scale of GrfPtSw (2 or 3) from the axis lengths (XYEx).
void XYEx(Core& in);
// Two- and three-dimensional set-ups (GEx, GExZ), without the "gE" check.
void GEx(Core& in, bool axes);
void GExZ(Core& in, bool axes);
// Rotation of gp: the screen point (d, e) of (x, y, z), single precision.
QPointF project(const Core& in, double x, double y, double z);

// gP and gp on the graph cells: the interpreter's commands and the engine's
// plot requests draw through these.
void plot2D(Core& in);
void plot3D(Core& in);
// gJ: J text |IntX| at (x, -y) in the graph colour; false (nothing printed,
// nothing reported) when |IntX| is above 22000.
bool printJ(Core& in);
// gE once the graph flag is cleared: print scale, then the position display.
void endGraph(Core& in);

// The settings load's reset: entry boxes "1" and hidden, print scale,
// pointer step 10.
void settingsReset(Core& in);

// --- position display ---
void GrfPtON(Core& in);       // menu GrfPtON, Shift+click while off
void GrfPtOFF(Core& in);      // menu GrfPtOFF, Shift+click while on
void shiftClick(Core& in);    // toggles
void pointerMove(Core& in, QPointF px);
void leftClick(Core& in, QPointF px, bool ctrl);
// k significant digits, halves away from zero; false for k above 15.
bool roundDigits(double v, int k, double& out);

// --- coordinate entry boxes TXYZ1..TXYZ3 ---
void GrfXYSet(Core& in);      // shows TXYZ1, TXYZ2
void GrfXYZSet(Core& in);     // shows all three
void GrfPtTxtOFF(Core& in);   // hides them
void txyzChanged(Core& in, int box, const QString& text);   // box 0..2

// --- Graph menu ---
void PctrLnSzSrt(Core& in);   // opens the entry box, TInputSw "PctrLnSz"
void lineWidthsEntered(Core& in, const QString& text);   // Enter in it
void PctrBkColor(Core& in);
void PctrBClr(Core& in);      // F9
void PctrINITr(Core& in);     // Alt+F8
void demoCurve(Core& in, bool cosine);   // Grf1Shw (sin), Grf2Shw (cos)

// The entry-box mode of the Graph menu ("PctrLnSz").
void registerEntryModes(Core& in);

// Applies the picture-box settings of `set` (font, colours, line widths) to
// BxPctrF and clears it; the settings load and PctrINITr call it.
void applyPictureSettings(Core& in);


} // namespace graph
} // namespace morva
