/*
 * Converts doubles to text, text to doubles, and doubles to 32-bit integers. Where valOf or
 * roundEven has no fitting value, it gives 0 or a range limit instead of an error.
 */
#include "base/numtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace morva {

QString numText(double v) {
    // Negative zero also compares equal to 0, so it does not come out as "-0".
    if (v == 0) return QStringLiteral("0");
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", v);
    return QString::fromLatin1(buf);
}

QString numPrintText(double v) {
    QString s = numText(v);
    if (!(v < 0)) s.prepend(QChar(' '));
    return s;
}

double valOf(const QString& text) {
    const QString s = text.trimmed();
    if (s.startsWith(QStringLiteral("&H"), Qt::CaseInsensitive)) {
        qsizetype i = 2;
        uint64_t v = 0;
        // Sixteen hex digits fill the 64 bits of v, so the loop stops there; "&HFF" gives 255.
        while (i < s.size() && i < 2 + 16 && std::isxdigit(s[i].toLatin1()))
            v = v * 16 + uint64_t(QString(s[i++]).toUInt(nullptr, 16));
        return double(v);
    }
    // The longest prefix that reads as a number.
    QByteArray b = s.toLatin1();
    qsizetype i = 0;
    if (i < b.size() && (b[i] == '+' || b[i] == '-')) ++i;
    const qsizetype digitsStart = i;
    while (i < b.size() && std::isdigit(uchar(b[i]))) ++i;
    if (i < b.size() && b[i] == '.') {
        ++i;
        while (i < b.size() && std::isdigit(uchar(b[i]))) ++i;
    }
    // No digit was found: "", "-" and "." end here.
    if (i == digitsStart || (i == digitsStart + 1 && b[digitsStart] == '.')) return 0;
    if (i < b.size() && (b[i] == 'E' || b[i] == 'e' || b[i] == 'D' || b[i] == 'd')) {
        qsizetype j = i + 1;
        if (j < b.size() && (b[j] == '+' || b[j] == '-')) ++j;
        // The exponent counts only with a digit in it: "2E" gives 2, while "1.5D3x" is read as
        // "1.5E3", 1500.
        if (j < b.size() && std::isdigit(uchar(b[j]))) {
            b[i] = 'E';
            i = j;
            while (i < b.size() && std::isdigit(uchar(b[i]))) ++i;
        }
    }
    bool ok = false;
    const double v = b.left(i).toDouble(&ok);
    // A number too large for a double, such as "1E999", gives 0.
    return ok && std::isfinite(v) ? v : 0;
}

int32_t roundEven(double v) {
    // Written as a negation so that NaN is caught too and never reaches the cast.
    if (!(v >= -2147483648.0)) return INT32_MIN;
    if (v > 2147483647.0) return INT32_MAX;
    return int32_t(std::nearbyint(v));
}

} // namespace morva
