#pragma once
#include <QStringView>

namespace morva {

// The numeric value of a text: its longest leading part that forms a
// decimal number (leading blanks skipped), 0 when there is none.
double leadingNumber(QStringView text);

} // namespace morva
