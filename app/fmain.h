#pragma once
// The main window FMain: program text box TFX, data box BxTxD, entry box
// TInput, picture box BxPctrF, status labels and the menus. It owns the state,
// the interpreter and the text and settings operations, and implements the
// host interface with its widgets.
#include "app/media_host.h"
#include "comm/qt_serial_line.h"
#include "base/host.h"
#include "base/window_layout.h"
#include "lang/interp.h"
#include "base/workbench.h"
#include "help/help.h"
#include "lang/iniops.h"
#include "text/textops.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QPushButton;
class QKeyEvent;
class QMenu;

namespace morva {

class FPrnt;
class PictureWidget;
class PrintPreview;
class QtPrintDevice;
class FSrch;

class FMain : public QMainWindow, public Host, public LayoutWindow {
    Q_OBJECT
public:
    // The folders of this system by default; tests give their own.
    explicit FMain(const AppPaths& paths = AppPaths::fromEnvironment());
    ~FMain() override;
    // F1: the manual at the word of the caret; Shift+F1 (and F1 of the tool
    // windows): its contents.
    void helpAtCaret();
    void helpContents();

    // Start-up: label sizes from the screen, then settings, recent files,
    // the command-line file (the arguments joined by blanks) and the
    // temporary-folder test.
    void startUp(const QString& commandLine);

    Workbench& state() { return *wb_; }
    Interp& interp() { return *interp_; }
    TextOps& text() { return *text_; }
    IniOps& ini() { return *ini_; }
    QPlainTextEdit* TFX() { return tfx_; }
    QPlainTextEdit* BxTxD() { return data_; }
    QLineEdit* TInput() { return input_; }
    QWidget* pictureBox() const;
    QLabel* label(LabelId id) { return labels_[id]; }
    QAction* action(const char* name) const;
    QtMediaHost& media() { return media_; }
    // Tests watch the lines printed into the picture box.
    std::function<void(const QString&)> onPrintLine;

    // Host
    void labelChanged(LabelId id) override;
    void pictureChanged() override;
    QString tfxText() const override;
    void setTfxText(const QString& crlfText) override;
    int caret() const override;
    void setCaret(int pos) override;
    bool tfxChanged() const override { return changed_; }
    void clearTfxChanged() override { changed_ = false; }
    void setTfxChanged() override { changed_ = true; }
    bool tfxVisible() const override;
    void focusTfx() override;
    bool coordinateInputVisible() const override;
    void focusCoordinateInput() override;
    void dataBoxChanged() override;
    bool dataBoxVisible() const override;
    void setDataBoxVisible(bool v) override;
    void focusDataBox() override;
    void showInput(const QString& text, bool selectAll, bool focus) override;
    void hideInput() override;
    QString inputText() const override;
    bool inputVisible() const override;
    void setTextLook(const TextLook& look) override;
    std::optional<QString> openFileDialog(const FileDialogRequest& r) override;
    std::optional<QString> saveFileDialog(const FileDialogRequest& r) override;
    std::optional<TextLook> fontDialog(const TextLook& current) override;
    std::optional<uint32_t> colorDialog(uint32_t initialBgr) override;
    bool askOkCancel(const QString& text) override;
    void messageBox(const QString& text) override;
    bool startProgram(const QString& program, const QStringList& args, WindowMode mode,
                      QString* why) override;
    bool setClipboardText(const QString& text) override;
    QString clipboardText() const override;
    bool clipboardHasText() const override;
    std::optional<QImage> clipboardImage() const override;
    bool setClipboardImage(const QImage& image) override;
    bool playMedia(const QString& path, QString* why) override;
    bool controlMedia(MediaControl c, QString* why) override;
    bool sendKeys(const std::vector<KeyStroke>& strokes, QString* why) override;
    void linePrinted(const QString& line) override { if (onPrintLine) onPrintLine(line); }
    void yield() override;
    void setPointer(Pointer p) override;
    bool minimized() const override { return isMinimized(); }
    void hideMainWindow(int64_t untilMs) override;
    void showMainWindow() override;
    void stopShowTimer() override { timer5_.stop(); }
    void closeMainWindow() override;
    void minimizeWindow() override;
    LayoutWindow* layoutWindow() override { return this; }
    using QMainWindow::setWindowState;

    // LayoutWindow (app/fmain_layout.cpp)
    WindowFacts facts() const override;
    void setWindowState(WinState s) override;
    void place(const WindowPlacement& p) override;
    void hideToolWindows(bool database) override;
    void setInputWidth(double tw) override;
    // The placement last applied; its rectangles in pixels.
    const WindowPlacement& lastPlacement() const { return placed_; }
    void recentFilesChanged() override;
    void optionsChanged() override { syncOptionChecks(); }
    void startIntervalTimer(TimerId id, int intervalMs) override;
    void stopIntervalTimer(TimerId id) override;
    PrintDevice* printDevice() override;
    void printChanged() override;
    // The print window (made at its first opening) and the preview box.
    FPrnt* printWindow();
    QWidget* printPreview() const;
    // Search and replace (app/fmain_search_menus.cpp).
    std::pair<int, int> tfxSelection() const override;
    void replaceTfxRange(int start, int len, const QString& text) override;
    void markTfx(int start, int len) override;
    SearchWindow* searchWindow() override;
    FSrch* fsrch() const { return fsrch_; }
    void showDatabaseWindow(const QString& file) override;
    void showToolWindowAgain(ToolWindow tool) override;
    std::optional<bool> askYesNo(const QString& text) override;
    std::optional<QString> askChoice(const QString& prompt, const QStringList& items) override;
    std::optional<QString> askPassword(const QString& prompt) override;
    class FDtBs* databaseWindow() const { return dtbs_; }
    SerialPort* serialPort() override { return &serial_; }

