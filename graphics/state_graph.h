#pragma once
// State of the graph commands and the pictures of the two picture boxes.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

namespace morva {

// The add-picture box BxPctrV: its image (what it shows) over BxPctrF.
enum AddBoxState : int {
    AddCleared = -1, AddNever = 0, AddShown = 1, AddMagnified = 2, AddCut = 3,
    AddMagCut = 23, AddCutMag = 32
};

struct GraphState {
    // --- graph scale and position display ---
    int GrfPtSw = 0;       // 0 print scale, 2 or 3 graph scale (and position display on)
    int GrfPSwTxt = 0;     // which coordinate entry boxes are shown: 0, 2, 3
    // GrfTr (between a graph set-up and gE) is Workbench::GrfTrSw: the engine
    // and the run reset share it.
    float GrfExNX = 0, GrfExNY = 0;
    double GrfSx = 0, GrfCx = 1, GrfSy = 0, GrfCy = 1, GrfSz = 0, GrfCz = 1;
    double PSH = 4, PSW = 4, PSL = -2, PST = -2;
    double boxRatio = 2;   // last width/height of a box that had a height
    double PctrDX = 0, PctrDY = 0, VXYPtDX = 0, VXYPtDY = 0;
    // Texts of the coordinate entry boxes TXYZ1..TXYZ3.
    std::array<QString, 3> TXYZ{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")};

    // --- pictures ---
    QString pctrFile;      // picture file of BxPctrF ("ClpBrd.BMP" after pasting)
    qint64 pctrFileSize = 0;
    QString addFile;       // the add picture's file
    qint64 addFileSize = 0;
    QString mFile;         // BxPctrM's picture file
    QImage addFull;        // BxPctrM: the add picture at full size
    QImage addView;        // BxPctrV: what the add-picture box shows
    QImage cpy1, cpy2;     // BxPctrCpy1, BxPctrCpy2
    int BxPctrVVsbl = AddNever;
    double PctrTrDX = 1;
    double PctrTrLft = 0, PctrTrDwn = 0, PctrTrTp = 0, PctrTrRght = 0;   // twips
    int PctrVLft = 0, PctrVTp = 0;     // add-picture box position, pixels in BxPctrF
    int PctrMvDfPs = 10;               // arrow-key step, pixels
    int PctrOffX = 0, PctrOffY = 0;    // picture offsets of BxPctrF
    QString PctrDr;                    // picture folder
    // pixel information of the last examined picture
    int BtMpHdrWdth = 0, BtMpHdrHght = 0, BtMpBits = 0;
    qint64 BtMpSize = 0;

};

} // namespace morva
