/*
 * Runs text search and replace over the whole text TFXAll, with all its state in SearchState
 * (in.w.sr), shared by the window, the main window's keys and the status row's labels. A command
 * normally enters through userOp, brings TFXAll up to date with wholeTextGather, turns the find
 * box into FndChr with takeFind, then steps, counts or replaces within the area ChNZPM picks
 * around the base position ChNCrPt. Positions in the state are 1-based, while QString offsets and
 * the caret are 0-based. FndCnt and lastHit carry a search from one step to the next, so whatever
 * changes the find text or the area sets both to 0. Results go to labels and the message, and
 * refresh tells the window.
 */
#include "search/search.h"
#include "base/core.h"
#include "base/workbench.h"

#include <algorithm>
#include <new>

namespace morva::search {
namespace {

SearchState& S(Core& in) { return in.w.sr; }

Qt::CaseSensitivity cs(const SearchState& s) {
    return s.StrCmpSw == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

QString num(qsizetype n) { return QString::number(n); }

// The length in UTF-16 units as of the last gather; text typed into the box since then is not in
// it.
int total(const Core& in) { return int(in.w.TFXAll.size()); }

// Delimiters of the word at the caret: brackets and the like, the blanks
// and line ends, and the space to "@" (punctuation and digits).
bool isDelimiter(char16_t c) {
    // Control characters other than tab, LF and CR fall through to the range test and count as
    // part of a word.
    switch (c) {
    case u'[': case u']': case u'{': case u'}': case u'\\': case u'^': case u'_': case u'`':
    case u'~': case u'|': case u'\u3000': case u'\u3002': case u'\t': case u'\n': case u'\r':
        return true;
    default: return c >= 0x20 && c <= 0x40;
    }
}

// A delimiter that is a word of its own when the caret stands before it.
bool isOwnWord(char16_t c) {
    // Leaves out the blanks, the line ends, U+3000 and U+3002: with the caret before one of those,
    // wordAt gives an empty word. The range starts at 0x21 to keep the space out too.
    switch (c) {
    case u'[': case u']': case u'{': case u'}': case u'\\': case u'^': case u'_': case u'`':
    case u'~': case u'|':
        return true;
    default: return c >= 0x21 && c <= 0x40;
    }
}

// ASCII digits and letters only, so full-width digits in a code entry are refused.
bool isHex(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

void setMessage(Core& in, const QString& t) { S(in).message = t; }

// Takes the find text in use (CFndTxtBx) into FndChr and its rendering;
// false, with the reason in the message label, for a bad code entry.
bool takeFind(Core& in) {
    // CFndTxtBx must be set before the call. True does not mean there is something to find: an
    // empty box, or the code entry "0000", passes with an empty FndChr, so callers test for that
    // themselves.
    SearchState& s = S(in);
    if (s.SrchSw == 2) {
        const Code c = decodeCode(s.CFndTxtBx);
        if (!c.ok) {
            s.FndChr.clear();
            s.FndChLn = 0;
            s.FndChShw.clear();
            setMessage(in, c.why);
            return false;
        }
        s.FndChr = c.text;
        s.FndChShw = c.shown;
    } else {
        s.FndChr = s.CFndTxtBx;
        s.FndChShw = render(s.FndChr);
    }
    // Counted in UTF-16 units, the same units as the caret and the marks, so a surrogate pair
    // counts as 2.
    s.FndChLn = int32_t(s.FndChr.size());
    return true;
}

// FndCnt 0 is what makes hitSearch begin at the start of the area again; lastHit alone does not.
void resetCounters(SearchState& s) {
    s.FndCnt = 0;
    s.RplcCnt = 0;
    s.lastHit = 0;
}

// The status row's labels other than the overwrite mode.
void showAreaLabels(Core& in) {
    SearchState& s = S(in);
    // While the row is hidden nothing is written; showRow switches SrchLblShwSw on first and then
    // calls this to fill the labels.
    if (!s.SrchLblShwSw) return;
    s.L7Cptn = areaWord(s.ChNZPM);
    s.L8Cptn = caseWord(s.StrCmpSw);
    in.setLbl(Lbl6, num(s.ChNCrPt));
    in.setLbl(Lbl7, s.L7Cptn);
    in.setLbl(Lbl8, s.L8Cptn);
    in.setLbl(LSrRrArLmt, num(rearLimit(in)));
}

void showLbl9(Core& in) {
    if (S(in).SrchLblShwSw) in.setLbl(Lbl9, S(in).RplcON == 1 ? QStringLiteral("置換え") : QString());
}

QString crsMvWord(const QString& mode) {
    if (mode == u"G") return QStringLiteral("行数");
    if (mode == u"R") return QStringLiteral("列数");
    return QStringLiteral("字数");
}

// A command of the window or the main window: ignored while another user
// operation runs; a fault is reported with the step's name and releases
// the busy flag.
template <class F>
void userOp(Core& in, const char* proc, F&& body) {
    // When the operation is refused the body does not run and nothing is refreshed. Bodies must
    // therefore not call another command that goes through userOp and expect it to run.
    if (!beginUserOp(in)) return;
    try {
        body();
    } catch (const std::bad_alloc&) {
        // step sets stepRunning and clears it at its own exits, which an exception skips. Left on,
        // it would turn every later step into a no-op.
        S(in).stepRunning = false;
        in.fault(7, QString::fromLatin1(proc));
    }
    endUserOp(in);
    refresh(in);
}

// "open": the window shown with the word at the caret as its find text.
void open(Core& in) {
    SearchState& s = S(in);
    const QString box = in.h.tfxText();
    // Start and length are offsets in the text box, not in TFXAll, which is why the word is cut
    // from the box's own text.
    const auto [selStart, selLen] = in.h.tfxSelection();
    const QString word = wordAt(box, in.h.caret(), selLen > 0 ? box.mid(selStart, selLen) : QString());
    // An empty word keeps the last find text rather than losing it.
    if (!word.isEmpty()) {
        s.findText = word;
        addHistory(s.findList, word, true);
    }
    s.visible = true;
    s.loaded = true;
    in.w.tx.lastTool = ToolWindow::Search;
    s.FSrchEnbl = true;
    s.focus = SearchState::Focus::Find;
    // Drops a pending jump to a character or line number, so the next step searches for text.
    s.CrPtSrTr = 0;
    s.FndON = true;
    s.FndCnt = 0;
    in.clearLbl(Lbl4);
    showAreaLabels(in);
}

// The area of the count and replace-all: its text, first and last
// character (1-based, last may be below first when the area is empty).
struct Area {
    QString text;
    // The defaults form an empty area, 1 to 0.
    int first = 1, last = 0;
};

Area area(const Core& in) {
    const SearchState& s = in.w.sr;
    const int L = total(in);
    // The base position may lie beyond a text that has since become shorter. With 100 characters
    // and a base of 120, the rear area becomes first 120, last 100, which countArea reads as
    // empty.
    const int R = std::max(1, s.ChNCrPt);
    Area a;
    if (s.ChNZPM == -1) {
        a.text = QStringLiteral("前領域 ( 1～") + num(R) + QStringLiteral(" )");
        a.last = std::min(R, L);
    } else if (s.ChNZPM == 1) {
        // A rear limit in front of the base is raised to the base. With a base of 40, a limit of
        // 90 gives 40 to 90, and a limit of 30 gives 40 to 40.
        const int T = std::max(rearLimit(in), R);
        a.text = QStringLiteral("後領域 ( ") + num(R) + QStringLiteral("～") + num(T) + QStringLiteral(" )");
        a.first = R;
        a.last = std::min(T, L);
    } else {
        a.text = QStringLiteral("全領域 ( 1～") + num(L) + QStringLiteral(" )");
        a.last = L;
    }
    return a;
}

// Counts the find text in the area; the message label shows the area,
// then the count.
qsizetype countArea(Core& in) {
    SearchState& s = S(in);
    const Area a = area(in);
    // Kept apart from the message because the count overwrites the message below, and replaceAll
    // still needs the area's text for its own report.
    s.LMssgCptn = a.text;
    setMessage(in, a.text);
    if (s.FndChr.isEmpty()) return 0;
    // The text is cut to the area before counting, so a match that crosses the area's edge is not
    // counted. replaceAll cuts the same way and so changes exactly the matches counted here.
    const qsizetype n = a.last < a.first ? 0 : countIn(QStringView(in.w.TFXAll).mid(a.first - 1, a.last - a.first + 1), s.FndChr, cs(s));
    setMessage(in, s.FndChShw + QStringLiteral("　　") + num(n) + QStringLiteral(" 個"));
    // Only the stored figure is capped; the caller gets the full count.
    s.lastCount = int32_t(std::min<qsizetype>(n, INT32_MAX));
    return n;
}

// Steps repeat quickly over a long text: gather only when the box or the
// whole text changed since the last step gathered (a change of TFXAll
// parts it from the copy kept here).
void gatherForStep(Core& in) {
    SearchState& s = S(in);
    const QString box = in.h.tfxText();
    // An empty kept copy never passes for a gathered one. The box is compared as well because
    // typing changes it without touching TFXAll.
    if (!s.gatheredWhole.isEmpty() && in.w.TFXAll.isSharedWith(s.gatheredWhole) && box == s.gatheredBox)
        return;
    in.wholeTextGather();
    // This assignment shares the string's data instead of copying it, and that sharing is what
    // isSharedWith tests at the next step.
    s.gatheredWhole = in.w.TFXAll;
    s.gatheredBox = box;
}

void hitSearch(Core& in) {
    SearchState& s = S(in);
    // On a bad code entry takeFind has already put the reason into the message, so it is left
    // standing.
    if (!takeFind(in)) return;
    setMessage(in, s.FndChShw);
    if (s.FndChr.isEmpty()) return;
    const QString& all = in.w.TFXAll;
    const QString len = num(s.FndChLn);
    // The second pass is the wrap-around after the totals.
    for (int pass = 0; pass < 2; ++pass) {
        // The first step starts at the base position for the rear area and at 1 otherwise; later
        // steps start one character after the last hit, so overlapping hits are found. In "aaaa"
        // the text "aa" is hit at 1, 2 and 3.
        const int from = s.FndCnt == 0 ? (s.ChNZPM == 1 ? std::max(1, s.ChNCrPt) : 1) : s.lastHit + 1;
        s.FChN = from;
        // After a hit on the last character the start lies just past the end, and after the text
        // has shrunk it can lie further out; the latter counts as not found.
        const qsizetype k = from - 1 <= all.size() ? all.indexOf(s.FndChr, from - 1, cs(s)) : -1;
        const int hit = int(k + 1);
        // The area's limits apply to the hit's first character only. With a base of 40 in the
        // front area, a hit at 40 counts and one at 41 ends the run.
        const bool counts = k >= 0 && !(s.ChNZPM == 1 && hit > rearLimit(in)) &&
                            !(s.ChNZPM == -1 && hit > s.ChNCrPt);
        if (counts) {
            // FndL4Sw is set when a run ends, so the first hit after the wrap-around leaves the
            // totals standing in Lbl4; the hit after that writes the find text there again.
            if (s.FndL4Sw) s.FndL4Sw = false;
            else in.setLbl(Lbl4, len + QStringLiteral("[字] ") + s.FndChShw);
            s.BackFChN = std::max(1, s.lastHit);
            s.lastHit = hit;
            placeCaret(in, hit);
            in.h.markTfx(in.h.caret(), s.FndChLn);
            ++s.FndCnt;
            QString msg = num(hit) + QStringLiteral("    ") + num(s.FndCnt) + QStringLiteral(" 個検索");
            if (hit == s.ChNCrPt) msg += QStringLiteral("    基準位置");
            in.setLbl(Lbl2, msg);
            setMessage(in, msg);
            s.SrchRslt = msg;
            s.NoFnd = false;
            return;
        }
        s.FndL4Sw = true;
        in.setLbl(Lbl4, QChar('[') + len + QStringLiteral("] ") + s.FndChShw);
        in.wholeTextCaretTo(in.wholeTextCaret());
        in.h.markTfx(0, 0);
        // Hits were found earlier in this run, so its totals are shown and the count goes back to
        // 0. The second pass then starts from the area's beginning and ends in a hit or, at the
        // latest, in the "ない" branch.
        if (s.FndCnt > 0) {
            const QString totals = num(s.lastHit) + QStringLiteral("    合計 ") + num(s.FndCnt) +
                                   QStringLiteral(" 個検索   ") + QChar('[') + len + QStringLiteral("] ") +
                                   s.FndChShw;
            in.setLbl(Lbl3, totals);
            in.setLbl(Lbl4, totals);
            setMessage(in, totals);
            in.w.L3Cptn = totals;
            s.FndCnt = 0;
            continue;
        }
        const QString none = s.ChNZPM == 1    ? QStringLiteral("ない   基準位置から最後まで検索")
                             : s.ChNZPM == -1 ? QStringLiteral("ない   最前から基準位置まで検索")
                                              : QStringLiteral("ない   最前から最後まで検索");
        in.setLbl(Lbl2, none);
        setMessage(in, none);
        s.NoFnd = true;
        // When the text not found is the one replaced last, Lbl3 shows the result of that
        // replacement again; otherwise it is emptied.
        in.setLbl(Lbl3, s.FndChr == s.FndTxtCh ? s.RplcRslt : QString());
        return;
    }
}

void step(Core& in) {
    SearchState& s = S(in);
    // A step that arrives while another is under way is dropped, not queued. Every exit below has
    // to clear the flag.
    if (s.stepRunning) return;
    s.stepRunning = true;
    QString t = s.findText;
    if (s.clipboardSearch) {
        // The request holds for one step; the clipboard's text then stays as the find text for the
        // steps that follow.
        s.clipboardSearch = false;
        t = in.h.clipboardText();
        s.findText = t;
    }
    s.CFndTxtBx = t;
    if (!s.SrchLblShwSw) showRow(in);
    // A jump repeats only while the window is hidden: CrPtSrTr 1 goes to character CrPtSrJN, 2 to
    // line CrPtSrGN. With the window open the find text is searched instead.
    const bool jump = !s.visible && (s.CrPtSrTr == 1 || s.CrPtSrTr == 2);
    if (jump) t = num(s.CrPtSrTr == 1 ? s.CrPtSrJN : s.CrPtSrGN);
    if (t.isEmpty()) {
        s.focus = SearchState::Focus::Find;
        // SrchIX tells FndF3_Click that no search took place, so the window stays open for an
        // entry. A search without a hit still leaves it false.
        s.SrchIX = true;
        s.stepRunning = false;
        return;
    }
    if (!jump) addHistory(s.findList, t, true);
    // Must come before the test for an empty text and before hitSearch, as both read TFXAll.
    gatherForStep(in);
    if (in.w.TFXAll.isEmpty()) {
        setMessage(in, QStringLiteral("テキストボックスに文字がない"));
        s.SrchIX = true;
        s.stepRunning = false;
        return;
    }
    if (jump) {
        jumpTo(in, t.toInt(), s.CrPtSrTr == 2);
    } else {
        if (s.replaceShown) addHistory(s.replaceList, s.replaceText, false);
        hitSearch(in);
        showAreaLabels(in);
    }
    in.showCursorPos();
    s.SrchIX = false;
    s.stepRunning = false;
}

void replaceAll(Core& in) {
    SearchState& s = S(in);
    if (!s.replaceShown) return;
    s.CFndTxtBx = s.findText;
    if (!takeFind(in)) return;
    addHistory(s.findList, s.findText, true);
    addHistory(s.replaceList, s.replaceText, false);
    // Gathers unconditionally, because the area's limits and the slices below are offsets into
    // TFXAll and must fit the present text.
    in.wholeTextGather();
    const qsizetype n = countArea(in);
    if (s.FndChr.isEmpty()) return;
    QString all = in.w.TFXAll;
    if (n > 0) {
        // Nothing has changed since countArea, so this yields the same limits the count was taken
        // with.
        const Area a = area(in);
        if (s.ChNZPM == 0) {
            all.replace(s.FndChr, s.replaceText, cs(s));
        } else {
            // Only the area is replaced, and the rest is joined back on. For the rear area 3 to 6
            // that is left(2), the four characters from offset 2, and everything from offset 6.
            // Searching the slice alone keeps matches outside it untouched.
            QString mid = all.mid(a.first - 1, a.last - a.first + 1);
            mid.replace(s.FndChr, s.replaceText, cs(s));
            all = all.left(a.first - 1) + mid + all.mid(a.last);
        }
    }
    // The count is said, 0 too: the text alone would read as success.
    setMessage(in, s.LMssgCptn + QStringLiteral(" 置換え　　") + s.FndChShw + QStringLiteral("　　") +
                       num(n) + QStringLiteral(" 個"));
    in.wholeTextSet(all);
    if (n > 0) in.h.setTfxChanged();
    placeCaret(in, s.ChNCrPt);
    in.showCursorPos();
    // The old hit positions no longer fit the new text, so the jump, the counts and the last hit
    // are all dropped and the next step starts afresh.
    s.CrPtSrTr = 0;
    s.FndCnt = 0;
    s.RplcCnt = 0;
    s.lastHit = 0;
    s.focus = SearchState::Focus::Find;
}

void replaceOne(Core& in) {
    SearchState& s = S(in);
    s.CFndTxtBx = s.findText;
    if (!takeFind(in) || s.FndChr.isEmpty()) return;
    // RplcCnt counts replacements for one pair of texts; changing either text starts it again at
    // 1.
    if (s.FndChr != s.FndTxtCh || s.replaceText != s.RplcTxtCh) {
        s.RplcCnt = 0;
        s.FndTxtCh = s.FndChr;
        s.RplcTxtCh = s.replaceText;
    }
    const QString box = in.h.tfxText();
    auto [start, len] = in.h.tfxSelection();
    // Without a selection, as many characters as the find text has are taken from the caret on,
    // fewer at the end of the box. The comparison below then refuses a piece that is too short.
    if (len <= 0) {
        start = std::clamp(in.h.caret(), 0, int(box.size()));
        len = std::min<int>(s.FndChLn, int(box.size()) - start);
    }
    const QString candidate = box.mid(start, len);
    // Compared under the same case rule as the search, so a hit in the other case can be replaced
    // while StrCmpSw is 1.
    if (QString::compare(candidate, s.FndChr, cs(s)) != 0) {
        setMessage(in, QStringLiteral("カーソル位置が ") + s.FndChShw + QStringLiteral(" でない"));
        return;
    }
    // The whole-text caret less the box caret is where the box begins in the whole text. With
    // carets 1020 and 20 and the selection starting at 20, the hit is number 1021. It has to be
    // read before the replacement moves the carets.
    const int hitNo = in.wholeTextCaret() - in.h.caret() + start + 1;
    in.h.markTfx(0, 0);
    in.h.replaceTfxRange(start, len, s.replaceText);
    ++s.RplcCnt;
    const QString msg = num(hitNo) + QStringLiteral("    ") + num(s.RplcCnt) + QStringLiteral(" 個置換え  ") +
                        s.FndChShw;
    in.setLbl(Lbl3, msg);
    s.RplcRslt = msg;
    in.w.L3Cptn = msg;
    // The replacement went into the box alone; this brings TFXAll in line before the position is
    // shown.
    in.wholeTextGather();
    in.showCursorPos();
}

QStringList& list(SearchState& s, bool replaceCombo) { return replaceCombo ? s.replaceList : s.findList; }
QString& text(SearchState& s, bool replaceCombo) { return replaceCombo ? s.replaceText : s.findText; }

} // namespace

// ---------------------------------------------------------------- pure parts

QString wordAt(const QString& text, int caret, const QString& selection) {
    // A selection is taken whole, without the limit of 100 characters or the delimiter test.
    // Otherwise, with the caret at the start, "abc123" gives "abc", "123" gives "1", and " abc"
    // gives nothing.
    if (!selection.isEmpty()) return selection;
    caret = std::clamp(caret, 0, int(text.size()));
    const QString t = text.mid(caret, 100);
    if (t.isEmpty()) return QString();
    if (isDelimiter(t[0].unicode())) return isOwnWord(t[0].unicode()) ? t.left(1) : QString();
    qsizetype k = 1;
    while (k < t.size() && !isDelimiter(t[k].unicode())) ++k;
    // The cut at 100 characters can fall between the halves of a surrogate pair; the lone first
    // half is dropped.
    if (t[k - 1].isHighSurrogate()) --k;   // never half a character
    return t.left(k);
}

QString render(const QString& f) {
    // A text that is nothing but one of these gets its full name; inside a longer text the short
    // marks below are used, so "a", tab, "b" shows as "a[Tb]b".
    if (f == u" ") return QStringLiteral("Sp(空白)");
    if (f == u"\u3000") return QStringLiteral("SJ(空白日本字)");
    if (f == u"\n") return QStringLiteral("LF(改行コード)");
    if (f == u"\r") return QStringLiteral("CR(復帰コード)");
    if (f == u"\r\n") return QStringLiteral("CRLF(改行)");
    QString r;
    r.reserve(f.size());
    for (QChar c : f) {
        switch (c.unicode()) {
        case u' ': r += QStringLiteral("[Sp]"); break;
        case u'\u3000': r += QStringLiteral("[SJ]"); break;
        case u'&': r += QStringLiteral("[＆]"); break;
        case u'\r': r += QStringLiteral("[CR]"); break;
        case u'\n': r += QStringLiteral("[LF]"); break;
        case u'\t': r += QStringLiteral("[Tb]"); break;
        default: r += c; break;
        }
    }
    return r;
}

Code decodeCode(const QString& entry) {
    Code c;
    QString d = entry.trimmed();
    // An empty entry is no error: it yields an empty text, which the callers treat as nothing to
    // find.
    if (d.isEmpty()) {
        c.ok = true;
        return c;
    }
    if (!std::all_of(d.begin(), d.end(), isHex)) {
        c.why = QStringLiteral("コード検索は16進数 (0～9, A～F) で入力");
        return c;
    }
    // Brings the entry to 4 or 8 digits: short ones are filled with zeros on the right, 5 to 7
    // digits keep the first 4, longer ones the first 8. "304" becomes "3040" and "30421" becomes
    // "3042".
    if (d.size() < 4) d = d.leftJustified(4, QChar('0'));
    else if (d.size() < 8) d = d.left(4);
    else d = d.left(8);
    d = d.toUpper();
    c.digits = d;
    const char16_t c1 = char16_t(d.left(4).toUInt(nullptr, 16));
    const char16_t c2 = d.size() == 8 ? char16_t(d.mid(4).toUInt(nullptr, 16)) : 0;
    // A second code of 0 is dropped from the text, though both numbers still appear in the
    // rendering. "000D000A" gives CR and LF and is shown with the codes 13 and 10.
    if (d.size() == 8 && c2 != 0) c.text = QString(QChar(c1)) + QChar(c2);
    else if (c1 != 0) c.text = QString(QChar(c1));
    // A surrogate counts only as the two halves of one character.
    const bool pair = c.text.size() == 2 && c.text[0].isHighSurrogate() && c.text[1].isLowSurrogate();
    // "D83DDE00" passes as a high half followed by a low half, while "D83D" alone or the halves in
    // reverse order are refused.
    if (!pair && std::any_of(c.text.begin(), c.text.end(), [](QChar q) { return q.isSurrogate(); })) {
        c.why = QStringLiteral("D800～DFFF は単独では文字にならない ( サロゲート )");
        c.text.clear();
        return c;
    }
    QString codes = num(c1);
    if (d.size() == 8) codes += QChar(' ') + num(c2);
    c.shown = QStringLiteral("  ") + d + QStringLiteral("  (") + codes + QStringLiteral(")  ") + render(c.text);
    c.ok = true;
    return c;
}

void addHistory(QStringList& list, QString text, bool cutLong) {
    if (text.isEmpty()) return;
    // Texts of up to 126 characters are kept whole; from 127 on they are cut to 125, or to 124
    // when the cut would leave half a surrogate pair.
    if (cutLong && text.size() >= 127) {
        text.truncate(125);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    // Only the ten newest entries are checked for a duplicate. An older equal entry stays where it
    // is and the text is added again at the front, so the list can hold a text twice.
    const qsizetype head = std::min<qsizetype>(10, list.size());
    for (qsizetype i = 0; i < head; ++i)
        if (list[i] == text) return;
    list.prepend(text);
    while (list.size() > 150) list.removeLast();
}

qsizetype countIn(QStringView text, const QString& find, Qt::CaseSensitivity sens) {
    // An empty find text would match at the same place for ever, as the loop moves on by its
    // length.
    if (find.isEmpty()) return 0;
    qsizetype n = 0;
    // Goes on after the end of each match, so matches do not overlap: "aa" occurs twice in "aaaa".
    // QString::replace works the same way, which keeps the reported count equal to the
    // replacements made.
    for (qsizetype k = text.indexOf(find, 0, sens); k >= 0; k = text.indexOf(find, k + find.size(), sens))
        ++n;
    return n;
}

QString areaWord(int a) {
    return a == -1 ? QStringLiteral("前領域") : a == 1 ? QStringLiteral("後領域") : QStringLiteral("全領域");
}

QString caseWord(int strCmpSw) { return strCmpSw == 1 ? QStringLiteral("同字") : QStringLiteral("別字"); }

// ---------------------------------------------------------------- state helpers

int rearLimit(const Core& in) {
    const SearchState& s = in.w.sr;
    // Without a limit set by the user this follows the present length, so SrRrArLmtChN matters
    // only while the switch is on.
    return s.SrRrArLmtSw ? s.SrRrArLmtChN : total(in);
}

void followLength(Core& in) {
    SearchState& s = S(in);
    // A limit the user set must not move when the text's length changes.
    if (s.SrRrArLmtSw) return;
    s.SrRrArLmtChN = total(in);
    if (s.SrchLblShwSw) in.setLbl(LSrRrArLmt, num(s.SrRrArLmtChN));
}

void resetRepeat(Core& in) {
    SearchState& s = S(in);
    s.SrchF3 = false;
    s.FndCnt = 0;
    s.lastHit = 0;
    // Also releases a step flag left standing, so that the next step can run.
    s.stepRunning = false;
}

int caretNumber(const Core& in) {
    // A caret behind the last of 100 characters gives 100, not 101, and an empty text gives 1, so
    // the result can serve as base position or rear limit.
    return std::clamp(in.wholeTextCaret() + 1, 1, std::max(1, total(in)));
}

void placeCaret(Core& in, int pos) {
    const int L = total(in);
    // With no text there is no valid position, and the caret stays as it is.
    if (L == 0) return;
    in.h.setPointer(Pointer::Hourglass);
    in.wholeTextCaretTo(std::clamp(pos, 1, L) - 1);
    in.h.setPointer(Pointer::Default);
}

void jumpTo(Core& in, int n, bool byLine) {
    SearchState& s = S(in);
    const QString& t = in.w.TFXAll;
    const int L = int(t.size());
    // The text's length is the upper bound for line numbers too. When the text has fewer lines
    // than n, the loop runs to the end and the caret lands there.
    n = std::clamp(n, 1, std::max(1, L));
    int pos = n - 1;
    if (byLine) {
        int line = 1, i = 0;
        while (line < n && i < L) {
            if (t[i] == QChar('\r')) {
                ++line;
                if (i + 1 < L && t[i + 1] == QChar('\n')) ++i;
            }
            ++i;
        }
        pos = i;
        s.CrPtSrGN = n;
    } else {
        s.CrPtSrJN = n;
    }
    in.wholeTextCaretTo(pos);
    in.setLbl(Lbl3, (byLine ? QStringLiteral("[行数]  ") : QStringLiteral("[字数]  ")) + num(n));
}

// ---------------------------------------------------------------- main window

void FndMain_Click(Core& in) {
    userOp(in, "FndMain_Click", [&] { setSearchMode(in); });
}

void RplcMain_Click(Core& in) {
    // Tested ahead of userOp so that refuseWhileRunning is not asked while another operation is
    // busy.
    if (in.w.BusySw) return;
    if (refuseWhileRunning(in, false)) return;
    userOp(in, "RplcMain_Click", [&] { setReplaceMode(in); });
}

void FndF3_Click(Core& in) {
    SearchState& s = S(in);
    // FSrchEnbl is on from the first open until unload, so F3 also works with the window hidden,
    // but not before it has been opened.
    if (!s.FSrchEnbl) return;
    userOp(in, "FndChPg", [&] {
        s.SrchF3 = true;
        step(in);
        s.SrchF3 = false;
        // A search that took place, with or without a hit, hands the focus back to the text; a
        // step that could not search keeps the window as it was.
        if (!s.SrchIX) {
            s.visible = false;
            s.focus = SearchState::Focus::Tfx;
        }
    });
}

void RplcF4_Click(Core& in) {
    // Depends on RplcON alone, so it also works after toggleReplace switched replacing on from the
    // status row, with the window still in search mode.
    if (S(in).RplcON != 1 || in.w.BusySw) return;
    if (refuseWhileRunning(in, false)) return;
    userOp(in, "RplcTr", [&] { replaceOne(in); });
}

bool labelClick(Core& in, LabelId id, bool right) {
    SearchState& s = S(in);
    const bool rowLabel = (id >= Lbl5 && id <= Lbl9) || id == LCrMv || id == LSrRrArLmt;
    if (!rowLabel) return false;
    // The first click on a hidden row only brings it back; it changes no setting, even on a label
    // that otherwise belongs to the editor.
    if (!s.SrchLblShwSw) {
        showRow(in);
        return true;
    }
    switch (id) {
    case Lbl6:
        if (right) {
            // The right button puts the base back to 1 and restarts the search; the left one takes
            // the caret as base and leaves a running search its count.
            resetCounters(s);
            s.ChNCrPt = 1;
        } else {
            s.ChNCrPt = caretNumber(in);
        }
        in.setLbl(Lbl6, num(s.ChNCrPt));
        break;
    case Lbl7: if (!right) cycleArea(in); break;
    case Lbl8: if (!right) toggleCase(in); break;
    case Lbl9: if (!right) toggleReplace(in); break;
    case LSrRrArLmt:
        if (right) {
            resetCounters(s);
            // The switch has to go off before followLength, which does nothing while a user's
            // limit holds, and the gather before it supplies the present length.
            s.SrRrArLmtSw = false;
            in.wholeTextGather();
            followLength(in);
        } else {
            s.SrRrArLmtChN = caretNumber(in);
            s.SrRrArLmtSw = true;
        }
        in.setLbl(LSrRrArLmt, num(rearLimit(in)));
        break;
    default: return false;   // Lbl5 and LCrMv belong to the editor
    }
    refresh(in);
    return true;
}

void showRow(Core& in) {
    SearchState& s = S(in);
    s.SrchLblShwSw = true;
    // cancel parks an active replace mode as 2 while the row is hidden; it becomes active again
    // here, before showLbl9 reads it.
    if (s.RplcON == 2) s.RplcON = 1;
    showAreaLabels(in);
    showLbl9(in);
    in.setLbl(LCrMv, crsMvWord(in.w.set.CrsMv));
    in.setLbl(Lbl5, in.w.tx.InsrtKy ? QStringLiteral("上書") : QString());
}

void hideRow(Core& in) {
    // Empties the labels but leaves the settings behind them alone, so showRow can write them
    // again from the state.
    for (LabelId id : {Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, LCrMv, LSrRrArLmt}) in.clearLbl(id);
    S(in).SrchLblShwSw = false;
}

void textShown(Core& in, bool hide, bool resetCounts) {
    if (hide) hideRow(in);
    if (resetCounts) resetCounters(S(in));
}

void mainActivated(Core& in) {
    // Only while the window stands open behind: after F3 closed it, Lbl2
    // keeps the hit.
    if (S(in).loaded && S(in).visible)
        in.setLbl(Lbl2, QStringLiteral("検索ウィンドウ  ⇒  F2  or  Shift + F2"));
}

// ---------------------------------------------------------------- the window

void setSearchMode(Core& in) {
    SearchState& s = S(in);
    s.replaceShown = false;
    s.caption = QStringLiteral("検索");
    s.RplcON = 0;
    in.setLbl(Lbl2, QStringLiteral("F3 ⇒ 検索 ( 計算ウィンドウ )"));
    if (!s.SrchLblShwSw) showRow(in);
    else showLbl9(in);
    // A window already open keeps its find text; only a newly shown one takes the word at the
    // caret. The callers do the refresh.
    if (!s.visible) open(in);
    s.focus = SearchState::Focus::Find;
}

void setReplaceMode(Core& in) {
    SearchState& s = S(in);
    s.replaceShown = true;
    s.caption = QStringLiteral("置換え");
    s.RplcON = 1;
    in.setLbl(Lbl2, QStringLiteral("置換えモード ⇒ Ctrl + R"));
    if (!s.SrchLblShwSw) showRow(in);
    else showLbl9(in);
    if (!s.visible) open(in);
    s.focus = SearchState::Focus::Find;
}

void FndChPg(Core& in) { userOp(in, "FndChPg", [&] { step(in); }); }

void RplcTr(Core& in) {
    if (!S(in).replaceShown) return;
    userOp(in, "RplcTr", [&] { replaceOne(in); });
}

void countAll(Core& in) {
    userOp(in, "FSrch_KeyDown", [&] {
        SearchState& s = S(in);
        // Clears the old message first. With an empty find text the message then ends up showing
        // the area without a count.
        setMessage(in, QString());
        s.FndCnt = 0;
        s.RplcCnt = 0;
        s.lastHit = 0;
        s.CFndTxtBx = s.findText;
        if (!takeFind(in)) return;
        in.wholeTextGather();
        countArea(in);
    });
}

void RplcAllTr(Core& in) { userOp(in, "RplcAllTr", [&] { replaceAll(in); }); }

void replaceLineEnds(Core& in, bool atEnd) {
    SearchState& s = S(in);
    if (!s.replaceShown) return;
    userOp(in, "RplcAllTr", [&] {
        if (atEnd) {
            // Puts the replacement in front of each CR, so with "X" the text "ab\r\ncd" becomes
            // "abX\r\ncd". The other branch puts it after each LF and gives "ab\r\nXcd". Both
            // boxes keep the changed texts.
            s.findText = QStringLiteral("\r");
            s.replaceText += QChar('\r');
        } else {
            s.findText = QStringLiteral("\n");
            s.replaceText.prepend(QChar('\n'));
        }
        replaceAll(in);
    });
}

void cancel(Core& in) {
    SearchState& s = S(in);
    hideRow(in);
    // The value 2 remembers that replacing was on; F4 and Lbl9 respond only to 1, so neither is
    // active while the row is hidden.
    if (s.RplcON == 1) s.RplcON = 2;
    setMessage(in, QString());
    for (LabelId id : {Lbl2, Lbl3, Lbl4}) in.clearLbl(id);
    s.visible = false;
    s.focus = SearchState::Focus::Tfx;
    in.h.markTfx(0, 0);
    refresh(in);
}

void unload(Core& in) {
    SearchState& s = S(in);
    if (!s.loaded) return;
    // Has to run while loaded is still set, as a second unload returns early; afterwards F3 stays
    // off until the window is opened again.
    cancel(in);
    s.loaded = false;
    s.FSrchEnbl = false;
}

void activate(Core& in) {
    SearchState& s = S(in);
    if (in.h.minimized()) {
        s.visible = false;
        refresh(in);
        return;
    }
    try {
        // The text may have been edited while the window was in the background, and the rear limit
        // in the labels is taken from its length.
        in.wholeTextGather();
        if (s.CrPtSrTr == 0) showAreaLabels(in);
    } catch (const std::bad_alloc&) {
        // Runs outside userOp and so handles lack of memory itself: the window is closed first,
        // then the fault reported.
        cancel(in);
        in.fault(7, QStringLiteral("FSrch_Activate"));
    }
}

void hideToText(Core& in) {
    SearchState& s = S(in);
    s.visible = false;
    s.focus = SearchState::Focus::Tfx;
    refresh(in);
}

void clipboardSearch(Core& in) {
    SearchState& s = S(in);
    userOp(in, "FndChPg", [&] {
        // step picks up this flag and reads the clipboard. Unlike after F3, the window is hidden
        // afterwards even when the clipboard held no text.
        s.clipboardSearch = true;
        step(in);
        s.visible = false;
        s.focus = SearchState::Focus::Tfx;
    });
}

void setArea(Core& in, int a) {
    SearchState& s = S(in);
    // Reduced to the sign, since the searches compare with exactly -1 and 1.
    s.ChNZPM = int16_t(a < 0 ? -1 : a > 0 ? 1 : 0);
    s.FndCnt = 0;
    s.lastHit = 0;
    s.L7Cptn = areaWord(s.ChNZPM);
    if (s.SrchLblShwSw) in.setLbl(Lbl7, s.L7Cptn);
    refresh(in);
}

void setCase(Core& in, int strCmpSw) {
    SearchState& s = S(in);
    // The count and the last hit stay, so a running search goes on from its last hit under the new
    // case rule.
    s.StrCmpSw = int16_t(strCmpSw ? 1 : 0);
    s.FndChSw = s.StrCmpSw ? 8 : 12;
    s.L8Cptn = caseWord(s.StrCmpSw);
    if (s.SrchLblShwSw) in.setLbl(Lbl8, s.L8Cptn);
    refresh(in);
}

void toggleCase(Core& in) { setCase(in, S(in).StrCmpSw ? 0 : 1); }

void cycleArea(Core& in) {
    const int a = S(in).ChNZPM;
    // The order is whole text, front area, rear area, and back to the whole text.
    setArea(in, a == 0 ? -1 : a == -1 ? 1 : 0);
}

void toggleReplace(Core& in) {
    SearchState& s = S(in);
    // A parked 2 counts as off and becomes 1. replaceShown is not touched, so the window's own
    // mode stays the same.
    s.RplcON = s.RplcON == 1 ? 0 : 1;
    showLbl9(in);
    refresh(in);
}

void switchMode(Core& in) {
    if (S(in).replaceShown) setSearchMode(in);
    else if (!refuseWhileRunning(in, false)) setReplaceMode(in);
    refresh(in);
}

void toggleCodeSearch(Core& in) {
    SearchState& s = S(in);
    // The find text is kept but read differently from here on: with 2, takeFind passes it to
    // decodeCode as hexadecimal digits.
    s.SrchSw = s.SrchSw == 2 ? 1 : 2;
    s.findLabel = s.SrchSw == 2 ? QStringLiteral("コード検索") : QStringLiteral("検索 (&1)");
    s.FndCnt = 0;
    s.lastHit = 0;
    refresh(in);
}

void findKey(Core& in, char letter) {
    SearchState& s = S(in);
    QString& f = s.findText;
    QString msg;
    switch (letter) {
    // C, L, R and T append to the find text and F puts the line end in front, while K, V and W
    // discard what was there. An unknown letter leaves text, count and message alone.
    case 'C': f += QChar('\r'); msg = QStringLiteral("復帰コード(CR) を追加"); break;
    case 'L': f += QChar('\n'); msg = QStringLiteral("改行コード(LF) を追加"); break;
    case 'R': f += QStringLiteral("\r\n"); msg = QStringLiteral("改行(CR+LF) を追加"); break;
    case 'F': f.prepend(QStringLiteral("\r\n")); msg = QStringLiteral("改行(CR+LF)＋文字列"); break;
    case 'K': f = QStringLiteral("\r\n"); msg = QStringLiteral("改行(CR+LF)"); break;
    case 'T': f += QChar('\t'); msg = QStringLiteral("タブ(Tb) を追加"); break;
    case 'V': f = QStringLiteral("\r\r"); msg = QStringLiteral("CR＋CR"); break;
    case 'W': f = QStringLiteral("\n\n"); msg = QStringLiteral("LF＋LF"); break;
    default: return;
    }
    s.FndCnt = 0;
    s.lastHit = 0;
    setMessage(in, msg);
    refresh(in);
}

void swapTexts(Core& in) {
    SearchState& s = S(in);
    if (!s.replaceShown) return;
    std::swap(s.findText, s.replaceText);
    s.FndCnt = 0;
    s.lastHit = 0;
    refresh(in);
}

void comboEnter(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    bool& dropped = replaceCombo ? s.CmbRDrpDwn : s.CmbFDrpDwn;
    // Enter with the list open just closes the list; it takes a second Enter to store the text and
    // move on.
    if (dropped) {
        dropped = false;
        return;
    }
    // Long find texts are shortened in the history, replacement texts are stored whole.
    addHistory(list(s, replaceCombo), text(s, replaceCombo), !replaceCombo);
    if (replaceCombo) s.focus = SearchState::Focus::Find;
    else if (s.replaceShown) s.focus = SearchState::Focus::Replace;
    else {
        // In search mode Enter starts the search at once, and its userOp does the refresh.
        FndChPg(in);
        return;
    }
    refresh(in);
}

void comboEmpty(Core& in, bool replaceCombo) { comboEdited(in, replaceCombo, QString()); refresh(in); }

void comboRemove(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    const QString t = text(s, replaceCombo);
    // Removes every equal entry, since addHistory can leave an older copy further down; the box
    // keeps its text.
    list(s, replaceCombo).removeAll(t);
    setMessage(in, t + QStringLiteral(" を リストから削除"));
    refresh(in);
}

void comboAddClipboard(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    QStringList& l = list(s, replaceCombo);
    QString clip = in.h.clipboardText();
    // Reduces all line ends to LF so that one split is enough. The lines go to the end of the list
    // without a duplicate check, empty ones are skipped, and adding stops at 150 entries: "a", an
    // empty line and "b" add 2.
    clip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    clip.replace(QChar('\r'), QChar('\n'));
    int added = 0;
    for (const QString& line : clip.split(QChar('\n'))) {
        if (l.size() >= 150) break;
        if (line.isEmpty()) continue;
        l.append(line);
        ++added;
    }
    setMessage(in, num(added) + QStringLiteral("項目を記録    ( 項目数≦150 )"));
    refresh(in);
}

void comboCopy(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    QString t;
    // One entry per line. An entry that itself contains a line end comes back as several when the
    // list is read in again with comboAddClipboard.
    for (const QString& e : list(s, replaceCombo)) t += e + QStringLiteral("\r\n");
    in.h.setClipboardText(t);
    setMessage(in, replaceCombo ? QStringLiteral("置換えリストをクリップボードにコピー")
                                : QStringLiteral("検索リストをクリップボードにコピー"));
    refresh(in);
}

void comboClearList(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    list(s, replaceCombo).clear();
    setMessage(in, replaceCombo ? QStringLiteral("置換えリストを削除") : QStringLiteral("検索リストを削除"));
    refresh(in);
}

void comboEdited(Core& in, bool replaceCombo, const QString& t) {
    SearchState& s = S(in);
    text(s, replaceCombo) = t;
    setMessage(in, QString());
    // A new find text starts the search from the beginning; editing the replacement leaves a
    // running search where it is.
    if (!replaceCombo) {
        s.FndCnt = 0;
        s.lastHit = 0;
    }
}

void comboDropDown(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    (replaceCombo ? s.CmbRDrpDwn : s.CmbFDrpDwn) = true;
    if (!replaceCombo) {
        s.FndCnt = 0;
        s.lastHit = 0;
    }
}

void comboDropDownToggle(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    bool& d = replaceCombo ? s.CmbRDrpDwn : s.CmbFDrpDwn;
    d = !d;
}

void comboFocus(Core& in, bool replaceCombo) {
    SearchState& s = S(in);
    (replaceCombo ? s.CmbRDrpDwn : s.CmbFDrpDwn) = false;
    if (replaceCombo) s.LMsg2 = QStringLiteral(" Enter ⇒ 検索Box⇔置換Box");
}

void findUpDown(Core& in) {
    S(in).FndCnt = 0;
    S(in).lastHit = 0;
}

void messageClick(Core& in) {
    const QString& m = S(in).message;
    in.h.messageBox(m.isEmpty() ? QStringLiteral("メッセージ欄 (検索)") : m);
}

void refresh(Core& in) {
    // Without a window object nothing needs telling; the state is complete in SearchState either
    // way.
    if (SearchWindow* sw = in.h.searchWindow()) sw->stateChanged();
}

} // namespace morva::search
