#pragma once
// The font names of settings and programs (the Windows faces "ＭＳ 明朝",
// "MS Gothic", ...) as the installed Japanese faces of the same style. The
// picture box, the text boxes and printing all go through this one mapping.
#include <QString>

namespace morva {

QString mapFontFamily(const QString& name);

} // namespace morva
