#pragma once
// Conversions between the character forms of Japanese text, with tables of
// our own: half- and full-width (ASCII, the ideographic space, katakana with
// their voiced and semi-voiced marks, the kana punctuation), hiragana and
// katakana, and proper case. Characters without a counterpart stay as they are.
#include <QString>

namespace morva::charform {

QString toFullWidth(const QString& text);
QString toHalfWidth(const QString& text);
QString toKatakana(const QString& text);   // hiragana made katakana
QString toHiragana(const QString& text);   // katakana made hiragana
// The first letter of every word upper case, the others lower case; words
// are separated by blanks, tabs and line breaks.
QString properCase(const QString& text);

} // namespace morva::charform
