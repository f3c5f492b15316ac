/*
 * Splits a value into whole units, minutes, seconds and eight decimals, and sets them in padded
 * columns; angles and times differ only in their marks.
 */
#include "base/angle_text.h"
#include "base/numtext.h"

#include <cmath>

namespace morva {
namespace {

SexagesimalText sexagesimal(double v, const QString& unit, const QString& min, const QString& sec,
                            const QString& shortText) {
    // Negated so that NaN, which fails every comparison, gets the short text too.
    if (!(std::fabs(v) <= 1e50)) return {shortText, true};
    double d = std::trunc(v);
    const double m1 = std::fabs(v - d) * 60;
    double m = std::trunc(m1);
    const double s1 = (m1 - m) * 60;
    double s = std::trunc(s1);
    double f = std::nearbyint((s1 - s) * 1e8);
    // A rest of 0.999999999 s rounds to 1e8, a full second, which is carried upwards; d then moves
    // away from zero.
    if (f >= 1e8) {
        f = 0;
        if (++s == 60) {
            s = 0;
            if (++m == 60) {
                m = 0;
                d += v < 0 ? -1 : 1;
            }
        }
    }
    QString dt = numText(d);
    // -0.5 truncates to zero units, so the sign is written here.
    if (d == 0 && v < 0) dt = QStringLiteral("-0");
    auto two = [](double x) {
        const QString t = QString::number(int(x));
        return t.size() == 1 ? QChar(' ') + t : t;
    };
    return {dt.rightJustified(5, QChar(' ')) + unit + two(m) + min + two(s) + QChar('.') +
                QStringLiteral("%1").arg(qint64(f), 8, 10, QChar('0')) + sec,
            false};
}

} // namespace

SexagesimalText angleText(double v) {
    return sexagesimal(v, QStringLiteral("゜"), QStringLiteral("′"), QStringLiteral("″"),
                       QStringLiteral("゜′″"));
}

SexagesimalText timeText(double v) {
    return sexagesimal(v, QStringLiteral("h "), QStringLiteral("m "), QStringLiteral("s"),
                       QStringLiteral("h m s"));
}

} // namespace morva
