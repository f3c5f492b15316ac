// The record memory J and the display commands.
#include "lang/interp.h"

namespace morva {

void Interp::BackquoteTr() { notAvailable(QStringLiteral("`")); }
void Interp::DQuoteTr() { notAvailable(QStringLiteral("\"")); }
void Interp::JTr() { notAvailable(QString(QChar(w.PgCh))); }
void Interp::UTr() { notAvailable(QStringLiteral("U")); }

} // namespace morva
