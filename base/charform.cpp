/*
 * Converts text between full-width and half-width forms and between hiragana and katakana, and
 * capitalises words. Each function goes through the UTF-16 units once and returns a new string,
 * leaving characters it has no rule for as they are. The two width conversions share kFull, one by
 * index and the other by searching it. They can change the length, since a voiced kana is one
 * full-width character but two half-width ones.
 */
#include "base/charform.h"

#include <array>

namespace morva::charform {
namespace {

// Half-width katakana U+FF61..U+FF9F and their full-width forms; a voiced
// (ﾞ) or semi-voiced (ﾟ) mark after a kana joins it when the joined kana
// exists.
constexpr char16_t kFull[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};
// The index is the distance from U+FF61, so a lost or extra entry would shift the kana after it.
static_assert(std::size(kFull) == 0xFF9F - 0xFF61 + 1);

constexpr char16_t kHalfFirst = 0xFF61, kHalfLast = 0xFF9F;
constexpr char16_t kVoiced = 0xFF9E, kSemiVoiced = 0xFF9F;

// Called with entries of kFull, which holds no voiced kana; ッ lies inside the range but has no
// voiced form.
bool takesVoiced(char16_t full) {
    return (full >= u'カ' && full <= u'ト' && full != u'ッ') || (full >= u'ハ' && full <= u'ホ') ||
           full == u'ウ';
}
bool takesSemiVoiced(char16_t full) { return full >= u'ハ' && full <= u'ホ'; }

// The full-width kana with a voiced mark: its base kana and the mark.
// Voiced kana follow their base (カ ガ キ ギ ... チ ヂ ッ ツ ヅ テ デ ト ド),
// the ハ row has three forms each (ハ バ パ).
bool splitVoiced(char16_t c, char16_t& base, char16_t& mark) {
    mark = kVoiced;
    if (c == u'ヴ') { base = u'ウ'; return true; }
    // From カ to ヂ plain and voiced kana alternate, so an odd distance means voiced: ガ is 1, キ 2, ギ
    // 3. ッ breaks the pattern, so the last three are named.
    if ((c >= u'ガ' && c <= u'ヂ' && (c - u'カ') % 2 == 1) || c == u'ヅ' || c == u'デ' || c == u'ド') {
        base = char16_t(c - 1);
        return true;
    }
    if (c >= u'バ' && c <= u'ポ') {
        // The remainder gives the form: ピ is 5 after ハ, remainder 2, so its base is ヒ with the
        // semi-voiced mark.
        const int k = (c - u'ハ') % 3;
        if (k == 0) return false;
        base = char16_t(c - k);
        if (k == 2) mark = kSemiVoiced;
        return true;
    }
    return false;
}

char16_t halfOf(char16_t full) {
    for (size_t i = 0; i < std::size(kFull); ++i)
        if (kFull[i] == full) return char16_t(kHalfFirst + i);
    return 0;
}

} // namespace

QString toFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            // "A" (0x41) becomes 0xFF21.
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (c >= kHalfFirst && c <= kHalfLast) {
            char16_t f = kFull[c - kHalfFirst];
            const char16_t next = i + 1 < text.size() ? text[i + 1].unicode() : 0;
            if (next == kVoiced && takesVoiced(f)) {
                // ヴ does not follow ウ in code order as the other pairs do. The mark is consumed
                // with the kana; one that cannot join is converted by itself in the next round.
                f = f == u'ウ' ? u'ヴ' : char16_t(f + 1);
                ++i;
            } else if (next == kSemiVoiced && takesSemiVoiced(f)) {
                f = char16_t(f + 2);
                ++i;
            }
            out += QChar(f);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString toHalfWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar q : text) {
        const char16_t c = q.unicode();
        char16_t base = 0, mark = 0;
        if (c == 0x3000) {
            out += QChar(u' ');
        } else if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if (splitVoiced(c, base, mark)) {
            // Each base that splitVoiced() yields is in kFull, so halfOf() finds it: ガ becomes ｶ
            // and ﾞ.
            out += QChar(halfOf(base));
            out += QChar(mark);
        } else if (const char16_t h = halfOf(c)) {
            out += QChar(h);
        } else {
            out += q;
        }
    }
    return out;
}

QString toKatakana(const QString& text) {
    QString out = text;
    for (QChar& q : out) {
        const char16_t c = q.unicode();
        // The two scripts lie 0x60 apart: あ (U+3042) becomes ア (U+30A2). The iteration marks
        // follow the same rule.
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) q = QChar(char16_t(c + 0x60));
    }
    return out;
}

QString toHiragana(const QString& text) {
    QString out = text;
    for (QChar& q : out) {
        const char16_t c = q.unicode();
        if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) q = QChar(char16_t(c - 0x60));
    }
    return out;
}

QString properCase(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool start = true;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool sep = u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == 0x3000 ||
                         u == 0 || u == 0x0B || u == 0x0C;
        out += start ? c.toUpper() : c.toLower();
        // Takes effect for the next character; only blanks and control separators begin a word, so
        // "o'neil-x" becomes "O'neil-x".
        start = sep;
    }
    return out;
}

} // namespace morva::charform
