// The number scanner and the literal forms: decimal, hexadecimal, binary.
#include "lang/interp.h"
#include "base/numtext.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace morva {
namespace {

// Decimal text to Double whatever the process locale says about the point.
double readDecimal(const char* s, const char** end) {
    // Created at the first call and kept for the life of the process.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    char* e = nullptr;
    const double v = strtod_l(s, &e, c);
    if (end) *end = e;
    return v;
}

} // namespace

// Outside that range, and for NaN, IntX keeps its old value.
void Interp::setIntXTrunc(double v) {
    // Exactly "trunc(v) is a 32-bit integer", without a libm call per literal.
    if (v > -2147483649.0 && v < 2147483648.0) w.IntX() = int32_t(v);
}

// Expects v >= 0, as HexTr and BinTr deliver it. The upper half of the 32-bit range wraps to
// negative: FFFFFFFF is 4294967295 and gives -1, 80000000 gives -2147483648. Above 4294967296 IntX
// is left unchanged.
void Interp::setIntXFrom32(double v) {
    if (v <= 2147483647.0) w.IntX() = int32_t(v);
    else if (v <= 4294967296.0) w.IntX() = int32_t(int64_t(v - 4294967296.0));
}

// On success PgPt is left on the last character of the number and NmbrStop holds the one after it.
// A skipFlag of 1 first steps over the current character.
void Interp::NmbrTrFull(int skipFlag, Scan mode) {
    static const QString kProc = QStringLiteral("NmbrTr");
    if (skipFlag == 1) ++w.PgPt;
    while (at(w.PgPt) == u' ') ++w.PgPt;

    const int32_t s = w.PgPt;
    const char16_t first = at(s);
    const bool general = mode == Scan::General;
    if (general && first == u'E') {
        // An argument that starts with the end command: keep the old value.
        w.EEnd = 1;
        return;
    }
    if (!(isDigit(first) || (general && (first == u'+' || first == u'-' || first == u'.')))) {
        err(QStringLiteral("数字でない"), kErMsg, kProc);
        return;
    }

    // Fast path: a plain run of digits, exact as long as it fits 15 digits.
    int32_t p = s;
    bool simple = isDigit(first);
    int64_t iv = simple ? (first - u'0') : 0;
    int32_t ePos = 0;   // position of the exponent "E", 0 when none
    // p is the last character accepted so far; each round looks one ahead and takes it only if it
    // continues the number.
    for (;;) {
        const char16_t c = at(p + 1);
        if (isDigit(c)) {
            ++p;
            // Stops adding after 15 digits, so iv cannot overflow; a longer run fails the length
            // test below and is read as text.
            if (simple && p - s < 15) iv = iv * 10 + (c - u'0');
            continue;
        }
        if (c == u'.') {
            // In integer mode the point ends the number: "12.5" gives 12 and NmbrStop is the
            // point.
            if (!general) break;
            ++p;
            simple = false;
            continue;
        }
        // "E" belongs to the number only with a digit or a sign after it. In "12E" the scan stops
        // at 12 and leaves the "E"; "12E+" without a digit is an error.
        if (c == u'E') {
            const char16_t c2 = at(p + 2);
            if (isDigit(c2)) {
                if (!ePos) ePos = p + 1;
                p += 2;
                simple = false;
                continue;
            }
            if (c2 == u'+' || c2 == u'-') {
                if (!isDigit(at(p + 3))) {
                    w.PgPt = p + 2;
                    err(QStringLiteral("E+_,  E-_"), kErMsg, kProc);
                    return;
                }
                if (!ePos) ePos = p + 1;
                p += 3;
                simple = false;
                continue;
            }
        }
        break;
    }
    w.NmbrStop = at(p + 1);
    const int32_t len = p - s + 1;

    if (simple && len <= 15) {
        w.NmbrVal = double(iv);
        w.PgPt = p;
        return;
    }

    if (len == 1 && (first == u'+' || first == u'-' || first == u'.')) {
        w.PgPt = p;
        err(QString(), kErMsg, kProc);
        return;
    }

    // The text is ASCII by construction.
    std::string text;
    text.reserve(size_t(len));
    for (int32_t i = s; i <= p; ++i) text.push_back(char(at(i)));

    // Longest leading part that forms a number ("12.5.3" -> 12.5).
    auto leading = [](const std::string& t) {
        const char* b = t.c_str();
        const char* e = nullptr;
        double v = readDecimal(b, &e);
        return (e == b) ? 0.0 : v;
    };

    if (ePos) {
        const size_t ei = size_t(ePos - s);
        const double m = std::fabs(leading(text.substr(0, ei)));
        const double e = leading(text.substr(ei + 1));
        // Tests the exponent together with the mantissa near the limits of a Double: 1.7E308
        // passes, 1.8E308 does not. 100E307 passes here, since its exponent is 307, and is caught
        // as infinite by the check below.
        const bool ok = (e >= -307 && e <= 307) || (e == 308 && m <= 1.79) ||
                        (e == -308 && m >= 2.23);
        if (!ok) {
            w.PgPt = p;
            err(QStringLiteral("E  "), QStringLiteral("tmpMVBEr"), kProc);
            return;
        }
    }
    const double v = leading(text);
    w.PgPt = p;
    if (!std::isfinite(v)) throw VbFault{6};
    w.NmbrVal = v;
}

