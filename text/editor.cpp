/*
 * Moves the caret through the text box by character, line or byte column, remembers ten caret
 * places for each of these modes, and reshapes, lists and compares texts. Most functions work on
 * the whole text in TFXAll: the commands call pages::gather before reading it and hand a new text
 * back through pages::setWhole. toChar, toLine and toColumn do not gather, so their callers must.
 * For typed commands, openEntry stores a mode name in TInputSw and shows the input box, and
 * registerEntryModes ties the same names to the handlers. A comparison keeps its position in
 * TextState, so that it can stop at a difference and be continued.
 */
#include "text/editor.h"
#include "base/core.h"
#include "base/cp932.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "base/window_layout.h"
#include "base/workbench.h"
#include "text/pages.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace morva::editor {

namespace {

// The limits come before the cast, because converting a double beyond the range of int is
// undefined in C++.
int clampToInt(double v) { return int(std::clamp(v, -2147483647.0, 2147483647.0)); }

// The number an entry begins with, as an absolute value.
double entryNumber(const QString& text) { return std::fabs(valOf(text.trimmed())); }

void lbl2(Core& in, const QString& t) { in.setLbl(Lbl2, t); }

} // namespace

// ---------------------------------------------------------------- caret

void toChar(Core& in, double pos) {
    const QString& text = in.w.TFXAll;
    // Positions count from 1, and size + 1 is the place after the last character. NaN is taken as
    // 1; anything outside is drawn to the nearer end.
    const double c = std::isnan(pos) ? 1 : std::clamp(std::nearbyint(pos), 1.0, double(text.size()) + 1);
    // For "ab", CR, LF, "c", position 4 is index 3, the LF after a CR, so the caret steps back to
    // index 2, before the CR.
    int p = int(c) - 1;
    // Never between the CR and the LF of a line end.
    if (p > 0 && p < text.size() && text[p] == QChar('\n') && text[p - 1] == QChar('\r')) --p;
    pages::moveCaret(in, p);
}

void toLine(Core& in, double line) {
    const QString& text = in.w.TFXAll;
    const double l = std::isnan(line) ? 1 : std::max(1.0, std::nearbyint(line));
    qsizetype pos = 0;
    for (double i = 1; i < l; ++i) {
        const qsizetype e = text.indexOf(QStringLiteral("\r\n"), pos);
        if (e < 0) break;
        pos = e + 2;
    }
    pages::moveCaret(in, int(pos));
}

// The column counts CP932 bytes within the caret's present line, not characters, so a double-byte
// character takes two columns. A column beyond the line puts the caret at the line's end.
void toColumn(Core& in, double col) {
    const QString& text = in.w.TFXAll;
    const int caret = std::clamp(pages::wholeCaret(in), 0, int(text.size()));
    // Caret 0 is handled apart because lastIndexOf takes a negative start as counted from the end
    // and would search the whole text.
    const qsizetype cr = caret > 0 ? text.lastIndexOf(QStringLiteral("\r\n"), caret - 1) : -1;
    const qsizetype start = cr < 0 ? 0 : cr + 2;
    qsizetype end = text.indexOf(QChar('\r'), start);
    if (end < 0) end = text.size();
    const int want = std::isnan(col) ? 1 : int(std::clamp(std::nearbyint(col), 1.0, 2147483647.0));
    // Characters are taken while their bytes stay before the column.
    qsizetype p = start;
    int bytes = 0;
    while (p < end) {
        // A surrogate pair is taken as one character, so the caret cannot land between its halves.
        const int len = text[p].isHighSurrogate() && p + 1 < end ? 2 : 1;
        const int b = int(cp932::encode(text.mid(p, len)).bytes.size());
        // With "あb", column 3 passes the two bytes of "あ" and stops before "b". Column 2 lies
        // inside "あ", so the caret stays before it.
        if (bytes + b >= want) break;
        bytes += b;
        p += len;
    }
    pages::moveCaret(in, int(p));
}

// ---------------------------------------------------------------- memories

QString modeWord(const QString& mode) {
    // A mode other than G or R counts as characters; table, recordMemory and moveToMemory fall
    // back the same way.
    if (mode == u"G") return QStringLiteral("行数");
    if (mode == u"R") return QStringLiteral("列数");
    return QStringLiteral("字数");
}

