#pragma once
// The print window's work without its widgets: loading its settings, the
// settings check, the print job (start, text, finish, cancel) on a printer
// or into a PDF file, and the preview into BxPctrCpy1. Each operation writes
// its messages into PrintState (w.pr) and tells the host (printChanged);
// failures go through the one error report.
#include "base/core.h"
#include "print/layout.h"

#include <QImage>

namespace morva::print {

// The print settings of the live settings into the window; called when the
// window loads and after the settings file is read again.
void load(Core& in);
// Reads the boxes; false with the message in LMssgPr when one is not a number.
bool readSetup(Core& in, Setup& s);
// The settings check: LMssgPr and LblPgA, and whether the settings are valid.
bool checkSettings(Core& in);

void cycleSlot(Core& in, int slot);          // LUL .. LDR: 0..5
void setPaperCode(Core& in, int code);       // proposes the paper's size
void setOrientation(Core& in, int drc);      // 1 portrait, 2 landscape
void driverSettings(Core& in);               // "ドライバ設定値": the driver's paper
void sendToDriver(Core& in);                 // "ドライバに送信": the window's paper to the driver

void start(Core& in);        // "スタート"
void printText(Core& in);    // "テキスト"
void printPicture(Core& in); // "ピクチャー": the picture box below the text
void finish(Core& in);       // "送信終了"
void cancel(Core& in);       // "キャンセル" (and closing the window)
void preview(Core& in);      // "プレビュー"
void endPreview(Core& in);   // "プレビュー終了"
void previewMove(Core& in, int delta);   // the previous or next sheet
int previewSheets(const Workbench& w);
// The preview's sheet at `pxPerMm` (a blank image when there is none).
QImage previewImage(const Workbench& w, int sheet, double pxPerMm);

// The whole job at once into a PDF file: batch mode's --print-pdf. False
// with a reason (the settings message or the save's failure).
bool printPdf(Core& in, const QString& path, QString* why);

} // namespace morva::print
