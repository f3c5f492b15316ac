// Writing a send to the line in pieces.
#include "comm/send.h"
#include "comm/line.h"
#include "comm/transfer_form.h"
#include "base/numtext.h"
#include "base/workbench.h"

#include <QFile>
#include <QThread>

#include <cmath>

namespace morva::comm {

namespace {

void say(Core& in, const QString& t) { in.printColumn(t, in.w.cm.PrintStep); }
// Rounds to tenths of a second: 1234 ms gives 12.34, then 12, then 1.2.
QString seconds(int64_t ms) { return numText(std::round(double(ms) / 100.0) / 10.0); }
// Lead bytes of two-byte CP932 characters. The bytes between the two ranges stand alone and count
// as one.
bool isLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The length of the first whole characters of b within n bytes (at least one).
qsizetype boundary(const QByteArray& b, qsizetype n) {
    // b must not be empty, since b[0] is read. For the bytes 41 82 A0 and n = 2 the walk stops
    // after 41 and gives 1; for 82 A0 and n = 1 the floor gives 2, so a sender moves on with each
    // piece.
    qsizetype i = 0;
    while (i < b.size()) {
        const qsizetype step = isLead(uint8_t(b[i])) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return std::min(b.size(), std::max<qsizetype>(i, std::min<qsizetype>(b.size(), isLead(uint8_t(b[0])) ? 2 : 1)));
}

QString eventNumber(Core& in) {
    SerialPort* p = in.h.serialPort();
    return QString::number(p ? p->lastEvent() : 0);
}

// NotReady leaves the message and the clearing of the queue to notReady(); Stopped has shown its
// message already, so the caller only returns.
enum class Check { Go, NotReady, Stopped };

// Step 10: before each piece.
Check peerCheck(Core& in) {
    SerialPort* p = in.h.serialPort();
    if (!p || !p->isOpen() || !p->dsr()) return Check::NotReady;
    // A low CTS delays the piece by at most two waits and does not refuse it; only the port and
    // DSR decide on NotReady.
    if (!p->cts()) {
        pause(in, 50);
        if (!p->cts()) pause(in, 100);
    }
    // Esc is taken and cleared here, so that it ends this send and not a later operation as well.
    if (in.w.EscKey) {
        in.w.EscKey = 0;
        in.setLbl(Lbl3, QStringLiteral("送信中止"));
        return Check::Stopped;
    }
    return Check::Go;
}

// Step 9.
void notReady(Core& in) {
    Workbench& w = in.w;
    SerialPort* p = in.h.serialPort();
    in.setLbl(Lbl3, QStringLiteral("相手が受信できないため 送信中止"));
    // The queue is dropped first, or the notice would wait behind data the peer did not take. The
    // leading 1A ends the broken-off item, the last one ends the notice itself. A modem in command
    // mode gets no notice, since it would read the text as a command.
    if (p && p->isOpen()) {
        p->discardOutput();
        w.EscKey = 0;
        if (!(w.cm.CmcMdmMdSw == 1 && w.cm.CmcMdmCmndMdSw == 1))
            sendNow(in, QByteArray("\x1A\r\n") + cp932::encode(QStringLiteral("送信中止 ( 送信バッファーデータを消去 )")).bytes +
                            "\r\n\x1A");
    }
}

// A piece on its way; the queue is kept within the output buffer. False
// when Esc stopped it or the line refused the bytes.
bool put(Core& in, const QByteArray& piece) {
    SerialPort* p = in.h.serialPort();
    if (!p->write(piece)) return false;
    // As much as the output buffer setting may stay queued, but the limit does not go below 512: a
    // setting of 100 still gives 512.
    const int64_t room = std::max<int64_t>(in.w.cm.CmcOtBffrSz, 512);
    while (p->pendingOutput() > room) {
        p->waitWritten(20);
        in.h.yield();
        // EscKey stays set, which lets the piece loop of sendItem tell a stop from a refused
        // write.
        if (in.w.EscKey) return false;
    }
    return true;
}

// Binary kinds need only 1A, because their transfer text already ends in the trailer that
// binaryToText wrote. A TF file goes out as it is, so its trailer is made here. For T and TM an
// end setting other than T, E or TE adds nothing.
QByteArray terminator(const Workbench& w, const SendItem& it) {
    const QString& k = it.kind;
    if (k == u"MdmSndC") return {};
    if (k == u"TF") return QByteArray("Z|*|") + cp932::encode(trailer(it.trailerName, it.length)).bytes + '\x1A';
    if (k == u"T" || k == u"TM") {
        const QByteArray e = cp932::encode(w.set.CmTxE).bytes;
        const QString& end = w.cm.CmcSndTxDtEnd;
        if (end == u"T") return e;
        if (end == u"E") return QByteArray("\x1A");
        if (end == u"TE") return e + '\x1A';
        return {};
    }
    return QByteArray("\x1A");
}

// Decided by exclusion: a new kind counts as binary until it is named here.
bool isBinaryKind(const QString& k) { return k != u"T" && k != u"TM" && k != u"TF" && k != u"MdmSndC"; }

} // namespace

bool sendAllowed(Core& in) {
    CommState& m = in.w.cm;
    if (m.CmcON == 0) {
        in.setLbl(Lbl2, QStringLiteral("RS-232C が ON でない"));
        return false;
    }
    if (m.CmcRcvSw == 11 || m.CmcRcvSw == 12) {
        say(in, QStringLiteral("エラー  受信処理中"));
        return false;
    }
    // sendItem yields between its pieces, so a second send can be asked for while one still runs.
    if (m.CmcSndSw == 1) {
        say(in, QStringLiteral("エラー  送信処理中"));
        return false;
    }
    return true;
}

void sendPrepare(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    // The yield comes before the switches are set: an Esc that arrives during it is cleared below
    // and does not stop the new send.
    in.h.yield();
    m.CmcPrtOpn = 1;
    m.CmcSndSw = 1;
    m.sendEndReport = false;
    w.EscKey = 0;
    SerialPort* p = in.h.serialPort();
    // Only what a send left: a flush would also drop what a pty still holds.
    if (p && p->isOpen() && p->pendingOutput() > 0) p->discardOutput();
}

void sendDone(Core& in) { in.w.cm.CmcSndSw = 0; }

// Pieces go out until at most one piece is left; that rest and the terminator are then written
// together, so no peer check or Esc comes between them.
void sendItem(Core& in, const SendItem& it) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    SerialPort* p = in.h.serialPort();
    // Runs on every return, so that CmcSndSw cannot stay 1 and make sendAllowed refuse all later
    // sends.
    struct Done {
        Core& in;
        ~Done() { sendDone(in); }
    } done{in};
    if (!p || !p->isOpen()) return notReady(in);
    in.setLbl(Lbl3, QStringLiteral("送信中止  ⇒  Escキー"));
    in.setLbl(Lbl4, it.name + QStringLiteral(" のデータを送信"));
    p->setDtr(true);
    if (!p->dsr()) return notReady(in);
    p->setRts(true);
    const int64_t t0 = Core::nowMs();
    // These kinds are read from it.file, the others from it.text. A binary kind's transfer text
    // starts with its own header, so only TM and TF get one here.
    const bool fileKind = it.kind == u"TF" || isBinaryKind(it.kind);
    if (it.kind == u"TM") {
        if (!put(in, header(QStringLiteral("TM"), it.chars).toLatin1())) return in.setLbl(Lbl3, QStringLiteral("送信中止"));
    }
    if (it.kind == u"TF") {
        in.setLbl(Lbl3, QString::number(it.length) + QStringLiteral(" [B]  TF"));
        if (!put(in, header(QStringLiteral("TF"), it.length).toLatin1())) return in.setLbl(Lbl3, QStringLiteral("送信中止"));
    } else if (fileKind) {
        in.setLbl(Lbl3, QString::number(it.count) + QStringLiteral(" [B],  ") + QString::number(it.length) +
                            QStringLiteral(" [B]  ") + it.kind);
    } else {
        in.setLbl(Lbl3, QString::number(it.chars) + QStringLiteral(" [字]  ") + it.kind);
    }

