#pragma once
// The eight binary memories (0..3 are BnryM0..BnryM3, 4 the display copy,
// 5..7 work memories of the pictures and printing): loading files into them,
// saving, copying, clearing and showing them. Every function reports its own
// failures (Lbl2 texts or the error report) and leaves ErrStop as the
// callers expect.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace morva {
class Interp;
struct Workbench;

namespace bnry {

// The language reaches them so: "%BMnC" clear(in, n); "%BMC" clearAll(in);
// "JFL…Bm" loadFile(in, m, path); "JFS…Bm" saveFile(in, m, path, proc,
// OnFileFault::Label). Test
// ErrStop afterwards; a false return without ErrStop is a Lbl2 message.

// Loads the whole file into memory n. A missing or inaccessible file shows
// "ファイルが見つからない" in Lbl2; other failures go through the report
// with kind "OnEr" and `proc`. False on any failure.
bool loadFile(Interp& in, int n, const QString& path,
              const QString& proc = QStringLiteral("BnryFOpn"));
// Saves memory n (0..3) to the file, replacing it safely: a failure leaves
// the old file. A memory without bytes shows "BnryMn にデータがない" and
// returns false. A failed save is reported with its reason (as the text
// saves are); with OnFileFault::Label, as the file commands want it, a file
// or folder that cannot take it (52, 53, 75, 76) shows
// "ファイルが見つからない" and the reason in Lbl2 instead, and the other
// faults (a full disk) are reported with kind "OnEr" and `proc`.
enum class OnFileFault { Report, Label };
bool saveFile(Interp& in, int n, const QString& path,
              const QString& proc = QStringLiteral("BnryFSv"),
              OnFileFault onFault = OnFileFault::Report);
void copyFromM0(Interp& in, int n);   // BnryM0CpyM1..M3
void clear(Interp& in, int n);        // BM1C..BM3C: one memory
void clearAll(Interp& in);            // BnryMINITr (with its Lbl2 text)
void clearAll(Workbench& w);          // program initialisation, settings load

// Menus with dialogs (BnryFM0Opn.., BnryFM0Sv..): Cancel leaves ErrStop
// 32755 and an empty Lbl4.
void openDialog(Interp& in, int n);
void saveDialog(Interp& in, int n);

// Showing: the menu opens the entry box (TInputSw "BnryMShw"); Enter gives
// its text to showEntered. show() is the display itself (0..3; 4 is
// ignored, larger numbers become 3).
void showMenu(Interp& in, bool external);   // BnryMmryShwTtl / BnryMmryShwOtTtl
void showEntered(Interp& in, const QString& text);
void show(Interp& in, int n, bool external);

// The binary-file folder (DtFDr until a file was loaded or saved) and the
// temporary folder.
QString folder(const Workbench& w);
QString tempFolder(const Workbench& w);

// Writes all bytes through the safe save (text/safe_write.h): a failure
// leaves the old file as it was. An existing target keeps its permission
// bits. 0 or the fault number (52, 61, 75, 76, 57) with the reason.
int writeBytes(const QString& path, const QByteArray& bytes, QString* why = nullptr);

} // namespace bnry
} // namespace morva
