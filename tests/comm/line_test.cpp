// The serial line over real pseudo-terminals: announcements, settings
// faults, the modem's escape and line off, port off and end.
#include "comm_support.h"
#include "comm/line.h"
#include "settings/inifile.h"
#include "text/textops.h"

#include <QFileInfo>

namespace morva::test {
namespace {

// Runs serial commands such as %CR, %MRD and %CE through a CommRunner and compares the workbench
// state, the labels, the printed report and the bytes on the line. Some tests use one end of a pty
// pair, so the bytes and the pauses between them are real; others use a FakePort, whose written
// bytes can be inspected and whose events can be raised by hand. Runners are built inside the test
// or the table loop, so no case inherits port state from another. NEED_PTY has to come before
// pty.ours() is used; it returns from the test body, so inside a loop it skips the remaining cases
// too.
#define NEED_PTY(pair) \
    if (!(pair).ok()) GTEST_SKIP() << "socat is not installed (make deps)"

TEST(SerialStart, ModeZeroAnnouncesExactlyAndModemModesSendNothing) {
    struct Case {
        const char* program;
        QByteArray expected;
        const char* lbl2;
    };
    // Only %CR announces itself: CR LF, the text, CR LF and the closing 1A byte. The two modem
    // modes differ in their label but must leave the line untouched, since a modem would take
    // stray text as commands or data.
    const Case cases[] = {
        {"%CR ", QByteArray("\r\n") + sjis("受信スタート") + QByteArray("\r\n\x1A"), "受信開始(RS-232C)"},
        {"%MRC ", QByteArray(), "受信開始(コマンドモード)"},
        {"%MRD ", QByteArray(), "受信開始(データモード)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        PtyPair pty;
        NEED_PTY(pty);
        CommRunner r(pty.ours());
        r.run(c.program);
        EXPECT_FALSE(r.failed()) << r.out();
        EXPECT_EQ(r.wb->cm.CmcON, 112);
        EXPECT_EQ(r.lbl(Lbl2), c.lbl2);
        EXPECT_EQ(r.wb->cm.CmcMdmMdSw, std::string(c.program) == "%CR " ? 0 : 1);
        // Compared as hexadecimal so that a mismatch in control bytes or Shift-JIS text stays
        // readable in the failure message.
        EXPECT_EQ(pty.read(c.expected.isEmpty() ? 400 : 2000).toHex().toStdString(), c.expected.toHex().toStdString());
        EXPECT_TRUE(r.host.serial->polling());   // receiving is polled
        r.run("%CE ");
        EXPECT_EQ(r.wb->cm.CmcON, 0);
        EXPECT_FALSE(r.host.serial->isOpen());
        EXPECT_EQ(r.lbl(Lbl2), "RS-232C 終了");
    }
}

TEST(SerialStart, ResumeAnnouncesAndReturnsTheModemToDataMode) {
    PtyPair pty;
    NEED_PTY(pty);
    CommRunner r(pty.ours());
    r.run("%CR ");
    // Takes the start announcement off the line; otherwise the comparison below would see it in
    // front of the resume text.
    pty.read(1000);
    comm::start(r.in, 3);
    EXPECT_EQ(r.lbl(Lbl2), "データ受信再開(RS-232C)");
    EXPECT_EQ(pty.read(2000), QByteArray("\r\n") + sjis("データ受信再開") + QByteArray("\r\n\x1A"));
}

TEST(SerialSettings, FaultsAreReportedAndOpenNothing) {
    struct Case {
        const char* cmSet;
        const char* cmCnt;
        const char* report;   // the first line of the report
    };
    // The number in a report is mostly the position of the bad field: 511 stands third in CmSet
    // and gives 3. From the fifth CmSet field on, the faults tried here share 5, so the sixth
    // field X reports 5 just as the speed "fast" does. A list that ends early is reported as a
    // missing comma instead. The piece size 40000 is a valid number by itself and is refused only
    // against the send buffer.
    const Case cases[] = {
        {"17,32500,32500,2,19200,N,8,1", nullptr, " CmSet の設定が正しくない 1"},
        {"3,1000,32500,2,19200,N,8,1", nullptr, " CmSet の設定が正しくない 2"},
        {"3,32500,511,2,19200,N,8,1", nullptr, " CmSet の設定が正しくない 3"},
        {"3,32500,32500,4,19200,N,8,1", nullptr, " CmSet の設定が正しくない 4"},
        {"3,32500,32500,2,19200,X,8,1", nullptr, " CmSet の設定が正しくない 5"},
        {"3,32500,32500,2,fast", nullptr, " CmSet の設定が正しくない 5"},
        {"3,32500,32500,2", nullptr, " ,がない"},
        {nullptr, "d,5,0,0,T,BF,100,N,E", " CmCnt の設定が正しくない 2"},
        {nullptr, "J,1000,0,0,T,BF,100,N,E", " CmCnt の設定が正しくない 1"},
        {nullptr, "#0,1000,0,0,T,BF,100,N,E", " CmCnt の設定が正しくない 1"},
        {nullptr, "+0,1000,0,0,T,BF,100,N,E", " CmCnt の設定が正しくない 1"},
        {nullptr, "d,1000,2,0,T,BF,100,N,E", " CmCnt の設定が正しくない 3"},
        {nullptr, "d,1000,0,0,X,BF,100,N,E", " CmCnt の設定が正しくない 5"},
        {nullptr, "d,1000,0,0,T,BX,100,N,E", " CmCnt の設定が正しくない 6"},
        {nullptr, "d,1000,0,0,T,BF,40000,N,E", " 分けて送信する文字数が送信バッファーより多い"},
        {nullptr, "d,1000,0,0,T,BF,100,X,E", " CmCnt の設定が正しくない 8"},
        {nullptr, "d,1000,0,0,T,BF,100,N,TT", " CmCnt の設定が正しくない 9"},
        {nullptr, "d,1000,0,0,T,BF,100,N", " ,がない"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmSet ? c.cmSet : c.cmCnt);
        PtyPair pty;
        NEED_PTY(pty);
        CommRunner r(pty.ours());
        // A null entry leaves the runner's own setting in place, so each case has one faulty
        // setting and the report can only come from that one.
        if (c.cmSet) r.wb->set.CmSet = QString::fromUtf8(c.cmSet);
        if (c.cmCnt) r.wb->set.CmCnt = QString::fromUtf8(c.cmCnt);
        const QStringList out = r.run("%CR ");
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(line(out, 0), c.report) << r.out();
        EXPECT_FALSE(r.host.serial->isOpen());
        EXPECT_EQ(r.wb->cm.CmcON, 0);
        // Phase 9 is the stopped state after a fault; a line that is receiving stands at 4, as the
        // event test below shows.
        EXPECT_EQ(r.wb->cm.CmcRcvPhs, 9);
        EXPECT_EQ(r.lbl(Lbl3), "");
        // The settings are checked before anything is sent, so even the start announcement must be
        // absent.
        EXPECT_TRUE(pty.read(200).isEmpty());
    }
}

TEST(SerialSettings, AcceptedControlFieldsShowInLbl4) {
    struct Case {
        const char* cmCnt;
        const char* lbl4;
    };
    // Lbl4 shows the fields as they were understood, not as typed: " -20" in the second case loses
    // its blank and its sign and appears as 20. The other two come back unchanged.
    const Case cases[] = {
        {"J5,1000,0,0,T,BF,100,N,E", "J5,1000,0,0,T,BF,100,N,E"},
        {"+3, -20,1,5,J7,QT,32500,T,TE", "+3,20,1,5,J7,QT,32500,T,TE"},
        {"f,65530,0,0,TF,p,1,N,N", "f,65530,0,0,TF,p,1,N,N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmCnt);
        CommRunner r;
        r.fake();
        r.wb->set.CmCnt = QString::fromUtf8(c.cmCnt);
        r.wb->ErrStop = 0;
        // Asserted because the control fields are checked against the port settings, the piece
        // size against the buffer for one; without these the next result would mean nothing.
        ASSERT_TRUE(comm::applyPortSettings(r.in, 2));
        EXPECT_TRUE(comm::checkControl(r.in)) << r.out();
        EXPECT_EQ(r.lbl(Lbl4), c.lbl4);
    }
}

TEST(SerialSettings, NumberReaderOfTheJCell) {
    struct Case {
        const char* field;
        double value;        // when it reads
        const char* fault;   // else the report
    };
    // The leading J, in either case, is skipped, and reading ends at the first character that
    // cannot continue the number: "j 12.5E2x" gives 12.5 times 100 = 1250 and the x is left. A
    // sign or an E must be followed by digits, and each way of missing them has its own report.
    const Case cases[] = {
        {"J5", 5, nullptr},         {"j 12.5E2x", 1250, nullptr}, {"J-3", -3, nullptr},
        {"J", 0, " 数字でない []"}, {"Jx", 0, " 数字でない [x]"},   {"J1E", 0, " E_,  E_"},
        {"J1E+", 0, " E+_,  E-_"},  {"J+", 0, " + - ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CommRunner r;
        // No case expects -1, so a reader that returns true without storing a value is caught.
        double v = -1;
        const bool ok = comm::readNumber(r.in, QString::fromUtf8(c.field), v);
        EXPECT_EQ(ok, c.fault == nullptr);
        if (ok) EXPECT_DOUBLE_EQ(v, c.value);
        else EXPECT_EQ(line(r.printed, 0), c.fault);
    }
}

TEST(SerialSettings, SettingHooksAndTheDigitTable) {
    CommRunner r;
    r.fake();
    // The third field, 1024, is what the CmCnt step below is measured against, so the order of the
    // two matters: its 2000 characters would still fit the 2048 of the second field.
    r.wb->set.CmSet = QStringLiteral("5,2048,1024,0,9600,E,7,2");
    comm::settingChanged(r.in, QStringLiteral("CmSet"));
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.lbl(Lbl3), "COM5,2048,1024,0,9600,E,7,2");
    r.wb->set.CmCnt = QStringLiteral("d,1000,0,0,T,BF,2000,N,E");
    comm::settingChanged(r.in, QStringLiteral("CmCnt"));
    EXPECT_TRUE(r.failed());   // 2000 characters a piece > the buffer of 1024
    r.wb->setI.CmcBT = QStringLiteral("0123456789");
    r.wb->set.CmcBT = QStringLiteral("01234567");
    // The checks look at the first printed entry, so reports of earlier steps have to go.
    r.printed.clear();
    comm::settingChanged(r.in, QStringLiteral("CmcBT"));
    EXPECT_EQ(line(r.printed, 0), " 数字が少ない");
    EXPECT_EQ(r.wb->set.CmcBT, QStringLiteral("0123456789"));
    // Ten digits long, so the length check passes, but 8 stands twice and 9 is missing. The table
    // must hold every digit once, or enciphered digits could not be turned back.
    r.wb->set.CmcBT = QStringLiteral("0123456788");
    r.printed.clear();
    comm::settingChanged(r.in, QStringLiteral("CmcBT"));
    EXPECT_EQ(line(r.printed, 0), " 9 がない");
}

TEST(SerialSettings, DevicesComeFromTheShippedSettings) {
    // KEP.INI is looked for beside the built program, so the test reads the settings delivered
    // with it and not a copy of its own.
    const QString ini = QFileInfo(QStringLiteral(MORVA_BIN)).dir().filePath(QStringLiteral("KEP.INI"));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const IniRead rd = readIni(cp932::decode(f.readAll()).text, Settings{});
    // Port numbers count from 1 and the ttyS devices from 0, hence 1 gives ttyS0 and 16 gives
    // ttyS15. Beyond 16 the path is empty.
    EXPECT_EQ(comm::devicePath(rd.values, 1), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(comm::devicePath(rd.values, 16), QStringLiteral("/dev/ttyS15"));
    Settings s;
    s.CmDv3 = QStringLiteral("/dev/ttyUSB0");
    EXPECT_EQ(comm::devicePath(s, 3), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(comm::devicePath(s, 17), QString());
}

TEST(SerialLine, AMissingDeviceIsReportedByName) {
    CommRunner r(QStringLiteral("/dev/no-such-tty"));
    const QStringList out = r.run("%CR ");
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(line(out, 0).find("COM3 (/dev/no-such-tty) を開けない") != std::string::npos) << r.out();
    EXPECT_EQ(r.wb->cm.CmcON, 0);
}

TEST(SerialLine, ErrorEventsReportAndOthersAreIgnored) {
    struct Case {
        int event;
        const char* report;   // nullptr: ignored
    };
    // 1012 directly follows the reported errors and is still ignored, so a plain test for numbers
    // above 1000 would be wrong.
    const Case cases[] = {{2, nullptr},
                          {7, nullptr},
                          {1001, " 信号中断 ( 転送速度等 )"},
                          {1004, " フレーム エラー  ( CmSetの設定 )"},
                          {1006, " ポート オーバーラン"},
                          {1008, " 受信バッファー オーバーフロー"},
                          {1009, " パリティ エラー"},
                          {1010, " 送信バッファー オーバーフロー"},
                          {1011, " ポート の デバイス コントロール ブロック エラー"},
                          {1012, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        CommRunner r;
        FakePort* p = r.fake();
        r.run("%CR ");
        ASSERT_FALSE(r.failed()) << r.out();
        r.printed.clear();
        p->raise(c.event);
        // The number is stored even for ignored events; the Lbl2 display relies on it.
        EXPECT_EQ(r.wb->cm.CmcEvnt0, c.event);
        if (c.report) {
            EXPECT_EQ(line(r.printed, 0), c.report);
            EXPECT_EQ(r.wb->cm.CmcRcvPhs, 9);
        } else {
            EXPECT_TRUE(r.printed.isEmpty());
            EXPECT_EQ(r.wb->cm.CmcRcvPhs, 4);
        }
    }
}

TEST(SerialLine, Lbl2CycleShowsTheEventLineWhileOn) {
    CommRunner r;
    FakePort* p = r.fake();
    TextOps ops(r.in);
    ops.labelClick(Lbl2, false);
    EXPECT_EQ(r.lbl(Lbl2), "RS-232C OFF");
    r.run("%CR ");
    p->raise(4);
    // Set by hand so that what this click shows does not depend on how far the first click moved
    // the cycle.
    r.wb->tx.lbl2Cycle = 0;
    ops.labelClick(Lbl2, false);
    EXPECT_EQ(r.lbl(Lbl2), "受信中 [DSR(4)]");
}

TEST(SerialLine, EndDeletesOnlyTheWorkFiles) {
    CommRunner r;
    r.fake();
    // BFTmp.Bnr looks like a work file by its name but holds received data, so deletion must go by
    // exact names and not by a pattern such as *Tmp*.
    for (const char* n : {"BTxtTmp.TXT", "RcvTmp.TXT", "BFTmp.Bnr", "report.bin"}) {
        QFile f(r.tmpFile(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    r.run("%CR %CE ");
    EXPECT_FALSE(QFile::exists(r.tmpFile(QStringLiteral("BTxtTmp.TXT"))));
    EXPECT_FALSE(QFile::exists(r.tmpFile(QStringLiteral("RcvTmp.TXT"))));
    EXPECT_TRUE(QFile::exists(r.tmpFile(QStringLiteral("BFTmp.Bnr"))));   // a received file
    EXPECT_TRUE(QFile::exists(r.tmpFile(QStringLiteral("report.bin"))));
}

TEST(SerialLine, PortOffSendsWhatWasQueuedBeforeClosing) {
    PtyPair pty;
    NEED_PTY(pty);
    CommRunner r(pty.ours());
    r.run("%CR ");
    ASSERT_FALSE(r.failed()) << r.out();
    pty.read(1000);
    QByteArray big(200000, 'a');
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats; i = 150 gives
    // 1050, which is 26 or 1A, the end mark of texts. Control bytes must therefore pass unchanged
    // too.
    for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
    // Reading has to begin before the write: a pty holds far less than 200000 bytes, and with
    // nobody taking them the queue could not drain before the close.
    PeerReader peer(pty.peerFd());
    ASSERT_TRUE(r.host.serial->write(big));
    r.run("%CE ");
    QThread::msleep(300);
    const QByteArray got = peer.stop();
    EXPECT_EQ(got.size(), big.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both arrays in full.
    EXPECT_TRUE(got == big);
    EXPECT_EQ(r.lbl(Lbl2), "RS-232C 終了");
}

TEST(SerialLine, ModemCommandsNeedTheLineAndModemMode) {
    CommRunner r;
    r.fake();
    r.run("%MH1 ");
    EXPECT_EQ(r.lbl(Lbl2), "RS-232C が ON でない");
    r.run("%CR %MH1 ");
    EXPECT_EQ(r.lbl(Lbl2), "モデム通信でない");
    // The cast holds only because r.fake() installed the port; with a real one it would be
    // undefined.
    auto* p = static_cast<FakePort*>(r.host.serial.get());
    p->written.clear();
    r.run("%MRD %MH1 %MA %MH0 %MDM ");
    // %MRD adds nothing of its own here. ATO0 is written without the blank the other commands have
    // after AT.
    EXPECT_EQ(p->written, QByteArray("AT H1\rAT A\rAT H0\rATO0\r"));
    EXPECT_EQ(r.lbl(Lbl2), "モデムに ATO0 を送信");
    EXPECT_EQ(r.wb->cm.CmcMdmCmndMdSw, 0);
}

// Gaps of silence around the escape as the fake modem saw them.
struct Escape {
    // -1 stands for an escape that was not found, so the checks for at least 0.95 fail instead of
    // passing by accident.
    double before = -1, after = -1;
};
Escape escapeGaps(const std::vector<FakeModem::Chunk>& chunks) {
    Escape e;
    for (size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i].bytes != "+++") continue;
        e.before = i == 0 ? 99 : chunks[i].t - chunks[i - 1].t;
        e.after = i + 1 < chunks.size() ? chunks[i + 1].t - chunks[i].t : 99;
        break;
    }
    return e;
}

TEST(SerialModem, EscapeIsFramedBySilenceAndWaitsForOk) {
    PtyPair pty;
    NEED_PTY(pty);
    const QString peer = pty.peerPath();
    // The fake modem opens this end by its path. The pair gives up its own hold first, since two
    // readers on one terminal would split the bytes between them.
    pty.releasePeer();
    QTemporaryDir d;
    FakeModem modem(peer, d.filePath(QStringLiteral("modem.log")));
    ASSERT_TRUE(modem.ok());
    CommRunner r(pty.ours());
    r.run("%MRD %MH1 %MCM %MH0 ");
    EXPECT_FALSE(r.failed()) << r.out();
    EXPECT_EQ(r.wb->cm.CmcMdmCmndMdSw, 1);
    // No CR follows +++: the modem recognises it by the silence around it.
    const QByteArray want("AT H1\r+++AT H0\r");
    EXPECT_EQ(modem.all(want.size()), want);
    const Escape e = escapeGaps(modem.chunks());
    // Slightly under the customary guard time of one second, as arrival times vary a little with
    // scheduling.
    EXPECT_GE(e.before, 0.95);
    EXPECT_GE(e.after, 0.95);
    r.run("%CE ");
}

TEST(SerialModem, LineOffSendsTheTextTheEscapeAndHangsUp) {
    PtyPair pty;
    NEED_PTY(pty);
    const QString peer = pty.peerPath();
    pty.releasePeer();
    QTemporaryDir d;
    FakeModem modem(peer, d.filePath(QStringLiteral("modem.log")));
    ASSERT_TRUE(modem.ok());
    CommRunner r(pty.ours());
    r.run("%MRD ");
    comm::lineOff(r.in);
    EXPECT_FALSE(r.failed()) << r.out();
    // The announcement and the escape are adjacent in the byte order, yet the pause between them
    // must keep them in separate chunks for escapeGaps to find the escape.
    const QByteArray want = QByteArray("\r\n") + sjis("回線OFF") + QByteArray("\r\n\x1A+++AT H0\r");
    EXPECT_EQ(modem.all(want.size()), want);
    const Escape e = escapeGaps(modem.chunks());
    EXPECT_GE(e.before, 0.95);
    EXPECT_GE(e.after, 0.95);
    EXPECT_EQ(r.lbl(Lbl2), "回線OFFを送信　　RS-232C 終了");
    EXPECT_EQ(r.wb->cm.CmcON, 0);
}

// The pty accepts the bytes although nobody answers, so a successful write alone must not count as
// hanging up.
TEST(SerialModem, AnEscapeWithoutOkIsAFailureNotALineShownOff) {
    PtyPair pty;   // no modem on the other end
    NEED_PTY(pty);
    CommRunner r(pty.ours());
    r.run("%MRD ");
    comm::lineOff(r.in);
    EXPECT_TRUE(r.failed());
    EXPECT_TRUE(r.out().find("モデムが +++ に応答しない") != std::string::npos) << r.out();
    EXPECT_EQ(r.wb->cm.CmcON, 112);   // still on: the line may still be connected
    r.run("%CE ");
}

} // namespace
} // namespace morva::test
