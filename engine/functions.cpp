// Functions and transformations of X, the split command and the graph cells.
#include "engine/engine.h"
#include "engine/numeric.h"

#include <algorithm>
#include <cmath>

namespace kep {

namespace {

constexpr ext kPi = 3.14159265358979323846264338327950288L;

// The x87 logarithm (fyl2x) differs between processor makers in the last
// bits, so an exact power of ten or two could miss its integer logarithm on
// one of them ("1000la" as 3 + 2^-62); those are given exactly.
ext log10Exact(ext x) {
    const ext r = std::log10(x);
    const ext k = rintx(r);
    // The distance test only screens out values far from an integer logarithm. The exact
    // comparison decides, so a neighbour of 1000 keeps its computed logarithm while 1000 itself
    // gives 3.
    if (std::fabs(r - k) < 1e-9L && pow10x(int(k)) == x) return k;
    return r;
}

ext log2Exact(ext x) {
    int e;
    // frexp returns a mantissa from 0.5 up to 1, so a power of two shows as exactly 0.5 with an
    // exponent one above its logarithm: 8 is 0.5 * 2^4 and gives 3.
    if (std::frexp(x, &e) == 0.5L) return e - 1;
    return std::log2(x);
}

} // namespace

// On entry pos_ stands on the command character. Modifier letters are read ahead with at() and
// consumed by moving pos_, so the caller goes on behind them. The result is kGo or the code of a
// failure.
int Engine::function(uint8_t c) {
    switch (c) {
    case '|': X_ = std::fabs(X_); return kGo;
    case '~': X_ = -X_; return kGo;
    case 'D': X_ = X_ * X_; return kGo;
    case 'd':
        if (tiny(X_)) return fail(0, pos_);
        X_ = 1 / X_;
        return kGo;
    case 'r':
        if (X_ < 0) return fail(12, pos_);
        X_ = std::sqrt(X_);
        return kGo;
    case 'I':
        // From 1e18 on X stays as it is and setIntX is not called.
        if (std::fabs(X_) < 1e18L) {
            X_ = std::trunc(X_);
            setIntX();
        }
        return kGo;
    case 'F': {
        X_ = std::fabs(X_) < 1e18L ? X_ - std::trunc(X_) : 0;
        const uint8_t o = at(pos_ + 1);
        if (o == 'f' || o == 'q') {
            ++pos_;
            const ext s = o == 'f' ? 1e15L : 1e9L;
            // Rounds to 15 or 9 decimals. The result can reach 1: 0.9999999999 with q scales to
            // 999999999.9 and rounds up.
            X_ = rintx(X_ * s) / s;
        }
        return kGo;
    }
    case 's': case 'c': case 't': {
        ext x = X_;
        if (at(pos_ + 1) == 'd') {
            ++pos_;
            x = x * kPi / 180;
        }
        X_ = c == 's' ? std::sin(x) : (c == 'c' ? std::cos(x) : std::tan(x));
        return kGo;
    }
    case 'a': {
        const uint8_t k = at(pos_ + 1);
        if (k != 's' && k != 'c' && k != 't') return failChars(1, pos_ + 1, 0);
        ++pos_;
        // acos of a negative argument is pi minus the angle of |X| (0..pi).
        ext r = k == 's' ? std::asin(X_) : (k == 'c' ? std::acos(X_) : std::atan(X_));
        if (at(pos_ + 1) == 'd') {
            ++pos_;
            r = r * 180 / kPi;
        }
        X_ = r;
        return kGo;
    }
    case 'l': {
        const uint8_t k = at(pos_ + 1);
        if (X_ == 0) return fail(10, pos_);
        if (X_ < 0) return fail(11, pos_);
        advance();
        // Base ten is the fallback for a letter other than e or b, and advance() has consumed that
        // letter too.
        X_ = k == 'e' ? std::log(X_) : (k == 'b' ? log2Exact(X_) : log10Exact(X_));
        return kGo;
    }
    case '!': return factorial();
    case 'B':
        if (at(pos_ + 1) == 'f') {
            ++pos_;
            if (std::fabs(X_) >= 1) return fail(55, pos_);
            X_ = std::exp2(X_);
            return kGo;
        }
        // The bound keeps the power within the normal range of the format. The exponent is
        // truncated toward zero: 3.9 gives 8 and -3.9 gives 0.125.
        if (std::fabs(X_) >= 16381) return fail(54, pos_);
        X_ = std::ldexp(ext(1), int(std::trunc(X_)));
        return kGo;
    case 'A': {
        // Unlike B, this rounds the exponent to the nearest integer, so 2.6 gives 1000. 10^4932 is
        // the largest power of ten the format holds.
        const ext k = rintx(X_);
        if (std::fabs(k) > 4932) return fail(100, pos_);
        X_ = pow10x(int(k));
        return kGo;
    }
    case '^': return power();
    case 'Q': return roundDigits(true);
    case 'q': return roundDigits(false);
    case '>': return split();
    default: return kGo;
    }
}

int Engine::factorial() {
    if (X_ < 0) return failChars(6, pos_, 0);
    // 1754! is the largest factorial that fits the format.
    if (X_ >= 1755) return fail(53, pos_);
    if (X_ == 0) {
        X_ = 1;
        return kGo;
    }
    // At least 1, so an X between 0 and 1 skips the loop and is returned unchanged. For 5 the loop
    // runs four times: 5 * 4 * 3 * 2 * 1 = 120.
    const int64_t k = std::max<int64_t>(toInt64(X_), 1);
    ext r = X_, f = X_;
    for (int64_t i = 1; i < k; ++i) {
        f -= 1;
        r *= f;
    }
    X_ = r;
    return kGo;
}

int Engine::hyperbolic() {
    const uint8_t n = at(pos_ + 1);
    ++pos_;
    if (n == 'a') {
        const uint8_t k = at(pos_ + 1);
        if (k != 's' && k != 'c' && k != 't') return failChars(1, pos_ + 1, 0);
        ++pos_;
        const ext x = X_;
        ext r;
        if (k == 's') {
            r = std::asinh(x);
        } else if (k == 'c') {
            if (x < 1) return fail(51, pos_);
            r = std::acosh(x);
        } else {
            if (x * x >= 1) return fail(52, pos_);
            r = std::atanh(x);
        }
        if (at(pos_ + 1) == 'd') {
            ++pos_;
            r = r * 180 / kPi;
        }
        X_ = r;
        return kGo;
    }
    ext x = X_;
    if (at(pos_ + 1) == 'd') {
        ++pos_;
        x = x * kPi / 180;
    }
    // e^11356 is close to the largest value of the format. The test precedes the choice of
    // function, so tanh is refused there as well.
    if (x >= 11356) return fail(50, pos_);
    X_ = n == 's' ? std::sinh(x) : (n == 'c' ? std::cosh(x) : std::tanh(x));
    if (tiny(X_)) X_ = 0;
    return kGo;
}

// The exponent is parsed with a local p, and pos_ moves only once it is valid. It is a signed
// integer or the content of an X, N or M cell, whose index is checked before the cell is read.
int Engine::power() {
    int64_t p = pos_;
    const uint8_t c = at(p + 1);
    ext e;
    if (c == '+' || c == '-' || isDigit(c)) {
        if (!isDigit(c)) {
            ++p;
            if (!isDigit(at(p + 1))) return failChars(1, p + 1, 0);
        }
        const int64_t v = digits(p);
        e = c == '-' ? -ext(v) : ext(v);
    } else if (c == 'X' || c == 'N' || c == 'M') {
        ++p;
        const int64_t j = digits(p);   // no digits: cell 0
        if (int r = checkIndex(c, j, p); r != kGo) return r;
        e = c == 'X' ? xmem(j) : (c == 'N' ? ext(a_.NMmry[j]) : ext(a_.MMmry[j]));
    } else {
        return failChars(1, p + 1, 0);
    }
    pos_ = p;
    // Zero stays zero whatever the exponent, 0 and negative ones included.
    if (X_ == 0) return kGo;
    // The power is taken of |X|, so -2 with exponent 3 gives 8.
    ext r = std::pow(std::fabs(X_), e);
    if (std::isinf(r)) {
        X_ = 0;
        return fail(101, pos_);
    }
    if (tiny(r)) r = 0;
    X_ = r;
    return kGo;
}

int Engine::roundDigits(bool halfEven) {
    const uint8_t k = at(pos_ + 1);
    advance();
    // A character below '1', or the end of the text, leaves X unchanged.
    if (k < '1' || X_ == 0) return kGo;
    // Letters continue the digits: 'A' is 65 - 55 = 10, and the count is capped at 18.
    const int n = k <= '9' ? k - '0' : std::min(k - 55, 18);
    // s is the decimal place of the last digit kept. For 1234.5 and n = 2 it is 3 - 2 + 1 = 2:
    // 12.345 rounds to 12 and scales back to 1200.
    const int s = decimalExponent(X_) - n + 1;
    if (s > 4932 || s < -4932) return fail(100, pos_);
    ext m = scale10(X_, -s);
    m = halfEven ? rintx(m) : std::round(m);
    X_ = scale10(m, s);
    return kGo;
}

int Engine::split() {
    int32_t* R = a_.IntReg;
    const uint8_t k = at(pos_ + 1);
    // These letters recall a stored part into X and IntX, with the old X moved to Y.
    if (k == 'A' || k == 'B' || k == 'C' || k == 'X') {
        ++pos_;
        const int32_t v = R[k == 'A' ? cell::SplitA : k == 'B' ? cell::SplitB : k == 'C' ? cell::SplitC : cell::IntX];
        lift();
        X_ = v;
        R[cell::IntX] = v;
        return kGo;
    }
    const bool twice = k == '>';
    if (twice) ++pos_;
    int e = X_ == 0 ? 0 : decimalExponent(X_);
    // A value in the int32 range is kept whole in SplitA, unless ">>" forces the mantissa form.
    if (!twice && X_ >= -2147483648.0L && X_ <= 2147483647.0L) {
        const int32_t r = int32_t(toInt64(X_));
        R[cell::IntX] = R[cell::SplitA] = r;
        R[cell::SplitB] = 0;
        R[cell::SplitC] = std::max(e, 0);
    } else {
        // Mantissa in [1, 10) scaled to 18 digits: two exact parts of nine.
        const ext m = scale10(X_, -e);
        // With ">>", 1.0009765625 becomes 100097656250000000, split into 100097656 and 250000000
        // with exponent 0. Both parts carry the sign of X.
        const int64_t v = toInt64(m * 1e17L);
        int64_t hi = v / 1000000000, lo = v % 1000000000;
        // A mantissa that reaches 10 would make hi ten digits long, so it is stored as 1.0 with
        // the exponent raised by one.
        if (hi >= 1000000000 || hi <= -1000000000) {
            hi = hi > 0 ? 100000000 : -100000000;
            lo = 0;
            ++e;
        }
        R[cell::IntX] = R[cell::SplitA] = int32_t(hi);
        R[cell::SplitB] = int32_t(lo);
        R[cell::SplitC] = e;
    }
    // lift() must come before X is overwritten: Y then holds the number that was split and X its
    // exponent.
    lift();
    X_ = R[cell::SplitC];
    return kGo;
}

// Lower-case letters store X in a graph cell and upper-case ones read it back after lift(): cells
// 1 to 3 plain, 4 to 6 for L, 7 to 9 for R. The other commands return a code of 0 or more, which
// cannot be mistaken for kGo (-1).
int Engine::graph() {
    const uint8_t k = at(pos_ + 1);
    double* G = a_.GrfCell;
    switch (k) {
    case 'x': case 'y': case 'z':
        ++pos_;
        G[1 + k - 'x'] = toDouble(X_);
        return kGo;
    case 'X': case 'Y': case 'Z':
        ++pos_;
        lift();
        X_ = G[1 + k - 'X'];
        return kGo;
    case 'R': case 'L': {
        const uint8_t w = at(pos_ + 2);
        const int base = k == 'R' ? 7 : 4;
        if (w >= 'x' && w <= 'z') {
            pos_ += 2;
            // L cells receive the absolute value, R cells keep the sign.
            G[base + w - 'x'] = toDouble(k == 'R' ? X_ : std::fabs(X_));
            return kGo;
        }
        if (w >= 'X' && w <= 'Z') {
            pos_ += 2;
            lift();
            X_ = G[base + w - 'X'];
            return kGo;
        }
        if (k == 'L' && (w == 'c' || w == 'C')) {
            pos_ += 2;
            G[10] = toDouble(X_);
            return w == 'c' ? 11 : 12;
        }
        return failChars(2, pos_ + 2, 1);
    }
    case 'c': ++pos_; return 0;
    case 'C': ++pos_; return 4;
    case 'P': ++pos_; return 1;
    case 'p': ++pos_; return 2;
    case 'J': ++pos_; return 3;
    case 'S': case 's': {
        ++pos_;
        const bool l = at(pos_ + 1) == 'L';
        if (l) ++pos_;
        // S gives 15, SL 16, s 17 and sL 18.
        return k == 'S' ? (l ? 16 : 15) : (l ? 18 : 17);
    }
    case 'E': ++pos_; return 19;
    default: return failChars(1, pos_ + 1, 0);
    }
}

} // namespace kep
