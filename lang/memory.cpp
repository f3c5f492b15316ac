// The N, M and X memories.
#include "lang/interp.h"

namespace morva {

void Interp::MmryTr() { notAvailable(QString(QChar(w.PgCh))); }

void Interp::MemoryClear() {
    w.NMmry.fill(0);
    w.MMmry.fill(0);
    w.XMmry.fill(0);
    w.XMmryExt.fill(0);
}

void Interp::PrgrmINI() {
    RunReset();
    MemoryClear();
}

} // namespace morva
