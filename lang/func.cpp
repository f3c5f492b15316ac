// Mathematical functions: one letter, sometimes with option characters,
// replaces X by a function of X. Option characters that are not taken are
// left for the loop to execute next.
//
// Results never leave the Double range silently: an intermediate or final
// inf is the overflow fault 6 and an undefined value the invalid-argument
// fault 5, reported with the command's own procedure name.
#include "lang/interp.h"
#include "base/numtext.h"
#include "lang/rounding.h"

#include <cmath>

namespace morva {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kE = 2.7182818284590455;

inline double fin(double v) {
    if (std::isnan(v)) throw VbFault{5};
    if (std::isinf(v)) throw VbFault{6};
    return v;
}

inline double toRad(double x) { return fin(x * kPi) / 180; }
inline double toDeg(double x) { return fin(x * 180) / kPi; }

// Results of the inverse, logarithmic and hyperbolic functions are kept to
// 15 significant digits so that log 1000 or asin 0.5 in degrees come out
// exact.
inline double round15(double v) { return fin(round45(v, 15)); }

// Reports of the function commands: kind "ErMsg", procedure "FX" or "HyprFn".
[[gnu::cold]] void fxErr(Interp& in, const QString& text) {
    in.err(text, kErMsg, QStringLiteral("FX"));
}
[[gnu::cold]] void hypErr(Interp& in, const QString& text) {
    in.err(text, kErMsg, QStringLiteral("HyprFn"));
}

} // namespace

bool Interp::takeOption(char16_t c) {
    if (at(w.PgPt + 1) != c) return false;
    ++w.PgPt;
    return true;
}

double Interp::N45Tr(double v, int n) {
    if (v == 0) return 0;
    if (n >= 16) {
        // Joins with the database window: there the message goes to its own
        // display and the run is stopped with ErrStop = 1.
        err(QStringLiteral("15桁まで"), kErMsg, QStringLiteral("N45Tr"));
        return v;
    }
    const double r = round45(v, n);
    if (!std::isfinite(r)) {
        fault(6, QStringLiteral("N45Tr"));
        return v;
    }
    return r;
}

bool Interp::FuncTr() {
    switch (w.PgCh) {
    case u'|': case u'~': case u'D': case u'd': case u'r': case u'A': case u'B':
    case u's': case u'c': case u't': case u'a': case u'l': case u'e': case u'p':
    case u'I': case u'F': case u'Q': case u'q': case u'^': case u'>': case u'!':
        break;
    default:
        return false;
    }
    try {
        FuncBody();
    } catch (const VbFault& f) {
        fault(f.number, QStringLiteral("FX"));
    }
    return true;
}

