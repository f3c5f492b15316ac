/*
 * Binds the SbDl function of a shared library at run time and keeps it for later calls. A caller
 * passes a path, such as the one from defaultPath(), to entry(), which reuses the open handle for
 * that path or closes it and opens another. A pointer obtained earlier is therefore invalid once
 * entry() closes its library or the object is destroyed.
 */
#include "engine_bridge/kep_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace morva {

KepLibrary::~KepLibrary() {
    if (handle_) dlclose(handle_);
}

QString KepLibrary::defaultPath() {
    const QByteArray env = qgetenv("MORVA_KEP");
    if (!env.isEmpty()) return QFileInfo(QString::fromLocal8Bit(env)).absoluteFilePath();
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QDir::currentPath();
    return QDir(dir).absoluteFilePath(QStringLiteral("libkep.so"));
}

SbDlFn KepLibrary::entry(const QString& path, QString* error) {
    // After a failed switch path_ still names the previous library, so fn_ is tested too; a failed
    // load is tried again on the next call.
    if (fn_ && path == path_) return fn_;
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
        fn_ = nullptr;
    }
    const QFileInfo fi(path);
    if (!fi.isAbsolute() || !fi.exists()) {
        if (error) *error = QStringLiteral("libkep.so がない  ") + path;
        return nullptr;
    }
    // A path with a slash is never looked up in the search path.
    handle_ = dlopen(QFile::encodeName(fi.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        if (error) *error = QStringLiteral("libkep.so を読めない  ") + QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    fn_ = reinterpret_cast<SbDlFn>(dlsym(handle_, "SbDl"));
    if (!fn_) {
        if (error) *error = QStringLiteral("SbDl がない  ") + path;
        dlclose(handle_);
        handle_ = nullptr;
        return nullptr;
    }
    path_ = path;
    return fn_;
}

} // namespace morva
