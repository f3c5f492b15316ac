// Sending (Alt+S, Alt+B, Alt+M, "%CTS", "%CBS", "%MCS"): choosing the item
// from the program text, the data text, the memories, the pictures or a
// file, and its transfer form; the writing itself is comm/send.cpp.
#include "lang/comm_cmds.h"
#include "comm/line.h"
#include "comm/send.h"
#include "comm/transfer_form.h"
#include "base/cp932.h"
#include "base/textfile.h"
#include "graphics/state_graph.h"
#include "lang/interp.h"
#include "lang/picture_memory.h"
#include "lang/records.h"
#include "text/pages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace morva {

namespace {

// Chooses what to send and hands it to comm::sendItem as a SendItem, which carries either encoded
// text or a file path with its length and count. commSend asks sendAllowed, calls sendPrepare and
// then picks the source: the modem command in J1, a text, a text file chosen by the user, or
// binary data turned into text by binaryToText. Missing data, a cancelled dialog or a failed
// conversion leaves before sendItem, but sendDone still runs.
const QString kSndProc = QStringLiteral("CmmcSndSt");
const QString kNoData = QStringLiteral("送信データが記録されていない");

QString tmpPath(const Workbench& w, const char* name) { return QDir(tempFolder(w)).filePath(QString::fromLatin1(name)); }

// A text CP932 cannot carry is refused, naming its first such character.
bool encodable(Interp& in, const QString& text, QByteArray& out) {
    // out is filled only on success, so a caller must not use it after false.
    const cp932::Encoded e = cp932::encodeExact(text);
    if (e.ok) {
        out = e.bytes;
        return true;
    }
    // badIndex counts UTF-16 units. Converting from there to UCS-4 keeps a surrogate pair
    // together, so the message shows the whole character.
    const char32_t c = QStringView(text).mid(e.badIndex).toUcs4().value(0);
    in.w.cm.CmcRcvPhs = 9;
    in.err(QStringLiteral("CP932 (Shift_JIS) で送れない文字 「") + QString::fromUcs4(&c, 1) + QStringLiteral("」 (") +
               QString::number(e.badIndex + 1) + QStringLiteral("字目) があるので送信しない"),
           kErMsg, kSndProc);
    return false;
}

void sourceFault(Interp& in, const QString& text, const QString& kind = QStringLiteral("ErMsgNPg")) {
    // commPoll does nothing in phase 9.
    in.w.cm.CmcRcvPhs = 9;
    in.err(text, kind, kSndProc);
}

// The text of the text sources; false after a report.
bool textSource(Interp& in, QString& text, QString& desc) {
    Workbench& w = in.w;
    const QString& s = w.cm.CmcSndTDt;
    if (s == u"T") {
        pages::gather(in);
        text = w.TFXAll;
        desc = QStringLiteral("TxtBx ( ") + w.tx.TFXFilePath + QStringLiteral(" )");
        return true;
    }
    if (s == u"D") {
        text = records::dataWhole(w);
        desc = QStringLiteral("DtTxtBx");
        return true;
    }
    if (s.startsWith(u'#')) {
        // The length is tested first, so s[1] exists when the digit is looked at.
        if (s.size() != 2 || s[1] < u'1' || s[1] > u'3') {
            sourceFault(in, QStringLiteral("CmCnt の設定   #_"));
            return false;
        }
        const int n = s[1].unicode() - u'0';
        text = w.TxtM[size_t(n)];
        desc = QStringLiteral("TxtMmry") + QString::number(n) + QStringLiteral("( ") + w.TxtMName[size_t(n)] + QStringLiteral(" )");
        return true;
    }
    if (s.startsWith(u'J')) {
        double v = 0;
        if (!comm::readNumber(in, s, v)) {
            sourceFault(in, QStringLiteral("CmCnt の設定   J_"));
            return false;
        }
        const double k = std::nearbyint(v);
        // Negated so that NaN is refused as well; k is used as an index below.
        if (!(k >= 0 && k <= 22000)) {
            sourceFault(in, QStringLiteral("通信"), QStringLiteral("JEr"));
            return false;
        }
        text = w.rc.JMmry[size_t(k)];
        desc = QStringLiteral("J") + QString::number(int(k));
        return true;
    }
    sourceFault(in, QStringLiteral("送信元不明"));
    return false;
}

std::optional<QString> pickFile(Interp& in, const QString& folder, const QString& filter) {
    FileDialogRequest q;
    q.folder = folder;
    q.filter = filter;
    return in.h.openFileDialog(q);
}

// Bytes of a memory through the transfer form; false when there is nothing to send.
bool convertBytes(Interp& in, const QByteArray& bytes, const QString& name, const QString& kind, comm::SendItem& it) {
    const QString tmp = tmpPath(in.w, "CmSndTmp.Bnr");
    QString why;
    if (const int fault = textfile::writeBytes(tmp, bytes, &why)) {
        in.fault(fault, kSndProc);
        return false;
    }
    const comm::Encoded e = comm::binaryToText(in, tmp, name, kind);
    // Removed before the result is looked at, so a failed conversion leaves no temporary file
    // behind either.
    QFile::remove(tmp);
    if (!e.ok) return false;
    it.file = e.path;
    it.count = e.count;
    it.length = e.length;
    return true;
}

} // namespace

