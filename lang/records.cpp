// The record memory J and the display commands.
#include "lang/interp.h"
#include "base/numtext.h"
#include "lang/records.h"
#include "lang/textarg.h"
#include "base/cp932.h"
#include "text/pages.h"
#include "text/textmem.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace morva {

namespace records {

// The data text is held in two parts, the box and what did not fit into it; their order makes up
// the whole.
QString dataWhole(const Workbench& w) { return w.rc.DtTxBox + w.rc.DtTxRest; }

void setDataWhole(Interp& in, const QString& text) {
    in.w.tx.DtTxAll = text;
    pages::cutData(in);
}

void appendDataLine(Interp& in, const QString& line, bool breakAlways) {
    RecordState& r = in.w.rc;
    // The break goes before the line, not after it, so an empty box gets no leading blank line
    // unless breakAlways asks for one. The break counts towards the size limit tested below.
    const QString add = (breakAlways || !r.DtTxBox.isEmpty() ? QStringLiteral("\r\n") : QString()) + line;
    // Once lines overflowed into the rest text, later lines follow them
    // there, even short ones, so the order of the lines is kept.
    if (!r.DtTxRest.isEmpty() || r.DtTxBox.size() + add.size() > std::clamp(in.w.set.TxtEx, 1000, 30000))
        r.DtTxRest += add;
    else
        r.DtTxBox += add;
    // DtTxAll has to stay equal to the two parts joined, so it is rebuilt before the box is told
    // of the change.
    in.w.tx.DtTxAll = r.DtTxBox + r.DtTxRest;
    in.h.dataBoxChanged();
}

void printText(Interp& in, const QString& text, int columnStep) { in.printColumn(text, columnStep); }

int cp932Length(const QString& text) {
    const cp932::Encoded e = cp932::encode(text);
    // When some character cannot be encoded there are no bytes to count, so the length is added up
    // per character: 2 for a code above FF, otherwise 1.
    if (e.ok) return int(e.bytes.size());
    int n = 0;
    for (QChar c : text) n += cp932::codeOf(c) > 0xFF ? 2 : 1;
    return n;
}

} // namespace records

namespace {


// Reads the state of one J command: its letter, report texts, procedure.
struct JCmd {
    Interp& in;
    QString argPrefix;   // "J" + letter: the argument reports add "_", "__", "___"
    QString rangeMsg;    // message of the range kinds: "J", "JJ", "JU"
    QString proc;

    Workbench& w() { return in.w; }

    // A cell number within 0..hi, rounded; false after the report.
    bool cell(double v, double hi, const QString& kind, int32_t& k) {
        // Rounds halves to even and refuses NaN through the negated test. On failure k keeps its
        // old value, so callers must leave at once.
        const double r = std::nearbyint(v);
        if (!(r >= 0 && r <= hi)) {
            in.err(rangeMsg, kind, proc);
            return false;
        }
        k = int32_t(r);
        return true;
    }

    // One numeric argument: digits, or "N" and the number of an N cell.
    bool arg(int idx, QStringView delims, Interp::LineEnd le, double& v) {
        // Leaves the raw number in v without a range check, because the same reader serves cell
        // numbers, positions and counts; the caller checks with cell() or jCell().
        in.ChrTr(1, 0, delims, le, Interp::EndMode::ED);
        if (w().ErrStop) return false;
        const QString& t = w().rc.ArgText;
        // Relies on ChrTr having left at least one character when ErrStop is clear.
        const QChar c = t[0];
        if (c == u'N') {
            int32_t k = 0;
            // "N12" stands for the content of N cell 12, not for the number 12.
            if (!cell(leadingNumber(QStringView(t).mid(1)), 2050, QStringLiteral("NEr"), k)) return false;
            v = w().NMmry[size_t(k)];
            return true;
        }
        if (c >= u'0' && c <= u'9') {
            v = leadingNumber(t);
            return true;
        }
        // The underscores show which argument failed: the second one of "JR" is reported as
        // "JR__".
        in.err(argPrefix + QString(idx, QChar(u'_')), kErMsg, proc);
        return false;
    }
    bool lastArg(int idx, double& v) { return arg(idx, u" ", Interp::LineEnd::Sr, v); }
    bool nextArg(int idx, double& v) { return arg(idx, u",", Interp::LineEnd::Er, v); }

    bool jCell(double v, int32_t& k) { return cell(v, 22000, QStringLiteral("JEr"), k); }

    // A cell that must hold text; noteOnly shows the report and goes on.
    bool needText(int32_t k, bool noteOnly = false) {
        // With noteOnly the result is always true, so those callers ignore it and go on with the
        // empty text.
        if (!w().rc.JMmry[size_t(k)].isEmpty()) return true;
        const QString msg = QStringLiteral("J") + QString::number(k) + QStringLiteral("にデータがない");
        if (noteOnly) {
            in.setLbl(Lbl2, msg);
            return true;
        }
        in.err(msg, kErMsg, proc);
        return false;
    }

