// Pictures, sound, video and enciphered texts as they arrive: one workbench
// sends through a fake port (the bytes it puts on the line), the other
// receives them over a pty pair and shows, plays or records them.
#include "comm_support.h"
#include "comm/line.h"
#include "comm/receive.h"
#include "comm/transfer_form.h"
#include "graphics/state_graph.h"
#include "lang/comm_cmds.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>

namespace morva::test {
namespace {

#define NEED_PTY(pair) \
    if (!(pair).ok()) GTEST_SKIP() << "socat is not installed (make deps)"

// The receiving workbench on one end of a pty pair, receiving at once.
struct Receiver {
    PtyPair pty;
    std::unique_ptr<CommRunner> r;
    explicit Receiver(const char* cmCnt) {
        if (!pty.ok()) return;
        r = std::make_unique<CommRunner>(pty.ours());
        r->wb->set.CmCnt = QString::fromUtf8(cmCnt);
        comm::start(r->in, 2);
    }
    // The bytes from the peer (written on a thread: the pty holds only so
    // much), read by the polls until the reception is finished.
    void arrive(const QByteArray& b) {
        std::thread writer([&] { pty.write(b); });
        const int64_t until = Core::nowMs() + 30000;
        const int64_t started = r->wb->cm.rcvStartMs;   // a reception takes a new start time
        bool seen = false;
        while (Core::nowMs() < until) {
            QThread::msleep(10);
            r->in.commListener->serialPoll();
            const CommState& m = r->wb->cm;
            if (!m.rcvKind.isEmpty() || m.rcvStartMs != started) seen = true;
            if (seen && m.rcvKind.isEmpty() && r->host.serial->bytesWaiting() == 0) break;
        }
        writer.join();
    }
    void events(int ms) {
        const int64_t until = Core::nowMs() + ms;
        while (Core::nowMs() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
};

// What a workbench puts on the line for a binary send of `kind` (Alt+B).
struct Sender {
    CommRunner r;
    FakePort* port = r.fake();
    Sender() {
        r.run("%CR ");
        port->written.clear();
    }
    QByteArray send(const QString& kind, const QString& file = QString()) {
        r.wb->cm.CmcSndBDt = kind;
        if (!file.isEmpty()) r.host.fileAnswers.push_back(file);
        port->written.clear();
        commSend(r.in, QStringLiteral("B"));
        EXPECT_FALSE(r.failed()) << r.out();
        return port->written;
    }
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& b) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// A small picture with a pattern a wrong decode would not keep.
QImage pattern() {
    QImage img(17, 9, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 15, y * 28, (x * y) % 256));
    return img;
}

TEST(SerialReceiveMedia, PictureFileIsShownInTheAddedPictureBox) {
    Sender s;
    QTemporaryDir d;
    const QString png = d.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(pattern().save(png));
    const QByteArray line = s.send(QStringLiteral("PF"), png);
    ASSERT_TRUE(line.startsWith("|PF|_")) << line.left(20).toStdString();

    Receiver rc("P,1000,0,0,T,BF,100,N,E");
    NEED_PTY(rc.pty);
    rc.arrive(line);
    const QString out = rc.r->tmpFile(QStringLiteral("pic.png"));
    EXPECT_EQ(fileBytes(out), fileBytes(png));
    const GraphState& g = rc.r->wb->gr;
    EXPECT_GE(g.BxPctrVVsbl, AddShown);
    EXPECT_EQ(g.addFile, out);
    EXPECT_EQ(g.addFull, pattern());
    EXPECT_TRUE(rc.r->printed.contains(QStringLiteral("受信データを ") + out + QStringLiteral(" に記録"))) << rc.r->out();
    EXPECT_EQ(rc.r->lbl(Lbl4), (out + QStringLiteral(" に記録")).toStdString());
    rc.events(300);
    EXPECT_EQ(rc.r->wb->cm.CmcRcvPhs, 4);   // receiving again
}

TEST(SerialReceiveMedia, PictureMemoryArrivesAsTheSendersPicture) {
    Sender s;
    // Something drawn into the sender's picture box.
    s.r.run("12345 ");
    const QImage sent = s.r.wb->pic.image().convertToFormat(QImage::Format_RGB32);
    const QByteArray line = s.send(QStringLiteral("P"));
    ASSERT_TRUE(line.startsWith("|PM|_")) << line.left(20).toStdString();

    Receiver rc("P,1000,0,0,T,BF,100,N,E");
    NEED_PTY(rc.pty);
    rc.arrive(line);
    const GraphState& g = rc.r->wb->gr;
    EXPECT_GE(g.BxPctrVVsbl, AddShown) << rc.r->out();
    EXPECT_EQ(g.addFull, sent);
    EXPECT_TRUE(QFileInfo(g.addFile).dir() == QDir(rc.r->tmp.path())) << g.addFile.toStdString();
}

TEST(SerialReceiveMedia, SoundAndVideoArePlayedFromTheReceivedFile) {
    struct Case {
        const char* kind;
        const char* name;
        bool plays;   // the host's player takes the file
    };
    const Case cases[] = {
        {"SF", "tone.wav", true},
        {"VF", "clip.avi", true},
        {"SF", "tone.wav", false},
    };
    QByteArray media(3000, 0);
    for (int i = 0; i < media.size(); ++i) media[i] = char(i * 7 + 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.plays ? " plays" : " no player"));
        Sender s;
        QTemporaryDir d;
        const QString src = d.filePath(QString::fromLatin1(c.name));
        writeFile(src, media);
        const QByteArray line = s.send(QString::fromLatin1(c.kind), src);

