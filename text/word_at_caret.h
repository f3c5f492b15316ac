#pragma once
// The word at the caret of the program text box: what the find window takes
// as its first find text and what F1 looks up in the manual.
#include <QString>

namespace morva {

// `text` is the box's text, `caret` the 0-based caret, `selection` the
// selected text (empty without a selection, which then is the word). Without
// a selection: up to 100 characters from the caret, cut before the first
// delimiter; when the caret stands on a delimiter that is a command
// character, that one character.
QString wordAtCaret(const QString& text, int caret, const QString& selection);

// Whether `c` ends a word: the blank up to "@" (blanks, punctuation and
// digits), [ ] { } \ ^ _ ` ~ |, the full-width blank, "。", tab, LF and CR.
bool endsWord(QChar c);

} // namespace morva
