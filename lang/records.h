#pragma once
// The data text of the data box as the record and control commands see it:
// the box text followed by the rest text DtTxRest.
#include <QString>

namespace morva {
class Interp;
struct Workbench;

namespace records {

QString dataWhole(const Workbench& w);
// The whole data text replaced; the box takes the first page of it.
void setDataWhole(Interp& in, const QString& text);
// A new line at the end of the data text (the double quote). The engine's
// hand-back breaks the line only after a shown text (breakAlways false).
void appendDataLine(Interp& in, const QString& line, bool breakAlways = true);
// Prints a text in the picture box by the print rule of X.
void printText(Interp& in, const QString& text, int columnStep);
// Length of a text in code-page bytes.
int cp932Length(const QString& text);

} // namespace records
} // namespace morva
