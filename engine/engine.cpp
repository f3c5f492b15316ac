// Entry, the step loop and the numeric core: literals, operators, brackets,
// memories, labels, jumps, loops and conditions.
#include "engine/engine.h"
#include "engine/numeric.h"

#include <algorithm>
#include <cmath>

namespace kep {

namespace {

// The e constant as the engine has always held it.
ext eConstant() {
    const unsigned char bytes[10] = {0x9B, 0x4A, 0xBB, 0xA2, 0x58, 0x54, 0xF8, 0xAD, 0x00, 0x40};
    return loadExt(bytes, 0);
}

int32_t clampCell(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

int32_t validMul(int32_t c) { return (c == '*' || c == '/') ? c : 0; }
int32_t validAdd(int32_t c) { return (c == '+' || c == '-') ? c : 0; }

// True when v is a normal finite number (then LDBL_MIN <= |v| <= LDBL_MAX):
// one classification instead of two comparisons with loaded constants.
inline bool normalFinite(ext v) {
    uint16_t sw;
    asm("fxam\n\tfnstsw %0" : "=a"(sw) : "t"(v));
    return (sw & 0x4500) == 0x0400;
}

// The leading decimal digits of the 8 bytes at p (p[0] a digit): their
// count and value, without a loop over the characters.
inline int digitRun8(const uint8_t* p, uint64_t& value) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t lo = w & 0x0F0F0F0F0F0F0F0FULL;
    const uint64_t bad = ((w & 0xF0F0F0F0F0F0F0F0ULL) ^ 0x3030303030303030ULL) |
                         ((lo + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL);
    const int count = bad ? __builtin_ctzll(bad) >> 3 : 8;
    uint64_t d = lo << (8 * (8 - count));   // leading zero digits in front
    d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFULL;
    d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFULL;
    d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFULL;
    value = d;
    return count;
}

} // namespace

// ---------------------------------------------------------------- state

void Engine::loadState() {
    X_ = slotLoadQuick(a_.ExtWk, kSlotX);
    Y_ = slotLoadQuick(a_.ExtWk, kSlotY);
    S_ = slotLoadQuick(a_.ExtWk, kSlotS);
    mulOp_ = validMul(a_.IntReg[cell::MulOp]);
    addOp_ = validAdd(a_.IntReg[cell::AddOp]);
    sign_ = a_.IntReg[cell::Sign] != 0;
    depth_ = clampCell(a_.IntReg[cell::Depth], 0, kMaxBrackets);
    first_ = std::max<int32_t>(a_.IntReg[cell::First], 0);
    steps_ = a_.IntReg[cell::Steps];
    // A quota below 1 would return before every step without progress.
    quota_ = std::max<int32_t>(a_.IntReg[cell::Quota], 1);
}

void Engine::fullInit() {
    int32_t* c = a_.EngCtl;
    for (int i = 0; i <= 74; ++i) c[i] = 0;
    for (int i = 0; i <= 16; ++i) c[i] = i;
    c[17] = -1;
    c[18] = 180;
    c[19] = 11356;
    for (int i = 0; i < 8; ++i) c[20 + i] = int32_t(1) << (4 * i);
    c[30] = 0x037F;
    c[31] = 0x077F;
    c[32] = 0x0B7F;
    c[33] = 0x0F7F;
    c[34] = 0x027F;
    c[35] = 0x43FF;
    c[36] = 0x3C01;
    c[37] = 2147483647;
    c[38] = -2147483647 - 1;
    const int32_t tens[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    for (int i = 0; i < 10; ++i) c[50 + i] = tens[i];
    c[70] = kMaxLabel;
    c[71] = kMaxX;
    c[72] = kMaxN;
    c[73] = kMaxM;
    c[74] = 24000;
    storeExt(a_.ExtWk, cell::SlotE, eConstant());
    a_.EngErr[cell::Code] = -1;
    X_ = a_.TmpReg[cell::TX];
}

int32_t Engine::run() {
    last_ = a_.EngCtl[cell::LastOff];
    pos_ = a_.EngCtl[cell::Pos];
    loadState();
    const int32_t mode = a_.EngCtl[cell::Mode];
    if (mode != 0) {
        const int32_t r = enterMode(mode);
        a_.EngCtl[cell::Mode] = 0;
        if (r != kGo) return leave(r);
    }
    if (pos_ < first_ - 1) pos_ = first_ - 1;
    if (pos_ > last_) pos_ = last_;
    return loopDecoded();
}

int32_t Engine::enterMode(int32_t mode) {
    const bool known = mode == 1 || mode == 2 || (mode >= 7 && mode <= 11);
    if (!known) return kGo;
    if (mode == 1) {
        mulOp_ = addOp_ = sign_ = 0;
        return kGo;
    }
    if (mode == 2) {
        Y_ = X_;
        X_ = a_.TmpReg[cell::TX];
        return kGo;
    }
    first_ = std::max<int32_t>(a_.EngCtl[cell::FirstOff], 0);
    if (mode == 10 || mode == 11) fullInit();
    if (mode != 9) {
        mulOp_ = addOp_ = sign_ = 0;
        depth_ = 0;
    }
    if (mode == 10 || mode == 11) a_.CallStk[0] = 0;
    if (mode == 7 || mode == 10) pos_ = first_ - 1;
    return buildLabels();
}

int32_t Engine::leave(int32_t code) {
    // The registers in locals: the stores below go through bytes that
    // could alias the members, which would be loaded again after each.
    ext x = X_;
    const ext y = Y_, s = S_;
    bool convert = code != 1 && code != 2;
    if (!finite(x)) {
        // Never hand an infinite or undefined X to the main program.
        if (code != kError) {
            a_.EngErr[cell::Code] = 102;
            a_.EngErr[cell::Where] = int32_t(std::clamp<int64_t>(pos_ + 1, 0, last_ + 1));
            code = kError;
        }
        x = 0;
        X_ = 0;
        convert = false;
    }
    if (code == kError && a_.EngErr[cell::Code] == 102) convert = false;

    a_.EngCtl[cell::Pos] = int32_t(pos_);
    storeExt(a_.ExtWk, kSlotX, x);
    storeExt(a_.ExtWk, kSlotY, y);
    storeExt(a_.ExtWk, kSlotS, s);
    a_.IntReg[cell::MulOp] = mulOp_;
    a_.IntReg[cell::AddOp] = addOp_;
    a_.IntReg[cell::Sign] = sign_;
    a_.IntReg[cell::Depth] = depth_;
    a_.IntReg[cell::Command] = cmd_;
    a_.IntReg[cell::First] = int32_t(first_);
    a_.IntReg[cell::Steps] = steps_;

    int32_t flag = 0;
    if (convert) {
        // The 64-bit float range: too large leaves the cell as it was, too
        // small stores 0 while the engine keeps its own value.
        auto narrow = [](ext v, double& out) -> int32_t {
            const ext av = std::fabs(v);
            if (av == 0) { out = 0; return 0; }
            if (!finite(av)) return 9;
            const double d = nearDouble(v);
            if (std::isinf(d)) return 9;
            if (av < 0x1p-1022L) { out = 0; return 8; }
            out = d;
            return 0;
        };
        flag = narrow(x, a_.TmpReg[cell::TX]);
        narrow(y, a_.TmpReg[cell::TY]);
    }
    a_.EngErr[cell::Range] = flag;
    return code;
}

// ---------------------------------------------------------------- errors

int Engine::fail(int code, int64_t off) {
    off = std::clamp<int64_t>(off, -1, last_);
    a_.EngErr[cell::Code] = code;
    a_.EngErr[cell::Where] = int32_t(off + 1);
    if (off >= first_ - 1) pos_ = off;
    return kError;
}

// Errors that name the command, the current character and `following`
// characters after the command.
int Engine::failChars(int code, int64_t off, int following) {
    a_.EngErr[cell::CmdChar] = at(cmdPos_);
    a_.EngErr[cell::CurChar] = at(off);
    for (int i = 0; i < following; ++i) a_.EngErr[cell::Next1 + i] = at(cmdPos_ + 1 + i);
    return fail(code, off);
}

int Engine::failX() {
    a_.EngErr[cell::Code] = 102;
    a_.EngErr[cell::Where] = int32_t(std::clamp<int64_t>(pos_ + 1, 0, last_ + 1));
    X_ = 0;
    return kError;
}

// ---------------------------------------------------------------- labels

int32_t Engine::buildLabels() {
    std::memset(a_.LblPos, 0, sizeof(int32_t) * (kMaxLabel + 1));
    for (int64_t p = first_; p <= last_; ++p) {
        const uint8_t c = t_[p];
        if (c == ';') {
            while (p < last_ && t_[p + 1] != '\r') ++p;
            continue;
        }
        if (c != ':') continue;
        const uint8_t n = at(p + 1);
        if (n == ':') break;
        if (n != 'L') {
            ++p;   // as in execution: ":" and the character after it
            continue;
        }
        int64_t q = p + 1;
        if (!isDigit(at(q + 1))) {
            a_.EngErr[cell::CmdChar] = ':';
            a_.EngErr[cell::CurChar] = at(q + 1);
            return fail(70, q + 1);
        }
        const int64_t v = digits(q);
        if (v > kMaxLabel) {
            a_.EngErr[cell::CmdChar] = ':';
            a_.EngErr[cell::CurChar] = at(q);
            return fail(70, q);
        }
        a_.LblPos[v] = int32_t(q);
        p = q;
    }
    return kGo;
}

// ---------------------------------------------------------------- helpers

int64_t Engine::digits(int64_t& p) {
    int64_t v = 0;
    while (p < last_ && isDigit(t_[p + 1])) {
        ++p;
        const int d = t_[p] - '0';
        v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;   // saturates
    }
    return v;
}

void Engine::setIntX() {
    if (X_ >= -2147483648.0L && X_ <= 2147483647.0L) a_.IntReg[cell::IntX] = int32_t(toInt64(X_));
}

int Engine::applyMul() {
    if (mulOp_ == '*') {
        X_ = Y_ * X_;
    } else if (mulOp_ == '/') {
        if (tiny(X_)) return fail(0, pos_);
        X_ = Y_ / X_;
    }
    mulOp_ = 0;
    return kGo;
}

void Engine::applyAdd() {
    if (addOp_ == '+') X_ = S_ + X_;
    else if (addOp_ == '-') X_ = S_ - X_;
    addOp_ = 0;
}

// ---------------------------------------------------------------- step loop

// The step loop keeps the run state in locals so that the compiler can hold
// it in registers: the array stores of the commands could otherwise alias
// the members and force a reload after every one. The common commands in
// their plain forms (direct cell and label numbers, short digit runs) are
// handled here; each fast case only commits once it is sure to succeed, and
// everything else goes through slowStep on the members, so both routes give
// the same results and the same errors.
int32_t Engine::loop() {
    const uint8_t* const t = t_;
    const int64_t last = last_;
    const int32_t quota = quota_;
    // The main program raises the halt cell between calls and the engine
    // never writes it, so one read per call sees what a read per step would;
    // a raised halt ends the first step, so only that one needs the test.
    const bool halted = a_.EngCtl[cell::Halt] != 0;

    int64_t pos = pos_;
    // Steps left before the quota return: one register, one test per step.
    int64_t budget = int64_t(quota) - steps_;
    ext X = X_, Y = Y_, S = S_;
    // c: the command being executed (the last one outside blanks), which the
    // returns report; next: the character just fetched.
    uint8_t c = cmd_;
    uint8_t next;

    auto sync = [&] {
        pos_ = pos;
        steps_ = int32_t(quota - budget);
        X_ = X;
        Y_ = Y;
        S_ = S;
        cmd_ = c;
    };
    // The character at p, 0 beyond the last one (p is never negative here).
    auto at = [&](int64_t p) -> uint8_t { return p <= last ? t[p] : 0; };
    // A direct number of at most four digits starting at p + 1: its value,
    // p left on its last digit; -1 when there is no digit or a fifth one
    // follows (those go the general way).
    auto shortNumber = [&](int64_t& p) -> int32_t {
        // One digit and the character after it, both inside the text: the
        // usual form, with no bounds test per character.
        if (p + 2 <= last) {
            const uint32_t d1 = uint32_t(t[p + 1]) - '0';
            if (d1 > 9) return -1;
            if (uint32_t(t[p + 2]) - '0' > 9) {
                ++p;
                return int32_t(d1);
            }
        }
        if (p >= last || !isDigit(t[p + 1])) return -1;
        int64_t q = p + 1;
        int32_t v = t[q] - '0';
        for (int i = 0;; ++i) {
            if (q >= last || !isDigit(t[q + 1])) {
                p = q;
                return v;
            }
            if (i == 3) return -1;
            v = v * 10 + (t[++q] - '0');
        }
    };
    // Where a skip after a false test lands; -1 for the error cases.
    auto skipTo = [&](uint8_t how, int64_t off) -> int64_t {
        if (how == '_') {
            for (int64_t q = off + 1; q <= last; ++q)
                if (t[q] == '_') return q;
            return -1;
        }
        if (how >= '1' && how <= '9') return std::min<int64_t>(off + 10 * (how - '0'), last);
        return -1;
    };

    // Each handler ends with its own copy of the step bookkeeping and its own
    // indirect jump to the next handler, so the branch predictor sees one
    // jump per command kind instead of a single shared one (engine.cpp is
    // compiled with -fno-crossjumping -fno-gcse -fno-tree-tail-merge to keep
    // the copies apart). The jumps are switches, not a label table: GCC keeps
    // no value in an x87 register across the edges of a computed goto, and X,
    // Y and S would go through memory on every command. Every character has
    // its case, so the switch needs no range test. Blanks go to a handler of
    // their own that fetches again without counting a step. Commands that
    // leave X finite and normalised use KEP_NEXT_CHECKED, past the test of X;
    // it would change nothing.
#define KEP_DISPATCH()                                                        \
    switch (next) {                                                           \
    case '\n': case '\r': case ' ': goto h_space;                             \
    case '(': case '[': goto h_open;                                          \
    case ')': case ']': goto h_close;                                         \
    case '*': case '/': goto h_mul;                                           \
    case '+': goto h_plus;                                                    \
    case '-': goto h_minus;                                                   \
    case '0' ... '9': goto h_digit;                                           \
    case ':': goto h_colon;                                                   \
    case '=': goto h_equals;                                                  \
    case 'C': goto h_C;                                                       \
    case 'G': goto h_G;                                                       \
    case 'L': goto h_L;                                                       \
    case 'M': goto h_M;                                                       \
    case 'N': goto h_N;                                                       \
    case 'R': goto h_R;                                                       \
    case 'X': goto h_X;                                                       \
    case 'Z': case 'z': goto h_Z;                                             \
    case '_': goto h_under;                                                   \
    case 'm': goto h_m;                                                       \
    case 'n': goto h_n;                                                       \
    case 'x': goto h_x;                                                       \
    case 0x00 ... 0x09: case 0x0B ... 0x0C: case 0x0E ... 0x1F:               \
    case 0x21 ... 0x27: case 0x2C: case 0x2E: case 0x3B ... 0x3C:             \
    case 0x3E ... 'B': case 'D' ... 'F': case 'H' ... 'K': case 'O' ... 'Q':  \
    case 'S' ... 'W': case 'Y': case 0x5C: case 0x5E: case 0x60 ... 'l':      \
    case 'o' ... 'w': case 'y': case 0x7B ... 0xFF: goto h_slow;              \
    default: __builtin_unreachable();                                         \
    }
#define KEP_FETCH()                           \
    do {                                      \
        if (pos >= last) [[unlikely]]         \
            goto atEnd;                       \
        next = t[++pos];                      \
        KEP_DISPATCH();                       \
    } while (0)
#define KEP_NEXT_CHECKED()                    \
    do {                                      \
        if (budget <= 0) [[unlikely]]         \
            goto outOfQuota;                  \
        --budget;                             \
        KEP_FETCH();                          \
    } while (0)
#define KEP_NEXT()                            \
    do {                                      \
        if (!normalFinite(X)) [[unlikely]]    \
            goto top;                         \
        KEP_NEXT_CHECKED();                   \
    } while (0)

top:
    if (!normalFinite(X)) [[unlikely]] {
        if (!settleX(X)) {
            sync();
            return leave(failX());
        }
    }
    if (budget <= 0) [[unlikely]]
        goto outOfQuota;
    --budget;
    if (halted) [[unlikely]] {
        sync();
        return leave(90);
    }
    KEP_FETCH();

outOfQuota:
    a_.TmpReg[cell::TSteps] += quota - budget;
    budget = quota;
    sync();
    return leave(10);

atEnd:
    ++budget;
    sync();
    return leave(99);

h_space:
    KEP_FETCH();

h_digit: {
    c = next;
    uint64_t n = c - '0';
    int64_t q = pos;
    int count = 1;
    if (pos + 7 <= last) {
        count = digitRun8(t + pos, n);
        q = pos + count - 1;
    }
    // Fewer than eight digits in the eight bytes: the run has ended.
    if (count == 8 || pos + 7 > last) {
        for (; count < 19 && q < last && isDigit(t[q + 1]); ++count) n = n * 10 + (t[++q] - '0');
        if (q < last && isDigit(t[q + 1])) goto slow;
    }
    pos = q;
    Y = X;
    sign_ = 0;
    X = ext(n);
    if (n <= 2147483647u) a_.IntReg[cell::IntX] = int32_t(n);
    KEP_NEXT_CHECKED();
}
h_minus:
    c = next;
    if (pos < last && isDigit(t[pos + 1])) {
        uint64_t n = 0;
        int64_t q = pos;
        for (int i = 0; i < 19 && q < last && isDigit(t[q + 1]); ++i) n = n * 10 + (t[++q] - '0');
        if (q < last && isDigit(t[q + 1])) goto slow;
        pos = q;
        Y = X;
        sign_ = 1;
        // -0 would become 0 at the next step's test.
        X = n ? -ext(n) : ext(0);
        if (n <= 2147483648u) a_.IntReg[cell::IntX] = int32_t(0 - n);
        KEP_NEXT_CHECKED();
    }
    goto addSub;
h_plus:
    c = next;
addSub:
    if (mulOp_ == '/' && tiny(X)) goto slow;
    if (mulOp_ == '*') X = Y * X;
    else if (mulOp_ == '/') X = Y / X;
    mulOp_ = 0;
    if (addOp_ == '+') X = S + X;
    else if (addOp_ == '-') X = S - X;
    addOp_ = c;
    S = X;
    KEP_NEXT();
h_mul:
    c = next;
    if (mulOp_ == '/' && tiny(X)) goto slow;
    if (mulOp_ == '*') X = Y * X;
    else if (mulOp_ == '/') X = Y / X;
    mulOp_ = c;
    KEP_NEXT();
h_equals:
    c = next;
    if (mulOp_ == '/' && tiny(X)) goto slow;
    if (mulOp_ == '*') X = Y * X;
    else if (mulOp_ == '/') X = Y / X;
    mulOp_ = 0;
    if (addOp_ == '+') X = S + X;
    else if (addOp_ == '-') X = S - X;
    addOp_ = 0;
    if (X >= -2147483648.0L && X <= 2147483647.0L) a_.IntReg[cell::IntX] = int32_t(toInt64(X));
    KEP_NEXT();
h_X: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxX) goto slow;
    pos = q;
    Y = X;
    X = slotLoad(a_.XMmryExt, k);
    KEP_NEXT();
}
h_x: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxX) goto slow;
    pos = q;
    slotStore(a_.XMmryExt, k, X);
    KEP_NEXT_CHECKED();
}
h_N: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxN) goto slow;
    pos = q;
    Y = X;
    X = a_.NMmry[k];
    KEP_NEXT();
}
h_n: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxN) goto slow;
    pos = q;
    a_.NMmry[k] = nearDouble(X);
    KEP_NEXT_CHECKED();
}
h_M: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxM) goto slow;
    pos = q;
    Y = X;
    X = a_.IntReg[cell::IntX] = a_.MMmry[k];
    KEP_NEXT_CHECKED();
}
h_m: {
    c = next;
    int64_t q = pos;
    const int32_t k = shortNumber(q);
    if (k < 0 || k > kMaxM) goto slow;
    pos = q;
    a_.MMmry[k] = a_.IntReg[cell::IntX];
    KEP_NEXT_CHECKED();
}
h_L: {
    c = next;
    const uint8_t mem = at(pos + 1);
    if (mem != 'X' && mem != 'N' && mem != 'M') goto slow;
    int64_t p = pos + 1;
    const int32_t k = shortNumber(p);
    if (k < 0 || k > (mem == 'X' ? kMaxX : (mem == 'N' ? kMaxN : kMaxM))) goto slow;
    ext diff;
    if (mem == 'X') diff = X - slotLoad(a_.XMmryExt, k);
    else if (mem == 'N') diff = ext(nearDouble(X)) - a_.NMmry[k];
    else diff = X - a_.MMmry[k];
    const int64_t stepAt = p + 1, exitAt = p + 2;
    if (roundsToZero(diff)) {
        const int64_t to = skipTo(at(exitAt), exitAt);
        if (to < 0) goto slow;
        pos = to;
        KEP_NEXT_CHECKED();
    }
    const uint8_t s = at(stepAt);
    if (s != 'I' && s != 'D' && s != '*') goto slow;
    if (mem == 'M') {
        const int32_t step = s == 'I' ? 1 : (s == 'D' ? -1 : a_.MMmry[0]);
        a_.MMmry[k] = int32_t(uint32_t(a_.MMmry[k]) + uint32_t(step));
    } else if (mem == 'X') {
        const ext step = s == 'I' ? 1 : (s == 'D' ? -1 : slotLoad(a_.XMmryExt, 0));
        slotStore(a_.XMmryExt, k, slotLoad(a_.XMmryExt, k) + step);
    } else {
        const ext step = s == 'I' ? 1 : (s == 'D' ? -1 : ext(a_.NMmry[0]));
        a_.NMmry[k] = nearDouble(a_.NMmry[k] + step);
    }
    pos = std::min<int64_t>(exitAt, last);
    KEP_NEXT_CHECKED();
}
h_Z: {
    c = next;
    int64_t p = pos;
    ext diff;
    if (c == 'Z') {
        diff = -X;
    } else {
        const uint8_t mem = at(p + 1);
        if (mem != 'X' && mem != 'N' && mem != 'M') goto slow;
        ++p;
        const int32_t k = shortNumber(p);
        if (k < 0 || k > (mem == 'X' ? kMaxX : (mem == 'N' ? kMaxN : kMaxM))) goto slow;
        if (mem == 'X') diff = slotLoad(a_.XMmryExt, k) - X;
        else if (mem == 'N') diff = a_.NMmry[k] - ext(nearDouble(X));
        else diff = a_.MMmry[k] - X;
    }
    const uint8_t rel = at(p + 1);
    if (rel != '=' && rel != '<' && rel != '>') goto slow;
    ++p;
    // "<=", ">=" add equality; "==" is "=".
    const bool orEqual = rel != '=' && at(p + 1) == '=';
    if (at(p + 1) == '=') ++p;
    const double d = toDouble(diff);
    bool holds;
    if (rel == '=') holds = d == 0;
    else if (rel == '<') holds = d < 0 || (orEqual && d == 0);
    else holds = d > 0 || (orEqual && d == 0);
    const int64_t skipAt = p + 1;
    if (holds) {
        pos = std::min<int64_t>(skipAt, last);
        KEP_NEXT_CHECKED();
    }
    const int64_t to = skipTo(at(skipAt), skipAt);
    if (to < 0) goto slow;
    pos = to;
    KEP_NEXT_CHECKED();
}
h_colon: {
    c = next;
    const uint8_t n = at(pos + 1);
    if (n == 'L') {
        if (!isDigit(at(pos + 2))) goto slow;
        ++pos;
        while (pos < last && isDigit(t[pos + 1])) ++pos;
    } else if (pos < last) {
        ++pos;
    }
    KEP_NEXT_CHECKED();
}
h_G: {
    c = next;
    int64_t p = pos;
    const int32_t n = shortNumber(p);
    if (n < 0 || n > kMaxLabel) goto slow;
    const int32_t to = a_.LblPos[n];
    if (to <= 0 || to > last) goto slow;
    pos = to;
    KEP_NEXT_CHECKED();
}
h_C: {
    c = next;
    int64_t p = pos;
    const int32_t n = shortNumber(p);
    if (n < 0 || n > kMaxLabel) goto slow;
    const int32_t to = a_.LblPos[n];
    if (to <= 0 || to > last) goto slow;
    const int32_t d = std::max(a_.CallStk[0] / 4, 0);
    if (d >= kMaxCalls) goto slow;
    a_.CallStk[d + 1] = int32_t(p);
    a_.CallStk[0] = (d + 1) * 4;
    pos = to;
    KEP_NEXT_CHECKED();
}
h_R: {
    c = next;
    const int32_t d = clampCell(a_.CallStk[0] / 4, 0, kMaxCalls);
    if (d < 1) goto slow;
    const int32_t back = a_.CallStk[d];
    if (back < 1 || back > last) goto slow;
    a_.CallStk[0] = (d - 1) * 4;
    pos = back;
    KEP_NEXT_CHECKED();
}
h_open:
    c = next;
    if (depth_ >= kMaxBrackets) goto slow;
    ++depth_;
    a_.IntReg[cell::BracketOps + depth_] = mulOp_ | (addOp_ << 8);
    slotStore(a_.ExtWk, cell::SlotBracketX + depth_, X);
    slotStore(a_.ExtWk, cell::SlotBracketS + depth_, S);
    mulOp_ = addOp_ = 0;
    KEP_NEXT_CHECKED();
