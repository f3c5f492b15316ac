#pragma once
// What every part of the core may ask of the interpreter: the shared state,
// the host, the status labels, the one error report and the beginning of a
// user operation. The interpreter implements it; subsystems take a Core& and
// so never depend on the interpreter itself.
#include "base/host.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

namespace morva {

struct Workbench;

// The report kind of the program's own messages.
inline const QString kErMsg = QStringLiteral("ErMsg");
// Menu operations refused while a run is on.
inline const QString kEndRunFirst = QStringLiteral("プログラムの終了が必要");

class Core {
public:
    Core(Workbench& wb, Host& host) : w(wb), h(host) {}
    virtual ~Core() = default;
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    Workbench& w;
    Host& h;

    void setLbl(LabelId id, const QString& text);
    void setLblColor(LabelId id, uint32_t bgr);
    void clearLbl(LabelId id) { setLbl(id, QString()); }

    // The error report: ends any run, shows the report and sets ErrStop;
    // callers test ErrStop afterwards and return at once.
    void err(const QString& text, const QString& kind, const QString& proc);
    // A platform fault by its number, reported with kind "OnEr".
    void fault(int number, const QString& proc);
    virtual void ErrRpt() = 0;

    // Clears the picture box and what shows with it.
    virtual void PctrBClr() = 0;
    // The cursor position line of Lbl1.
    virtual void showCursorPos() = 0;
    // The page model cut the whole text again (its length may have changed).
    virtual void wholeTextCut() {}
    // The page model for the parts that work on the whole program text
    // (search): gather TFXAll from the box, show a new whole text on the
    // current page, the caret as a 0-based whole-text position, and placing
    // it before such a position (its page shown first).
    virtual void wholeTextGather() {}
    virtual void wholeTextSet(const QString& text) {}
    virtual int wholeTextCaret() const { return 0; }
    virtual void wholeTextCaretTo(int pos) {}
    // A new text in the program box: the search's status row hidden, its
    // counters (find position, counts) reset.
    virtual void searchTextShown(bool hideRow, bool resetCounters) {}
    // Lays the window out as layout n (0..5); stateSet 0 first brings the
    // window state in line, otherwise the state has already changed.
    virtual void FrmSz(int n, int stateSet) = 0;
    // The same after closing an open value entry.
    virtual void FrmSzTr(int n) = 0;
    // A text printed in the picture box by the column rule of X's print.
    virtual void printColumn(const QString& text, int columnStep) = 0;
    // Who hears the serial line's events and receive-timer ticks.
    SerialPort::Listener* commListener = nullptr;

    static int64_t nowMs();

    // Enter in the entry box by its mode (TInputSw), and the opening of a
    // recent file by its kind letter: each part registers the modes and
    // kinds it owns, so the text operations need not know them.
    using TextHandler = std::function<void(Core&, const QString&)>;
    std::map<QString, TextHandler> entryModes;
    std::map<QString, TextHandler> recentOpeners;
};

// Beginning a user operation: false (and nothing done) while BusySw is set.
// A run halted at a halt point stays halted.
bool beginUserOp(Core& in);
// As beginUserOp, but refused with "プログラムの終了が必要" during a run
// that is not at a code halt.
bool beginHaltOp(Core& in);
void endUserOp(Core& in);   // BusySw off
// True, with "プログラムの終了が必要" in Lbl2 and Lbl4, while a run forbids
// the operation; `allowHalt`: allowed at a code halt ("VBCode", "DllCode").
bool refuseWhileRunning(Core& in, bool allowHalt);

// The binary-file folder (DtFDr until a binary file was loaded or saved)
// and the working temporary folder.
QString binaryFolder(const Workbench& w);
QString tempFolder(const Workbench& w);

} // namespace morva
