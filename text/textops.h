#pragma once
// The operations on the program text, the data box, the four text memories
// and text files. Menu operations (the *_Click and menu* methods) check the
// run state and begin a user operation; the plain operations are what other
// Parts call, from menus or from language commands, and do neither.
#include <QString>
#include <optional>

namespace morva {
class Core;
struct Workbench;
class Host;
struct FileDialogRequest;

// Dialog filters in the program's own form.
inline const char* const kOpenTextFilter = "All( *.* )|*.*|TXT, INI, CSV|*.Txt;*.Ini;*.Csv|";
inline const char* const kSaveFilter = "All ( *.* )|*.*|";

class TextOps {
public:
    explicit TextOps(Core& in);

    // --- program text box TFX and files (menus) ---
    void FlTxtOpn_Click();          // F5: dialog in the F5 folder
    void TxtFlOpn_Click();          // F7: dialog in the F7 folder
    void TxtFlSv_Click();           // F6: save dialog, no overwrite prompt
    void FlTxtSvNm_Click();         // save dialog with overwrite prompt
    void FlTxtSv_Click();           // overwrite TFXFilePath
    void TxtBxClrTr_Click();
    void DtTxtExchngTxt_Click();    // Alt+X
    void EDIT_Click();
    void TxtFont_Click();
    void TxtFntColor_Click();
    void TxtBkColor_Click();

    // Shows a text file in TFX; false when it was not shown (the reason is
    // in Lbl2 or reported).
    bool TxtFOpn(const QString& path);
    // Writes the gathered whole text; false when nothing was written.
    bool TxtFSv(const QString& path);

    // --- text memories (menus; n = 0..3) ---
    void TxtFMOpn_Click(int n);     // load a file into TxtMn
    void TxtFMSv_Click(int n);      // save TxtMn to a file
    void menuRecord(int n);         // TxtRc1..3
    void menuAppendData(int n);     // DtTxtAdd1..3
    void menuCopyM0(int n);         // TxtM0CpyM1..3
    void menuShowMemory(int n);     // show TxtMn in TFX
    void menuShowMemoryData(int n); // show TxtMn in the data box
    void TxtMINITr_Click();
    void MmryTxtShw_Click();        // Ctrl+T: number entry, then TFX
    void MmryDTxtShw_Click();       // number entry, then the data box

    // --- text memories (for other Parts) ---
    void MRcTxt(int n);             // record the whole program text
    void MAddDtTxt(int n);          // append the whole data text
    void MCpyDtTxt(int n);          // copy the whole data text
    void TxtM0Cpy(int n);           // copy TxtM0
    void MShwTxt(int n);            // show in TFX
    void MShwDTxt(int n);           // show in the data box
    void KepDtToM1(bool append);    // calculation data KepDt into TxtM1
    void KepDtToData(bool append);  // ... into the data box

    // --- data box BxTxD ---
    void setData(const QString& text, const QString& name);
    void appendData(const QString& text);
    bool TxtFOpnD(const QString& path);   // show a file in the data box
    bool TxtFSvD(const QString& path);    // save the whole data text
    void DtTxtBxVw(bool show);
    void toggleDataBox();                 // Alt+D
    void DtTxtClr();

    // --- entry box TInput ---
    void inputEnter();              // Enter in TInput
    void inputEscape();             // Esc while TInput is open

    // --- appearance of both text boxes from the live settings ---
    void applyLook();

    // --- status labels: clicks and Alt+clicks ---
    void labelClick(int labelId, bool alt);

    // --- recent files (File menu) ---
    void addRecent(const QString& path, const QString& letter);
    void recentClick(int index);    // entry 0..9
    void PrvsFDlt_Click();

    // --- shared file helpers: report as the Parts say, false on failure ---
    bool readText(const QString& path, const QString& proc, QString& text, qint64* bytes = nullptr);
    bool writeText(const QString& path, const QString& text, const QString& proc);
    std::optional<QString> dialog(bool save, const FileDialogRequest& r, const QString& proc);
    // A name without a folder (a memory name) as a file in `folder`.
    QString resolve(const QString& path, const QString& folder) const;

private:
    void saveTfx(int kind);
    void showMemoryEntry(bool data);
    QString lookText(bool background) const;
    Core& in;
    Workbench& w;
    Host& h;
};

} // namespace morva