// Reads capital hex digits from PgPt on: "1A" is 1 * 16 + 10 = 26. PgPt ends on the last digit, or
// one before the start if there was none, with value 0.
void Interp::HexTr() {
    double v = 0;
    int32_t p = w.PgPt;
    for (;;) {
        const char16_t c = at(p);
        int d;
        if (isDigit(c)) d = c - u'0';
        else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else break;
        v = v * 16 + d;
        ++p;
    }
    w.PgPt = p - 1;
    w.NmbrStop = at(p);
    if (!std::isfinite(v)) throw VbFault{6};
    w.NmbrVal = v;
    w.X() = v;
    setIntXFrom32(v);
}

void Interp::BinTr() {
    // PgPt stands on the character after "b".
    double v = 0;
    int32_t p = w.PgPt;
    while (at(p) == u'0' || at(p) == u'1') {
        // Each digit doubles the value so far: "101" runs through 1, 2, 5.
        v = v * 2 + (at(p) - u'0');
        ++p;
    }
    w.PgPt = p - 1;   // the last digit, or the "b" for an empty run
    if (!std::isfinite(v)) throw VbFault{6};
    w.X() = v;
    setIntXFrom32(v);
}

QString Interp::ABinTr(double v) {
    if (!inIntRange(v)) {
        err(QStringLiteral("X @b"), QStringLiteral("TmpMEr"), QStringLiteral("ABinTr"));
        return QString();
    }
    const int32_t i = int32_t(std::trunc(v));
    // The unsigned cast exposes the two's complement bits, so -1 becomes FFFFFFFF and then 32
    // ones. Each hex digit gives four characters: 5 is "0101", 26 is "00011010".
    const QString hex = QString::number(uint32_t(i), 16).toUpper();
    QString out;
    out.reserve(hex.size() * 4);
    for (QChar c : hex) {
        const int d = c.isDigit() ? c.unicode() - '0' : c.unicode() - 'A' + 10;
        for (int b = 3; b >= 0; --b) out += QChar((d >> b) & 1 ? '1' : '0');
    }
    return out;
}

// Fetches the next whole number from the data text, skipping other characters. PgPt ends behind
// the last digit, so the next call continues there; DataEnd is set when no number is left.
void Interp::NTrInt() {
    w.DataEnd = false;
    for (;;) {
        if (w.PgPt >= w.PgLen) { w.DataEnd = true; return; }
        const char16_t c = at(w.PgPt);
        if (isDigit(c) || c == u'+' || c == u'-' || c == u'.') break;
        // A semicolon hides the rest of its line, digits included, up to the carriage return.
        if (c == u';') {
            while (w.PgPt < w.PgLen && at(w.PgPt) != u'\r') ++w.PgPt;
            if (w.PgPt >= w.PgLen) { w.DataEnd = true; return; }
        }
        ++w.PgPt;
    }
    const int32_t s = w.PgPt;
    ++w.PgPt;
    while (isDigit(at(w.PgPt))) ++w.PgPt;
    const int32_t len = w.PgPt - s;
    const char16_t first = at(s);
    // A sign or point without a digit after it is an error, not a zero.
    if (len == 1 && !isDigit(first)) {
        err(QString(), kErMsg, QStringLiteral("NTrInt"));
        return;
    }
    std::string text;
    for (int32_t i = s; i < w.PgPt; ++i) text.push_back(char(at(i)));
    const double v = readDecimal(text.c_str(), nullptr);
    if (!std::isfinite(v)) throw VbFault{6};
    w.NmbrVal = v;
}

} // namespace morva
