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
// and returns when they are processed; false with a reason when no window
// of the workbench is active (other applications are not reached).
bool sendKeysToFocus(const std::vector<KeyStroke>& strokes, QString* why);

} // namespace morva
