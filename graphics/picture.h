#pragma once
// Pictures of the main picture box BxPctrF and the add-picture box BxPctrV
// (with its full-size source BxPctrM): opening, cutting, magnifying,
// moving, painting, saving, the clipboard and the pixel information. Widget-free: the window shows w.gr.addView at
// (PctrVLft, PctrVTp) over BxPctrF while BxPctrVVsbl >= 1, and routes the
// entry box (TInputSw "PctrCut", "PctrX", "PctrMv") to the *Entered
// functions.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace morva {
class Core;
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

// The entry-box modes of the add picture ("PctrCut", "PctrX", "PctrMv")
// and the recent files of the pictures ("P" BxPctrF, "p" the add picture).
void registerEntryModes(Core& in);

// --- opening ---
bool loadMain(Core& in, const QString& path);   // into BxPctrF
bool loadAdd(Core& in, const QString& path);    // into BxPctrM and the add-picture box
void PctrOpnCpy(Core& in);                      // Shift+F7, with dialog
void AddPctrOpn(Core& in);                      // Shift+F5, with dialog
void showAddBox(Core& in);                      // shown anew, untransformed

// --- transforming and moving ---
void AddPctrShwEx(Core& in);                    // opens the margin entry
void marginsEntered(Core& in, const QString& text);
void AddPctrX(Core& in);                        // opens the magnification entry
void magnificationEntered(Core& in, const QString& text);
void AddPctrMvDf(Core& in);                     // opens the step entry
void stepEntered(Core& in, const QString& text);
void moveAdd(Core& in, int dx, int dy);         // Alt+arrows: -1, 0, 1 steps
void AddPctrAddTr(Core& in);                    // F8: paint into BxPctrF

// --- saving, memories, clipboard ---
bool saveBox(Core& in, bool add, const QString& path);
void PctrFSvPctrBx(Core& in);                   // Shift+F8
void PctrFSvAddPctrBx(Core& in);                // Shift+F6
// Recording pictures into binary memories and showing them from there:
// lang/picture_memory.h. What that needs of the boxes:
// source 1 BxPctrF, 2 BxPctrV, 3 BxPctrM, 4 BxPctrCpy1, 5 BxPctrCpy2.
QImage boxImage(const Core& in, int source);
QString boxFile(const Core& in, int source);   // its picture file, if any
QByteArray bmpBytes(const QImage& img);        // as a 32-bit BMP file
bool addShown(const GraphState& s);            // the add-picture box is shown
void notShown(Core& in);                       // "追加ピクチャーが表示されてない"
void copyToClipboard(Core& in, bool add);
void pasteFromClipboard(Core& in, bool add);

// --- clearing, redraw option, pixel information ---
void AddPctrOpnShw(Core& in);                   // Alt+F5
void AddPctrClr(Core& in);                      // Shift+F9
void PctrMmryClr(Core& in);                     // Alt+F9
void setRedraw(Core& in, bool on);              // RdrwON / RdrwOFF
// Right click: BxPctrF's drawing (ctrl) or file; the add box's image (ctrl)
// or the full-size add picture.
void pixelInfo(Core& in, bool add, bool ctrl);
// Left click on the add-picture box at a pixel of it, position display on.
void addBoxClick(Core& in, QPoint px);

} // namespace picture
} // namespace morva
