// The format commands "@": X (or the long number of the split command) as
// a character, hexadecimal, binary, angle, time or long decimal text, shown,
// printed or recorded, and the states "@S", "@W", "@T" delivered into X.
// The engine hands the same commands back.
#include "lang/interp.h"
#include "lang/records.h"
#include "base/angle_text.h"
#include "base/cp932.h"
#include "base/numtext.h"

#include <cmath>

namespace morva {
namespace {

// Held outside the function so that a call costs no guard test.
const QString kVBTr1 = QStringLiteral("VBTr1");

// The long number of the split parts A, B, C: " 3.14159265000358979E5".
QString longNumberText(const Workbench& w) {
    // A holds the leading digits with the sign, B the nine digits after them, and C the decimal
    // exponent. SplitTr fills these cells.
    QString a = QString::number(w.IntReg[kep::cell::SplitA]);
    QString b = QString::number(w.IntReg[kep::cell::SplitB]);
    const QString c = QString::number(w.IntReg[kep::cell::SplitC]);
    QString sign = QStringLiteral(" ");
    if (!(a[0] >= u'0' && a[0] <= u'9')) {
        if (a[0] == u'-') sign = QStringLiteral("-");
        // The sign is taken off so that padding and the decimal point count digits alone. A's
        // missing digits are trailing zeros: 123456 with exponent 5 becomes 1.23456000 before B is
        // added.
        a.remove(0, 1);
    }
    while (a.size() < 9) a += QChar('0');
    // B carries the same sign as A for a negative number, and it must not appear in the middle of
    // the digits.
    if (!(b[0] >= u'0' && b[0] <= u'9')) b.remove(0, 1);
    // B is a fraction, so its zeros belong in front: 1234000 becomes 001234000.
    b = b.rightJustified(9, QChar('0'));
    if (a.size() == 1) a += QChar('.');
    else a.insert(1, QChar('.'));
    return sign + a + b + QChar('E') + c;
}

} // namespace

// Enters with PgPt on the character after "@". The long number forms and the state letters finish
// in the first switch; the conversions go on to need a second character that says where the text
// goes.
void Interp::VBTr1() {
    const bool engine = w.DLLSt == 1;
    w.EngCtl[kep::cell::Mode] = 1;
    const char16_t c = at(w.PgPt);
    const double x = w.X();
    switch (c) {
    case u'`': case u'\'': case u'"': {
        // These forms read the split cells and not X, so they show the number last split.
        const QString t = longNumberText(w);
        if (c == u'`') {
            setLbl(Lbl2, t);
            w.tx.L2Cptn = t;
            h.yield();
        } else if (c == u'\'') {
            printColumn(t, 2);
            w.PrntPtX = 4;
        } else {
            records::appendDataLine(*this, t);
        }
        return;
    }
    // Outside an engine run this command does nothing and reports nothing. Version 14022 with
    // second number 4242 prints as 1.4022[4242].
    case u'D':
        if (engine)
            printColumn(QStringLiteral("KEP.DLL_Version ") + numText(w.EngCtl[kep::cell::Version] / 10000.0) +
                            QChar('[') + QString::number(w.EngCtl[kep::cell::Version2]) + QChar(']'),
                        w.PrntPtX);
        return;
    case u'S': case u'W': case u'T': {
        const double v = c == u'S' ? double(w.DLLSt) : c == u'W' ? double(w.set.WndSt) : w.DfTmHlt;
        if (engine) {
            // In an engine run the value replaces X and Mode becomes 2; the interpreter lifts
            // first, so the old X is kept.
            w.X() = v;
            w.EngCtl[kep::cell::Mode] = 2;
        } else {
            lift();
            w.X() = v;
        }
        // The integer register follows X, cut toward zero, but keeps its old value when X does not
        // fit.
        if (inIntRange(v)) w.IntX() = int32_t(std::trunc(v));
        return;
    }
    case u'A': case u'U': case u'b': case u'h': case u'd': case u't':
        break;
    default:
        err(QStringLiteral("@_"), kErMsg, kVBTr1);
        return;
    }
    const char16_t how = at(w.PgPt + 1);
    if (how != u'\'' && how != u'"') {
        err(QStringLiteral("@") + QChar(c) + QChar('_'), kErMsg, kVBTr1);
        return;
    }
    // Stepping over the output character keeps the run from executing it as a command.
    ++w.PgPt;
    QString t;
    switch (c) {
    case u'A': {
        const double k = std::trunc(x);
        // An unfit value is no error here: the range text itself is printed or recorded and the
        // run goes on. X = 65.9 is cut to 65 and gives "A".
        t = k >= 32 && k <= 255 ? cp932::charOfByte(unsigned(k)) : QStringLiteral("範囲外  20≦X≦FF [H]");
        break;
    }
    case u'U': {
        const double k = std::trunc(x);
        // The negated test also sends a value that is not a number to the range text.
        if (!(k >= 32 && k <= 65535)) t = QStringLiteral("範囲外  0020≦X≦FFFF [H]");
        // A lone surrogate is no character.
        else if (k >= 0xD800 && k <= 0xDFFF) t = QStringLiteral("?");
        else t = QString(QChar(char16_t(k)));
        break;
    }
    case u'b':
        t = ABinTr(x);
        if (w.ErrStop) return;
        t += QStringLiteral("[b]");
        break;
    case u'h':
        // Unlike the character forms, a value outside the integer range stops with an error.
        if (!inIntRange(x)) {
            err(QStringLiteral("X @h"), QStringLiteral("TmpMEr"), kVBTr1);
            return;
        }
        // Going through the unsigned type gives negative numbers their two's complement form: -1
        // becomes FFFFFFFF[H].
        t = QString::number(uint32_t(int32_t(std::trunc(x))), 16).toUpper() + QStringLiteral("[H]");
        break;
    case u'd': case u't': {
        const SexagesimalText s = c == u'd' ? angleText(x) : timeText(x);
        // The range note goes to the label, and the converted text is still put out below.
        if (s.outOfRange) setLbl(Lbl2, kSexagesimalRange);
        t = s.text;
        break;
    }
    }
    if (how == u'\'') {
        printColumn(t, 2);
        w.PrntPtX = 4;
    } else {
        // The text joins the end of the data as it is, whereas the long number is added through
        // appendDataLine.
        records::setDataWhole(*this, records::dataWhole(w) + t);
    }
}

} // namespace morva
