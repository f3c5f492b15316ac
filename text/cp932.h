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
};
Decoded decode(const QByteArray& bytes);

struct Encoded {
    QByteArray bytes;
    bool ok = true;          // false: a character CP932 cannot write
    qsizetype badIndex = -1; // index of the first such character in the text
};
Encoded encode(const QString& text);

// The code of one character in CP932, as the language shows it (one or two
// bytes read as a number); '?' (0x3F) when the code page has no such character.
unsigned codeOf(QChar c);

} // namespace morva::cp932
