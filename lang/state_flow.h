#pragma once
// State of the memory, label and flow commands.
#include <array>
#include <cstdint>

namespace morva {
struct FlowState {
    // The characters of a loop test or conditional read so far ("LX5I",
    // "zN3<="); only a report turns them into text. At most six: command,
    // memory and indirection letters, first digit, two comparison characters.
    struct SoFar {
        std::array<char16_t, 8> ch;
        int n = 0;
        void add(char16_t c) { ch[size_t(n++)] = c; }
    };
};
} // namespace morva
