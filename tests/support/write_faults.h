#pragma once
// Faults of the file system that tests can cause without root: a file-size
// limit makes writes fail as on a full disk, and a folder without write
// permission refuses even when the tests run as root.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace morva::test {

// While it lives, no file of this process grows beyond `bytes`: a write
// past it fails with EFBIG (SIGXFSZ is ignored), as writes on a full disk
// fail. An ignored signal stays ignored across exec, so childSetup() gives
// the same to a started program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // For QProcess::setChildProcessModifier: runs in the child before exec.
    static void childSetup(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r;
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }

private:
    rlimit old_{};
    void (*oldSignal_)(int) = SIG_DFL;
};

// Root may write into any folder: while this lives, a process run by root
// acts as the user "nobody", so permissions apply. The folders it must
// reach have to be open to others.
class WithoutRoot {
public:
    WithoutRoot() {
        if (geteuid() != 0) return;
        active_ = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~WithoutRoot() {
        if (!active_) return;
        [[maybe_unused]] const int a = seteuid(0);
        [[maybe_unused]] const int b = setegid(0);
    }
    WithoutRoot(const WithoutRoot&) = delete;
    WithoutRoot& operator=(const WithoutRoot&) = delete;

private:
    bool active_ = false;
};

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void putFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

} // namespace morva::test
