#include "base/textfile.h"
#include "base/cp932.h"
#include "base/filename.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace morva::textfile {

int openFault(const QString& path, bool forWriting) {
    if (path.trimmed().isEmpty()) return 52;
    const QFileInfo fi(path);
    const QFileInfo dir(fi.absolutePath());
    if (!dir.exists() || !dir.isDir()) return 76;
    if (fi.isDir()) return 75;
    if (!forWriting && !fi.exists()) return 53;
    return 75;
}

ReadResult read(const QString& name) {
    ReadResult r;
    const QString path = localPath(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        r.fault = openFault(path, false);
        r.why = f.errorString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.fault = QFileInfo(path).isDir() ? 75 : 57;
        r.why = f.errorString();
        return r;
    }
    r.bytes = bytes.size();
    const cp932::Decoded d = cp932::decode(bytes);
    if (!d.ok) {
        // A text is taken as it stands or not at all: a replacement
        // character would be saved back in place of the user's bytes.
        r.fault = 62;
        r.why = QStringLiteral("byte offset ") + QString::number(d.badOffset);
        return r;
    }
    r.text = d.text;
    return r;
}

WriteResult write(const QString& name, const QString& text, QFileDevice::Permissions perms) {
    WriteResult r;
    const cp932::Encoded e = cp932::encodeExact(text);
    if (!e.ok) {
        r.badIndex = e.badIndex;
        return r;
    }
    const QString path = localPath(name);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        r.fault = openFault(path, true);
        r.why = f.errorString();
        return r;
    }
    if (perms) f.setPermissions(perms);
    if (f.write(e.bytes) != e.bytes.size()) {
        r.fault = f.error() == QFileDevice::ResourceError ? 61 : 57;
        r.why = f.errorString();
        f.cancelWriting();
        return r;
    }
    if (!f.commit()) {
        r.fault = f.error() == QFileDevice::ResourceError ? 61 : 75;
        r.why = f.errorString();
        return r;
    }
    if (perms) QFile::setPermissions(path, perms);
    return r;
}

int writeBytes(const QString& path, const QByteArray& bytes, QString* why) {
    auto fail = [&](int n, const QFileDevice& f) {
        if (why) *why = f.errorString();
        return n;
    };
    if (path.trimmed().isEmpty()) return 52;
    const QFileInfo fi(path);
    const QFileDevice::Permissions keep = fi.exists() ? fi.permissions() : QFileDevice::Permissions();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return fail(openFault(path, true), f);
    if (f.write(bytes) != bytes.size()) {
        const int n = f.error() == QFileDevice::ResourceError ? 61 : 57;
        f.cancelWriting();
        return fail(n, f);
    }
    if (!f.commit()) return fail(f.error() == QFileDevice::ResourceError ? 61 : 75, f);
    if (keep) QFile::setPermissions(path, keep);
    return 0;
}

} // namespace morva::textfile