void cycleMode(Core& in) {
    QString& m = in.w.set.CrsMv;
    // The order is J, G, R and back to J; an unknown setting also becomes J.
    m = m == u"J" ? QStringLiteral("G") : m == u"G" ? QStringLiteral("R") : QStringLiteral("J");
    in.setLbl(LCrMv, modeWord(m));
    const QString base = m == u"R" ? QStringLiteral("(行の最前を基準)") : QStringLiteral("(テキストの最前を基準)");
    lbl2(in, modeWord(m) + base);
}

namespace {

struct CaretPlace {
    int charPos, line, column;   // 1-based
};

CaretPlace caretPlace(Core& in) {
    const QString& text = in.w.TFXAll;
    const int caret = std::clamp(pages::wholeCaret(in), 0, int(text.size()));
    int line = 1;
    qsizetype lineStart = 0;
    // A line end counts only when its CR lies before the caret, so a caret standing at the CR
    // still belongs to the line it ends.
    for (qsizetype e = text.indexOf(QStringLiteral("\r\n")); e >= 0 && e < caret;
         e = text.indexOf(QStringLiteral("\r\n"), e + 2)) {
        ++line;
        lineStart = e + 2;
    }
    const int col = int(cp932::encode(text.mid(lineStart, caret - lineStart)).bytes.size()) + 1;
    return {caret + 1, line, col};
}

// Returns a reference into the settings, since recordMemory writes through it. Each mode has its
// own ten places, so M3 in line mode and M3 in character mode are independent.
std::array<int32_t, 10>& table(Settings& s) {
    return s.CrsMv == u"G" ? s.CrsG : s.CrsMv == u"R" ? s.CrsR : s.CrsJ;
}

} // namespace

void recordMemory(Core& in, int n) {
    // An invalid number records into M1 here, whereas moveToMemory ignores it.
    if (n < 0 || n > 9) n = 1;
    pages::gather(in);
    const CaretPlace c = caretPlace(in);
    Settings& s = in.w.set;
    const int v = s.CrsMv == u"G" ? c.line : s.CrsMv == u"R" ? c.column : c.charPos;
    table(s)[size_t(n)] = v;
    in.w.tx.CrsrMvIX = n;
    lbl2(in, modeWord(s.CrsMv) + QStringLiteral("  M") + QString::number(n) + QStringLiteral(" = ") +
                 QString::number(v));
}

void moveToMemory(Core& in, int n) {
    if (n < 0 || n > 9) return;
    pages::gather(in);
    Settings& s = in.w.set;
    const int32_t v = table(s)[size_t(n)];
    // In column mode the move stays within the line where the caret is now; the other two modes
    // count from the start of the text.
    if (s.CrsMv == u"G") toLine(in, v);
    else if (s.CrsMv == u"R") toColumn(in, v);
    else toChar(in, v);
    in.w.tx.CrsrMvIX = n;
    // The label shows the stored value, even when the text has become shorter and the caret
    // stopped earlier.
    lbl2(in, modeWord(s.CrsMv) + QStringLiteral("  ") + QString::number(v) + QStringLiteral(" ( M") +
                 QString::number(n) + QStringLiteral(" )"));
}

void toggleOverwrite(Core& in) {
    int& k = in.w.tx.InsrtKy;
    k = k ? 0 : 1;
    in.setLbl(Lbl5, k ? QStringLiteral("上書") : QString());
}

// ---------------------------------------------------------------- texts

QString breakFixed(const QString& text, int n) {
    // Existing line breaks are removed first, so they do not count towards the width: "abc", CR,
    // LF, "defg" with width 5 becomes "abcde", CR, LF, "fg".
    QString flat = text;
    flat.remove(QChar('\n'));
    flat.remove(QChar('\r'));
    // A width below 1 would keep the loop from advancing. One larger than the joined text returns
    // the original with its old breaks.
    if (n < 1 || n > flat.size()) return text;
    QString out;
    out.reserve(flat.size() + flat.size() / n * 2 + 2);
    for (qsizetype i = 0; i < flat.size(); i += n) {
        // The break goes before each piece except the first, so the result does not end with one.
        if (i) out += QStringLiteral("\r\n");
        out += flat.mid(i, n);
    }
    return out;
}

