// The one mapping between CR LF positions and edit-widget positions, and the
// code-page conversions the language shows.
#include "base/cp932.h"
#include "text/textpos.h"

#include <gtest/gtest.h>

using namespace morva;

TEST(TextPositions, CrLfCountsTwiceInTheTextOnceInTheWidget) {
    const QString crlf = QStringLiteral("ab\r\ncd\r\n\r\ne");
    const QString widget = textpos::toWidgetText(crlf);
    EXPECT_EQ(widget, QStringLiteral("ab\ncd\n\ne"));
    EXPECT_EQ(textpos::fromWidgetText(widget), crlf);
    // Every position outside a CR LF pair maps there and back unchanged.
    for (int p = 0; p <= crlf.size(); ++p) {
        if (p > 0 && p < crlf.size() && crlf[p - 1] == QChar('\r')) continue;
        SCOPED_TRACE(p);
        EXPECT_EQ(textpos::fromWidgetPos(widget, textpos::toWidgetPos(crlf, p)), p);
    }
    EXPECT_EQ(textpos::toWidgetPos(crlf, 4), 3);    // start of "cd"
    EXPECT_EQ(textpos::toWidgetPos(crlf, 3), 2);    // between CR and LF: before the break
    EXPECT_EQ(textpos::toWidgetPos(crlf, 99), int(widget.size()));
    EXPECT_EQ(textpos::fromWidgetPos(QStringLiteral("a\x2029" "b"), 2), 3);
}

TEST(TextPositions, NormalizeMakesEveryBreakCrLf) {
    EXPECT_EQ(textpos::normalizeBreaks(QStringLiteral("a\nb\rc\r\nd\n\r")),
              QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\n"));
}

TEST(CodePage932, CodesOfCharacters) {
    EXPECT_EQ(cp932::codeOf(QChar(u'k')), 0x6Bu);
    EXPECT_EQ(cp932::codeOf(QChar(u'あ')), 0x82A0u);
    EXPECT_EQ(cp932::codeOf(QChar(u'～')), 0x8160u);   // U+FF5E, not U+301C
    EXPECT_EQ(cp932::codeOf(QChar(u'\\')), 0x5Cu);
    EXPECT_EQ(cp932::codeOf(QChar(u'é')), 0x3Fu);
    EXPECT_EQ(cp932::codeOf(QChar(0xD800)), 0x3Fu);    // a lone surrogate
}

TEST(CodePage932, RoundTripAndFailures) {
    const QString t = QStringLiteral("計算 ～ ①\\x\r\n");
    cp932::Encoded e = cp932::encode(t);
    ASSERT_TRUE(e.ok);
    cp932::Decoded d = cp932::decode(e.bytes);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, t);

    cp932::Encoded bad = cp932::encode(QStringLiteral("ab€c"));   // no euro sign in CP932
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.badIndex, 2);
    cp932::Decoded cut = cp932::decode(QByteArray("a\x82", 2));
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.badOffset, 1);
}
