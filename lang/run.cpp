// Start commands, run reset and capture, the run loop FXPG, run end and the
// keyboard stops.
#include "lang/interp.h"
#include "base/numtext.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/picture_memory.h"
#include "base/cp932.h"
#include "text/pages.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace morva {

Interp::Interp(Workbench& wb, Host& host) : Core(wb, host) {
    w.pic.setHost(&h);
    graph::registerEntryModes(*this);
    picture::registerEntryModes(*this);
    bnry::registerEntryModes(*this);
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

// ---------------------------------------------------------------- menus

void Interp::setStartOption(int v) {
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
    if (w.BusySw) return;
    if (w.PgON != 0) {
        if (w.HLTON == Halt::None || w.Timer2On) {
            setLbl(Lbl2, QStringLiteral("プログラム実行中"));
            setLbl(Lbl4, QStringLiteral("プログラム実行中"));
        } else {
            HltOffTr();
        }
        return;
    }
    if (w.ErrStop == 10000) PctrBClr();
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
        if (w.PgStCntrl < 0 && (w.HltOff == Halt::VBCode || w.HltOff == Halt::FrmKey)) {
            clearLbl(Lbl2);
            w.EscKey = 0;
            w.HltOff = Halt::None;
            w.PgPt = w.PgPtINI + 1;
        } else {
            w.VBDLLTr = QStringLiteral("VB");
            w.DLLSt = 0;
            w.DLLTr = 0;
            PgCapture();
            if (w.ErrStop || w.PgText.isEmpty()) return;
            RunStartMarks();
            if (w.set.PgStP == 1) w.PgPt = pages::wholeCaret(*this) + 1;
            if (w.PgStCntrl >= 0) {
                w.PgPt = w.LblPt[size_t(std::clamp(w.PgStCntrl, 0, 10000))];
                w.PgStCntrl = -2;
            }
        }
        FXPG();
        if (w.ErrStop) return;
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
    w.EngCtl[190] = 0;
    w.HLTON = w.HltOff = Halt::None;

    w.CallN = 0;
    w.CNo = 0;
    w.Ch4XD = w.Ch4PM = u' ';
    w.LblTrSw = 0;
    w.GrfTrSw = false;
    w.TimerErrSw = false;

    w.EngErr[3] = w.EngErr[4] = 48;
    w.PrntPtX = 4;

    w.GrfCell[0] = w.set.PFClr;
    w.GrfCell[10] = w.set.PLClr;
    w.pic.foreColor = w.set.PFClr;
    w.pic.setPrintScale();

    w.IntX() = 0;
    w.X() = (w.DLLSt == 1) ? 0.001 : 0.1;

    for (LabelId id : {Lbl1, Lbl2, Lbl3, Lbl4}) w.lblColor[id] = w.set.LblClr;
    for (LabelId id : {Lbl2, Lbl3, Lbl4, Lbl6, Lbl7, Lbl8}) w.lbl[id].clear();
    for (int id = 0; id < LabelCount; ++id) h.labelChanged(LabelId(id));
}

void Interp::setPgText(const QString& t) {
    w.PgText = t;
    w.PgLen = int32_t(t.size());
    pg_ = reinterpret_cast<const char16_t*>(w.PgText.constData());
}

void Interp::cutProgram() {
    const qsizetype e = w.TFXAll.indexOf(QStringLiteral(":E"));
    setPgText(e < 0 ? w.TFXAll : w.TFXAll.left(e));
}

void Interp::PgCapture() {
    RunReset();
    gatherText();
    showCursorPos();
    if (w.ErrStop) return;
    if (w.TFXAll.isEmpty()) {
        setPgText(QString());
        return;
    }
    cutProgram();
    w.PgByte.assign(size_t(w.PgLen) + 101, 0);
    w.GrfByte.assign(size_t(w.PgLen) + 101, 0);
    if (w.PgText.isEmpty()) return;

    w.PgPt = 1;
    w.KepDt.clear();
    w.KepDtAutoSave = false;
    w.IntReg[9] = 0;
    w.TmpReg[10] = 0;
    w.EngCtl[101] = 0;
    w.FXPGC0 = w.FXPGC1 = 0;
    w.FXPGC2 = 0;
    w.ExtWk.fill(0);
    if (w.DLLSt == 1) DllTxtRc();
    h.clearTfxChanged();
    w.StartPt = pages::wholeCaret(*this);
}

void Interp::RunStartMarks() {
    w.PgSt = 1;
    w.PgON = 1;
    h.setPointer(Pointer::Hourglass);
    setLbl(Lbl3, w.CallName == Caller::VB ? QStringLiteral("VB") : QStringLiteral("DLL"));
    w.TKep_PgSt = nowMs();
}

// ---------------------------------------------------------------- loop

void Interp::skipBlanks(int skipFlag) {
    if (skipFlag == 1) ++w.PgPt;
    while (at(w.PgPt) == u' ') ++w.PgPt;
    w.NmbrStop = at(w.PgPt);
}

namespace {
// Outside the function: a function-local static costs a guard test per command.
const QString kFXPG = QStringLiteral("FXPG");
} // namespace

namespace {
// Command characters to dense case numbers: one jump table, no tests of
// character ranges on the way to a handler.
constexpr std::array<uint8_t, 128> makeOps() {
    std::array<uint8_t, 128> t{};
    t['.'] = 1;
    t['0'] = 2;
    t['1'] = 2;
    t['2'] = 2;
    t['3'] = 2;
    t['4'] = 2;
    t['5'] = 2;
    t['6'] = 2;
    t['7'] = 2;
    t['8'] = 2;
    t['9'] = 2;
    t[':'] = 3;
    t['G'] = 4;
    t['C'] = 4;
    t['L'] = 5;
    t['Z'] = 6;
    t['z'] = 6;
    t['R'] = 7;
    t['-'] = 8;
    t['+'] = 9;
    t['*'] = 9;
    t['/'] = 9;
    t['='] = 9;
    t['N'] = 10;
    t['n'] = 10;
    t['M'] = 10;
    t['m'] = 10;
    t['X'] = 10;
    t['x'] = 10;
    t['('] = 11;
    t['['] = 11;
    t[')'] = 11;
    t[']'] = 11;
    t['|'] = 12;
    t['~'] = 12;
    t['D'] = 12;
    t['d'] = 12;
    t['r'] = 12;
    t['A'] = 12;
    t['B'] = 12;
    t['s'] = 12;
    t['c'] = 12;
    t['t'] = 12;
    t['a'] = 12;
    t['l'] = 12;
    t['e'] = 12;
    t['p'] = 12;
    t['I'] = 12;
    t['F'] = 12;
    t['Q'] = 12;
    t['q'] = 12;
    t['^'] = 12;
    t['>'] = 12;
    t['!'] = 12;
    t['g'] = 13;
    t['`'] = 14;
    t['\''] = 15;
    t['"'] = 16;
    t['h'] = 17;
    t['b'] = 18;
    t['T'] = 19;
    t['J'] = 20;
    t['j'] = 20;
    t[';'] = 21;
    t['P'] = 22;
    t['%'] = 23;
    t['V'] = 24;
    t['u'] = 25;
    t['U'] = 26;
    t['@'] = 27;
    t[','] = 28;
    t['E'] = 29;
    t['_'] = 30;
    t['$'] = 31;
    t['#'] = 32;
    return t;
}
constexpr std::array<uint8_t, 128> kOp = makeOps();
constexpr size_t kOpCount = [] {
    size_t n = 0;
    for (uint8_t v : kOp) n = std::max<size_t>(n, v);
    return n + 1;
}();
} // namespace

template <int Op>
inline void Interp::dispatchOp(char16_t c) {
    switch (Op) {
    case 1:  /* . */ {
        lift();
        if (isDigit(at(w.PgPt + 1))) {
            NmbrTr(0, Scan::General);
            if (w.ErrStop) return;
            const double x = w.X() + w.NmbrVal;
            if (!std::isfinite(x)) throw VbFault{6};
            w.X() = x;
            setIntXTrunc(x);
            if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
        }
        return;
    }
    case 2:  /* 0 1 2 3 4 5 6 7 8 9 */
        lift();
        NmbrTr(0, Scan::General);
        if (w.ErrStop) return;
        w.X() = w.NmbrVal;
        setIntXTrunc(w.NmbrVal);
        if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
        return;
    case 3:  /* : */ {
        ++w.PgPt;
        if (at(w.PgPt) == u'L') {
            ++w.PgPt;
            if (!isDigit(at(w.PgPt))) {
                err(QStringLiteral(":L_"), kErMsg, kFXPG);
                return;
            }
            NmbrTr(0, Scan::Integer);
        }
        return;
    }
    case 4:  /* G C */ JumpTr(); return;
    case 5:  /* L */ LoopTr(); return;
    case 6:  /* Z z */ SkipTr(); return;
    case 7:  /* R */ ReturnTr(); return;
    case 8:  /* - */
        if (isDigit(at(w.PgPt + 1))) {
            lift();
            NmbrTr(0, Scan::General);
            if (w.ErrStop) return;
            w.X() = w.NmbrVal;
            setIntXTrunc(w.NmbrVal);
            if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
            return;
        }
        ArithTr();
        return;
    case 9:  /* + * / = */ ArithTr(); return;
    case 10:  /* N n M m X x */ MmryTr(); return;
    case 11:  /* ( [ ) ] */ PrnTr(); return;
    case 12:  /* | ~ D d r A B s c t a l e p I F Q q ^ > ! */
        if (!FuncTr()) unknownChar(c);
        return;
    case 13:  /* g */ GrfTr(); return;
    case 14:  /* ` */ BackquoteTr(); return;
    case 15:  /* ' */
        PrintX(2);
        w.PrntPtX = 4;
        setLbl(Lbl2, QString::number(w.IntX()));
        h.yield();
        return;
    case 16:  /* " */ DQuoteTr(); return;
    case 17:  /* h */ {
        ++w.PgPt;
        const char16_t n = at(w.PgPt);
        if (n == u's' || n == u'c' || n == u't' || n == u'a') {
            HypTr();
        } else if (isDigit(n) || (n >= u'A' && n <= u'F')) {
            lift();
            HexTr();
        } else {
            err(QStringLiteral("h_"), kErMsg, kFXPG);
        }
        return;
    }
    case 18:  /* b */ lift(); ++w.PgPt; BinTr(); return;
    case 19:  /* T */ notAvailable(QStringLiteral("T")); return;
    case 20:  /* J j */ JTr(); return;
    case 21:  /* ; */ {
        int32_t p = w.PgPt + 1;
        while (p <= w.PgLen && at(p) != u'\r') ++p;
        while (p <= w.PgLen && at(p) != u'\n') ++p;
        w.PgPt = std::min(p, w.PgLen);
        return;
    }
    case 22:  /* P */ notAvailable(QStringLiteral("P")); return;
    case 23:  /* % */
        if (at(w.PgPt + 1) == u'G') return;
        CntrlTr();
        return;
    case 24:  /* V */ err(QStringLiteral("V   DLLのとき有効"), kErMsg, kFXPG); return;
    case 25:  /* u */ err(QStringLiteral("u   DLLのとき有効"), kErMsg, kFXPG); return;
    case 26:  /* U */ UTr(); return;
    case 27:  /* @ */
        if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("@_"), kErMsg, kFXPG); return; }
        ++w.PgPt;
        notAvailable(QStringLiteral("@") + QChar(at(w.PgPt)));
        return;
    case 28:  /* , */
        w.EngCtl[190] = 82;
        w.HLTON = Halt::VBCode;
        return;
    case 29:  /* E */
        w.EEnd = 1;
        w.EndPt = w.PgPt;
        RunEnd();
        return;
    case 30:  /* _ */ return;
    case 31:  /* $ */
        if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("$_"), kErMsg, kFXPG); return; }
        ++w.PgPt;
        notAvailable(QStringLiteral("$") + QChar(at(w.PgPt)));
        return;
    case 32:  /* # */ {
        if (w.PgLen - w.PgPt <= 4) { err(QStringLiteral("#_"), kErMsg, kFXPG); return; }
        const QString name = w.PgText.mid(w.PgPt, 5);
        w.PgPt += 5;
        const double x = w.X();
        if (!inIntRange(x)) { err(QStringLiteral("#"), QStringLiteral("TmpMEr"), kFXPG); return; }
        notAvailable(QStringLiteral("#") + name);
        return;
    }
    default:
        unknownChar(c);
        return;
    }
}

