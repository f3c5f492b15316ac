// The print commands "P": texts and J records on the character grid and at
// the graph position, the memory-data print "P*" with the recorded data
// KepDt, its format MDtRc and where the data goes.
#include "lang/interp.h"
#include "lang/print_cmds.h"
#include "base/angle_text.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "lang/textarg.h"
#include "text/textops.h"

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

const QString kPrntTr = QStringLiteral("PrntTr");
const QString kPrntMDt = QStringLiteral("PrntMDt");
const QString kCrLf = QStringLiteral("\r\n");

// Rounds halves to even, so 2.5 gives 2, and holds the result within 0..FFFFFF. The negated test
// also turns NaN into 0, which keeps the cast defined.
uint32_t colourOf(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= 0)) return 0;
    return r >= 16777215.0 ? 0xFFFFFFu : uint32_t(r);
}

// The cast to unsigned shows a negative cell as its two's complement: -1 gives FFFFFFFF.
QString hex8(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v), 8, 16, QChar('0')).toUpper(); }

// The 20 hexadecimal digits of extended slot v: the 32-bit cells that hold
// its 10 bytes, each as eight digits, in cell order.
template <class Cells>
QString extendedHex(const Cells& cells, int32_t v) {
    // Two slots of 10 bytes share five 32-bit cells, so slot 2 starts at cell 5 and slot 3 at cell
    // 7. An even slot takes two whole cells and the low half of the third; an odd one starts with
    // the high half of that shared cell.
    const size_t c = size_t(v) * 5 / 2;
    if (v % 2 == 0) return hex8(cells[c]) + hex8(cells[c + 1]) + hex8(cells[c + 2]).right(4);
    return hex8(cells[c]).left(4) + hex8(cells[c + 1]) + hex8(cells[c + 2]);
}

QString hex2(unsigned b) { return QStringLiteral("%1").arg(b & 0xFF, 2, 16, QChar('0')).toUpper(); }

// These tests read the value word of the format, where the letters combine: "DCC" is angle, comma
// and double comma at once.
bool isAngle(const QString& f) { return f.startsWith(u'D'); }
bool isTime(const QString& f) { return f.startsWith(u'T'); }
bool isComma(const QString& f) { return f.contains(u'C'); }
bool isDoubleComma(const QString& f) { return f.endsWith(QStringLiteral("CC")); }

// The memory of a "P*" letter.
struct MemSpec {
    // PrntMDt takes -1 as an unknown letter, so the default constructor is also the failure result
    // of memSpec.
    int32_t hi = -1;      // highest cell; -1: not a memory letter
    int32_t step = 1;     // column step of the print rule
    int32_t width = 20;   // default item width; 0: the line length
    QString rangeKind;    // kind of the "_P *" report; empty: the letter's own text
    QChar label;          // the memory letter of the index label
};

// The limits of t, T and G follow the length of the loaded program; the others are fixed. hi is
// the highest cell number itself, so N runs over cells 0..2050.
MemSpec memSpec(const Workbench& w, char16_t c) {
    const int32_t prog = w.PgLen;
    switch (c) {
    case u'N': return {2050, 2, 40, QStringLiteral("NEr"), u'N'};
    case u'x': return {1050, 2, 40, QStringLiteral("XEr"), u'x'};
    case u'X': return {1050, 2, 40, {}, u'X'};
    case u'F': return {2000, 2, 40, {}, u'F'};
    case u'M': return {24000, 1, 20, {}, u'M'};
    case u'J': return {22000, 4, 0, QStringLiteral("JEr"), u'J'};
    case u'A': return {1000, 4, 0, {}, u'A'};
    case u'L': return {10000, 1, 20, QStringLiteral("LEr"), u'L'};
    case u'l': return {10000, 1, 20, QStringLiteral("LEr"), u'L'};
    case u'C': return {100, 1, 20, {}, u'C'};
    case u'c': return {100, 1, 20, {}, u'c'};
    case u'D': return {200, 1, 20, {}, u'D'};
    case u'E': return {200, 1, 20, {}, u'E'};
    case u'I': return {200, 1, 20, {}, u'I'};
    case u't': return {prog, 1, 10, {}, u't'};
    case u'T': case u'G': return {prog + 100, 1, 10, {}, QChar(c)};
    default: return {};
    }
}

