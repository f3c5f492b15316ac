// The read of each receive poll and the receive operations.
#include "comm/receive.h"
#include "comm/line.h"
#include "comm/transfer_form.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "base/workbench.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace morva::comm {

namespace {

const QString kNotOn = QStringLiteral("RS-232C が ON でない");

void say(Core& in, const QString& t) { in.printColumn(t, in.w.cm.PrintStep); }

// Rounds to tenths of a second: 12345 ms gives 123.45, rounded to 123, shown as 12.3.
QString seconds(int64_t ms) { return numText(std::round(double(ms) / 100.0) / 10.0); }

QString rcvPath(const Workbench& w) { return QDir(tempFolder(w)).filePath(QStringLiteral("RcvTmp.TXT")); }

// The trailer after "Z|*|": from the first "|" on; empty without one.
QString trailerAfter(const QByteArray& afterMarker) {
    const qsizetype bar = afterMarker.indexOf('|');
    return bar < 0 ? QString() : cp932::decode(afterMarker.mid(bar)).text;
}

// Both end states, 2 here and 20 in empty, outlast the poll: readPoll leaves them in place and
// refuses further ordinary polls until the switch is 0 again.
void complete(CommState& m) { m.CmcRcvSw = 2; }
void empty(CommState& m) {
    m.rcvTrailer.clear();
    m.CmcRcvSw = 20;
}

void showSize(Core& in) {
    CommState& m = in.w.cm;
    // In a header such as "|TM|_35_" the characters at 5 and 6 are the digit and the exponent,
    // here 300K.
    const QString h = m.rcvHeader;
    const QString size = h.size() >= 8 ? sizeText(h[5], h[6]) : QStringLiteral("不明");
    in.w.tx.L2Cptn = m.rcvKind + QStringLiteral("  ") + size + (m.rcvKind == u"TM" ? QStringLiteral("[字]") : QStringLiteral("[B]")) +
                     QStringLiteral("(K=1000, M=1000K)");
    in.setLbl(Lbl2, in.w.tx.L2Cptn);
}

bool writeReceived(Core& in, const QByteArray& bytes) {
    CommState& m = in.w.cm;
    // The writer is made on the first write, so a caller need not have opened the file.
    if (!m.rcvFile) m.rcvFile = std::make_shared<safewrite::Writer>(rcvPath(in.w));
    m.rcvCount += bytes.size();
    return m.rcvFile->write(bytes);
}

// The end of a text (T, TM, MdmJ) searched from `from`. The bytes after an
// end are the next reception's.
void textEnd(Core& in, qsizetype from, bool last) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    QString& t = m.rcvText;
    // Only the new part is searched, as earlier parts were searched when they came. An end at
    // position 0 means an empty text, reported as no data.
    const qsizetype sub = t.indexOf(QChar(26), std::max<qsizetype>(0, from));
    if (sub == 0) {
        m.rcvLeft = cp932::encode(t.mid(1)).bytes + m.rcvLeft;
        t.clear();
        in.setLbl(Lbl2, QStringLiteral("受信データがない"));
        return empty(m);
    }
    if (sub > 0) {
        // The rest is encoded back to bytes and put in front of rcvLeft, so the next read takes it
        // before anything newer from the port.
        m.rcvLeft = cp932::encode(t.mid(sub + 1)).bytes + m.rcvLeft;
        t.truncate(sub);
        return complete(m);
    }
    const QString& e = w.set.CmTxE;
    if (m.CmcRcvTxEDtct == 1 && !e.isEmpty() && t.size() >= e.size()) {
        // Steps back far enough to find an end text split between two reads: with 3 characters and
        // from = 10 the search starts at 8. Except on the last read it starts at 1 or later, so an
        // end text at the very beginning does not finish the reception.
        const qsizetype start = last ? 0 : std::max<qsizetype>(1, from - e.size() + 1);
        const qsizetype at = t.indexOf(e, start);
        if (at >= 0) {
            m.rcvLeft = cp932::encode(t.mid(at + e.size())).bytes + m.rcvLeft;
            t.truncate(at);
            return complete(m);
        }
    }
    if (m.CmcRTxtLm != 0 && t.size() >= m.CmcRTxtLm) {
        t.truncate(m.CmcRTxtLm);
        return complete(m);
    }
    // Applies only while CmcRTxtLm is 0; a set limit has already been handled above.
    if (m.CmcRTxtLm == 0 && t.size() >= m.rcvTextCap) {
        // Nothing set a limit: a text without end would fill the memory.
        t.truncate(m.rcvTextCap);
        in.setLbl(Lbl2, QStringLiteral("受信テキストを ") + QString::number(m.rcvTextCap) + QStringLiteral(" 字で打ち切り"));
        return complete(m);
    }
}

