#pragma once
// State of the memory, label and flow commands.
#include <array>
#include <cstdint>

namespace morva {
struct FlowState {
};
} // namespace morva
