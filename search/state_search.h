#pragma once
// The search window's state: what it searches for and where, the counters
// of the current pass, and the model of its widgets (texts, lists, check
// boxes, captions, messages). The window shows this state; search/ changes
// it. Positions are 1-based character numbers in the whole program text,
// a line break counting as the two characters CR LF.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace morva {

struct SearchState {
    // --- what is searched ---
    QString CFndTxtBx;          // the find text in use
    QString FndChr;             // the text searched for (decoded in code search)
    int32_t FndChLn = 0;        // its length in characters
    QString FndChShw;           // its rendering for messages
    int16_t SrchSw = 1;         // 1 text search, 2 code search
    int16_t ChNZPM = 0;         // area: 0 whole, -1 front, 1 rear
    int16_t StrCmpSw = 0;       // 0 case-sensitive ("別字"), 1 not ("同字")
    int16_t FndChSw = 12;       // 12 case-sensitive, 8 not
    int32_t ChNCrPt = 1;        // reference position
    int32_t SrRrArLmtChN = 0;   // rear-area limit
    bool SrRrArLmtSw = false;   // the user fixed the limit; else it follows the length

    // --- the pass ---
    int32_t FndCnt = 0;         // hits in the current pass
    int32_t RplcCnt = 0;        // single replacements with the current pair
    int32_t FChN = 1;           // where the next search starts
    int32_t BackFChN = 1;       // start of the previous hit
    int32_t lastHit = 0;        // start of the last hit; 0 before the first
    bool NoFnd = false;         // the last pass ended without a further hit
    bool FndL4Sw = false;       // the next hit leaves Lbl4 as it is
    int32_t lastCount = 0;      // the last count, kept for replace-all

    // --- modes ---
    int16_t RplcON = 0;         // 0 off, 1 on, 2 suspended by Cancel
    bool FndON = false;         // opened for searching
    bool SrchF3 = false;        // a step driven by F3
    int16_t CrPtSrTr = 0;       // 0 search, 1 jump to a character, 2 to a line
    int32_t CrPtSrJN = 1, CrPtSrGN = 1;   // last character / line jumped to
    bool SrchIX = false;        // the last request did not move the caret
    bool clipboardSearch = false;   // Ctrl+U: the clipboard text is searched
    bool stepRunning = false;   // steps are not re-entered
    // The whole text and the box as the last step gathered them: while both
    // stand, repeated steps need not gather again.
    QString gatheredWhole, gatheredBox;
    QString FndTxtCh, RplcTxtCh;    // the pair of the last single replacement
    QString SrchRslt, RplcRslt;     // last search and replacement messages
    bool CmbFDrpDwn = false, CmbRDrpDwn = false;   // drop-down opened by F4

    // --- the window (FSrch) ---
    bool FSrchEnbl = false;     // opened once: F3 works from the main window
    bool loaded = false;        // the window exists (loaded, maybe hidden)
    bool visible = false;
    bool replaceShown = false;  // the replacement label, combo and button
    QString caption = QStringLiteral("検索");
    QString findLabel = QStringLiteral("検索 (&1)");   // "コード検索" in code search
    QString findText, replaceText;   // the combos' edit texts
    QStringList findList, replaceList;
    QString message;            // the message label
    QString LMssgCptn;          // the area text of the last count
    QString LMsg2;              // the hint label
    enum class Focus { None, Find, Replace, Tfx };
    Focus focus = Focus::None;  // focus the window should give next; cleared when given

    // --- the main window's status row ---
    bool SrchLblShwSw = false;
    QString L7Cptn, L8Cptn;
};

} // namespace morva
