#pragma once
#include <QString>
#include <cmath>
#include <cstdint>

namespace morva {

// The general number text: at most 15 significant digits, "." as the point,
// no trailing zeros, exponent form ("1E+15", "1.5E-07") outside 1E-5..1E15.
QString numText(double v);
// As printed in the picture box: a blank in place of the sign of a
// non-negative number.
QString numPrintText(double v);

// Conversions of the language: ties to even, and toward zero. Callers check
// the 32-bit range first.
// The number an entry or a settings value starts with, as the language's
// Val reads it: leading blanks, sign, digits, point, exponent, "&H" hex;
// 0 when there is none.
double valOf(const QString& text);
// Ties to even (the default rounding mode), as the language rounds.
inline double roundHalfEven(double v) { return std::nearbyint(v); }
// Ties to even, limited to the 32-bit range.
int32_t roundEven(double v);

inline bool inIntRange(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

} // namespace morva
