// Multi-precision integers in the M memories: n limbs of base 10^8, most
// significant first, a number named by the index of its last limb.
#include "engine/engine.h"
#include "engine/numeric.h"

#include <algorithm>

namespace kep {

namespace {

constexpr int64_t kBase = 100000000;
constexpr int kMaxLimbs = 1500;
// Work areas of the division: n cells ending at these M indices.
constexpr int kDivEnd = 22000, kSorEnd = 24000;

} // namespace

// An operand: at most 20050, not negative, and every limb above M100.
int Engine::vCheck(int32_t idx, int32_t n, uint8_t sub) {
    int code = 0;
    if (idx < 0) code = 79;
    else if (idx > kMaxM) code = 71;
    else if (idx < n + 100) code = 81;
    if (!code) return kGo;
    a_.EngErr[cell::CmdChar] = 'V';
    a_.EngErr[cell::CurChar] = sub;
    return fail(code, pos_);
}

// VZ, Vz, VC, Vc: a range of cells from..to, cleared or copied to dest.
int Engine::vRange(int32_t from, int32_t to, int32_t dest, int limit, int limitCode, uint8_t sub, bool clear) {
    auto bad = [&](int64_t i) { return i < 0 ? 79 : (i > limit ? limitCode : 0); };
    const int64_t count = from > to ? 1 : int64_t(to) - from + 1;
    int code = bad(from);
    if (!code) code = bad(to);
    if (!code && !clear) code = bad(dest);
    if (!code && !clear) code = bad(int64_t(dest) + count - 1);   // the copy must stay in the memory
    if (code) {
        a_.EngErr[cell::CmdChar] = 'V';
        a_.EngErr[cell::CurChar] = sub;
        return fail(code, pos_);
    }
    const bool n = sub == 'z' || sub == 'c';
    work_ += count;
    for (int64_t i = 0; i < count; ++i) {
        if (clear) {
            if (n) a_.NMmry[from + i] = 0;
            else a_.MMmry[from + i] = 0;
        } else {
            if (n) a_.NMmry[dest + i] = a_.NMmry[from + i];
            else a_.MMmry[dest + i] = a_.MMmry[from + i];
        }
    }
    return kGo;
}

int Engine::vlong(uint8_t sub) {
    int32_t* M = a_.MMmry;
    switch (sub) {
    case 'Z': return vRange(M[75], M[76], 0, kMaxM, 71, sub, true);
    case 'z': return vRange(M[85], M[86], 0, kMaxN, 72, sub, true);
    case 'C': return vRange(M[71], M[72], M[73], kMaxM, 71, sub, false);
    case 'c': return vRange(M[81], M[82], M[83], kMaxN, 72, sub, false);
    default: break;
    }
    const int32_t n = M[50];
    if (n < 1 || n > kMaxLimbs) {
        a_.EngErr[cell::CmdChar] = 'V';
        a_.EngErr[cell::CurChar] = sub;
        return fail(80, pos_);
    }
    if (sub == '*') return vMultiply(n);
    if (sub == '/') return vDivide(n);

    const bool add = sub == '+';
    const int32_t a = M[add ? 41 : 45], b = M[add ? 42 : 46], c = M[add ? 43 : 47];
    for (int32_t idx : {a, b, c})
        if (int r = vCheck(idx, n, sub); r != kGo) return r;
    work_ += n;
    int64_t carry = 0;
    for (int32_t i = 0; i < n; ++i) {
        int64_t v;
        if (add) {
            v = int64_t(M[a - i]) + M[b - i] + carry;
            carry = 0;
            if (v >= kBase) {
                carry = v / kBase;
                v %= kBase;
            }
        } else {
            v = int64_t(M[a - i]) - M[b - i] - carry;
            carry = 0;
            if (v < 0) {
                v += kBase;
                carry = 1;
            }
        }
        M[c - i] = int32_t(v);
    }
    M[0] = int32_t(add ? carry : -carry);
    return kGo;
}

int Engine::vMultiply(int32_t n) {
    int32_t* M = a_.MMmry;
    const int32_t a = M[51], b = M[52], lowB = M[54], res = M[53];
    for (int32_t idx : {a, b, res})
        if (int r = vCheck(idx, n, '*'); r != kGo) return r;
    if (lowB < b - n || lowB > b) {
        a_.EngErr[cell::CmdChar] = 'V';
        a_.EngErr[cell::CurChar] = '*';
        return fail(82, pos_);
    }
    const int32_t m = b - lowB + 1;
    const int32_t len = n + m;
    work_ += int64_t(n) * m;
    if (res - len + 1 < 0) {   // the product would start below M0
        a_.EngErr[cell::CmdChar] = 'V';
        a_.EngErr[cell::CurChar] = '*';
        return fail(79, pos_);
    }
    // Column sums of limb products stay below 1501 * 10^16 < 2^64, so the
    // accumulators are exact; they live here, ExtWk is too small for them.
    uint64_t acc[2 * kMaxLimbs + 1];
    std::fill(acc, acc + len, uint64_t(0));
    const int32_t* A = M + (a - n + 1);
    const int32_t* B = M + lowB;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t ai = uint64_t(int64_t(A[i]));
        uint64_t* col = acc + i + 1;
        for (int32_t j = 0; j < m; ++j) col[j] += ai * uint64_t(int64_t(B[j]));
    }
    for (int32_t i = len - 1; i > 0; --i) {
        acc[i - 1] += acc[i] / kBase;
        acc[i] %= kBase;
    }
    int32_t* R = M + (res - len + 1);
    for (int32_t i = 0; i < len; ++i) R[i] = int32_t(int64_t(acc[i]));
    return kGo;
}

