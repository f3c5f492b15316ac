// Start commands, run reset and capture, the run loop FXPG, run end and the
// keyboard stops.
#include "lang/interp.h"
#include "comm/transfer_form.h"
#include "lang/comm_cmds.h"
#include "base/numtext.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/layout.h"
#include "text/editor.h"
#include "lang/picture_memory.h"
#include "lang/print_cmds.h"
#include "lang/search_cmds.h"
#include "base/cp932.h"
#include "text/pages.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace morva {

// The picture box gets its host before its colours and font are set. Each command module then adds
// its own entry modes. serialLink_ owns the link and commListener only points at it, so replacing
// serialLink_ means setting commListener again.
Interp::Interp(Workbench& wb, Host& host) : Core(wb, host) {
    w.pic.setHost(&h);
    graph::registerEntryModes(*this);
    picture::registerEntryModes(*this);
    bnry::registerEntryModes(*this);
    winlayout::registerEntryModes(*this);
    editor::registerEntryModes(*this);
    search_cmds::registerEntryModes(*this);
    comm::registerEntryModes(*this);
    serialLink_ = makeSerialLink(*this);
    commListener = serialLink_.get();
    w.pic.setBackColor(w.set.PBClr);
    w.pic.foreColor = w.set.PFClr;
    w.pic.setFont(w.set.PFnNm, w.set.PFnSz);
    for (auto& c : w.lblColor) c = w.set.LblClr;
}

// ---------------------------------------------------------------- labels

// The text box shows one page of the whole text; these see the whole text.
void Interp::gatherText() { pages::gather(*this); }
void Interp::showCursorPos() { pages::showCursorPos(*this); }
void Interp::moveCaret(int pos) { pages::moveCaret(*this, pos); }
void Interp::FrmSz(int n, int stateSet) { winlayout::FrmSz(*this, n, stateSet); }
void Interp::FrmSzTr(int n) { winlayout::FrmSzTr(*this, n); }

// ---------------------------------------------------------------- menus

void Interp::setStartOption(int v) {
    // Any non-zero value becomes 1, because KepStVBTr compares PgStP with exactly 1 to start at
    // the caret.
    w.set.PgStP = v ? 1 : 0;
    if (w.set.PgStP) {
        setLbl(Lbl2, QStringLiteral("カーソル位置 からスタート"));
        setLbl(LPgMssg, QStringLiteral("CrsSt"));
    } else {
        setLbl(Lbl2, QStringLiteral("テキストの最前 からスタート"));
        clearLbl(LPgMssg);
    }
}

void Interp::toggleStartOption() { setStartOption(w.set.PgStP ? 0 : 1); }
// The range is what RunEnd distinguishes: 0 shows the caret where it is, 1 returns it to StartPt,
// 2 moves it to where the run ended.
void Interp::setEndCursor(int v) { w.set.EndCr = std::clamp(v, 0, 2); }
void Interp::setHaltCursor(int v) { w.set.HltCr = v ? 1 : 0; }
void Interp::setClipboardRecord(int v) { w.set.KepRc = v ? 1 : 0; }

void Interp::PctrBClr() { graph::PctrBClr(*this); }

// ---------------------------------------------------------------- start

void Interp::KepStVB_Click() { startCommand(false); }
void Interp::KepStDll_Click() { startCommand(true); }

// F11 and F12: the engine chooses only which start a new run takes; a halted
// run resumes where its halt reason says.
void Interp::startCommand(bool engine) {
    // A run yields to the window, so a second start key can arrive while the first call is still
    // on the stack; BusySw turns it away.
    if (w.BusySw) return;
    if (w.PgON != 0) {
        // PgON stays non-zero through a halt. Only a halted run with no countdown going is
        // resumed; otherwise the key just reports that the program is running.
        if (w.HLTON == Halt::None || w.tm.on[size_t(TimerId::Countdown)]) {
            setLbl(Lbl2, QStringLiteral("プログラム実行中"));
            setLbl(Lbl4, QStringLiteral("プログラム実行中"));
        } else {
            HltOffTr();
        }
        return;
    }
    // Must come before the start, since RunReset zeroes ErrStop.
    if (w.ErrStop == 10000) PctrBClr();
    // A negative value asks for an ordinary start or resume; zero or more would make KepStVBTr
    // take its position from restartPosition.
    w.PgStCntrl = -1;
    w.BusySw = true;
    if (engine) KepStDllTr();
    else KepStVBTr();
    if (h.coordinateInputVisible()) h.focusCoordinateInput();
    else if (h.tfxVisible() && !h.minimized() && (w.set.EndCr || w.set.HltCr)) h.focusTfx();
    w.BusySw = false;
}

