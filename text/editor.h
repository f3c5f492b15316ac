#pragma once
// The editor operations around the program text box: caret placement in the
// whole text, the cursor memories, overwrite mode, line comparison with the
// data text, fixed-width breaks, CSV column moves, the clipboard transfers
// of the whole text and the file path list. Positions are 1-based in the
// whole text and count CR LF as two characters; a line ends at CR LF.
#include <QString>
#include <QStringList>

namespace morva {
class Core;
struct Workbench;

namespace editor {

// --- caret placement (the cursor commands, the cursor memories, the
//     search window): each gathers nothing itself; callers gather first.
void toChar(Core& in, double pos);     // before character pos (at least 1)
void toLine(Core& in, double line);    // start of line (at least 1)
void toColumn(Core& in, double col);   // column in code-page bytes in the caret's line

// --- cursor memories
void cycleMode(Core& in);              // J -> G -> R -> J (Alt+C, click on LCrMv)
void recordMemory(Core& in, int n);    // Alt+n
void moveToMemory(Core& in, int n);    // Ctrl+n
QString modeWord(const QString& mode); // "字数", "行数", "列数"

// --- overwrite mode (Insert, click on Lbl5)
void toggleOverwrite(Core& in);

// --- entry-box operations (TInputSw): "CrMvJ", "CrMvG", "CrMvP",
//     "CRLFPt", "CVSFldMv", "FPthLst", "CrsrPtRc"
void openEntry(Core& in, const QString& name);
void registerEntryModes(Core& in);
// PgUp, PgDn, Home, End in the page entry "CrMvP"; true when taken.
bool pageEntryKey(Core& in, int step);   // -1, +1, 0 first, 2 last

// --- line comparison of the program text with the data text
void CmprsnTr(Core& in);
void CmprsnNext(Core& in);

// --- whole-text transfers with the clipboard
void TxBxAllPgClpBRc(Core& in);
void TxBxRcClpBData(Core& in);

// --- the texts themselves
// Line ends removed, then cut into pieces of n characters joined by CR LF;
// a text no longer than n stays as it was.
QString breakFixed(const QString& text, int n);
struct ColumnMove {
    QString text;        // the result, every line ending in CR LF
    int failure = 0;     // 0 done, 1 source beyond the columns, 2 destination
    qsizetype failPos = 0;   // 1-based position of the failing line's end
};
ColumnMove moveColumn(const QString& text, int a, int b);
// Ordinary files of `folder` matching the pattern (case-insensitive;
// "*.*" also matches names without a dot; dot files left out), sorted.
QStringList pathList(const QString& folder, const QString& pattern);
// The Alt+click message of TFX: the texts of the small status labels.
QString labelMessage(const Workbench& w);

} // namespace editor
} // namespace morva