h_close: {
    c = next;
    if (depth_ <= 0) goto slow;
    if (mulOp_ == '/' && tiny(X)) goto slow;
    if (mulOp_ == '*') X = Y * X;
    else if (mulOp_ == '/') X = Y / X;
    if (addOp_ == '+') X = S + X;
    else if (addOp_ == '-') X = S - X;
    const int32_t ops = a_.IntReg[cell::BracketOps + depth_];
    mulOp_ = validMul(ops & 0xFF);
    addOp_ = validAdd((ops >> 8) & 0xFF);
    Y = slotLoad(a_.ExtWk, cell::SlotBracketX + depth_);
    S = slotLoad(a_.ExtWk, cell::SlotBracketS + depth_);
    --depth_;
    KEP_NEXT();
}
h_under:
    c = next;
    KEP_NEXT_CHECKED();

h_slow:
    c = next;
slow: {
    sync();
    cmdPos_ = pos;
    const int r = slowStep(c);
    if (r != kGo) return leave(r);
    pos = pos_;
    budget = int64_t(quota) - steps_;
    X = X_;
    Y = Y_;
    S = S_;
    KEP_NEXT();
}
#undef KEP_NEXT
#undef KEP_NEXT_CHECKED
#undef KEP_FETCH
#undef KEP_DISPATCH
}

