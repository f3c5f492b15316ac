// Multi-precision integers in the M memories ("V"), checked against a
// reference in the test.
#include "harness.h"

#include "engine/engine.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using kept::Kep;

namespace {

using Limbs = std::vector<int64_t>;   // base 10^8, most significant first
constexpr int64_t kBase = 100000000;

Limbs random(std::mt19937& g, int n, int leadingZeros = 0) {
    Limbs v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = i < leadingZeros ? 0 : int64_t(g() % kBase);
    return v;
}

Limbs mul(const Limbs& a, const Limbs& b) {
    std::vector<unsigned __int128> acc(a.size() + b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) acc[i + j + 1] += (unsigned __int128)(a[i] * b[j]);
    Limbs r(acc.size());
    unsigned __int128 carry = 0;
    for (size_t i = acc.size(); i-- > 0;) {
        const unsigned __int128 t = acc[i] + carry;
        r[i] = int64_t(t % kBase);
        carry = t / kBase;
    }
    return r;
}

// a <=> b with different lengths, leading zeros ignored.
int compare(const Limbs& a, const Limbs& b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int64_t x = i + a.size() >= n ? a[i + a.size() - n] : 0;
        const int64_t y = i + b.size() >= n ? b[i + b.size() - n] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

Limbs add(const Limbs& a, const Limbs& b) {   // same length, no carry out
    Limbs r(a.size());
    int64_t c = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const int64_t t = a[i] + b[i] + c;
        r[i] = t % kBase;
        c = t / kBase;
    }
    return r;
}

void put(Kep& r, int last, const Limbs& v) {
    for (size_t i = 0; i < v.size(); ++i) r.MMmry[size_t(last) - v.size() + 1 + i] = int32_t(v[i]);
}
Limbs get(const Kep& r, int last, int n) {
    Limbs v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[size_t(i)] = r.MMmry[size_t(last - n + 1 + i)];
    return v;
}

} // namespace

TEST(EngineLong, AddSubtractCarryAndBorrow) {
    Kep r;
    r.MMmry[50] = 2;
    r.MMmry[41] = 201;
    r.MMmry[42] = 211;
    r.MMmry[43] = 221;
    put(r, 201, {99999999, 99999999});
    put(r, 211, {0, 1});
    EXPECT_EQ(r.exec("V+"), 99);
    EXPECT_EQ(get(r, 221, 2), (Limbs{0, 0}));
    EXPECT_EQ(r.MMmry[0], 1);
    r.MMmry[45] = 221;
    r.MMmry[46] = 211;
    r.MMmry[47] = 231;
    EXPECT_EQ(r.exec("V-"), 99);
    EXPECT_EQ(get(r, 231, 2), (Limbs{99999999, 99999999}));
    EXPECT_EQ(r.MMmry[0], -1);
    put(r, 201, {12345678, 90000000});
    put(r, 211, {1, 20000000});
    EXPECT_EQ(r.exec("201m43 V+"), 99);   // the result may be an operand
    EXPECT_EQ(get(r, 201, 2), (Limbs{12345680, 10000000}));
    EXPECT_EQ(r.MMmry[0], 0);
}

TEST(EngineLong, MultiplyMatchesTheReference) {
    std::mt19937 g(12345);
    struct Shape {
        int n, m;
    } shapes[] = {{1, 1}, {1, 2}, {3, 2}, {10, 10}, {100, 37}, {1500, 1500}, {1500, 1501}};
    for (const Shape& s : shapes) {
        Kep r;
        const Limbs a = random(g, s.n), b = random(g, s.m);
        const int aLast = 1600, bLast = 3200, res = 6300;
        put(r, aLast, a);
        put(r, bLast, b);   // the m low limbs counted down to M54
        r.MMmry[50] = s.n;
        r.MMmry[51] = aLast;
        r.MMmry[52] = bLast;
        r.MMmry[54] = bLast - s.m + 1;
        r.MMmry[53] = res;
        ASSERT_EQ(r.exec("V*"), 99) << s.n << " error " << r.err();
        EXPECT_EQ(get(r, res, s.n + s.m), mul(a, b)) << s.n << " x " << s.m;
    }
}