    QFile f;
    QByteArray buf;   // the bytes still to send
    qint64 total = 0;
    if (fileKind) {
        f.setFileName(it.file);
        if (!f.open(QIODevice::ReadOnly)) {
            in.setLbl(Lbl2, QStringLiteral("ファイルが見つからない"));
            return;
        }
        total = f.size();
    } else {
        buf = it.text;
        total = buf.size();
    }
    // With CmcSndChrNmb 100 and an output buffer of 32500 the pieces are 100 bytes; a zero or
    // negative setting gives 1.
    qsizetype pl = std::max<qint64>(1, std::min<qint64>(m.CmcSndChrNmb, m.CmcOtBffrSz));
    qint64 consumed = 0;
    // Keeps at least two pieces and two bytes in buf while the file lasts, so that boundary() sees
    // a whole piece with both bytes of its last character.
    auto refill = [&] {
        if (fileKind && buf.size() < 2 * pl + 2 && !f.atEnd()) buf += f.read(std::max<qint64>(65536, 2 * pl + 2));
    };
    if (fileKind && total <= pl)
        in.setLbl(Lbl2, QStringLiteral("送信中 [") + eventNumber(in) + QStringLiteral("] ") + QString::number(total) +
                            QStringLiteral("[B]"));
    for (;;) {
        refill();
        const qint64 remaining = total - consumed;
        if (remaining <= pl) break;   // the last piece, below
        // Near the end the pieces shrink, so that the last one stays short.
        if (remaining < 2 * pl) {
            // With pl 100 and 150 bytes left, q is 10 and the pieces become 10 bytes; with pl 10
            // and 15 left, q is 1 and they become 1.
            const qsizetype q = pl / 10;
            pl = (q > 9 && remaining >= 2 * q) ? q : 1;
            if (remaining <= pl) break;
        }
        in.setLbl(Lbl2, QStringLiteral("送信中 [") + eventNumber(in) + QStringLiteral("] ") + QString::number(remaining) +
                            QStringLiteral("[字]"));
        in.h.yield();
        const qsizetype n = boundary(buf, pl);
        const Check c = peerCheck(in);
        if (c == Check::NotReady) return notReady(in);
        if (c == Check::Stopped) return;
        if (!put(in, buf.left(n))) {
            if (w.EscKey) {
                w.EscKey = 0;
                in.setLbl(Lbl3, QStringLiteral("送信中止"));
            } else {
                notReady(in);
            }
            return;
        }
        buf.remove(0, n);
        consumed += n;
    }
    refill();
    while (fileKind && !f.atEnd()) buf += f.read(65536);
    // Tested before the last write, so that a file with a read error does not get the terminator
    // of a complete one.
    if (f.isOpen() && f.error() != QFileDevice::NoError) return in.fault(57, QStringLiteral("CmmcSndSt"));
    const Check c = peerCheck(in);
    if (c == Check::NotReady) return notReady(in);
    if (c == Check::Stopped) return;
    if (!put(in, buf + terminator(w, it))) return notReady(in);
    (void)t0;
    // sendEnd takes the elapsed time from this field, so it must be set before the call.
    w.cm.sndStartMs = t0;
    sendEnd(in, 1, it);
}

void sendEnd(Core& in, int mode, const SendItem& it) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    // Mode 0 keeps the event text of before and shows 0 seconds.
    if (mode == 1) m.sndEventText = QStringLiteral("送信終了(Program) [");
    in.setLbl(Lbl2, m.sndEventText + eventNumber(in) + QStringLiteral("](3=CTS,4=DSR,5=CD)"));
    QString summary;
    if (it.kind == u"TF") summary = QString::number(it.length) + QStringLiteral("[B]");
    else if (isBinaryKind(it.kind)) summary = QString::number(it.count) + QStringLiteral("[B],  ") + QString::number(it.length) + QStringLiteral("[B]");
    else summary = QString::number(it.chars) + QStringLiteral("[字]");
    w.L3Cptn = seconds(mode == 1 ? Core::nowMs() - m.sndStartMs : 0) + QStringLiteral("[Sec] (送信)  ") + summary + QChar(' ') + it.kind;
    in.setLbl(Lbl3, w.L3Cptn);
    // The figure grows with the item: a length of 3000 gives 5000, and the cap holds it at 62000
    // for long items.
    drain(in, 2000 + int(std::min<qint64>(60000, it.length)));
    m.sendEndReport = true;
    m.CmcSndSw = 0;
}

} // namespace morva::comm