int Engine::vDivide(int32_t n) {
    int32_t* M = a_.MMmry;
    const int32_t a = M[55], b = M[56], q = M[57];
    for (int32_t idx : {a, b, q})
        if (int r = vCheck(idx, n, '/'); r != kGo) return r;
    int32_t* D = M + (kDivEnd - n + 1);   // dividend copy; its top limb may exceed the base
    int32_t* S = M + (kSorEnd - n + 1);   // divisor copy, normalised
    std::copy(M + (a - n + 1), M + a + 1, D);
    std::copy(M + (b - n + 1), M + b + 1, S);
    int32_t* Q = M + (q - n + 1);
    std::fill(Q, Q + n, 0);

    int32_t z = 0;
    while (z < n && S[z] == 0) ++z;
    if (z == n) return fail(0, pos_);
    if (z) {
        std::copy(S + z, S + n, S);
        std::fill(S + n - z, S + n, 0);
    }
    auto times10 = [n](int32_t* v) {
        int64_t carry = 0;
        for (int32_t i = n - 1; i > 0; --i) {
            const int64_t t = int64_t(v[i]) * 10 + carry;
            carry = t / kBase;
            v[i] = int32_t(t - carry * kBase);
        }
        v[0] = int32_t(int64_t(v[0]) * 10 + carry);
    };
    int64_t weight = 1;
    for (int k = 0; k < 7 && S[0] < kBase / 10; ++k) {
        times10(S);
        weight *= 10;
    }
    auto notBelow = [n](const int32_t* x, const int32_t* y) {
        for (int32_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return x[i] > y[i];
        return true;
    };
    auto subtract = [n](int32_t* x, const int32_t* y) {
        int64_t borrow = 0;
        for (int32_t i = n - 1; i >= 0; --i) {
            int64_t t = int64_t(x[i]) - y[i] - borrow;
            borrow = 0;
            if (t < 0 && i > 0) {
                t += kBase;
                borrow = 1;
            }
            x[i] = int32_t(t);
        }
    };
    // Subtracts q times the divisor; the top limb takes the final borrow.
    auto subtractTimes = [n](int32_t* x, const int32_t* y, int64_t q) {
        int64_t borrow = 0;
        for (int32_t i = n - 1; i > 0; --i) {
            int64_t t = int64_t(x[i]) - q * y[i] - borrow;
            borrow = 0;
            if (t < 0) {
                borrow = (-t + kBase - 1) / kBase;
                t += borrow * kBase;
            }
            x[i] = int32_t(t);
        }
        x[0] = int32_t(int64_t(x[0]) - q * y[0] - borrow);
    };
    // One decimal digit of the quotient per pass, from the weight of the
    // first one down to the units of the last limb: the largest count (at
    // most 9) of divisors that the dividend copy still holds. The two
    // leading limbs give that count to within one; the remainder left is the
    // same as by repeated subtraction.
    const int64_t lead = int64_t(S[0]) * kBase + (n > 1 ? S[1] : 0);
    for (int32_t j = n - 1 - z;;) {
        work_ += n;
        int64_t count = 0;
        if (lead > 0 && D[0] >= 0) {
            const int64_t top = int64_t(D[0]) * kBase + (n > 1 ? D[1] : 0);
            count = std::clamp<int64_t>(top / lead - 1, 0, 9);
            if (count) subtractTimes(D, S, count);
        }
        while (count < 9 && notBelow(D, S)) {
            subtract(D, S);
            ++count;
        }
        Q[j] = int32_t(Q[j] + count * weight);
        if (j == n - 1 && weight == 1) break;
        weight /= 10;
        if (weight == 0) {
            ++j;
            weight = kBase / 10;
        }
        times10(D);
    }
    return kGo;
}

} // namespace kep