// A file transfer's new piece (3.7). The previous piece was held back so
// that a "Z|*|" split between two reads never reaches the file.
void continueTransfer(Core& in, const QByteArray& piece, bool last) {
    CommState& m = in.w.cm;
    const qsizetype sub = piece.indexOf('\x1A');
    if (sub < 0 && !last) {
        // The file runs one piece behind the line: the previous piece is written and the new one
        // takes its place in rcvLast.
        if (!m.rcvLast.isEmpty()) writeReceived(in, m.rcvLast);
        m.rcvLast = piece;
        return;
    }
    // On the last read a missing 0x1A is only reported, and the transfer ends with what has
    // arrived.
    if (sub < 0) say(in, QStringLiteral("EOF がない"));
    else m.rcvLeft = piece.mid(sub + 1) + m.rcvLeft;
    QByteArray joined = m.rcvLast + (sub < 0 ? piece : piece.left(sub));
    m.rcvLast.clear();
    // Set before the marker is looked for; the empty call below overrides it when a kind other
    // than TF has no marker.
    complete(m);
    // The last marker counts, so the same four characters inside the data do not cut it short.
    const qsizetype z = joined.lastIndexOf("Z|*|");
    if (z < 0) {
        in.setLbl(Lbl2, QStringLiteral("Z|*| の検出なし"));
        if (m.rcvKind != u"TF") {
            in.setLbl(Lbl2, QStringLiteral("Z|*| がない"));
            return empty(m);
        }
        m.rcvTrailer.clear();
    } else {
        m.rcvTrailer = trailerAfter(joined.mid(z + 4));
        // A TF file ends before the marker. The other kinds keep marker and trailer in the file,
        // just as they keep their header.
        if (m.rcvKind == u"TF") joined.truncate(z);
    }
    writeReceived(in, joined);
}

// Decides from the first characters what is being received. A header has eight, such as
// "|TF|_35_"; TM continues as text without it, the file kinds continue from the raw bytes, and
// anything else, an unknown kind included, becomes plain text T with nothing removed.
void classify(Core& in, bool last) {
    CommState& m = in.w.cm;
    const QString& t = m.rcvText;
    // A header counts only at the start of a reception.
    const bool header = t.size() >= 8 && t[0] == u'|' && t.mid(3, 2).compare(QStringLiteral("|_"), Qt::CaseInsensitive) == 0 &&
                        t[7] == u'_';
    const QString kind = header ? t.mid(1, 2) : QString();
    if (kind == u"TM") {
        m.rcvKind = kind;
        m.rcvHeader = t.left(8);
        showSize(in);
        m.rcvText.remove(0, 8);
        m.rcvFirst.clear();
        return textEnd(in, 0, last);
    }
    if (header && isFileKind(kind)) {
        m.rcvKind = kind;
        m.rcvHeader = t.left(8);
        showSize(in);
        // The file is built from the undecoded bytes in rcvFirst, so the decoded text and the
        // decoder's state are dropped.
        QByteArray raw = m.rcvFirst;
        m.rcvFirst.clear();
        m.rcvText.clear();
        m.decoder.reset();
        if (kind == u"TF") raw.remove(0, 8);
        m.rcvFile = std::make_shared<safewrite::Writer>(rcvPath(in.w));
        m.rcvCount = 0;
        const qsizetype sub = raw.indexOf('\x1A');
        if (sub == 0) {
            m.rcvLeft = raw.mid(1) + m.rcvLeft;
            return empty(m);
        }
        return continueTransfer(in, raw, last);
    }
    m.rcvKind = m.rcvHeader = QStringLiteral("T");
    m.rcvFirst.clear();
    textEnd(in, 0, last);
}

void idle(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    SerialPort* p = in.h.serialPort();
    // Acts about every 3 seconds whatever the poll interval: at 100 ms the 30th empty poll gives
    // 3000 and passes. The product is taken in 64 bits so that it cannot overflow an int.
    if (int64_t(m.CmcRcvDtRcIntrvl) * ++m.rcvIdle1 <= 2999) return;
    m.rcvIdle1 = 0;
    const bool rs = m.CmcMdmMdSw == 0;
    const bool ready = p && p->dsr();
    const QString peer = ready ? QStringLiteral("[受信準備ＯＮ(送信先)]") : QStringLiteral("[受信準備ＯＦＦ(送信先)]");
    in.setLbl(Lbl2, eventLine(in) + (rs ? QChar(' ') + peer : QString()));
    // Output waiting for a peer that is not ready is thrown away, in RS-232C mode only. With
    // QtSerialLine an unreadable DSR counts as ready, so nothing is discarded there.
    if (rs && !ready && p && p->pendingOutput() > 0) {
        p->discardOutput();
        say(in, QStringLiteral("送信バッファーデータを消去"));
    }
    // Every 20th of these rounds, about once a minute, the silence is also printed.
    if (++m.rcvIdle2 > 19) {
        m.rcvIdle2 = 0;
        say(in, QStringLiteral("受信がない ") + (rs ? peer : QString()));
        in.setLbl(Lbl2, eventLine(in));
    }
}

} // namespace