// Every command in its general form, on the member state; pos_ is on the
// command character and the step is already counted.
[[gnu::noinline]] int Engine::slowStep(uint8_t c) {
    int r = kGo;
    switch (c) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        --pos_;
        literal(false);
        break;
    case '-':
        if (pos_ < last_ && isDigit(t_[pos_ + 1])) {
            literal(true);
            break;
        }
        [[fallthrough]];
    case '+':
        if ((r = applyMul()) != kGo) break;
        applyAdd();
        addOp_ = c;
        S_ = X_;
        break;
    case '*': case '/':
        if ((r = applyMul()) != kGo) break;
        mulOp_ = c;
        break;
    case '=':
        if ((r = applyMul()) != kGo) break;
        applyAdd();
        setIntX();
        break;
    case '(': case '[': r = openBracket(); break;
    case ')': case ']': r = closeBracket(); break;
    case 'N': case 'n': case 'M': case 'm': case 'X': case 'x': r = memory(c); break;
    case ':': {
        const uint8_t n = at(pos_ + 1);
        if (n == 'L') {
            ++pos_;
            if (!isDigit(at(pos_ + 1))) {
                r = failChars(1, pos_ + 1, 0);
                break;
            }
            digits(pos_);
        } else {
            advance();
        }
        break;
    }
    case 'G': case 'C': r = jumpOrCall(c); break;
    case 'R': {
        int32_t d = clampCell(a_.CallStk[0] / 4, 0, kMaxCalls);
        if (d < 1) {
            a_.EngErr[cell::Origin] = int32_t(pos_ + 1);
            r = fail(8, pos_);
            break;
        }
        const int32_t back = a_.CallStk[d];
        a_.CallStk[0] = (d - 1) * 4;
        if (back < 1 || back > last_) {
            a_.EngErr[cell::Origin] = int32_t(pos_ + 1);
            r = fail(8, pos_);
            break;
        }
        pos_ = back;
        break;
    }
    case 'L': r = loopTest(); break;
    case 'Z': case 'z': r = condition(c); break;
    case ';': comment(); break;
    case '.': r = fraction(); break;
    case 'E': r = exponent(); break;
    case 'h': r = hex(); break;
    case 'b': r = binary(); break;
    case 'p': lift(); X_ = 3.14159265358979323846264338327950288L; break;
    case 'e': lift(); X_ = loadExt(a_.ExtWk, cell::SlotE); break;
    case '|': case '~': case 'D': case 'd': case 'r': case 'I': case 'F':
    case 's': case 'c': case 't': case 'a': case 'l': case '!': case 'B':
    case 'A': case '^': case 'Q': case 'q': case '>':
        r = function(c);
        break;
    case 'g': r = graph(); break;
    case 'V': {
        const uint8_t s = at(pos_ + 1);
        if (s == '+' || s == '-' || s == '*' || s == '/' || s == 'Z' || s == 'C' || s == 'z' || s == 'c') {
            ++pos_;
            r = vlong(s);
            // Long-number work past the bound returns as the step quota
            // does, so that the main program serves its keys between two
            // such commands; the count of steps goes on unchanged.
            if (r == kGo && work_ >= kWorkBound) {
                a_.TmpReg[cell::TSteps] += steps_;
                steps_ = 0;
                r = 10;
            }
        } else {
            r = giveBack();
        }
        break;
    }
    case 'u': r = patch(); break;
    case 'U': r = data(); break;
    case '$':
        a_.EngCtl[cell::Char] = '$';
        a_.EngCtl[cell::NextChar] = at(pos_ + 1);
        advance();
        r = 70;
        break;
    case '@':
        a_.EngCtl[cell::Char] = '@';
        a_.EngCtl[cell::NextChar] = at(pos_ + 1);
        if (at(pos_ + 1) == 'D') {
            a_.EngCtl[cell::Version] = 14022;
            a_.EngCtl[cell::Version2] = 4242;
        }
        advance();
        r = 9;
        break;
    case 'P':
        a_.EngCtl[cell::Char] = 'P';
        a_.EngCtl[cell::NextChar] = at(pos_ + 1);
        advance();
        r = 9;
        break;
    case 'J': case 'j': case 'T': case '#': case '%': case '&': r = giveBack(); break;
    case '`': r = 6; break;
    case '\'': r = 7; break;
    case '"': r = 8; break;
    case ',': r = 501; break;
    case '_': break;
    default:
        --steps_;
        a_.EngErr[cell::CmdChar] = c;
        r = fail(1000, pos_);
        break;
    }
    return r;
}

