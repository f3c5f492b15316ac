#pragma once
// The one door between the calculation core and the platform.
//
// Everything below the window (the interpreter, the engine bridge, graphics,
// texts and files, settings) reaches the screen, the clipboard, outside
// programs, media and keystrokes only through this interface. The window (app/FMain) implements it with widgets;
// HeadlessHost serves tests and batch mode. Each method states what the core
// expects; none of them may start a run or re-enter the interpreter, except
// yield(), which processes pending user events (and so may set halt or stop
// requests that the run loop checks afterwards).
//
// Texts crossing this interface use CR LF line ends and positions count a
// line break as two characters, whatever the widgets store.
#include <QDateTime>
#include "base/search_window.h"

#include <QByteArray>
#include "base/serial_port.h"
#include "base/tool_window.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <Qt>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace morva {

class PrintDevice;
class LayoutWindow;

enum LabelId : int {
    Lbl1, Lbl2, Lbl3, Lbl4, Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, Lbl10, Lbl11, Lbl12,
    LPgMssg, LCrMv, LSrRrArLmt, LabelCount
};
const char* labelName(LabelId id);

enum class Pointer { Default, Hourglass, ArrowHourglass };

// A file dialog request. `filter` is in the program's own form
// ("All( *.* )|*.*|TXT, INI, CSV|*.Txt;*.Ini;*.Csv|").
struct FileDialogRequest {
    QString folder;            // where it opens
    QString name;              // the proposed file name
    QString filter;
    bool overwritePrompt = false;   // save dialogs: ask before replacing a file
};

// Font, text colour and background shared by TFX and the data box.
struct TextLook {
    QString family;
    double size = 12;
    int styles = 0;            // 1000 bold + 100 italic + 10 underline + 1 strikeout
    uint32_t color = 0, back = 0xFFFFFF;   // 0x00BBGGRR
};

// One keystroke of the key text of the SndKy setting.
struct KeyStroke {
    int key = 0;                       // Qt::Key
    Qt::KeyboardModifiers mods;
    QString text;                      // the character typed; empty for named keys
    bool operator==(const KeyStroke&) const = default;
};

// The interval timers of the "T" command: Timer2 (countdown and pause),
// Timer3 (weekly), Timer4 (date).
enum class TimerId : int { Countdown, Weekly, Date };
inline constexpr int kTimerCount = 3;

// How an outside program's window starts: the digit of the "n#" suffix.
enum class WindowMode { Normal, Minimized, Maximized };
// What "%*E" and "%*P" ask of the media playback.
enum class MediaControl { Stop, Pause };

class Host {
public:
    virtual ~Host() = default;

    // --- status labels: the core keeps texts and colours in the state and
    //     tells the host after each change.
    virtual void labelChanged(LabelId id) = 0;
    // The picture box image changed (repaint when convenient).
    virtual void pictureChanged() {}
    // A text line was printed into the picture box (batch mode echoes it).
    virtual void linePrinted(const QString& line) {}

    // --- program text box TFX: holds one page of the whole text.
    virtual QString tfxText() const = 0;
    virtual void setTfxText(const QString& crlfText) = 0;
    virtual int caret() const = 0;             // 0-based, in the box
    virtual void setCaret(int pos) = 0;
    virtual bool tfxChanged() const = 0;       // TFXChng: edited since last cleared
    virtual void clearTfxChanged() = 0;
    virtual void setTfxChanged() {}
    virtual bool tfxVisible() const { return true; }
    virtual void focusTfx() {}
    // The coordinate entry box TXYZ1: the start command gives it the focus
    // after a run when it is shown.
    virtual bool coordinateInputVisible() const { return false; }
    virtual void focusCoordinateInput() {}

    // --- data text box BxTxD: shows RecordState::DtTxBox, the first part of
    //     the whole data text; the window writes the user's edits back there.
    //     The core says when it changed the text.
    virtual void dataBoxChanged() {}
    virtual bool dataBoxVisible() const { return false; }
    virtual void setDataBoxVisible(bool) {}
    void hideDataBox() { setDataBoxVisible(false); }
    virtual void focusDataBox() {}

    // --- entry box TInput: one line; the window calls the core's entry
    //     handler on Enter and closes it on Esc.
    virtual void showInput(const QString& text, bool selectAll, bool focus) {}
    virtual void hideInput() {}
    virtual QString inputText() const { return QString(); }
    virtual bool inputVisible() const { return false; }

    // Font and colours of both text boxes.
    virtual void setTextLook(const TextLook&) {}

    // --- dialogs: std::nullopt is Cancel.
    virtual std::optional<QString> openFileDialog(const FileDialogRequest&) { return std::nullopt; }
    virtual std::optional<QString> saveFileDialog(const FileDialogRequest&) { return std::nullopt; }
    virtual std::optional<TextLook> fontDialog(const TextLook&) { return std::nullopt; }
    virtual std::optional<uint32_t> colorDialog(uint32_t initialBgr) { return std::nullopt; }
    // A question with OK and Cancel; true for OK.
    virtual bool askOkCancel(const QString& text) { return false; }
    // A question with Yes and No (the DBF kind); std::nullopt is Cancel.
    virtual std::optional<bool> askYesNo(const QString& text) { return std::nullopt; }
    // One of several names (the table of a file to import); std::nullopt is Cancel.
    virtual std::optional<QString> askChoice(const QString& prompt, const QStringList& items) { return std::nullopt; }
    // A password for a database server, asked each time and never kept;
    // std::nullopt is Cancel.
    virtual std::optional<QString> askPassword(const QString& prompt) { return std::nullopt; }
    virtual void messageBox(const QString& text) {}