// Writes digit × 10^e in short form, with e as one hexadecimal digit: '3' and '5' give "300K", '2'
// and '7' give "20M". Lower-case letters are not found and give "不明".
QString sizeText(QChar digit, QChar e) {
    static const char* const suffix[] = {"", "0", "00", "K", "0K", "00K", "M", "0M", "00M",
                                         "G", "0G", "00G", "T", "0T", "00T", "P"};
    const QString x = QStringLiteral("0123456789ABCDEF");
    if (e == u'G') return QStringLiteral("10^16≦");
    const qsizetype i = x.indexOf(e);
    if (i < 0) return QStringLiteral("不明");
    return QString(digit) + QString::fromLatin1(suffix[i]);
}

// TM is left out on purpose of the callers' logic: it has a header but is kept as text, not
// written to the file. The comparison is case-sensitive.
bool isFileKind(const QString& k) {
    static const char16_t* const kinds[] = {u"TF", u"BF", u"PF", u"SF", u"VF", u"QF", u"BM", u"PM", u"SM", u"VM", u"QM"};
    for (const char16_t* x : kinds)
        if (k == QStringView(x)) return true;
    return false;
}

// Leaves held and rcvLeft alone: they carry bytes that belong to the next reception. Setting the
// switch to 0 lets readPoll work again.
void clearReception(Core& in) {
    CommState& m = in.w.cm;
    m.rcvKind.clear();
    m.rcvHeader.clear();
    m.rcvText.clear();
    m.rcvTrailer.clear();
    m.rcvFirst.clear();
    m.rcvLast.clear();
    m.rcvPiece.clear();
    m.rcvCount = 0;
    m.decoder.reset();
    m.rcvFile.reset();
    m.CmcRcvSw = 0;
}

void restartReceiving(Core& in) { startReceiving(in); }

void readPoll(Core& in, bool last) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    SerialPort* p = in.h.serialPort();
    // An ordinary poll runs only with the switch at 0; a last read runs whatever its value, to
    // finish what is there.
    if (!p || !p->isOpen() || (!last && m.CmcRcvSw != 0)) return;
    // Fixing the kind beforehand skips the header check, so the bytes go straight to textEnd.
    if (m.CmcMdmRcvJSw == 1) m.rcvKind = QStringLiteral("MdmJ");
    if (m.sendEndReport && p->pendingOutput() == 0 && m.rcvKind != u"MdmJ") {
        say(in, QStringLiteral("バッファーデータ 送信終了"));
        m.sendEndReport = false;
    }
    // Oldest first: held bytes, then those left behind an earlier end, then the port's. Another
    // order would scramble the data.
    QByteArray bytes = m.held + m.rcvLeft;
    m.held.clear();
    m.rcvLeft.clear();
    if (p->bytesWaiting() > 0) bytes += p->readAll();
    // Kind N goes on even without new bytes, so that a short start such as "OK" is classified at
    // the next poll instead of waiting for more.
    if (bytes.isEmpty() && m.rcvKind != u"N") {
        if (!last) idle(in);
        return;
    }
    m.rcvIdle1 = m.rcvIdle2 = 0;
    // Marks the poll as busy, so a nested ordinary poll returns at once. The last line releases it
    // unless the reception has ended.
    if (!last) m.CmcRcvSw = 3;
    // A binary transfer is ASCII; only the first 200 characters are shown.
    const bool binary = isFileKind(m.rcvKind) && m.rcvKind != u"TF";
    const QString piece = binary ? QString::fromLatin1(bytes.left(200)) : m.decoder.decode(bytes);
    if (m.rcvKind.isEmpty()) {
        m.rcvStartMs = Core::nowMs();
        m.rcvFirst = bytes;
        m.rcvText = piece;
        // Up to 9 characters may be a header still arriving, so the decision waits one poll under
        // kind N.
        if (m.rcvText.size() <= 9 && !last) {
            m.rcvKind = m.rcvHeader = QStringLiteral("N");
        } else {
            classify(in, last);
        }
    } else if (m.rcvKind == u"N") {
        m.rcvFirst += bytes;
        m.rcvText += piece;
        classify(in, last);
    } else if (m.rcvKind == u"T" || m.rcvKind == u"TM" || m.rcvKind == u"MdmJ") {
        const qsizetype from = m.rcvText.size();
        m.rcvText += piece;
        // The last read searches the whole text again, which also allows an end text at position
        // 0.
        textEnd(in, last ? 0 : from, last);
    } else {
        continueTransfer(in, bytes, last);
    }
    // What arrived, in the picture box; a file transfer's hexadecimal only in part.
    m.rcvPiece = piece;
    if (!piece.isEmpty()) say(in, piece.size() > 200 ? piece.left(200) : piece);
    const QString l1 = isFileKind(m.rcvKind) ? QString::number(m.rcvCount) + QStringLiteral("[B](2X)  ") + m.rcvHeader
                                        : QString::number(m.rcvText.size()) + QStringLiteral("[字]  ") + m.rcvHeader;
    in.setLbl(Lbl1, l1);
    in.setLbl(Lbl3, seconds(Core::nowMs() - m.rcvStartMs) + QStringLiteral("[Sec] ") + m.rcvKind);
    if (!last && m.CmcRcvSw != 2 && m.CmcRcvSw != 20) m.CmcRcvSw = 0;
}

