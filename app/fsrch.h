/*
 * Declares a window that holds no search data: stateChanged(), the SearchWindow entry point,
 * copies the state into the widgets, while eventFilter() and key() carry input the other way.
 */
#pragma once
// The search window FSrch ("検索" / "置換え"): widgets only. It shows the
// search state (Workbench::sr) and hands every edit, click and key to
// search/.
#include "base/search_window.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace morva {

class FMain;
class Interp;

class FSrch : public QWidget, public SearchWindow {
public:
    FSrch(FMain& main, Interp& in);
    ~FSrch() override;

    void stateChanged() override;

    // The widgets belong to this window, so the returned pointers are valid only while it lives.
    QComboBox* CmbFnd() const { return find_; }
    QComboBox* CmbRplc() const { return repl_; }
    QLabel* message() const { return msg_; }
    QLabel* hint() const { return msg2_; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void closeEvent(QCloseEvent* ev) override;

private:
    // With run false it only answers whether the key is claimed.
    bool key(QObject* obj, QKeyEvent* ke, bool run);
    void place();
    void syncCombo(QComboBox* box, const QStringList& items, const QString& text);
    FMain& main_;
    Interp& in_;
    QLabel* findLabel_ = nullptr;
    QLabel* replLabel_ = nullptr;
    QLabel* marker_ = nullptr;
    QComboBox* find_ = nullptr;
    QComboBox* repl_ = nullptr;
    // Indexed all, front, rear, which is not the state's numbering.
    QCheckBox* area_[3] = {};
    QCheckBox* case_[2] = {};
    QPushButton* next_ = nullptr;
    QPushButton* replace_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLabel* msg_ = nullptr;
    QLabel* msg2_ = nullptr;
    // True while stateChanged() writes to the widgets.
    bool syncing_ = false;
};

} // namespace morva
