#pragma once
// Replacing a file so that it is never left half written. The bytes go to a
// new file beside the target; every write, the sync to disk and the close
// are checked, and only then is the new file renamed over the target. On any
// failure the target stays as it was and the new file is removed. (QSaveFile
// cannot be trusted for this: Qt 6.4 reports a commit as done when the last
// flush of its buffer failed.)
//
// The target keeps its permission bits (a new file gets 0666 less the
// umask) unless a mode is given. A target that is a symbolic link is
// written only when the link leads to a regular file of this user; the file
// it leads to is replaced and the link stays. Other targets that are not
// regular files, and files without write permission, are refused.
#include <QByteArray>
#include <QString>

namespace morva::safewrite {

struct Result {
    int err = 0;   // 0, or the errno value of the step that failed
    QString why;   // what failed, for the user, with the file or folder it concerns
    bool ok() const { return err == 0; }
};

// For writing in pieces. Nothing reaches the target before commit().
class Writer {
public:
    // mode: permission bits of the new file; -1 keeps the target's.
    explicit Writer(const QString& path, int mode = -1);
    ~Writer();   // without a commit the new file is removed
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool ok() const { return r_.ok(); }
    const Result& result() const { return r_; }
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Syncs, closes and renames; the outcome of the whole save.
    Result commit();

private:
    void fail(int err, const QString& why);
    void discard();

    QString target_;   // the file replaced: the path, or the file its link leads to
    QByteArray temp_;
    int fd_ = -1;
    Result r_;
};

// The whole save in one call.
Result write(const QString& path, const QByteArray& bytes, int mode = -1);

} // namespace morva::safewrite