void Interp::KepStVBTr() {
    try {
        w.CallName = Caller::VB;
        // Resuming skips PgCapture, so registers, counters and program text stay as the halt left
        // them. With PgPtINI = 40, PgPt becomes 41, FXPG steps it back to 40, and its first fetch
        // reads position 41.
        if (w.PgStCntrl < 0 && (w.HltOff == Halt::VBCode || w.HltOff == Halt::FrmKey)) {
            clearLbl(Lbl2);
            w.EscKey = 0;
            w.HltOff = Halt::None;
            w.PgPt = w.PgPtINI + 1;
        } else {
            w.VBDLLTr = QStringLiteral("VB");
            // Set before PgCapture, because RunReset picks the starting X by DLLSt (0.1 here,
            // 0.001 for 1) and PgCapture calls DllTxtRc only for 1.
            w.DLLSt = 0;
            w.DLLTr = 0;
            PgCapture();
            // Leaving before RunStartMarks keeps PgON at 0, so an empty program needs no run end.
            if (w.ErrStop || w.PgText.isEmpty()) return;
            RunStartMarks();
            // The caret counts from 0 and PgPt from 1: a caret at the very front gives position 1.
            if (w.set.PgStP == 1) w.PgPt = pages::wholeCaret(*this) + 1;
            if (w.PgStCntrl >= 0) {
                w.PgPt = restartPosition(false);
                if (w.ErrStop) return;
                // The restart position is used once; a later call sees a negative value and may
                // take the resume branch.
                w.PgStCntrl = -2;
            }
        }
        FXPG();
        if (w.ErrStop) return;
        // The loop only returns when a halt is requested; the halt itself is carried out here,
        // after the last command has finished.
        if (w.HLTON != Halt::None) HltTr();
    } catch (const VbFault& f) {
        fault(f.number, QStringLiteral("KepStVBTr"));
    }
}

void Interp::RunReset() {
    w.CallPt.fill(0);
    w.CallStk.fill(0);
    w.PgByte.clear();
    w.GrfByte.clear();
    w.ShiftSt = w.CtrlSt = w.AltSt = false;

    w.EscKey = 0;
    w.ErrStop = 0;
    w.ErrText.clear();
    w.ErrSysText.clear();
    w.ErrNumber = 0;
    w.ErrYPt = 25;

    w.PgON = w.PgOFF = w.PgSt = w.EEnd = 0;
    w.EngCtl[kep::cell::Halt] = 0;
    w.HLTON = w.HltOff = Halt::None;

    w.CallN = 0;
    w.CNo = 0;
    w.Ch4XD = w.Ch4PM = u' ';
    w.LblTrSw = 0;
    w.GrfTrSw = false;
    w.TimerErrSw = false;

    w.EngErr[kep::cell::CmdChar] = w.EngErr[kep::cell::CurChar] = 48;
    w.PrntPtX = 4;

    w.GrfCell[0] = w.set.PFClr;
    w.GrfCell[10] = w.set.PLClr;
    w.pic.foreColor = w.set.PFClr;
    w.pic.setPrintScale();

    w.IntX() = 0;
    w.X() = (w.DLLSt == 1) ? 0.001 : 0.1;

    for (LabelId id : {Lbl1, Lbl2, Lbl3, Lbl4}) w.lblColor[id] = w.set.LblClr;
    // These texts are cleared directly in the state, so the host hears of it through labelChanged
    // below. Lbl1 gets its colour back but keeps its text.
    for (LabelId id : {Lbl2, Lbl3, Lbl4, Lbl6, Lbl7, Lbl8}) w.lbl[id].clear();
    for (int id = 0; id < LabelCount; ++id) h.labelChanged(LabelId(id));
}

