#pragma once
// State of the arithmetic and function commands.
#include <array>
#include <cstdint>

namespace morva {

// Ch4XD / Ch4PM hold the pending operator character, ' ' for none, or
// kOpApplied once a pending operator was carried out ("Tr"); the last two
// both mean nothing is pending.
inline constexpr char16_t kOpApplied = u'T';

// One open parenthesis: what was pending outside it, and X and S there.
struct PrnLevel {
    double x = 0, s = 0;
    char16_t xd = u' ', pm = u' ';
};

struct ArithState {
    static constexpr int kMaxDepth = 50;
    std::array<PrnLevel, kMaxDepth + 1> PrnStk{};   // levels 1..50, CNo is the top
};

} // namespace morva