// Commits the received file and returns its path, or an empty string after a report. A piece still
// held in rcvLast, as after a transfer broken off before its end, is written first; without any
// writer one is created and committed with nothing written.
QString finishReceiveFile(Core& in) {
    CommState& m = in.w.cm;
    if (!m.rcvFile) m.rcvFile = std::make_shared<safewrite::Writer>(rcvPath(in.w));
    if (!m.rcvLast.isEmpty()) {
        writeReceived(in, m.rcvLast);
        m.rcvLast.clear();
    }
    const safewrite::Result r = m.rcvFile->commit();
    // Released before the result is checked, so a failed commit leaves no old writer for the next
    // reception.
    m.rcvFile.reset();
    if (!r.ok()) {
        const int n = textfile::writeFault(r.err);
        if (textfile::isFileFault(n)) in.setLbl(Lbl2, textfile::notFoundText(r.why));
        else in.fault(n, QStringLiteral("CmmcRcvInpt"));
        return QString();
    }
    return rcvPath(in.w);
}

void recordNow(Core& in) {
    CommState& m = in.w.cm;
    if (m.CmcON == 0) return in.setLbl(Lbl2, kNotOn);
    if (m.CmcRcvSw == 11 || m.CmcRcvSw == 12) return say(in, QStringLiteral("エラー  受信処理中"));
    if (m.CmcSndSw == 1) return say(in, QStringLiteral("エラー  送信処理中"));
    // The phase is set before polling starts, so the first tick already finds it.
    m.CmcRcvPhs = 5;
    if (SerialPort* p = port(in)) p->startPolling(m.CmcRcvDtRcIntrvl);
}

void waitWithLimit(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    if (m.CmcON == 0) return in.setLbl(Lbl2, kNotOn);
    m.CmcRcvHLTOffSw = 1;
    const double s = std::fabs(w.X());
    // The sign of X is ignored: -2.5 and 2.5 both give 2500 ms from now. The cap of 1e9 seconds
    // keeps the product well within 64 bits.
    m.rcvLimitMs = Core::nowMs() + int64_t(std::min(s, 1e9) * 1000);
    m.CmcRcvPhs = 4;
    if (SerialPort* p = port(in)) p->startPolling(m.CmcRcvDtRcIntrvl);
}

void stopReceiving(Core& in) {
    CommState& m = in.w.cm;
    if (m.CmcON == 0) return in.setLbl(Lbl2, kNotOn);
    if (m.CmcMdmMdSw == 1 && m.CmcMdmCmndMdSw == 1) return in.setLbl(Lbl2, QStringLiteral("データモードでない"));
    // Phase and switch change and polling stops before the message goes out, so ordinary polls
    // read nothing while sendNow waits.
    m.CmcRcvPhs = 10;
    m.CmcRcvSw = 10;
    m.rcvKind.clear();
    SerialPort* p = in.h.serialPort();
    if (p) p->stopPolling();
    // The closing 0x1A is the same end mark that textEnd looks for, so a peer working this way
    // sees a complete text.
    sendNow(in, QByteArray("\r\n") + cp932::encode(QStringLiteral("データ受信中止")).bytes + "\r\n\x1A");
    // DTR drops only after the message has been sent, and only without a modem, which would
    // commonly hang up on it.
    if (p && m.CmcMdmMdSw == 0) p->setDtr(false);
    say(in, QStringLiteral("データ受信中止 (受信再開 ⇒ Alt+R, R)"));
}

} // namespace morva::comm