void Interp::setPgText(const QString& t) {
    w.PgText = t;
    w.PgLen = int32_t(t.size());
    // pg_ points into PgText's own buffer, so PgText may change only through here; any other
    // assignment or a detach would leave pg_ and PgLen out of step. Later edits of TFXAll do no
    // harm, as Qt's sharing gives TFXAll a new buffer.
    pg_ = reinterpret_cast<const char16_t*>(w.PgText.constData());
}

void Interp::cutProgram() {
    // Only the text before the first \":E\" is run: \"12:E34\" leaves \"12\" with PgLen 2. A text
    // starting with \":E\" leaves an empty program.
    const qsizetype e = w.TFXAll.indexOf(QStringLiteral(":E"));
    setPgText(e < 0 ? w.TFXAll : w.TFXAll.left(e));
}

// Takes a fresh copy of the program and clears the state of the last run. RunReset goes first so
// that the ErrStop test afterwards sees only errors from gathering the text. The caller must have
// set DLLSt already.
void Interp::PgCapture() {
    RunReset();
    gatherText();
    // The run reads the text the user sees, whatever breaks its file had.
    pages::breaksAsShown(*this);
    showCursorPos();
    if (w.ErrStop) return;
    if (w.TFXAll.isEmpty()) {
        setPgText(QString());
        return;
    }
    cutProgram();
    // Sized from PgLen, so this has to follow cutProgram.
    w.PgByte.assign(size_t(w.PgLen) + 101, 0);
    w.GrfByte.assign(size_t(w.PgLen) + 101, 0);
    if (w.PgText.isEmpty()) return;

    w.PgPt = 1;
    w.KepDt.clear();
    w.KepDtAutoSave = false;
    w.IntReg[kep::cell::Steps] = 0;
    w.TmpReg[kep::cell::TSteps] = 0;
    w.EngCtl[kep::cell::FirstOff] = 0;
    w.FXPGC0 = w.FXPGC1 = 0;
    w.FXPGC2 = 0;
    w.ExtWk.fill(0);
    if (w.DLLSt == 1) DllTxtRc();
    h.clearTfxChanged();
    // Remembered for RunEnd, which returns the caret here when EndCr is 1.
    w.StartPt = pages::wholeCaret(*this);
}

// Must run before FXPG: with PgON still 0 the loop would stop after its first command. The time
// taken here is the start of the elapsed time RunEnd reports.
void Interp::RunStartMarks() {
    w.PgSt = 1;
    w.PgON = 1;
    h.setPointer(Pointer::Hourglass);
    setLbl(Lbl3, w.CallName == Caller::VB ? QStringLiteral("VB") : QStringLiteral("DLL"));
    w.TKep_PgSt = nowMs();
}

// ---------------------------------------------------------------- loop

void Interp::skipBlanks(int skipFlag) {
    // With skipFlag 1 the current character is passed first. Only spaces are skipped, not line
    // breaks, and NmbrStop receives the character reached.
    if (skipFlag == 1) ++w.PgPt;
    while (at(w.PgPt) == u' ') ++w.PgPt;
    w.NmbrStop = at(w.PgPt);
}

namespace {
// Outside the function: a function-local static costs a guard test per command.
const QString kFXPG = QStringLiteral("FXPG");
} // namespace

