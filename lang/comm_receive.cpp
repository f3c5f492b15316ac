// Receiving, as the interpreter finishes it: the poll's phases, the finish
// of a reception, recording by CmcRcvRcMmry (files, text memories, memory
// J, the data box, the program text, pictures, binary memories, media) and
// the release of a halted run.
#include "lang/comm_cmds.h"
#include "comm/line.h"
#include "comm/receive.h"
#include "comm/transfer_form.h"
#include "base/cp932.h"
#include "base/safe_write.h"
#include "base/textfile.h"
#include "graphics/picture.h"
#include "lang/interp.h"
#include "text/pages.h"
#include "text/textmem.h"
#include "text/textops.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace morva {

namespace {

// Takes a reception from the poll to its recorded result. commPoll watches the phase and the
// receive switch and calls finish, which stops the polling, fetches the data by kind and lets
// recordText store a text in the target that CmcRcvRcMmry names. After a good record
// releaseOrRestart either requests the release of a halted run or starts receiving again; a failed
// record goes straight back to receiving. Once the timer has taken a release request,
// commHaltTaken clears it and restarts the line. All of them share the switches in CommState.
const QString kOff = QStringLiteral("CmmcRcvOff");
const QString kNPg = QStringLiteral("ErMsgNPg");

void say(Interp& in, const QString& t) { in.printColumn(t, in.w.cm.PrintStep); }
QString tmpFile(const Workbench& w, const QString& name) { return QDir(tempFolder(w)).filePath(name); }

// A text into the target of CmcRcvRcMmry; the record text, or nothing
// after a report (ErrStop set).
std::optional<QString> recordText(Interp& in, const QString& text) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    const QString& t = m.CmcRcvRcMmry;
    const QChar c = t.isEmpty() ? QChar() : t[0];
    if (c == u'F' || c == u'f') {
        const QString path = tmpFile(w, comm::nameFromTrailer(m.rcvTrailer, QStringLiteral("RcvF.TXT")));
        QString whole = text;
        // Appending reads the old file and writes the whole back. If the old text cannot be read,
        // nothing is written, or its content would be lost.
        if (c == u'f' && QFile::exists(path)) {
            const textfile::ReadResult r = textfile::read(path);
            if (r.fault) {
                in.err(QStringLiteral("f"), kNPg, kOff);
                return std::nullopt;
            }
            whole = r.text + text;
        }
        const textfile::WriteResult r = textfile::write(path, whole);
        if (r.badIndex >= 0 || r.fault) {
            if (textfile::isFileFault(r.fault)) in.setLbl(Lbl2, textfile::notFoundText(r.why));
            else if (r.fault) in.fault(r.fault, kOff);
            else in.err(QStringLiteral("CP932 (Shift_JIS) で書けない文字があるので保存しない"), kErMsg, kOff);
            // A file fault above sets only a label, which may leave ErrStop at 0. This raises the
            // error then, and does not cover a report already made.
            if (!w.ErrStop) in.err(QStringLiteral("受信データを保存できない  ") + path, kErMsg, kOff);
            return std::nullopt;
        }
        return c == u'f' ? path + QStringLiteral(" [ + ]") : path;
    }
    if (c == u'#' || c == u'+') {
        // "#2" gives 2; "#", "#4" and "#12" give -1 and are refused.
        const int n = t.size() == 2 && t[1] >= u'1' && t[1] <= u'3' ? t[1].unicode() - u'0' : -1;
        if (n < 0) {
            in.err(QStringLiteral("CmCnt の設定   ") + c + u'_', kNPg, kOff);
            return std::nullopt;
        }
        const QString name = QStringLiteral("TxtM%1.TXT").arg(n);
        if (c == u'#') setTextMemory(w, n, text, name);
        else setTextMemory(w, n, w.TxtM[size_t(n)] + text, name);
        return QStringLiteral("TxtMmry%1( TxtM%1.TXT )").arg(n) + (c == u'+' ? QStringLiteral(" [ + ]") : QString());
    }
    if (c == u'J' || c == u'j') {
        double v = 0;
        if (!comm::readNumber(in, t, v)) {
            in.err(QStringLiteral("CmCnt の設定   ") + c + u'_', kNPg, kOff);
            return std::nullopt;
        }
        const double k = std::nearbyint(v);
        if (!(k >= 0 && k <= 22000)) {
            in.err(QStringLiteral("通信"), QStringLiteral("JEr"), kOff);
            return std::nullopt;
        }
        QString& cell = w.rc.JMmry[size_t(k)];
        cell = c == u'J' ? text : cell + text;
        // Cells 0 to 9 keep their full length. From 10 on the limit applies to the joined text:
        // with TxtEx 100, 80 old and 50 new characters leave the first 100.
        if (k >= 10 && cell.size() > w.set.TxtEx) cell.truncate(w.set.TxtEx);
        return t;
    }
    if (c == u'D' || c == u'd') {
        TextOps ops(in);
        if (c == u'D') ops.setData(text, QStringLiteral("DtTxtBx.TXT"));
        else ops.appendData(text);
        return c == u'D' ? QStringLiteral("DtTxtBx") : QStringLiteral("DtTxtBx [ + ]");
    }
    if (c == u'T' || c == u't') {
        // The program text is about to be replaced, so a run in progress is turned off first.
        if (w.PgON > 0) in.ProgramOff();
        pages::gather(in);
        const QString whole = c == u'T' ? text : w.TFXAll + text;
        w.tx.TFXFilePath = QStringLiteral("TxBxTmp.TXT");
        pages::setWhole(in, whole);
        pages::firstPage(in);
        in.searchTextShown(false, true);
        pages::moveCaret(in, 0);
        in.h.clearTfxChanged();
        return c == u'T' ? QStringLiteral("TxtBx") : QStringLiteral("TxtBx [ + ]");
    }
    return QString();   // P, p: shown in the picture box already
}

