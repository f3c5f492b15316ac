// Labels, jumps, loops, conditional skips, calls and returns.
#include "lang/interp.h"

#include <cmath>

namespace morva {
namespace {

// Outside the functions: a function-local static costs a guard test per command.
const QString kCnt1 = QStringLiteral("Cnt1");
const QString kCntL = QStringLiteral("CntL");
const QString kCntZ = QStringLiteral("CntZ");

QString text(const FlowState::SoFar& s) {
    return QString(reinterpret_cast<const QChar*>(s.ch.data()), s.n);
}

QString text(const FlowState::SoFar& s, const char16_t* tail) {
    return text(s) + QString::fromUtf16(tail);
}

// Serial events are set aside (event state 9) before any report of the jump,
// call, loop and conditional commands; the serial port joins here.
void serialEventsOff(Workbench&) {}

} // namespace

// ---------------------------------------------------------------- labels

void Interp::LblScan() {
    w.LblTrSw = 1;
    w.LblPt.fill(0);
    const int32_t len = w.PgLen;
    int32_t p = 1;
    while (p <= len) {
        const char16_t c = at(p);
        if (c == u';') {
            while (p <= len && at(p) != u'\r') ++p;
            continue;   // on the line end, or past the text
        }
        if (c == u':') {
            if (p == len || at(p + 1) == u':') return;
            p += 2;   // over the marker, normally "L"
            int32_t n = 0;
            while (isDigit(at(p))) {
                if (n <= 10000) n = n * 10 + (at(p) - u'0');
                ++p;
            }
            if (n > 10000) {
                err(QString(), QStringLiteral("LEr"), QStringLiteral("LblTr"));
                return;
            }
            w.LblPt[size_t(n)] = p;
            continue;   // p is the first character after the digits
        }
        ++p;
    }
}

// ---------------------------------------------------------------- G and C

void Interp::jumpErr(const QString& t) {
    serialEventsOff(w);
    clearLbl(Lbl3);
    clearLbl(Lbl4);
    err(t, kErMsg, kCnt1);
}

void Interp::JumpTr() {
    const char16_t cmd = w.PgCh;
    char16_t ind = 0;
    const char16_t c = at(w.PgPt + 1);
    if (!isDigit(c)) {
        ++w.PgPt;
        if (!isMemLetter(c)) {
            jumpErr(QString(QChar(cmd)) + QStringLiteral("_"));
            return;
        }
        ind = c;
        if (!isDigit(at(w.PgPt + 1))) {
            ++w.PgPt;
            jumpErr(QString(QChar(cmd)) + QStringLiteral("_ _"));
            return;
        }
    }
    int32_t n = scanIndex(Scan::General);
    if (n < 0) return;
    if (ind) {
        if (n > memLimit(ind)) {
            serialEventsOff(w);
            err(QString(), memKind(ind), kCnt1);
            return;
        }
        n = roundIndex(memValue(ind, n));
    }

    if (cmd == u'C') {
        if (++w.CallN >= 101) {
            jumpErr(QStringLiteral("Callは 100重 まで"));
            return;
        }
        w.CallPt[size_t(w.CallN)] = w.PgPt;
    }
    if (n > 10000) {
        serialEventsOff(w);
        err(QString(QChar(cmd)), QStringLiteral("LEr"), kCnt1);
        return;
    }
    if (n < 0) {   // negative (or not a number) from an indirection
        serialEventsOff(w);
        fault(9, kCnt1);
        return;
    }
    const int32_t to = w.LblPt[size_t(n)];
    if (to <= 0) {
        jumpErr(cmd == u'G' ? QStringLiteral("ジャンプ先( :L_ )がない")
                            : QStringLiteral("コール先( :L_ )がない"));
        return;
    }
    // The loop reads on after the first character that follows the number.
    w.PgPt = to;
}

void Interp::ReturnTr() {
    if (w.CallN < 1) {
        err(QStringLiteral("Return先がない"), kErMsg, QStringLiteral("FXPG"));
        return;
    }
    w.PgPt = w.CallPt[size_t(w.CallN)];
    --w.CallN;
}

// ---------------------------------------------------------------- L, Z and z

// PgPt on the memory letter mem; reads the cell number (digits, or an
// indirection letter and digits) and leaves PgPt on its last digit. The
// cells are checked against the arrays only.
bool Interp::flowCell(char16_t mem, int32_t& k, FlowState::SoFar& soFar, const QString& proc) {
    char16_t ind = 0;
    const char16_t c = at(w.PgPt + 1);
    if (!isDigit(c)) {
        ++w.PgPt;
        if (!isMemLetter(c)) {
            serialEventsOff(w);
            err(text(soFar, u"_"), kErMsg, proc);
            return false;
        }
        ind = c;
        soFar.add(ind);
        if (!isDigit(at(w.PgPt + 1))) {
            ++w.PgPt;
            serialEventsOff(w);
            err(text(soFar, u"_"), kErMsg, proc);
            return false;
        }
    }
    soFar.add(at(w.PgPt + 1));
    int32_t n = scanIndex(Scan::General);
    if (n < 0) return false;
    if (ind) {
        if (n >= memCells(ind)) {
            serialEventsOff(w);
            fault(9, proc);
            return false;
        }
        n = roundIndex(memValue(ind, n));
    }
    if (n < 0 || n >= memCells(mem)) {
        serialEventsOff(w);
        fault(9, proc);
        return false;
    }
    k = n;
    return true;
}

// PgPt on the last character before the skip form.
void Interp::flowSkip(const FlowState::SoFar& soFar, const QString& proc) {
    const int32_t form = ++w.PgPt;
    const char16_t c = at(form);
    if (c >= u'1' && c <= u'9') {
        w.PgPt = form + 10 * (c - u'0');
        return;
    }
    if (c == u'_') {
        for (int32_t p = form + 1; p <= w.PgLen; ++p) {
            if (at(p) == u'_') {
                w.PgPt = p;
                return;
            }
        }
        serialEventsOff(w);
        err(text(soFar, u"   文字列の最後を示す _ がない"), kErMsg, proc);
        return;
    }
    serialEventsOff(w);
    err(text(soFar, u"_  (1～9, _)"), kErMsg, proc);
}

void Interp::LoopTr() {
    FlowState::SoFar soFar;
    soFar.add(u'L');
    const char16_t mem = at(++w.PgPt);
    if (!isMemLetter(mem)) {
        serialEventsOff(w);
        err(QStringLiteral("L_"), kErMsg, kCntL);
        return;
    }
    soFar.add(mem);
    int32_t k;
    if (!flowCell(mem, k, soFar, kCntL)) return;

    const char16_t st = at(++w.PgPt);
    if (st != u'I' && st != u'D' && st != u'*') {
        serialEventsOff(w);
        err(text(soFar, u"_"), kErMsg, kCntL);
        return;
    }
    soFar.add(st);

    if (mem == u'M') {
        int32_t& cell = w.MMmry[size_t(k)];
        if (cell == w.IntX()) {
            flowSkip(soFar, kCntL);
            return;
        }
        const int64_t step = st == u'I' ? 1 : st == u'D' ? -1 : w.MMmry[0];
        const int64_t r = int64_t(cell) + step;
        if (r < INT32_MIN || r > INT32_MAX) {
            serialEventsOff(w);
            fault(6, kCntL);
            return;
        }
        cell = int32_t(r);
    } else {
        double& cell = mem == u'N' ? w.NMmry[size_t(k)] : w.XMmry[size_t(k)];
        if (cell == w.X()) {
            flowSkip(soFar, kCntL);
            return;
        }
        const double step = st == u'I' ? 1.0
                          : st == u'D' ? -1.0
                                       : (mem == u'N' ? w.NMmry[0] : w.XMmry[0]);
        const double r = cell + step;
        if (!std::isfinite(r)) {
            serialEventsOff(w);
            fault(6, kCntL);
            return;
        }
        cell = r;
    }
    ++w.PgPt;   // the body runs after the skip form
}

void Interp::SkipTr() {
    FlowState::SoFar soFar;
    soFar.add(w.PgCh);
    double v = 0;
    if (w.PgCh == u'z') {
        const char16_t mem = at(++w.PgPt);
        if (!isMemLetter(mem)) {
            serialEventsOff(w);
            err(QStringLiteral("z_"), kErMsg, kCntZ);
            return;
        }
        soFar.add(mem);
        int32_t k;
        if (!flowCell(mem, k, soFar, kCntZ)) return;
        v = memValue(mem, k);
    }

    const char16_t op = at(++w.PgPt);
    if (op != u'=' && op != u'<' && op != u'>') {
        serialEventsOff(w);
        err(text(soFar, u"_"), kErMsg, kCntZ);
        return;
    }
    soFar.add(op);
    const bool orEqual = at(w.PgPt + 1) == u'=';
    if (orEqual) {
        ++w.PgPt;
        soFar.add(u'=');
    }
    const double x = w.X();
    const bool cond = op == u'=' ? v == x
                    : op == u'<' ? (v < x || (orEqual && v == x))
                                 : (v > x || (orEqual && v == x));
    if (cond) {
        ++w.PgPt;   // on into the text after the skip form
        return;
    }
    flowSkip(soFar, kCntZ);
}

} // namespace morva
