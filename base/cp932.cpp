/*
 * Converts between UTF-16 and CP932 or UTF-8 through iconv. The whole-text functions stop at the
 * first failure and return what was converted so far with its position, while the hexadecimal
 * functions go character by character on one open descriptor and put a question mark for what
 * fails. StreamDecoder builds on decode and carries an unfinished character from one call to the
 * next.
 */
#include "base/cp932.h"

#include <iconv.h>
#include <cerrno>
#include <vector>

namespace morva::cp932 {
namespace {

// iconv descriptors are not thread-safe; the workbench is single-threaded, but
// tests and tools may not be, so each call opens its own.
struct Iconv {
    iconv_t cd;
    Iconv(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    // iconv_open reports failure as -1, which is no descriptor and must not be closed.
    ~Iconv() { if (cd != iconv_t(-1)) iconv_close(cd); }
};

// Decodes bytes from `skip` on; offsets count from the first byte.
Decoded decodeFrom(const char* encoding, const QByteArray& bytes, qsizetype skip) {
    Decoded r;
    // Empty input, or a byte-order mark alone, is a valid empty text: ok stays true.
    if (bytes.size() <= skip) return r;
    // Naming the byte order keeps iconv from writing a mark of its own; the cast to QChar below
    // relies on a little-endian machine.
    Iconv cv("UTF-16LE", encoding);
    // At most one UTF-16 unit per byte, two for a four-byte UTF-8 sequence.
    std::vector<char> out(size_t(bytes.size()) * 2 + 8);
    char* in = const_cast<char*>(bytes.constData()) + skip;
    size_t inLeft = size_t(bytes.size() - skip);
    char* op = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t n = iconv(cv.cd, &in, &inLeft, &op, &outLeft);
        if (n == size_t(-1)) {
            r.ok = false;
            // EINVAL means the input ended inside a character, other errors mean bad bytes; errno
            // must be read before another call can change it.
            r.truncated = errno == EINVAL;
            // iconv leaves its input at the start of the failing character. For the bytes 41 82,
            // inLeft is 1 at the failure, so the offset is 2 - 1 = 1.
            r.badOffset = bytes.size() - qsizetype(inLeft);
            break;
        }
    }
    r.text = QString(reinterpret_cast<const QChar*>(out.data()),
                     qsizetype((op - out.data()) / 2));
    return r;
}

} // namespace

Decoded decode(const QByteArray& bytes) { return decodeFrom("CP932", bytes, 0); }

Decoded decodeUtf8(const QByteArray& bytes) {
    return decodeFrom("UTF-8", bytes, bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
}

Encoded encode(const QString& text) {
    Encoded r;
    if (text.isEmpty()) return r;
    Iconv cv("CP932", "UTF-16LE");
    // CP932 needs at most two bytes for a UTF-16 unit, so the buffer cannot run full.
    std::vector<char> out(size_t(text.size()) * 2 + 8);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    const size_t total = size_t(text.size()) * 2;
    size_t inLeft = total;
    char* op = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        size_t n = iconv(cv.cd, &in, &inLeft, &op, &outLeft);
        if (n == size_t(-1)) {
            r.ok = false;
            // Bytes become units: with three characters total is 6, and a failure at the second
            // leaves 4, giving index 1.
            r.badIndex = qsizetype((total - inLeft) / 2);
            break;
        }
    }
    r.bytes = QByteArray(out.data(), qsizetype(op - out.data()));
    return r;
}

Encoded encodeExact(const QString& text) {
    Encoded r = encode(text);
    if (!r.ok) return r;
    // Only reading the bytes back shows a look-alike, since iconv may write one without reporting
    // an error.
    const QString back = decode(r.bytes).text;
    if (back == text) return r;
    // Look-alike mappings replace one BMP character by one, so the first
    // difference is the character that would change.
    qsizetype i = 0;
    while (i < text.size() && i < back.size() && text[i] == back[i]) ++i;
    // The bytes stay filled in, so callers must test ok before using them.
    r.ok = false;
    r.badIndex = i;
    return r;
}

unsigned codeOf(QChar c) {
    Encoded e = encode(QString(c));
    if (!e.ok || e.bytes.isEmpty()) return 0x3F;
    unsigned v = 0;
    // The first byte ends up highest: 82 A0 gives 0x82A0. The cast stops bytes from 0x80 up from
    // being sign-extended.
    for (char b : e.bytes) v = (v << 8) | static_cast<unsigned char>(b);
    return v;
}

namespace {

// One code converted on an open descriptor, its shift state reset first.
bool convertOne(Iconv& cv, const char* in, size_t inLen, char* out, size_t outLen, size_t& written) {
    iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
    char* ip = const_cast<char*>(in);
    char* op = out;
    size_t inLeft = inLen, outLeft = outLen;
    if (iconv(cv.cd, &ip, &inLeft, &op, &outLeft) == size_t(-1) || inLeft != 0) return false;
    written = size_t(op - out);
    return true;
}

// Lower-case digits do not count, so "8a" is no valid pair for fromHexCodes.
bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }

// A decoded code: one UTF-16 unit (CP932 has nothing beyond the BMP).
QChar decodeCode(Iconv& cv, unsigned code, bool twoBytes) {
    char in[2];
    size_t n = 0;
    if (twoBytes) in[n++] = char(code >> 8);
    in[n++] = char(code & 0xFF);
    char out[8];
    size_t written = 0;
    // Anything but exactly one UTF-16 unit counts as a failure; the question mark keeps the width
    // of the code, full for two bytes and half for one.
    if (!convertOne(cv, in, n, out, sizeof out, written) || written != 2)
        return twoBytes ? QChar(0xFF1F) : QChar(u'?');
    return QChar(char16_t(uint8_t(out[0]) | (uint8_t(out[1]) << 8)));
}

} // namespace