TEST(EngineLong, DivideMatchesTheReference) {
    {
        Kep r;   // single limbs
        r.MMmry[50] = 1;
        r.MMmry[55] = 200;
        r.MMmry[56] = 201;
        r.MMmry[57] = 202;
        r.MMmry[200] = 100;
        r.MMmry[201] = 7;
        EXPECT_EQ(r.exec("V/"), 99);
        EXPECT_EQ(r.MMmry[202], 14);
    }
    std::mt19937 g(777);
    struct Shape {
        int n, divisorZeros;
    } shapes[] = {{1, 0}, {2, 1}, {5, 0}, {10, 3}, {10, 9}, {100, 50}, {300, 290}, {1500, 1400}};
    for (const Shape& s : shapes) {
        Kep r;
        const Limbs a = random(g, s.n), b = random(g, s.n, s.divisorZeros);
        const int aLast = 2000, bLast = 4000, qLast = 6000;
        put(r, aLast, a);
        put(r, bLast, b);
        r.MMmry[50] = s.n;
        r.MMmry[55] = aLast;
        r.MMmry[56] = bLast;
        r.MMmry[57] = qLast;
        ASSERT_EQ(r.exec("V/"), 99) << s.n;
        const Limbs q = get(r, qLast, s.n);
        // q * b <= a < (q + 1) * b
        EXPECT_LE(compare(mul(q, b), a), 0) << s.n;
        Limbs one(q.size(), 0);
        if (!one.empty()) one.back() = 1;
        EXPECT_GT(compare(mul(add(q, one), b), a), 0) << s.n;
        for (int64_t limb : q) EXPECT_TRUE(limb >= 0 && limb < kBase);
        // The dividend's work copy ends as the remainder, scaled like the
        // divisor's copy: D / S' = (a - q b) / b.
        const Limbs d = get(r, 22000, s.n), sCopy = get(r, 24000, s.n);
        Limbs rem = a;
        const Limbs qb = mul(q, b);
        int64_t borrow = 0;
        for (size_t i = rem.size(); i-- > 0;) {
            int64_t t = rem[i] - qb[i + qb.size() - rem.size()] - borrow;
            borrow = t < 0;
            rem[i] = t + (borrow ? kBase : 0);
        }
        EXPECT_EQ(compare(mul(d, b), mul(rem, sCopy)), 0) << s.n;
    }
}

TEST(EngineLong, ClearAndCopy) {
    Kep r;
    for (int i = 0; i < 20; ++i) r.MMmry[size_t(300 + i)] = i + 1;
    r.MMmry[75] = 305;
    r.MMmry[76] = 307;
    EXPECT_EQ(r.exec("VZ"), 99);
    EXPECT_EQ(r.MMmry[304], 5);
    EXPECT_EQ(r.MMmry[305], 0);
    EXPECT_EQ(r.MMmry[307], 0);
    EXPECT_EQ(r.MMmry[308], 9);
    r.MMmry[75] = 310;
    r.MMmry[76] = 300;   // a start above the end clears only the start
    EXPECT_EQ(r.exec("VZ"), 99);
    EXPECT_EQ(r.MMmry[310], 0);
    EXPECT_EQ(r.MMmry[309], 10);
    r.MMmry[71] = 300;
    r.MMmry[72] = 303;
    r.MMmry[73] = 400;
    EXPECT_EQ(r.exec("VC"), 99);
    EXPECT_EQ(get(r, 403, 4), (Limbs{1, 2, 3, 4}));
    for (int i = 0; i < 5; ++i) r.NMmry[size_t(10 + i)] = 0.5 + i;
    r.MMmry[81] = 10;
    r.MMmry[82] = 14;
    r.MMmry[83] = 2046;
    EXPECT_EQ(r.exec("Vc"), 99);
    EXPECT_EQ(r.NMmry[2050], 4.5);
    r.MMmry[85] = 2046;
    r.MMmry[86] = 2050;
    EXPECT_EQ(r.exec("Vz"), 99);
    EXPECT_EQ(r.NMmry[2050], 0);
    EXPECT_EQ(r.NMmry[2045], 0);
}

TEST(EngineLong, Errors) {
    struct E {
        const char* setup;   // M cells as "cell=value" pairs, via the program itself
        const char* op;
        int code;
    } cases[] = {
        {"0m50", "V+", 80},
        {"1501m50", "V*", 80},
        {"5m50 104m41 200m42 200m43", "V+", 81},
        {"5m50 200m41 200m42 1~= m43", "V+", 79},
        {"5m50 200m45 20051m46 200m47", "V-", 71},
        {"5m50 200m51 200m52 194m54 200m53", "V*", 82},
        {"5m50 200m51 200m52 201m54 200m53", "V*", 82},
        {"150m50 250m51 250m52 100m54 250m53", "V*", 79},   // the product would start below M0
        {"5m50 200m55 200m56 300m57", "V/", 0},             // a divisor of zeros
        {"5m50 200m55 200m56 104m57", "V/", 81},
        {"1~= m75 5m76", "VZ", 79},
        {"5m75 20051m76", "VZ", 71},
        {"5m85 2051m86", "Vz", 72},
        {"100m71 110m72 20045m73", "VC", 71},   // the copy would leave the memory
        {"10m81 20m82 2045m83", "Vc", 72},
        {"1~= m81 20m82 0m83", "Vc", 79},
    };
    for (const E& c : cases) {
        Kep r;
        const std::string p = std::string(c.setup) + " " + c.op;
        EXPECT_EQ(r.exec(p), 900) << p;
        EXPECT_EQ(r.err(), c.code) << p;
        if (c.code >= 79 && c.code <= 82) {
            EXPECT_EQ(r.EngErr[3], 'V') << p;
            EXPECT_EQ(r.EngErr[4], c.op[1]) << p;
        }
    }
    // The failing copy wrote nothing.
    Kep r;
    r.MMmry[100] = 42;
    r.exec("100m71 110m72 20045m73 VC");
    EXPECT_EQ(r.MMmry[20045], 0);
}

