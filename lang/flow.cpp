// Labels, jumps, loops, conditional skips, calls and returns.
#include "lang/interp.h"

namespace morva {

void Interp::LblScan() { w.LblTrSw = 1; }
void Interp::JumpTr() { notAvailable(QString(QChar(w.PgCh))); }
void Interp::LoopTr() { notAvailable(QString(QChar(w.PgCh))); }
void Interp::SkipTr() { notAvailable(QString(QChar(w.PgCh))); }

void Interp::ReturnTr() {
    if (w.CallN < 1) {
        err(QStringLiteral("Return先がない"), QStringLiteral("ErMsg"), QStringLiteral("FXPG"));
        return;
    }
    w.PgPt = w.CallPt[size_t(w.CallN)];
    --w.CallN;
}

} // namespace morva
