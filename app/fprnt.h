#pragma once
// The print window FPrnt "印刷" and the preview box BxPctrCpy1: widgets
// only. The boxes and switches mirror PrintState (w.pr); the buttons call
// print/print.h after taking the text to print (lang/print_source.h).
#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace morva {

class Core;

class FPrnt : public QWidget {
    Q_OBJECT
public:
    FPrnt(Core& in, QWidget* parent);
    // The state into the widgets (after any change the core announces).
    void sync();
    // Shows the window (loading its settings the first time).
    void open();

protected:
    void closeEvent(QCloseEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;
    bool event(QEvent* ev) override;

private:
    // F9 and Ctrl+Alt+End, wherever the focus is in the window.
    bool windowKey(const QKeyEvent* ke);
    QLineEdit* box(const char* name, QString* field, const QString& tip);
    QPushButton* button(const char* name, const QString& caption, void (FPrnt::*handler)());
    void readWidgets();
    void recheck();
    void run(void (*op)(Core&), bool takeText);
    void onStart();
    void onText();
    void onPicture();
    void onPreview();
    void onPreviewEnd();
    void onOneLine();
    void onFinish();
    void onCancel();
    void onEnd();
    void onDriverSettings();
    void onSendToDriver();

    Core& in_;
    bool syncing_ = false;
    bool loaded_ = false;
    std::vector<std::pair<QLineEdit*, QString*>> boxes_;
    QComboBox* source_ = nullptr;
    QComboBox* printer_ = nullptr;
    QComboBox* paper_ = nullptr;
    QRadioButton* portrait_ = nullptr;
    QRadioButton* landscape_ = nullptr;
    QCheckBox* twoColumns_ = nullptr;
    QCheckBox* twoUp_ = nullptr;
    QCheckBox* color_ = nullptr;
    QLabel* LPprSz1_ = nullptr;
    QLabel* LPprSz2_ = nullptr;
    QLabel* LDrvrSzNm_ = nullptr;
    QLabel* LblPgA_ = nullptr;
    QLabel* LMssgPr_ = nullptr;
    QLabel* LFntLn_ = nullptr;
    std::array<QLabel*, 6> slotLabels_{};
    QPushButton *start_ = nullptr, *text_ = nullptr, *picture_ = nullptr, *preview_ = nullptr,
                *previewEnd_ = nullptr, *oneLine_ = nullptr, *finish_ = nullptr, *cancel_ = nullptr,
                *end_ = nullptr, *driverGet_ = nullptr, *driverSend_ = nullptr;
};

// BxPctrCpy1: the preview's sheet, fitted into the box; PageUp/PageDown and
// the wheel turn the sheets.
class PrintPreview : public QWidget {
    Q_OBJECT
public:
    PrintPreview(Core& in, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* ev) override;
    void wheelEvent(QWheelEvent* ev) override;

private:
    Core& in_;
};

} // namespace morva
