#pragma once
// The host without a window: tests and batch mode. The text boxes are
// strings with a caret; yield() runs an optional hook so tests can press keys
// "during" a run. Dialogs answer from queues a test fills (empty queue:
// Cancel); outside programs are recorded, not started.
#include "base/host.h"
#include "base/window_layout.h"
#include "comm/qt_serial_line.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace morva {

// A window that obeys at once: a 1280 x 1024 screen, no frame, and every
// placement kept for the tests.
class HeadlessWindow : public LayoutWindow {
public:
    WindowFacts facts() const override { return facts_; }
    void setWindowState(WinState s) override {
        facts_.state = s;
        if (s == WinState::Minimized) layouts.push_back(1);
    }
    void place(const WindowPlacement& p) override {
        placements.push_back(p);
        layouts.push_back(p.layout);
    }
    void hideToolWindows(bool database) override {
        ++toolWindowsHidden;
        databaseHidden += database;
    }
    void setInputWidth(double tw) override { inputWidth = tw; }
    WindowFacts facts_ = [] {
        WindowFacts f;
        f.screenWPx = f.workWPx = 1280;
        f.screenHPx = f.workHPx = 1024;
        return f;
    }();
    std::vector<WindowPlacement> placements;
    std::vector<int>& layouts;
    int toolWindowsHidden = 0, databaseHidden = 0;
    double inputWidth = 0;
    explicit HeadlessWindow(std::vector<int>& l) : layouts(l) {}
};

class HeadlessHost : public Host {
public:
    void labelChanged(LabelId) override {}
    QString tfxText() const override { return text_; }
    void setTfxText(const QString& t) override;
    int caret() const override { return caret_; }
    void setCaret(int pos) override;
    std::pair<int, int> tfxSelection() const override { return {selStart_, selLen_}; }
    // The user selects `len` characters at `start` (caret at the start).
    void select(int start, int len);
    void markTfx(int start, int len) override { mark = {start, len}; }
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
    bool minimized() const override { return minimized_ || window.facts_.state == WinState::Minimized; }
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
    void optionsChanged() override { ++optionSyncs; }
    void showToolWindowAgain(ToolWindow t) override { toolWindowsShownAgain.push_back(t); }
    std::vector<ToolWindow> toolWindowsShownAgain;

    // The calendar: the real one unless a test sets `now`.
    QDateTime localNow() const override { return now.isValid() ? now : QDateTime::currentDateTime(); }
    // Interval timers are only recorded; tests (and batch mode, with real
    // timers) deliver the ticks.
    void startIntervalTimer(TimerId id, int intervalMs) override {
        timerOn[size_t(id)] = true;
        timerInterval[size_t(id)] = intervalMs;
    }
    void stopIntervalTimer(TimerId id) override { timerOn[size_t(id)] = false; }
    LayoutWindow* layoutWindow() override { return &window; }
    // Media playback is recorded; it succeeds only where a test says so.
    bool playMedia(const QString& path, QString* why) override {
        mediaPlayed.push_back(path);
        return mediaPlays || Host::playMedia(path, why);
    }
    std::vector<QString> mediaPlayed;
    bool mediaPlays = false;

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
    std::vector<int> layouts;      // each layout placed (1: minimised)
    HeadlessWindow window{layouts};
    TextLook look;
    std::vector<bool> visibility;   // the main window hidden (false) or shown
    bool showTimerOn = false;       // Timer5 would show it again at showAt
    int64_t showAt = 0;
    bool closed = false;            // the main window was closed
    int optionSyncs = 0;            // optionsChanged calls
    QDateTime now;                  // the calendar of localNow when valid
    std::array<bool, kTimerCount> timerOn{};
    std::array<int, kTimerCount> timerInterval{};
    std::pair<int, int> mark{0, 0}; // the hit the search marked

private:
    std::optional<QString> answer(const FileDialogRequest& r);
    QString text_, clip_, input_;
    int caret_ = 0, selStart_ = 0, selLen_ = 0;
    bool changed_ = false, dataVisible_ = false, inputVisible_ = false, minimized_ = false;
};

} // namespace morva
