/*
 * Converts between the program's text and the numeric arrays the engine works on. On the way in,
 * programBytes() lays out a whole text and segmentBytes() a slice of it, one byte for each UTF-16
 * unit. On the way back, errorText() turns the engine's error cells into a message and a position.
 * Because both directions keep one byte for one unit, a position the engine reports can be used
 * directly on the text.
 */
#include "engine_bridge/transfer.h"
#include "base/cp932.h"

namespace morva::engine {
namespace {

// Characters above the 8-bit range reach the engine as 0x7F, which is no
// command, digit or separator, so a Japanese text cannot turn into commands.
uint8_t engineByte(char16_t c) { return c > 0xFF ? 0x7F : uint8_t(c); }

// Pads to two digits, so 5 gives "05"; a larger value keeps all its digits.
QString hex2(int v) { return QString::number(v, 16).toUpper().rightJustified(2, QChar('0')); }

} // namespace

void programBytes(const QString& text, std::vector<uint8_t>& bytes) {
    const qsizetype n = text.size();
    // assign() zeroes the whole buffer, so no bytes of a longer earlier text survive behind the
    // new one.
    bytes.assign(size_t(n) + kep::kTextPadding, 0);
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    // A surrogate pair becomes two 0x7F bytes, which keeps byte i in step with text unit i.
    for (qsizetype i = 0; i < n; ++i) bytes[size_t(i)] = engineByte(p[i]);
}

// With after = 2 and last = 5, text units 2, 3 and 4 go to offsets 0, 1 and 2. The caller must
// give a size of at least last - after, since o is not checked against it; last <= after copies
// nothing.
void segmentBytes(const QString& text, int32_t after, int32_t last, size_t size,
                  std::vector<uint8_t>& bytes) {
    bytes.assign(size, 0);
    for (int32_t i = after + 1, o = 0; i <= last; ++i, ++o) {
        // The unsigned comparison covers both ends at once: a negative index wraps to a huge value
        // and fails like one past the end. Such positions yield 0.
        const char16_t c = uint32_t(i - 1) < uint32_t(text.size()) ? text[i - 1].unicode() : char16_t(0);
        bytes[size_t(o)] = engineByte(c);
    }
}

// Builds the message from the code cell and from the characters in cells 3 to 7. Cells 1 and 2 may
// be rewritten as well, so the array is not read-only here.
QString errorText(int32_t* e, const QString& ownText, char16_t real, int32_t& P) {
    const int32_t code = e[kep::cell::Code];
    auto ch = [&](int i) -> QString {
        int v = e[i];
        // From cell 5 on a zero shows as "_" (95), while a zero in cell 3 or 4 shows as nothing.
        // Negative values give an empty string.
        if (i >= 5 && v == 0) v = 95;
        return v > 0 ? QString(QChar(char16_t(v))) : QString();
    };
    const int32_t c4 = e[4];
    // The common tail shows a character and its hex code: 65 in cell 4 gives "_   A [41]".
    const QString D = QStringLiteral("_   ") + ch(4) + QStringLiteral(" [") + QString::number(c4, 16).toUpper() +
                      QStringLiteral("]");
    const QString c3 = ch(3), c5 = ch(5), c6 = ch(6), c7 = ch(7);
    P = e[kep::cell::Where];
    QString M;
    switch (code) {
    case 0: M = QStringLiteral("÷0"); break;
    case 1: M = c3 + D; break;
    case 2: M = c3 + c5 + D; break;
    case 3: M = c3 + c5 + c6 + D; break;
    case 4: M = c3 + c5 + c6 + c7 + D; break;
    case 6: M = QStringLiteral("X") + c3 + QStringLiteral("   X<0"); break;
    case 7:
        // Cell 3 tells which kind of search failed to find its label: "G" a jump, "C" a call,
        // anything else the general wording.
        M = c3 == u"G" ? QStringLiteral("ジャンプ先( :L_ )がない")
            : c3 == u"C" ? QStringLiteral("コール先( :L_ )がない")
                         : QStringLiteral("( :L_ )がない");
        P = e[kep::cell::Where] = e[kep::cell::Origin];
        break;
    case 8: M = QStringLiteral("Return先がない"); P = e[kep::cell::Where] = e[kep::cell::Origin]; break;
    case 9: M = QStringLiteral("Callは 100重 まで"); break;
    case 10: M = QStringLiteral("log[0]"); break;
    case 11: M = QStringLiteral("log[-]"); break;
    case 12: M = QStringLiteral(" √[-]"); break;
    case 13: M = QStringLiteral("u  Lbl"); break;
    case 14: M = QStringLiteral("u  テキストの最後を超えている"); break;
    case 16: M = QStringLiteral("U  Lbl"); break;
    case 17: M = QStringLiteral("U  [M,m,N,n]"); break;
    case 18: M = QStringLiteral("U  テキストの最後を超えている"); break;
    case 19: M = c3 + c5 + c6 + c7 + QStringLiteral("  文字列の最後を示す _ がない"); break;
    case 21: M = QStringLiteral("カッコは 50重 まで"); break;
    case 22: M = QStringLiteral("[ or (  がない"); break;
    case 50: M = QStringLiteral("範囲外   x [hs, hc, ht]   x ≦ 11355"); break;
    case 51: M = QStringLiteral("範囲外   x hac  1 ≦ x"); break;
    case 52: M = QStringLiteral("範囲外   x hat  x^2 < 1"); break;
    case 53: M = QStringLiteral("範囲外   X!  X ≦ 1754"); break;
    case 54: M = QStringLiteral("範囲外   X B  -16380 ≦ X ≦ +16380"); break;
    case 55: M = QStringLiteral("範囲外   x Bf  |x| ≦ 0.5"); break;
    case 70: M = QStringLiteral("範囲外  :LX  0 ≦ X ≦ 10000"); break;
    case 71: M = QStringLiteral("範囲外   MX  0 ≦ X ≦ 20050"); break;
    case 72: M = QStringLiteral("範囲外   NX  0 ≦ X ≦ 2050"); break;
    case 73: M = QStringLiteral("範囲外   XN  0 ≦ N ≦ 1050"); break;
    case 74: M = QStringLiteral("範囲外   GX  0 ≦ X ≦ 10000"); break;
    case 75: M = QStringLiteral("範囲外   CX  0 ≦ X ≦ 10000"); break;
    case 78: M = QStringLiteral("範囲外   JX  0 ≦ X ≦ 22000"); break;
    case 79: M = QStringLiteral("MmryNo < 0"); break;
    case 80: M = QStringLiteral("V") + ch(4) + QStringLiteral("  0 < M50 ≦ 1500"); break;
    case 81: M = QStringLiteral("V") + ch(4) + QStringLiteral("  100 ≦ (X-M50)"); break;
    case 82: M = QStringLiteral("V") + ch(4) + QStringLiteral("  (M52-M50) ≦ M54 ≦ M52"); break;
    case 100: M = QStringLiteral("範囲外   10^X  -4931 ≦ X ≦ +4932"); break;
    case 101: M = QStringLiteral("範囲外   a^b = 10^X  -4931 ≦ X ≦ +4932"); break;
    case 102: M = QStringLiteral("無限大  or  Not Number"); break;
    case 200: M = ownText; break;
    case 1000: {
        // A character mapped to 0x7F on the way in is shown as it stands in
        // the text, with the codes the interpreter's report gives.
        if (e[kep::cell::CmdChar] == 0x7F && real > 0xFF) {
            // For U+3005 the high byte gives "30" and hex2 gives "05", so the bracket reads
            // [3005]; without the padding it would read [305].
            M = QString(QChar(real)) + QStringLiteral(" [") + QString::number(real >> 8, 16).toUpper() +
                hex2(real & 0xFF) + QStringLiteral("] (") +
                QString::number(cp932::codeOf(QChar(real)), 16).toUpper() + QStringLiteral(")   コードでない");
        } else {
            // A genuine 0x7F in the text also lands here, because real is then not above 0xFF.
            M = c3 + QStringLiteral(" [") + hex2(e[kep::cell::CmdChar]) + QStringLiteral("]   コードでない");
        }
        break;
    }
    default: M = c3 + QStringLiteral("_"); break;
    }
    return M;
}

} // namespace morva::engine