namespace {
// Command characters to dense group numbers: one jump table, no tests of
// character ranges on the way to a handler. Group 0 is no command.
enum Group : uint8_t {
    GroupNone,
#define MORVA_GROUP(name, chars, call) Group##name,
    MORVA_COMMAND_GROUPS(MORVA_GROUP)
#undef MORVA_GROUP
    GroupCount
};
// Expanding the same list as the enum keeps characters and group numbers in step. Characters in no
// group stay 0 and reach unknownChar; one listed twice would belong to the later group.
constexpr std::array<uint8_t, 128> makeOps() {
    std::array<uint8_t, 128> t{};
#define MORVA_GROUP(name, chars, call) \
    for (const char* p = chars; *p; ++p) t[uint8_t(*p)] = Group##name;
    MORVA_COMMAND_GROUPS(MORVA_GROUP)
#undef MORVA_GROUP
    return t;
}
constexpr std::array<uint8_t, 128> kOp = makeOps();
} // namespace

// ---------------------------------------------------------------- handlers

inline void Interp::opDot() {
    lift();
    if (isDigit(at(w.PgPt + 1))) {
        NmbrTr(0, Scan::General);
        if (w.ErrStop) return;
        const double x = w.X() + w.NmbrVal;
        // Checked before X is stored, so an overflowing sum raises fault 6 with X still unchanged
        // by the addition.
        if (!std::isfinite(x)) throw VbFault{6};
        w.X() = x;
        setIntXTrunc(x);
        if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
    }
}

inline void Interp::opNumber() {
    lift();
    NmbrTr(0, Scan::General);
    if (w.ErrStop) return;
    w.X() = w.NmbrVal;
    setIntXTrunc(w.NmbrVal);
    // The end waits until X holds the number, because RunEnd may copy X to the clipboard.
    if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
}

// Labels do nothing when run: \":L12\" is just passed over. Handlers leave PgPt on the last
// character they used, as the next fetch steps forward first; so after a colon any other single
// character is passed over too.
inline void Interp::opColon() {
    ++w.PgPt;
    if (at(w.PgPt) == u'L') {
        ++w.PgPt;
        if (!isDigit(at(w.PgPt))) {
            err(QStringLiteral(":L_"), kErMsg, kFXPG);
            return;
        }
        NmbrTr(0, Scan::Integer);
    }
}

inline void Interp::opMinus() {
    // The sign must touch its digit: \"-5\" is a number, while \"- 5\" goes to ArithTr.
    if (isDigit(at(w.PgPt + 1))) opNumber();
    else ArithTr();
}

inline void Interp::opFunc(char16_t c) {
    if (!FuncTr()) unknownChar(c);
}

inline void Interp::opQuote() {
    PrintX(2);
    w.PrntPtX = 4;
    setLbl(Lbl2, QString::number(w.IntX()));
    h.yield();
}

inline void Interp::opHex() {
    ++w.PgPt;
    const char16_t n = at(w.PgPt);
    // Case decides here: \"ha\" goes to HypTr and \"hA\" starts a hex number. Hex digits must be
    // capitals, so \"hb\" is an error.
    if (n == u's' || n == u'c' || n == u't' || n == u'a') {
        HypTr();
    } else if (isDigit(n) || (n >= u'A' && n <= u'F')) {
        lift();
        HexTr();
    } else {
        err(QStringLiteral("h_"), kErMsg, kFXPG);
    }
}

inline void Interp::opBinary() {
    lift();
    ++w.PgPt;
    BinTr();
}

inline void Interp::opTime() { TimerTr(); }

inline void Interp::opComment() {
    int32_t p = w.PgPt + 1;
    while (p <= w.PgLen && at(p) != u'\r') ++p;
    while (p <= w.PgLen && at(p) != u'\n') ++p;
    // Stops on the line feed, so the next fetch begins the following line. A comment on the last
    // line runs p to PgLen + 1; the limit puts PgPt on the last character and the fetch then finds
    // the end of the text.
    w.PgPt = std::min(p, w.PgLen);
}

inline void Interp::opPrint() { PrntTr(); }

inline void Interp::opControl() {
    // Before a G nothing is done, and the G is fetched next as a command of its own.
    if (at(w.PgPt + 1) != u'G') CntrlTr();
}

inline void Interp::opEngineOnly(char16_t c) {
    err(QString(QChar(c)) + QStringLiteral("   DLLのとき有効"), kErMsg, kFXPG);
}