// One cell of a "P*" memory: its text, and its value when it is a number.
struct Cell {
    QString text;
    bool number = false;
    double value = 0;
};

// The caller must have checked i against MemSpec::hi, because the numeric and text memories are
// indexed directly. The byte memories are the exception: past their end they read as "00".
Cell cellOf(const Workbench& w, char16_t c, int32_t i) {
    auto num = [](double v) { return Cell{numText(v), true, v}; };
    auto byteAt = [](const std::vector<uint8_t>& b, int32_t k) {
        return size_t(k) < b.size() ? hex2(b[size_t(k)]) : QStringLiteral("00");
    };
    const size_t k = size_t(i);
    switch (c) {
    case u'N': return num(w.NMmry[k]);
    case u'x': return num(w.XMmry[k]);
    // Hexadecimal cells leave number false, so they are neither turned into an angle or time nor
    // given a moved minus sign.
    case u'X': return {extendedHex(w.XMmryExt, i)};
    case u'F': return {extendedHex(w.ExtWk, i)};
    case u'M': return num(w.MMmry[k]);
    case u'J': return {w.rc.JMmry[k]};
    case u'A': return {w.rc.AMmry[k]};
    // A stored position is shown one higher, while 0 stays 0: 9 prints as 10.
    case u'L': return num(w.LblPos[k] != 0 ? double(w.LblPos[k]) + 1 : 0);
    case u'l': return num(w.LblPt[k]);
    case u'C': return num(w.CallStk[k]);
    case u'c': return num(w.CallPt[k]);
    case u'D': return num(w.EngCtl[k]);
    case u'E': return num(w.EngErr[k]);
    case u'I': return num(w.IntReg[k]);
    case u't': {
        // Program characters are numbered from 1 here, hence i - 1; a number outside the text
        // reads as code 0 and prints 0000.
        const char16_t ch = i >= 1 && i <= w.PgLen ? w.PgText[i - 1].unicode() : 0;
        const unsigned hi = ch >> 8;
        // High byte first, then low byte: "A" gives 0041 and U+3042 gives 3042.
        return {(hi == 0 ? QStringLiteral("00") : QString::number(hi, 16).toUpper()) + hex2(ch)};
    }
    case u'T': return {byteAt(w.PgByte, i)};
    case u'G': return {byteAt(w.GrfByte, i)};
    default: return {};
    }
}

// Builds the record of one "P*" command into KepDt.
class Recorder {
public:
    // Keeps references to the workbench and the format, so both must outlive the recorder. width
    // is the final item width, already resolved by PrntMDt.
    Recorder(Workbench& w, const MDtFormat& f, QChar letter, int32_t width)
        : w_(w), f_(f), letter_(letter), width_(width) {}

