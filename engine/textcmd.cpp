// Commands that work on the program text itself: the patch "u" and the
// data reader "U".
#include "engine/engine.h"
#include "engine/numeric.h"

#include <algorithm>

namespace kep {

// X names a label (0..10000, rounded); the label must be in the table.
int Engine::labelFromX(int missingCode, int64_t& lbl) {
    if (!(X_ >= 0 && X_ <= kMaxLabel)) return failChars(70, pos_, 0);
    const int64_t n = toInt64(X_);
    const int32_t to = a_.LblPos[n];
    if (to <= 0 || to > last_) return fail(missingCode, pos_);
    lbl = to;
    return kGo;
}

int Engine::patch() {
    if (at(pos_ + 1) != ';') return failChars(1, pos_ + 1, 0);
    int64_t lbl = 0;
    if (int r = labelFromX(13, lbl); r != kGo) return r;
    // The character right after the label stays; the line after "u;" is
    // written from the one after it.
    int64_t s = pos_ + 2, w = lbl + 2;
    for (; s <= last_ && t_[s] != '\r'; ++s, ++w) {
        if (w >= last_) return fail(14, s);
        t_[w] = t_[s];
    }
    if (s > last_) pos_ = last_;
    else pos_ = at(s + 1) == '\n' ? s + 1 : s;
    return kGo;
}

// The next integer after p: other characters are passed over, ";" comments
// to their carriage return. p is left on its last digit.
int Engine::findInt(int64_t& p, int64_t& v, bool& found) {
    found = false;
    for (int64_t q = p + 1; q <= last_; ++q) {
        const uint8_t c = t_[q];
        if (c == ';') {
            while (q < last_ && t_[q + 1] != '\r') ++q;
            continue;
        }
        const bool neg = c == '-' && isDigit(at(q + 1));
        if (!neg && !isDigit(c)) continue;
        if (neg) ++q;
        --q;
        v = digits(q);
        if (neg) v = -v;
        p = q;
        found = true;
        return kGo;
    }
    return kGo;
}

int Engine::data() {
    int64_t lbl = 0;
    if (int r = labelFromX(16, lbl); r != kGo) return r;
    int64_t p = pos_, f, l;
    bool found;
    findInt(p, f, found);
    if (!found) return fail(18, last_);
    const uint8_t letter = at(p + 1);
    uint8_t mem;
    bool indirect = false;
    switch (letter) {
    case 'M': case 'N': case 'X': mem = letter; break;
    case 'm': case 'n': case 'x': mem = uint8_t(letter - 'a' + 'A'); indirect = true; break;
    default: return fail(17, p + 1);
    }
    ++p;
    findInt(p, l, found);
    if (!found) return fail(18, last_);
    if (indirect) {
        if (f < 0 || f > kMaxN) return fail(72, p);
        const int64_t endLimit = mem == 'X' ? kMaxX : kMaxN;
        if (l < 0 || l > endLimit) return fail(mem == 'X' ? 73 : 72, p);
        f = indexFrom(a_.NMmry[f]);
        l = indexFrom(a_.NMmry[l]);
    }
    if (int r = checkIndex(mem, f, p); r != kGo) return r;
    if (int r = checkIndex(mem, l, p); r != kGo) return r;
    pos_ = p;

    int64_t q = lbl + 1;   // the character right after the label is passed over
    for (int64_t k = f; k <= l; ++k) {
        int64_t v;
        findInt(q, v, found);
        if (!found) return fail(18, last_);
        if (mem == 'M') a_.MMmry[k] = int32_t(std::clamp<int64_t>(v, -2147483647 - 1, 2147483647));
        else if (mem == 'N') a_.NMmry[k] = double(v);
        else setXmem(k, ext(v));
    }
    return kGo;
}

} // namespace kep
