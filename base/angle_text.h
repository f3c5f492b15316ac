#pragma once
// The angle text (degrees, minutes, seconds) and the time text (hours,
// minutes, seconds) of a value, as the print, format and record commands
// write them: "   12゜30′ 0.00000000″", "   12h 30m  0.00000000s".
#include <QString>

namespace morva {

struct SexagesimalText {
    QString text;
    bool outOfRange = false;   // |v| above 10^50: the short text; callers say so in Lbl2
};
SexagesimalText angleText(double v);
SexagesimalText timeText(double v);

// The Lbl2 note of an out-of-range value.
inline const QString kSexagesimalRange = QStringLiteral("範囲外  |x| ≦ 10^50");

} // namespace morva
