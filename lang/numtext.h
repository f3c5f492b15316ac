#pragma once
#include <QString>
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
inline bool inIntRange(double v) { return v >= -2147483648.0 && v <= 2147483647.0; }

} // namespace morva