// Columns count from 1, and the caller has to make sure that neither is below 1. The move applies
// to the whole text or not at all: the first line with too few columns returns the original text
// with a failure code. Lines without a comma pass unchanged and are not counted as failures.
ColumnMove moveColumn(const QString& text, int a, int b) {
    ColumnMove r;
    QString out;
    out.reserve(text.size() + 64);
    qsizetype pos = 0;
    while (pos < text.size()) {
        qsizetype end = text.indexOf(QChar('\r'), pos);
        if (end < 0) end = text.size();
        const QString line = text.mid(pos, end - pos);
        // Only an LF directly after the CR is skipped with it. On a last line without a CR, next
        // lies beyond the text and ends the loop.
        qsizetype next = end + 1;
        if (next < text.size() && text[next] == QChar('\n')) ++next;
        if (!line.contains(QChar(','))) {
            out += line;
        } else {
            QStringList fields = (line + QChar(',')).split(QChar(','));
            fields.removeLast();   // what follows the appended ","
            if (fields.size() < a || fields.size() < b) {
                // Code 1 means the source column is missing, 2 the target column; the source is
                // looked at first. The position counts from 1, as toChar expects, and marks the
                // end of the failing line.
                r.failure = fields.size() < a ? 1 : 2;
                r.failPos = end + 1;
                r.text = text;
                return r;
            }
            // The target is the place in the finished line: moving column 1 to 3 in "x,y,z" takes
            // out x, leaves "y,z" and inserts at index 2, giving "y,z,x".
            const QString moved = fields.takeAt(a - 1);
            fields.insert(b - 1, moved);
            out += fields.join(QChar(','));
        }
        // Each line gets a CR LF, including a last line that had none.
        out += QStringLiteral("\r\n");
        pos = next;
    }
    r.text = out;
    return r;
}

QStringList pathList(const QString& folder, const QString& pattern) {
    QString p = pattern.isEmpty() ? QStringLiteral("*") : pattern;
    QStringList patterns{p};
    // "*.*" should also find names without a dot, so the pattern is tried again without its
    // ending, here as "*".
    if (p.endsWith(QStringLiteral(".*"))) patterns << p.left(p.size() - 2);
    std::vector<QRegularExpression> res;
    for (const QString& q : patterns)
        res.emplace_back(QRegularExpression::wildcardToRegularExpression(q, QRegularExpression::UnanchoredWildcardConversion),
                         QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString name = fi.fileName();
        if (name.startsWith(QChar('.'))) continue;
        for (const QRegularExpression& re : res) {
            const QRegularExpressionMatch m = re.match(name);
            // The expressions are unanchored, so this test is what demands that the pattern covers
            // the whole name and not just a part of it.
            if (m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == name.size()) {
                out << name;
                // Leaving at the first match keeps a name that fits both patterns from being
                // listed twice.
                break;
            }
        }
    }
    return out;
}

QString labelMessage(const Workbench& w) {
    const LabelId ids[] = {Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, LCrMv, Lbl12, Lbl11, Lbl10, LPgMssg};
    QString s;
    for (size_t i = 0; i < std::size(ids); ++i) {
        // Empty labels still contribute their separator, so the number of separators does not
        // depend on which labels are filled.
        s += w.lbl[ids[i]];
        if (i + 1 < std::size(ids)) s += QStringLiteral("  ");
    }
    return s;
}

// ---------------------------------------------------------------- comparison

