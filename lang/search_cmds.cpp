// The search's use of the page model: search/ sees the whole program text
// only through Core, which the interpreter serves with text/pages.
#include "lang/interp.h"
#include "search/search.h"
#include "text/pages.h"

namespace morva {

void Interp::wholeTextCut() { search::followLength(*this); }
void Interp::wholeTextGather() { pages::gather(*this); }
void Interp::wholeTextSet(const QString& text) { pages::setWhole(*this, text); }
int Interp::wholeTextCaret() const { return pages::wholeCaret(*this); }
void Interp::wholeTextCaretTo(int pos) { pages::moveCaret(*this, pos); }

} // namespace morva