void Interp::FXPG() {
    w.VBDLLTr = QStringLiteral("VB");
    if (w.LblTrSw == 0) {
        LblScan();
        if (w.ErrStop) return;
    }
    w.DataEnd = false;
    --w.PgPt;
    // A local reference lets the compiler keep the state's address in a
    // register across the handlers.
    Workbench& W = w;
    // Each command's handler ends with its own copy of the bookkeeping and of
    // the jump to the next handler: the processor then predicts the next
    // command from the one just run, which one shared jump cannot give it.
    static const void* const ops[] = {
        &&op0, &&op1, &&op2, &&op3, &&op4, &&op5, &&op6, &&op7, &&op8, &&op9, &&op10, &&op11,
        &&op12, &&op13, &&op14, &&op15, &&op16, &&op17, &&op18, &&op19, &&op20, &&op21, &&op22,
        &&op23, &&op24, &&op25, &&op26, &&op27, &&op28, &&op29, &&op30, &&op31, &&op32};
    static_assert(std::size(ops) == kOpCount, "one handler label per command group");
    try {
        char16_t c;
#define MORVA_FETCH()                                                         \
        ++W.FXPGC1;                                                           \
        do c = at(++W.PgPt);                                                  \
        while (c == u' ' || c == u'\r' || c == u'\n');                        \
        if (W.PgPt > W.PgLen) goto endOfText;                                 \
        W.PgCh = c;                                                           \
        goto* ops[c < 128 ? kOp[c] : 0];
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
        if (W.ErrStop || W.DLLTr == 1 || W.PgON == 0 || W.HLTON != Halt::None) return; \
        MORVA_FETCH()
        MORVA_FETCH()
    op0: dispatchOp<0>(c); MORVA_NEXT()
    op1: dispatchOp<1>(c); MORVA_NEXT()
    op2: dispatchOp<2>(c); MORVA_NEXT()
    op3: dispatchOp<3>(c); MORVA_NEXT()
    op4: dispatchOp<4>(c); MORVA_NEXT()
    op5: dispatchOp<5>(c); MORVA_NEXT()
    op6: dispatchOp<6>(c); MORVA_NEXT()
    op7: dispatchOp<7>(c); MORVA_NEXT()
    op8: dispatchOp<8>(c); MORVA_NEXT()
    op9: dispatchOp<9>(c); MORVA_NEXT()
    op10: dispatchOp<10>(c); MORVA_NEXT()
    op11: dispatchOp<11>(c); MORVA_NEXT()
    op12: dispatchOp<12>(c); MORVA_NEXT()
    op13: dispatchOp<13>(c); MORVA_NEXT()
    op14: dispatchOp<14>(c); MORVA_NEXT()
    op15: dispatchOp<15>(c); MORVA_NEXT()
    op16: dispatchOp<16>(c); MORVA_NEXT()
    op17: dispatchOp<17>(c); MORVA_NEXT()
    op18: dispatchOp<18>(c); MORVA_NEXT()
    op19: dispatchOp<19>(c); MORVA_NEXT()
    op20: dispatchOp<20>(c); MORVA_NEXT()
    op21: dispatchOp<21>(c); MORVA_NEXT()
    op22: dispatchOp<22>(c); MORVA_NEXT()
    op23: dispatchOp<23>(c); MORVA_NEXT()
    op24: dispatchOp<24>(c); MORVA_NEXT()
    op25: dispatchOp<25>(c); MORVA_NEXT()
    op26: dispatchOp<26>(c); MORVA_NEXT()
    op27: dispatchOp<27>(c); MORVA_NEXT()
    op28: dispatchOp<28>(c); MORVA_NEXT()
    op29: dispatchOp<29>(c); MORVA_NEXT()
    op30: dispatchOp<30>(c); MORVA_NEXT()
    op31: dispatchOp<31>(c); MORVA_NEXT()
    op32: dispatchOp<32>(c); MORVA_NEXT()
    endOfText:
        --W.PgPt;
        --W.FXPGC1;
        PrintX(4);
        W.EndPt = W.PgPt;
        RunEnd();
        return;
#undef MORVA_NEXT
#undef MORVA_FETCH
    } catch (const VbFault& f) {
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
           numText(double(w.IntReg[9]) + w.TmpReg[10]) + QStringLiteral("  VB") +
           numText(double(w.FXPGC1) + w.FXPGC2);
}

void Interp::RunEnd() {
    // Its yields may deliver another Program Off (a held key repeats); the
    // run ends once.
    if (inRunEnd_) return;
    inRunEnd_ = true;
    struct Leave { bool& f; ~Leave() { f = false; } } leave{inRunEnd_};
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
        // Saving recorded data at run end joins with the print commands.
    }
    w.EngCtl[190] = 0;
    w.PgON = (w.PgON == 2) ? 3 : 0;
}

// ---------------------------------------------------------------- stops

void Interp::ProgramOff() {
    w.Timer2On = false;
    w.PgOFF = 2;
    w.EndPt = pages::wholeCaret(*this);
    RunEnd();
    setLbl(Lbl2, QStringLiteral("Program Off"));
}

void Interp::HardAbort() {
    ProgramOff();
    w.BusySw = false;
    fault(11, QStringLiteral("FMain_KeyDown"));
}

void Interp::EscKeyDown() {
    w.EscKey = 1;
    if (w.PgON == 1) {
        if (w.HLTON != Halt::DllCode && w.HLTON != Halt::VBCode)
            w.HLTON = (w.DLLSt == 1) ? Halt::DllFrmKey : Halt::FrmKey;
        else
            w.EscKey = 0;
    }
}

} // namespace morva