    // Adds one item; PrntMDt calls it in ascending cell order and then calls finish() once. In
    // line mode "L" the entry waits in buffer_, otherwise it goes straight to KepDt.
    void add(int32_t i, const Cell& cell, const QString& item, bool first) {
        const QString& v = f_.value;
        // A comma format starts KepDt afresh at the first item. With the other formats the entries
        // are added to what KepDt already holds.
        if (first && isComma(v)) w_.KepDt = QStringLiteral("F1") + kCrLf;
        QString label;
        const QString n = QString::number(i);
        if (f_.label == u"N") {
            // Cell 12 becomes "   12", with a blank after it unless the double comma or the blank
            // fill of LS does the separating. rightJustified pads but does not cut, so a longer
            // number stays whole.
            label = n.rightJustified(5, QChar(' '));
            if (!isDoubleComma(v) && f_.align != u"LS") label += QChar(' ');
        } else if (f_.label == u"MN") {
            // The padding keeps the values in line: cell 12 of M gives "  M12 " here and "  M12 =
            // " in the next form.
            label = (letter_ + n + QChar(' ')).rightJustified(6, QChar(' '));
        } else if (f_.label == u"MN=") {
            label = (letter_ + n + QStringLiteral(" = ")).rightJustified(8, QChar(' '));
        }
        // With the double comma the label becomes a field of its own, apart from the value.
        if (isDoubleComma(v)) label += QChar(',');
        QString body = item;
        // p is the fill still needed to reach the item width: width 20 with a label of 6 and a
        // body of 5 leaves 9. It can be negative for a long body, which is why the fills below use
        // max with 0; such an item overruns and is not cut.
        int32_t p = width_ - int32_t(label.size() + body.size());
        if (isAngle(v)) p -= 3;
        const bool sexagesimal = isAngle(v) || isTime(v);
        QString entry;
        // Angles and times get blanks even under LZ, since zeros before them would read as part of
        // the value. The fill is one short, so in mode "L" the separator added afterwards
        // completes the width.
        if (f_.align == u"LS" || (f_.align == u"LZ" && sexagesimal)) {
            entry = label + QString(std::max(p - 1, 0), QChar(' ')) + body;
        } else if (f_.align == u"RS") {
            entry = label + body + QString(std::max(p - 1, 0), QChar(' '));
        } else {   // LZ
            QString sign;
            // A minus sign has to stand before the zeros. At width 8 without a label "-5" has p =
            // 6 and becomes "-0000005"; p was counted with the sign in the body, so the length
            // does not change.
            const bool signed_ = letter_ == u'M' || letter_ == u'N' || letter_ == u'X' || letter_ == u'x';
            if (signed_ && cell.number && body.startsWith(u'-')) {
                sign = QStringLiteral("-");
                body.remove(0, 1);
            }
            // Leaves room for the separator that mode "L" adds behind the item.
            if (f_.lineMode == u"L") --p;
            entry = label + sign + QString(std::max(p, 0), QChar('0')) + body;
        }
        if (f_.lineMode == u"L") {
            buffer_ += entry + (isComma(v) ? QChar(',') : QChar(' '));
            // Flushes as soon as one more item of full width would not fit. With a line length of
            // 100 and width 20, four items make 80 and stay, the fifth makes 100 and the line goes
            // out.
            if (f_.lineLen < buffer_.size() + width_) flushLine();
        } else {
            w_.KepDt += entry;
        }
    }

    // Turns the collected entries into the final record. The order matters: leading zeros go
    // first, then the first-line break is set, then the rest is cut, because the later lengths
    // count from the stripped text.
    void finish() {
        QString& d = w_.KepDt;
        const QString& m = f_.lineMode;
        if (m == u"L" && !buffer_.isEmpty()) flushLine();
        // Modes "*" and "#" join the cells into one long number, so its leading zeros go, but the
        // last character stays: "000123" gives "123" and "000" gives "0". A comma record begins
        // with "F1" and so loses nothing.
        if (m.startsWith(u'*') || m.startsWith(u'#')) {
            qsizetype z = 0;
            while (z + 1 < d.size() && d[z] == u'0') ++z;
            d.remove(0, z);
        }
        qsizetype k = 0;   // 0-based start of what is broken into lines
        // Sets the first line apart. With firstLen 3, "12345" becomes "123", a break and "45", and
        // k = 5 points at the "4". The size has already grown by the two break characters, hence
        // the - 2.
        if (m.startsWith(u'#') && f_.firstLen > 0) {
            d.insert(std::min<qsizetype>(f_.firstLen, d.size()), kCrLf);
            k = std::min<qsizetype>(f_.firstLen, d.size() - 2) + 2;
        }
        // "+" and "*" without "L" stay one line. "#" alone is cut only when no first length is
        // given; otherwise it has just the one break made above.
        const bool breakLines = m == u"+L" || m == u"*L" || m == u"#L" || (m == u"#" && f_.firstLen == 0);
        if (breakLines) {
            QString out = d.left(k);
            const qsizetype len = f_.lineLen;
            // Cuts only while at least len + 3 characters remain, so a tail of up to len + 2 stays
            // on one line. With len 10, 23 characters give 10, 10 and 3, but 12 characters are
            // left whole. MDtRcTr holds lineLen at 10 or more, so the loop advances.
            while (d.size() - k >= len + 3) {
                out += d.mid(k, len) + kCrLf;
                k += len;
            }
            out += d.mid(k);
            d = out;
        }
        // In mode "L" flushLine has already ended the last line.
        if (m != u"L") d += kCrLf;
        d += numText(w_.DfTmKep) + QStringLiteral("[Sec]") + kCrLf;
    }

private:
    void flushLine() {
        // The comma after the last item would open an empty field at the line end; a blank
        // replaces it so the line length stays the same.
        if (buffer_.endsWith(u',')) buffer_[buffer_.size() - 1] = QChar(' ');
        w_.KepDt += buffer_ + kCrLf;
        buffer_.clear();
    }

