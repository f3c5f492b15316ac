/*
 * Works out the program's folders and guards the default temporary folder. fromEnvironment or
 * under fills an AppPaths; tmpFolder then checks the cache folder and tmpDir with
 * privateDirRefusal, and on a refusal makes a substitute and stores it with the reason in the
 * mutable fields. tmpFolderInUse reads the same state without creating a folder, so it names the
 * one the session worked in. A TmpDr that differs from the default skips these checks.
 */
#include "base/paths.h"
#include "base/filename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva {

AppPaths AppPaths::fromEnvironment() {
    AppPaths p;
    const QString app = QStringLiteral("/morva");
    p.configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + app;
    p.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + app;
    p.tmpDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + app +
               QStringLiteral("/tmp");
    // applicationDirPath needs the application object; without one the current folder stands in.
    const QString bin = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    p.shippedIni = bin + QStringLiteral("/KEP.INI");
    p.docDir = bin + QStringLiteral("/doc");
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

namespace {

QString systemReason(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The cache folder that holds tmpDir ($XDG_CACHE_HOME/morva).
QString cacheFolder(const AppPaths& p) { return QFileInfo(p.tmpDir).absolutePath(); }

// mkdtemp replaces the X's in the buffer itself and creates the folder with mode 0700, so name
// then holds the real path. The result is empty on failure.
QString makeFresh(const QString& pattern) {
    QByteArray name = QFile::encodeName(pattern);
    return ::mkdtemp(name.data()) ? QFile::decodeName(name) : QString();
}

// What tmpFolder gives when no private folder can be had: a name below a
// file, so every write into it fails and nobody can create it.
const char* const kNoFolder = "/dev/null/morva-tmp";

} // namespace

QString privateDirRefusal(const QString& dir, bool make) {
    const QByteArray path = QFile::encodeName(dir);
    // A folder that already exists is no error here; it must pass the same checks as a new one.
    if (make && ::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        const int err = errno;
        return QStringLiteral("作成できない: ") + systemReason(err);
    }
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) {
        const int err = errno;
        return QStringLiteral("ない: ") + systemReason(err);
    }
    if (S_ISLNK(st.st_mode)) return QStringLiteral("シンボリックリンク");
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("フォルダーでない");
    if (st.st_uid != ::geteuid()) return QStringLiteral("他のユーザーの所有");
    // Whatever others may have put into it stays there: no fit folder.
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("他のユーザーも書き込める");
    // Mode 0700 is done here. 0755 leaves 055 and goes on to be closed; 0775 was already refused
    // above.
    if ((st.st_mode & 077) == 0) return QString();
    // Closed through a descriptor of the folder checked above, so a link
    // put in its place meanwhile is not followed.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    struct stat now {};
    if (fd >= 0) {
        // An equal device and inode prove that the descriptor is the folder checked above, so
        // fchmod cannot change another one.
        if (::fstat(fd, &now) != 0) err = errno;
        else if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) err = EBUSY;   // replaced
        else if (::fchmod(fd, 0700) != 0) err = errno;
        ::close(fd);
    }
    if (err) return QStringLiteral("モードを 0700 にできない: ") + systemReason(err);
    return QString();
}

bool isDefaultTmp(const QString& TmpDr, const AppPaths& paths) {
    // cleanPath drops doubled and trailing slashes, so such spellings still match; it does not
    // resolve links.
    return TmpDr.isEmpty() || QDir::cleanPath(localPath(TmpDr)) == QDir::cleanPath(paths.tmpDir);
}

QString tmpFolder(const QString& TmpDr, const AppPaths& paths) {
    if (!isDefaultTmp(TmpDr, paths)) return localPath(TmpDr);
    if (paths.tmpDir.isEmpty()) return QString::fromLatin1(kNoFolder);
    // After one refusal the session stays with its substitute, even if the default folder becomes
    // fit later.
    if (!paths.freshTmp.isEmpty()) return paths.freshTmp;
    const QString cache = cacheFolder(paths);
    // Makes the parents only; privateDirRefusal creates the cache folder itself, with mode 0700.
    QDir().mkpath(QFileInfo(cache).absolutePath());
    QString refused = cache;
    QString why = privateDirRefusal(cache, true);
    if (why.isEmpty()) {
        // The cache folder has passed, so a refusal from here on concerns tmpDir alone.
        refused = paths.tmpDir;
        why = privateDirRefusal(paths.tmpDir, true);
        if (why.isEmpty()) return paths.tmpDir;
    }
    // Never in the refused folder nor below it.
    const QString shared = QDir::tempPath() + QStringLiteral("/morva-XXXXXX");
    // With only tmpDir refused, the substitute can lie in the cache folder that passed. If the
    // cache folder was refused, or this attempt fails, the system's temporary folder is tried
    // next.
    if (refused == paths.tmpDir) paths.freshTmp = makeFresh(cache + QStringLiteral("/tmp-XXXXXX"));
    if (paths.freshTmp.isEmpty()) paths.freshTmp = makeFresh(shared);
    paths.tmpRefusal = QStringLiteral("一時フォルダーを使わない  ") + refused + QStringLiteral(" (") + why +
                       QStringLiteral(")  ⇒  ") +
                       (paths.freshTmp.isEmpty() ? QStringLiteral("代わりのフォルダーも作成できない")
                                                 : paths.freshTmp + QStringLiteral(" を使う"));
    return paths.freshTmp.isEmpty() ? QString::fromLatin1(kNoFolder) : paths.freshTmp;
}

QString tmpFolderInUse(const QString& TmpDr, const AppPaths& paths) {
    if (!isDefaultTmp(TmpDr, paths)) return localPath(TmpDr);
    if (!paths.freshTmp.isEmpty()) return paths.freshTmp;
    // With make false a missing folder counts as refused, but one that others may read still gets
    // its mode set to 0700.
    if (paths.tmpDir.isEmpty() || !privateDirRefusal(cacheFolder(paths), false).isEmpty() ||
        !privateDirRefusal(paths.tmpDir, false).isEmpty())
        return QString();
    return paths.tmpDir;
}

bool ensureDir(const QString& dir, bool privateMode) {
    if (dir.isEmpty()) return false;
    // An existing folder is accepted as it is; privateMode does not change its mode.
    if (QFileInfo(dir).isDir()) return true;
    if (!privateMode) return QDir().mkpath(dir);
    if (!QDir().mkpath(QFileInfo(dir).absolutePath())) return false;
    // mkdir fails if someone else made the folder since the first test; the second isDir accepts
    // that case.
    return ::mkdir(QFile::encodeName(dir).constData(), 0700) == 0 || QFileInfo(dir).isDir();
}

} // namespace morva
