// Arithmetic operators and parentheses.
#include "lang/interp.h"

namespace morva {

void Interp::ArithTr() { notAvailable(QString(QChar(w.PgCh))); }
void Interp::PrnTr() { notAvailable(QString(QChar(w.PgCh))); }

} // namespace morva
