#pragma once
// Start-up, activation and shut-down of the main window, in the order the
// workbench has always followed. The window does the widget steps (label
// sizes) and calls these with its interpreter and operations.
#include <QString>

namespace morva {
class Interp;
class TextOps;
class IniOps;

// Status label metrics from the screen size in twips.
struct LabelMetrics {
    double heightTw = 0, widthTw = 0;   // LblH, LblW
    int fontSize = 10;                  // FSzFntDX
};
LabelMetrics labelMetrics(double screenHeightTw, double screenWidthTw);

// The first start creates the config folder and copies the shipped KEP.INI
// there; a folder that exists is left as it is (a missing file is reported
// by the load). False when the folder cannot be made.
bool prepareUserIni(const QString& configDir, const QString& iniPath, const QString& shippedIni);

// Steps 3 to 13 of the Load: settings, recent files, dialog folders, the
// command-line file (the arguments joined by blanks), the layout, phase 2 and
// the temporary-folder test. Stops early after a report.
void FMain_Load(Interp& in, TextOps& text, IniOps& ini, const QString& commandLine);
// The window became active.
void FMain_Activate(Interp& in);
// The program text box got the focus: a command-line file with the start
// mark "*" starts now.
void TFX_GotFocus(Interp& in);
// The window closes: timers off, the program's own temporary files deleted.
// Nothing is written to the settings file.
void FMain_Unload(Interp& in, IniOps& ini);

// The temporary files the program itself makes in TmpDr, by name.
QStringList ownTemporaryFiles();

} // namespace morva
