// The safe save every file write goes through: it replaces the file whole
// or not at all, keeps the file's mode, writes through a link only to a
// file of the user's own, and says why it failed.
#include "support/write_faults.h"
#include "base/safe_write.h"
#include "text/text_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>

using namespace morva;
using morva::test::fileBytes;
using morva::test::FileSizeLimit;
using morva::test::putFile;
using morva::test::TextBench;
using morva::test::WithoutRoot;

namespace {

const QByteArray kOld("old contents");
const QByteArray kNew(4000, 'n');   // more than the file-size limit below

// A fresh temporary folder per test or table row. QTemporaryDir deletes it with its contents on
// destruction, so anything set up inside, such as a mount, has to be undone first.
struct Folder {
    QTemporaryDir tmp;
    QString dir = tmp.path();
    Folder() {
        // Open to "nobody" for the cases run without root.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadOther | QFile::ExeOther);
    }
    QString path(const char* name) const { return dir + QChar('/') + QString::fromUtf8(name); }
    // Hidden and System bring in dot files and links that lead nowhere, so a leftover temporary
    // file shows up in a comparison. Entries come sorted by name, and subfolders are not entered.
    QStringList names() const {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// The permission bits without the file type, or -1 if the path can't be examined. lstat does not
// follow links, so pass the real file to learn its mode.
int modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

TEST(SafeWrite, ReplacesWholeAndKeepsOrSetsTheMode) {
    Folder f;
    const QString p = f.path("a.txt");
    putFile(p, QByteArray(10000, 'x'));
    ::chmod(QFile::encodeName(p).constData(), 0640);
    // Two bytes over 10000: an overwrite in place that forgot to truncate would leave a tail of x.
    ASSERT_TRUE(safewrite::write(p, "12").ok());
    EXPECT_EQ(fileBytes(p), QByteArray("12"));
    EXPECT_EQ(modeOf(p), 0640);

    // An explicit mode wins over the 0640 the file already has.
    ASSERT_TRUE(safewrite::write(p, "34", 0600).ok());
    EXPECT_EQ(modeOf(p), 0600);

    // The umask can be read only by setting it, so it is set and put straight back. With a mask of
    // 022 the new file below must get 0666 & ~022 = 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = f.path("new.txt");
    ASSERT_TRUE(safewrite::write(fresh, QByteArray()).ok());   // an empty file is a file
    EXPECT_TRUE(QFileInfo(fresh).isFile());
    EXPECT_EQ(modeOf(fresh), int(0666 & ~mask));
    EXPECT_EQ(f.names(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("new.txt")}));
}

// Each row starts from its own folder where "t" holds kOld, applies its setup, then tries a save
// that must fail. The error number, the message, the contents of "t" and the folder listing are
// compared afterwards, so a row whose target is another path still proves that "t" was left alone.
TEST(SafeWrite, AFailureKeepsTheOldFileAndSaysWhy) {
    struct Case {
        const char* what;
        const char* target;                            // in the folder
        std::function<void(const Folder&)> setup;      // after "target" holds kOld
        std::function<safewrite::Result(const QString&)> save;
        int err;
        const char* why;                               // start of the reason
        const char* about;                             // the path named after it
    };
    auto plain = [](const QString& p) { return safewrite::write(p, kNew); };
    // Permission bits do not stop root, so the write runs while the guard lives. The result is
    // built before the guard goes, and the checks afterwards run with the original rights.
    auto asUser = [](const QString& p) {
        WithoutRoot user;
        return safewrite::write(p, kNew);
    };
    const std::vector<Case> cases = {
        {"full disk", "t", {}, [](const QString& p) {
             // The limit covers just this save: 4000 bytes against 1024. It ends with the lambda,
             // before the test reads files again.
             FileSizeLimit full(1024);
             return safewrite::write(p, kNew);
         }, EFBIG, "ファイルの大きさの上限を超える  ", "t"},
        {"full disk, written in pieces", "t", {}, [](const QString& p) {
             FileSizeLimit full(1024);
             safewrite::Writer w(p);
             // The results are ignored here, so commit has to report the failure by itself. The
             // total passes 1024 with the third piece (1500 bytes), and the later pieces must not
             // hide that.
             for (int i = 0; i < 8; ++i) w.write(QByteArray(500, 'p'));
             return w.commit();
         }, EFBIG, "ファイルの大きさの上限を超える  ", "t"},
        {"missing folder", "none/t", {}, plain, ENOENT, "フォルダーがない  ", "none"},
        {"below a file", "t/u", {}, plain, ENOTDIR, "フォルダーがない  ", "t"},
        {"read-only folder", "ro/t", [](const Folder& f) {
             QDir(f.dir).mkdir(QStringLiteral("ro"));
             ::chmod(QFile::encodeName(f.path("ro")).constData(), 0555);
         }, asUser, EACCES, "フォルダーに書き込めない  ", "ro"},
        {"read-only file", "t", [](const Folder& f) {
             ::chmod(QFile::encodeName(f.path("t")).constData(), 0444);
             ::chmod(QFile::encodeName(f.dir).constData(), 0777);   // the folder would let it be replaced
         }, asUser, EACCES, "書き込みの権限がない  ", "t"},
        {"a folder of that name", "d", [](const Folder& f) { QDir(f.dir).mkdir(QStringLiteral("d")); },
         plain, EISDIR, "同じ名前のフォルダーがある  ", "d"},
        {"link to nowhere", "l", [](const Folder& f) { QFile::link(f.path("nowhere"), f.path("l")); },
         plain, ENOENT, "リンク先がない  ", "l"},
        {"link to a device", "l", [](const Folder& f) { QFile::link(QStringLiteral("/dev/null"), f.path("l")); },
         plain, EPERM, "リンク先が自分のファイルでない  ", "l"},
        {"a device", "/dev/null", {}, plain, EPERM, "通常のファイルでない  ", "/dev/null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        putFile(f.path("t"), kOld);
        // Rows given {} hold an empty std::function, and calling one would throw.
        if (c.setup) c.setup(f);
        // Taken after the setup, so the folders and links it made count as already there.
        const QStringList before = f.names();
        const QString target = QString::fromUtf8(c.target).startsWith(QChar('/')) ? QString::fromUtf8(c.target)
                                                                                  : f.path(c.target);
        const safewrite::Result r = c.save(target);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.err, c.err) << std::strerror(r.err);
        const QString about = QString::fromUtf8(c.about).startsWith(QChar('/')) ? QString::fromUtf8(c.about)
                                                                               : f.path(c.about);
        // The reason ends in two spaces and the path follows. That path can differ from the
        // target: saving to "none/t" names the folder "none".
        EXPECT_EQ(r.why.toStdString(), c.why + about.toStdString());
        ::chmod(QFile::encodeName(f.path("t")).constData(), 0644);
        EXPECT_EQ(fileBytes(f.path("t")), kOld);
        EXPECT_EQ(f.names(), before);   // nothing left behind, nothing made
    }
    // A name of blanks counts as no name, and the message then carries no path.
    const safewrite::Result empty = safewrite::write(QStringLiteral("  "), kNew);
    EXPECT_EQ(empty.err, EINVAL);
    EXPECT_EQ(empty.why.toStdString(), "ファイル名がない");
}

TEST(SafeWrite, AnUncommittedWriterLeavesTheOldFile) {
    Folder f;
    const QString p = f.path("t");
    putFile(p, kOld);
    {
        safewrite::Writer w(p);
        // The write itself succeeds, so what is tested is the missing commit and not an error.
        EXPECT_TRUE(w.write(kNew));
    }
    EXPECT_EQ(fileBytes(p), kOld);
    EXPECT_EQ(f.names(), QStringList{QStringLiteral("t")});
}

TEST(SafeWrite, AUsersLinkToTheirOwnFileStaysALink) {
    Folder f;
    QDir(f.dir).mkdir(QStringLiteral("real"));
    const QString real = f.path("real/t"), link = f.path("l");
    putFile(real, kOld);
    ::chmod(QFile::encodeName(real).constData(), 0600);
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(safewrite::write(link, "new").ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(real), QByteArray("new"));
    // The mode comes from the file behind the link, not from the link itself.
    EXPECT_EQ(modeOf(real), 0600);
    EXPECT_EQ(QDir(f.path("real")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t")});

    // Giving a file to another user needs root, so other users skip this part.
    if (::geteuid() == 0) {
        // Root's link to somebody else's file is not followed either.
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
        const safewrite::Result r = safewrite::write(link, "x");
        EXPECT_EQ(r.err, EPERM);
        EXPECT_EQ(fileBytes(real), QByteArray("new"));
    }
}

TEST(SafeWrite, AFullFileSystemKeepsTheOldFile) {
    // A real full disk needs a small file system of its own: root only.
    Folder f;
    const QString mnt = f.path("small");
    QDir(f.dir).mkdir(QStringLiteral("small"));
    if (::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Declared after the mount succeeded, so a skipped test unmounts nothing. It is destroyed
    // before the Folder, which can then remove the empty mount point.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount(at.constData()); }
    } unmount{QFile::encodeName(mnt)};
    const QString old = mnt + QStringLiteral("/old.txt");
    // Written before the filling, while there is still room.
    putFile(old, kOld);
    {
        // The inner scope closes this file, since an open one would keep the file system busy at
        // the unmount.
        QFile fill(mnt + QStringLiteral("/fill"));
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        // Unbuffered writes report what really reached the file system, so the loop stops at the
        // first short or failed one. 64k holds at most 16 blocks of 4096.
        while (fill.write(block) == block.size()) {}
    }
    const safewrite::Result r = safewrite::write(old, kNew);
    EXPECT_EQ(r.err, ENOSPC);
    // A lack of space names the folder, not the file.
    EXPECT_EQ(r.why.toStdString(), "ディスクの空きがない  " + mnt.toStdString());
    EXPECT_EQ(fileBytes(old), kOld);
    EXPECT_EQ(QDir(mnt).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("fill"), QStringLiteral("old.txt")}));

    // The text save over it: reported, the old text stays.
    TextBench b;
    // The new text needs room too, so the save fails on the still full file system.
    b.host.edit(QString(4000, QChar('a')));
    EXPECT_FALSE(b.ops.TxtFSv(old));
    EXPECT_TRUE(b.failed());
    EXPECT_TRUE(b.printed.contains(QStringLiteral("ErrNmbr = 61"))) << b.printed.join('\n').toStdString();
    EXPECT_EQ(fileBytes(old), kOld);
}