        Receiver rc("P,1000,0,0,T,BF,100,N,E");
        NEED_PTY(rc.pty);
        rc.r->host.mediaPlays = c.plays;
        rc.arrive(line);
        const QString out = rc.r->tmpFile(QString::fromLatin1(c.name));
        EXPECT_EQ(rc.r->host.mediaPlayed, std::vector<QString>{out}) << rc.r->out();
        EXPECT_EQ(fileBytes(out), media);
        EXPECT_EQ(rc.r->wb->gr.BxPctrVVsbl < AddShown, true);   // nothing shown as a picture
        if (!c.plays) {
            EXPECT_EQ(rc.r->lbl(Lbl2), "メディア再生は使えない");
        }
        // Recorded either way, and receiving goes on.
        EXPECT_TRUE(rc.r->printed.contains(QStringLiteral("受信データを ") + out + QStringLiteral(" に記録")));
        rc.events(300);
        EXPECT_EQ(rc.r->wb->cm.CmcRcvPhs, 4);
    }
}

TEST(SerialReceiveMedia, EncipheredTextIsRecordedOnlyWhenDecipheringIsOn) {
    const QString text = QString::fromUtf8("暗号のテキスト\r\n二行目 ABC 123");
    Sender s;
    s.r.host.edit(text);
    const QByteArray line = s.send(QStringLiteral("QT"));
    ASSERT_TRUE(line.startsWith("|QM|_")) << line.left(20).toStdString();
    // Enciphered: the plain hexadecimal of the text is not on the line.
    const QByteArray plain = cp932::encode(text).bytes.toHex().toUpper();
    EXPECT_FALSE(line.contains(plain.left(16)));

    {
        Receiver rc("J5,1000,0,0,T,BF,100,N,E");
        NEED_PTY(rc.pty);
        rc.r->wb->cm.CmcRcvQSw = 1;
        rc.arrive(line);
        EXPECT_EQ(rc.r->wb->rc.JMmry[5], text) << rc.r->out();
        EXPECT_TRUE(rc.r->printed.contains(QStringLiteral("受信データを J5 に記録"))) << rc.r->out();
        // The deciphered file does not stay behind.
        EXPECT_FALSE(QFileInfo::exists(rc.r->tmpFile(QStringLiteral("QT.TXT"))));
        rc.events(300);
        EXPECT_EQ(rc.r->wb->cm.CmcRcvPhs, 4);
    }
    {
        // Deciphering off: refused, nothing recorded, receiving goes on.
        Receiver rc("J5,1000,0,0,T,BF,100,N,E");
        NEED_PTY(rc.pty);
        rc.arrive(line);
        EXPECT_TRUE(rc.r->printed.contains(QStringLiteral("バイナリデータテキストでない"))) << rc.r->out();
        EXPECT_TRUE(rc.r->wb->rc.JMmry[5].isEmpty());
        EXPECT_FALSE(QFileInfo::exists(rc.r->tmpFile(QStringLiteral("QT.TXT"))));
        rc.events(300);
        EXPECT_EQ(rc.r->wb->cm.CmcRcvPhs, 4);
        EXPECT_EQ(rc.r->wb->EscKey, 0);
        // The next plain text is recorded as usual.
        rc.arrive(QByteArray("after the refusal\x1A"));
        EXPECT_EQ(rc.r->wb->rc.JMmry[5], QStringLiteral("after the refusal"));
    }
}

TEST(SerialReceiveMedia, EncipheredTextIntoTheNamedFile) {
    // Target F: the deciphered text is written under the trailer's name.
    const QString text = QString::fromUtf8("ファイルへの暗号テキスト");
    Sender s;
    s.r.host.edit(text);
    const QByteArray line = s.send(QStringLiteral("QT"));
    Receiver rc("F,1000,0,0,T,BF,100,N,E");
    NEED_PTY(rc.pty);
    rc.r->wb->cm.CmcRcvQSw = 1;
    rc.arrive(line);
    const QString out = rc.r->tmpFile(QStringLiteral("QT.TXT"));
    EXPECT_EQ(fileBytes(out), cp932::encode(text).bytes) << rc.r->out();
    EXPECT_TRUE(rc.r->printed.contains(QStringLiteral("受信データを ") + out + QStringLiteral(" に記録"))) << rc.r->out();
}

TEST(SerialReceiveMedia, AnEncipheredTextThatIsNoCp932TextLeavesTheTargetAlone) {
    // Deciphered, the bytes are no CP932 text: reported, the target kept.
    const QByteArray bytes("ok\x80\xFF");
    Receiver rc("J5,1000,0,0,T,BF,100,N,E");
    NEED_PTY(rc.pty);
    rc.r->wb->cm.CmcRcvQSw = 1;
    rc.r->wb->rc.JMmry[5] = QStringLiteral("kept");
    const QByteArray line = comm::header(QStringLiteral("QM"), bytes.size() * 2).toLatin1() +
                            comm::encodeBytes(bytes, true, rc.r->wb->set.CmcBT) + "Z|*|\r\n|q.txt|_4B\x1A";
    rc.arrive(line);
    EXPECT_EQ(rc.r->wb->rc.JMmry[5], QStringLiteral("kept")) << rc.r->out();
    EXPECT_FALSE(rc.r->printed.contains(QStringLiteral("受信データを J5 に記録"))) << rc.r->out();
    EXPECT_NE(rc.r->out().find("標準のテキストファイルでない"), std::string::npos) << rc.r->out();
    rc.events(300);
    EXPECT_EQ(rc.r->wb->cm.CmcRcvPhs, 4);   // receiving again
}

} // namespace
} // namespace morva::test