namespace {

const QString kCmp = QStringLiteral("CmprsnTr_Click");

// The next complete line from pos (up to its CR; an LF after it skipped).
bool nextLine(const QString& t, qsizetype& pos, QString& line) {
    const qsizetype cr = t.indexOf(QChar('\r'), pos);
    // Text after the last CR is not returned as a line. CmprsnTr appends an ending to both texts
    // for this reason.
    if (cr < 0) return false;
    line = t.mid(pos, cr - pos);
    pos = cr + 1;
    if (pos < t.size() && t[pos] == QChar('\n')) ++pos;
    return true;
}

QString shownLine(const QString& b) {
    // Lines that would be invisible when printed are replaced by a word: nothing, a single tab, or
    // one to three spaces. Longer runs of spaces are printed as they are.
    if (b.isEmpty()) return QStringLiteral("文字なし");
    if (b == u"\t") return QStringLiteral("タブ");
    if (b.size() <= 3 && b.count(QChar(' ')) == b.size()) return QStringLiteral("空白");
    return b;
}

// Passes over equal lines until a difference or the end of either text. Both positions are already
// behind the differing line when it stops, so the next call simply goes on from there.
void step(Core& in) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    for (;;) {
        QString a, b;
        if (!nextLine(tx.cmpA, tx.cmpPosA, a) || !nextLine(tx.cmpB, tx.cmpPosB, b)) {
            // cmpLine is the number of the next line to compare, so the last one compared is one
            // less: after three equal lines it is 4 and the message says 3.
            const QString n = QString::number(tx.cmpLine - 1);
            if (!tx.cmpShown) w.pic.print(QStringLiteral("比較終了 ") + n + QStringLiteral("行まで同じ"));
            else w.pic.print(QStringLiteral("比較終了 [") + n + QStringLiteral("行]"));
            tx.CmprsnSw = 0;
            return;
        }
        if (a == b) {
            ++tx.cmpLine;
            continue;
        }
        // The caret goes to the differing line in the text box, while the line of the data text
        // box is printed in the picture.
        toLine(in, tx.cmpLine);
        in.clearLbl(Lbl3);
        in.h.hideDataBox();
        // The heading is printed once for each comparison, before its first difference.
        if (!tx.cmpShown) w.pic.print(QStringLiteral("データテキストボックス"));
        tx.cmpShown = true;
        w.pic.print(QString::number(tx.cmpLine) + QStringLiteral("行"));
        w.pic.print(shownLine(b));
        // The value 1 lets CmprsnNext continue; the 0 set at the end makes it start a new
        // comparison.
        tx.CmprsnSw = 1;
        ++tx.cmpLine;
        return;
    }
}

} // namespace

void CmprsnTr(Core& in) {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Workbench& w = in.w;
    TextState& tx = w.tx;
    pages::gather(in);
    const QString b = pages::dataWhole(in);
    tx.CmprsnSw = 0;
    if (w.TFXAll.isEmpty()) {
        // The user operation is closed before the error is raised, here and for the empty data
        // text below.
        endUserOp(in);
        return in.err(QStringLiteral("テキストボックスにデータがない"), kErMsg, kCmp);
    }
    if (b.isEmpty()) {
        endUserOp(in);
        return in.err(QStringLiteral("データテキストボックスにデータがない"), kErMsg, kCmp);
    }
    // The added CR LF completes the last line of each text so that nextLine returns it; the "E"
    // after it has no CR and is never compared. The copies also keep the comparison independent of
    // edits made between two stops.
    tx.cmpA = w.TFXAll + QStringLiteral("\r\nE");
    tx.cmpB = b + QStringLiteral("\r\nE");
    in.PctrBClr();
    tx.cmpLine = 1;
    tx.cmpPosA = tx.cmpPosB = 0;
    tx.cmpShown = false;
    step(in);
    endUserOp(in);
}

void CmprsnNext(Core& in) {
    // Without a stopped comparison this starts one. It comes before the guards because CmprsnTr
    // has its own and would otherwise begin a second operation.
    if (in.w.tx.CmprsnSw != 1) return CmprsnTr(in);
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    step(in);
    endUserOp(in);
}

// ---------------------------------------------------------------- clipboard

void TxBxAllPgClpBRc(Core& in) {
    if (!beginHaltOp(in)) return;
    pages::gather(in);
    if (!in.h.setClipboardText(in.w.TFXAll)) in.fault(5, QStringLiteral("TxBxAllPgClpBRc"));
    else lbl2(in, QStringLiteral("TxBx からクリップボードにコピー"));
    endUserOp(in);
}

void TxBxRcClpBData(Core& in) {
    if (!beginHaltOp(in)) return;
    // The text takes this name in place of the path it had before, since its contents now come
    // from the clipboard.
    in.w.tx.TFXFilePath = QStringLiteral("Clpbrd.TXT");
    pages::setWhole(in, in.h.clipboardText());
    lbl2(in, QStringLiteral("クリップボードから TxBx にコピー"));
    endUserOp(in);
}

// ---------------------------------------------------------------- entries

