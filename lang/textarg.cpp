// Text arguments read from the program text, the field readers over a text
// in memory, and the text-to-number conversion.
#include "lang/interp.h"
#include "lang/textarg.h"

namespace morva {

namespace {


// Cuts pieces out of a text and turns text into numbers. ChrTr and ChrTrL walk the program text
// with PgPt, FieldRd walks WorkText with WorkPos; both positions count from 1. They leave the
// piece in ArgText, the character that ended it in ScanStop, and 1 in ScanEnd when the text ran
// out. leadingNumber does the conversion for FieldRd, which accepts anything, and for CmNTr, which
// first checks the form and reports errors.
QString delimName(QChar c) {
    switch (c.unicode()) {
    case u' ': return QStringLiteral("空白");
    case 0x3000: return QStringLiteral("空白(日本字)");
    case u'\t': return QStringLiteral("タブ");
    case u'&': return QStringLiteral("＆");
    default: return QString(c);
    }
}

// Joins the names for a report: the delimiters ",;" give ", or ;".
QString delimNames(QStringView d) {
    QString s;
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (i) s += QStringLiteral(" or ");
        s += delimName(d[i]);
    }
    return s;
}

} // namespace

double leadingNumber(QStringView t) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digit = [&](qsizetype k) { return k < n && t[k] >= u'0' && t[k] <= u'9'; };
    while (i < n && t[i] == u' ') ++i;
    const qsizetype s = i;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    bool any = false;
    while (digit(i)) { ++i; any = true; }
    if (i < n && t[i] == u'.') {
        ++i;
        while (digit(i)) { ++i; any = true; }
    }
    if (!any) return 0;
    if (i < n && (t[i] == u'E' || t[i] == u'e')) {
        // The exponent is looked at with a second index and taken over once a digit is found;
        // "3E+" thus stays 3.
        qsizetype k = i + 1;
        if (k < n && (t[k] == u'+' || t[k] == u'-')) ++k;
        if (digit(k)) {
            while (digit(k)) ++k;
            i = k;
        }
    }
    bool ok = false;
    const double v = t.mid(s, i - s).toString().toDouble(&ok);
    return ok ? v : 0;
}

// On success PgPt is left on the delimiter, not after it. With "#TxFDr[ab]" and PgPt at 7 on the
// bracket, offset 1 starts the text at 8, the scan stops at 10 and ArgText is "ab".
void Interp::ChrTr(int offset, int blankSkip, QStringView d, LineEnd le, EndMode em) {
    if (w.ErrStop) return;
    RecordState& r = w.rc;
    w.PgPt += offset;
    if (blankSkip == 1)
        while (at(w.PgPt) == u' ') ++w.PgPt;
    r.ScanEnd = 0;
    const int32_t start = w.PgPt;
    bool missing = false;
    for (;;) {
        const char16_t c = at(w.PgPt);   // 0 outside the text
        // The end is judged by position, not by the 0 from at, so a zero character inside the text
        // does not stop the scan.
        const bool end = w.PgPt < 1 || w.PgPt > w.PgLen;
        r.ScanStop = end ? QString() : QString(QChar(c));
        if (end) {
            r.ScanEnd = 1;
            missing = true;
            break;
        }
        // Tested before the line end, so a carriage return listed in d is an ordinary delimiter.
        if (d.contains(QChar(c))) break;
        if (c == u'\r') {
            // With Sr the line end closes the text like a delimiter, with Er it means the
            // delimiter is missing; otherwise the carriage return becomes part of the text.
            if (le == LineEnd::Sr) break;
            if (le == LineEnd::Er) {
                missing = true;
                break;
            }
        }
        ++w.PgPt;
    }
    if (!missing && w.PgPt > start) {
        r.ArgText = w.PgText.mid(start - 1, w.PgPt - start);
        return;
    }
    r.ArgText.clear();
    const QString msg = delimNames(d) + (missing ? QStringLiteral("がない") : QStringLiteral("の前に文字がない"));
    // Under EndMode::E an empty text is just a note in Lbl4 and the command goes on; a missing
    // delimiter is reported in every mode.
    if (!missing && em == EndMode::E) {
        setLbl(Lbl4, msg);
        return;
    }
    err(msg, kErMsg, d.size() == 1 ? QStringLiteral("ChrTr1") : QStringLiteral("ChrTr2"));
}

// Reads up to a carriage return that a line feed follows; a lone carriage return is kept as text.
// A last line without that pair is reported, even if it has characters.
void Interp::ChrTrL(int offset, int blankSkip, EndMode em) {
    if (w.ErrStop) return;
    RecordState& r = w.rc;
    w.PgPt += offset;
    if (blankSkip == 1)
        while (at(w.PgPt) == u' ') ++w.PgPt;
    r.ScanEnd = 0;
    const int32_t start = w.PgPt;
    for (;;) {
        if (w.PgPt < 1 || w.PgPt > w.PgLen) {
            r.ScanStop.clear();
            r.ScanEnd = 1;
            r.ArgText.clear();
            err(QStringLiteral("改行がない"), kErMsg, QStringLiteral("ChrTrL"));
            return;
        }
        const char16_t c = at(w.PgPt);
        r.ScanStop = QString(QChar(c));
        ++w.PgPt;
        if (c == u'\r' && w.PgPt <= w.PgLen && at(w.PgPt) == u'\n') {
            // PgPt was already advanced to look at the line feed; stepping back leaves it on the
            // carriage return and keeps that out of ArgText.
            --w.PgPt;
            break;
        }
    }
    if (w.PgPt > start) {
        r.ArgText = w.PgText.mid(start - 1, w.PgPt - start);
        return;
    }
    r.ArgText.clear();
    const QString msg = QStringLiteral("改行の前に文字がない");
    if (em == EndMode::E) setLbl(Lbl4, msg);
    else err(msg, kErMsg, QStringLiteral("ChrTrL"));
}

