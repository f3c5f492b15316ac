#pragma once
// Pictures of the main picture box BxPctrF and the add-picture box BxPctrV
// (with its full-size source BxPctrM): opening, cutting, magnifying,
// moving, painting, saving, the clipboard, recording into binary memories
// and the pixel information. Widget-free: the window shows w.gr.addView at
// (PctrVLft, PctrVTp) over BxPctrF while BxPctrVVsbl >= 1, and routes the
// entry box (TInputSw "PctrCut", "PctrX", "PctrMv") to the *Entered
// functions.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace morva {
class Interp;
struct GraphState;

namespace picture {

// The language reaches them so: "%PMC" PctrMmryClr; "%AC" AddPctrClr;
// "JFL…Pc" loadMain(in, path); "JFL…AP" loadAdd(in, path). "%PC" and "%PI"
// are graph::PctrBClr and graph::PctrINITr.

// Box size and source region of the add picture for the current state,
// margins (twips) and magnification; ok false when out of range.
struct Cut {
    QSize box;
    QRect source;
    bool ok = false;
};
Cut cutOf(const GraphState& s);

// --- opening ---
bool loadMain(Interp& in, const QString& path);   // into BxPctrF
bool loadAdd(Interp& in, const QString& path);    // into BxPctrM and the add-picture box
void PctrOpnCpy(Interp& in);                      // Shift+F7, with dialog
void AddPctrOpn(Interp& in);                      // Shift+F5, with dialog
void showAddBox(Interp& in);                      // shown anew, untransformed

// --- transforming and moving ---
void AddPctrShwEx(Interp& in);                    // opens the margin entry
void marginsEntered(Interp& in, const QString& text);
void AddPctrX(Interp& in);                        // opens the magnification entry
void magnificationEntered(Interp& in, const QString& text);
void AddPctrMvDf(Interp& in);                     // opens the step entry
void stepEntered(Interp& in, const QString& text);
void moveAdd(Interp& in, int dx, int dy);         // Alt+arrows: -1, 0, 1 steps
void AddPctrAddTr(Interp& in);                    // F8: paint into BxPctrF

// --- saving, memories, clipboard ---
bool saveBox(Interp& in, bool add, const QString& path);
void PctrFSvPctrBx(Interp& in);                   // Shift+F8
void PctrFSvAddPctrBx(Interp& in);                // Shift+F6
// Source 1 BxPctrF, 2 BxPctrV, 3 BxPctrM, 4 BxPctrCpy1, 5 BxPctrCpy2.
bool recordInto(Interp& in, int source, int n);   // PctrBnryMRc
void recordMenu(Interp& in, bool add, int n);     // BnryMRcPctrBxM1.., BnryMRcAddPctrBxM1..
// Memory n as a picture, into the add-picture box or BxPctrF.
bool showMemory(Interp& in, int n, bool intoAdd);
void showMemoryMenu(Interp& in, int n, bool intoAdd);   // 4 ignored, above 4 is 3
void PctrBxShwAddPctrBx(Interp& in);
void AddPctrChngRc(Interp& in);
void copyToClipboard(Interp& in, bool add);
void pasteFromClipboard(Interp& in, bool add);

// --- clearing, redraw option, pixel information ---
void AddPctrOpnShw(Interp& in);                   // Alt+F5
void AddPctrClr(Interp& in);                      // Shift+F9
void PctrMmryClr(Interp& in);                     // Alt+F9
void setRedraw(Interp& in, bool on);              // RdrwON / RdrwOFF
// Right click: BxPctrF's drawing (ctrl) or file; the add box's image (ctrl)
// or the full-size add picture.
void pixelInfo(Interp& in, bool add, bool ctrl);
// Left click on the add-picture box at a pixel of it, position display on.
void addBoxClick(Interp& in, QPoint px);

} // namespace picture
} // namespace morva
