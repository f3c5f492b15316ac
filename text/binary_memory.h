#pragma once
// The eight binary memories (0..3 are BnryM0..BnryM3, 4 the display copy,
// 5..7 work memories of the pictures and printing): loading files into them,
// saving, copying and clearing them. Every function reports its own
// failures (Lbl2 texts or the error report) and leaves ErrStop as the
// callers expect.
#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace morva {
class Core;
struct Workbench;

namespace bnry {

// The language reaches them so: "%BMnC" clear(in, n); "%BMC" clearAll(in);
// "JFL…Bm" loadFile(in, m, path); "JFS…Bm" saveFile(in, m, path, proc,
// OnFileFault::Label). Test
// ErrStop afterwards; a false return without ErrStop is a Lbl2 message.

// Loads the whole file into memory n. A missing or inaccessible file shows
// "ファイルが見つからない" in Lbl2; other failures go through the report
// with kind "OnEr" and `proc`. False on any failure.
bool loadFile(Core& in, int n, const QString& path,
              const QString& proc = QStringLiteral("BnryFOpn"));
// Saves memory n (0..3) to the file, replacing it safely: a failure leaves
// the old file. A memory without bytes shows "BnryMn にデータがない" and
// returns false. A failed save is reported with its reason (as the text
// saves are); with OnFileFault::Label, as the file commands want it, a file
// or folder that cannot take it (52, 53, 75, 76) shows
// "ファイルが見つからない" and the reason in Lbl2 instead, and the other
// faults (a full disk) are reported with kind "OnEr" and `proc`.
enum class OnFileFault { Report, Label };
bool saveFile(Core& in, int n, const QString& path,
              const QString& proc = QStringLiteral("BnryFSv"),
              OnFileFault onFault = OnFileFault::Report);
void copyFromM0(Core& in, int n);   // BnryM0CpyM1..M3
void clear(Core& in, int n);        // BM1C..BM3C: one memory
void clearAll(Core& in);            // "%BMC" (with its Lbl2 text)
// BnryMINITr: the same as a user operation, refused while a program runs
// (also at a halt).
void clearAllMenu(Core& in);
void clearAll(Workbench& w);          // program initialisation, settings load

// Menus with dialogs (BnryFM0Opn.., BnryFM0Sv..): Cancel leaves ErrStop
// 32755 and an empty Lbl4.
void openDialog(Core& in, int n);
void saveDialog(Core& in, int n);

// Showing a memory (as text, picture or media) crosses into the pictures:
// lang/picture_memory.h.

// The reports shared with the showing: "BnryMn にデータがない"; a file fault
// of the "not found" family as a Lbl2 text, others through the report.
void noData(Core& in, int n);
void fileFailure(Core& in, int fault, const QString& proc, const QString& why = {});
// The temporary file a memory of this kind is shown from; empty for the
// kinds that cannot be shown.
QString displayName(int kind);

} // namespace bnry
} // namespace morva
