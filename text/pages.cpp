/*
 * Splits the whole text TFXAll into pages of about pageLen characters, ending at a line break
 * where one is near, and shows one of them in the box. A cut leaves TFXBefore, the box and
 * TFXAfter as its state; gather joins the three again, so it has to run before a new cut whenever
 * the box may hold edits. cutPage and firstPage cut and hand the page to showPage, and moveCaret
 * finds the page for a position. Caret positions are translated while the box shows lone breaks as
 * CR LF. The data box gets a simpler cut into box and rest.
 */
#include "text/pages.h"
#include "base/core.h"
#include "base/workbench.h"
#include "base/cp932.h"
#include "text/textpos.h"

#include <algorithm>
#include <limits>
#include <new>

namespace morva::pages {
namespace {

// 1-based position of a CR found searching text backwards from `from` down
// to from - 200 (positions below 1 are not searched); 0 when there is none.
qsizetype findCrBack(const QString& t, qsizetype from) {
    // A hit at k is 1-based, so left(k) ends with that CR and mid(k) starts right after it.
    const qsizetype lo = std::max<qsizetype>(1, from - 200);
    for (qsizetype k = std::min(from, t.size()); k >= lo; --k)
        if (t[k - 1] == QChar('\r')) return k;
    return 0;
}

// The CR at k keeps its LF on the same side when one follows.
qsizetype withLf(const QString& t, qsizetype k) {
    // As k is 1-based, t[k] is the character after the CR. In "a\r\nb" the CR is at 2 and the
    // result is 3, so left(3) keeps the pair whole.
    return (k < t.size() && t[k] == QChar('\n')) ? k + 1 : k;
}

// Counts the CR LF pairs lying wholly within the first `end` characters; lone CRs and LFs do not
// count.
qsizetype countBreaks(const QString& t, qsizetype end) {
    qsizetype n = 0;
    for (qsizetype i = 0; i + 1 < end; ++i)
        if (t[i] == QChar('\r') && t[i + 1] == QChar('\n')) { ++n; ++i; }
    return n;
}

// Puts a page into the box, keeping TFXChng as it was.
void showPage(Core& in, const QString& page) {
    TextState& tx = in.w.tx;
    const bool changed = in.h.tfxChanged();
    tx.pageSet = page;
    tx.pageSetBox = textpos::normalizeBreaks(page);
    in.h.setTfxText(page);
    in.h.setCaret(0);
    tx.TFXChars = int32_t(page.size());
    // Derived from TFXBefore, so callers must have set TFXBefore for the new page before they come
    // here.
    tx.CrsrTxtStLnN = int32_t(1 + countBreaks(tx.TFXBefore, tx.TFXBefore.size()));
    if (changed) in.h.setTfxChanged();
    else in.h.clearTfxChanged();
}

// The lower limit also keeps the divisor of n / L + 1 away from zero.
int pageLen(const Core& in) { return std::clamp(in.w.set.TxtEx, 1000, 30000); }

} // namespace

void gather(Core& in) {
    TextState& tx = in.w.tx;
    QString box = in.h.tfxText();
    // The comparison is by content, so a page edited and then typed back to its old state also
    // regains its own breaks.
    if (box == tx.pageSetBox) box = tx.pageSet;
    in.w.TFXAll = tx.TFXBefore + box + tx.TFXAfter;
}

// Cuts TFXAll as it stands and never looks at the box, so edits there must be gathered beforehand.
void firstPage(Core& in) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    const QString& all = w.TFXAll;
    const qsizetype n = all.size(), L = pageLen(in);
    // A text too large for the memory left leaves the view as it was.
    const TextState kept = tx;
    try {
        QString page, after;
        int32_t endShift = 0;
        if (n <= L) {
            page = all;
        } else {
            // With L = 1000 and CR LF at 990 and 991, k becomes 991 and endShift 9. A CR exactly
            // at 1000 takes its LF along, giving k = 1001 and endShift -1.
            qsizetype k = findCrBack(all, L);
            if (k > 0) {
                k = withLf(all, k);
                endShift = int32_t(L - k);
            } else {
                // No CR within reach: the page ends at exactly L characters, even in the middle of
                // a line.
                k = L;
            }
            page = all.left(k);
            after = all.mid(k);
        }
        tx.TFXBefore.clear();
        tx.TFXStartShift = 0;
        tx.TFXAllLen = double(n);
        tx.TFXPage = n <= L ? (n == 0 ? -1 : 0) : 1;
        // With L = 1000, 2500 characters make 3 pages. 2000 also make 3, the last holding just
        // what follows the last break found, possibly nothing.
        tx.TFXPageCnt = n <= L ? 1 : int32_t(n / L + 1);
        tx.TFXAfter = std::move(after);
        tx.TFXEndShift = endShift;
        showPage(in, page);
    } catch (const std::bad_alloc&) {
        tx = kept;
        in.err(QStringLiteral("  (TxtEx を少なくする)"), kErMsg, QStringLiteral("TFXPgCt"));
        return;
    }
    showCursorPos(in);
    in.wholeTextCut();
}

