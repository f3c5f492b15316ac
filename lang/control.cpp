// The control commands "%".
#include "lang/interp.h"

namespace morva {

void Interp::CntrlTr() { notAvailable(QStringLiteral("%")); }

} // namespace morva