inline void Interp::opFormat() {
    if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("@_"), kErMsg, kFXPG); return; }
    ++w.PgPt;
    VBTr1();
}

inline void Interp::opHalt() {
    w.EngCtl[kep::cell::Halt] = 82;
    // The loop sees HLTON after this handler and returns; its caller then performs the halt.
    w.HLTON = Halt::VBCode;
}

inline void Interp::opEnd() {
    w.EEnd = 1;
    w.EndPt = w.PgPt;
    RunEnd();
}

inline void Interp::opClock() {
    if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("$_"), kErMsg, kFXPG); return; }
    ++w.PgPt;
    int32_t v = 0;
    if (!DateTr(at(w.PgPt), v)) return;
    w.IntX() = v;
    lift();
    w.X() = v;
}

inline void Interp::opSettings() {
    // Five characters must follow. With the sign at position 10, PgLen 14 is an error; with 15,
    // mid(10, 5) takes positions 11 to 15, since mid counts from 0.
    if (w.PgLen - w.PgPt <= 4) { err(QStringLiteral("#_"), kErMsg, kFXPG); return; }
    const QString name = w.PgText.mid(w.PgPt, 5);
    w.PgPt += 5;
    const double x = w.X();
    if (!inIntRange(x)) { err(QStringLiteral("#"), QStringLiteral("TmpMEr"), kFXPG); return; }
    SetTmp(name);
}

// ---------------------------------------------------------------- loop

void Interp::FXPG() {
    w.VBDLLTr = QStringLiteral("VB");
    // RunReset zeroes LblTrSw, so a new run scans its labels before any command; an error in the
    // scan keeps the loop from starting.
    if (w.LblTrSw == 0) {
        LblScan();
        if (w.ErrStop) return;
    }
    w.DataEnd = false;
    // The fetch moves forward before it reads, so PgPt has to stand one before the first command.
    --w.PgPt;
    // A local reference lets the compiler keep the state's address in a
    // register across the handlers.
    Workbench& W = w;
    // Each command's handler ends with its own copy of the bookkeeping and of
    // the jump to the next handler: the processor then predicts the next
    // command from the one just run, which one shared jump cannot give it.
    static const void* const ops[] = {
        &&opNone,
#define MORVA_GROUP(name, chars, call) &&op##name,
        MORVA_COMMAND_GROUPS(MORVA_GROUP)
#undef MORVA_GROUP
    };
    // A group number is used directly as an index into ops, with opNone in slot 0. A missing entry
    // would send commands to the wrong handler.
    static_assert(std::size(ops) == GroupCount, "one handler label per command group");
    try {
        char16_t c;
// FXPGC1 counts commands, not characters. The skipping loop has no length test of its own, so the
// position after the end must not read as a blank or a break. Characters from 128 up go to slot 0.
#define MORVA_FETCH()                                                         \
        ++W.FXPGC1;                                                           \
        do c = at(++W.PgPt);                                                  \
        while (c == u' ' || c == u'\r' || c == u'\n');                        \
        if (W.PgPt > W.PgLen) goto endOfText;                                 \
        W.PgCh = c;                                                           \
        goto* ops[c < 128 ? kOp[c] : 0];
// FXPGC1 is folded into FXPGC2 at every OtCnt commands: with OtCnt 1000, after 2500 commands they
// hold 500 and 2000, and countsText adds them. The yields come before the stop test, so a key
// delivered there takes effect before the next command. In that test PgON 0 wraps to 65535 and 3
// gives 2; only 1 and 2 go on.
#define MORVA_NEXT()                                                          \
        if (W.FXPGC1 == W.set.OtCnt) {                                        \
            W.FXPGC1 = 0;                                                     \
            W.FXPGC2 += W.set.OtCnt;                                          \
            if (W.CallName == Caller::DLL) engineYield();                     \
        }                                                                     \
        if (W.CallName == Caller::VB) {                                       \
            if (W.FXPGC0 == 10000) {                                          \
                W.FXPGC0 = 0;                                                 \
                ++yields;                                                     \
                h.yield();                                                    \
            } else {                                                          \
                ++W.FXPGC0;                                                   \
            }                                                                 \
        }                                                                     \
        /* PgON 0 or 3: the run has ended (3: a timer waits for it) */         \
        if (W.ErrStop || W.DLLTr == 1 || uint16_t(W.PgON - 1) > 1 || W.HLTON != Halt::None) return; \
        MORVA_FETCH()
        MORVA_FETCH()
    opNone: unknownChar(c); MORVA_NEXT()
#define MORVA_GROUP(name, chars, call) op##name: call; MORVA_NEXT()
        MORVA_COMMAND_GROUPS(MORVA_GROUP)
#undef MORVA_GROUP
    endOfText:
        // The last fetch found no command, so its step and its count are taken back; PgPt returns
        // to PgLen, which becomes EndPt.
        --W.PgPt;
        --W.FXPGC1;
        PrintX(4);
        W.EndPt = W.PgPt;
        RunEnd();
        return;
#undef MORVA_NEXT
#undef MORVA_FETCH
    } catch (const VbFault& f) {
        // In Visual Basic's numbering these are file and path errors. Clearing TmpDr keeps later
        // commands from meeting the same bad folder again.
        if (f.number == 52 || f.number == 53 || f.number == 75 || f.number == 76) {
            w.set.TmpDr.clear();   // back to the program's own folder
            w.PendFault = f.number;
            err(QStringLiteral("TmpDr のパスが正しくないので規定値に変更"), kErMsg,
                QStringLiteral("FXPG"));
        } else {
            fault(f.number, QStringLiteral("FXPG"));
        }
    }
}

