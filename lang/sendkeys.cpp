// The key text of the SndKy setting.
#include "lang/sendkeys.h"


namespace morva {

namespace {

// Turns key text into a list of key strokes in one pass from left to right. parseKeys gathers
// modifier marks until a key arrives, merges them with those of the open group and appends the
// stroke. Names in braces are resolved by namedStroke, plain characters by charStroke. A syntax
// error drops the strokes gathered so far, so a caller gets the whole sequence or an empty one.
struct Named {
    const char* name;
    int key;
};

const Named kNamed[] = {
    {"ENTER", Qt::Key_Return},   {"TAB", Qt::Key_Tab},           {"ESC", Qt::Key_Escape},
    {"ESCAPE", Qt::Key_Escape},  {"BS", Qt::Key_Backspace},      {"BKSP", Qt::Key_Backspace},
    {"BACKSPACE", Qt::Key_Backspace}, {"DEL", Qt::Key_Delete},   {"DELETE", Qt::Key_Delete},
    {"INS", Qt::Key_Insert},     {"INSERT", Qt::Key_Insert},     {"HOME", Qt::Key_Home},
    {"END", Qt::Key_End},        {"PGUP", Qt::Key_PageUp},       {"PGDN", Qt::Key_PageDown},
    {"UP", Qt::Key_Up},          {"DOWN", Qt::Key_Down},         {"LEFT", Qt::Key_Left},
    {"RIGHT", Qt::Key_Right},    {"BREAK", Qt::Key_Pause},       {"CAPSLOCK", Qt::Key_CapsLock},
    {"NUMLOCK", Qt::Key_NumLock}, {"SCROLLLOCK", Qt::Key_ScrollLock}, {"PRTSC", Qt::Key_Print},
    {"HELP", Qt::Key_Help},      {"ADD", Qt::Key_Plus},          {"SUBTRACT", Qt::Key_Minus},
    {"MULTIPLY", Qt::Key_Asterisk}, {"DIVIDE", Qt::Key_Slash},
};

// For ASCII the Qt key code equals the upper-case character: 'a' gives key 0x41 with the text "a".
// A character whose upper case lies beyond 0x7F gets Key_unknown, and its text alone tells what
// was typed.
KeyStroke charStroke(QChar c) {
    KeyStroke k;
    k.text = QString(c);
    const QChar u = c.toUpper();
    k.key = (u.unicode() < 0x80) ? int(u.unicode()) : Qt::Key_unknown;
    return k;
}

// A single character is tried first, so "{F}" is the letter and "{+}" the plus sign. Longer names
// match in either case.
bool namedStroke(const QString& name, KeyStroke& k) {
    if (name.size() == 1) {
        k = charStroke(name[0]);
        return true;
    }
    const QString up = name.toUpper();
    for (const Named& n : kNamed)
        if (up == QLatin1String(n.name)) {
            k = KeyStroke{n.key, {}, n.key == Qt::Key_Return ? QStringLiteral("\r")
                                    : n.key == Qt::Key_Tab  ? QStringLiteral("\t") : QString()};
            return true;
        }
    if (up.startsWith(u'F')) {
        bool ok = false;
        const int f = up.mid(1).toInt(&ok);
        // Qt numbers the function keys in sequence, so "F12" becomes Key_F1 + 11; "F0" and "F17"
        // are refused as unknown names.
        if (ok && f >= 1 && f <= 16) {
            k = KeyStroke{Qt::Key_F1 + f - 1, {}, QString()};
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<KeyStroke> parseKeys(const QString& s, QString* why) {
    std::vector<KeyStroke> out;
    Qt::KeyboardModifiers pending;
    Qt::KeyboardModifiers group;   // modifiers of an open "( ... )"
    bool inGroup = false;
    auto fail = [&](const QString& m) {
        if (why) *why = m;
        return std::vector<KeyStroke>{};
    };
    auto push = [&](KeyStroke k, int times = 1) {
        // Pending marks serve one call and are then cleared, even with times 0; group stays until
        // the closing parenthesis.
        k.mods |= pending | group;
        pending = {};
        // Shift types the capital, as it does on a keyboard.
        if ((k.mods & Qt::ShiftModifier) && k.text.size() == 1 && k.text[0].isLetter()) k.text = k.text.toUpper();
        for (int i = 0; i < times; ++i) out.push_back(k);
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        switch (c.unicode()) {
        case u'+': pending |= Qt::ShiftModifier; continue;
        case u'^': pending |= Qt::ControlModifier; continue;
        case u'%': pending |= Qt::AltModifier; continue;
        case u'~': push(KeyStroke{Qt::Key_Return, {}, QStringLiteral("\r")}); continue;
        case u'(':
            if (inGroup) return fail(QStringLiteral("( の中に ( がある"));
            inGroup = true;
            // The marks before the parenthesis move to the group: "+(ab)c" gives A and B with
            // Shift, then a plain c.
            group = pending;
            pending = {};
            continue;
        case u')':
            if (!inGroup) return fail(QStringLiteral(") の前に ( がない"));
            inGroup = false;
            group = {};
            continue;
        case u'{': {
            // "{}}" names the brace itself.
            qsizetype e = s.indexOf(u'}', i + 2);
            // The search above starts at i + 2, past a brace that may be the name. "{}}" therefore
            // ends at the second closing brace, while "{}" ends at the first and leaves an empty
            // name, which is refused.
            if (i + 1 < s.size() && s[i + 1] == u'}') e = i + 2 < s.size() && s[i + 2] == u'}' ? i + 2 : i + 1;
            if (e < 0) return fail(QStringLiteral("} がない"));
            QString body = s.mid(i + 1, e - i - 1);
            int times = 1;
            const qsizetype sp = body.lastIndexOf(u' ');
            // A blank at position 0 is the key itself: "{ }" is one space, "{LEFT 3}" three
            // strokes, "{LEFT 0}" none.
            if (sp > 0) {
                bool ok = false;
                times = body.mid(sp + 1).toInt(&ok);
                if (!ok || times < 0) return fail(QStringLiteral("{") + body + QStringLiteral("} の回数が不正"));
                body = body.left(sp);
            }
            KeyStroke k;
            if (!namedStroke(body, k)) return fail(QStringLiteral("{") + body + QStringLiteral("} はキー名でない"));
            push(k, times);
            i = e;
            continue;
        }
        case u'}': return fail(QStringLiteral("{ がない"));
        default: push(charStroke(c)); continue;
        }
    }
    if (inGroup) return fail(QStringLiteral(") がない"));
    // Valid syntax can still yield no stroke, as "()" or a lone "+" does.
    if (out.empty() && why) *why = QStringLiteral("キーがない");
    return out;
}

} // namespace morva