int Engine::giveBack() {
    a_.EngCtl[cell::Char] = cmd_;
    return 9;
}

// ---------------------------------------------------------------- brackets

int Engine::openBracket() {
    if (depth_ >= kMaxBrackets) return fail(21, pos_);
    ++depth_;
    a_.IntReg[cell::BracketOps + depth_] = mulOp_ | (addOp_ << 8);
    storeExt(a_.ExtWk, cell::SlotBracketX + depth_, X_);
    storeExt(a_.ExtWk, cell::SlotBracketS + depth_, S_);
    mulOp_ = addOp_ = 0;
    return kGo;
}

int Engine::closeBracket() {
    if (depth_ <= 0) return fail(22, pos_);
    if (int r = applyMul(); r != kGo) return r;
    applyAdd();
    const int32_t ops = a_.IntReg[cell::BracketOps + depth_];
    mulOp_ = validMul(ops & 0xFF);
    addOp_ = validAdd((ops >> 8) & 0xFF);
    Y_ = loadExt(a_.ExtWk, cell::SlotBracketX + depth_);
    S_ = loadExt(a_.ExtWk, cell::SlotBracketS + depth_);
    --depth_;
    return kGo;
}

// ---------------------------------------------------------------- memories

int Engine::checkIndex(uint8_t mem, int64_t k, int64_t off) {
    switch (mem) {
    case 'X': return (k < 0 || k > kMaxX) ? fail(73, off) : kGo;
    case 'N': return (k < 0 || k > kMaxN) ? fail(72, off) : kGo;
    default: return (k < 0 || k > kMaxM) ? fail(71, off) : kGo;
    }
}