namespace {

// A blank entry does nothing. entryNumber drops the sign, so "-5" moves to character 5, and 0 is
// raised to 1.
void crMvJ(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, true)) return;
    pages::gather(in);
    toChar(in, std::max(1.0, entryNumber(t)));
}

void crMvG(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, true)) return;
    pages::gather(in);
    toLine(in, std::max(1.0, entryNumber(t)));
}

void crMvP(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, true)) return;
    const double p = std::nearbyint(entryNumber(t));
    // Zero is ignored here rather than raised to 1, and since the number was rounded first, 0.4
    // does nothing either.
    if (p > 0) pages::cutPage(in, clampToInt(p), true);
}

void crlfPt(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, false)) return;
    // A width below one character would never end.
    const double n = std::trunc(entryNumber(t));
    // The number was cut, not rounded, so 0.9 is refused and 80.7 gives 80. The negated form
    // refuses NaN as well.
    if (!(n >= 1)) return lbl2(in, QStringLiteral("1以上の文字数が必要  ⇒  1～X, Enterキー"));
    Workbench& w = in.w;
    pages::gather(in);
    pages::setWhole(in, breakFixed(w.TFXAll, clampToInt(n)));
}

void cvsFldMv(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, false)) return;
    Workbench& w = in.w;
    // Kept before the checks, so that openEntry offers even a refused entry again for correction.
    w.tx.CVSFldMvVS = t;
    const qsizetype comma = t.indexOf(QChar(','));
    if (comma < 0) return lbl2(in, QStringLiteral("「,」がない  元の列順 , 先の列順"));
    QString rest = t.mid(comma + 1).trimmed();
    // The second number ends at the first space or CR, so "1, 3 x" is read as columns 1 and 3.
    const qsizetype stop = rest.indexOf(QRegularExpression(QStringLiteral("[ \\r]")));
    if (stop >= 0) rest = rest.left(stop);
    const double a = std::nearbyint(entryNumber(t.left(comma)));
    const double b = std::nearbyint(entryNumber(rest));
    if (a == 0 || b == 0) return lbl2(in, QStringLiteral("0＜列順位 "));
    if (a == b) return;
    w.tx.CVSFMvSw = 1;
    in.h.setPointer(Pointer::Hourglass);
    pages::gather(in);
    const ColumnMove r = moveColumn(w.TFXAll, clampToInt(a), clampToInt(b));
    in.h.setPointer(Pointer::Default);
    w.tx.CVSFMvSw = 0;
    // The text is still unchanged after a failure, so the position returned by moveColumn is valid
    // for the caret.
    if (r.failure) {
        lbl2(in, (r.failure == 1 ? QStringLiteral("移動元が列数を超えている  ")
                                 : QStringLiteral("移動先が列数を超えている  ")) +
                     QString::number(r.failPos));
        toChar(in, double(r.failPos));
        return;
    }
    pages::setWhole(in, r.text);
    lbl2(in, QStringLiteral("列移動終了"));
}

void fPthLst(Core& in, const QString& t) {
    if (t.trimmed().isEmpty() || refuseWhileRunning(in, false)) return;
    Workbench& w = in.w;
    w.tx.FPthLstVS = t;
    const PathSplit sp = splitPath(t.trimmed());
    // Only the search uses the local form of the folder; the listed lines keep the folder as it
    // was typed.
    const QStringList names = pathList(localPath(sp.folder), sp.name);
    // When nothing matches, the present text and its file name stay.
    if (names.isEmpty()) return;
    QStringList lines;
    for (const QString& n : names) lines << sp.folder + n;
    w.tx.TFXFilePath = QStringLiteral("FilePathList.TXT");
    pages::setWhole(in, lines.join(QStringLiteral("\r\n")));
    lbl2(in, sp.folder + QStringLiteral(" ディレクトリーのリスト"));
}

void crsrPtRc(Core& in, const QString& t) {
    if (t.trimmed().isEmpty()) return;
    // valOf is used directly because the sign matters here: "-3" falls outside 0..9 and records
    // into M1, as "12" does, while "3.7" is cut to M3.
    const double v = valOf(t.trimmed());
    recordMemory(in, v >= 0 && v <= 9 ? int(v) : 1);
}

} // namespace

