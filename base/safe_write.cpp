/*
 * Saves a file by filling a hidden temporary file in the target's folder and renaming it over the
 * target. The Writer constructor checks the target and opens the temporary file, write appends to
 * it, and commit syncs, closes and renames in that order. The first error goes into r_ through
 * fail, which also removes the temporary file. Later calls then do nothing, so a caller may look
 * at the result of commit alone.
 */
#include "base/safe_write.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morva::safewrite {
namespace {

QString systemText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString reason(int err, const QString& where) {
    QString what;
    switch (err) {
    case ENOSPC:
    case EDQUOT: what = QStringLiteral("ディスクの空きがない"); break;
    case EFBIG: what = QStringLiteral("ファイルの大きさの上限を超える"); break;
    case EROFS: what = QStringLiteral("読み取り専用のファイルシステム"); break;
    case ENAMETOOLONG: what = QStringLiteral("名前が長すぎる"); break;
    default: what = systemText(err); break;
    }
    return what + QStringLiteral("  ") + where;
}

QString folderReason(int err, const QString& dir) {
    // When creating a new file fails with ENOENT, it is the folder that is missing.
    if (err == ENOENT || err == ENOTDIR) return QStringLiteral("フォルダーがない  ") + dir;
    if (err == EACCES || err == EPERM) return QStringLiteral("フォルダーに書き込めない  ") + dir;
    return reason(err, dir);
}

QByteArray randomTag() {
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray t(8, '0');
    // bounded(36) gives 0 to 35, which stays short of the terminating zero of digits.
    for (char& c : t) c = digits[QRandomGenerator::global()->bounded(36)];
    return t;
}

void syncFolder(const QByteArray& dir) {
    // Makes the rename itself durable; a file system that cannot sync a
    // folder has still done the rename.
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Writer::Writer(const QString& path, int mode) {
    if (path.trimmed().isEmpty()) {
        fail(EINVAL, QStringLiteral("ファイル名がない"));
        return;
    }
    // Made absolute so that a later change of the current folder does not move the target between
    // here and commit.
    target_ = QFileInfo(path).absoluteFilePath();
    QString dir = QFileInfo(target_).absolutePath();
    struct stat st {};
    if (::lstat(QFile::encodeName(target_).constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) {
            // Writing through any link would let a planted one redirect the
            // save; a link of the user's own to a file of theirs is kept.
            char real[PATH_MAX];
            if (!::realpath(QFile::encodeName(target_).constData(), real)) {
                fail(errno, QStringLiteral("リンク先がない  ") + target_);
                return;
            }
            // This stat refills st from the file the link leads to, so the tests and permission
            // bits below are that file's and not the link's.
            if (::stat(real, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
                fail(EPERM, QStringLiteral("リンク先が自分のファイルでない  ") + target_);
                return;
            }
            target_ = QFile::decodeName(real);
            dir = QFileInfo(target_).absolutePath();
        }
        if (S_ISDIR(st.st_mode)) {
            fail(EISDIR, QStringLiteral("同じ名前のフォルダーがある  ") + target_);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            fail(EPERM, QStringLiteral("通常のファイルでない  ") + target_);
            return;
        }
        // A rename needs write permission on the folder, not on the file, so without this test a
        // read-only file would be replaced.
        if (::faccessat(AT_FDCWD, QFile::encodeName(target_).constData(), W_OK, AT_EACCESS) != 0) {
            const int e = errno;
            fail(e, e == EACCES ? QStringLiteral("書き込みの権限がない  ") + target_ : reason(e, target_));
            return;
        }
        if (mode < 0) mode = int(st.st_mode & 07777);
    } else if (errno != ENOENT) {
        fail(errno, folderReason(errno, dir));
        return;
    }

    // A hidden name beside the target, so the rename stays in one file system.
    const QByteArray base = QFile::encodeName(dir) + "/." +
                            QFile::encodeName(QFileInfo(target_).fileName().left(100)) + '-';
    // O_EXCL refuses a name that exists, even as a link. Only that case is worth another random
    // name; other errors end the loop.
    for (int tries = 0; tries < 16; ++tries) {
        temp_ = base + randomTag() + ".part";
        // With a mode to set, nobody else may open it before it is set.
        fd_ = ::open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode < 0 ? 0666 : 0600);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int e = errno;
        // The name may belong to a file this writer did not create, so it is cleared before fail,
        // whose discard would unlink it.
        temp_.clear();
        fail(e, folderReason(e, dir));
        return;
    }
    // Unlike the mode given to open, this one is not reduced by the umask.
    if (mode >= 0 && ::fchmod(fd_, mode_t(mode)) != 0) fail(errno, reason(errno, target_));
}

Writer::~Writer() { discard(); }

void Writer::fail(int err, const QString& why) {
    // The first error is the cause; later ones must not replace it.
    if (!r_.ok()) return;
    // An err of 0 would read as success, so it becomes EIO.
    r_.err = err ? err : EIO;
    r_.why = why;
    discard();
}

// Resets both members, so that fail and the destructor can each call it without closing or
// unlinking twice.
void Writer::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
}

bool Writer::write(const char* data, qint64 size) {
    while (ok() && size > 0) {
        // The system may take fewer bytes than asked, so the loop goes on from where it stopped. A
        // call asks for 1 GiB at most: 3 GiB need at least three.
        const ssize_t n = ::write(fd_, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : EIO;
            fail(e, e == ENOSPC || e == EDQUOT ? reason(e, QFileInfo(target_).absolutePath())
                                               : reason(e, target_));
            break;
        }
        data += n;
        size -= n;
    }
    return ok();
}

// Call it once: fd_ is -1 afterwards, so a further write of data or commit reports an error
// although the target was replaced.
Result Writer::commit() {
    if (!ok()) return r_;
    // A file system may report a full disk only here.
    if (::fsync(fd_) != 0) {
        fail(errno, reason(errno, target_));
        return r_;
    }
    const int fd = fd_;
    // Cleared before the close, because a failed close leads to discard, which would close the
    // number again when it may already belong to another open file.
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(errno, reason(errno, target_));
        return r_;
    }
    // Comes after the sync, so that a crash does not leave the target's name on contents that
    // never reached the disk.
    if (::rename(temp_.constData(), QFile::encodeName(target_).constData()) != 0) {
        const int e = errno;
        fail(e, QStringLiteral("置き換えられない  ") + target_ + QStringLiteral("  (") + systemText(e) +
                    QStringLiteral(")"));
        return r_;
    }
    // The temporary name no longer exists, so the destructor has nothing to unlink.
    temp_.clear();
    syncFolder(QFile::encodeName(QFileInfo(target_).absolutePath()));
    return r_;
}

Result write(const QString& path, const QByteArray& bytes, int mode) {
    Writer w(path, mode);
    // The return value can be ignored, since commit returns the stored error and does not rename
    // after one.
    w.write(bytes);
    return w.commit();
}

} // namespace morva::safewrite
