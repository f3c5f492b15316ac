#pragma once
#include <QString>

namespace morva {

// The engine's own version, asked of the library the way a program asks it
// ("@D" in an engine run), in a throwaway workbench so nothing of the
// user's state moves: "1.4022 [4242]", or why it is not known.
QString engineVersionText(const QString& kepPath);

} // namespace morva
