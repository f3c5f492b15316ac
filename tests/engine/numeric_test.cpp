// The quick load of a 10-byte slot gives the bits the 80-bit load gives,
// for every pattern a slot can hold: the integers it takes its own way
// (up to 63 bits, both signs, at both ends of that range) and everything
// it leaves to the 80-bit load (fractions, 2^63 and beyond, zeros, tiny,
// unnormal and pseudo values, infinities, NaNs).
#include "engine/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Pattern {
    uint64_t mantissa;
    uint16_t signExp;
};

void expectSameLoad(const Pattern& p) {
    int32_t slot[3] = {};
    std::memcpy(slot, &p.mantissa, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(slot) + 8, &p.signExp, 2);
    int32_t viaExt[3] = {}, viaQuick[3] = {};
    kep::slotStore(viaExt, 0, kep::slotLoad(slot, 0));
    kep::slotStore(viaQuick, 0, kep::slotLoadQuick(slot, 0));
    EXPECT_EQ(std::memcmp(viaExt, viaQuick, 10), 0)
        << std::hex << "mantissa " << p.mantissa << " sign and exponent " << p.signExp;
}

} // namespace

TEST(EngineSlots, QuickLoadGivesTheBitsOfTheExtendedLoad) {
    const uint64_t top = uint64_t(1) << 63;
    std::vector<Pattern> table = {
        {top, 0x3FFF},                            // 1
        {top, 0xBFFF},                            // -1
        {top | (top >> 1), 0x4000},               // 3
        {top | 1, 0x403E},                        // 2^63 + 1
        {~uint64_t(0), 0x403D},                   // 2^62 - 1 + a half: not an integer
        {~uint64_t(0) << 1, 0x403D},              // 2^63 - 2
        {~uint64_t(0) << 1, 0xC03D},              // -(2^63 - 2)
        {top, 0x403E},                            // 2^63: beyond 63 bits
        {top, 0xC03E},                            // -2^63
        {~uint64_t(0), 0x403E},                   // 2^64 - 1
        {top | (top >> 1), 0x3FFF},               // 1.5
        {top, 0x3FFE},                            // 0.5
        {0, 0},                                   // +0
        {0, 0x8000},                              // -0
        {1, 0},                                   // the smallest denormal
        {top, 0},                                 // a pseudo-denormal
        {top >> 1, 0x3FFF},                       // an unnormal
        {0, 0x3FFF},                              // a zero mantissa with an exponent
        {top, 0x7FFF},                            // +infinity
        {top, 0xFFFF},                            // -infinity
        {top | (top >> 1), 0x7FFF},               // a quiet NaN
        {top | 1, 0x7FFF},                        // a signalling NaN
        {top >> 1, 0x7FFF},                       // a pseudo-NaN
        {top, 0x43FE},                            // huge
    };
    for (const Pattern& p : table) expectSameLoad(p);

    // Random integers of every width and random patterns.
    std::mt19937_64 rng(20261220);
    for (int i = 0; i < 20000; ++i) {
        const int bits = 1 + int(rng() % 64);
        const uint64_t n = (rng() >> (64 - bits)) | (uint64_t(1) << (bits - 1));
        const int lead = 63 - (bits - 1);
        const uint16_t sign = (rng() & 1) ? 0x8000 : 0;
        expectSameLoad({n << lead, uint16_t(sign | (16383 + bits - 1))});
        expectSameLoad({rng(), uint16_t(rng())});
    }
}
