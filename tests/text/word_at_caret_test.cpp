// The word at the caret, shared by the find window and the keyword help.
#include "text/word_at_caret.h"

#include <gtest/gtest.h>

using namespace morva;

TEST(WordAtCaret, CutsAtTheFirstDelimiterOrTakesOneCommandCharacter) {
    struct Case { const char* text; int caret; const char* selection; const char* word; };
    const Case cases[] = {
        {"G1", 0, "", "G"},                      // digits end a word
        {"X1+N1= n1 G1", 3, "", "N"},
        {"X1+N1= n1 G1", 2, "", "+"},            // a command character alone
        {"5>A", 1, "", ">"},
        {"gP1", 0, "", "gP"},
        {"Pi[x]", 0, "", "Pi"},
        {"a~b", 1, "", "~"},
        {"a^b", 1, "", "^"},
        {"x_", 1, "", "_"},
        {"x`", 1, "", "`"},
        {"ab cd", 2, "", ""},                    // a blank is no word
        {"ab\r\ncd", 2, "", ""},
        {"ab\tcd", 2, "", ""},
        {"計算。次", 0, "", "計算"},               // "。" ends a word
        {"計算\u3000次", 1, "", "算"},
        {"", 0, "", ""},                         // an empty box
        {"abc", 3, "", ""},                      // the caret after the end
        {"G1 N2", 4, "N2 G", "N2 G"},            // a selection is the word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wordAtCaret(QString::fromUtf8(c.text), c.caret, QString::fromUtf8(c.selection)),
                  QString::fromUtf8(c.word));
    }
}

TEST(WordAtCaret, TakesAtMostAHundredCharacters) {
    const QString t = QString(150, QChar('a'));
    EXPECT_EQ(wordAtCaret(t, 0, QString()).size(), 100);
    EXPECT_EQ(wordAtCaret(t, 120, QString()).size(), 30);
}

TEST(WordAtCaret, DelimitersAreTheBlankToAtAndTheMarks) {
    for (char16_t c = 0x20; c <= 0x40; ++c) EXPECT_TRUE(endsWord(QChar(c))) << int(c);
    for (char16_t c : {u'[', u']', u'{', u'}', u'\\', u'^', u'_', u'`', u'~', u'|', u'\u3000',
                       u'\u3002', u'\t', u'\n', u'\r'})
        EXPECT_TRUE(endsWord(QChar(c))) << int(c);
    for (char16_t c : {u'A', u'Z', u'a', u'z', u'g', u'あ', u'\u0041'}) EXPECT_FALSE(endsWord(QChar(c)));
}
