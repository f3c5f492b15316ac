#pragma once
// What the main window keeps about its two text boxes: the paged view of the
// whole program text (TFXAll itself lives in the Workbench), the data box
// view, the entry box mode, the remembered dialog folders and the recent
// files and the binary memories. The text memories TxtM/TxtMName are Workbench fields; change them
// through text/textmem.h.
#include "base/tool_window.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace morva {

struct BinaryMemory {
    QByteArray bytes;
    double length = 0;
    int16_t flag = 0;    // 1 while it holds data
    QString name;        // where the bytes came from
    void clear() { bytes.clear(); length = 0; flag = 0; name.clear(); }
};

struct TextState {
    // --- TFX shows one page of TFXAll: TFXAll = TFXBefore + page + TFXAfter ---
    QString TFXBefore, TFXAfter;
    int32_t TFXPage = -1;       // -1 empty, 0 not paged, 1.. page shown
    int32_t TFXPageCnt = 1;
    double TFXAllLen = 0;
    int32_t TFXStartShift = 0, TFXEndShift = 0;
    QString TFXFilePath;        // file or memory name of what TFX holds
    QString TxtBoxFDr;          // folder of the last text file of TFX
    bool TxtFlOpen = false;     // a text file is shown
    int32_t TFXChars = 0;       // characters in TFX at the last cut
    int32_t CrsrTxtStLnN = 1;   // line number of the page's first line

    // The page as it was put into the box. The box can hold only CR LF line
    // ends; while the user has not edited the page, gathering takes this
    // text, so lone CRs or LFs of a file survive a round trip.
    QString pageSet, pageSetBox;

    // --- the data box BxTxD: the box text, DtTxRest and DtTxName are kept
    //     in RecordState (w.rc); this is the whole data text last put there.
    QString DtTxAll;

    // --- the entry box TInput ---
    QString TInputSw;           // its mode: "MTxtShw", "MDTxtShw", ...

    // --- file dialogs: each remembers its folder while the program runs ---
    QString dirF5, dirF7;       // text dialogs of F5 and F7
    QString dirMem;             // memory-file dialogs
    QString dirDb;              // database dialog
    QString dirData, dirPic;    // data and picture dialogs
    QString dlgName;            // default file name of the next text dialog
    bool dbWindowInUse = false; // the database window has been opened
    bool dbWindowVsbl = false;  // ... and not closed by the user since
    bool printWindowInUse = false;
    // The tool window last in use, which the main window's activation and F2
    // go back to.
    ToolWindow lastTool = ToolWindow::None;

    // --- recent files of the File menu: captions "N path  K" (K kind letter) ---
    std::vector<QString> SprtFl;
    QString TPOpen = QStringLiteral("T");   // kind letter of the file being added

    // --- command-line loading ---
    QString LdCmmndStrng;       // the command line, then the cleaned name
    int16_t LdDlPgSt = 0;       // the name carried the start mark "*"
    int16_t FlFrmSz = -10;      // layout from the "n#" suffix
    int32_t cmdKind = 0;        // FlKind of the command-line file
    bool dbFromCmdLine = false; // the database window opens at the first Activate
    QString dbCmdFile;
    bool addPicturePending = false;

    // --- window layouts: the last small and large layout used ---
    int lastSmallLayout = 0, lastLargeLayout = 2;

    // --- binary memories 0..7 ---
    std::array<BinaryMemory, 8> bnry;
    QString BnryDr;        // binary-file folder; empty: DtFDr
    bool bnryShowExternal = false;   // the mode the show entry was opened for

    // --- editor operations ---
    int InsrtKy = 0;            // overwrite mode
    int CrsrMvIX = 0;           // the cursor memory in use
    int CmprsnSw = 0;           // a line comparison is between two steps
    QString cmpA, cmpB;         // its two texts, their scan positions (0-based),
    qsizetype cmpPosA = 0, cmpPosB = 0;
    int cmpLine = 1;            // the line number
    bool cmpShown = false;      // a difference has been shown
    QString CVSFldMvVS;         // the last column-move entry
    int CVSFMvSw = 0;           // a column move runs
    QString FPthLstVS;          // the last path-list entry

    // --- the Lbl2/Lbl4 click cycles ---
    int lbl2Cycle = 0, lbl4Cycle = 0;
    QString L2Cptn, L4Cptn;
};

} // namespace morva
