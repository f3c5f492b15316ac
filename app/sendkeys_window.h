#pragma once
// The window half of key sending: the host's sendKeys.
#include "base/host.h"

#include <QString>
#include <vector>

namespace morva {

// Sends the strokes to the window that has the focus in this application
// and returns when they are processed. When another application is active,
// they go through the X11 test extension where the session has it;
// otherwise false with a reason.
bool sendKeysToFocus(const std::vector<KeyStroke>& strokes, QString* why);

// The X11 keysym of a stroke; 0 when it has none.
unsigned long keysymOf(const KeyStroke& k);

// Sends the strokes to the active application of the X session through the
// X11 test extension (loaded when first needed); false with a reason.
bool sendKeysXTest(const std::vector<KeyStroke>& strokes, QString* why);

} // namespace morva
