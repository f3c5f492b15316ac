// The N, M and X memories, memory clear and program initialisation.
#include "lang/interp.h"
#include "text/binary_memory.h"
#include "text/textmem.h"

#include <cmath>

namespace morva {

namespace {

// Outside the functions: a function-local static costs a guard test per command.
const QString kProc = QStringLiteral("Mmry");
const QString kMNX = QStringLiteral("MNX");
const QString kNEr = QStringLiteral("NEr");
const QString kMEr = QStringLiteral("MEr");
const QString kXEr = QStringLiteral("XEr");

bool isModifier(char16_t c) {
    return c == u'i' || c == u'd' || c == u'I' || c == u'D' || c == u'C';
}

QString chars(std::initializer_list<char16_t> cs) {
    QString s;
    for (char16_t c : cs) s += QChar(c);
    return s;
}

} // namespace

const QString& Interp::memKind(char16_t mem) {
    return mem == u'N' ? kNEr : mem == u'M' ? kMEr : kXEr;
}

// Kept out of line so the short path stays small.
[[gnu::noinline]] int32_t Interp::scanIndexFull(Scan mode) {
    NmbrTr(1, mode);
    if (w.ErrStop) return -1;
    return roundIndex(w.NmbrVal);
}

void Interp::MmryTr() {
    // The common form, a letter and its cell digits, without the general
    // path's modifier and indirection tests.
    if (!isDigit(at(w.PgPt + 1))) {
        MmryFullTr();
        return;
    }
    const int32_t k = scanIndex(Scan::Integer);   // never negative here
    if (k < 0) return;
    const size_t i = size_t(k);
    switch (w.PgCh) {
    case u'N':
        lift();
        if (k > 2050) break;
        w.X() = w.NMmry[i];
        return;
    case u'n':
        if (k > 2050) break;
        w.NMmry[i] = w.X();
        return;
    case u'X':
        lift();
        if (k > 1050) break;
        w.X() = w.XMmry[i];
        return;
    case u'x':
        if (k > 1050) break;
        w.XMmry[i] = w.X();
        return;
    case u'M':
        lift();
        if (k > 20050) break;
        w.IntX() = w.MMmry[i];
        w.X() = w.IntX();
        return;
    default:   // "m"
        if (k > 20050) break;
        w.MMmry[i] = w.IntX();
        return;
    }
    const char16_t c = w.PgCh;
    err(kMNX, memKind(c >= u'a' ? char16_t(c - (u'n' - u'N')) : c), kProc);
}

void Interp::MmryFullTr() {
    const char16_t c1 = w.PgCh;
    const bool recall = c1 == u'N' || c1 == u'M' || c1 == u'X';
    const char16_t mem = recall ? c1 : char16_t(c1 - (u'n' - u'N'));
    char16_t mod = 0, ind = 0;

    // Letter, optional modifier, optional indirection letter, digits; the
    // character after the letter is not a digit here.
    char16_t c = at(++w.PgPt);
    if (isModifier(c)) {
        mod = c;
        c = at(w.PgPt + 1);
        if (!isDigit(c)) {
            ++w.PgPt;
            if (!isMemLetter(c)) {
                err(chars({c1, mod, u'_'}), kErMsg, kProc);
                return;
            }
            ind = c;
            if (!isDigit(at(w.PgPt + 1))) {
                ++w.PgPt;
                err(chars({c1, mod, ind, u'_'}), kErMsg, kProc);
                return;
            }
        }
    } else if (isMemLetter(c)) {
        ind = c;
        if (!isDigit(at(w.PgPt + 1))) {
            ++w.PgPt;
            err(chars({c1, ind, u'_'}), kErMsg, kProc);
            return;
        }
    } else {
        err(chars({c1, u'_'}), kErMsg, kProc);
        return;
    }
    int32_t k = scanIndex(Scan::Integer);
    if (k < 0) return;
    if (ind) {
        if (k > memLimit(ind)) {
            err(kMNX, memKind(ind), kProc);
            return;
        }
        k = roundIndex(memValue(ind, k));
    }

    if (recall && mod != u'I' && mod != u'D') lift();

    if (k > memLimit(mem)) {
        err(kMNX, memKind(mem), kProc);
        return;
    }
    if (k < 0) {   // negative (or not a number) from an indirection
        fault(9, kProc);
        return;
    }
    const size_t i = size_t(k);

    if (mem == u'M') {
        int32_t& cell = w.MMmry[i];
        int64_t r;
        switch (mod) {
        case 0:
            if (recall) {
                w.IntX() = cell;
                w.X() = cell;
            } else {
                cell = w.IntX();
            }
            return;
        case u'C':
            if (!recall) {
                std::swap(cell, w.IntX());
                lift();
                w.X() = w.IntX();
            }
            return;
        case u'i': r = int64_t(cell) + w.IntX(); break;
        case u'd': r = int64_t(cell) - w.IntX(); break;
        case u'I': r = int64_t(cell) + 1; break;
        default: r = int64_t(cell) - 1; break;   // "D"
        }
        if (r < INT32_MIN || r > INT32_MAX) {
            fault(6, kProc);
            return;
        }
        cell = int32_t(r);
        return;
    }

    double& cell = (mem == u'N') ? w.NMmry[i] : w.XMmry[i];
    double r;
    switch (mod) {
    case 0:
        if (recall) w.X() = cell;
        else cell = w.X();
        return;
    case u'C':
        if (!recall) {
            const double old = cell;
            cell = w.X();
            lift();
            w.X() = old;
        }
        return;
    case u'i': r = cell + w.X(); break;
    case u'd': r = cell - w.X(); break;
    case u'I': r = cell + 1; break;
    default: r = cell - 1; break;   // "D"
    }
    if (!std::isfinite(r)) {
        fault(6, kProc);
        return;
    }
    cell = r;
}

void Interp::MemoryClear() {
    w.NMmry.fill(0);
    w.MMmry.fill(0);
    w.XMmry.fill(0);
    w.XMmryExt.fill(0);
    for (QString& j : w.rc.JMmry) j.clear();
    // Other memories that this clear empties are added here.
    setLbl(Lbl2, QStringLiteral("メモリ( N, M, X, J )を消去"));
}

void Interp::PrgrmINI() {
    RunReset();
    MemoryClear();
    clearTextMemories(w);
    bnry::clearAll(w);
    // Everything else that initialisation empties is added here.
    setLbl(Lbl2, QStringLiteral("プログラムを初期化"));
}

void Interp::PrgrmINI_Click() {
    if (w.BusySw) return;
    // It resets the run state, so a run (halted or not) must end first.
    if (w.PgON > 0) {
        setLbl(Lbl2, QStringLiteral("プログラムの終了が必要"));
        setLbl(Lbl4, QStringLiteral("プログラムの終了が必要"));
        return;
    }
    if (w.ErrStop == 10000) PctrBClr();
    w.PgON = 0;
    w.ErrStop = 0;
    w.BusySw = true;
    w.EscKey = 0;
    setLblColor(Lbl2, w.set.LblClr);
    PrgrmINI();
    w.BusySw = false;
}

} // namespace morva
