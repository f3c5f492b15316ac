#include "base/fontmap.h"

namespace morva {

QString mapFontFamily(const QString& name) {
    // Windows font names in settings and programs map to the installed
    // Japanese fonts of the same style.
    const bool gothic = name.contains(QStringLiteral("ゴシック")) ||
                        name.contains(QStringLiteral("Gothic"), Qt::CaseInsensitive);
    const bool mincho = name.contains(QStringLiteral("明朝")) ||
                        name.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive);
    // "ＭＳ Ｐ明朝", "MS PGothic": the proportional faces.
    const bool prop = name.contains(QStringLiteral("Ｐ")) ||
                      name.contains(QStringLiteral(" P"), Qt::CaseSensitive);
    if (gothic) return prop ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic");
    if (mincho) return prop ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho");
    return name;
}

} // namespace morva

namespace morva {

QFont mappedFont(const QString& name, double points, int styles) {
    QFont f(mapFontFamily(name));
    if (points > 0) f.setPointSizeF(points);
    f.setBold(styles / 1000 % 10 == 1);
    f.setItalic(styles / 100 % 10 == 1);
    f.setUnderline(styles / 10 % 10 == 1);
    f.setStrikeOut(styles % 10 == 1);
    return f;
}

} // namespace morva