void Interp::FuncBody() {
    double& X = w.X();
    switch (w.PgCh) {
    case u'|': X = std::fabs(X); return;
    case u'~': X = -X; return;
    case u'D': X = fin(X * X); return;
    case u'd':
        if (X == 0) { fxErr(*this, QStringLiteral("1÷0")); return; }
        X = fin(1 / X);
        return;
    case u'r':
        if (X < 0) { fxErr(*this, QStringLiteral("√[-]")); return; }
        X = std::sqrt(X);
        return;
    case u'A':
        if (std::fabs(X) > 308) {
            fxErr(*this, QStringLiteral("範囲外   X A  |X| ≦ 308"));
            return;
        }
        X = fin(std::pow(10.0, std::nearbyint(X)));
        return;
    case u'B':
        takeOption(u'f');
        if (std::fabs(X) > 1023) {
            fxErr(*this, QStringLiteral("範囲外   X B  |X| ≦ 1023"));
            return;
        }
        X = std::ldexp(1.0, int(std::trunc(X)));
        return;
    case u's':
        X = std::sin(takeOption(u'd') ? toRad(X) : X);
        return;
    case u'c':
        X = std::cos(takeOption(u'd') ? toRad(X) : X);
        return;
    case u't':
        if (takeOption(u'd')) {
            X = fin(std::tan(toRad(X)));
        } else if (takeOption(u'g')) {
            // Near a multiple of pi/2 the tangent is a pole or a zero lost in
            // rounding: give 0 there.
            const double r = X - std::trunc(X / kHalfPi) * kHalfPi;
            X = std::fabs(r) > 1.57 ? 0.0 : fin(std::tan(X));
        } else {
            X = fin(std::tan(X));
        }
        return;
    case u'a': {
        ++w.PgPt;
        double g;
        switch (at(w.PgPt)) {
        case u't':
            g = std::atan(X);
            break;
        case u's':
            if (std::fabs(X) == 1) {
                g = kHalfPi * X;
            } else {
                const double t = 1 - X * X;
                if (t < 0) throw VbFault{5};
                g = std::atan(X / std::sqrt(t));
            }
            break;
        case u'c':
            if (X != 0) {
                const double q = 1 / (X * X) - 1;
                if (q < 0) throw VbFault{5};
                // 1/X² beyond the range: X is zero for the arc cosine.
                g = std::isinf(q) ? kHalfPi : std::atan(std::sqrt(q));
                // Range 0..pi: a negative argument mirrors the angle of |X|.
                if (X < 0) g = kPi - g;
            } else {
                g = kHalfPi;
            }
            break;
        default:
            fxErr(*this, QStringLiteral("a_"));
            return;
        }
        if (takeOption(u'd')) g = toDeg(g);
        X = round15(g);
        return;
    }
    case u'l': {
        if (X == 0) { fxErr(*this, QStringLiteral("log[0]")); return; }
        if (X < 0) { fxErr(*this, QStringLiteral("log[-]")); return; }
        double v;
        if (w.PgPt >= w.PgLen) {
            v = std::log10(X);
        } else {
            ++w.PgPt;
            switch (at(w.PgPt)) {
            case u'e': v = std::log(X); break;
            case u'a': v = std::log10(X); break;
            case u'b': v = std::log2(X); break;
            default: fxErr(*this, QStringLiteral("l_")); return;
            }
        }
        X = round15(v);
        return;
    }
    case u'e': lift(); X = kE; return;
    case u'p': lift(); X = kPi; return;
    case u'I':
        X = std::trunc(X);
        if (inIntRange(X)) w.IntX() = int32_t(X);
        return;
    case u'F': {
        const bool nine = takeOption(u'q');
        if (!nine) takeOption(u'f');
        X = X - std::trunc(X);
        if (nine) X = std::nearbyint(X * 1000000000) / 1000000000;
        return;
    }
    case u'Q': case u'q': QRoundTr(); return;
    case u'^': PowerTr(); return;
    case u'>': SplitTr(); return;
    case u'!': {
        X = std::trunc(X);
        if (X > 170) { fxErr(*this, QStringLiteral("範囲外   X!   X ≦ 170")); return; }
        if (X < 0) { fxErr(*this, QStringLiteral("範囲外   X!   0 < X")); return; }
        double r = X > 1 ? X : 1;
        for (double k = X - 1; k >= 1; --k) r *= k;
        X = r;
        return;
    }
    default:
        return;
    }
}

void Interp::QRoundTr() {
    const bool even = w.PgCh == u'Q';
    if (w.PgPt >= w.PgLen) return;
    ++w.PgPt;
    const char16_t c = at(w.PgPt);
    double& X = w.X();
    if (c == u' ' || X == 0) return;
    int n;
    if (c >= u'1' && c <= u'9') n = c - u'0';
    else if (c >= u'A' && c <= u'E') n = c - u'A' + 10;
    else return;
    X = fin(even ? roundSigEven(X, n) : round45(X, n));
}

void Interp::PowerTr() {
    ++w.PgPt;
    const char16_t c = at(w.PgPt);
    double ex;
    if (c == u'+' || c == u'-' || isDigit(c)) {
        NmbrTr(0, Scan::General);
        if (w.ErrStop) return;
        ex = w.NmbrVal;
    } else {
        // The index is read before the memory letter is judged, so a missing
        // index is the scanner's report.
        NmbrTr(1, Scan::Integer);
        if (w.ErrStop) return;
        const double i = w.NmbrVal;
        switch (c) {
        case u'X':
            if (i > 1050) { err(QStringLiteral("^"), QStringLiteral("XEr"), QStringLiteral("FX")); return; }
            ex = w.XMmry[size_t(i)];
            break;
        case u'N':
            if (i > 2050) { err(QStringLiteral("^"), QStringLiteral("NEr"), QStringLiteral("FX")); return; }
            ex = w.NMmry[size_t(i)];
            break;
        case u'M':
            if (i > 20050) { err(QStringLiteral("^"), QStringLiteral("MEr"), QStringLiteral("FX")); return; }
            ex = w.MMmry[size_t(i)];
            break;
        default:
            fxErr(*this, QStringLiteral("^_   ") + QChar(c) + QStringLiteral(" [") +
                             QString::number(unsigned(c), 16).toUpper() + QChar(']'));
            return;
        }
    }
    const double b = std::fabs(w.X());
    if (b == 0 && ex < 0) throw VbFault{5};
    w.X() = fin(std::pow(b, ex));
}

