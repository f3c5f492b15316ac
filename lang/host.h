#pragma once
// The shell between the calculation core and the platform.
//
// The interpreter, the engine bridge and the file logic reach the screen only
// through this interface. The window (app/QtHost) implements it with widgets;
// HeadlessHost serves tests and batch mode. Each method states what the core
// expects; none of them may start a run or re-enter the interpreter, except
// yield(), which processes pending user events (and so may set halt or stop
// requests that the run loop checks afterwards).
#include <QString>
#include <cstdint>

namespace morva {

enum LabelId : int {
    Lbl1, Lbl2, Lbl3, Lbl4, Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, Lbl10, Lbl11, Lbl12,
    LPgMssg, LabelCount
};
const char* labelName(LabelId id);

enum class Pointer { Default, Hourglass, ArrowHourglass };

class Host {
public:
    virtual ~Host() = default;

    // Status labels: the core keeps their texts and colours in the state and
    // tells the host after each change.
    virtual void labelChanged(LabelId id) = 0;
    // The picture box image changed (repaint when convenient).
    virtual void pictureChanged() {}

    // Program text box TFX. Texts use CR LF and positions count it as two
    // characters, whatever the widget stores.
    virtual QString tfxText() const = 0;
    virtual void setTfxText(const QString& crlfText) = 0;
    virtual int caret() const = 0;             // 0-based
    virtual void setCaret(int pos) = 0;
    virtual bool tfxChanged() const = 0;       // edited since last cleared
    virtual void clearTfxChanged() = 0;
    virtual bool tfxVisible() const { return true; }
    virtual void focusTfx() {}

    // Clipboard text; false when the clipboard refused it.
    virtual bool setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;

    // Process pending user events (keys, menus, timers).
    virtual void yield() = 0;

    virtual void setPointer(Pointer) {}
    virtual bool minimized() const { return false; }
    virtual void showMainWindow() {}
    virtual void hideDataBox() {}
};

} // namespace morva
