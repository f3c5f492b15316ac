// The batch-mode dumps of the data text and the memories.
#include "lang/dump.h"
#include "base/numtext.h"
#include "lang/records.h"
#include "base/workbench.h"
#include "base/safe_write.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace morva {

QString dataDump(const Workbench& w) { return records::dataWhole(w); }

double extendedToDouble(const unsigned char* b) {
    uint64_t mant = 0;
    // Goes from b[7] down to b[0], so the highest byte is shifted in first and the result does not
    // depend on the host's byte order.
    for (int i = 7; i >= 0; --i) mant = (mant << 8) | b[i];
    // For 1.0, b[8] and b[9] are FF 3F, so the exponent is 16383; the mantissa 2^63 is then scaled
    // by 2^-63, giving 1.
    const unsigned se = unsigned(b[8]) | (unsigned(b[9]) << 8);
    const bool neg = se & 0x8000;
    const int exp = int(se & 0x7FFF);
    double v;
    // The shift drops the integer bit, so only fraction bits make a NaN; without them the value is
    // infinity.
    if (exp == 0x7FFF) v = (mant << 1) ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
    else if (mant == 0) v = 0;
    // The explicit integer bit makes the mantissa a 64-bit integer scaled by
    // 2^(exp - 16383 - 63); the conversion to double rounds it once.
    else v = std::ldexp(double(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return neg ? -v : v;
}

namespace {

// Keeps a J text on one output line. Doubling the backslash keeps a typed "\n" distinct from a
// line feed.
QString escaped(const QString& t) {
    QString s;
    s.reserve(t.size());
    for (QChar c : t) {
        if (c == u'\r') s += QStringLiteral("\\r");
        else if (c == u'\n') s += QStringLiteral("\\n");
        else if (c == u'\\') s += QStringLiteral("\\\\");
        else s += c;
    }
    return s;
}

} // namespace

QString memDump(const Workbench& w, bool engineX) {
    QString out;
    auto line = [&](char16_t mem, size_t k, const QString& v) {
        out += QChar(mem) + QString::number(k) + u'=' + v + u'\n';
    };
    // The bounds here and below are inclusive, so NMmry must hold at least 2051 cells.
    for (size_t k = 0; k <= 2050; ++k)
        if (w.NMmry[k] != 0) line(u'N', k, numText(w.NMmry[k]));
    for (size_t k = 0; k <= 20050; ++k)
        if (w.MMmry[k] != 0) line(u'M', k, QString::number(w.MMmry[k]));
    for (size_t k = 0; k <= 1050; ++k) {
        double v = w.XMmry[k];
        if (engineX) {
            unsigned char b[10];
            // Extended cells are packed 10 bytes apart without padding: cell 3 starts at byte 30.
            std::memcpy(b, reinterpret_cast<const unsigned char*>(w.XMmryExt.data()) + k * 10, 10);
            v = extendedToDouble(b);
        }
        // Negative zero is skipped like zero, while a NaN compares unequal and is written.
        if (v != 0) line(u'X', k, numText(v));
    }
    for (size_t k = 0; k <= 22000; ++k)
        if (!w.rc.JMmry[k].isEmpty()) line(u'J', k, escaped(w.rc.JMmry[k]));
    return out;
}

bool writeUtf8File(const QString& path, const QString& text, QString* why) {
    const safewrite::Result r = safewrite::write(path, text.toUtf8());
    // Set on success too, so the caller's old text is always replaced.
    if (why) *why = r.why;
    return r.ok();
}

} // namespace morva
