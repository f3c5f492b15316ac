/*
 * Converts texts and caret positions between CR LF breaks and the single-character breaks of edit
 * widgets. The position functions count the breaks before the caret and take off or add one for
 * each. They undo each other only when every break in the program text is CR LF, the form
 * normalizeBreaks produces.
 */
#include "text/textpos.h"

namespace morva::textpos {

QString toWidgetText(const QString& crlfText) {
    QString s = crlfText;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

QString fromWidgetText(const QString& widgetText) {
    QString s = widgetText;
    s.replace(QChar(0x2029), QChar('\n'));
    // Existing pairs shrink to LF first; otherwise the next step would turn CR LF into CR CR LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\n'), QStringLiteral("\r\n"));
    return s;
}

int toWidgetPos(const QString& crlfText, int pos) {
    if (pos <= 0) return 0;
    const int n = int(crlfText.size());
    if (pos > n) pos = n;
    int pairs = 0;
    // Counts only pairs lying wholly before pos: in "a\r\nb", position 3 passes one pair and gives
    // 2, while position 2 passes none and is handled below.
    for (int i = 0; i + 1 < pos; ++i)
        if (crlfText[i] == QChar('\r') && crlfText[i + 1] == QChar('\n')) { ++pairs; ++i; }
    // A caret between CR and LF belongs before the break.
    if (pos < n && pos > 0 && crlfText[pos - 1] == QChar('\r') && crlfText[pos] == QChar('\n'))
        return pos - 1 - pairs;
    return pos - pairs;
}

int fromWidgetPos(const QString& widgetText, int pos) {
    if (pos <= 0) return 0;
    const int n = int(widgetText.size());
    if (pos > n) pos = n;
    int breaks = 0;
    for (int i = 0; i < pos; ++i) {
        const QChar c = widgetText[i];
        if (c == QChar('\n') || c == QChar(0x2029)) ++breaks;
    }
    // Reverse of the example above: in "a\nb", widget position 2 has one break before it and gives
    // 3.
    return pos + breaks;
}

} // namespace morva::textpos

namespace morva::textpos {
QString normalizeBreaks(const QString& text) {
    bool clean = true;
    const qsizetype len = text.size();
    for (qsizetype i = 0; i < len && clean; ++i) {
        const QChar c = text[i];
        // The comma expression steps over the LF of a pair, so the LF branch sees only lone ones.
        if (c == QChar('\r')) clean = i + 1 < len && text[i + 1] == QChar('\n') && (++i, true);
        else if (c == QChar('\n') || c == QChar(0x2029)) clean = false;
    }
    if (clean) return text;
    QString out;
    out.reserve(text.size() + text.size() / 32);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QChar('\r')) {
            out += QStringLiteral("\r\n");
            if (i + 1 < n && text[i + 1] == QChar('\n')) ++i;
        } else if (c == QChar('\n') || c == QChar(0x2029)) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}
}