QString hexCodes(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    Iconv cv("CP932", "UTF-16LE");
    const char* data = reinterpret_cast<const char*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A complete pair goes to iconv as four bytes and so yields one "3F"; a surrogate standing
        // alone is tried by itself.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() &&
                                        text[i + 1].isLowSurrogate()
                                    ? 2
                                    : 1;
        char buf[8];
        size_t written = 0;
        if (!convertOne(cv, data + 2 * i, size_t(2 * units), buf, sizeof buf, written) ||
            written == 0 || written > 2) {
            out += QStringLiteral("3F");
        } else {
            for (size_t k = 0; k < written; ++k)
                out += QStringLiteral("%1").arg(uint8_t(buf[k]), 2, 16, QChar('0')).toUpper();
        }
        i += units - 1;
    }
    return out;
}

QString StreamDecoder::decode(const QByteArray& bytes) {
    // Bytes held back come first: 82 in one call and A0 in the next are decoded together as 82 A0.
    QByteArray buf = pending_ + bytes;
    pending_.clear();
    QString out;
    while (!buf.isEmpty()) {
        const Decoded d = cp932::decode(buf);
        out += d.text;
        if (d.ok) break;
        if (d.truncated) {
            pending_ = buf.mid(d.badOffset);
            break;
        }
        out += QChar(0xFFFD);
        // Drops just the one bad byte and decodes the rest anew, so a good character right after
        // it is kept and each round shortens buf.
        buf = buf.mid(d.badOffset + 1);
    }
    return out;
}

QString fromHexCodes(const QString& hex) {
    QString out;
    Iconv cv("UTF-16LE", "CP932");
    const qsizetype n = hex.size();
    for (qsizetype i = 0; i < n; i += 2) {
        if (i + 1 >= n || !isHex(hex[i]) || !isHex(hex[i + 1])) {
            // The bad pair is still used up as two characters, which keeps the later pairs
            // aligned.
            out += QChar(u'?');
            continue;
        }
        const unsigned b = hex.mid(i, 2).toUInt(nullptr, 16);
        if ((b >= 0x80 && b <= 0x9F) || b >= 0xE0) {
            if (i + 3 >= n) break;
            if (isHex(hex[i + 2]) && isHex(hex[i + 3])) {
                // For "82A0" the step here and the loop's own move i from 0 to 4, past both pairs.
                out += decodeCode(cv, hex.mid(i, 4).toUInt(nullptr, 16), true);
                i += 2;
            } else {
                // The second pair is not skipped but read again as a code of its own: "82ZZ" gives
                // "？" and then "?".
                out += QChar(0xFF1F);
            }
            continue;
        }
        out += decodeCode(cv, b, false);
    }
    return out;
}

QString charOfByte(unsigned byte) {
    // The upper limit matters because decodeCode keeps just the low byte: 0x141 would otherwise
    // come out as "A".
    if (byte > 0xFF || (byte >= 0x80 && byte <= 0x9F) || byte >= 0xE0) return QStringLiteral("?");
    Iconv cv("UTF-16LE", "CP932");
    return QString(decodeCode(cv, byte, false));
}

} // namespace morva::cp932
