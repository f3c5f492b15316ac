/*
 * Loads the Japanese texts of Qt's base library from Qt's own translations directory and installs
 * them for the application.
 */
#include "app/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace morva {

QTranslator* installQtJapanese(QCoreApplication& app, QString* why) {
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* t = new QTranslator(&app);
    if (!t->load(QStringLiteral("qtbase_ja"), dir) || !QCoreApplication::installTranslator(t)) {
        // Otherwise a failed translator would stay with app until exit.
        delete t;
        if (why) *why = QDir(dir).filePath(QStringLiteral("qtbase_ja.qm"));
        return nullptr;
    }
    return t;
}

} // namespace morva
