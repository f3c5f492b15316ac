#pragma once
// The key-text syntax of the SndKy setting: "+" Shift, "^" Ctrl, "%" Alt
// for the next key or the next group in parentheses, "~" Enter, "{NAME}"
// and "{NAME n}" named and repeated keys, "{+}" and the like for the
// special characters themselves.
#include <QString>
#include <Qt>
#include <vector>

namespace morva {

struct KeyStroke {
    int key = 0;                       // Qt::Key
    Qt::KeyboardModifiers mods;
    QString text;                      // the character typed; empty for named keys
    bool operator==(const KeyStroke&) const = default;
};

// Empty result and `why` set when the text is not valid key text.
std::vector<KeyStroke> parseKeys(const QString& keys, QString* why);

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
