/*
 * Picks the word that starts at the caret, or returns the selection unchanged. The scan runs
 * forward only, so a caret inside a word yields just its tail: caret 2 in "PRINT" gives "INT".
 */
#include "text/word_at_caret.h"

namespace morva {

namespace {
bool bracketOrMark(char16_t c) {
    switch (c) {
    case u'[': case u']': case u'{': case u'}': case u'\\': case u'^': case u'_': case u'`':
    case u'~': case u'|':
        return true;
    default:
        return false;
    }
}
} // namespace

bool endsWord(QChar qc) {
    const char16_t c = qc.unicode();
    return (c >= u' ' && c <= u'@') || bracketOrMark(c) || c == u'\u3000' || c == u'\u3002' ||
           c == u'\t' || c == u'\n' || c == u'\r';
}

QString wordAtCaret(const QString& text, int caret, const QString& selection) {
    if (!selection.isEmpty()) return selection;
    // A caret behind the last character has nothing to read and gives an empty word.
    if (caret < 0 || caret >= text.size()) return QString();
    const char16_t first = text.at(caret).unicode();
    if (endsWord(QChar(first)))
        // A command character standing alone is its own word; a blank or a
        // line end is none.
        return (bracketOrMark(first) || (first >= u'!' && first <= u'@')) ? QString(QChar(first))
                                                                          : QString();
    // Stops at the text's end or after 100 characters; "FOR1" from caret 0 gives "FOR", because
    // digits end a word.
    const int end = std::min<qsizetype>(text.size(), caret + 100);
    int i = caret;
    while (i < end && !endsWord(text.at(i))) ++i;
    return text.mid(caret, i - caret);
}

} // namespace morva
