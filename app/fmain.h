#pragma once
// The main window FMain: program text box TFX, picture box BxPctrF, status
// labels and the menus of a run. It owns the state and the interpreter and
// implements the host interface with its widgets.
#include "lang/host.h"
#include "lang/interp.h"
#include "lang/workbench.h"

#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <array>
#include <memory>

class QAction;

namespace morva {

class PictureWidget;

class FMain : public QMainWindow, public Host {
    Q_OBJECT
public:
    FMain();
    ~FMain() override;

    Workbench& state() { return *wb_; }
    Interp& interp() { return *interp_; }
    QPlainTextEdit* TFX() { return tfx_; }
    QLabel* label(LabelId id) { return labels_[id]; }
    QAction* action(const char* name) const;

    // Host
    void labelChanged(LabelId id) override;
    void pictureChanged() override;
    QString tfxText() const override;
    void setTfxText(const QString& crlfText) override;
    int caret() const override;
    void setCaret(int pos) override;
    bool tfxChanged() const override { return changed_; }
    void clearTfxChanged() override { changed_ = false; }
    bool tfxVisible() const override;
    void focusTfx() override;
    bool setClipboardText(const QString& text) override;
    QString clipboardText() const override;
    void yield() override;
    void setPointer(Pointer p) override;
    bool minimized() const override { return isMinimized(); }
    void showMainWindow() override;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    void buildMenus();
    void syncOptionChecks();
    std::unique_ptr<Workbench> wb_;
    std::unique_ptr<Interp> interp_;
    QPlainTextEdit* tfx_ = nullptr;
    PictureWidget* pictureWidget_ = nullptr;
    std::array<QLabel*, LabelCount> labels_{};
    bool changed_ = false;
    bool settingText_ = false;
    Pointer pointer_ = Pointer::Default;
};

} // namespace morva
