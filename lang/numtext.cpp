/*
 * Formats numbers through snprintf; numPrintText builds on numText.
 */
#include "lang/numtext.h"
#include <cstdio>

namespace morva {

QString numText(double v) {
    // Negative zero would otherwise print as "-0".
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

} // namespace morva
