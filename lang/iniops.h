#pragma once
// The settings file as the workbench uses it: load (read, apply), the
// settings display, record, edit and reload, the recent-files list it keeps,
// and the temporary-folder test.
#include <QString>

namespace morva {
class Interp;
class TextOps;
struct Settings;
struct Workbench;

class IniOps {
public:
    IniOps(Interp& in, TextOps& text);

    // The settings file in use (KEP.INI of the user's config folder unless
    // set otherwise, as batch mode's --ini does).
    QString iniPath;
    // Batch mode: never writes (record, edit and the folder test refuse).
    bool readOnly = false;

    // Load settings: reset, defaults, read, apply. False after a report.
    bool INILoad();
    // The defaults of a missing key, with this system's folders.
    Settings defaults() const;
    // Live settings to the picture box, the text boxes and the labels.
    void applyLive();

    // The settings text (mode 0 data box, 1 picture box, 2 record); modes 0
    // and 1 show it. Returns the text with the real key (mode 2 writes it).
    QString settingsText(int mode);
    void SetViewPctrBx_Click();     // Shift+F11
    void SetViewDtTxtBx_Click();    // Shift+F12
    void SetRc_Click();             // record
    void INIF_Click();              // Ctrl+I: edit
    void INIFNew_Click();           // Ctrl+N: reload
    void setINIEd(int v);           // INIFEdNtpd (0), INIFEdTxBx (1)

    // Reads [File] into the recent-files list; false with `message` set.
    bool readRecentFiles(QString* message);
    void PrvsFShw_Click();

    // The working temporary folder, and its test: a file is written there and
    // deleted (0, or the fault number). SetTmpCh reports a fault under `proc`
    // and keeps the folder; checkTmpOrReset goes back to the default folder
    // and says so, as start-up and reload do.
    QString tmpFolder() const;
    int tmpDirFault();
    bool SetTmpCh(const QString& proc);
    bool checkTmpOrReset(const QString& proc);

    // The digit table CmcBT: ten different digits, else the initial value
    // comes back and the fault is reported.
    bool checkDigitTable();

private:
    bool refuse(bool display);
    Interp& in;
    TextOps& text;
    Workbench& w;
};

} // namespace morva
