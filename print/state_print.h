#pragma once
// The print window FPrnt: the texts of its boxes, its switches, the job's
// state and its message labels. The window shows these and writes the
// user's entries back; print/print.h works on them.
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace morva {

namespace print { struct Job; }

// One entry of the per-line print fonts (the settings commands "PrFSE",
// "PrFnt" fill the table; printing reads it); colour 0 is "not set".
struct LineFont {
    QString name = QStringLiteral("0");
    uint32_t color = 0;
    double size = 0;
    int32_t styles = 0;
};

struct LineFontState {
    bool on = false;
    std::vector<LineFont> fonts;   // entries 0..n
    int32_t firstLine = 1;         // memory M cell 0 when switched on, at least 1
    QString LFntLn;                // the print window's label
};

// What the print window prints.
enum class PrintSource : int { Program = 0, TxtM0, TxtM1, TxtM2, TxtM3, DataBox, OneLine };

struct PrintBoxes {
    QString TUSp, TDSp, TLSp, TRSp;     // margins
    QString TUDf, TLDf;                 // printer offset correction
    QString TSDf, TEDf;                 // gap after the header, before the footer
    QString TPprSz1, TPprSz2;           // paper: first and second size box
    QString TPagS = QStringLiteral("1"), TPagE = QStringLiteral("E");
    QString TStPgNmbr = QStringLiteral("1");
    QString TLNo = QStringLiteral("0");
    QString TPctrY;                     // the text starts this far down on page 1
    QString TFnSz = QStringLiteral("10");
};

struct PrintState {
    PrintBoxes box;
    int32_t PrDrc = 1;        // 1 portrait, 2 landscape
    int32_t PrnDv = 1;        // 2: two columns
    int32_t PrPDf = 1;        // 2: two pages on one sheet
    int32_t PrClM = 2;        // 1 monochrome, 2 colour
    int32_t PrntrPprSz = 9;   // paper code
    std::array<int32_t, 6> slotCode{2, 1, 3, 0, 2, 0};   // PrPUL .. PrPDR
    QString fontName = QStringLiteral("ＭＳ 明朝");
    PrintSource source = PrintSource::Program;
    QString oneLine;          // the line "１行選択" took
    // The text of the source and its name, taken just before each check
    // and job (lang/print_source.h gathers them).
    QString text, textName;
    QString printer;          // the chosen printer; empty: a PDF file

    // 0 idle; 1 started; 2 first page, 3 further pages; 10..12 the same
    // for the preview.
    int32_t PrntSt = 0;
    bool valid = false;       // the last check passed
    bool sent = false;        // the text went out: "送信終了" finishes the job
    QString LMssgPr, LblPgA, LDrvrSzNm;
    QString LPprSz1 = QStringLiteral("縦"), LPprSz2 = QStringLiteral("横");

    // The open job or preview (print/print.cpp); none while idle.
    std::shared_ptr<print::Job> job;
    int32_t previewSheet = 0;   // the sheet BxPctrCpy1 shows
    int32_t layoutBefore = 0;   // WndSt before the preview
    bool previewShown = false;
    bool FPrntVsbl = false;
};

} // namespace morva