    // --- outside programs: started with an argument list, never a shell.
    //     False with a reason when it could not be started. `mode` is the
    //     window the program should open with (focus but when minimised); a
    //     desktop that cannot ask for it leaves the window to the program.
    virtual bool startProgram(const QString& program, const QStringList& args,
                              WindowMode mode, QString* why) {
        if (why) *why = QStringLiteral("no desktop");
        return false;
    }

    // A converting tool of the database window (mdb-schema, mdb-export):
    //     run to its end with an argument list, never a shell; its standard
    //     output in *out. False with a reason when it failed or did not start.
    virtual bool runTool(const QString& program, const QStringList& args, QByteArray* out,
                         QString* why);

    // Log-off, shut-down, restart, power-off ("%WLO" ... "%WPE"): false with
    // a reason when this host does not pass such a request on.
    virtual bool sessionAllowed(const QString& command, QString* why) { return true; }

    // Clipboard text; false when the clipboard refused it.
    virtual bool setClipboardText(const QString& text) = 0;
    virtual QString clipboardText() const = 0;
    // Clipboard pictures: none without a desktop.
    virtual bool clipboardHasText() const { return false; }
    virtual std::optional<QImage> clipboardImage() const { return std::nullopt; }
    virtual bool setClipboardImage(const QImage&) { return false; }

    // Built-in media playback of a file; false with a reason when it cannot.
    virtual bool playMedia(const QString& path, QString* why) {
        if (why) *why = QStringLiteral("メディア再生は使えない");
        return false;
    }
    // Stops or pauses what playMedia plays; false with a reason when it cannot.
    virtual bool controlMedia(MediaControl, QString* why) {
        if (why) *why = QStringLiteral("メディア再生は使えない");
        return false;
    }

    // Keystrokes to the window that has the focus, returning when they are
    // processed; false with a reason when there is no window to take them.
    virtual bool sendKeys(const std::vector<KeyStroke>& strokes, QString* why) {
        if (why) *why = QStringLiteral("キーを送るウィンドウがない");
        return false;
    }

    // Process pending user events (keys, menus, timers).
    virtual void yield() = 0;

    // --- the window
    virtual void setPointer(Pointer) {}
    virtual bool minimized() const { return false; }
    virtual void minimizeWindow() {}
    // "%V0": hides the main window; its timer (Timer5, 100 ms) shows it
    // again once the clock (Core::nowMs) reaches untilMs.
    virtual void hideMainWindow(int64_t untilMs) { minimizeWindow(); }
    // "%V1" and the end of "%V0": Timer5 off, the main window shown.
    virtual void showMainWindow() {}
    // Timer5 off; the window stays as it is (an error report).
    virtual void stopShowTimer() {}
    // Closes the main window, which ends the application ("%E"); not at
    // once, so the run that asked for it can end first.
    virtual void closeMainWindow() {}
    // The main window's side of the window layouts (base/window_layout.h);
    // none without a window.
    virtual LayoutWindow* layoutWindow() { return nullptr; }
    // The database window: shown (loaded first when needed), and opening
    // `file` when one is given (the command line's data file).
    virtual void showDatabaseWindow(const QString& file) {}
    // A tool window in use that the desktop took away (hidden with the main
    // window, say) shown again where it was, without taking the focus.
    virtual void showToolWindowAgain(ToolWindow tool) {}
    // The recent-files list (TextState::SprtFl) changed; rebuild its menu.
    virtual void recentFilesChanged() {}
    // A settings command changed options that menus show checked (PgStP,
    // EndCr, HltCr, KepRc, PctrR) or the looks of the boxes.
    virtual void optionsChanged() {}

    // --- clock and interval timers. The local calendar (the "$" command and
    //     the weekly and date timers); Core::nowMs is the monotonic clock.
    virtual QDateTime localNow() const { return QDateTime::currentDateTime(); }
    // Starts (or restarts) an interval timer; each tick the host calls
    // Interp::timerTick with its id, from its event loop or a yield, never
    // while a tick of the same timer is being served.
    virtual void startIntervalTimer(TimerId, int intervalMs) {}
    virtual void stopIntervalTimer(TimerId) {}

    // --- printing: the system's printers (base/print_device.h); nullptr
    //     when there are none to ask (batch mode, tests).
    virtual PrintDevice* printDevice() { return nullptr; }
    // The print window's state or preview changed (PrintState, w.pr):
    // show the preview page in BxPctrCpy1, sync the window's buttons.
    virtual void printChanged() {}

    // --- search and replace: the selection of TFX, replacing a range of it
    //     as the user's own edit would, marking a found text, and the
    //     search window (none without a desktop). Box positions, CR LF.
    // The selection as start and length; the caret and 0 without one.
    virtual std::pair<int, int> tfxSelection() const { return {caret(), 0}; }
    // `len` characters at `start` become `text`; the caret goes before it
    // and TFXChng is set.
    virtual void replaceTfxRange(int start, int len, const QString& text) {
        QString t = tfxText();
        t.replace(start, len, text);
        setTfxText(t);
        setTfxChanged();
        setCaret(start);
    }
    // Shows `len` characters at `start` as the hit found; 0 removes the mark.
    virtual void markTfx(int start, int len) {}
    virtual SearchWindow* searchWindow() { return nullptr; }

    // The serial line (base/serial_port.h); nullptr where there is none.
    virtual SerialPort* serialPort() { return nullptr; }
};

} // namespace morva
