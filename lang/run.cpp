// Start commands, run reset and capture, the run loop FXPG, run end and the
// keyboard stops.
#include "lang/interp.h"
#include "lang/numtext.h"
#include "text/cp932.h"
#include "text/pages.h"

#include <chrono>
#include <cmath>

namespace morva {

const char* labelName(LabelId id) {
    static const char* const names[LabelCount] = {
        "Lbl1", "Lbl2", "Lbl3", "Lbl4", "Lbl5", "Lbl6", "Lbl7", "Lbl8",
        "Lbl9", "Lbl10", "Lbl11", "Lbl12", "LPgMssg", "LCrMv", "LSrRrArLmt"};
    return names[id];
}

QString haltName(Halt h) {
    switch (h) {
    case Halt::None: return QStringLiteral("0");
    case Halt::VBCode: return QStringLiteral("VBCode");
    case Halt::FrmKey: return QStringLiteral("FrmKey");
    case Halt::DllCode: return QStringLiteral("DllCode");
    case Halt::DllKey: return QStringLiteral("DllKey");
    case Halt::DllFrmKey: return QStringLiteral("DllFrmKey");
    }
    return QStringLiteral("0");
}

Interp::Interp(Workbench& wb, Host& host) : w(wb), h(host) {
    w.pic.onChanged = [this] { h.pictureChanged(); };
    w.pic.setBackColor(w.set.PBClr);
    w.pic.foreColor = w.set.PFClr;
    w.pic.setFont(w.set.PFnNm, w.set.PFnSz);
    for (auto& c : w.lblColor) c = w.set.LblClr;
}

int64_t Interp::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- labels

void Interp::setLbl(LabelId id, const QString& text) {
    w.lbl[id] = text;
    h.labelChanged(id);
}

void Interp::setLblColor(LabelId id, uint32_t bgr) {
    w.lblColor[id] = bgr;
    h.labelChanged(id);
}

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

void Interp::PctrBClr() {
    w.pic.setPrintScale();
    w.pic.clear();
    w.ErrYPt = 25;
    clearLbl(Lbl4);
}

// ---------------------------------------------------------------- start

void Interp::KepStVB_Click() {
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
    KepStVBTr();
    if (h.tfxVisible() && !h.minimized() && (w.set.EndCr || w.set.HltCr)) h.focusTfx();
    w.BusySw = false;
}

void Interp::KepStDll_Click() {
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
    KepStDllTr();
    if (h.tfxVisible() && !h.minimized() && (w.set.EndCr || w.set.HltCr)) h.focusTfx();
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
const QString kErMsg = QStringLiteral("ErMsg");
const QString kFXPG = QStringLiteral("FXPG");
} // namespace

inline void Interp::dispatch(char16_t c) {
    switch (c) {
    case u'.': {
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
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
        lift();
        NmbrTr(0, Scan::General);
        if (w.ErrStop) return;
        w.X() = w.NmbrVal;
        setIntXTrunc(w.NmbrVal);
        if (w.EEnd == 1) { w.EndPt = w.PgPt; RunEnd(); }
        return;
    case u':': {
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
    case u'G': case u'C': JumpTr(); return;
    case u'L': LoopTr(); return;
    case u'Z': case u'z': SkipTr(); return;
    case u'R': ReturnTr(); return;
    case u'-':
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
    case u'+': case u'*': case u'/': case u'=': ArithTr(); return;
    case u'N': case u'n': case u'M': case u'm': case u'X': case u'x': MmryTr(); return;
    case u'(': case u'[': case u')': case u']': PrnTr(); return;
    case u'|': case u'~': case u'D': case u'd': case u'r': case u'A': case u'B':
    case u's': case u'c': case u't': case u'a': case u'l': case u'e': case u'p':
    case u'I': case u'F': case u'Q': case u'q': case u'^': case u'>': case u'!':
        if (!FuncTr()) unknownChar(c);
        return;
    case u'g': GrfTr(); return;
    case u'`': BackquoteTr(); return;
    case u'\'':
        PrintX(2);
        w.PrntPtX = 4;
        setLbl(Lbl2, QString::number(w.IntX()));
        h.yield();
        return;
    case u'"': DQuoteTr(); return;
    case u'h': {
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
    case u'b': lift(); ++w.PgPt; BinTr(); return;
    case u'T': notAvailable(QStringLiteral("T")); return;
    case u'J': case u'j': JTr(); return;
    case u';': {
        int32_t p = w.PgPt + 1;
        while (p <= w.PgLen && at(p) != u'\r') ++p;
        while (p <= w.PgLen && at(p) != u'\n') ++p;
        w.PgPt = std::min(p, w.PgLen);
        return;
    }
    case u'P': notAvailable(QStringLiteral("P")); return;
    case u'%':
        if (at(w.PgPt + 1) == u'G') return;
        CntrlTr();
        return;
    case u'V': err(QStringLiteral("V   DLLのとき有効"), kErMsg, kFXPG); return;
    case u'u': err(QStringLiteral("u   DLLのとき有効"), kErMsg, kFXPG); return;
    case u'U': UTr(); return;
    case u'@':
        if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("@_"), kErMsg, kFXPG); return; }
        ++w.PgPt;
        notAvailable(QStringLiteral("@") + QChar(at(w.PgPt)));
        return;
    case u',':
        w.EngCtl[190] = 82;
        w.HLTON = Halt::VBCode;
        return;
    case u'E':
        w.EEnd = 1;
        w.EndPt = w.PgPt;
        RunEnd();
        return;
    case u'_': return;
    case u'$':
        if (w.PgLen - w.PgPt <= 0) { err(QStringLiteral("$_"), kErMsg, kFXPG); return; }
        ++w.PgPt;
        notAvailable(QStringLiteral("$") + QChar(at(w.PgPt)));
        return;
    case u'#': {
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
    try {
        for (;;) {
            ++W.FXPGC1;
            char16_t c;
            do c = at(++W.PgPt);   // 0 past the end stops the skip
            while (c == u' ' || c == u'\r' || c == u'\n');
            if (W.PgPt > W.PgLen) {
                --W.PgPt;
                --W.FXPGC1;
                PrintX(4);
                W.EndPt = W.PgPt;
                RunEnd();
                return;
            }
            W.PgCh = c;
            dispatch(c);
            if (W.FXPGC1 == W.set.OtCnt) {
                W.FXPGC1 = 0;
                W.FXPGC2 += W.set.OtCnt;
                if (W.CallName == Caller::DLL) engineYield();
            }
            if (W.CallName == Caller::VB) {
                if (W.FXPGC0 == 10000) {
                    W.FXPGC0 = 0;
                    ++yields;
                    h.yield();
                } else {
                    ++W.FXPGC0;
                }
            }
            if (W.ErrStop || W.DLLTr == 1 || W.PgON == 0 || W.HLTON != Halt::None) return;
        }
    } catch (const VbFault& f) {
        if (f.number == 52 || f.number == 53 || f.number == 75 || f.number == 76) {
            w.set.TmpDr.clear();   // back to the program's own folder
            w.PendFault = f.number;
            err(QStringLiteral("TmpDr のパスが正しくないので規定値に変更"), QStringLiteral("ErMsg"),
                QStringLiteral("FXPG"));
        } else {
            fault(f.number, QStringLiteral("FXPG"));
        }
    }
}

void Interp::notAvailable(const QString& what) {
    err(what + QStringLiteral("   このコマンドはまだ使えない"), QStringLiteral("ErMsg"),
        QStringLiteral("FXPG"));
}

void Interp::unknownChar(char16_t c) {
    const unsigned hi = c >> 8, lo = c & 0xFF;
    QString t = QString(QChar(c)) + QStringLiteral(" [") +
                (hi == 0 ? QStringLiteral("00") : QString::number(hi, 16).toUpper()) +
                QStringLiteral("%1").arg(lo, 2, 16, QChar('0')).toUpper() + QStringLiteral("] (") +
                QString::number(cp932::codeOf(QChar(c)), 16).toUpper() +
                QStringLiteral(")   コードでない");
    err(t, QStringLiteral("ErMsg"), QStringLiteral("FXPG"));
}

// ---------------------------------------------------------------- output

void Interp::PrintX(int columnStep) {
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
    p.print(numPrintText(w.X()));
}

QString Interp::countsText() const {
    return numText(w.DfTmKep) + QStringLiteral("s  DLL") +
           numText(double(w.IntReg[9]) + w.TmpReg[10]) + QStringLiteral("  VB") +
           numText(double(w.FXPGC1) + w.FXPGC2);
}

void Interp::RunEnd() {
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
    w.EndPt = h.caret();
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
