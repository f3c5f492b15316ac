#pragma once
// The program's text as the engine reads it, and the engine's error numbers
// as the texts of the error report.
#include "engine/kep.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace morva::engine {

// The run text as engine bytes: one byte a character (above the 8-bit range
// 0x7F), then the zero padding the engine may read past the end.
void programBytes(const QString& text, std::vector<uint8_t>& bytes);
// A graph segment: the characters at 1-based positions after+1 .. last,
// from offset 0 of `size` zeroed bytes.
void segmentBytes(const QString& text, int32_t after, int32_t last, size_t size,
                  std::vector<uint8_t>& bytes);

// The report text of the engine's error in EngErr (`e`); `ownText` is the
// main program's own text of code 200, `real` the program's character at
// the error. P is the error position, EngErr[1]; codes 7 and 8 move it to
// EngErr[2] (both are changed).
QString errorText(int32_t* e, const QString& ownText, char16_t real, int32_t& P);

} // namespace morva::engine