void Interp::notAvailable(const QString& what) {
    err(what + QStringLiteral("   このコマンドはまだ使えない"), kErMsg,
        QStringLiteral("FXPG"));
}

void Interp::unknownChar(char16_t c) {
    const unsigned hi = c >> 8, lo = c & 0xFF;
    // Shows the character, its UTF-16 code and its code-page code: U+3042 gives [3042]. The low
    // byte is padded to two digits, so U+00E9 gives [00E9].
    QString t = QString(QChar(c)) + QStringLiteral(" [") +
                (hi == 0 ? QStringLiteral("00") : QString::number(hi, 16).toUpper()) +
                QStringLiteral("%1").arg(lo, 2, 16, QChar('0')).toUpper() + QStringLiteral("] (") +
                QString::number(cp932::codeOf(QChar(c)), 16).toUpper() +
                QStringLiteral(")   コードでない");
    err(t, kErMsg, QStringLiteral("FXPG"));
}

// ---------------------------------------------------------------- output

void Interp::PrintX(int columnStep) { printColumn(numPrintText(w.X()), columnStep); }

void Interp::printColumn(const QString& text, int columnStep) {
    PictureBox& p = w.pic;
    bool top = false;
    // A column is full when less than 1.2 line heights remain of 2000; with a height of 100 that
    // is below 1880. Printing goes on at the top, columnStep × 1000 to the right. Step 2 gives
    // columns at 0 and 2000 and then clears the box; step 4 clears it each time.
    if (p.currentY > 2000 - 1.2 * p.textHeight(QStringLiteral("A"))) {
        p.currentY = 0;
        w.PrntPt += columnStep * 1000;
        if (w.PrntPt >= 4000) {
            w.PrntPt = 0;
            p.clear();
            p.currentX = p.currentY = 0;
            top = true;
        }
    }
    if (!top) p.currentX = w.PrntPt;
    p.print(text);
}

QString Interp::countsText() const {
    return numText(w.DfTmKep) + QStringLiteral("s  DLL") +
           numText(double(w.IntReg[kep::cell::Steps]) + w.TmpReg[kep::cell::TSteps]) + QStringLiteral("  VB") +
           numText(double(w.FXPGC1) + w.FXPGC2);
}