// A cell or label number: digits, or X, N or M and digits naming the cell
// that holds it. `p` is on the character before the form and is left on its
// last character. `mem` receives the indirection letter (0 when direct).
int Engine::indexForm(int64_t& p, int errCode, int32_t& k, uint8_t& mem) {
    const int following = errCode == 2 ? 1 : (errCode == 3 ? 2 : 3);
    uint8_t c = at(p + 1);
    mem = 0;
    if (c == 'X' || c == 'N' || c == 'M') {
        mem = c;
        ++p;
        c = at(p + 1);
    }
    if (!isDigit(c)) return failChars(errCode, p + 1, following);
    const int64_t j = digits(p);
    if (!mem) {
        k = int32_t(std::min<int64_t>(j, 2147483647));
        return kGo;
    }
    if (int r = checkIndex(mem, j, p); r != kGo) return r;
    int64_t v;
    if (mem == 'X') v = indexFrom(xmem(j));
    else if (mem == 'N') v = indexFrom(a_.NMmry[j]);
    else v = a_.MMmry[j];
    k = int32_t(std::clamp<int64_t>(v, -1, 2147483647));
    return kGo;
}

int Engine::memory(uint8_t c) {
    const bool recall = c == 'N' || c == 'M' || c == 'X';
    const uint8_t mem = recall ? c : uint8_t(c - 'a' + 'A');
    int64_t p = pos_;
    uint8_t mod = at(p + 1);
    if (mod == 'I' || mod == 'D' || mod == 'i' || mod == 'd' || mod == 'C') ++p;
    else mod = 0;
    int32_t k = 0;
    uint8_t ind;
    if (int r = indexForm(p, mod ? 3 : 2, k, ind); r != kGo) return r;
    if (int r = checkIndex(mem, k, p); r != kGo) return r;
    pos_ = p;

    if (recall) {
        if (mod == 0) {
            lift();
            if (mem == 'N') X_ = a_.NMmry[k];
            else if (mem == 'X') X_ = xmem(k);
            else X_ = a_.IntReg[cell::IntX] = a_.MMmry[k];
            return kGo;
        }
        // Upper case counts: I adds one, D subtracts one; i, d and C act as I.
        const int step = mod == 'D' ? -1 : 1;
        if (mem == 'N') a_.NMmry[k] = toDouble(ext(a_.NMmry[k]) + step);
        else if (mem == 'X') setXmem(k, xmem(k) + step);
        else a_.MMmry[k] = int32_t(uint32_t(a_.MMmry[k]) + uint32_t(step));
        return kGo;
    }

    const int32_t ix = a_.IntReg[cell::IntX];
    if (mod == 'i' || mod == 'd') {
        const bool add = mod == 'i';
        if (mem == 'N') {
            const ext v = ext(a_.NMmry[k]);
            a_.NMmry[k] = toDouble(add ? v + X_ : v - X_);
        } else if (mem == 'X') {
            setXmem(k, add ? xmem(k) + X_ : xmem(k) - X_);
        } else {
            const uint32_t m = uint32_t(a_.MMmry[k]);
            a_.MMmry[k] = int32_t(add ? m + uint32_t(ix) : m - uint32_t(ix));
        }
        return kGo;
    }
    if (mod == 'C') {
        lift();
        if (mem == 'N') {
            const ext old = a_.NMmry[k];
            a_.NMmry[k] = toDouble(X_);
            X_ = old;
        } else if (mem == 'X') {
            const ext old = xmem(k);
            setXmem(k, X_);
            X_ = old;
        } else {
            const int32_t old = a_.MMmry[k];
            a_.MMmry[k] = ix;
            a_.IntReg[cell::IntX] = old;
            X_ = old;
        }
        return kGo;
    }
    if (mem == 'N') a_.NMmry[k] = toDouble(X_);
    else if (mem == 'X') setXmem(k, X_);
    else a_.MMmry[k] = ix;
    return kGo;
}

