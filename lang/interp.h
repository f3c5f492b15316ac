#pragma once
// The interpreter of the main program: start commands, the run loop FXPG and
// the handlers of the command families. Handlers follow one contract: called
// with PgPt on the command character, they read their arguments by advancing
// PgPt, leave it on the last character they consumed, and report failures
// through err()/fault(), after which ErrStop is non-zero and every caller
// returns at once.
#include "base/core.h"
#include "lang/commands.h"
#include "base/workbench.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace morva {

// A platform fault raised inside a handler (overflow, bad argument, index,
// file errors), carrying the fault number the reports show. Thrown only
// inside the loop; FXPG reports it with its own name, handlers that know
// better catch it and report with theirs.
struct VbFault {
    int number;
};

QString faultDescription(int number);

class Interp final : public Core {
public:
    Interp(Workbench& w, Host& h);

    // --- user commands of the main window ---
    void KepStVB_Click();       // F11
    void KepStDll_Click();      // F12
    void EscKeyDown();          // Esc in the main window
    void ProgramOff();          // Shift+Ctrl+Alt
    void HardAbort();           // Shift+Ctrl+Space
    void PctrBClr() override;   // clear the picture box
    void setStartOption(int pgStP);      // PgCrsrStOFF / PgCrsrStON
    void toggleStartOption();            // Ctrl+S
    void setEndCursor(int endCr);
    void setHaltCursor(int hltCr);
    void setClipboardRecord(int kepRc);

    // --- run (lang/run.cpp) ---
    void KepStVBTr();           // interpreter start
    void RunReset();
    void PgCapture();
    void RunStartMarks();
    void FXPG();
    void RunEnd();
    void PrintX(int columnStep);
    // A text printed in the picture box by the column rule of X's print.
    void printColumn(const QString& text, int columnStep) override;
    void startCommand(bool engine);   // F11 / F12
    void skipBlanks(int skipFlag);

    // --- labels and cursor display ---
    void gatherText();          // TFXAll from the text box
    void showCursorPos() override;
    // The page model for the search (lang/search_cmds.cpp).
    void wholeTextCut() override;
    void wholeTextGather() override;
    void wholeTextSet(const QString& text) override;
    int wholeTextCaret() const override;
    void wholeTextCaretTo(int pos) override;
    void searchTextShown(bool hideRow, bool resetCounters) override;
    void FrmSz(int n, int stateSet) override;   // lang/layout.cpp
    void FrmSzTr(int n) override;
    void moveCaret(int pos);    // caret then cursor line

    // --- numbers (lang/numbers.cpp) ---
    enum class Scan { General, Integer };
    // Most numbers in programs are short digit runs; those are read inline
    // and everything else goes through the full scanner.
    void NmbrTr(int skipFlag, Scan mode) {
        const int32_t p = w.PgPt + (skipFlag == 1 ? 1 : 0);
        const int32_t n = w.PgLen;
        if (uint32_t(p - 1) < uint32_t(n) && isDigit(pg_[p - 1])) {
            int64_t v = pg_[p - 1] - u'0';
            int32_t q = p;   // position of the last digit read
            while (q < n && q - p < 15 && isDigit(pg_[q])) v = v * 10 + (pg_[q++] - u'0');
            const char16_t t = q < n ? pg_[q] : char16_t(0);
            if (!isDigit(t) && t != u'.' && t != u'E') {
                w.NmbrVal = double(v);
                w.NmbrStop = t;
                w.PgPt = q;
                return;
            }
        }
        NmbrTrFull(skipFlag, mode);
    }
    void NmbrTrFull(int skipFlag, Scan mode);
    void HexTr();               // PgPt on the first hexadecimal digit
    void BinTr();               // PgPt on the character after "b"
    QString ABinTr(double v);   // binary text of a value
    void NTrInt();              // integer scanner of the data readers
    void lift() { w.TmpReg[kep::cell::TY] = w.TmpReg[kep::cell::TX]; }
    void setIntXFrom32(double v);   // the 32-bit reading of hex/binary literals
    void setIntXTrunc(double v);

    // --- errors and halts (lang/errors.cpp) ---
    void ErrRpt() override;
    void HltTr();
    void HltOffTr();
    void ShortErr(const QString& message);