    Workbench& w_;
    const MDtFormat& f_;
    QChar letter_;
    int32_t width_;
    QString buffer_;
};

} // namespace

// ---------------------------------------------------------------- P

void Interp::PrntTr() {
    // PgPt rests on the last character used, so at(PgPt + 1) looks ahead. The operand r comes
    // first, as digits or from an M or N cell, and the character after it picks the form. "PJ"
    // takes its record number from X and so has no operand.
    const char16_t c = at(w.PgPt + 1);
    double r = 0;
    if (isDigit(c)) {
        ++w.PgPt;
        NmbrTr(0, Scan::General);
        if (w.ErrStop) return;
        r = w.NmbrVal;
    } else if (c == u'M' || c == u'N') {
        ++w.PgPt;
        if (!isDigit(at(w.PgPt + 1))) {
            err(QStringLiteral("P_ _"), kErMsg, kPrntTr);
            return;
        }
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return;
        const double k = std::nearbyint(w.NmbrVal);
        if (c == u'M') {
            // Written as a negated range so that NaN is refused too. The limit here is 20050,
            // lower than the 24000 that "P*M" can list.
            if (!(k >= 0 && k <= 20050)) {
                err(QStringLiteral("P"), QStringLiteral("MEr"), kPrntTr);
                return;
            }
            // The sign is dropped, so a cell holding -5 gives 5 as row or count.
            r = std::fabs(double(w.MMmry[size_t(k)]));
        } else {
            if (!(k >= 0 && k <= 2050)) {
                err(QStringLiteral("P"), QStringLiteral("NEr"), kPrntTr);
                return;
            }
            r = std::fabs(w.NMmry[size_t(k)]);
        }
    } else if (c == u'J') {
        ++w.PgPt;
        PrntJ();
        return;
    } else {
        // Steps onto the offending character before the report, but stays put at the end of the
        // text.
        if (c) ++w.PgPt;
        err(QStringLiteral("P_"), kErMsg, kPrntTr);
        return;
    }
    // For ";" and "J" the operand is a grid row, for "*" it is the number of cells to list. With X
    // = 3 and operand 5, "*" lists cells 3 to 7.
    const char16_t t = at(w.PgPt + 1);
    if (t == u';' || t == u'J') PrntChShw(r, t);
    else if (t == u'*') PrntMDt(r);
    // Any other terminator: the command prints nothing.
}

void Interp::PrntChShw(double row, char16_t form) {
    const QString proc = QStringLiteral("PrntChShw");
    // X is the column and the operand the row. Both are rounded before the range tests, and the
    // text is fetched before the picture is touched, so a failed argument draws nothing.
    const double col = std::nearbyint(w.X()), r = std::nearbyint(row);
    if (!(col >= 0 && col <= 99)) {
        err(QStringLiteral("範囲外  [列]P[行]  0 ≦ 列 ≦ 99"), kErMsg, proc);
        return;
    }
    if (!(r >= 0 && r <= 99)) {
        err(QStringLiteral("範囲外  [列]P[行]  0 ≦ 行 ≦ 99"), kErMsg, proc);
        return;
    }
    QString text;
    if (form == u';') {
        ChrTrL(2, 0, EndMode::E);
        if (w.ErrStop) return;
        text = w.rc.ArgText;
    } else {
        // PgPt moves onto the "J" so that the number behind it is read next.
        ++w.PgPt;
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return;
        const double n = std::nearbyint(w.NmbrVal);
        if (!(n >= 0 && n <= 22000)) {
            err(QStringLiteral("P"), QStringLiteral("JEr"), kPrntTr);
            return;
        }
        text = w.rc.JMmry[size_t(n)];
    }
    PictureBox& p = w.pic;
    p.setPrintScale();
    // A grid cell is 40 units wide and 20 high on the print scale: column 3, row 2 starts at (120,
    // 40).
    p.currentX = 40 * col;
    p.currentY = 20 * r;
    p.foreColor = colourOf(w.GrfCell[0]);
    p.print(text);
    // The position goes back to the origin, so a later print does not continue behind this text.
    w.PrntPt = 0;
    p.currentX = p.currentY = 0;
}