// Step 6: the halt released, or receiving again.
void releaseOrRestart(Interp& in, const QString& text) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    bool release = false;
    if (m.CmcRcvHLTOffSw == 1) {
        m.CmcRcvHLTOffSw = 11;
        release = true;
    } else if (m.CmcRcvHLTOffSw == 10) {
        release = true;
    } else {
        m.CmcRcvHLTOffSw = 0;
        const QString& hof = w.set.CmHOf;
        const QChar c = m.CmcRcvRcMmry.isEmpty() ? QChar() : m.CmcRcvRcMmry[0];
        // An empty text or an empty CmHOf never releases. For D and J targets the text must also
        // contain CmHOf: if that is "END", "abc" goes on receiving and "abcEND" releases. For
        // other targets a non-empty text is enough.
        const bool keep = text.isEmpty() || hof.isEmpty() ||
                          ((c == u'D' || c == u'd' || c == u'J' || c == u'j') && !text.contains(hof));
        release = !keep;
    }
    if (release) {
        // The line is not restarted here: commHaltTaken does that once the request has gone from 1
        // to 2.
        m.CmcHLTOff = 1;
        commHaltTimer(in);
    } else if (m.CmcON == comm::kOn) {
        comm::restartReceiving(in);
    }
}

void finish(Interp& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    SerialPort* p = in.h.serialPort();
    // commPoll acts on phases 4 and 5 only, so a tick during the work below cannot start a second
    // finish.
    m.CmcRcvPhs = 10;
    if (p) p->stopPolling();
    // Runs on every way out, and after releaseOrRestart or a restart made on that way, so those
    // still see the reception's data.
    struct Clean {
        Interp& in;
        ~Clean() { comm::clearReception(in); }
    } clean{in};
    if (!p || !p->isOpen()) return;
    QString text;
    QString record;
    bool recorded = false;
    // Reads text at the time of the call. The early exits and the file kinds other than QM leave
    // it empty, so there only CmcRcvHLTOffSw can release the run.
    auto stepSix = [&] { releaseOrRestart(in, text); };
    p->waitReadable(50);
    if (m.CmcRcvSw == 2) {
        m.CmcRcvSw = 12;
    } else if (m.CmcRcvSw == 0) {
        m.CmcRcvSw = 11;
        // Judged before the last read: with no kind, nothing buffered and no byte waiting, the
        // answer is "no reception" whatever the read then finds.
        const bool nothing = m.rcvKind.isEmpty() && m.rcvLeft.isEmpty() && m.held.isEmpty() && p->bytesWaiting() == 0;
        comm::readPoll(in, true);
        if (nothing || m.rcvKind.isEmpty()) {
            in.setLbl(Lbl4, QStringLiteral("受信がない"));
            return stepSix();
        }
        // File kinds keep their data in a file, so an empty rcvText means "no data" only for the
        // others.
        if (m.CmcRcvSw == 20 || (!comm::isFileKind(m.rcvKind) && m.rcvText.isEmpty())) {
            in.setLbl(Lbl2, QStringLiteral("受信データがない"));
            return stepSix();
        }
        // The read may have changed the switch; 11 makes commPoll return at once while the data
        // are recorded.
        m.CmcRcvSw = 11;
    } else if (m.CmcRcvSw == 20) {
        m.CmcRcvSw = 11;
        return stepSix();
    }
    const auto started = m.rcvStartMs;
    if (m.rcvKind != u"MdmJ") {
        // Rounds to tenths of a second: 12340 ms is 123.4, then 123, shown as 12.3.
        w.L3Cptn = QString::number(std::round(double(Core::nowMs() - started) / 100.0) / 10.0) +
                   QStringLiteral("[Sec] (受信)  ") + m.rcvTrailer;
        in.setLbl(Lbl3, w.L3Cptn);
    }
    const QString kind = m.rcvKind;
    if (kind == u"TF") {
        const QString rcv = comm::finishReceiveFile(in);
        if (rcv.isEmpty()) return;
        const QString out = tmpFile(w, comm::nameFromTrailer(m.rcvTrailer, QStringLiteral("TFTmp.TXT")));
        QFile f(rcv);
        QByteArray bytes;
        if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
        const safewrite::Result r = safewrite::write(out, bytes);
        if (!r.ok()) {
            in.err(QStringLiteral("受信データを保存できない  ") + r.why, kErMsg, kOff);
        } else {
            record = out;
            recorded = true;
        }
    } else if (comm::isFileKind(kind)) {
        const QString rcv = comm::finishReceiveFile(in);
        if (rcv.isEmpty()) return;
        const comm::Decoded d = comm::textToBinary(in, rcv, 1, m.rcvTrailer);
        if (w.ErrStop) {
            // A failure to record: said, and receiving goes on.
        } else if (d.refused) {
            w.EscKey = 0;
            return stepSix();
        } else if (d.cancelled) {
            // With the phase and the switch at 10, commPoll has nothing to do and the listener
            // drops line events, so receiving rests after a cancel.
            m.CmcRcvPhs = 10;
            m.CmcRcvSw = 10;
            say(in, QStringLiteral("受信処理中止 (受信再開 ⇒ Alt+R, R)"));
            return;
        } else if (d.ok) {
            record = d.path;
            recorded = true;
            if (kind == u"SF" || kind == u"VF" || kind == u"SM" || kind == u"VM") {
                QString why;
                if (!in.h.playMedia(d.path, &why)) in.setLbl(Lbl2, why);
            } else if (kind == u"PF" || kind == u"PM") {
                picture::loadAdd(in, d.path);
            } else if (kind == u"BM") {
                QFile f(d.path);
                if (f.open(QIODevice::ReadOnly)) {
                    BinaryMemory& b = w.tx.bnry[0];
                    b.bytes = f.readAll();
                    b.length = double(b.bytes.size());
                    b.flag = 1;
                    b.name = d.path;
                }
            } else if (kind == u"QM") {
                // A text that cannot be read as one is reported; the target keeps its text.
                const bool read = TextOps(in).readText(d.path, kOff, text);
                // The decoded file only carried the text, so it goes whether or not it could be
                // read. recorded is taken back until recordText has stored the text in its target.
                QFile::remove(d.path);
                recorded = false;
                if (!read) {
                    // reported; receiving goes on
                } else if (const std::optional<QString> rec = recordText(in, text)) {
                    record = *rec;
                    recorded = true;
                }
            }
        }
    } else if (kind == u"MdmJ") {
        text = m.rcvText;
        // The modem's answer goes to J2 whatever CmcRcvRcMmry says; the command sent to it comes
        // from J1.
        w.rc.JMmry[2] = text;
        record = QStringLiteral("J2");
        recorded = true;
    } else {
        text = m.rcvText;
        if (const std::optional<QString> rec = recordText(in, text)) {
            record = *rec;
            recorded = true;
        }
    }
    if (recorded && !record.isEmpty()) {
        say(in, QStringLiteral("受信データを ") + record + QStringLiteral(" に記録"));
        w.tx.L4Cptn = record + QStringLiteral(" に記録");
        in.setLbl(Lbl4, w.tx.L4Cptn);
    }
    // This way passes by releaseOrRestart, so a failed record does not request the release of a
    // halted run.
    if (!recorded || w.ErrStop) {
        // The report is shown; the line stays on and receives again.
        m.CmcRcvSw = 0;
        if (m.CmcON == comm::kOn) comm::restartReceiving(in);
        return;
    }
    stepSix();
}

} // namespace