    void putX(double v) {
        // The lift comes before the write, so the result goes into X as it stands after the lift.
        // IntX follows only when v fits an int; otherwise it is not written here.
        in.lift();
        w().X() = v;
        if (inIntRange(v)) w().IntX() = int32_t(v);
        w().EngCtl[kep::cell::Mode] = 2;
    }
};

// Counts without overlap: "aa" occurs twice in "aaaa". needle must not be empty, since the search
// advances by its length; JTr makes sure of that with needText.
int countOf(const QString& hay, const QString& needle, Qt::CaseSensitivity cs) {
    int n = 0;
    for (qsizetype i = hay.indexOf(needle, 0, cs); i >= 0; i = hay.indexOf(needle, i + needle.size(), cs)) ++n;
    return n;
}

} // namespace

void Interp::BackquoteTr() {
    const QString t = QString::number(w.IntX()) + QStringLiteral("  ") + numText(w.X());
    setLbl(Lbl2, t);
    w.tx.L2Cptn = t;
    h.yield();
}

void Interp::DQuoteTr() {
    // The full number goes to the data box as a new line, while the label shows just IntX.
    records::appendDataLine(*this, numText(w.X()));
    const QString t = QString::number(w.IntX());
    setLbl(Lbl2, t);
    w.tx.L2Cptn = t;
    h.yield();
}

namespace {

// "JJ" and "Ju": the record in J x split into fields, stored into J (text)
// or into M or N cells from the cell the arguments name.
void splitRecord(JCmd& j, int32_t x, bool text) {
    // Reads the mode letter, for "Ju" also the target letter, and then three arguments: the first
    // field to take, and the first and last cell to fill. With 2, 10 and 12, the record "p,q,r,s"
    // puts q, r and s into cells 10, 11 and 12.
    Interp& in = j.in;
    Workbench& w = in.w;
    RecordState& r = w.rc;
    QString& jx = r.JMmry[size_t(x)];
    const char16_t mode = in.at(w.PgPt + 1);
    ++w.PgPt;
    const QString modeText = mode ? QString(QChar(mode)) : QString();
    Interp::Field f = Interp::Field::Comma;
    char16_t target = 0;
    if (text) {
        // From here on the reports name this command instead of the general J procedure set by
        // JTr.
        j.proc = QStringLiteral("JJRc");
        j.rangeMsg = QStringLiteral("JJ");
        switch (mode) {
        case u's': f = Interp::Field::Blank; break;
        case u'S': f = Interp::Field::BlankAfterLines; break;
        case u'c': f = Interp::Field::Comma; break;
        case u'C': f = Interp::Field::CommaAfterLines; break;
        case u'L': f = Interp::Field::Line; break;
        default:
            in.err(QStringLiteral("JJ_  (") + modeText + u')', kErMsg, j.proc);
            return;
        }
    } else {
        j.proc = QStringLiteral("JURc");
        j.rangeMsg = QStringLiteral("JU");
        if (mode == u'S') f = Interp::Field::BlankAfterLines;
        else if (mode == u'C') f = Interp::Field::CommaAfterLines;
        else {
            in.err(QStringLiteral("JU_  (") + modeText + u')', kErMsg, j.proc);
            return;
        }
        target = in.at(w.PgPt + 1);
        ++w.PgPt;
        if (target != u'M' && target != u'N') {
            in.err(QStringLiteral("J") + modeText + QStringLiteral("_  (") +
                    (target ? QString(QChar(target)) : QString()) + u')',
                kErMsg, j.proc);
            return;
        }
        j.argPrefix = QStringLiteral("Ju") + modeText + QChar(target);
    }
    double va = 0, vb = 0, vc = 0;
    int32_t a = 0, b = 0, e = 0;
    // All three arguments are read before any is range-checked, so a malformed one is reported
    // ahead of an earlier one out of range.
    if (!j.nextArg(1, va) || !j.nextArg(2, vb) || !j.lastArg(3, vc)) return;
    if (!j.jCell(va, a)) return;
    if (text) {
        if (!j.jCell(vb, b) || !j.jCell(vc, e)) return;
    } else {
        const double hi = target == u'M' ? 20050 : 2050;
        const QString kind = target == u'M' ? QStringLiteral("MEr") : QStringLiteral("NEr");
        if (!j.cell(vb, hi, kind, b) || !j.cell(vc, hi, kind, e)) return;
    }
    // Equal numbers are allowed and fill a single cell.
    if (e < b) {
        in.err(j.rangeMsg + QStringLiteral("  スタートメモリ ＞ 終了メモリ"), kErMsg, j.proc);
        return;
    }
    if (text && !j.needText(x)) return;
    in.lift();
    // X is 0 unless the record runs out below, so a program can tell a range that filled up first
    // from a record that ended.
    w.X() = 0;
    w.IntX() = 0;
    w.EngCtl[kep::cell::Mode] = 2;
    // Scans a copy, because the target cells may include record x itself. FieldRd moves on through
    // WorkPos, which therefore has to start at 0.
    r.WorkText = jx;
    r.WorkPos = 0;
    int32_t count = 0, next = b;
    for (;;) {
        in.FieldRd(f, !text);
        if (w.ErrStop) return;
        // Fields before number a are still read, to move the scan on, but not stored.
        if (++count >= a) {
            if (text) r.JMmry[size_t(next)] = r.ArgText;
            else if (target == u'N') w.NMmry[size_t(next)] = w.NmbrVal;
            else {
                // Rounded first and tested afterwards, so 2147483647.4 is accepted here, unlike in
                // "JM". The throw is caught in JTr, and cells filled before it keep their new
                // values.
                const double v = std::nearbyint(w.NmbrVal);
                if (!inIntRange(v)) throw VbFault{6};
                w.MMmry[size_t(next)] = int32_t(v);
            }
            ++next;
        }
        // The record is used up: X gets the last cell written, or b - 1 when no field reached
        // number a. This is tested before the range end, so a last field landing in the last cell
        // also reports its number.
        if (r.ScanEnd) {
            in.lift();
            w.X() = next - 1;
            w.IntX() = next - 1;
            return;
        }
        if (next > e) return;
    }
}

} // namespace