void Interp::PrntJ() {
    auto& g = w.GrfCell;
    PictureBox& p = w.pic;
    double width = 4 * g[4], height = 4 * g[5];
    // A zero, infinite or NaN extent cannot serve as a scale, so both sides fall back to 4.
    if (width * height == 0 || !std::isfinite(width * height)) width = height = 4;
    const QImage& img = p.image();
    // Widening by the picture's own proportions keeps a unit equally long both ways when ScrGX
    // equals ScrGY. Without a picture height boxRatio stands in, which avoids the division by
    // zero.
    const double ratio = img.height() > 0 ? double(img.width()) / img.height() : w.gr.boxRatio;
    width = width * ratio / (w.set.ScrGX != 0 ? w.set.ScrGX : 1);
    height /= w.set.ScrGY != 0 ? w.set.ScrGY : 1;
    // Puts the origin at the centre with y growing downwards. That is why the y of the graph
    // position is negated below: +1 lies above the centre.
    p.setScale(-width / 2, -height / 2, width, height);
    p.currentX = g[1];
    p.currentY = -g[2];
    p.foreColor = colourOf(g[0]);
    // X is rounded and must name a record of 0..22000; the negated test refuses NaN as well.
    const double n = std::nearbyint(w.X());
    if (!(n >= 0 && n <= 22000)) {
        err(QStringLiteral("PJ"), QStringLiteral("JEr"), QStringLiteral("PrntJ"));
        return;
    }
    p.print(w.rc.JMmry[size_t(n)]);
    w.PrntPt = 0;
    p.currentX = p.currentY = 0;
}

// ---------------------------------------------------------------- P*

