#pragma once
// A pair of pseudo-terminals joined by socat (started and stopped here), the
// peer's end read and written directly, a fake modem on a pty, and a fake
// port for what a pty cannot show (line events).
#include "support/runner.h"
#include "base/cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace morva::test {

// A fresh pair for each test: bytes written before the peer opens wait for it.
class PtyPair {
public:
    PtyPair() {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) return;
        socat_.setProgram(QStringLiteral("socat"));
        // A test that crashes takes its socat with it.
        socat_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        socat_.setArguments({QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                             QStringLiteral("pty,raw,echo=0")});
        socat_.start();
        if (!socat_.waitForStarted(5000)) return;
        QByteArray err;
        const QRegularExpression re(QStringLiteral("PTY is (\\S+)"));
        for (int i = 0; i < 100 && paths_.size() < 2; ++i) {
            socat_.waitForReadyRead(100);
            err += socat_.readAllStandardError();
            paths_.clear();
            auto it = re.globalMatch(QString::fromLatin1(err));
            while (it.hasNext()) paths_ << it.next().captured(1);
        }
        if (paths_.size() < 2) return;
        // socat is ready once it says so after both paths.
        for (int i = 0; i < 50 && !err.contains("starting data transfer loop"); ++i) {
            socat_.waitForReadyRead(100);
            err += socat_.readAllStandardError();
        }
        fd_ = ::open(QFile::encodeName(paths_[1]).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios t{};
            ::tcgetattr(fd_, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~PtyPair() {
        if (fd_ >= 0) ::close(fd_);
        if (socat_.state() != QProcess::NotRunning) {
            socat_.terminate();
            if (!socat_.waitForFinished(2000)) socat_.kill();
            socat_.waitForFinished(2000);
        }
    }
    bool ok() const { return fd_ >= 0; }
    QString ours() const { return paths_.value(0); }
    QString peerPath() const { return paths_.value(1); }
    int peerFd() const { return fd_; }
    // Closes the peer's end (a fake modem takes it over).
    void releasePeer() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // What the peer receives within ms, stopping early after `quiet` ms without data.
    QByteArray read(int ms, int quiet = 300) {
        QByteArray got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        auto last = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buf[65536];
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) {
                    got.append(buf, n);
                    last = std::chrono::steady_clock::now();
                    continue;
                }
            }
            if (!got.isEmpty() && std::chrono::steady_clock::now() - last > std::chrono::milliseconds(quiet)) break;
        }
        return got;
    }
    void write(const QByteArray& b) {
        qsizetype off = 0;
        while (off < b.size()) {
            const ssize_t n = ::write(fd_, b.constData() + off, size_t(b.size() - off));
            if (n > 0) off += n;
            else QThread::msleep(1);
        }
    }

private:
    QProcess socat_;
    QStringList paths_;
    int fd_ = -1;
};

// The peer's end read on a thread while the core works (the core blocks in
// its waits).
class PeerReader {
public:
    explicit PeerReader(int fd) : fd_(fd), t_([this] { loop(); }) {}
    ~PeerReader() { stop(); }
    QByteArray stop() {
        stop_ = true;
        if (t_.joinable()) t_.join();
        std::lock_guard<std::mutex> l(m_);
        return got_;
    }
    QByteArray got() {
        std::lock_guard<std::mutex> l(m_);
        return got_;
    }

private:
    void loop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char buf[65536];
                const ssize_t n = ::read(fd_, buf, sizeof buf);
                if (n > 0) {
                    std::lock_guard<std::mutex> l(m_);
                    got_.append(buf, n);
                }
            }
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    QByteArray got_;
    std::thread t_;
};

// The fake modem (fake_modem.py) on the peer's end; its log has one line a
// received chunk: seconds since its start and the bytes in hexadecimal.
class FakeModem {
public:
    FakeModem(const QString& ptyPath, const QString& log) : log_(log) {
        p_.setProgram(QStringLiteral("python3"));
        p_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        p_.setArguments({QStringLiteral(MORVA_TESTDATA "/../comm/fake_modem.py"), ptyPath, log});
        p_.start();
        p_.waitForStarted(5000);
        // Ready once the log exists.
        for (int i = 0; i < 200 && !QFile::exists(log); ++i) QThread::msleep(10);
    }
    ~FakeModem() {
        if (p_.state() != QProcess::NotRunning) {
            p_.terminate();
            if (!p_.waitForFinished(2000)) p_.kill();
            p_.waitForFinished(2000);
        }
    }
    bool ok() const { return p_.state() == QProcess::Running; }
    struct Chunk {
        double t;
        QByteArray bytes;
    };
    std::vector<Chunk> chunks() const {
        std::vector<Chunk> out;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.trimmed().split(' ');
            if (parts.size() == 2) out.push_back({parts[0].toDouble(), QByteArray::fromHex(parts[1])});
        }
        return out;
    }
    // The bytes once `n` have arrived (or after two seconds).
    QByteArray all(qsizetype n) const {
        QByteArray b;
        for (int i = 0; i < 200 && (b = all()).size() < n; ++i) QThread::msleep(10);
        return b;
    }
    QByteArray all() const {
        QByteArray b;
        for (const Chunk& c : chunks()) b += c.bytes;
        return b;
    }

private:
    QString log_;
    QProcess p_;
};

// A port for what no pty shows: events raised by the test, lines as set.
class FakePort : public SerialPort {
public:
    Listener* listener = nullptr;
    bool opened = false, dsrOn = true, ctsOn = true;
    QByteArray written, input;
    int event = 0;
    bool pollingOn = false;
    void setListener(Listener* l) override { listener = l; }
    bool open(const SerialConfig&, QString*) override { return opened = true; }
    bool configure(const SerialConfig&, QString*) override { return true; }
    void close() override { opened = false; pollingOn = false; }
    bool isOpen() const override { return opened; }
    void setDtr(bool) override {}
    void setRts(bool) override {}
    bool dsr() const override { return dsrOn; }
    bool cts() const override { return ctsOn; }
    bool cd() const override { return true; }
    int64_t bytesWaiting() override { return input.size(); }
    QByteArray readAll() override { return std::exchange(input, QByteArray()); }
    bool write(const QByteArray& b) override { written += b; return true; }
    int64_t pendingOutput() override { return 0; }
    void discardOutput() override {}
    void discardInput() override { input.clear(); }
    bool waitWritten(int) override { return true; }
    bool waitReadable(int) override { return !input.isEmpty(); }
    int lastEvent() const override { return event; }
    void startPolling(int) override { pollingOn = true; }
    void stopPolling() override { pollingOn = false; }
    bool polling() const override { return pollingOn; }
    void raise(int n) {
        event = n;
        if (listener) listener->serialEvent(n);
    }
};

// A runner whose COM3 is the given device and whose TmpDr is its own.
struct CommRunner : Runner {
    QTemporaryDir tmp;
    explicit CommRunner(const QString& device = QString()) {
        wb->set.TmpDr = wb->setI.TmpDr = tmp.path();
        if (!device.isEmpty()) wb->set.CmDv3 = wb->setI.CmDv3 = device;
    }
    FakePort* fake() {
        auto p = std::make_unique<FakePort>();
        FakePort* raw = p.get();
        host.serial = std::move(p);
        return raw;
    }
    QString tmpFile(const QString& name) const { return QDir(tmp.path()).filePath(name); }
};

inline QByteArray sjis(const char* utf8) { return cp932::encode(QString::fromUtf8(utf8)).bytes; }

} // namespace morva::test
