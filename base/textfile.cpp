/*
 * Turns whole files into text and back, with the conversion between CP932 and QString done here
 * and the disk work of saving left to safewrite. A failed open is explained by looking at the path
 * afterwards, a failed save by its errno value, and both end in the same family of fault numbers.
 * read() and write() pass the name through localPath() first, whereas writeBytes() uses its path
 * as given.
 */
#include "base/textfile.h"
#include "base/cp932.h"
#include "base/filename.h"
#include "base/safe_write.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace morva::textfile {

// Looks at the path after the open has failed, the folder before the file. A missing folder gives
// 76 even though the file is missing too; a missing file in an existing folder gives 53 for
// reading but 75 for writing.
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
    // The length on disk, which differs from the text's length as soon as a two-byte character
    // occurs.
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

int writeFault(int err) {
    switch (err) {
    case 0: return 0;
    case EINVAL:
    case ENAMETOOLONG: return 52;
    case ENOENT:
    case ENOTDIR: return 76;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    case EBUSY: return 75;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 61;
    default: return 57;
    }
}

QString notFoundText(const QString& why) {
    const QString t = QStringLiteral("ファイルが見つからない");
    return why.isEmpty() ? t : t + QStringLiteral("  (") + why + QChar(')');
}

namespace {

// Qt's permission flags have other bit values than a POSIX mode, so each is translated: ReadOwner
// with WriteOwner gives 0600.
int modeOf(QFileDevice::Permissions p) {
    int m = 0;
    if (p & QFileDevice::ReadOwner) m |= 0400;
    if (p & QFileDevice::WriteOwner) m |= 0200;
    if (p & QFileDevice::ExeOwner) m |= 0100;
    if (p & QFileDevice::ReadGroup) m |= 040;
    if (p & QFileDevice::WriteGroup) m |= 020;
    if (p & QFileDevice::ExeGroup) m |= 010;
    if (p & QFileDevice::ReadOther) m |= 04;
    if (p & QFileDevice::WriteOther) m |= 02;
    if (p & QFileDevice::ExeOther) m |= 01;
    return m;
}

} // namespace

WriteResult write(const QString& name, const QString& text, QFileDevice::Permissions perms) {
    WriteResult r;
    const cp932::Encoded e = cp932::encodeExact(text);
    // The encoding is checked before the target is touched. Here fault stays 0, so badIndex is the
    // only sign that nothing was written.
    if (!e.ok) {
        r.badIndex = e.badIndex;
        return r;
    }
    // Empty permissions become -1, meaning that no mode is asked for.
    const safewrite::Result s = safewrite::write(localPath(name), e.bytes, perms ? modeOf(perms) : -1);
    r.fault = writeFault(s.err);
    r.why = s.why;
    return r;
}

int writeBytes(const QString& path, const QByteArray& bytes, QString* why) {
    const safewrite::Result r = safewrite::write(path, bytes);
    if (why) *why = r.why;
    return writeFault(r.err);
}

} // namespace morva::textfile
