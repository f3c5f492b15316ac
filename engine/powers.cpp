// Powers of ten, correctly rounded: 10^k = 5^k * 2^k, with 5^k formed as an
// unevaluated sum hi + lo of two extended values (about 128 bits), so that
// the one rounding left is the final one. "1E400", "400A" and the scaling
// of literals and of "Q" then give the nearest extended value.
#include "engine/engine.h"

#include <cmath>

namespace kep {

namespace {

struct Pair {
    ext hi, lo;
};

// 5^(2^i) and 5^-(2^i), i = 0..12, as hi + lo pairs of extended values
// (generated exactly from integers).
constexpr Pair kPow5[13] = {
    {0xA000000000000000p-61L, 0.0L},
    {0xC800000000000000p-59L, 0.0L},
    {0x9C40000000000000p-54L, 0.0L},
    {0xBEBC200000000000p-45L, 0.0L},
    {0x8E1BC9BF04000000p-26L, 0.0L},
    {0x9DC5ADA82B70B59Ep+11L, -0xFE00000000000000p-57L},
    {0xC2781F49FFCFA6D5p+85L, 0xF2FDADC71DAC97EDp+19L},
    {0x93BA47C980E98CE0p+234L, -0xE643324F253BFB24p+168L},
    {0xAA7EEBFB9DF9DE8Ep+531L, -0x8911BF919C045522p+465L},
    {0xE319A0AEA60E91C7p+1125L, -0xCE6A8EAD0EBE9C1Ep+1059L},
    {0xC976758681750C17p+2314L, 0xCA1A7A51E316A19Dp+2249L},
    {0x9E8B3B5DC53D5DE5p+4692L, -0xB165AE639ACA635Bp+4627L},
    {0xC46052028A20979Bp+9447L, -0xDACFAB01FED6D5B6p+9381L},
};
constexpr Pair kPow5Neg[13] = {
    {0xCCCCCCCCCCCCCCCDp-66L, -0xCCCCCCCCCCCCCCCDp-132L},
    {0xA3D70A3D70A3D70Ap-68L, 0xF5C28F5C28F5C28Fp-134L},
    {0xD1B71758E219652Cp-73L, -0xB0F27BB2FEC56D5Dp-139L},
    {0xABCC77118461CEFDp-82L, -0x8F7CB5325160F0B1p-152L},
    {0xE69594BEC44DE15Bp-101L, 0x985D7CD0F3135367p-166L},
    {0xCFB11EAD453994BAp-138L, 0xCFBC31DB4B0295E4p-203L},
    {0xA87FEA27A539E9A5p-212L, 0xFC8E635D1ECD8891p-278L},
    {0xDDD0467C64BCE4A1p-361L, -0xA70698125F444842p-426L},
    {0xC0314325637A193Ap-658L, -0xADDDD54020959EECp-727L},
    {0x9049EE32DB23D21Cp-1252L, 0xE265A665C7E409AAp-1317L},
    {0xA2A682A5DA57C0BEp-2441L, -0xF0B3FD4F285812CEp-2506L},
    {0xCEAE534F34362DE4p-4819L, 0x924A25A9E5D5A597p-4884L},
    {0xA6DD04C8D2CE9FDEp-9574L, 0xB78E048E870F3FF1p-9640L},
};

// Exact product of two extended values as hi + lo (Dekker; 64-bit
// precision and round-to-nearest are set on entry).
inline Pair twoProd(ext a, ext b) {
    constexpr ext kSplit = 4294967297.0L;   // 2^32 + 1
    const ext p = a * b;
    ext t = kSplit * a;
    const ext ah = t - (t - a), al = a - ah;
    t = kSplit * b;
    const ext bh = t - (t - b), bl = b - bh;
    const ext e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

inline Pair mul(Pair a, Pair b) {
    Pair p = twoProd(a.hi, b.hi);
    const ext e = p.lo + (a.hi * b.lo + a.lo * b.hi);
    const ext hi = p.hi + e;
    return {hi, e - (hi - p.hi)};
}

// 5^k for |k| < 8192.
Pair pow5(int k) {
    const Pair* table = k < 0 ? kPow5Neg : kPow5;
    unsigned n = k < 0 ? 0u - unsigned(k) : unsigned(k);
    Pair r{1, 0};
    for (int i = 0; n; ++i, n >>= 1)
        if (n & 1) r = mul(r, table[i]);
    return r;
}

} // namespace

ext scale10(ext x, int k) {
    if (x == 0 || k == 0 || !(std::fabs(x) <= LDBL_MAX)) return x;
    if (k > 5000) return x * HUGE_VALL;
    if (k < -5000) return x * 0.0L;
    int ex;
    const ext m = std::frexp(x, &ex);   // keeps the splitting below the overflow threshold
    const Pair p = pow5(k);
    const Pair q = twoProd(m, p.hi);
    const ext r = q.hi + (q.lo + m * p.lo);
    return std::ldexp(r, ex + k);
}

ext pow10x(int k) { return scale10(1, k); }

int decimalExponent(ext v) {
    const ext a = std::fabs(v);
    int e = int(std::floor(std::log10(a)));
    if (a < pow10x(e)) --e;
    else if (a >= pow10x(e + 1)) ++e;
    return e;
}

} // namespace kep