void Interp::PrntMDt(double countValue) {
    // Sets the column step back to 4 on every way out: after errors, after a stop and after the
    // normal end.
    struct StepBack {
        Workbench& w;
        ~StepBack() { w.PrntPtX = 4; }
    } stepBack{w};
    ++w.PgPt;   // on "*"
    const char16_t c = at(w.PgPt + 1);
    if (c) ++w.PgPt;
    // The time is taken before the listing starts, so the seconds written by finish() and tested
    // by runEndSave do not include the printing below.
    w.TKep_PgEnd = nowMs();
    w.DfTmKep = double(w.TKep_PgEnd - w.TKep_PgSt) / 1000.0;
    // The setting text is parsed anew for each "P*", so a changed setting takes effect at once; a
    // faulty one ends the command before anything is printed.
    if (!prnt::MDtRcTr(*this, w.set.MDtRc)) return;
    const MDtFormat& f = w.rc.mdt;
    const QString letter = c ? QString(QChar(c)) : QString();
    // X gives the first cell and the operand the number of cells, both rounded with halves to
    // even.
    const double start = std::nearbyint(w.X()), count = std::nearbyint(countValue);

    if (c == u'S') {
        // "P*S" lists a piece of the program text, counted from character 1. It goes to the column
        // print alone: KepDt, the destination and the data box are left as they are.
        if (!(start >= 1 && count >= 1)) {
            err(QStringLiteral("_P*S  範囲外"), kErMsg, kPrntMDt);
            return;
        }
        if (count > w.PgLen) {
            err(QStringLiteral("P_*S  範囲外"), kErMsg, kPrntMDt);
            return;
        }
        // A piece that runs past the end of the text stops there.
        printColumn(w.PgText.mid(qsizetype(std::min<double>(start, w.PgLen + 1.0)) - 1, qsizetype(count)),
                    w.PrntPtX);
        return;
    }
    // A copy, since an angle or time format changes the step below.
    MemSpec m = memSpec(w, c);
    if (m.hi < 0) {
        err(QStringLiteral("P_ _ _"), kErMsg, kPrntMDt);
        return;
    }
    const bool sexagesimal = isAngle(f.value) || isTime(f.value);
    int32_t width = f.itemWidth;
    // Width 0 means "D" in the setting, and a literal 0 does the same. Angles and times then take
    // 40 with step 2, other cells the default of their memory. J and A take the whole line length,
    // which puts each item on its own line in mode "L". An explicit width leaves the step alone.
    if (width == 0) {
        if (sexagesimal) {
            width = 40;
            m.step = 2;
        } else {
            width = m.width == 0 ? f.lineLen : m.width;
        }
    }
    // Tests X itself and not the rounded start, so -0.4 is refused although it would round to 0.
    if (!(w.X() >= 0)) {
        err(QStringLiteral("X P*") + letter + QStringLiteral("  0 ≦ X"), kErMsg, kPrntMDt);
        return;
    }
    if (!(count >= 1)) {
        err(QStringLiteral("PX*") + letter + QStringLiteral("  1 ≦ X"), kErMsg, kPrntMDt);
        return;
    }
    // Program characters begin at 1, while the other memories begin at cell 0.
    if (c == u't' && start < 1) {
        err(QStringLiteral("_P*t  範囲外"), kErMsg, kPrntMDt);
        return;
    }
    if (start > m.hi) {
        if (m.rangeKind.isEmpty())
            err(QStringLiteral("_P *") + letter + QStringLiteral("  範囲外"), kErMsg, kPrntMDt);
        else
            err(QStringLiteral("_P *"), m.rangeKind, kPrntMDt);
        return;
    }
    // T and G may be listed whole from cell 0, which is hi + 1 cells. The other memories take at
    // most hi cells in one command: C accepts 100 but not 101. The second test holds the last cell
    // within hi.
    const bool plusOne = c == u't' || c == u'T' || c == u'G';
    if (count > m.hi + (plusOne ? 1 : 0) || start + count - 1 > m.hi) {
        err(QStringLiteral("P_ *") + letter + QStringLiteral("  範囲外"), kErMsg, kPrntMDt);
        return;
    }

    // These casts come after the range checks, which have kept both values small and not NaN.
    const int32_t first = int32_t(start), last = int32_t(start + count - 1);
    // With destination "0" the cells are only printed and KepDt is not written.
    const bool record = f.dest != u"0";
    Recorder rec(w, f, m.label, width);
    QString indexLabel;
    for (int32_t i = first; i <= last; ++i) {
        // Yielding lets a stop come through during a long list. If PgON has become 0 or 3, the
        // command ends without finish() and without sending KepDt to its destination.
        h.yield();
        if (w.PgON == 0 || w.PgON == 3) return;
        w.PrntPtX = m.step;
        const Cell cell = cellOf(w, c, i);
        QString item = cell.text;
        // Texts and hexadecimal cells pass unchanged. A number too large for the format only sets
        // a note in Lbl2; the text that came back is still printed and recorded.
        if (cell.number && sexagesimal) {
            const SexagesimalText s = isAngle(f.value) ? angleText(cell.value) : timeText(cell.value);
            if (s.outOfRange) setLbl(Lbl2, kSexagesimalRange);
            item = s.text;
        }
        const QString n = QString::number(i);
        // The printed label is plain, for example " M12=", while the recorder pads its own label
        // to a fixed width.
        if (f.label == u"N") indexLabel = QChar(' ') + n + QChar(' ');
        else if (f.label == u"MN") indexLabel = QStringLiteral(" ") + m.label + n + QChar(' ');
        else if (f.label == u"MN=") indexLabel = QStringLiteral(" ") + m.label + n + QChar('=');
        else indexLabel = QStringLiteral(" ");
        printColumn(indexLabel + item, m.step);
        if (record) rec.add(i, cell, item, i == first);
    }
    if (record) rec.finish();

    // Delivery starts here, once the record is complete.
    const QString& d = f.dest;
    TextOps ops(*this);
    if (d == u"P") {
        PctrBClr();
        w.pic.currentX = w.pic.currentY = 0;
        w.pic.print(w.KepDt);
    } else if (d == u"M" || d == u"MF") {
        ops.KepDtToM1(false);
    } else if (d == u"M+") {
        ops.KepDtToM1(true);
    } else if (d == u"T" || d == u"TF") {
        ops.KepDtToData(false);
    } else if (d == u"T+") {
        ops.KepDtToData(true);
    }
    // The "F" destinations are written at once, so the flag is cleared and the run end does not
    // save the same data again. Other destinations except "0" and "Z" leave the saving to
    // runEndSave.
    if (d == u"F" || d == u"MF" || d == u"TF") {
        w.KepDtAutoSave = false;
        prnt::DtFlRcTr(*this);
    } else {
        w.KepDtAutoSave = d != u"0" && d != u"Z";
    }
    // "T", "T+", "TF", "F" and "M+" are not in this list, so the data box keeps its state for
    // them.
    if (d == u"0" || d == u"Z" || d == u"P" || d == u"M" || d == u"MF") h.hideDataBox();
}