void cutPage(Core& in, int p, bool gatherFirst) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    in.h.setPointer(Pointer::Hourglass);
    const bool changed = in.h.tfxChanged();
    // Must come before n and count are taken, since edits in the box can change the length and so
    // the number of pages.
    if (gatherFirst) gather(in);
    const QString& all = w.TFXAll;
    const qsizetype n = all.size(), L = pageLen(in);
    const int count = int(n / L + 1);
    p = std::clamp(p, 1, count);
    // Texts that fit one page go this way too, because firstPage sets the page numbers -1 and 0
    // for them.
    if (p == 1 || n <= L) {
        firstPage(in);
    } else {
        QString page;
        // The window starts one page early, so that position L in it is the nominal start L * (p -
        // 1) and the search can look back from there. For p = 3 and L = 1000, base is 1000 and
        // position 1000 of t is 2000 in the whole text.
        const qsizetype base = L * (p - 2);
        if (p == count) {
            const QString t = all.mid(base);
            qsizetype k = findCrBack(t, L);
            if (k > 0) {
                if (k < t.size()) k = withLf(t, k);
                // The shift tells how far before the nominal boundary the page starts: k = 991
                // with L = 1000 gives 9, and TFXBefore then holds base + 991 characters.
                tx.TFXStartShift = int32_t(L - k);
                tx.TFXBefore = all.left(base + k);
                page = t.mid(k);
            } else {
                tx.TFXStartShift = 0;
                tx.TFXBefore = all.left(L * (p - 1));
                page = t.mid(L);
            }
            tx.TFXAfter.clear();
            tx.TFXEndShift = 0;
        } else {
            QString t = all.mid(base, 2 * L);
            qsizetype k = findCrBack(t, L);
            if (k > 0) {
                k = withLf(t, k);
                tx.TFXStartShift = int32_t(L - k);
                tx.TFXBefore = all.left(base + k);
                t = t.mid(k);
            } else {
                tx.TFXStartShift = 0;
                tx.TFXBefore = all.left(L * (p - 1));
                t = t.mid(L);
            }
            // Here p is below count, so the window was a full 2 * L long and t still ends at L *
            // p. That is why m - k measures back from L * p and TFXAfter can start at L * p -
            // TFXEndShift.
            const qsizetype m = t.size();
            k = findCrBack(t, m);
            if (k > 0) {
                k = withLf(t, k);
                tx.TFXEndShift = int32_t(m - k);
                page = t.left(k);
                tx.TFXAfter = all.mid(L * p - tx.TFXEndShift);
            } else {
                tx.TFXEndShift = 0;
                page = t;
                tx.TFXAfter = all.mid(L * p);
            }
        }
        tx.TFXPage = p;
        tx.TFXPageCnt = count;
        tx.TFXAllLen = double(n);
        showPage(in, page);
    }
    if (changed) in.h.setTfxChanged();
    else in.h.clearTfxChanged();
    showCursorPos(in);
    in.wholeTextCut();
    in.h.setPointer(Pointer::Default);
}

