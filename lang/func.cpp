// Mathematical functions.
#include "lang/interp.h"

namespace morva {

bool Interp::FuncTr() {
    notAvailable(QString(QChar(w.PgCh)));
    return true;
}

void Interp::HypTr() { notAvailable(QStringLiteral("h") + QChar(at(w.PgPt))); }

} // namespace morva
