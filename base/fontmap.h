#pragma once
// The font names of settings and programs (the Windows faces "ＭＳ 明朝",
// "MS Gothic", ...) as the installed Japanese faces of the same style. The
// picture box, the text boxes and printing all go through this one mapping.
#include <QFont>
#include <QString>

namespace morva {

QString mapFontFamily(const QString& name);

// The mapped face at `points` with the attribute code of the settings: the
// thousands, hundreds, tens and units digit switch bold, italic, underline
// and strike-through on when they are 1.
QFont mappedFont(const QString& name, double points, int styles);

} // namespace morva