void Interp::RunEnd() {
    // Its yields may deliver another Program Off (a held key repeats); the
    // run ends once.
    if (inRunEnd_) return;
    inRunEnd_ = true;
    // Resets the flag on every way out, a thrown VbFault included; otherwise no later run could
    // end.
    struct Leave { bool& f; ~Leave() { f = false; } } leave{inRunEnd_};
    // After an error the report, caret move and saving are skipped, but the halt cell and PgON
    // below are still reset.
    if (w.ErrStop == 0) {
        h.yield();
        w.TKep_PgEnd = nowMs();
        w.DfTmKep = double(w.TKep_PgEnd - w.TKep_PgSt) / 1000.0;
        h.setPointer(Pointer::Default);

        const QString word = w.EEnd == 1 ? QStringLiteral("E")
                             : w.PgOFF == 2 ? QStringLiteral("PgOFF")
                                            : QStringLiteral("PgEnd");
        w.L3Cptn = word + QStringLiteral(" (") + w.VBDLLTr + QStringLiteral(")  ") + countsText();
        setLbl(Lbl3, w.L3Cptn);
        h.yield();

        // EndPt counts from 1. After an end command at position 8 the caret goes to 7, just before
        // it; other ends put it after the last position.
        int endPos = w.EEnd == 1 ? w.EndPt - 1 : w.EndPt;
        if (endPos < 0) endPos = 0;
        if (w.set.EndCr == 1) moveCaret(w.StartPt);
        else if (w.set.EndCr == 2) moveCaret(endPos);
        else showCursorPos();

        w.DLLSt = -1;
        w.PgSt = 0;
        w.PgOFF = 0;
        w.HLTON = w.HltOff = Halt::None;
        w.PgLen = 0;

        if (w.set.KepRc == 1 && !h.setClipboardText(numText(w.X())))
            fault(521, QStringLiteral("KepClpBRcTr"));
        // Tested again because a clipboard failure just above may have raised an error.
        if (w.ErrStop == 0) prnt::runEndSave(*this);
    }
    w.EngCtl[kep::cell::Halt] = 0;
    // A run with PgON 2 goes to 3, still waiting for its timer; from 1 or 3 it goes to 0.
    w.PgON = (w.PgON == 2) ? 3 : 0;
}

// ---------------------------------------------------------------- stops

void Interp::ProgramOff() {
    if (w.tm.on[size_t(TimerId::Countdown)] || w.lbl[Lbl10] == u"HLT") countdownOff();
    // Set before RunEnd, which picks its end word by PgOFF and then clears it.
    w.PgOFF = 2;
    w.db.offRequested = true;   // long record processing stops too
    w.EndPt = pages::wholeCaret(*this);
    RunEnd();
    // Written after RunEnd so that this text is the one left standing.
    setLbl(Lbl2, QStringLiteral("Program Off"));
}

void Interp::HardAbort() {
    ProgramOff();
    // The start command may still be on the stack beneath this key, with BusySw set; clearing it
    // lets the next start key work at once. The fault comes after ProgramOff because RunEnd skips
    // its report once ErrStop is set.
    w.BusySw = false;
    fault(11, QStringLiteral("FMain_KeyDown"));
}

void Interp::EscKeyDown() {
    w.EscKey = 1;
    const bool timerRun = (w.PgON == 2 || w.PgON == 3) && w.tm.Tmr2Sw != 0;
    if (w.PgON == 1 || timerRun) {
        // Read before HLTON changes below, since the request itself would make a running loop look
        // halted.
        const bool running = w.PgSt == 1 && w.HLTON == Halt::None;
        // A halt already made by a program command keeps its reason, and the key press is dropped.
        if (w.HLTON != Halt::DllCode && w.HLTON != Halt::VBCode)
            w.HLTON = (w.DLLSt == 1) ? Halt::DllFrmKey : Halt::FrmKey;
        else
            w.EscKey = 0;
        // A timer-started run that is not in its loop halts here; a running
        // loop sees the request after the command and halts itself.
        if (timerRun && !running) HltTr();
    }
}

} // namespace morva
