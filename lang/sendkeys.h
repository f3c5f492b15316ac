#pragma once
// The key-text syntax of the SndKy setting: "+" Shift, "^" Ctrl, "%" Alt
// for the next key or the next group in parentheses, "~" Enter, "{NAME}"
// and "{NAME n}" named and repeated keys, "{+}" and the like for the
// special characters themselves.
#include "base/host.h"

#include <QString>
#include <vector>

namespace morva {

// Empty result and `why` set when the text is not valid key text.
std::vector<KeyStroke> parseKeys(const QString& keys, QString* why);

} // namespace morva
