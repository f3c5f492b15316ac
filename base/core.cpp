/*
 * Stores label texts, error details and operation flags in the shared Workbench before telling the
 * Host or the error report, so whoever is told finds the new state in place. The two begin
 * functions claim BusySw for one user operation, and endUserOp releases it. After a true result
 * the caller must reach endUserOp, because a begin call returns false while BusySw is set.
 */
#include "base/core.h"
#include "base/workbench.h"

#include <chrono>

namespace morva {

const char* labelName(LabelId id) {
    // id is the index, so this order must match LabelId, and id must lie below LabelCount.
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


void Core::setLbl(LabelId id, const QString& text) {
    w.lbl[id] = text;
    h.labelChanged(id);
}

void Core::setLblColor(LabelId id, uint32_t bgr) {
    w.lblColor[id] = bgr;
    h.labelChanged(id);
}

void Core::err(const QString& text, const QString& kind, const QString& proc) {
    w.ErrText = text;
    w.ErrKind = kind;
    w.ErrProc = proc;
    ErrRpt();
}

void Core::fault(int number, const QString& proc) {
    w.PendFault = number;
    // An earlier message must not stand beside the new number in PendFault.
    w.ErrText.clear();
    w.ErrKind = QStringLiteral("OnEr");
    w.ErrProc = proc;
    ErrRpt();
}

int64_t Core::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool refuseWhileRunning(Core& in, bool allowHalt) {
    const Workbench& w = in.w;
    if (w.PgON <= 0) return false;
    // Just the two code halts pass; a key halt such as FrmKey is refused even with allowHalt.
    if (allowHalt && (w.HLTON == Halt::VBCode || w.HLTON == Halt::DllCode)) return false;
    in.setLbl(Lbl2, kEndRunFirst);
    in.setLbl(Lbl4, kEndRunFirst);
    return true;
}

bool beginUserOp(Core& in) {
    Workbench& w = in.w;
    if (w.BusySw) return false;
    // Reads ErrStop, so it has to come before the reset to 0 below.
    if (w.PgON <= 0 && w.ErrStop == 10000) in.PctrBClr();
    // An operation allowed at a halt point leaves the halted run resumable.
    if (!(w.PgON == 1 && w.HLTON != Halt::None)) w.PgON = 0;
    w.ErrStop = 0;
    w.BusySw = true;
    w.EscKey = 0;
    in.setLblColor(Lbl2, w.set.LblClr);
    return true;
}

bool beginHaltOp(Core& in) {
    Workbench& w = in.w;
    // Comes before the BusySw test, so the message appears even while another operation is busy.
    if (refuseWhileRunning(in, true)) return false;
    if (w.BusySw) return false;
    if (w.PgON <= 0 && w.ErrStop == 10000) in.PctrBClr();
    // A positive PgON survives, which keeps the halted run; -1 becomes 0.
    w.PgON = w.PgON > 0 ? w.PgON : 0;
    w.ErrStop = 0;
    w.BusySw = true;
    w.EscKey = 0;
    in.setLblColor(Lbl2, w.set.LblClr);
    return true;
}

void endUserOp(Core& in) { in.w.BusySw = false; }

QString binaryFolder(const Workbench& w) {
    if (!w.tx.BnryDr.isEmpty()) return w.tx.BnryDr;
    return w.set.DtFDr.isEmpty() ? w.paths.dataDir : w.set.DtFDr;
}

QString tempFolder(const Workbench& w) { return tmpFolder(w.set.TmpDr, w.paths); }

} // namespace morva