void Interp::SplitTr() {
    auto& A = w.IntReg[kep::cell::SplitA];
    auto& B = w.IntReg[kep::cell::SplitB];
    auto& C = w.IntReg[kep::cell::SplitC];
    const char16_t n = at(w.PgPt + 1);
    if (n == u'A' || n == u'B' || n == u'C') {
        ++w.PgPt;
        const int32_t v = n == u'A' ? A : n == u'B' ? B : C;
        w.IntX() = v;
        lift();
        w.X() = v;
        return;
    }
    if (n == u'X') {
        ++w.PgPt;
        lift();
        w.X() = w.IntX();
        return;
    }
    const bool longForm = n == u'>';
    if (longForm) ++w.PgPt;
    const double x = w.X();
    int32_t c = x == 0 ? 0 : decExponent(x);
    if (!longForm && inIntRange(x)) {
        w.IntX() = int32_t(std::nearbyint(x));
        A = w.IntX();
        if (c < 0) c = 0;
        B = 0;
    } else {
        // The first nine significant digits before the point, then the next
        // six after it.
        double g = round45(scale10(x, 8 - c), 15);
        int32_t first = int32_t(std::trunc(g));
        g = round45((g - first) * 1000000000, 6);
        B = int32_t(std::nearbyint(g));
        // Rounding carried into a tenth digit, either sign.
        if (first == 1000000000 || first == -1000000000) {
            first /= 10;
            ++c;
        }
        w.IntX() = first;
        A = first;
    }
    C = c;
    lift();
    w.X() = c;
}

void Interp::HypTr() {
    try {
        HypBody();
    } catch (const VbFault& f) {
        fault(f.number, QStringLiteral("HyprFn"));
    }
}

void Interp::HypBody() {
    double& X = w.X();
    const char16_t f = at(w.PgPt);
    if (f == u's' || f == u'c' || f == u't') {
        if (takeOption(u'd')) X = toRad(X);
        const double x = X;
        if (x > 709.7) {
            hypErr(*this, QStringLiteral("h") + QChar(f) + QStringLiteral("  x(") + numText(x) +
                              QStringLiteral(") > 709.7"));
            return;
        }
        const double ep = fin(std::exp(x)), em = fin(std::exp(-x));
        double r;
        if (f == u's') r = (ep - em) / 2;
        else if (f == u'c') r = (ep + em) / 2;
        else r = (ep - em) / (ep + em);
        X = round15(r);
        return;
    }
    // "ha" and its required third letter.
    ++w.PgPt;
    double r;
    switch (at(w.PgPt)) {
    case u's': {
        // ln(x + √(x² + 1)) taken on |x|: for a negative x the sum would
        // cancel to nothing long before the result is large.
        const double a = std::fabs(X);
        r = fin(std::log(a + std::sqrt(fin(a * a) + 1)));
        if (X < 0) r = -r;
        break;
    }
    case u't':
        if (X * X >= 1) {
            hypErr(*this, QStringLiteral("hat  x^2 (") + numText(X) + QStringLiteral(") ≧ 1"));
            return;
        }
        r = std::log((1 + X) / (1 - X)) / 2;
        break;
    case u'c':
        if (X < 1) {
            hypErr(*this, QStringLiteral("hac  x(") + numText(X) + QStringLiteral(") < 1"));
            return;
        }
        r = fin(std::log(X + std::sqrt(fin(X * X) - 1)));
        break;
    default:
        hypErr(*this, QStringLiteral("a_"));
        return;
    }
    if (takeOption(u'd')) r = toDeg(r);
    X = round15(r);
}

} // namespace morva