// WorkPos stands on the previous delimiter, or at 0 before the first field. For "12,34" with Comma
// the first call gives "12" and stops at 3; the second starts at 4, gives "34" and sets ScanEnd.
void Interp::FieldRd(Field f, bool number) {
    RecordState& r = w.rc;
    const QString& t = r.WorkText;
    const int32_t n = int32_t(t.size());
    auto ch = [&](int32_t p) { return p >= 1 && p <= n ? t[p - 1].unicode() : char16_t(0); };
    ++r.WorkPos;
    r.ScanEnd = 0;
    if (f == Field::CommaAfterLines || f == Field::BlankAfterLines)
        while (r.WorkPos <= n && (ch(r.WorkPos) == u'\r' || ch(r.WorkPos) == u'\n')) ++r.WorkPos;
    if (f == Field::Setting || f == Field::LastSetting)
        while (r.WorkPos <= n && ch(r.WorkPos) == u' ') ++r.WorkPos;
    const int32_t start = r.WorkPos;
    for (;; ++r.WorkPos) {
        if (r.WorkPos > n) {
            r.ScanStop.clear();
            r.ScanEnd = 1;
            // For a Setting field ErrStop also tells how the field ended: 10 at the end of the
            // text, 1 at a line end. ArgText is filled in both cases.
            if (f == Field::Setting) w.ErrStop = 10;
            break;
        }
        const char16_t c = ch(r.WorkPos);
        bool stop = false;
        switch (f) {
        case Field::Comma: case Field::CommaAfterLines: stop = c == u','; break;
        case Field::Blank: case Field::BlankAfterLines: stop = c == u' '; break;
        case Field::Line: stop = c == u'\r'; break;
        case Field::Setting:
            stop = c == u',' || c == u'\r';
            if (c == u'\r') w.ErrStop = 1;
            break;
        case Field::LastSetting: stop = c == u' ' || c == u'\r'; break;
        }
        if (stop) {
            r.ScanStop = QString(QChar(c));
            break;
        }
    }
    r.ArgText = t.mid(start - 1, r.WorkPos - start);
    if (f == Field::Line) {
        // A Line field stops on the carriage return, so the next one begins with the line feed:
        // "a\r\nb" gives "a", then "\nb", which becomes "b" here.
        r.ArgText.remove(QChar(u'\r'));
        r.ArgText.remove(QChar(u'\n'));
    }
    if (number) w.NmbrVal = leadingNumber(r.ArgText);
}

// Checks the start of the text and ignores what follows the number: "12abc" gives 12. The exponent
// letter must be a capital, so "1e5" gives 1 and "1E5" gives 100000. NmbrVal is written on success
// alone.
bool Interp::CmNTr(const QString& text) {
    const QString proc = QStringLiteral("CmNTr");
    if (text.isEmpty()) {
        err(QStringLiteral("文字がない"), kErMsg, proc);
        return false;
    }
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ') ++i;
    const qsizetype s = i;
    const QChar first = i < n ? text[i] : QChar();
    // isDigit also accepts digits of other scripts, hence the ASCII limit. A text of blanks leaves
    // first null and is reported with empty brackets.
    if (!(first.isDigit() && first.unicode() < 128) && first != u'+' && first != u'-' && first != u'.') {
        err(QStringLiteral("数字でない [") + (i < n ? QString(first) : QString()) + u']', kErMsg, proc);
        return false;
    }
    auto digit = [&](qsizetype k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };
    ++i;
    for (;;) {
        if (digit(i) || (i < n && text[i] == u'.')) {
            ++i;
        } else if (i < n && text[i] == u'E') {
            if (digit(i + 1)) {
                i += 2;
            } else if (i + 1 < n && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
                // Unlike leadingNumber, which would drop it, an exponent without digits is an
                // error here.
                if (!digit(i + 2)) {
                    err(QStringLiteral("E+_,  E-_"), kErMsg, proc);
                    return false;
                }
                i += 3;
            } else {
                err(QStringLiteral("E_,  E_"), kErMsg, proc);
                return false;
            }
        } else {
            break;
        }
    }
    // A lone sign or point passed the first test but contains no digit.
    if (i - s == 1 && (first == u'+' || first == u'-' || first == u'.')) {
        err(QStringLiteral("+ - ."), kErMsg, proc);
        return false;
    }
    w.NmbrVal = leadingNumber(QStringView(text).mid(s, i - s));
    return true;
}

} // namespace morva