    // --- command families; each lives in its own file ---
    void ArithTr();             // + - * / =       (lang/arith.cpp)
    void PrnTr();               // ( [ ) ]         (lang/arith.cpp)
    bool FuncTr();              // function letters; false: not a function (lang/func.cpp)
    void HypTr();               // h followed by s c t a (lang/func.cpp)
    void MmryTr();              // N n M m X x     (lang/memory.cpp)
    void LblScan();             // label table     (lang/flow.cpp)
    void JumpTr();              // G C             (lang/flow.cpp)
    void LoopTr();              // L               (lang/flow.cpp)
    void SkipTr();              // Z z             (lang/flow.cpp)
    void ReturnTr();            // R               (lang/flow.cpp)
    void MemoryClear();         // N, M, X, J and the engine's X memory
    void PrgrmINI();            // program initialisation

    // --- helpers of arithmetic and functions (lang/arith.cpp, lang/func.cpp) ---
    // v rounded to n significant digits, halves away from zero. Reports
    // "15桁まで" for n >= 16 and the overflow fault next to the Double limit;
    // callers test ErrStop afterwards.
    double N45Tr(double v, int n);
    void FuncBody();            // the function commands; faults escape as VbFault
    void HypBody();
    void SplitTr();             // ">" and its recalls
    void PowerTr();             // "^"
    void QRoundTr();            // "Q" and "q"
    bool takeOption(char16_t c);   // consume the next character when it is c

    // --- helpers of memories and flow (lang/memory.cpp, lang/flow.cpp) ---
    void PrgrmINI_Click();      // menu item PrgrmINI: program initialisation
    void MmryFullTr();          // memory commands with a modifier or indirection
    // The number whose first digit follows PgPt, rounded (ties to even) and
    // capped at INT32_MAX, above every limit; -1 after a report. Short digit
    // runs are read here without going through a Double.
    int32_t scanIndex(Scan mode) {
        const int32_t p = w.PgPt + 1;
        const int32_t n = w.PgLen;
        int32_t v = pg_[p - 1] - u'0';
        int32_t q = p;   // position of the last digit read
        while (q < n && q - p < 8 && isDigit(pg_[q])) v = v * 10 + (pg_[q++] - u'0');
        const char16_t t = q < n ? pg_[q] : char16_t(0);
        if (!isDigit(t) && t != u'E' && !(t == u'.' && mode == Scan::General)) {
            w.NmbrVal = v;
            w.NmbrStop = t;
            w.PgPt = q;
            return v;
        }
        return scanIndexFull(mode);
    }
    int32_t scanIndexFull(Scan mode);   // through the number scanner
    // v rounded to the nearest integer, ties to even, as an index: INT32_MAX
    // above the range, -1 below it and for NaN.
    static int32_t roundIndex(double v) {
        constexpr double kShift = 6755399441055744.0;   // 1.5 * 2^52: rounds in the adder
        if (!(v > -0.5)) return v == -0.5 ? 0 : -1;
        if (v >= 2147483647.0) return INT32_MAX;
        return int32_t((v + kShift) - kShift);
    }
    // Memory letters N, M, X: the highest cell the commands address, its
    // report kind, the array size, and a cell read as a Double.
    static bool isMemLetter(char16_t c) { return c == u'N' || c == u'M' || c == u'X'; }
    static int32_t memLimit(char16_t mem) {
        return mem == u'N' ? 2050 : mem == u'M' ? 20050 : 1050;
    }
    int32_t memCells(char16_t mem) const {
        return int32_t(mem == u'N' ? w.NMmry.size() : mem == u'M' ? w.MMmry.size() : w.XMmry.size());
    }
    static const QString& memKind(char16_t mem);
    double memValue(char16_t mem, int32_t k) const {
        return mem == u'N' ? w.NMmry[size_t(k)]
             : mem == u'M' ? double(w.MMmry[size_t(k)])
                           : w.XMmry[size_t(k)];
    }
    // Loop and conditional: the cell number after the memory letter, and the
    // forward skip. soFar is the command text for the reports.
    bool flowCell(char16_t mem, int32_t& k, FlowState::SoFar& soFar, const QString& proc);
    void flowSkip(const FlowState::SoFar& soFar, const QString& proc);
    void jumpErr(const QString& text);