    // The program's filter text ("All( *.* )|*.*|TXT|*.Txt|") as Qt filters.
    static QString qtFilter(const QString& filter);
    // A key press that completes Shift+Ctrl+Alt (Program Off).
    static bool isProgramOffChord(const QKeyEvent* ke);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;
    void changeEvent(QEvent* ev) override;
    void resizeEvent(QResizeEvent* ev) override;
    void moveEvent(QMoveEvent* ev) override;

private:
    void programOff();
    void buildMenus();
    void buildFileMenu();
    void buildDatabaseMenu();   // fmain_db_menus.cpp
    void buildMemoryMenu();
    void buildTextMenu();
    void buildSettingsMenu();
    void buildGraphMenus();
    void buildDataMenus();
    void buildPrintMenus();
    void buildSearchMenu();
    bool searchLabelClick(QObject* obj, QEvent* ev);
    bool searchBack();   // shows the search window again; false when not in use
    void toolWindowBack();   // F2: back to the tool window last in use
    void trackToolWindows();
    void buildWindowMenus();    // app/fmain_layout.cpp
    void buildEditorMenus();    // app/fmain_editor.cpp
    // Keys and clicks of the editor operations; true when taken.
    bool editorKey(QObject* obj, QKeyEvent* ke, bool overrideOnly);
    bool editorMouse(QObject* obj, QEvent* ev);
    // The window manager's answer to a layout arrives later on X11: look
    // again once events settle, and lay out when state or geometry differ.
    void scheduleRelayout();
    void relayoutIfNeeded();
    QRect placedFrame() const;
    void buildHelpMenu();
    void openHelp(const help::Topic& t);
    QStringList helpKeys_;   // the reference's entries, read at the first F1
    void buildCommMenu();
    // Alt+Q and the send keys; overrideOnly: whether the key is one of them.
    bool commKey(QKeyEvent* ke, bool overrideOnly);
    // The coordinate boxes and the add-picture overlay follow the state
    // after whatever changed it: a menu, a key, a command of a run.
    void syncGraphWidgets();
    void loadPendingPicture();
    void syncOptionChecks();
    void syncDataBox();
    void sizeLabels();
    bool labelClick(QObject* obj, QEvent* ev);
    QtSerialLine serial_;   // before the state: the last to go
    std::unique_ptr<Workbench> wb_;
    std::unique_ptr<Interp> interp_;
    std::unique_ptr<TextOps> text_;
    std::unique_ptr<IniOps> ini_;
    QPlainTextEdit* tfx_ = nullptr;
    QPlainTextEdit* data_ = nullptr;
    QLineEdit* input_ = nullptr;
    PictureWidget* pictureWidget_ = nullptr;
    PrintPreview* printPreview_ = nullptr;
    FPrnt* fprnt_ = nullptr;
    std::unique_ptr<QtPrintDevice> printDevice_;
    FSrch* fsrch_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* memoryMenu_ = nullptr;
    std::array<QLineEdit*, 3> txyz_{};
    int txyzShown_ = 0;
    QRect overlayRect_;
    qint64 overlayKey_ = 0;
    QtMediaHost media_;
    QTimer timer5_;          // shows the window hidden by "%V0" again
    std::array<QTimer, kTimerCount> timers_;   // Timer2, Timer3, Timer4 of the "T" command
    int64_t showAt_ = 0;
    QAction* recentSeparator_ = nullptr;
    QAction* recentEnd_ = nullptr;
    std::vector<QAction*> recentActions_;
    std::array<QLabel*, LabelCount> labels_{};
    QString dataShown_;   // the state's box text last put into BxTxD
    bool changed_ = false;
    bool settingText_ = false;
    bool settingData_ = false;
    bool unloaded_ = false;
    Pointer pointer_ = Pointer::Default;
    // Layout: what was placed, for which facts, and the retries of it.
    WindowPlacement placed_;
    WindowFacts placedFacts_;
    bool hasPlacement_ = false;
    bool placing_ = false;
    int relayoutTries_ = 0;
    WinState lastState_ = WinState::Normal;
    QTimer relayoutTimer_;
    mutable FrameExtents knownFrame_, knownMaxFrame_;
    QWidget* central_ = nullptr;
    QPushButton* end_ = nullptr;
    int middleY_ = 0;           // middle-button drag in the text boxes
    class FDtBs* dtbs_ = nullptr;   // the database window, once loaded
};

} // namespace morva
