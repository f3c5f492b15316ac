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
    QString docDir;      // the manual beside the program

    // When tmpDir cannot be trusted (a link, another user's folder), this
    // session works in a fresh private folder instead; the refusal waits
    // here until the temporary-folder test reports it.
    mutable QString freshTmp;
    mutable QString tmpRefusal;

    static AppPaths fromEnvironment();
    // All folders below one root (tests).
    static AppPaths under(const QString& root, const QString& shippedIni = QString());

    QString iniPath() const { return configDir + QStringLiteral("/KEP.INI"); }
};

// Whether TmpDr names the private default folder (empty names it too).
bool isDefaultTmp(const QString& TmpDr, const AppPaths& paths);

// The working temporary folder: TmpDr as the user set it, or the private
// default, made and checked on each use (see privateDirRefusal) and replaced
// by a fresh private folder when refused. When none can be had, a name that
// no write can open.
QString tmpFolder(const QString& TmpDr, const AppPaths& paths);

// The folder whose temporary files shut-down deletes: as tmpFolder, but
// nothing is made; empty when the private default is missing or refused.
QString tmpFolderInUse(const QString& TmpDr, const AppPaths& paths);

// Makes `dir` (when `make`, mode 0700) and checks it without following a
// link: it must be a folder of this user that no one else can write into;
// one that others may only read is closed to them. Empty when it is fit,
// otherwise the reason.
QString privateDirRefusal(const QString& dir, bool make);

// Creates a folder (and its parents) when missing; `privateMode` makes the
// last one with mode 0700. False when it cannot be made.
bool ensureDir(const QString& dir, bool privateMode);

} // namespace morva
