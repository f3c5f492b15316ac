#pragma once
// The host without a window: tests and batch mode. The program text box is a
// string with a caret; yield() runs an optional hook so tests can press keys
// "during" a run.
#include "lang/host.h"

#include <functional>

namespace morva {

class HeadlessHost : public Host {
public:
    void labelChanged(LabelId) override {}
    QString tfxText() const override { return text_; }
    void setTfxText(const QString& t) override;
    int caret() const override { return caret_; }
    void setCaret(int pos) override;
    bool tfxChanged() const override { return changed_; }
    void clearTfxChanged() override { changed_ = false; }
    bool setClipboardText(const QString& t) override { clip_ = t; return true; }
    QString clipboardText() const override { return clip_; }
    void yield() override { if (onYield) onYield(); }

    // A user edit of the text box (sets the changed flag).
    void edit(const QString& t) { setTfxText(t); changed_ = true; }

    std::function<void()> onYield;

private:
    QString text_, clip_;
    int caret_ = 0;
    bool changed_ = false;
};

} // namespace morva