// ---------------------------------------------------------------- flow

int Engine::jumpOrCall(uint8_t c) {
    int64_t p = pos_;
    int32_t n = 0;
    uint8_t ind;
    if (int r = indexForm(p, 2, n, ind); r != kGo) return r;
    pos_ = p;
    if (n < 0 || n > kMaxLabel) return fail(c == 'G' ? 74 : 75, p);
    if (c == 'C') {
        const int32_t d = std::max(a_.CallStk[0] / 4, 0);
        if (d >= kMaxCalls) return fail(9, p);
        a_.CallStk[d + 1] = int32_t(p);
        a_.CallStk[0] = (d + 1) * 4;
    }
    const int32_t to = a_.LblPos[n];
    if (to <= 0 || to > last_) {
        a_.EngErr[cell::Origin] = int32_t(p + 1);
        a_.EngErr[cell::CmdChar] = c;
        return fail(7, p);
    }
    pos_ = to;
    return kGo;
}

// Skipping forward after a finished loop or a false condition: "_" goes
// behind the next "_", "1".."9" pass over that many tens of characters.
int Engine::skip(uint8_t how, int64_t off, int errCode) {
    if (how == '_') {
        for (int64_t q = off + 1; q <= last_; ++q) {
            if (t_[q] == '_') {
                pos_ = q;
                return kGo;
            }
        }
        return failChars(19, off, 3);
    }
    if (how >= '1' && how <= '9') {
        pos_ = std::min<int64_t>(off + 10 * (how - '0'), last_);
        return kGo;
    }
    return failChars(errCode, off, errCode == 3 ? 2 : (errCode == 4 ? 3 : 0));
}