// ---------------------------------------------------------------- format, data

namespace prnt {

bool MDtRcTr(Core& in, const QString& text) {
    Workbench& w = in.w;
    // The report takes a different kind when no program is running, since the setting can be
    // parsed then too.
    const QString kind = w.PgON > 0 ? kErMsg : QStringLiteral("ErMsgNPg");
    const QString proc = QStringLiteral("MDtRcTr");
    qsizetype pos = 0;
    // A field: blanks skipped, up to the comma (fields 1..7) or to a blank
    // or the line end (field 8).
    auto field = [&](int n, QString& out) {
        while (pos < text.size() && text[pos] == u' ') ++pos;
        // Blanks before a field are skipped, but a blank before the comma belongs to the field: "N
        // ," yields "N " and fails the word test. A line end counts as a missing comma in fields 1
        // to 7, and text behind field 8 is ignored.
        const qsizetype s = pos;
        if (n < 8) {
            while (pos < text.size() && text[pos] != u',' && text[pos] != u'\r') ++pos;
            if (pos >= text.size() || text[pos] != u',') {
                in.err(QStringLiteral("MDtRc コンマ(,) がない ") + QString::number(n), kind, proc);
                return false;
            }
            out = text.mid(s, pos - s);
            ++pos;
        } else {
            while (pos < text.size() && text[pos] != u' ' && text[pos] != u'\r') ++pos;
            out = text.mid(s, pos - s);
        }
        return true;
    };
    auto bad = [&](int n) {
        in.err(QStringLiteral("MDtRc の設定が正しくない ") + QString::number(n), kind, proc);
        return false;
    };
    auto oneOf = [](const QString& v, std::initializer_list<const char16_t*> words) {
        for (const char16_t* x : words)
            if (v == QStringView(x)) return true;
        return false;
    };
    auto number = [](const QString& v) {
        return roundEven(leadingNumber(v));
    };
    // Refuses an empty field or a leading sign before the number is converted.
    auto digitFirst = [](const QString& v) { return !v.isEmpty() && v[0] >= u'0' && v[0] <= u'9'; };

    // Everything is collected in a local format and stored only after the last check, so a faulty
    // setting leaves the previous format in force. A valid text is "MN=,C,100,D,LZ,L,0,P".
    MDtFormat f;
    QString v[9];
    // All fields are cut out before any is judged, so a missing comma is reported ahead of a wrong
    // word in an earlier field.
    for (int n = 1; n <= 8; ++n)
        if (!field(n, v[n])) return false;
    if (!oneOf(v[1], {u"0", u"N", u"MN", u"MN="})) return bad(1);
    f.label = v[1];
    if (!oneOf(v[2], {u"0", u"D", u"T", u"C", u"CC", u"DC", u"DCC", u"TC", u"TCC"})) return bad(2);
    f.value = v[2];
    if (!digitFirst(v[3])) return bad(3);
    // Held within 10..1000, so 5 becomes 10. The lower limit also keeps the line cutting in
    // Recorder::finish moving.
    f.lineLen = std::clamp(number(v[3]), 10, 1000);
    // Stores 0 for "D", which PrntMDt replaces by a width that suits the memory. A given width
    // cannot exceed the line length.
    if (v[4] == u"D") f.itemWidth = 0;
    else if (digitFirst(v[4])) f.itemWidth = std::min(number(v[4]), f.lineLen);
    else return bad(4);
    if (!oneOf(v[5], {u"LZ", u"LS", u"RS"})) return bad(5);
    f.align = v[5];
    if (!oneOf(v[6], {u"L", u"+", u"*", u"#", u"+L", u"*L", u"#L"})) return bad(6);
    f.lineMode = v[6];
    if (!digitFirst(v[7])) return bad(7);
    // 0 means no separate first line, which also makes mode "#" cut at lineLen.
    f.firstLen = std::min(number(v[7]), f.lineLen);
    if (!oneOf(v[8], {u"0", u"Z", u"P", u"M", u"M+", u"T", u"T+", u"F", u"MF", u"TF"})) return bad(8);
    f.dest = v[8];
    w.rc.mdt = f;
    return true;
}

void DtFlRcTr(Core& in) {
    Workbench& w = in.w;
    const QString dir = withSlash(tempFolder(w));
    const QString path = dir + QStringLiteral("MmDtTmp.TXT");
    // Written to a new file and renamed over the old one: a failed save
    // leaves the previous data as it was.
    const textfile::WriteResult r = textfile::write(path, w.KepDt);
    // Names the first character that CP932 cannot hold. Going through UCS-4 joins a surrogate
    // pair, so the report shows one character with its full code.
    if (r.badIndex >= 0) {
        const char32_t ch = QStringView(w.KepDt).mid(r.badIndex).toUcs4().value(0);
        in.err(QStringLiteral("CP932 (Shift_JIS) で書けない文字 「") + QString::fromUcs4(&ch, 1) +
                   QStringLiteral("」 U+") + QStringLiteral("%1").arg(uint(ch), 4, 16, QChar('0')).toUpper() +
                   QStringLiteral(" があるので保存しない"),
               w.PgON > 0 ? kErMsg : QStringLiteral("ErMsgNPg"), QStringLiteral("DtFlRcTr"));
        return;
    }
    // A file fault only puts its text into Lbl2; other faults go through the normal fault report.
    if (r.fault != 0) {
        if (textfile::isFileFault(r.fault)) {
            in.setLbl(Lbl2, textfile::notFoundText(r.why));
            return;
        }
        in.fault(r.fault, QStringLiteral("DtFlRcTr"));
        return;
    }
    in.setLbl(Lbl2, dir + QStringLiteral("MmDtTmp.TXTにメモリデータを保存"));
}

void runEndSave(Core& in) {
    const Workbench& w = in.w;
    // The conditions must hold together, and the limit is inclusive: 100 s is saved, 99.9 s is
    // not. PrntMDt sets both the flag and the time, so the time is that of the "P*" command.
    if (!w.KepDt.isEmpty() && w.KepDtAutoSave && w.DfTmKep >= 100) DtFlRcTr(in);
}

// With no record only a note appears, and the data box is neither changed nor shown.
void recordToDataBox(Core& in) {
    if (in.w.KepDt.isEmpty()) {
        in.setLbl(Lbl2, QStringLiteral("データがない"));
        return;
    }
    TextOps(in).KepDtToData(false);
    in.h.setDataBoxVisible(true);
    in.h.focusDataBox();
}

namespace {

enum class MenuOp { File, Clipboard, DataBox };

void menuOp(Core& in, MenuOp op) {
    Workbench& w = in.w;
    // BusySw is tested first, so beginHaltOp is not entered while it is set. From here on
    // endUserOp must follow, which the guard below ensures even on the early return after a
    // clipboard failure.
    if (w.BusySw || !beginHaltOp(in)) return;
    struct Done {
        Core& in;
        ~Done() { endUserOp(in); }
    } done{in};
    if (w.KepDt.isEmpty()) {
        in.setLblColor(Lbl2, w.set.LblClr);
        in.setLbl(Lbl2, QStringLiteral("データがない"));
    } else if (op == MenuOp::File) {
        DtFlRcTr(in);
    } else if (op == MenuOp::Clipboard) {
        if (!in.h.setClipboardText(w.KepDt)) {
            in.fault(521, QStringLiteral("DtClpBRc_Click"));
            return;
        }
        in.setLbl(Lbl2, QStringLiteral("クリップボードにデータを記録"));
    } else {
        recordToDataBox(in);
    }
    // Comes last on purpose: recordToDataBox has focused the data box by now, and with EndCr or
    // HltCr set this later call decides where the focus ends.
    if (in.h.tfxVisible() && !in.h.minimized() && (w.set.EndCr || w.set.HltCr)) in.h.focusTfx();
}

} // namespace

void DtFlRc_Click(Core& in) { menuOp(in, MenuOp::File); }
void DtClpBRc_Click(Core& in) { menuOp(in, MenuOp::Clipboard); }
void DtDTxtBoxRc_Click(Core& in) { menuOp(in, MenuOp::DataBox); }

} // namespace prnt
} // namespace morva
