// The graph commands "g".
#include "lang/interp.h"

namespace morva {

void Interp::GrfTr() { notAvailable(QStringLiteral("g")); }

} // namespace morva