void pageMove(Core& in, PageMove m, bool caretToEnd) {
    const TextState& tx = in.w.tx;
    const int page = tx.TFXPage;
    switch (m) {
    case PageMove::Previous:
        if (page >= 2) cutPage(in, page - 1, true);
        else in.h.setCaret(0);
        break;
    case PageMove::Next:
        // On the last page cutPage limits the number, so the same page is shown again.
        if (page >= 1) cutPage(in, page + 1, true);
        break;
    case PageMove::First: cutPage(in, 1, true); break;
    // The page count is known only after gathering, so the largest int is passed and cutPage
    // limits it.
    case PageMove::Last: cutPage(in, std::numeric_limits<int>::max(), true); break;
    }
    if (caretToEnd) in.h.setCaret(int(in.h.tfxText().size()));
    showCursorPos(in);
}

void setWhole(Core& in, const QString& text) {
    in.w.TFXAll = text;
    // Gathering here would rebuild TFXAll from the old box and lose `text`. Page numbers -1 and 0
    // become 1.
    cutPage(in, std::max(in.w.tx.TFXPage, 1), false);
}

// TFXFilePath and the labels are left alone; TxtBxClrTr_Click clears those itself.
void clear(Core& in) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    w.TFXAll.clear();
    tx.TFXBefore.clear();
    tx.TFXAfter.clear();
    tx.TFXPage = -1;
    tx.TFXPageCnt = 1;
    tx.TFXAllLen = 0;
    tx.TFXStartShift = tx.TFXEndShift = 0;
    tx.TxtFlOpen = false;
    tx.pageSet.clear();
    tx.pageSetBox.clear();
    in.h.setTfxText(QString());
    in.h.clearTfxChanged();
    tx.TFXChars = 0;
    tx.CrsrTxtStLnN = 1;
}

int pageStart(const Core& in) { return int(in.w.tx.TFXBefore.size()); }

namespace {

// Widths in the box of one character of the page as it stands: a lone CR, a
// lone LF (or paragraph separator) shows as CR LF there.
int boxWidth(const QString& t, qsizetype i) {
    // For "a\nb\r\n" the widths are 1, 2, 1, 1, 1: six characters in the box for five here.
    const QChar c = t[i];
    if (c == QChar('\r')) return i + 1 < t.size() && t[i + 1] == QChar('\n') ? 1 : 2;
    if (c == QChar('\n')) return i > 0 && t[i - 1] == QChar('\r') ? 1 : 2;
    return c == QChar(0x2029) ? 2 : 1;
}

// While the box holds the page as it was put there and the page had lone
// breaks, box positions and page positions differ.
bool boxDiffers(const Core& in) {
    const TextState& tx = in.w.tx;
    // Normalizing only lengthens a page, so equal sizes mean equal positions. Once the box is
    // edited, gather takes the box text itself and no translation applies.
    return tx.pageSet.size() != tx.pageSetBox.size() && in.h.tfxText() == tx.pageSetBox;
}

// For the page "a\nb", box position 3 gives 2. Position 2, between the CR and LF shown for the
// lone LF, also gives 2, after the break.
int boxToPage(const QString& page, int q) {
    int b = 0;
    qsizetype i = 0;
    while (i < page.size() && b < q) b += boxWidth(page, i++);
    return int(i);
}

int pageToBox(const QString& page, int p) {
    int b = 0;
    for (qsizetype i = 0; i < std::min<qsizetype>(p, page.size()); ++i) b += boxWidth(page, i);
    return b;
}

} // namespace

int wholeCaret(const Core& in) {
    const int c = in.h.caret();
    return pageStart(in) + (boxDiffers(in) ? boxToPage(in.w.tx.pageSet, c) : c);
}

