#pragma once
// Where the workbench keeps its files on this system. Filled from the XDG
// folders by fromEnvironment(); tests give their own.
#include <QString>

namespace morva {

struct AppPaths {
    QString configDir;   // holds KEP.INI ($XDG_CONFIG_HOME/morva)
    QString dataDir;     // "the application folder" of the folder keys ($XDG_DATA_HOME/morva)
    QString tmpDir;      // default TmpDr: private, mode 0700 ($XDG_CACHE_HOME/morva/tmp)
    QString shippedIni;  // the default KEP.INI beside the program

    static AppPaths fromEnvironment();
    // All folders below one root (tests).
    static AppPaths under(const QString& root, const QString& shippedIni = QString());

    QString iniPath() const { return configDir + QStringLiteral("/KEP.INI"); }
};

// The working temporary folder: TmpDr, or the private default (made when
// it is missing).
QString tmpFolder(const QString& TmpDr, const AppPaths& paths);

// Creates a folder (and its parents) when missing; `privateMode` gives it
// mode 0700. False when it cannot be made.
bool ensureDir(const QString& dir, bool privateMode);

} // namespace morva