int Engine::loopTest() {
    int64_t p = pos_;
    const uint8_t mem = at(p + 1);
    if (mem != 'X' && mem != 'N' && mem != 'M') return failChars(1, p + 1, 0);
    ++p;
    int32_t k = 0;
    uint8_t ind;
    if (int r = indexForm(p, 2, k, ind); r != kGo) return r;
    if (int r = checkIndex(mem, k, p); r != kGo) return r;

    ext diff;
    if (mem == 'X') diff = X_ - xmem(k);
    else if (mem == 'N') diff = ext(toDouble(X_)) - a_.NMmry[k];
    else diff = X_ - a_.MMmry[k];
    const int64_t stepAt = p + 1, exitAt = p + 2;
    if (toDouble(diff) == 0) return skip(at(exitAt), exitAt, 3);

    const uint8_t s = at(stepAt);
    if (mem == 'M') {
        int32_t step;
        if (s == 'I') step = 1;
        else if (s == 'D') step = -1;
        else if (s == '*') step = a_.MMmry[0];
        else return failChars(4, stepAt, 3);
        a_.MMmry[k] = int32_t(uint32_t(a_.MMmry[k]) + uint32_t(step));
    } else {
        ext step;
        if (s == 'I') step = 1;
        else if (s == 'D') step = -1;
        else if (s == '*') step = mem == 'X' ? xmem(0) : ext(a_.NMmry[0]);
        else return failChars(4, stepAt, 3);
        if (mem == 'X') setXmem(k, xmem(k) + step);
        else a_.NMmry[k] = toDouble(a_.NMmry[k] + step);
    }
    pos_ = std::min<int64_t>(exitAt, last_);
    return kGo;
}