// The keys have to be the names openEntry accepts and stores in TInputSw; a new entry mode needs
// both places.
void registerEntryModes(Core& in) {
    in.entryModes[QStringLiteral("CrMvJ")] = crMvJ;
    in.entryModes[QStringLiteral("CrMvG")] = crMvG;
    in.entryModes[QStringLiteral("CrMvP")] = crMvP;
    in.entryModes[QStringLiteral("CRLFPt")] = crlfPt;
    in.entryModes[QStringLiteral("CVSFldMv")] = cvsFldMv;
    in.entryModes[QStringLiteral("FPthLst")] = fPthLst;
    in.entryModes[QStringLiteral("CrsrPtRc")] = crsrPtRc;
}

void openEntry(Core& in, const QString& name) {
    Workbench& w = in.w;
    if (!beginHaltOp(in)) return;
    QString text, prompt;
    double width = 585;
    if (name == u"CrMvJ") {
        // The caret counts from 0, the entry from 1 as in toChar, so pressing Enter at once leaves
        // the caret where it is.
        text = QString::number(pages::wholeCaret(in) + 1);
        prompt = QStringLiteral("カーソル移動[字数]  1～X, Enterキー ( OFF ⇒ Escキー )");
    } else if (name == u"CrMvG") {
        // caretPlace reads TFXAll, so the text is gathered before it is called.
        pages::gather(in);
        text = QString::number(caretPlace(in).line);
        prompt = QStringLiteral("カーソル移動[行数]  1～X, Enterキー ( OFF ⇒ Escキー )");
    } else if (name == u"CrMvP") {
        text = QString::number(std::max(w.tx.TFXPage, 1));
        prompt = QStringLiteral("カーソル移動[ページ]  1～") + QString::number(w.tx.TFXPageCnt) +
                 QStringLiteral("  PgUp PgDn Home End, Enterキー");
    } else if (name == u"CRLFPt") {
        text = QStringLiteral("80");
        prompt = QStringLiteral("一定文字数毎に改行  ⇒  1～X, Enterキー");
    } else if (name == u"CVSFldMv") {
        text = w.tx.CVSFldMvVS.isEmpty() ? QStringLiteral("1,2") : w.tx.CVSFldMvVS;
        prompt = QStringLiteral("元の列順 , 先の列順　Enterキー ( OFF ⇒ Escキー )");
    } else if (name == u"FPthLst") {
        text = w.tx.FPthLstVS.isEmpty() ? withSlash(QDir::homePath()) + QStringLiteral("*.*") : w.tx.FPthLstVS;
        prompt = QStringLiteral("ファイルのパス　Enterキー");
        width = -1;   // half the program box
    } else if (name == u"CrsrPtRc") {
        text = QStringLiteral("1");
        prompt = QStringLiteral("カーソル位置記録(M0～9) ( = Alt+0～9 )     字数移動 Ctrl+0～9  モード切替 Alt+C");
    } else {
        // An unknown name closes the operation and leaves the current entry mode and input box
        // alone.
        endUserOp(in);
        return;
    }
    w.tx.TInputSw = name;
    w.ly.TInputW = width;
    // The width is stored in any case but applied at once only when a layout window exists.
    if (LayoutWindow* lw = in.h.layoutWindow()) lw->setInputWidth(width);
    in.h.showInput(text, true, true);
    lbl2(in, prompt);
    endUserOp(in);
}

bool pageEntryKey(Core& in, int stepKind) {
    Workbench& w = in.w;
    // False tells the caller that the key was not used, because the input box is not asking for a
    // page.
    if (w.tx.TInputSw != u"CrMvP") return false;
    const int count = std::max(w.tx.TFXPageCnt, 1);
    // The step starts from the number in the input box, not from the page shown, after limiting it
    // to the existing pages. With "3" typed and 5 pages, stepKind 1 gives 4 and -1 gives 2; 0 goes
    // to the first page and any other value to the last.
    int page = std::clamp(int(std::nearbyint(entryNumber(in.h.inputText()))), 1, count);
    if (stepKind == -1) page = std::max(1, page - 1);
    else if (stepKind == 1) page = std::min(count, page + 1);
    else if (stepKind == 0) page = 1;
    else page = count;
    if (w.tx.TFXPage >= 1) pages::cutPage(in, page, true);
    in.h.showInput(QString::number(page), stepKind == 0 || stepKind == 2, true);
    return true;
}

} // namespace morva::editor
