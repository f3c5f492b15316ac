#pragma once
// Small x87 helpers. The engine runs with round-to-nearest and 64-bit
// precision (set on entry), so these round half to even.
#include "engine/engine.h"

#include <cmath>
#include <cstring>

namespace kep {

// The 10-byte slots straight to and from the x87 stack, with no copy
// through a temporary (the same bits as loadExt and storeExt).
struct Slot10 {
    unsigned char b[10];
};
inline ext slotLoad(const int32_t* base, int64_t slot) {
    ext v;
    asm("fldt %1" : "=t"(v) : "m"(*reinterpret_cast<const Slot10*>(reinterpret_cast<const unsigned char*>(base) + 10 * slot)));
    return v;
}
inline void slotStore(int32_t* base, int64_t slot, ext v) {
    asm("fstpt %0" : "=m"(*reinterpret_cast<Slot10*>(reinterpret_cast<unsigned char*>(base) + 10 * slot)) : "t"(v) : "st");
}

// An integer straight onto the x87 stack, exact for every 64-bit value.
inline ext intLoad(const int64_t* n) {
    ext v;
    asm("fildll %1" : "=t"(v) : "m"(*n));
    return v;
}

// A slot's 64-bit mantissa and its sign and exponent, read as integers.
struct SlotBits {
    uint64_t m;
    uint16_t se;
};
inline SlotBits slotBits(const int32_t* base, int64_t slot) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(base) + 10 * slot;
    SlotBits b;
    std::memcpy(&b.m, p, 8);
    std::memcpy(&b.se, p + 8, 2);
    return b;
}

// The same value as slotLoad, where it is an integer of at most 63 bits
// or a zero with no 80-bit load (which costs several times a 64-bit integer
// load): the cells the engine reads most often hold counters.
inline ext slotLoadQuick(const int32_t* base, int64_t slot) {
    const auto [m, se] = slotBits(base, slot);
    const int sh = 16383 + 63 - (se & 0x7FFF);   // the value is m >> sh when no bit below is set
    if (unsigned(sh - 1) < 63u && (m >> 63) != 0 && (m << (64 - sh)) == 0) {
        const int64_t n = (se & 0x8000) ? -int64_t(m >> sh) : int64_t(m >> sh);
        return intLoad(&n);
    }
    if ((se & 0x7FFF) == 0 && m == 0) return (se & 0x8000) ? -ext(0) : ext(0);
    return slotLoad(base, slot);
}

// X at the start of a step: a value below the normal range becomes 0; false
// for one that is not a number or beyond the range (an error).
inline bool settleX(ext& X) {
    const ext ax = std::fabs(X);
    if (!(ax >= LDBL_MIN)) {
        if (ax != ax) return false;
        X = 0;
        return true;
    }
    return !(ax > LDBL_MAX);
}

// Rounds to an integer value in the current rounding mode.
inline ext rintx(ext v) {
    ext r;
    asm("frndint" : "=t"(r) : "0"(v));
    return r;
}

// Rounds to a 64-bit integer; only for |v| < 2^63.
inline int64_t toInt64(ext v) {
    int64_t r;
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
    return r;
}

inline bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Zero and denormals: the values the engine treats as exactly 0.
inline bool tiny(ext v) { return !(std::fabs(v) >= LDBL_MIN); }

// v - v is 0 exactly for every finite v and not a number otherwise: no
// constant to load (an 80-bit one such as LDBL_MAX loads several times
// slower than an addition).
inline bool finite(ext v) { return v - v == 0; }

// To a 64-bit float, rounding to nearest; beyond its range the result is
// the infinity of that sign (stated here, not left to the conversion).
inline double toDouble(ext v) {
    constexpr ext kOverflow = 0x1.fffffffffffff8p1023L;   // DBL_MAX plus half its last place
    if (v >= kOverflow) return HUGE_VAL;
    if (v <= -kOverflow) return -HUGE_VAL;
    return double(v);
}

// The x87 store to a 64-bit float rounds to nearest and gives the infinity
// of the sign exactly where toDouble does, NaN included; without its two
// comparisons with 80-bit constants.
inline double nearDouble(ext v) { return double(v); }

// The bits of v stored as a 64-bit float, as nearDouble rounds it.
inline uint64_t doubleBits(ext v) {
    double d;
    asm("fstl %0" : "=m"(d) : "t"(v));
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// toDouble(v) == 0: |v| at most half the smallest 64-bit denormal (the tie
// rounds to the even 0), read from the store with no 80-bit constant.
inline bool roundsToZero(ext v) { return (doubleBits(v) << 1) == 0; }

// A cell or label number from a memory value: nearest integer, or -1 when
// the value lies outside any index range (NaN included).
inline int64_t indexFrom(ext v) {
    if (!(v > -1e12L && v < 1e12L)) return -1;
    return toInt64(v);
}

inline constexpr int64_t kSaturate = 1000000000000LL;   // integer parses stop growing here

} // namespace kep