void Interp::JTr() {
    if (w.PgCh == u'j') {
        jRcTr();
        return;
    }
    RecordState& r = w.rc;
    const char16_t c = at(w.PgPt + 1);
    JCmd j{*this, QStringLiteral("J") + QChar(c), QStringLiteral("J"), QStringLiteral("JShwTr")};
    // A letter must stand here as well as in the switch below; one missing from this list is
    // reported as unknown before the switch is reached.
    constexpr std::u16string_view letters = u"'\"`AUBCDLEeFfPpRrS#&MNJu";
    if (c == 0 || letters.find(c) == std::u16string_view::npos) {
        if (c) ++w.PgPt;
        err(QStringLiteral("J_ "), kErMsg, j.proc);
        return;
    }
    ++w.PgPt;
    try {
        // X names the record x that the command works on. It is checked before the arguments are
        // read.
        int32_t x = 0;
        if (!j.jCell(w.X(), x)) return;
        // A reference into the memory: assigning to jx stores the result of "JR" and "JS".
        QString& jx = r.JMmry[size_t(x)];
        switch (c) {
        case u'\'':
            records::printText(*this, jx, 4);
            return;
        case u'"':
            records::setDataWhole(*this, records::dataWhole(w) + jx);
            return;
        case u'`':
            setLbl(Lbl2, jx);
            w.tx.L2Cptn = jx;
            h.yield();
            return;
        case u'A':
            if (!j.needText(x)) return;
            j.putX(double(cp932::codeOf(jx[0])));
            return;
        case u'U':
            if (!j.needText(x)) return;
            j.putX(double(jx[0].unicode()));
            return;
        case u'B':
            // An empty record gives a note in Lbl2 and the length 0; it does not stop the run.
            j.needText(x, true);
            j.putX(records::cp932Length(jx));
            return;
        case u'C':
            if (at(w.PgPt + 1) == u'b') {
                ++w.PgPt;
                j.needText(x, true);
                if (!h.setClipboardText(jx)) fault(521, j.proc);
                return;
            }
            j.needText(x, true);
            // Counts UTF-16 units where "JB" counts CP932 bytes: "あa" gives 2 here and 3 there.
            j.putX(double(jx.size()));
            return;
        case u'D':
            j.needText(x, true);
            records::setDataWhole(*this, jx);
            r.DtTxName = QStringLiteral("J") + QString::number(x) + QStringLiteral(".TXT");
            return;
        case u'L':
            j.needText(x, true);
            // Counts the breaks, not the lines, so "a\r\nb" gives 1.
            j.putX(double(jx.count(QStringLiteral("\r\n"))));
            return;
        case u'E': case u'e': {
            double v = 0;
            int32_t a = 0;
            if (!j.lastArg(1, v) || !j.jCell(v, a)) return;
            j.needText(x, true);
            // The capital letter ignores case and the small one respects it; F, P and R follow the
            // same rule.
            const Qt::CaseSensitivity cs = c == u'E' ? Qt::CaseInsensitive : Qt::CaseSensitive;
            // 0 means equal and 1 different.
            j.putX(jx.compare(r.JMmry[size_t(a)], cs) == 0 ? 0 : 1);
            return;
        }
        case u'F': case u'f': case u'P': case u'p': {
            double v = 0;
            int32_t a = 0;
            if (!j.lastArg(1, v) || !j.jCell(v, a)) return;
            // Both records must hold text; an empty J a would have no place to be counted or
            // found.
            if (!j.needText(x) || !j.needText(a)) return;
            const QString& ja = r.JMmry[size_t(a)];
            const Qt::CaseSensitivity cs = (c == u'F' || c == u'P') ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (c == u'F' || c == u'f') j.putX(countOf(jx, ja, cs));
            else j.putX(double(jx.indexOf(ja, 0, cs) + 1));
            return;
        }
        case u'R': case u'r': {
            double va = 0, vb = 0, vc = 0;
            int32_t a = 0, b = 0, cc = 0;
            if (!j.nextArg(1, va) || !j.nextArg(2, vb) || !j.lastArg(3, vc)) return;
            if (!j.jCell(va, a) || !j.jCell(vb, b) || !j.jCell(vc, cc)) return;
            // J c may be empty, in which case the found pieces are removed.
            if (!j.needText(a) || !j.needText(b)) return;
            // Works on a copy and stores at the end, so x may be the same cell as a, b or c.
            QString t = r.JMmry[size_t(a)];
            t.replace(r.JMmry[size_t(b)], r.JMmry[size_t(cc)],
                      c == u'R' ? Qt::CaseInsensitive : Qt::CaseSensitive);
            jx = t;
            return;
        }
        case u'S': {
            double va = 0, vs = 0, vn = 0;
            int32_t a = 0;
            if (!j.nextArg(1, va)) return;
            if (!j.arg(2, u" ,", LineEnd::Sr, vs)) return;
            // ScanStop tells what ended the second argument. Without a comma there is no third
            // one, and vn stays 0, meaning up to the end.
            if (r.ScanStop == u"," && !j.lastArg(3, vn)) return;
            if (!j.jCell(va, a) || !j.needText(a)) return;
            // A copy, since x and a may be the same record.
            const QString src = r.JMmry[size_t(a)];
            const double s = std::max(1.0, std::nearbyint(vs));
            if (s > double(src.size())) {
                err(QStringLiteral("JS  スタート位置が不正"), kErMsg, j.proc);
                return;
            }
            const double n = std::nearbyint(vn);
            // From "abcdef" with start 3 there remain 4 characters: length 2 gives "cd", while 0
            // or 9 gives "cdef". A start below 1 has already been raised to 1.
            const qsizetype rest = src.size() - qsizetype(s) + 1;
            jx = src.mid(qsizetype(s) - 1, (n < 1 || n > double(rest)) ? rest : qsizetype(n));
            return;
        }
        case u'#': case u'&': {
            double v = 0;
            int32_t a = 0;
            if (!j.lastArg(1, v) || !j.jCell(v, a)) return;
            // Only text memories 1 to 3 can be written here; 0 is refused.
            if (a < 1 || a > 3) {
                err(j.argPrefix + u'_', kErMsg, j.proc);
                return;
            }
            j.needText(x, true);
            // "#" replaces the memory and names it, "M1MJ.TXT" for memory 1, while "&" adds to
            // what it holds.
            if (c == u'#') setTextMemory(w, a, jx, QStringLiteral("M") + QString::number(a) + QStringLiteral("MJ.TXT"));
            else appendTextMemory(w, a, jx);
            return;
        }
        case u'M': case u'N': {
            double v = 0;
            int32_t a = 0;
            // Passes the J limit first and the narrower one below, so for "JM" 21000 is reported
            // as MEr and 23000 as JEr.
            if (!j.lastArg(1, v) || !j.jCell(v, a)) return;
            if (!j.needText(x)) return;
            if (c == u'M' ? !j.cell(v, 20050, QStringLiteral("MEr"), a)
                          : !j.cell(v, 2050, QStringLiteral("NEr"), a))
                return;
            // Leaves the number read from the record in NmbrVal; on failure the target cell is not
            // touched.
            if (!CmNTr(jx)) return;
            if (c == u'N') {
                w.NMmry[size_t(a)] = w.NmbrVal;
            } else {
                // The number itself must lie within 32 bits, as for "#":
                // 2147483647.4 is refused although it rounds into range.
                if (!inIntRange(w.NmbrVal)) {
                    err(QStringLiteral("J"), QStringLiteral("TmpMEr"), j.proc);
                    return;
                }
                w.MMmry[size_t(a)] = int32_t(std::nearbyint(w.NmbrVal));
            }
            return;
        }
        case u'J': case u'u':
            splitRecord(j, x, c == u'J');
            return;
        }
    } catch (const VbFault& f) {
        fault(f.number, j.proc);
    }
}

} // namespace morva
