#pragma once
// State of the arithmetic and function commands.
#include <array>
#include <cstdint>

namespace morva {
struct ArithState {
};
} // namespace morva