int Engine::condition(uint8_t c) {
    const bool z = c == 'z';
    int64_t p = pos_;
    ext diff;
    if (!z) {
        diff = -X_;
    } else {
        const uint8_t mem = at(p + 1);
        if (mem != 'X' && mem != 'N' && mem != 'M') return failChars(1, p + 1, 0);
        ++p;
        int32_t k = 0;
        uint8_t ind;
        if (int r = indexForm(p, 2, k, ind); r != kGo) return r;
        if (int r = checkIndex(mem, k, p); r != kGo) return r;
        if (mem == 'X') diff = xmem(k) - X_;
        else if (mem == 'N') diff = a_.NMmry[k] - ext(toDouble(X_));
        else diff = a_.MMmry[k] - X_;
    }
    const uint8_t rel = at(p + 1);
    if (rel != '=' && rel != '<' && rel != '>') return failChars(z ? 3 : 1, p + 1, z ? 2 : 0);
    ++p;
    // "<=", ">=" add equality; "==" is "=".
    const bool orEqual = rel != '=' && at(p + 1) == '=';
    if (at(p + 1) == '=') ++p;
    const double d = toDouble(diff);
    bool holds;
    if (rel == '=') holds = d == 0;
    else if (rel == '<') holds = d < 0 || (orEqual && d == 0);
    else holds = d > 0 || (orEqual && d == 0);
    const int64_t skipAt = p + 1;
    if (holds) {
        pos_ = std::min<int64_t>(skipAt, last_);
        return kGo;
    }
    return skip(at(skipAt), skipAt, z ? 4 : 1);
}

void Engine::comment() {
    for (int64_t q = pos_ + 1; q <= last_; ++q) {
        if (t_[q] == '\r') {
            pos_ = (at(q + 1) == '\n') ? q + 1 : q;
            return;
        }
    }
    pos_ = last_;
}

// ---------------------------------------------------------------- literals

// The digits after pos_, accumulated value * 10 + digit in extended
// precision. Below 2^64 every step is exact, so the first 19 digits are
// gathered as an integer (the same value, fewer x87 round trips).
void Engine::literal(bool negative) {
    lift();
    sign_ = negative;
    uint64_t n = 0;
    int count = 0;
    while (count < 19 && pos_ < last_ && isDigit(t_[pos_ + 1])) {
        n = n * 10 + (t_[++pos_] - '0');
        ++count;
    }
    if (pos_ < last_ && isDigit(t_[pos_ + 1])) {
        ext v = ext(n);
        while (pos_ < last_ && isDigit(t_[pos_ + 1])) v = v * 10 + (t_[++pos_] - '0');
        X_ = negative ? -v : v;
        setIntX();
        return;
    }
    X_ = negative ? -ext(n) : ext(n);
    if (n <= (negative ? 2147483648u : 2147483647u)) a_.IntReg[cell::IntX] = int32_t(negative ? 0 - n : n);
}

int Engine::fraction() {
    --steps_;   // "." is no step of its own
    if (!isDigit(at(pos_ + 1))) return kGo;
    ext f = 0;
    int64_t k = 0;
    while (pos_ < last_ && isDigit(t_[pos_ + 1])) {
        f = f * 10 + (t_[++pos_] - '0');
        k = std::min<int64_t>(k + 1, kSaturate);
    }
    if (k > 4932) return fail(100, pos_);
    const ext v = scale10(f, -int(k));
    X_ += sign_ ? -v : v;
    return kGo;
}

int Engine::exponent() {
    const uint8_t n = at(pos_ + 1);
    if (n != '+' && n != '-' && !isDigit(n)) return 91;
    --steps_;   // an exponent is no step of its own
    int64_t p = pos_;
    if (!isDigit(n)) {
        ++p;
        if (!isDigit(at(p + 1))) return failChars(1, p + 1, 0);
    }
    int64_t e = digits(p);
    pos_ = p;
    if (e > 4932) return fail(100, p);
    X_ = scale10(X_, n == '-' ? -int(e) : int(e));
    setIntX();
    return kGo;
}

int Engine::hex() {
    const uint8_t n = at(pos_ + 1);
    if (n >= '0' && n <= 'F') {
        lift();
        ext v = 0;
        for (;;) {
            const uint8_t d = at(pos_ + 1);
            int dv;
            if (isDigit(d)) dv = d - '0';
            else if (d >= 'A' && d <= 'F') dv = d - 'A' + 10;
            else break;
            ++pos_;
            v = v * 16 + dv;
        }
        X_ = v;
        setIntX();
        return kGo;
    }
    if (n == 's' || n == 'c' || n == 't' || n == 'a') return hyperbolic();
    return failChars(1, pos_ + 1, 0);
}

int Engine::binary() {
    lift();
    ext v = 0;
    while (pos_ < last_ && (t_[pos_ + 1] == '0' || t_[pos_ + 1] == '1')) v = v * 2 + (t_[++pos_] - '0');
    X_ = v;
    setIntX();
    return kGo;
}

} // namespace kep
