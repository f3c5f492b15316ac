// Two batch instances joined by a socat pair exchange files and texts; the
// receiver waits at its halt for the reception.
#include "batch_support.h"
#include "../comm/comm_support.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <iostream>
#include <random>

namespace morva::test {
namespace {

// The shipped KEP.INI with the serial device, the temporary folder and CmCnt of a side.
QString sideIni(const QString& dir, const QString& device, const QString& tmp, const QString& cmCnt) {
    QFile f(QFileInfo(QStringLiteral(MORVA_BIN)).dir().filePath(QStringLiteral("KEP.INI")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString t = cp932::decode(f.readAll()).text;
    // Rewrites a whole "key=value" line, since (?m) lets ^ and $ match at each line. A key missing
    // from the file is not added, so the shipped file must already hold all three.
    auto set = [&](const char* key, const QString& v) {
        t.replace(QRegularExpression(QStringLiteral("(?m)^") + QLatin1String(key) + QStringLiteral("=.*$")),
                  QLatin1String(key) + QChar('=') + v);
    };
    set("CmDv3", device);
    set("TmpDr", tmp);
    set("CmCnt", cmCnt);
    // Named after the temporary folder, rtmp.ini or stmp.ini, so the two sides of one pair do not
    // overwrite each other's settings.
    const QString path = QDir(dir).filePath(QFileInfo(tmp).fileName() + QStringLiteral(".ini"));
    QFile o(path);
    EXPECT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(cp932::encode(t).bytes);
    return path;
}

// The file is closed, and so flushed, when f goes out of scope on return; a process started
// afterwards reads the full contents.
QString writeFile(const QString& path, const QByteArray& b) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
    return path;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A receiver started in the background; its outputs when it ends.
struct Receiver {
    QProcess p;
    QString data, mem;
    Receiver(const QString& dir, const QString& ini, const char* program) {
        const QString prog = writeFile(QDir(dir).filePath(QStringLiteral("recv.txt")), QByteArray(program));
        data = QDir(dir).filePath(QStringLiteral("data.out"));
        mem = QDir(dir).filePath(QStringLiteral("mem.out"));
        p.setProgram(QStringLiteral(MORVA_BIN));
        // The receiver ends itself after 30 s if nothing arrives, well within the 60 s that
        // finish() waits.
        p.setArguments({QStringLiteral("--batch"), QStringLiteral("--ini"), ini, QStringLiteral("--timeout"),
                        QStringLiteral("30"), QStringLiteral("--data"), data, QStringLiteral("--mem"), mem, prog});
        p.start();
        EXPECT_TRUE(p.waitForStarted(5000));
        QThread::msleep(700);   // its port is open and polled
    }
    // Call this before looking at the exit code, data, mem or the receive folder, which are
    // settled only once the process has ended. The returned text, standard error first, serves as
    // the failure message.
    std::string finish() {
        EXPECT_TRUE(p.waitForFinished(60000));
        return p.readAllStandardError().toStdString() + p.readAllStandardOutput().toStdString();
    }
};

// Both ends of one line, with a folder for each side. A test that expects a reception starts its
// Receiver from receiverIni() before it calls send(), which returns the sender's exit status and
// output.
struct Pair {
    PtyPair pty;
    QTemporaryDir dir;
    QString rtmp, stmp;
    Pair() {
        // Nested, so that a received name such as ../../x would land in a/x, still inside the
        // temporary folder where a test can look for it.
        QDir(dir.path()).mkpath(QStringLiteral("a/b/rtmp"));
        QDir(dir.path()).mkpath(QStringLiteral("stmp"));
        rtmp = QDir(dir.path()).filePath(QStringLiteral("a/b/rtmp"));
        stmp = QDir(dir.path()).filePath(QStringLiteral("stmp"));
    }
    QString receiverIni(const char* cmCnt) {
        return sideIni(dir.path(), pty.ours(), rtmp, QString::fromLatin1(cmCnt));
    }
    // The sender on the other end: the peer's path, its own folder.
    Result send(const char* cmCnt, const char* program, const QString& dialog = QString()) {
        const QString peer = pty.peerPath();
        // The path is taken first, then the test's hold on the peer end is given up, as the sender
        // opens that path as its own device.
        pty.releasePeer();
        const QString ini = sideIni(dir.path(), peer, stmp, QString::fromLatin1(cmCnt));
        const QString prog = writeFile(QDir(dir.path()).filePath(QStringLiteral("send.txt")), QByteArray(program));
        QStringList args{QStringLiteral("--batch"), QStringLiteral("--ini"), ini};
        if (!dialog.isEmpty()) args << QStringLiteral("--dialog") << dialog;
        return runMorva(args << prog);
    }
};

// The first field chooses where a received text goes: d is the data text and J5 a memory, as the
// targets test checks.
constexpr const char* kFast = "d,20,0,0,T,BF,1000,N,E";

TEST(SerialBatch, FilesArriveByteIdentical) {
    // A fixed seed gives the same bytes on each run. They are drawn from the whole byte range, so
    // a file can hold 0x1A, the byte that closes a transfer on the line.
    std::mt19937 rng(16);
    for (const int n : {1, 1025, 1048576}) {
        SCOPED_TRACE(n);
        Pair s;
        if (!s.pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b) c = char(rng());
        const QString file = writeFile(QDir(s.dir.path()).filePath(QStringLiteral("f%1.bin").arg(n)), b);
        Receiver r(s.dir.path(), s.receiverIni(kFast), "%CR 30%CRT , %CE ");
        QElapsedTimer t;
        t.start();
        const Result sent = s.send(kFast, "%MRD %CBS %CE ", file);
        const qint64 ms = t.elapsed();
        EXPECT_EQ(sent.exit, 0) << sent.err;
        const std::string rec = r.finish();
        EXPECT_EQ(r.p.exitCode(), 0) << rec;
        // Compared as a bool so that a mismatch prints the receiver's messages instead of up to a
        // megabyte of bytes.
        EXPECT_TRUE(readFile(QDir(s.rtmp).filePath(QFileInfo(file).fileName())) == b) << rec;
        if (n == 1048576)
            std::cout << "[ info ] 1 MiB file (" << 2 * n + 30 << " transfer bytes) sent in " << ms << " ms over a pty\n";
    }
}

TEST(SerialBatch, TextFileArrivesIdentical) {
    Pair s;
    if (!s.pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
    const QByteArray text = sjis("一行目 テキスト\r\n二行目 ｶﾅ ①②\r\n") + QByteArray(3000, 'x') + "\r\n";
    const QString file = writeFile(QDir(s.dir.path()).filePath(QStringLiteral("memo.txt")), text);
    Receiver r(s.dir.path(), s.receiverIni(kFast), "%CR 30%CRT , %CE ");
    // TF in the fifth field goes with sending the file given as the dialog's answer; with T, as in
    // the next test, %CTS sends the program text.
    const Result sent = s.send("d,20,0,0,TF,BF,1000,N,E", "%MRD %CTS %CE ", file);
    EXPECT_EQ(sent.exit, 0) << sent.err;
    const std::string rec = r.finish();
    EXPECT_EQ(readFile(QDir(s.rtmp).filePath(QStringLiteral("memo.txt"))), text) << rec;
}

TEST(SerialBatch, TextTargetsShowInTheReceiversOutputs) {
    for (const char* target : {"J5", "d"}) {
        SCOPED_TRACE(target);
        Pair s;
        if (!s.pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
        const QByteArray cnt = QByteArray(target) + ",20,0,0,T,BF,1000,N,E";
        Receiver r(s.dir.path(), s.receiverIni(cnt.constData()), "%CR 30%CRT , %CE ");
        // The program text is what a text send sends.
        const Result sent = s.send(kFast, "%MRD %CTS %CE ;sent text");
        EXPECT_EQ(sent.exit, 0) << sent.err;
        const std::string rec = r.finish();
        if (std::string(target) == "J5")
            EXPECT_NE(readFile(r.mem).indexOf("J5=%MRD %CTS %CE ;sent text"), -1) << readFile(r.mem).constData() << rec;
        else
            EXPECT_EQ(readFile(r.data), QByteArray("%MRD %CTS %CE ;sent text")) << rec;
    }
}

TEST(SerialBatch, NamesFromTheLineStayInTheReceiveFolderAndTwoTextsInOneRead) {
    Pair s;
    if (!s.pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
    // Both texts wait on the line before the receiver reads once.
    s.pty.write(QByteArray("first text\x1Asecond\x1A"));
    // Three halts, as many as there are transmissions: the two waiting texts and the file written
    // afterwards.
    Receiver r(s.dir.path(), s.receiverIni(kFast), "%CR 30%CRT , 30%CRT , 30%CRT , %CE ");
    QThread::msleep(500);
    // A file transfer written by hand: the name ../../x must be cut to x, and _010203 carries the
    // bytes 01 02 03 in hexadecimal. Seen from a/b/rtmp the uncut name would mean a/x, which is
    // checked below.
    s.pty.write(QByteArray("|BF|_60_010203Z|*|\r\n|../../x|_3B\x1A"));
    const std::string rec = r.finish();
    EXPECT_EQ(readFile(r.data), QByteArray("first textsecond")) << rec;
    EXPECT_EQ(readFile(QDir(s.rtmp).filePath(QStringLiteral("x"))), QByteArray("\x01\x02\x03")) << rec;
    EXPECT_FALSE(QFileInfo::exists(QDir(s.dir.path()).filePath(QStringLiteral("a/x"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(s.dir.path()).filePath(QStringLiteral("x"))));
}

TEST(SerialBatch, ADialogWithoutAnAnswerIsRefusedClearly) {
    Pair s;
    if (!s.pty.ok()) GTEST_SKIP() << "socat is not installed (make deps)";
    // Without a third argument send() leaves out --dialog. No receiver is started, since only the
    // sender's message matters.
    const Result sent = s.send(kFast, "%MRD %CBS %CE ");
    EXPECT_NE(sent.err.find("give --dialog PATH"), std::string::npos) << sent.err;
}

} // namespace
} // namespace morva::test
