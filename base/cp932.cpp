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
    ~Iconv() { if (cd != iconv_t(-1)) iconv_close(cd); }
};

// Decodes bytes from `skip` on; offsets count from the first byte.
Decoded decodeFrom(const char* encoding, const QByteArray& bytes, qsizetype skip) {
    Decoded r;
    if (bytes.size() <= skip) return r;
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
            r.truncated = errno == EINVAL;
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
    const QString back = decode(r.bytes).text;
    if (back == text) return r;
    // Look-alike mappings replace one BMP character by one, so the first
    // difference is the character that would change.
    qsizetype i = 0;
    while (i < text.size() && i < back.size() && text[i] == back[i]) ++i;
    r.ok = false;
    r.badIndex = i;
    return r;
}

unsigned codeOf(QChar c) {
    Encoded e = encode(QString(c));
    if (!e.ok || e.bytes.isEmpty()) return 0x3F;
    unsigned v = 0;
    for (char b : e.bytes) v = (v << 8) | static_cast<unsigned char>(b);
    return v;
}

QString StreamDecoder::decode(const QByteArray& bytes) {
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
        buf = buf.mid(d.badOffset + 1);
    }
    return out;
}

} // namespace morva::cp932
