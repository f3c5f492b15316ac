#pragma once
// What batch mode writes after a run: the data text (--data) and the
// memories (--mem).
#include <QString>

namespace morva {
struct Workbench;

// The whole data text of the data box, line ends as they stand.
QString dataDump(const Workbench& w);

// One line per non-zero cell of N, M and X and per non-empty cell of J:
// "N12=1.5", "M3=7", "X4=2.25", "J5=text"; numbers in the general number
// text; in J texts CR, LF and "\" written as \r, \n, \\. With engineX the
// X cells are the engine's extended cells (XMmryExt) rounded to Double.
QString memDump(const Workbench& w, bool engineX = false);

// An 80-bit extended value (10 bytes, little-endian) rounded to Double.
double extendedToDouble(const unsigned char* tenBytes);

// Writes the text as UTF-8 through the safe save; false with the reason
// (the old file is left as it was).
bool writeUtf8File(const QString& path, const QString& text, QString* why);

} // namespace morva
