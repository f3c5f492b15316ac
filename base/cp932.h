#pragma once
// The one place where texts cross between UTF-16 and Windows code page 932,
// the encoding of every file and of the serial line.
#include <QByteArray>
#include <QString>
#include <optional>

namespace morva::cp932 {

struct Decoded {
    QString text;
    bool ok = true;          // false: bytes that are no CP932 text
    qsizetype badOffset = -1;
    bool truncated = false;  // the bytes end inside a double-byte character
};
Decoded decode(const QByteArray& bytes);
// UTF-8, strictly (no replacement characters), for the program files that
// begin with a byte-order mark; the mark is dropped, and badOffset counts
// from the first byte of the file, mark included.
Decoded decodeUtf8(const QByteArray& bytes);

struct Encoded {
    QByteArray bytes;
    bool ok = true;          // false: a character CP932 cannot write
    qsizetype badIndex = -1; // index of the first such character in the text
};
Encoded encode(const QString& text);
// As encode(), but also refuses characters the code page would only write as
// a look-alike (U+301C WAVE DASH as 0x8160, which reads back as U+FF5E; the
// yen sign as 0x5C): what is saved always reads back as the same text.
Encoded encodeExact(const QString& text);

// Bytes that arrive in pieces (the serial line): a double-byte character
// split between two pieces comes out whole with the second; a byte that is
// no CP932 becomes U+FFFD.
class StreamDecoder {
public:
    QString decode(const QByteArray& bytes);
    void reset() { pending_.clear(); }
    bool pending() const { return !pending_.isEmpty(); }

private:
    QByteArray pending_;
};

// The code of one character in CP932, as the language shows it (one or two
// bytes read as a number); '?' (0x3F) when the code page has no such character.
unsigned codeOf(QChar c);

// The codes of the characters of a text in upper-case hexadecimal, joined:
// two digits for a one-byte character, four for a double-byte one, "3F" for
// a character the code page lacks (a surrogate pair counts as one).
QString hexCodes(const QString& text);
// The reverse: pairs of upper-case hexadecimal digits, a lead byte (80..9F,
// E0..FF) taking the next pair with it. A pair that is no hexadecimal number
// and an unassigned single byte give "?", a double-byte code that is no
// character "？"; a lead byte without a full pair after it ends the text.
QString fromHexCodes(const QString& hex);
// The character of a one-byte code; "?" for lead and unassigned bytes.
QString charOfByte(unsigned byte);

} // namespace morva::cp932