namespace {

// Four 1500-limb divisions (each restoring its dividend with "VC") and a
// thousand 100-limb products, set up in memories no operand overlaps.
struct LongRun {
    Kep r;
    std::vector<int64_t> returnsAt;   // the position at each step-quota return

    explicit LongRun(int32_t quota, const std::string& program) {
        std::mt19937 g(5);
        put(r, 2000, random(g, 1500));
        put(r, 8000, random(g, 1500));
        put(r, 4000, random(g, 1500, 700));
        r.MMmry[55] = 2000;
        r.MMmry[56] = 4000;
        r.MMmry[57] = 6000;
        r.MMmry[71] = 8000 - 1500 + 1;
        r.MMmry[72] = 8000;
        r.MMmry[73] = 2000 - 1500 + 1;
        put(r, 10100, random(g, 100));
        put(r, 10300, random(g, 100));
        r.MMmry[51] = 10100;
        r.MMmry[52] = 10300;
        r.MMmry[54] = 10300 - 100 + 1;
        r.MMmry[53] = 10600;
        r.start(program, quota);
        for (int32_t code = r.call();; code = r.call()) {
            if (code != 10) {
                r.codes.push_back(code);
                break;
            }
            returnsAt.push_back(r.EngCtl[152]);
        }
    }
};

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

const std::string kDivisions = "1500m50 " + repeat("VCV/", 4);
const std::string kProducts = "100m50 " + repeat("V*", 1000);

} // namespace

TEST(EngineLong, LongCommandsReturnLikeTheStepQuota) {
    // A quota of 100000 steps is never reached here; the long-number work
    // returns anyway: after every 1500-limb division, and after every few
    // 100-limb products (the work of each is 100 x 100 limb operations).
    const LongRun d(100000, kDivisions);
    EXPECT_EQ(d.r.codes, (std::vector<int32_t>{99}));
    std::vector<int64_t> afterEach;
    for (int i = 0; i < 4; ++i) afterEach.push_back(int64_t(kDivisions.size()) - 1 - 4 * (3 - i));
    EXPECT_EQ(d.returnsAt, afterEach);

    const LongRun p(100000, kProducts);
    EXPECT_EQ(p.r.codes, (std::vector<int32_t>{99}));
    const int64_t perReturn = (kep::kWorkBound + 100 * 100 - 1) / (100 * 100);
    ASSERT_GE(p.returnsAt.size(), size_t(1000 / perReturn) - 1);
    int64_t from = 6;   // the "m50" before the first product
    for (int64_t at : p.returnsAt) {
        EXPECT_LE((at - from) / 2, perReturn) << at;
        from = at;
    }
}

TEST(EngineLong, ReturnsForLongWorkChangeNoResultOrCount) {
    // The same programs with returns at other places (every step, every third
    // step, only for the work) leave the same memories, registers and counts.
    for (const std::string& program : {kDivisions, kProducts}) {
        const LongRun big(100000, program), three(3, program), one(1, program);
        EXPECT_EQ(big.r.commands(), program == kDivisions ? 10 : 1002);
        for (const LongRun* o : {&three, &one}) {
            EXPECT_EQ(o->r.MMmry, big.r.MMmry);
            EXPECT_EQ(o->r.ExtWk, big.r.ExtWk);
            EXPECT_EQ(std::vector<int32_t>(o->r.IntReg.begin(), o->r.IntReg.begin() + 8),
                      std::vector<int32_t>(big.r.IntReg.begin(), big.r.IntReg.begin() + 8));
            EXPECT_EQ(o->r.TmpReg[0], big.r.TmpReg[0]);
            EXPECT_EQ(o->r.commands(), big.r.commands());
            EXPECT_EQ(o->r.codes, big.r.codes);
        }
    }
}