void commSend(Interp& in, const QString& request) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    // A refused request leaves before Done exists, so sendDone is not run for a send that was
    // never prepared.
    if (!comm::sendAllowed(in)) return;
    comm::sendPrepare(in);
    // Created right after sendPrepare, so each later return is matched by sendDone, which runs
    // after sendItem or sendEnd.
    struct Done {
        Core& in;
        ~Done() { comm::sendDone(in); }
    } done{in};
    comm::SendItem it;
    auto noData = [&] {
        comm::sendEnd(in, 0, it);
        // Set after sendEnd, so that a label written there cannot hide this reason.
        in.setLbl(Lbl2, kNoData);
    };
    if (request == u"MdmSndC") {
        it.kind = request;
        const QString text = w.rc.JMmry[1];
        if (text.isEmpty()) return noData();
        if (!encodable(in, text, it.text)) return;
        // Characters, not bytes: two kanji give 2 here and 4 bytes in it.text.
        it.chars = text.size();
        it.name = QStringLiteral("J1");
    } else if (request == u"T" && m.CmcSndTDt != u"TF") {
        it.kind = m.CmcSndTxDtSt == u"T" ? QStringLiteral("TM") : QStringLiteral("T");
        QString text;
        if (!textSource(in, text, it.name)) return;
        if (text.isEmpty()) return noData();
        if (!encodable(in, text, it.text)) return;
        it.chars = text.size();
    } else if (request == u"T") {
        it.kind = QStringLiteral("TF");
        const std::optional<QString> path =
            pickFile(in, w.tx.dirF7, QStringLiteral("All( *.* )|*.*|TXT, INI, CSV|*.Txt;*.Ini;*.Csv|"));
        if (!path) return in.setLbl(Lbl3, QStringLiteral("送信中止"));
        QFile f(*path);
        if (!f.open(QIODevice::ReadOnly)) return in.setLbl(Lbl2, QStringLiteral("ファイルが見つからない"));
        const QByteArray bytes = f.readAll();
        if (bytes.isEmpty()) return noData();
        // Sent as a text: it must be one, or the peer records something else.
        const cp932::Decoded d = cp932::decode(bytes);
        if (!d.ok) {
            m.CmcRcvPhs = 9;
            return in.err(QStringLiteral("CP932 (Shift_JIS) のテキストでないので送信しない  (") + QString::number(d.badOffset + 1) +
                              QStringLiteral(" バイト目)"),
                          kErMsg, kSndProc);
        }
        it.file = *path;
        // The file goes out as it is, with no transfer form, so the count equals its length in
        // bytes.
        it.length = bytes.size();
        it.count = it.length;
        it.trailerName = comm::trailerName(*path);
        it.name = *path;
    } else {
        const QString& b = m.CmcSndBDt;
        if (b == u"BF" || b == u"PF" || b == u"SF" || b == u"VF" || b == u"QF") {
            it.kind = b;
            const std::optional<QString> path = pickFile(in, binaryFolder(w), QStringLiteral("All ( *.* )|*.*|"));
            if (!path) return in.setLbl(Lbl3, QStringLiteral("送信中止"));
            // Choosing this temporary file would make the conversion read and write the same file.
            // Both are compared as absolute paths, so a relative spelling is caught too.
            if (QFileInfo(*path).absoluteFilePath() == QFileInfo(tmpPath(w, "BTxtTmp.TXT")).absoluteFilePath())
                return in.setLbl(Lbl2, QStringLiteral("入出力のファイル名が同じ"));
            const comm::Encoded e = comm::binaryToText(in, *path, comm::trailerName(*path), b);
            // Asked before ok, so an empty file gets the "no data" message and does not leave
            // without one.
            if (e.empty) return noData();
            if (!e.ok) return;
            it.file = e.path;
            it.count = e.count;
            it.length = e.length;
            it.name = *path;
        } else if (b == u"QT" || b == u"QD") {
            // The text is encoded in CP932 and then sent in the binary transfer form. A receiver
            // finishing kind QM decodes it back to a text and records it in its text target.
            it.kind = QStringLiteral("QM");
            QString text;
            if (b == u"QT") {
                pages::gather(in);
                text = w.TFXAll;
                in.setLbl(Lbl4, QStringLiteral("Q  TxtBx ( ") + w.tx.TFXFilePath + QStringLiteral(" )"));
            } else {
                text = records::dataWhole(w);
                in.setLbl(Lbl4, QStringLiteral("Q  DtTxtBx"));
            }
            if (text.isEmpty()) return noData();
            QByteArray bytes;
            if (!encodable(in, text, bytes)) return;
            it.name = b + QStringLiteral(".TXT");
            if (!convertBytes(in, bytes, it.name, it.kind, it)) return;
        } else {
            int n = 0;
            if (b == u"P" || b == u"p") {
                it.kind = QStringLiteral("PM");
                if (b == u"p" && w.gr.BxPctrVVsbl < AddShown) {
                    in.setLbl(Lbl2, QStringLiteral("追加ピクチャーが表示されてない"));
                    return;
                }
                // "P" records picture 1 and "p" picture 2 into binary memory 0. n stays 0, so the
                // lines below send what was just recorded.
                if (!picture::recordInto(in, b == u"P" ? 1 : 2, 0)) return;
            } else {
                it.kind = QStringLiteral("BM");
                // "B2" gives memory 2; a name of any other length gives memory 0.
                n = b.size() == 2 ? b[1].unicode() - u'0' : 0;
            }
            const BinaryMemory& mem = w.tx.bnry[size_t(std::clamp(n, 0, 3))];
            if (mem.bytes.isEmpty()) return noData();
            in.setLbl(Lbl4, QStringLiteral("BnryM") + QString::number(n));
            it.name = mem.name.isEmpty() ? QStringLiteral("BnryM") + QString::number(n) : comm::trailerName(mem.name);
            if (!convertBytes(in, mem.bytes, it.name, it.kind, it)) return;
        }
        // An Esc pressed while the binary data were prepared stops the send before sendItem. The
        // key is cleared so that it does not also stop what runs next.
        if (w.EscKey) {
            w.EscKey = 0;
            return in.setLbl(Lbl3, QStringLiteral("送信準備中止"));
        }
    }
    comm::sendItem(in, it);
}

} // namespace morva
