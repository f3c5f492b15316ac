#pragma once
// The state the main window owns: program text and position, run and halt
// flags, error state, registers, memories, the arrays shared with the engine
// (contiguous, in their exact sizes, so their addresses go straight to SbDl)
// and the settings. Tool windows and the interpreter work on one instance.
#include "graphics/picturebox.h"
#include "graphics/state_graph.h"
#include "base/host.h"
#include "base/paths.h"
#include "comm/state_comm.h"
#include "settings/settings.h"
#include "settings/state_settings.h"
#include "text/state_text.h"
#include "engine_bridge/state_engine.h"
#include "engine/kep.h"
#include "lang/state_arith.h"
#include "lang/state_flow.h"
#include "lang/state_records.h"
#include "lang/state_timers.h"
#include "print/state_print.h"
#include "search/state_search.h"
#include "db/state_db.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace morva {

enum class Halt : uint8_t { None, VBCode, FrmKey, DllCode, DllKey, DllFrmKey };
QString haltName(Halt h);   // "0", "VBCode", "FrmKey", ...

enum class Caller : uint8_t { VB, DLL };

struct Workbench {
    // --- arrays shared with the engine, in the order SbDl takes them ---
    std::array<int32_t, kep::kIntRegCells> IntReg{};
    std::array<int32_t, kep::kEngCtlCells> EngCtl{};
    std::array<int32_t, kep::kCallStkCells> CallStk{};
    std::array<int32_t, kep::kEngErrCells> EngErr{};
    std::array<int32_t, kep::kLblPosCells> LblPos{};
    std::array<int32_t, kep::kMMmryCells> MMmry{};
    std::array<int32_t, kep::kExtWkCells> ExtWk{};         // 10-byte extended slots
    std::array<int32_t, kep::kXMmryExtCells> XMmryExt{};   // 10-byte extended slots
    std::array<double, kep::kNMmryCells> NMmry{};
    std::array<double, kep::kGrfCellCells> GrfCell{};
    std::array<double, kep::kTmpRegCells> TmpReg{};
    std::vector<uint8_t> PgByte, GrfByte;

    // The interpreter's own X memory (the engine keeps XMmryExt).
    std::array<double, 1052> XMmry{};   // cells 0..1051, 0..1050 addressable

    double& X() { return TmpReg[kep::cell::TX]; }
    double& Y() { return TmpReg[kep::cell::TY]; }
    double& S() { return TmpReg[kep::cell::TS]; }
    int32_t& IntX() { return IntReg[kep::cell::IntX]; }

    // --- program text and position (1-based) ---
    QString PgText;
    int32_t PgLen = 0;
    int32_t PgPt = 0;
    char16_t PgCh = 0;       // 0 beyond the end of the text
    QString TFXAll;          // the whole editor text, gathered before use

    // --- run state ---
    int16_t PgON = 0, PgSt = 0, PgOFF = 0, EEnd = 0;
    Halt HLTON = Halt::None, HltOff = Halt::None;
    Caller CallName = Caller::VB;
    QString VBDLLTr = QStringLiteral("VB");
    int16_t DLLSt = -1, DLLTr = 0, LblTrSw = 0;
    int32_t PgStCntrl = -1;
    int32_t StartPt = 0, EndPt = 0;
    int32_t ErrStop = 0;
    bool BusySw = false;
    int16_t EscKey = 0;
    bool GrfTrSw = false;        // a graph segment runs in the engine
    bool TimerErrSw = false;     // TmrErr: a T command or timer action failed
    int32_t TimerErrPos = 0;     // TmrChN: the T command acting now
    int16_t KEPFLoadSt = 0;
    bool ShiftSt = false, CtrlSt = false, AltSt = false;

    // --- step counters and time ---
    int32_t FXPGC0 = 0, FXPGC1 = 0;
    double FXPGC2 = 0;
    int64_t TKep_PgSt = 0, TKep_PgEnd = 0;   // ms
    double DfTmKep = 0;
    QString L3Cptn;

    // --- printing X ---
    int32_t PrntPt = 0, PrntPtX = 4;

    // --- operators and calls (used by arithmetic and flow) ---
    char16_t Ch4XD = u' ', Ch4PM = u' ';
    int32_t CallN = 0, CNo = 0;
    std::array<int32_t, 101> CallPt{};
    std::array<int32_t, 10001> LblPt{};

    // --- number scanner ---
    double NmbrVal = 0;
    char16_t NmbrStop = 0;   // terminating character of the last scan
    bool DataEnd = false;    // end-of-text flag of the data readers

    // --- error state ---
    QString ErrText, ErrKind, ErrProc, ErrSysText, ErrReport, LastMsg;
    QString ErrProcRpt;      // the procedure that made the last report
    int32_t ErrNumber = 0, ErrPos = 0, ErrYPt = 25;
    int32_t PendFault = 0;   // platform fault waiting for the report
    QString PendFaultWhy;    // what the procedure knows of it, said after its description

    // --- halt state ---
    double NVBINI = 0, HltDX = 0;
    int32_t PgPtINI = 0, HltLC = 0, HltLX = 0;
    QString HltSX;
    int64_t THltSt = 0;
    double DfTmHlt = 0;

    // --- text memories TxtM0..3 and their names; change them through
    //     text/textmem.h (TextState has the boxes' page model) ---
    std::array<QString, 4> TxtM, TxtMName;
    TextState tx;
    QString KepDt;           // recorded calculation data
    bool KepDtAutoSave = false;

    // --- status labels ---
    std::array<QString, LabelCount> lbl;
    std::array<uint32_t, LabelCount> lblColor{};

    EngineState en;  // the engine library and its run
    int32_t EngErrPos = 0;   // position of the engine's last error report
    ArithState ar;   // arithmetic and functions
    FlowState fl;    // memories, labels and flow
    RecordState rc;  // memory J, text arguments, data box, control commands
    TimerState tm;   // the timers of the "T" command
    LineFontState lf;   // per-line print fonts

    Settings set;    // live values
    Settings setI;   // initial values, as KEP.INI gave them
    LayoutState ly;  // the window layout
    AppPaths paths;
    QString OSVr;    // "OSVr major.minor_platform" for the version display
    PictureBox pic;
    GraphState gr;   // graph, pictures, binary memories
    PrintState pr;   // the print window and its job
    SearchState sr;  // search and replace, the search window
    DbState db;      // the database window
    CommState cm;    // serial communication
};

} // namespace morva
