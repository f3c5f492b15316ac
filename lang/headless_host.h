#pragma once
// The host without a window: tests and batch mode. The text boxes are
// strings with a caret; yield() runs an optional hook so tests can press keys
// "during" a run. Dialogs answer from queues a test fills (empty queue:
// Cancel); outside programs are recorded, not started.
#include "base/host.h"
#include "comm/qt_serial_line.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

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
    void setTfxChanged() override { changed_ = true; }

    bool dataBoxVisible() const override { return dataVisible_; }
    void setDataBoxVisible(bool v) override { dataVisible_ = v; }

    void showInput(const QString& t, bool, bool) override { input_ = t; inputVisible_ = true; }
    void hideInput() override { inputVisible_ = false; }
    QString inputText() const override { return input_; }
    bool inputVisible() const override { return inputVisible_; }
    void setInputText(const QString& t) { input_ = t; }

    void setTextLook(const TextLook& l) override { look = l; }

    std::optional<QString> openFileDialog(const FileDialogRequest& r) override;
    std::optional<QString> saveFileDialog(const FileDialogRequest& r) override;
    std::optional<TextLook> fontDialog(const TextLook&) override;
    std::optional<uint32_t> colorDialog(uint32_t) override;
    bool askOkCancel(const QString& text) override;
    void messageBox(const QString& text) override { messages.push_back(text); }
    bool startProgram(const QString& program, const QStringList& args, WindowMode mode,
                      QString* why) override;

    bool setClipboardText(const QString& t) override { clip_ = t; return true; }
    QString clipboardText() const override { return clip_; }
    void yield() override { if (onYield) onYield(); }

    void minimizeWindow() override { minimized_ = true; }
    bool minimized() const override { return minimized_; }
    void hideMainWindow(int64_t untilMs) override {
        visibility.push_back(false);
        minimized_ = true;
        showTimerOn = true;
        showAt = untilMs;
    }
    void showMainWindow() override {
        showTimerOn = false;
        visibility.push_back(true);
        minimized_ = false;
    }
    void stopShowTimer() override { showTimerOn = false; }
    void closeMainWindow() override { closed = true; }
    void linePrinted(const QString& line) override { if (onPrintLine) onPrintLine(line); }
    void applyLayout(int n) override { layouts.push_back(n); minimized_ = n == 1; }

    // A user edit of the text box (sets the changed flag).
    void edit(const QString& t) { setTfxText(t); changed_ = true; }

    // The serial line: a real port (tests set a fake before the line is used).
    std::unique_ptr<SerialPort> serial = std::make_unique<QtSerialLine>();
    SerialPort* serialPort() override { return serial.get(); }
    std::function<void()> onYield;
    std::function<void(const QString&)> onPrintLine;

    // Scripted answers and what the core asked for.
    std::deque<std::optional<QString>> fileAnswers;   // open and save dialogs
    std::deque<bool> okAnswers;                       // askOkCancel (empty: Cancel)
    std::deque<std::optional<TextLook>> fontAnswers;
    std::deque<std::optional<uint32_t>> colorAnswers;
    std::vector<FileDialogRequest> dialogs;
    std::vector<QString> questions, messages;
    struct Started { QString program; QStringList args; WindowMode mode; };
    std::vector<Started> started;
    std::vector<int> layouts;
    TextLook look;
    std::vector<bool> visibility;   // the main window hidden (false) or shown
    bool showTimerOn = false;       // Timer5 would show it again at showAt
    int64_t showAt = 0;
    bool closed = false;            // the main window was closed

private:
    std::optional<QString> answer(const FileDialogRequest& r);
    QString text_, clip_, input_;
    int caret_ = 0;
    bool changed_ = false, dataVisible_ = false, inputVisible_ = false, minimized_ = false;
};

} // namespace morva
