#include "base/paths.h"
#include "base/filename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace morva {

AppPaths AppPaths::fromEnvironment() {
    AppPaths p;
    const QString app = QStringLiteral("/morva");
    p.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + app;
    p.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + app;
    p.tmpDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + app +
               QStringLiteral("/tmp");
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    p.shippedIni = bin + QStringLiteral("/KEP.INI");
    return p;
}

AppPaths AppPaths::under(const QString& root, const QString& shippedIni) {
    AppPaths p;
    p.configDir = root + QStringLiteral("/config/morva");
    p.dataDir = root + QStringLiteral("/data/morva");
    p.tmpDir = root + QStringLiteral("/cache/morva/tmp");
    p.shippedIni = shippedIni;
    return p;
}

QString tmpFolder(const QString& TmpDr, const AppPaths& paths) {
    if (!TmpDr.isEmpty() && TmpDr != paths.tmpDir) return localPath(TmpDr);
    ensureDir(paths.tmpDir, true);
    return paths.tmpDir;
}

bool ensureDir(const QString& dir, bool privateMode) {
    if (dir.isEmpty()) return false;
    QDir d(dir);
    if (!d.exists() && !QDir().mkpath(dir)) return false;
    if (privateMode)
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

} // namespace morva
