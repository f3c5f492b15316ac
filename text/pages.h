#pragma once
// The paged view of the whole program text in TFX and the cut view of the
// data box. The boxes never hold more than a page; all whole-text work is on
// the strings. Positions are 0-based caret indices in CR LF text.
#include <QString>

namespace morva {
class Core;

namespace pages {

// TFXAll = TFXBefore + box text + TFXAfter.
void gather(Core& in);
// Shows page 1 of TFXAll (after a new text was put there).
void firstPage(Core& in);
// Shows page p (limited to 1..page count), gathering the box first if asked.
void cutPage(Core& in, int p, bool gatherFirst);
// The paging keys: previous (-1), next (+1), first (0) or last (2) page;
// on page 1 or without pages "previous" puts the caret at the start. With
// `caretToEnd` the caret then goes to the end of the page shown.
enum class PageMove { Previous, Next, First, Last };
void pageMove(Core& in, PageMove m, bool caretToEnd);
// The whole text replaced by `text`; the current page number is shown again.
void setWhole(Core& in, const QString& text);
// The whole text with every break as CR LF, as the box shows it (a text put
// there as it stands may have lone CRs and LFs); the caret stays on its
// character.
void breaksAsShown(Core& in);
// Empties TFX and its page model.
void clear(Core& in);

// Caret as a position in the whole text, and the start of the shown page.
int pageStart(const Core& in);
int wholeCaret(const Core& in);
// Puts the caret before whole-text position `pos`, showing its page first.
void moveCaret(Core& in, int pos);
// The cursor position line of Lbl1.
void showCursorPos(Core& in);

// Data box: the whole data text, and its cut view after DtTxAll changed.
QString dataWhole(const Core& in);
void cutData(Core& in);

} // namespace pages
} // namespace morva
