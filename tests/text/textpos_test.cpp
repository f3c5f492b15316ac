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

TEST(CodePage932, BadBytesAreFoundAtTheirOffsetInTheFile) {
    // Offsets count from the first byte of the file; for UTF-8 the
    // byte-order mark is included and dropped from the text.
    struct Case {
        bool utf8;
        QByteArray bytes;
        qsizetype offset;      // -1: a good text
        bool truncated = false;
    };
    const QByteArray bom("\xEF\xBB\xBF");
    const std::vector<Case> cases{
        {false, QByteArray("\x80", 1), 0},
        {false, QByteArray("ab\x82\x20", 4), 2},              // no trail byte
        {false, QByteArray("1+2=\r\n\x85\x40", 8), 6},       // an unused code
        {false, QByteArray("abc\xFF", 4), 3},
        {false, QByteArray("a\x82", 2), 1, true},
        {false, bom + "1", 0},                                // a mark is no CP932 text
        {false, QByteArray("\x82\xA0\x8C\x76", 4), -1},
        {true, bom + "\xFF", 3},
        {true, bom + "12\xC0\x80", 5},                        // an overlong form
        {true, bom + "\xED\xA0\x80", 3},                      // a surrogate
        {true, bom + "\xF4\x90\x80\x80", 3},                  // above U+10FFFF
        {true, bom + "\xE3\x81\x82\xE3\x28", 6},
        {true, bom + "ab\xE3\x81", 5, true},
        {true, bom + "\xE3\x81\x82\xF0\x9F\x98\x80", -1},
        {true, QByteArray("x\x80", 2), 1},                    // without a mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        const cp932::Decoded d = c.utf8 ? cp932::decodeUtf8(c.bytes) : cp932::decode(c.bytes);
        EXPECT_EQ(d.ok, c.offset < 0);
        EXPECT_EQ(d.badOffset, c.offset);
        EXPECT_EQ(d.truncated, c.truncated);
    }
    EXPECT_EQ(cp932::decodeUtf8(bom + "\xE3\x81\x82\xF0\x9F\x98\x80").text, QStringLiteral("あ😀"));
    EXPECT_EQ(cp932::decode(QByteArray("\x82\xA0\x8C\x76", 4)).text, QStringLiteral("あ計"));
}