    // --- records, display and control (lang/records.cpp, lang/control.cpp, lang/textarg.cpp) ---
    void BackquoteTr();         // `: show X and IntX
    void DQuoteTr();            // ": X to the data text box
    void JTr();                 // J and j
    void UTr();                 // U                (lang/jrecord_cmds.cpp)
    void jRcTr();               // j                (lang/jrecord_cmds.cpp)
    void PrntTr();              // P                (lang/print_cmds.cpp)
    void PrntChShw(double row, char16_t form);   // X P r ; text, X P r J n
    void PrntJ();               // X PJ
    void PrntMDt(double count); // X P count * letter
    void VBTr1();               // @, PgPt on the character after it (lang/format_cmds.cpp)
    void CntrlTr();             // % followed by a control command
    void CntrlExec();           // runs rc.CntrlSX (also the timers' entry)
    // Text arguments: the delimited scan (one or two delimiters) and the line
    // scan. They fill rc.ArgText, rc.ScanStop, rc.ScanEnd.
    enum class LineEnd { Sr, Er, N };
    enum class EndMode { ED, E };
    void ChrTr(int offset, int blankSkip, QStringView delims, LineEnd le, EndMode em);
    void ChrTrL(int offset, int blankSkip, EndMode em);
    // Field readers over rc.WorkText from rc.WorkPos.
    enum class Field { Comma, Blank, Line, CommaAfterLines, BlankAfterLines, Setting, LastSetting };
    void FieldRd(Field f, bool number = false);
    // Text to number (CmNTr); false after a report.
    bool CmNTr(const QString& text);

    // --- settings "#" (lang/settings_cmds.cpp): PgPt on the last character
    //     of the name; X holds the value ---
    void SetTmp(const QString& name);
    void SetTmpCh(const QString& name);

    // --- time and timers (lang/timers.cpp) ---
    // "$" + letter: the field of the local date and time; false after "$_".
    bool DateTr(char16_t letter, int32_t& value);
    void TimerTr();             // "T"
    void timerTick(TimerId id); // Timer2, Timer3, Timer4
    void TmrTr(const QString& action);
    void countdownOff();
    void weeklyOff();
    void dateOff();
    void allTimersOff();        // Alt+Shift+Z
    // Left click on Lbl10, Lbl11 or Lbl12.
    void timerLabelClick(LabelId id, bool ctrl);
    // A key halt holds the countdown; the resumption starts it again. The
    // error report stops every timer.
    void holdCountdown();
    bool releaseCountdown();    // true: the run stays halted until it fires
    void stopAllTimers();
    // The label a timer restart begins at, from a fresh label scan: the
    // interpreter's position, or the engine's offset.
    int32_t restartPosition(bool engine);

    // --- graph commands (graphics/graph.cpp) ---
    void GrfTr();               // g followed by the command letter

    // --- engine run (lang/engine_run.cpp) ---
    void KepStDllTr();          // engine start and resume
    void DLLPg();
    bool serveRequest(int32_t code);   // false: the loop finishes
    bool FXPGDLL();             // a command the engine handed back
    bool handBackToInterpreter();   // false: the loop finishes
    void DllTxtRc();            // the run text into PgByte
    bool DllTxtRcGrf();         // a graph segment into GrfByte
    void ErrDLL();              // the engine's error report
    bool engineColour(int cell, bool palette);
    void engineYield();
    static uint32_t paletteColour(int n);

    // A command whose family is not built yet: reported, never ignored.
    void notAvailable(const QString& what);

    // Character at a 1-based position; 0 outside the text.
    char16_t at(int32_t p) const {
        return uint32_t(p - 1) < uint32_t(w.PgLen) ? pg_[p - 1] : char16_t(0);
    }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

    // Tests and batch mode observe yields through this counter.
    int64_t yields = 0;

private:
    // The handlers of the command groups (lang/commands.h) that are not a
    // family's own procedure; inlined into the run loop.
    [[gnu::always_inline]] inline void opDot();
    [[gnu::always_inline]] inline void opNumber();
    [[gnu::always_inline]] inline void opColon();
    [[gnu::always_inline]] inline void opMinus();
    [[gnu::always_inline]] inline void opFunc(char16_t c);
    [[gnu::always_inline]] inline void opQuote();
    [[gnu::always_inline]] inline void opHex();
    [[gnu::always_inline]] inline void opBinary();
    [[gnu::always_inline]] inline void opTime();
    [[gnu::always_inline]] inline void opComment();
    [[gnu::always_inline]] inline void opPrint();
    [[gnu::always_inline]] inline void opControl();
    [[gnu::always_inline]] inline void opEngineOnly(char16_t c);
    [[gnu::always_inline]] inline void opFormat();
    [[gnu::always_inline]] inline void opHalt();
    [[gnu::always_inline]] inline void opEnd();
    [[gnu::always_inline]] inline void opClock();
    [[gnu::always_inline]] inline void opSettings();
    void unknownChar(char16_t c);
    void setPgText(const QString& t);
    void cutProgram();
    QString countsText() const;
    const char16_t* pg_ = nullptr;
    bool inRunEnd_ = false;
    std::unique_ptr<SerialPort::Listener> serialLink_;   // the line's events and ticks
};

} // namespace morva
