#pragma once
// Decimal rounding shared by the function commands and every other command
// that rounds to significant digits. Pure functions: the checks and reports
// belong to the callers (Interp::N45Tr reports).
#include <cmath>

namespace morva {

// floor(log10|v|) for a finite non-zero v. ln|v| / ln 10 comes out a hair
// low at exact powers of ten (1000 gives 2.9999999999999996), so the
// exponent is checked against the power itself.
inline int decExponent(double v) {
    const double a = std::fabs(v);
    int e = int(std::floor(std::log10(a)));
    if (e > -308 && e <= 308 && std::pow(10.0, e) > a) --e;
    else if (e < 308 && std::pow(10.0, e + 1) <= a) ++e;
    return e;
}

// v × 10^k. The power is exact up to 10^22 and dividing by an exact power
// keeps 3e14 / 1e14 at exactly 3 where 3e14 × 1e-14 would not be; very
// large |k| is split so the power itself does not leave the range.
inline double scale10(double v, int k) {
    while (k > 308) { v *= 1e308; k -= 308; }
    while (k < -308) { v /= 1e308; k += 308; }
    return k >= 0 ? v * std::pow(10.0, k) : v / std::pow(10.0, -k);
}

// v rounded to n significant digits, halves away from zero. May leave the
// Double range for v next to its limit; callers check.
inline double round45(double v, int n) {
    if (v == 0) return 0;
    const int k = n - 1 - decExponent(v);
    const double c = scale10(v, k);
    double f = std::trunc(c);
    if (std::fabs(c - f) >= 0.5) f += (c < 0 ? -1.0 : 1.0);
    return scale10(f, -k);
}

// v rounded to n significant digits, halves to even (the current rounding
// mode, as all integer roundings of the language).
inline double roundSigEven(double v, int n) {
    if (v == 0) return 0;
    const int k = n - 1 - decExponent(v);
    return scale10(std::nearbyint(scale10(v, k)), -k);
}

} // namespace morva
