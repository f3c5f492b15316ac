// Sending and receiving over a pty pair, one side the workbench, the other
// the test: what goes on the line for each kind and terminator, and what a
// reception records where.
#include "comm_support.h"
#include "comm/line.h"
#include "comm/receive.h"
#include "lang/comm_cmds.h"
#include "lang/records.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

namespace morva::test {
namespace {

#define NEED_PTY(pair) \
    if (!(pair).ok()) GTEST_SKIP() << "socat is not installed (make deps)"

// A workbench on one end, started in modem data mode (no announcement).
struct Line {
    PtyPair pty;
    std::unique_ptr<CommRunner> r;
    explicit Line(const char* cmCnt = nullptr) {
        if (!pty.ok()) return;
        r = std::make_unique<CommRunner>(pty.ours());
        if (cmCnt) r->wb->set.CmCnt = QString::fromUtf8(cmCnt);
        comm::start(r->in, 2);
    }
    // The peer writes; the workbench polls once the bytes are there.
    void arrive(const QByteArray& b) {
        pty.write(b);
        r->host.serial->waitReadable(1000);
        QThread::msleep(30);
        poll();
    }
    void poll() { r->in.commListener->serialPoll(); }
    // The events of ms, Timer2 (which hands a reception to the run)
    // ticking as the window's would.
    void events(int ms) {
        const int64_t until = Core::nowMs() + ms;
        while (Core::nowMs() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (r->host.timerOn[size_t(TimerId::Countdown)]) r->in.timerTick(TimerId::Countdown);
            QThread::msleep(5);
        }
    }
};

TEST(SerialSend, TextTerminatorsAndStartMarks) {
    struct Case {
        const char* cmCnt;
        const char* text;
        QByteArray line;
    };
    const Case cases[] = {
        {"d,1000,0,0,T,BF,100,N,E", "ABC", QByteArray("ABC\x1A")},
        {"d,1000,0,0,T,BF,100,T,TE", "ABC", QByteArray("|TM|_30_ABC*TxtEnd*\x1A")},
        {"d,1000,0,0,T,BF,100,N,T", "ABC", QByteArray("ABC*TxtEnd*")},
        {"d,1000,0,0,T,BF,100,N,N", "ABC", QByteArray("ABC")},
        // Exactly one piece, and pieces of three: the text arrives whole.
        {"d,1000,0,0,T,BF,3,N,E", "ABC", QByteArray("ABC\x1A")},
        {"d,1000,0,0,T,BF,3,N,E", "日本語のテキスト 0123456789", sjis("日本語のテキスト 0123456789") + '\x1A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmCnt);
        Line l(c.cmCnt);
        NEED_PTY(l.pty);
        ASSERT_EQ(l.r->wb->cm.CmcON, 112) << l.r->out();
        l.r->host.edit(QString::fromUtf8(c.text));
        commSend(l.r->in, QStringLiteral("T"));
        EXPECT_FALSE(l.r->failed()) << l.r->out();
        EXPECT_EQ(l.pty.read(2000).toStdString(), c.line.toStdString());
        EXPECT_EQ(l.r->wb->cm.CmcSndSw, 0);
        EXPECT_EQ(l.r->lbl(Lbl2).rfind("送信終了(Program) [", 0), 0u) << l.r->lbl(Lbl2);
    }
}

TEST(SerialSend, SourcesAndTheirFaults) {
    Line l("d,1000,0,0,J7,BF,100,N,E");
    NEED_PTY(l.pty);
    l.r->wb->rc.JMmry[7] = QStringLiteral("seven");
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_EQ(l.pty.read(2000), QByteArray("seven\x1A"));
    l.r->wb->rc.JMmry[1] = QStringLiteral("ATDT123\r");
    commSend(l.r->in, QStringLiteral("MdmSndC"));
    EXPECT_EQ(l.pty.read(2000), QByteArray("ATDT123\r"));   // raw, no terminator
    l.r->wb->cm.CmcSndTDt = QStringLiteral("#2");
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_EQ(l.r->lbl(Lbl2), "送信データが記録されていない");
    l.r->wb->cm.CmcSndTDt = QStringLiteral("#5");
    l.r->printed.clear();
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_EQ(line(l.r->printed, 0), " CmCnt の設定   #_");
    // A text CP932 cannot carry is refused and nothing goes out.
    l.r->wb->cm.CmcSndTDt = QStringLiteral("T");
    l.r->host.edit(QStringLiteral("AB한C"));
    l.r->printed.clear();
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_NE(l.r->out().find("「한」 (3字目)"), std::string::npos) << l.r->out();
    EXPECT_TRUE(l.pty.read(300).isEmpty());
}

TEST(SerialSend, TextFileGoesWithHeaderMarkerAndTrailer) {
    Line l("d,1000,0,0,TF,BF,100,N,E");
    NEED_PTY(l.pty);
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("t.txt"));
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("0123456789");
    file.close();
    l.r->host.fileAnswers.push_back(f);
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_EQ(l.pty.read(2000), QByteArray("|TF|_11_0123456789Z|*|\r\n|t.txt|_10B\x1A"));
    // A file that is no CP932 text is not sent as one.
    QFile bad(d.filePath(QStringLiteral("u.txt")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("ok\x80");
    bad.close();
    l.r->host.fileAnswers.push_back(bad.fileName());
    l.r->printed.clear();
    commSend(l.r->in, QStringLiteral("T"));
    EXPECT_NE(l.r->out().find("CP932 (Shift_JIS) のテキストでないので送信しない  (3 バイト目)"), std::string::npos) << l.r->out();
    EXPECT_TRUE(l.pty.read(300).isEmpty());
}

TEST(SerialSend, BinaryFileInPiecesAndThePeerNotReady) {
    Line l("d,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    QTemporaryDir d;
    const QString f = d.filePath(QStringLiteral("b.bin"));
    QByteArray bytes(5000, 0);
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 31 + 7);
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    l.r->host.fileAnswers.push_back(f);
    PeerReader peer(l.pty.peerFd());
    commSend(l.r->in, QStringLiteral("B"));
    QThread::msleep(300);
    const QByteArray got = peer.stop();
    EXPECT_EQ(got, QByteArray("|BF|_14_") + bytes.toHex().toUpper() + "Z|*|\r\n|b.bin|_5000B\x1A");
    EXPECT_EQ(l.r->lbl(Lbl3), "0[Sec] (送信)  5000[B],  10027[B] BF");

    CommRunner r;
    FakePort* p = r.fake();
    r.run("%CR ");
    p->written.clear();
    p->dsrOn = false;
    r.wb->rc.JMmry[7] = QStringLiteral("x");
    r.wb->cm.CmcSndTDt = QStringLiteral("J7");
    commSend(r.in, QStringLiteral("T"));
    EXPECT_EQ(p->written, QByteArray("\x1A\r\n") + sjis("送信中止 ( 送信バッファーデータを消去 )") + "\r\n\x1A");
    EXPECT_EQ(r.lbl(Lbl3), "相手が受信できないため 送信中止");
}

TEST(SerialReceive, TextsByTargetAndTheirRecords) {
    struct Case {
        const char* target;
        const char* record;   // the printed report
    };
    const Case cases[] = {
        {"J5", "受信データを J5 に記録"},
        {"#2", "受信データを TxtMmry2( TxtM2.TXT ) に記録"},
        {"d", "受信データを DtTxtBx [ + ] に記録"},
        {"T", "受信データを TxtBx に記録"},
        {"+1", "受信データを TxtMmry1( TxtM1.TXT ) [ + ] に記録"},
        {"j7", "受信データを j7 に記録"},
        {"t", "受信データを TxtBx [ + ] に記録"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const QString cnt = QString::fromUtf8(c.target) + QStringLiteral(",1000,0,0,T,BF,100,N,E");
        Line l(cnt.toUtf8().constData());
        NEED_PTY(l.pty);
        l.r->wb->sr.FndCnt = 3;   // counts of an earlier search
        l.r->wb->sr.lastHit = 5;
        l.arrive(sjis("受信したテキスト") + '\x1A');
        l.poll();   // nine characters: the kind is decided at the next poll
        EXPECT_TRUE(l.r->printed.contains(QString::fromUtf8(c.record))) << l.r->out();
        const QString want = QString::fromUtf8("受信したテキスト");
        const std::string t = c.target;
        const Workbench& w = *l.r->wb;
        const QString got = t == "J5" ? w.rc.JMmry[5]
                            : t == "#2" ? w.TxtM[2]
                            : t == "+1" ? w.TxtM[1]
                            : t == "j7" ? w.rc.JMmry[7]
                            : t == "d"  ? records::dataWhole(w)
                                        : w.TFXAll;   // T and t
        EXPECT_EQ(got, want);
        // A new program text starts the search afresh; other targets leave it.
        const bool shown = t == "T" || t == "t";
        EXPECT_EQ(w.sr.FndCnt, shown ? 0 : 3);
        EXPECT_EQ(w.sr.lastHit, shown ? 0 : 5);
        l.events(300);
        EXPECT_EQ(l.r->wb->cm.CmcRcvPhs, 4);   // receiving again
    }
}

// A reception that releases a halt hands it over on Timer2, the countdown's
// timer: the halt at "," resumes at its tick, receiving goes on first, and
// an armed countdown stays armed.
TEST(SerialReceive, ReleaseOfAHaltGoesThroughTimer2) {
    struct Case {
        const char* program;   // halts at its first ","
        const char* printed;   // once resumed
        bool countdownStays;
    };
    const Case cases[] = {
        {"1' , 2' E", " 2", false},
        {"100 T%MC 1' , 2' E", " 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        Line l("#2,1000,0,0,T,BF,100,N,E");
        NEED_PTY(l.pty);
        Workbench& w = *l.r->wb;
        l.r->run(c.program, false);
        ASSERT_EQ(w.HLTON, Halt::VBCode);
        l.arrive(sjis("受信したテキスト") + '\x1A');
        l.poll();
        ASSERT_EQ(w.TxtM[2], QString::fromUtf8("受信したテキスト")) << l.r->out();
        // The request waits for Timer2; the run is still halted.
        EXPECT_EQ(w.cm.CmcHLTOff, 1);
        EXPECT_TRUE(l.r->host.timerOn[size_t(TimerId::Countdown)]);
        EXPECT_EQ(l.r->host.timerInterval[size_t(TimerId::Countdown)], w.set.TmDfT);
        EXPECT_EQ(w.HLTON, Halt::VBCode);
        l.r->printed.clear();
        l.r->in.timerTick(TimerId::Countdown);
        EXPECT_EQ(w.cm.CmcHLTOff, 0);
        EXPECT_EQ(w.cm.CmcRcvPhs, 4);   // receiving again
        EXPECT_EQ(w.HLTON, Halt::None);
        EXPECT_EQ(l.r->out(), c.printed);
        EXPECT_EQ(w.tm.on[size_t(TimerId::Countdown)], c.countdownStays);
        EXPECT_EQ(l.r->host.timerOn[size_t(TimerId::Countdown)], c.countdownStays);
        l.r->in.allTimersOff();
    }
}

TEST(SerialReceive, ACharacterSplitBetweenTwoReadsStaysWhole) {
    Line l("J5,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    const QByteArray b = sjis("漢字のテキストです");
    l.arrive(b.left(11));   // ends inside a double-byte character
    l.arrive(b.mid(11) + '\x1A');
    EXPECT_EQ(l.r->wb->rc.JMmry[5], QString::fromUtf8("漢字のテキストです"));
}

TEST(SerialReceive, TwoTextsInOneReadAreBothRecorded) {
    Line l("d,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    l.arrive(QByteArray("first text\x1Asecond\x1A"));
    EXPECT_EQ(records::dataWhole(*l.r->wb), QStringLiteral("first text"));
    l.poll();   // the rest waits for the next polls
    l.poll();
    EXPECT_EQ(records::dataWhole(*l.r->wb), QStringLiteral("first textsecond"));
}

TEST(SerialReceive, AHeaderCountsOnlyAtTheStart) {
    Line l("J5,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    l.arrive(QByteArray("note |BF|_60_010203 end\x1A"));
    EXPECT_EQ(l.r->wb->rc.JMmry[5], QStringLiteral("note |BF|_60_010203 end"));
    l.arrive(QByteArray("|TM|_50_hello\x1A"));
    EXPECT_EQ(l.r->wb->rc.JMmry[5], QStringLiteral("hello"));
}

TEST(SerialReceive, BinaryAndTextFileTransfers) {
    Line l("d,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    // The end marker split between two reads stays out of the saved text.
    l.arrive(QByteArray("|TF|_30_abcZ|*"));
    l.arrive(QByteArray("|\r\n|t.txt|_3B\x1A"));
    QFile t(l.r->tmpFile(QStringLiteral("t.txt")));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), QByteArray("abc"));
    // A name from the line is a name in TmpDr, nothing else.
    l.arrive(QByteArray("|BF|_60_010203Z|*|\r\n|../../x|_3B\x1A"));
    QFile x(l.r->tmpFile(QStringLiteral("x")));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    EXPECT_EQ(x.readAll(), QByteArray("\x01\x02\x03"));
    EXPECT_FALSE(QFileInfo::exists(QDir(l.r->tmp.path()).filePath(QStringLiteral("../../x"))));
    // The end character alone in a later read completes the transfer.
    l.arrive(QByteArray("|BM|_40_0A0BZ|*|\r\n|m.bin|_2B"));
    l.arrive(QByteArray("\x1A"));
    EXPECT_EQ(l.r->wb->tx.bnry[0].bytes, QByteArray("\x0A\x0B"));
    // Without the end marker a binary transfer is discarded.
    l.r->printed.clear();
    l.arrive(QByteArray("|BF|_40_0A0B\x1A"));
    EXPECT_EQ(l.r->lbl(Lbl2), "Z|*| がない");
}

TEST(SerialReceive, ARecordThatFailsIsReportedAndReceivingGoesOn) {
    Line l("F,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    QDir(l.r->tmp.path()).mkdir(QStringLiteral("RcvF.TXT"));   // a folder where the file should go
    l.arrive(QByteArray("some text\x1A"));
    EXPECT_NE(l.r->out().find("受信データを保存できない"), std::string::npos) << l.r->out();
    EXPECT_EQ(l.r->wb->cm.CmcON, 112);
    EXPECT_EQ(l.r->wb->cm.CmcRcvPhs, 4);
    EXPECT_TRUE(l.r->host.serial->polling());
}

TEST(SerialReceive, RecordNowTakesWhatArrivedAndStopTellsThePeer) {
    Line l("J5,1000,0,0,T,BF,100,N,E");
    NEED_PTY(l.pty);
    l.arrive(QByteArray("no end character yet"));
    EXPECT_TRUE(l.r->wb->rc.JMmry[5].isEmpty());
    comm::recordNow(l.r->in);
    l.poll();
    EXPECT_EQ(l.r->wb->rc.JMmry[5], QStringLiteral("no end character yet"));
    l.pty.read(300);
    comm::stopReceiving(l.r->in);
    EXPECT_EQ(l.pty.read(2000), QByteArray("\r\n") + sjis("データ受信中止") + "\r\n\x1A");
    EXPECT_EQ(l.r->wb->cm.CmcRcvPhs, 10);
    EXPECT_FALSE(l.r->host.serial->polling());
}

TEST(SerialReceive, ModemRepliesGoToJ2) {
    Line l;
    NEED_PTY(l.pty);
    l.r->wb->cm.CmcMdmRcvJSw = 1;
    l.arrive(QByteArray("\r\nCONNECT 9600\r\n"));
    comm::recordNow(l.r->in);
    l.poll();
    EXPECT_EQ(l.r->wb->rc.JMmry[2], QStringLiteral("\r\nCONNECT 9600\r\n"));
}

TEST(SerialReceive, TextEndsByMarkerLimitAndCap) {
    struct Case {
        const char* cmCnt;
        qsizetype cap;
        QByteArray sent;
        const char* recorded;
        const char* lbl2;   // nullptr: not checked
    };
    const Case cases[] = {
        {"J5,1000,1,0,T,BF,100,N,E", 0, QByteArray("a text that ends*TxtEnd*rest"), "a text that ends", nullptr},
        {"J5,1000,0,12,T,BF,100,N,E", 0, QByteArray("twelve chars and more"), "twelve chars", nullptr},
        // No limit set: the cap cuts and says so.
        {"J5,1000,0,0,T,BF,100,N,E", 20, QByteArray("a text of thirty characters..."), "a text of thirty cha",
         "受信テキストを 20 字で打ち切り"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmCnt);
        Line l(c.cmCnt);
        NEED_PTY(l.pty);
        if (c.cap) l.r->wb->cm.rcvTextCap = c.cap;
        l.arrive(c.sent);
        EXPECT_EQ(l.r->wb->rc.JMmry[5], QString::fromLatin1(c.recorded));
        if (c.lbl2) {
            EXPECT_EQ(l.r->lbl(Lbl2), c.lbl2);
        }
    }
}

TEST(SerialSend, EscAndALostPeerStopBeforeTheNextPiece) {
    {
        Line l("d,1000,0,0,T,BF,100,N,E");
        NEED_PTY(l.pty);
        l.r->host.edit(QString(5000, QChar('a')));
        int yields = 0;
        l.r->host.onYield = [&] {
            if (++yields == 5) l.r->wb->EscKey = 1;
        };
        commSend(l.r->in, QStringLiteral("T"));
        l.r->host.onYield = nullptr;
        const QByteArray got = l.pty.read(1000);
        EXPECT_LT(got.size(), 5000);
        EXPECT_FALSE(got.contains('\x1A'));   // no end character: the peer knows it is incomplete
        EXPECT_EQ(l.r->lbl(Lbl3), "送信中止");
        EXPECT_EQ(l.r->wb->cm.CmcSndSw, 0);
    }
    CommRunner r;
    FakePort* p = r.fake();
    r.run("%CR ");
    p->written.clear();
    r.host.edit(QString(5000, QChar('b')));
    int yields = 0;
    r.host.onYield = [&] {
        if (++yields == 5) p->dsrOn = false;
    };
    commSend(r.in, QStringLiteral("T"));
    EXPECT_TRUE(p->written.endsWith(QByteArray("\x1A\r\n") + sjis("送信中止 ( 送信バッファーデータを消去 )") + "\r\n\x1A"));
    EXPECT_EQ(r.lbl(Lbl3), "相手が受信できないため 送信中止");
}

TEST(SerialReceive, SizeTexts) {
    const std::tuple<char, char, const char*> cases[] = {
        {'6', '0', "6"}, {'2', '3', "2K"}, {'1', '6', "1M"}, {'5', 'B', "500G"}, {'1', 'G', "10^16≦"}, {'1', 'x', "不明"}};
    for (const auto& [d, e, t] : cases) EXPECT_EQ(comm::sizeText(QChar(d), QChar(e)).toStdString(), t);
}

} // namespace
} // namespace morva::test
