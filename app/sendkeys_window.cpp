// Keystrokes into the focused window of the workbench, or through the X11
// test extension into another application.
#include "app/sendkeys_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <dlfcn.h>

namespace morva {

// With a focused window in this application, sendEvent() runs the handlers of each press and
// release before it returns, so the strokes are processed in order. Without one, the xcb platform
// hands the whole list to sendKeysXTest().
bool sendKeysToFocus(const std::vector<KeyStroke>& strokes, QString* why) {
    // A plain QCoreApplication has no windows, so the focus is asked for only when the instance is
    // a GUI one.
    const bool gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    QWindow* target = gui ? QGuiApplication::focusWindow() : nullptr;
    if (!target) {
        if (gui && QGuiApplication::platformName() == u"xcb") return sendKeysXTest(strokes, why);
        if (why) *why = QStringLiteral("キーを送るウィンドウがない (他のアプリケーションには X11 のときだけ送れる)");
        return false;
    }
    for (const KeyStroke& k : strokes) {
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, k.text);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, k.text);
        QCoreApplication::sendEvent(target, &release);
    }
    return true;
}

// Tries the named keys, then the function keys, then the first UTF-16 unit of the text. The order
// matters: Return or Tab may carry a control character as text, which the last stage would turn
// into 0.
unsigned long keysymOf(const KeyStroke& k) {
    switch (k.key) {
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_CapsLock: return 0xffe5;
    case Qt::Key_NumLock: return 0xff7f;
    case Qt::Key_ScrollLock: return 0xff14;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_Help: return 0xff6a;
    default: break;
    }
    // X numbers these keys in sequence: F5 gives 0xffbe + 4 = 0xffc2.
    if (k.key >= Qt::Key_F1 && k.key <= Qt::Key_F16) return 0xffbe + unsigned(k.key - Qt::Key_F1);
    // The text decides between two forms of an operator: Key_Plus without text is the keypad's
    // 0xffab, with the text "+" it goes on to 0x2b.
    if (k.text.isEmpty()) {
        // The keypad operators of the named keys.
        if (k.key == Qt::Key_Plus) return 0xffab;
        if (k.key == Qt::Key_Minus) return 0xffad;
        if (k.key == Qt::Key_Asterisk) return 0xffaa;
        if (k.key == Qt::Key_Slash) return 0xffaf;
        return 0;
    }
    const char16_t c = k.text[0].unicode();
    if (c >= 0x20 && c <= 0xff && c != 0x7f) return c;   // Latin-1 keysyms are the code points
    if (c < 0x20) return 0;
    // X writes other Unicode characters as 0x01000000 plus the code point: あ (U+3042) gives
    // 0x01003042.
    return 0x01000000UL | c;
}

namespace {

// The few Xlib and XTest entry points, resolved at run time so the
// workbench needs neither library to start.
struct XApi {
    using Open = void* (*)(const char*);
    using Close = int (*)(void*);
    using ToKeycode = unsigned char (*)(void*, unsigned long);
    using ToKeysym = unsigned long (*)(void*, unsigned char, int);
    using Sync = int (*)(void*, int);
    using Query = int (*)(void*, int*, int*, int*, int*);
    using Fake = int (*)(void*, unsigned, int, unsigned long);
    Open open = nullptr;
    Close close = nullptr;
    ToKeycode toKeycode = nullptr;
    ToKeysym toKeysym = nullptr;
    Sync sync = nullptr;
    Query query = nullptr;
    Fake fake = nullptr;
    // True only when both libraries and all seven functions were found; the pointers must not be
    // called otherwise.
    bool ok = false;

    static const XApi& get() {
        // Initialised once, on the first call; a failed lookup is remembered as well and not tried
        // again. The libraries stay loaded because the pointers lead into them.
        static const XApi api = [] {
            XApi a;
            void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
            void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
            if (!x11 || !xtst) return a;
            a.open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
            a.close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
            a.toKeycode = reinterpret_cast<ToKeycode>(dlsym(x11, "XKeysymToKeycode"));
            a.toKeysym = reinterpret_cast<ToKeysym>(dlsym(x11, "XKeycodeToKeysym"));
            a.sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
            a.query = reinterpret_cast<Query>(dlsym(xtst, "XTestQueryExtension"));
            a.fake = reinterpret_cast<Fake>(dlsym(xtst, "XTestFakeKeyEvent"));
            a.ok = a.open && a.close && a.toKeycode && a.toKeysym && a.sync && a.query && a.fake;
            return a;
        }();
        return api;
    }
};

} // namespace

// Works in two passes over a display connection of its own: the first turns each stroke into a
// keycode or gives up, the second plays them.
bool sendKeysXTest(const std::vector<KeyStroke>& strokes, QString* why) {
    auto fail = [&](const QString& m) {
        if (why) *why = m;
        return false;
    };
    const XApi& x = XApi::get();
    if (!x.ok) return fail(QStringLiteral("X11 のテスト拡張 (libXtst) がないので他のアプリケーションには送れない"));
    // A null name takes the display from the DISPLAY environment variable.
    void* d = x.open(nullptr);
    if (!d) return fail(QStringLiteral("X11 のディスプレイに接続できない"));
    // Closes the connection on each return below, the failing ones included.
    struct Closer {
        const XApi& x;
        void* d;
        ~Closer() { x.close(d); }
    } closer{x, d};
    int ev = 0, er = 0, major = 0, minor = 0;
    if (!x.query(d, &ev, &er, &major, &minor))
        return fail(QStringLiteral("X サーバーにテスト拡張がないので他のアプリケーションには送れない"));

    struct Press {
        unsigned char code;
        bool shift;
        Qt::KeyboardModifiers mods;
    };
    // Every key is looked up first, so nothing is sent when one is missing.
    std::vector<Press> presses;
    for (const KeyStroke& k : strokes) {
        const unsigned long sym = keysymOf(k);
        // XKeysymToKeycode also gives 0 when no key carries the symbol, so one test covers both
        // cases.
        const unsigned char code = sym ? x.toKeycode(d, sym) : 0;
        if (!code) return fail(QStringLiteral("キーボードにないキー [") + k.text + QStringLiteral("] は送れない"));
        // Index 0 is the key's plain symbol, index 1 the one with Shift. On a US layout "A" finds
        // the key whose plain symbol is "a", so Shift must be held even if the stroke's modifiers
        // do not name it.
        const bool shifted = x.toKeysym(d, code, 0) != sym && x.toKeysym(d, code, 1) == sym;
        presses.push_back({code, shifted, k.mods});
    }
    // A modifier the keyboard lacks has keycode 0 and is skipped below.
    const unsigned char shiftKey = x.toKeycode(d, 0xffe1), ctrlKey = x.toKeycode(d, 0xffe3),
                        altKey = x.toKeycode(d, 0xffe9);
    for (const Press& p : presses) {
        std::vector<unsigned char> held;
        if ((p.mods & Qt::ShiftModifier) || p.shift) held.push_back(shiftKey);
        if (p.mods & Qt::ControlModifier) held.push_back(ctrlKey);
        if (p.mods & Qt::AltModifier) held.push_back(altKey);
        for (unsigned char m : held)
            if (m) x.fake(d, m, 1, 0);
        x.fake(d, p.code, 1, 0);
        x.fake(d, p.code, 0, 0);
        // Released in reverse order after each stroke, so no modifier leaks into the next one.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            if (*it) x.fake(d, *it, 0, 0);
    }
    // Xlib buffers the requests: this sends them and waits until the server has handled them,
    // before the connection closes.
    x.sync(d, 0);
    return true;
}

} // namespace morva