void breaksAsShown(Core& in) {
    Workbench& w = in.w;
    QString all = textpos::normalizeBreaks(w.TFXAll);
    // Each lone break grows by one character: equal sizes, nothing to do.
    if (all.size() == w.TFXAll.size()) return;
    // Taken while TFXAll still has its lone breaks, counting the widths from the start of the
    // whole text. Box edits must already be in TFXAll, as the page is cut again without gathering.
    const int caret = pageToBox(w.TFXAll, wholeCaret(in));
    w.TFXAll = std::move(all);
    cutPage(in, std::max(w.tx.TFXPage, 1), false);
    moveCaret(in, caret);
}

void moveCaret(Core& in, int pos) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    pos = std::max(pos, 0);
    if (tx.TFXPage >= 1) {
        // A position at the very end of a page belongs to the next page, unless nothing follows.
        auto inPage = [&] {
            const int s = pageStart(in);
            const int e = s + int(in.h.tfxText().size());
            return pos >= s && (pos < e || (pos == e && tx.TFXAfter.isEmpty()));
        };
        if (!inPage()) {
            gather(in);
            const int L = pageLen(in);
            const int count = int(w.TFXAll.size() / L + 1);
            pos = std::min(pos, int(w.TFXAll.size()));
            // Page boundaries lie at most 200 characters before L * j.
            int p = std::clamp(pos / L + 1, 1, count);
            // The first guess can be one page low. With L = 1000 and page 3 starting at 1991,
            // position 1995 guesses page 2, which ends at 1991; the next try shows page 3.
            for (int tries = 0; tries < 3; ++tries) {
                cutPage(in, p, false);
                if (inPage()) break;
                p += pos < pageStart(in) ? -1 : 1;
                if (p < 1 || p > count) break;
            }
        }
    }
    const int p = pos - pageStart(in);
    in.h.setCaret(boxDiffers(in) ? pageToBox(tx.pageSet, p) : p);
    showCursorPos(in);
}

void showCursorPos(Core& in) {
    const Workbench& w = in.w;
    const TextState& tx = w.tx;
    const QString t = in.h.tfxText();
    const int caret = std::clamp(in.h.caret(), 0, int(t.size()));
    int line = tx.CrsrTxtStLnN;
    int lineStart = 0;
    for (int i = 0; i < caret; ++i) {
        if (t[i] == QChar('\n')) { ++line; lineStart = i + 1; }
    }
    // The column counts code-page bytes from the line start.
    const int col = int(cp932::encode(t.mid(lineStart, caret - lineStart)).bytes.size()) + 1;
    // The states -1 (empty) and 0 (not paged) are displayed as page 1.
    const int page = std::max(tx.TFXPage, 1);
    // The character figure counts the characters before the caret and starts at 0, while line and
    // column start at 1.
    QString s = QString::number(wholeCaret(in)) + QStringLiteral("[字]  ") +
                QString::number(line) + QStringLiteral("[行]  ") + QString::number(col) +
                QStringLiteral("[列]  ") + QString::number(page) + QChar('/') +
                QString::number(tx.TFXPageCnt) + QStringLiteral("[P]");
    if (in.h.tfxChanged()) s += QStringLiteral("  変更あり");
    in.setLbl(Lbl1, s);
}

QString dataWhole(const Core& in) { return in.w.rc.DtTxBox + in.w.rc.DtTxRest; }

void cutData(Core& in) {
    RecordState& r = in.w.rc;
    const QString& all = in.w.tx.DtTxAll;
    const qsizetype L = pageLen(in);
    if (all.size() <= L) {
        r.DtTxBox = all;
        r.DtTxRest.clear();
    } else if (const qsizetype k = findCrBack(all, L); k > 0) {
        // Unlike TFX, the CR LF begins the rest.
        r.DtTxBox = all.left(k - 1);
        // With the CR at 990 the box gets 989 characters and the rest starts with that CR, so
        // dataWhole restores the text by plain joining.
        r.DtTxRest = all.mid(k - 1);
    } else {
        r.DtTxBox = all.left(L);
        r.DtTxRest = all.mid(L);
    }
    in.h.dataBoxChanged();
}

} // namespace morva::pages
