// The search's use of the page model: search/ sees the whole program text
// only through Core, which the interpreter serves with text/pages.
#include "lang/search_cmds.h"
#include "lang/interp.h"
#include "base/numtext.h"
#include "search/search.h"
#include "text/pages.h"

#include <algorithm>
#include <cmath>

namespace morva {

void Interp::wholeTextCut() { search::followLength(*this); }
void Interp::wholeTextGather() { pages::gather(*this); }
void Interp::wholeTextSet(const QString& text) { pages::setWhole(*this, text); }
int Interp::wholeTextCaret() const { return pages::wholeCaret(*this); }
void Interp::wholeTextCaretTo(int pos) { pages::moveCaret(*this, pos); }
void Interp::searchTextShown(bool hideRow, bool resetCounters) { search::textShown(*this, hideRow, resetCounters); }

namespace search_cmds {
namespace {

// The entry's number becomes the search window's jump (F3 repeats it).
// The number handed on is a place that exists: never between the CR and
// the LF of a line end, and a line past the end is the last line.
void cursorMove(Core& in, const QString& entry, bool byLine) {
    if (entry.trimmed().isEmpty() || refuseWhileRunning(in, true)) return;
    pages::gather(in);
    const QString& t = in.w.TFXAll;
    const double v = std::max(1.0, std::nearbyint(std::fabs(valOf(entry.trimmed()))));
    int n = int(std::min(v, 2147483647.0));
    if (byLine) {
        n = std::min<qsizetype>(n, t.count(QChar('\r')) + 1);
    } else {
        n = std::min<qsizetype>(n, std::max<qsizetype>(t.size(), 1));
        if (n >= 2 && t[n - 1] == QChar('\n') && t[n - 2] == QChar('\r')) --n;
    }
    in.w.sr.CrPtSrTr = byLine ? 2 : 1;
    search::jumpTo(in, n, byLine);
    pages::showCursorPos(in);
}

} // namespace

void registerEntryModes(Core& in) {
    in.entryModes[QStringLiteral("CrMvJ")] = [](Core& c, const QString& t) { cursorMove(c, t, false); };
    in.entryModes[QStringLiteral("CrMvG")] = [](Core& c, const QString& t) { cursorMove(c, t, true); };
}

} // namespace search_cmds

} // namespace morva