// Phase 4 reads on each tick and looks for an end; phase 5 finishes at the first tick without a
// send under way.
void commPoll(Interp& in) {
    CommState& m = in.w.cm;
    if (m.CmcRcvSw == 11 || m.CmcRcvSw == 12) return;
    if (m.CmcRcvPhs == 4) {
        comm::readPoll(in, false);
        // A send and a finish exclude each other: the finish waits for a later tick.
        if (m.CmcSndSw == 1) return;
        if (m.CmcRcvSw == 2 || m.CmcRcvSw == 20) return finish(in);
        // Tested after the end of data, so a reception completed on the same tick wins over the
        // time limit.
        if (m.CmcRcvHLTOffSw == 1 && Core::nowMs() > m.rcvLimitMs) {
            m.CmcRcvHLTOffSw = 10;
            return finish(in);
        }
    } else if (m.CmcRcvPhs == 5) {
        if (m.CmcSndSw == 1) return;
        // Data without a kind are treated as N. If neither text nor first bytes came, the kind is
        // cleared again so that finish can report that nothing was received.
        if (m.rcvKind.isEmpty()) m.rcvKind = QStringLiteral("N");
        // 0 makes finish do its last read; 2 and 20 are kept because finish has branches of its
        // own for them.
        if (m.CmcRcvSw != 2 && m.CmcRcvSw != 20) m.CmcRcvSw = 0;
        if (m.rcvKind == u"N" && m.rcvText.isEmpty() && m.rcvFirst.isEmpty()) m.rcvKind.clear();
        finish(in);
    }
}

void commHaltTaken(Interp& in) {
    CommState& m = in.w.cm;
    // Before the value is 2 the timer has not taken the request, and clearing it would lose the
    // release.
    if (m.CmcHLTOff != 2) return;
    m.CmcHLTOff = 0;
    if (m.CmcON == comm::kOn) comm::restartReceiving(in);
}

} // namespace morva
