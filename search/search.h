#pragma once
// Search and replace over the whole program text, and the logic of the
// search window FSrch and of the main window's search status row. No
// widgets: the window (app/fsrch.cpp) shows Workbench::sr and calls these.
// Positions are 1-based character numbers in the whole text, CR LF counting
// as two characters, as text/pages counts them.
#include "base/host.h"

#include <QString>
#include <QStringList>

namespace morva {
class Core;

namespace search {

// ---------------------------------------------------------------- pure parts

// The word at a caret (0-based index in `text`): the selection when there
// is one, else up to 100 characters cut before the first delimiter. The
// keyword help takes its topic by the same rule.
QString wordAt(const QString& text, int caret, const QString& selection = QString());

// The printable rendering of a find text ("Sp(空白)", "a[Sp]b", "[＆]", ...).
QString render(const QString& find);

// A code search entry: hexadecimal digits of one or two code points.
struct Code {
    bool ok = false;        // false: `why` says what is wrong
    QString why;
    QString digits;         // the normalised digits (4 or 8)
    QString text;           // the characters searched for (empty: code 0)
    QString shown;          // its rendering in messages
};
Code decodeCode(const QString& entry);

// Adds `text` to the top of a history list unless it is empty or one of the
// first 10 entries; a list of 151 loses its last. `cutLong`: a text of 127
// characters or more enters cut to 125 (the find list).
void addHistory(QStringList& list, QString text, bool cutLong);

// Non-overlapping occurrences of `find` in `text` ("aa" in "aaaa": 2).
qsizetype countIn(QStringView text, const QString& find, Qt::CaseSensitivity cs);

// The area texts for messages and labels.
QString areaWord(int area);       // "全領域", "前領域", "後領域"
QString caseWord(int strCmpSw);   // "別字", "同字"

// ---------------------------------------------------------------- state helpers

// The rear-area limit: fixed by the user or following the total length.
int rearLimit(const Core& in);
// After a page cut: an unfixed limit becomes the new total length.
void followLength(Core& in);
// The repeat state of F3 off and the counters reset (error report, "T").
void resetRepeat(Core& in);
// The caret's character number in the whole text, clamped to 1 .. length.
int caretNumber(const Core& in);
// Places the caret before character `pos` (clamped) through the page model.
void placeCaret(Core& in, int pos);
// Jump mode: the caret to character number `n`, or to the start of line
// `n` when `byLine`; Lbl3 says where.
void jumpTo(Core& in, int n, bool byLine);

// ---------------------------------------------------------------- main window

void FndMain_Click(Core& in);     // Ctrl+F
void RplcMain_Click(Core& in);    // Ctrl+H
void FndF3_Click(Core& in);       // F3
void RplcF4_Click(Core& in);      // F4
// A click on one of the status row's labels (Lbl5 .. Lbl9, LCrMv,
// LSrRrArLmt); `right` for the right button. False when the click is not
// the search's (Lbl5 and LCrMv while the row is shown).
bool labelClick(Core& in, LabelId id, bool right);
void showRow(Core& in);
void hideRow(Core& in);
// A new text in the program box (a file, a text memory, cleared).
void textShown(Core& in, bool hide, bool resetCounters);
// The main window was activated: the hint in Lbl2 while the window is in use.
void mainActivated(Core& in);

// ---------------------------------------------------------------- the window

void setSearchMode(Core& in);     // caption "検索"
void setReplaceMode(Core& in);    // caption "置換え"
void FndChPg(Core& in);           // one search step ("次を検索", Enter, F3)
void RplcTr(Core& in);            // single replacement ("置換え", F4)
void countAll(Core& in);          // F5
void RplcAllTr(Core& in);         // Shift+Alt+A
// Shift+Alt+E (true: the replacement after every CR) and Shift+Alt+S
// (false: after every LF).
void replaceLineEnds(Core& in, bool atEnd);
void cancel(Core& in);            // "キャンセル", Esc
void unload(Core& in);
void activate(Core& in);
void hideToText(Core& in);        // F2
void clipboardSearch(Core& in);   // Ctrl+U
void toggleCase(Core& in);        // Shift+F3
void cycleArea(Core& in);         // Ctrl+F3
void toggleReplace(Core& in);     // Ctrl+R
void switchMode(Core& in);        // Ctrl+S
void setArea(Core& in, int area); // the area check boxes
void setCase(Core& in, int strCmpSw);
void toggleCodeSearch(Core& in);  // right click on "検索 (&1)"
// Alt+C, Alt+L, Alt+R, Alt+F, Alt+K, Alt+T, Alt+V, Alt+W by their letter.
void findKey(Core& in, char letter);
void swapTexts(Core& in);         // Alt+X

// The combos: `replaceCombo` picks the list.
void comboEnter(Core& in, bool replaceCombo);
void comboEmpty(Core& in, bool replaceCombo);        // Ctrl+Enter
void comboRemove(Core& in, bool replaceCombo);       // Shift+Delete
void comboAddClipboard(Core& in, bool replaceCombo); // Shift+F5
void comboCopy(Core& in, bool replaceCombo);         // Shift+F6
void comboClearList(Core& in, bool replaceCombo);    // Shift+F9
void comboEdited(Core& in, bool replaceCombo, const QString& text);
void comboDropDown(Core& in, bool replaceCombo);     // the list opened
void comboDropDownToggle(Core& in, bool replaceCombo);   // F4 in a combo
void comboFocus(Core& in, bool replaceCombo);        // focus entered / list clicked
void findUpDown(Core& in);                           // Up, Down in the find combo
void messageClick(Core& in);

// Tells the window that the state changed.
void refresh(Core& in);

} // namespace search
} // namespace morva
