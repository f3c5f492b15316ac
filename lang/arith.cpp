// Arithmetic operators and parentheses. The language works like a calculator
// with precedence: the right operand is always X, a pending * or / takes Y
// (filled by the lift when the right operand was loaded), a pending + or -
// takes S. Nothing pending is applied at the end of the text.
#include "lang/interp.h"
#include "base/numtext.h"

#include <cmath>

namespace morva {
namespace {

[[noreturn, gnu::noinline, gnu::cold]] void overflow() { throw VbFault{6}; }

// A result beyond the Double range is the overflow fault, never an inf in X.
inline double checked(double v) {
    if (!std::isfinite(v)) [[unlikely]] overflow();
    return v;
}

inline bool isMulOp(char16_t c) { return c == u'*' || c == u'/'; }

// Ties to even in the current rounding mode, as nearbyint, for |v| < 2^51,
// without a library call on every "=".
inline double roundToEven(double v) {
    constexpr double kShift = 6755399441055744.0;   // 1.5 * 2^52
    return (v + kShift) - kShift;
}

[[gnu::noinline, gnu::cold]] void divisionByZero(Interp& in) {
    in.err(QStringLiteral("÷0"), kErMsg, QStringLiteral("F4XD"));
}

// The operator path runs once per command in tight loops: kept inline, only
// the report leaves the line. False after "÷0" was reported.
inline bool applyMul(Interp& in, Workbench& w) {
    if (w.Ch4XD == u'*') {
        w.X() = checked(w.Y() * w.X());
    } else if (w.Ch4XD == u'/') {
        if (w.X() == 0) [[unlikely]] {
            divisionByZero(in);
            return false;
        }
        w.X() = checked(w.Y() / w.X());
    }
    return true;
}

inline void applyAdd(Workbench& w) {
    if (w.Ch4PM == u'+') w.X() = checked(w.S() + w.X());
    else if (w.Ch4PM == u'-') w.X() = checked(w.S() - w.X());
}

} // namespace

void Interp::ArithTr() {
    const char16_t op = w.PgCh;
    switch (op) {
    case u'+':
    case u'-':
        if (isMulOp(w.Ch4XD)) {
            if (!applyMul(*this, w)) return;
            w.Ch4XD = kOpApplied;
        }
        applyAdd(w);
        w.Ch4PM = op;
        w.S() = w.X();
        return;
    case u'*':
    case u'/':
        if (isMulOp(w.Ch4XD) && !applyMul(*this, w)) return;
        w.Ch4XD = op;
        return;
    case u'=': {
        if (isMulOp(w.Ch4XD)) {
            if (!applyMul(*this, w)) return;
            w.Ch4XD = kOpApplied;
        }
        applyAdd(w);
        w.Ch4PM = kOpApplied;
        const double x = w.X();
        if (inIntRange(x)) w.IntX() = int32_t(roundToEven(x));
        return;
    }
    default:
        return;
    }
}

void Interp::PrnTr() {
    const char16_t c = w.PgCh;
    if (c == u'(' || c == u'[') {
        if (w.CNo >= ArithState::kMaxDepth) {
            w.CNo = ArithState::kMaxDepth + 1;
            err(QStringLiteral("カッコは 50重 まで"), kErMsg, QStringLiteral("Cnt4"));
            return;
        }
        PrnLevel& lv = w.ar.PrnStk[size_t(++w.CNo)];
        lv.xd = w.Ch4XD;
        lv.pm = w.Ch4PM;
        lv.x = w.X();
        lv.s = w.S();
        w.Ch4XD = w.Ch4PM = u' ';
        return;
    }
    if (w.CNo <= 0) {
        err(QStringLiteral("[ or (  がない"), kErMsg, QStringLiteral("Cnt4"));
        return;
    }
    if (isMulOp(w.Ch4XD) && !applyMul(*this, w)) return;
    applyAdd(w);
    const PrnLevel& lv = w.ar.PrnStk[size_t(w.CNo)];
    w.Ch4XD = lv.xd;
    w.Ch4PM = lv.pm;
    w.Y() = lv.x;
    w.S() = lv.s;
    --w.CNo;
}

} // namespace morva
