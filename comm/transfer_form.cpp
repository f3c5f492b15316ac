// The transfer form: binary files to transfer texts and back, plain and
// enciphered, in blocks; the two conversion menus, "%CTF"/"%CBF" and the
// preparation entry of the enciphered transfer.
#include "comm/transfer_form.h"
#include "comm/line.h"
#include "base/cp932.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "base/safe_write.h"
#include "base/textfile.h"
#include "base/workbench.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace morva::comm {

namespace {

// The letters' substitution of the enciphered form: A..F become these.
constexpr char kLetters[] = "CEAFBD";
// The index is the value of the half byte. encodeBytes and Digits both build on this order, so a
// change to one of them alone would break the way back.
constexpr char kHex[] = "0123456789ABCDEF";
constexpr qint64 kEncodeBlock = 1024;
// Counted in characters of the text, so one full block yields 512000 bytes.
constexpr qint64 kDecodeBlock = 1024000;

QString tmpPath(const Workbench& w, const QString& name) { return QDir(tempFolder(w)).filePath(name); }

QString seconds(int64_t ms) { return numText(std::round(double(ms) / 100.0) / 10.0); }

// A usable digit table: ten different digits; else the built-in one.
QByteArray digitTable(const QString& bt) {
    // Ten characters that contain all ten digits can hold none twice, so the substitution can be
    // reversed. "0012345678" lacks the 9 and gives the built-in table.
    QByteArray t = bt.toLatin1();
    bool ok = t.size() == 10;
    for (char d = '0'; ok && d <= '9'; ++d) ok = t.contains(d);
    return ok ? t : QByteArray(kDefaultCmcBT);
}

// Value of a body character (after the inverse substitution); -1 for none.
struct Digits {
    // Characters outside the sixteen in use stay -1, among them Z, line ends and the small letters
    // a to f. When deciphering, each digit's value is its position in the table, the reverse of
    // what encodeBytes does.
    int value[256];
    Digits(bool decipher, const QByteArray& table) {
        for (int& v : value) v = -1;
        for (int d = 0; d < 16; ++d) {
            char c = kHex[d];
            if (decipher) c = d < 10 ? table[d] : kLetters[d - 10];
            value[uint8_t(c)] = d;
        }
    }
};

// Thrown inside the two converters and caught at their end. `why` holds the path or the reason and
// is shown only for file faults.
struct Fault {
    int number;
    QString why = {};
};

void reportFault(Core& in, const Fault& f, const QString& proc) {
    // A file fault becomes a plain message in Lbl2 and leaves no fault pending; other numbers go
    // the general way under the name of the procedure.
    if (textfile::isFileFault(f.number)) {
        in.w.PendFault = 0;
        in.setLbl(Lbl2, textfile::notFoundText(f.why));
    } else {
        in.fault(f.number, proc);
    }
}

void say(Core& in, const QString& text) { in.printColumn(text, in.w.cm.PrintStep); }

// Both sides are made absolute, so a relative spelling of the same file is found too. A source
// that is also the output would be replaced by its own conversion.
bool sameAsOutput(const Workbench& w, const QString& path) {
    const QString c = QFileInfo(path).absoluteFilePath();
    for (const char* n : {"BTxtTmp.TXT", "QTTmp.TXT"})
        if (c == QFileInfo(tmpPath(w, QString::fromLatin1(n))).absoluteFilePath()) return true;
    return false;
}

} // namespace

// The first digit and the exponent, with the rest cut off: 2048 gives "23", 1999 gives "13", zero
// and negative sizes give "00". Exponents 10 to 15 are written A to F, and G stands for 16 and
// above.
QString sizeCode(qint64 s) {
    // The exponent is the digit count less one: a floating log10 of an exact
    // power of ten can come out one too low.
    const QString d = QString::number(std::max<qint64>(s, 0));
    const int e = int(d.size()) - 1;
    const QChar x = e <= 9 ? QChar('0' + e) : e <= 15 ? QChar('A' + e - 10) : QChar('G');
    return QString(d[0]) + x;
}

// A kind of two letters makes exactly eight characters, such as "|BF|_23_" for 2048. textToBinary
// relies on this: it takes the kind from the 2nd and 3rd characters and starts the data at offset
// 8.
QString header(const QString& kind, qint64 size) {
    return QChar('|') + kind + QStringLiteral("|_") + sizeCode(size) + QChar('_');
}

// For "a.bin" and 1234 this gives a line break and "|a.bin|_1234B". nameFromTrailer and
// trailerCount take it apart again, without the line break.
QString trailer(const QString& name, qint64 count) {
    return QStringLiteral("\r\n|") + name + QStringLiteral("|_") + QString::number(count) + QChar('B');
}

QString trailerName(const QString& path) {
    // Both separators count, whatever the platform. With none found cut is -1 and the whole path
    // is the name. A path that ends in a separator gives one space, which nameFromTrailer treats
    // as no name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    const QString n = path.mid(cut + 1);
    return n.isEmpty() ? QStringLiteral(" ") : n;
}

// Decides in both directions whether the digit table applies, so the two converters agree on the
// kind.
bool isEnciphered(const QString& kind) { return kind == u"QF" || kind == u"QM"; }

// An empty result means that the kind is no binary one; textToBinary refuses its source on that
// ground.
QString defaultName(const QString& kind) {
    static const char* const names[][2] = {{"BF", "BFTmp.Bnr"}, {"PF", "PFTmp.Bnr"}, {"SF", "SFTmp.WAV"},
                                           {"VF", "VFTmp.AVI"}, {"QF", "QFTmp.Bnr"}, {"BM", "BMTmp.Bnr"},
                                           {"PM", "PMTmp.Bnr"}, {"QM", "QMTmp.Bnr"}, {"SM", "SFTmp.WAV"},
                                           {"VM", "VFTmp.AVI"}};
    for (const auto& n : names)
        if (kind == QLatin1String(n[0])) return QString::fromLatin1(n[1]);
    return QString();
}

QString outputName(const QString& t, const QString& kind) { return nameFromTrailer(t, defaultName(kind)); }

QString nameFromTrailer(const QString& t, const QString& fallback) {
    // The search starts at 2, so that a name has at least one character: "||_5B" has none and
    // gives the fallback.
    const qsizetype bar = t.indexOf(QStringLiteral("|_"), 2);
    if (!t.startsWith(u'|') || bar < 0) return fallback;
    QString name = t.mid(1, bar - 1);
    static const char16_t* const blank[] = {u" ", u"  ", u".", u" .", u". ", u" . "};
    if (name.size() > 100) return fallback;
    for (const char16_t* b : blank)
        if (name == QStringView(b)) return fallback;
    // A name from elsewhere is only a name: no folders, no way out of TmpDr.
    name = trailerName(name);
    // Tested again after the folders are gone, because the cut can leave such a rest: "x/.." has
    // become "..". The colon is refused since it can name a drive.
    if (name == u" " || name == u"." || name == u".." || name.contains(u':')) return fallback;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return fallback;
    return name;
}

qint64 trailerCount(const QString& t) {
    // The last "|_" counts here, so one inside the name does no harm to the number.
    // "|a.bin|_1234B" gives 1234. -1 means that the count is unknown, and textToBinary then
    // neither cuts nor reports missing bytes.
    const qsizetype bar = t.lastIndexOf(QStringLiteral("|_"));
    if (bar < 0) return -1;
    const qsizetype b = t.indexOf(u'B', bar + 2);
    if (b < 0) return -1;
    bool ok = false;
    const qint64 n = t.mid(bar + 2, b - bar - 2).toLongLong(&ok);
    return ok && n >= 0 ? n : -1;
}

// Each byte becomes two characters, the high half first: 0x1F gives "1F" in the plain form.
QByteArray encodeBytes(const QByteArray& bytes, bool encipher, const QString& bt) {
    char map[16];
    const QByteArray table = digitTable(bt);
    for (int d = 0; d < 16; ++d) map[d] = encipher ? (d < 10 ? table[d] : kLetters[d - 10]) : kHex[d];
    // May start uninitialized, because the loop below writes exactly two characters for each byte.
    QByteArray out(bytes.size() * 2, Qt::Uninitialized);
    char* o = out.data();
    for (char c : bytes) {
        const uint8_t b = uint8_t(c);
        *o++ = map[b >> 4];
        *o++ = map[b & 15];
    }
    return out;
}

// ---------------------------------------------------------------- binary -> text

Encoded binaryToText(Core& in, const QString& source, const QString& name, const QString& kind) {
    // The text is the header, two characters for each byte, "Z|*|", a line break and the trailer
    // with name and byte count. r.path is set from the start, so a caller must look at r.ok before
    // it uses the file.
    Workbench& w = in.w;
    const QString proc = QStringLiteral("CmmcBDtBFTF");
    Encoded r;
    r.path = tmpPath(w, QStringLiteral("BTxtTmp.TXT"));
    try {
        QFile f(source);
        if (!QFileInfo(source).isFile() || !f.open(QIODevice::ReadOnly))
            throw Fault{textfile::openFault(source, false), source};
        r.count = f.size();
        // Left before the writer is made, so an empty source does not touch the earlier output.
        if (r.count == 0) {
            r.empty = true;
            return r;
        }
        safewrite::Writer out(r.path);
        say(in, QStringLiteral("バイナリ ⇒ テキスト  ( 中止 ⇒ Escキー )"));
        const int64_t t0 = Core::nowMs();
        int64_t shown = t0;
        const bool enc = isEnciphered(kind);
        // The header carries the number of data characters, not of bytes: 1024 bytes give 2048 and
        // so the code "23".
        out.write(header(kind, r.count * 2).toLatin1());
        qint64 blocks = 0;
        while (out.ok()) {
            const QByteArray block = f.read(kEncodeBlock);
            if (block.isEmpty()) break;
            out.write(encodeBytes(block, enc, w.set.CmcBT));
            if (Core::nowMs() - shown >= 5000) {
                shown = Core::nowMs();
                in.setLbl(Lbl1, QString::number((shown - t0) / 1000) + QStringLiteral(" [Sec]"));
            }
            // Every 16 blocks, that is 16384 source bytes, the program gets a turn, and Esc is
            // noticed only then. The return skips commit().
            if (++blocks % 16 == 0) {
                in.h.yield();
                if (w.EscKey) {
                    in.setLbl(Lbl1, QStringLiteral("処理中止"));
                    say(in, QStringLiteral("処理中止"));
                    r.cancelled = true;
                    return r;
                }
            }
        }
        // An empty block ends the loop at the end of the file and also on a read error, so the two
        // are told apart here, before the trailer is written.
        if (f.error() != QFileDevice::NoError) throw Fault{57};
        cp932::Encoded nm = cp932::encode(name);
        // A name that CP932 cannot express becomes one space; the way back then uses the default
        // name of the kind.
        if (!nm.ok) nm.bytes = " ";
        const QByteArray end = QByteArray("Z|*|\r\n|") + nm.bytes + "|_" + QByteArray::number(r.count) + 'B';
        out.write(end);
        // The loop also ends when the writer is no longer ok, and such a write fault is reported
        // from the result here.
        const safewrite::Result c = out.commit();
        if (!c.ok()) throw Fault{textfile::writeFault(c.err), c.why};
        // Eight for the header, two for each byte and the end part. Three bytes named "a" give 8 +
        // 6 + 12 = 26.
        r.length = 8 + r.count * 2 + end.size();
        say(in, seconds(Core::nowMs() - t0) + QStringLiteral("[Sec]  ") + QString::number(r.count) +
                    QStringLiteral("[B]  ") + QString::number(r.length) + QStringLiteral("[B]"));
        say(in, source);
        say(in, QStringLiteral("テキストファイルに変換"));
        r.ok = true;
    } catch (const Fault& f) {
        reportFault(in, f, proc);
    }
    return r;
}

// ---------------------------------------------------------------- text -> binary

Decoded textToBinary(Core& in, const QString& source, int mode, const QString& receivedTrailer) {
    // Mode 1 converts a reception and gets its trailer from the caller; modes 0 and 10 look for it
    // in the file. Mode 10 is the "QTF" entry and the only one that deciphers without CmcRcvQSw.
    Workbench& w = in.w;
    const QString proc = QStringLiteral("CmmcBDtTFBF");
    Decoded r;
    in.h.setPointer(Pointer::Hourglass);
    // Puts the pointer back on every way out, also on the early returns for a refusal or Esc.
    struct Restore {
        Host& h;
        ~Restore() { h.setPointer(Pointer::Default); }
    } restore{in.h};
    try {
        QFile f(source);
        if (!QFileInfo(source).isFile() || !f.open(QIODevice::ReadOnly))
            throw Fault{textfile::openFault(source, false), source};
        const int64_t t0 = Core::nowMs();
        const qint64 L = f.size();
        const QByteArray head = f.read(8);
        r.kind = QString::fromLatin1(head.mid(1, 2));
        if (mode == 1) {
            r.trailerText = receivedTrailer;
        } else {
            // Only the last 150 bytes are searched, or the whole file if it is shorter. The search
            // for the bar starts after "Z|*|" and so passes over the line break. If no trailer is
            // found, the default name is used and the count stays unknown.
            f.seek(std::max<qint64>(0, L - 150));
            const QByteArray tail = f.read(150);
            const qsizetype z = tail.indexOf("Z|*|");
            if (z >= 0 && tail.size() - z >= 8) {
                const qsizetype bar = tail.indexOf('|', z + 4);
                if (bar >= 0) r.trailerText = cp932::decode(tail.mid(bar)).text;
            }
        }
        const QString name = defaultName(r.kind).isEmpty() ? QString() : outputName(r.trailerText, r.kind);
        const bool decipher = isEnciphered(r.kind);
        // An unknown kind is refused, and so is an enciphered one without leave: mode 0 does not
        // convert a QF text, and mode 1 does so only while CmcRcvQSw is 1.
        if (name.isEmpty() || (decipher && !(mode == 10 || (mode == 1 && w.cm.CmcRcvQSw == 1)))) {
            say(in, QStringLiteral("バイナリデータテキストでない"));
            w.EscKey = 2;
            in.setLbl(Lbl1, QStringLiteral("処理中止"));
            r.refused = true;
            return r;
        }
        r.path = tmpPath(w, name);
        r.expected = trailerCount(r.trailerText);
        safewrite::Writer out(r.path);
        say(in, QStringLiteral("テキスト ⇒ バイナリ  ( 中止 ⇒ Escキー )"));
        const Digits digits(decipher, digitTable(w.set.CmcBT));
        // Passes over the header; the earlier reads have moved the position. A file shorter than
        // eight bytes starts at its end and yields no data.
        f.seek(std::min<qint64>(8, L));
        // The last 100 bytes wait: a surplus over the trailer's count is cut.
        QByteArray held;
        qint64 written = 0;
        // The first half of a byte whose second half is still to come, or -1. It lives outside the
        // loop, so a pair may be split between two blocks.
        int hi = -1;
        bool ended = false;
        while (!ended) {
            const QByteArray block = f.read(kDecodeBlock);
            if (f.error() != QFileDevice::NoError) throw Fault{57};
            if (block.isEmpty()) break;
            QByteArray bytes;
            bytes.reserve(block.size() / 2 + 1);
            for (char ch : block) {
                const uint8_t c = uint8_t(ch);
                // Z is a digit in neither form, so it marks the end of the data. If a half byte is
                // waiting at that point, it is dropped and the message says that the data have an
                // error.
                if (c == 'Z') {
                    r.endMessage = hi < 0 ? QStringLiteral("ZEnd") : QStringLiteral("Zで終了 (データにエラーあり)");
                    ended = true;
                    break;
                }
                const int v = digits.value[c];
                // A character that is no digit ends the data but not the conversion: the bytes
                // before it are still saved, and the message gives its code, such as 0D[H] for a
                // carriage return.
                if (v < 0) {
                    r.endMessage = QStringLiteral("エラーデータ ") + QStringLiteral("%1").arg(c, 2, 16, QChar('0')).toUpper() +
                                   QStringLiteral("[H]");
                    ended = true;
                    break;
                }
                // The pair "1F" gives 1 * 16 + 15 = 31.
                if (hi < 0) {
                    hi = v;
                } else {
                    bytes += char(hi * 16 + v);
                    hi = -1;
                }
            }
            held += bytes;
            // Once something has been written, at least 100 bytes are still held, so the cut below
            // can be taken from held alone.
            if (held.size() > 200) {
                const qsizetype n = held.size() - 100;
                out.write(held.constData(), n);
                written += n;
                held.remove(0, n);
            }
            in.h.yield();
            // Only the value 1 stops here; the refusal above sets 2.
            if (w.EscKey == 1) {
                say(in, QStringLiteral("処理中止"));
                r.cancelled = true;
                return r;
            }
        }
        if (!r.endMessage.isEmpty()) {
            say(in, r.endMessage);
        } else {
            // The data ran out without a Z. A single digit left over makes no byte and is only
            // reported.
            if (hi >= 0) say(in, QStringLiteral("E(データにエラーあり)"));
            r.endMessage = QStringLiteral("データの最後で終了");
            say(in, r.endMessage);
        }
        const qint64 total = written + held.size();
        // With 1000 in the trailer and 1003 bytes decoded, 3 are cut. A surplus of more than 100
        // is left in the file, since it may have been written already.
        if (r.expected >= 0 && total - r.expected >= 1 && total - r.expected <= 100) {
            r.cut = total - r.expected;
            held.chop(r.cut);
        }
        out.write(held);
        const safewrite::Result c = out.commit();
        if (!c.ok()) throw Fault{textfile::writeFault(c.err), c.why};
        // The length after the cut, which is the size of the saved file.
        r.length = total - r.cut;
        r.ok = true;
        say(in, r.trailerText);
        say(in, QString::number(r.length) + QStringLiteral("B  ") + QString::number(r.cut));
        const bool showPath = r.kind != u"QM" || mode == 10;
        say(in, seconds(Core::nowMs() - t0) + QStringLiteral("[Sec]  ") + (showPath ? r.path : QString()));
        // r.ok stays true beside shortOfCount and the short file is kept, so a caller that needs
        // complete data must look at both.
        if (r.expected >= 0 && r.length < r.expected) {
            // The trailer says more came than arrived: not a success.
            r.shortOfCount = true;
            const QString t = QStringLiteral("バイト数が足りない  ") + QString::number(r.length) + QStringLiteral("B < ") +
                              QString::number(r.expected) + QStringLiteral("B");
            say(in, t);
            in.setLbl(Lbl2, t);
        }
        say(in, QStringLiteral("バイナリファイルに変換"));
    } catch (const Fault& f) {
        reportFault(in, f, proc);
    }
    return r;
}

// ---------------------------------------------------------------- menus and commands

namespace {

const QString kAllFilter = QStringLiteral("All ( *.* )|*.*|");
const QString kTextFilter = QStringLiteral("All( *.* )|*.*|TXT|*.Txt|");

// Without a remembered folder the dialog starts in the temporary one. The folder is not changed
// here; the callers do that once their checks have passed.
std::optional<QString> pick(Core& in, QString& folder, const QString& filter) {
    FileDialogRequest q;
    q.folder = folder.isEmpty() ? tempFolder(in.w) : folder;
    q.filter = filter;
    const std::optional<QString> path = in.h.openFileDialog(q);
    if (!path) in.w.ErrStop = 32755;
    return path;
}

// False for a missing file, so that the converter reports the fault when it fails to open it.
bool emptyFile(const QString& path) { return QFileInfo(path).isFile() && QFileInfo(path).size() == 0; }

void toText(Core& in, QString& folder, const QString& kind, const QString& proc) {
    if (!beginUserOp(in)) return;
    // endUserOp must follow each beginUserOp that succeeded, also when the dialog is cancelled or
    // a check fails.
    struct End {
        Core& in;
        ~End() { endUserOp(in); }
    } end{in};
    const std::optional<QString> path = pick(in, folder, kAllFilter);
    if (!path) return;
    if (emptyFile(*path)) return in.setLbl(Lbl2, QStringLiteral("データが記録されていない"));
    // Tested before the conversion, because binaryToText writes its result to BTxtTmp.TXT.
    if (sameAsOutput(in.w, *path)) return in.setLbl(Lbl2, QStringLiteral("エラー  入出力のファイル名が同じ"));
    folder = QFileInfo(*path).absolutePath();
    const Encoded e = binaryToText(in, *path, trailerName(*path), kind);
    if (e.empty) in.setLbl(Lbl2, QStringLiteral("データが記録されていない"));
    (void)proc;
}

void toBinary(Core& in, int mode) {
    if (!beginUserOp(in)) return;
    struct End {
        Core& in;
        ~End() { endUserOp(in); }
    } end{in};
    const std::optional<QString> path = pick(in, in.w.cm.dirToBinary, kTextFilter);
    if (!path) return;
    if (emptyFile(*path)) return in.setLbl(Lbl2, QStringLiteral("データが記録されていない"));
    // Remembered even when the conversion then refuses the file, so the next dialog opens in the
    // same place.
    in.w.cm.dirToBinary = QFileInfo(*path).absolutePath();
    textToBinary(in, *path, mode);
}

} // namespace

void menuToText(Core& in) { toText(in, in.w.cm.dirToText, QStringLiteral("BF"), QStringLiteral("CmmBBFTF_Click")); }
// Mode 0 converts only the plain kinds; enciphered texts need the "QTF" entry.
void menuToBinary(Core& in) { toBinary(in, 0); }

void commandToText(Core& in, int k) {
    Workbench& w = in.w;
    // The path is read from entry k of JMmry, and k is used without a range test, so the caller
    // must pass a valid index.
    const QString path = localPath(w.rc.JMmry[size_t(k)]);
    if (emptyFile(path)) return in.setLbl(Lbl2, QStringLiteral("データが記録されていない"));
    // A command reports this as an interpreter error, while the menu only shows it in Lbl2.
    if (sameAsOutput(w, path))
        return in.err(QStringLiteral("エラー  入出力のファイル名が同じ"), kErMsg, QStringLiteral("CntrlTr"));
    binaryToText(in, path, trailerName(path), QStringLiteral("BF"));
}

void commandToBinary(Core& in, int k) {
    const QString path = localPath(in.w.rc.JMmry[size_t(k)]);
    if (emptyFile(path)) return in.setLbl(Lbl2, QStringLiteral("データが記録されていない"));
    textToBinary(in, path, 0);
}

// ---------------------------------------------------------------- preparation

void openPreparation(Core& in) {
    // This value is the key under which registerEntryModes stores preparationEntered; the two
    // strings must stay the same, or the entry finds no handler.
    in.w.tx.TInputSw = QStringLiteral("BnryQ");
    in.h.showInput(QString(), false, true);
}

namespace {

const char* const kHelp[] = {
    "QF, QT, QD + Enter  ⇒  CmCnt⑥ を変更  [暗号化送信 Alt + B]",
    "                        QF(ファイル), QT(TxtBx), QD(DtTxtBx)  [#CmCnt]",
    "BF, PF, SF, VF, P, p, B0～B3 + Enter  ⇒  CmCnt⑥ を変更",
    "",
    "QON + Enter  ⇒  受信のとき、暗号化したデータを元のデータに変換する。",
    "QOF + Enter  ⇒  受信のとき、暗号化したデータを元のデータに変換しない。 (RcvTmp.TXT)",
    "QF受信           TmpDr\\ファイル名( or QFTmp.Bnr )に保存   (QONのとき)",
    "QM(QT,QD)受信    CmCnt① の設定と同じ   (QONのとき)",
    "( 暗号は解読されるかも知れないので、すぐには内容が解らない程度のものとして扱ったほうがよいと思う。)",
    "",
    "FQT + Enter  ⇒  暗号化したテキストに変換し、TmpDr\\BTxtTmp.TXT に保存。",
    "QTF + Enter  ⇒  元のファイルに変換  [TmpDr\\ファイル名( or QFTmp.Bnr or QMTmp.Bnr )]",
    "|BF|_XX_ or |QF|_XX_ ～ Z|*||ファイル名|_XXXXB のファイル名以外を変更すると、正しく変換できない。",
    "",
    "暗号変更     ⇒  TxtBx  #CmcBT;10桁数字(0～9をすべて使う) [改行] F11キー or F12キー",
    "                 既定値に近い数字の並びにすると、暗号の一部しか変わらない。",
    "                 RS-232C初期化とMORVA.EXEの起動時に、既定値または元の設定値となる。",
    "初期化ファイルで暗号化数字の設定可。( CmcBT= )",
    "暗号変更しての暗号化を2回以上行えば、解読は困難となる。",
    "( 暗号化後に0～9A～Fを文字交換すると、一段と解読は困難となる。)",
    "復元の確認が必要。",
    "",
    "ファイルのバイト数が1MB以上では相当時間が掛かる。",
};

} // namespace

void preparationEntered(Core& in, const QString& entry) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    // The enciphered entries work only after "[" has set CmcQSw to 1; otherwise they show a
    // message and change nothing.
    auto needs = [&] {
        if (m.CmcQSw == 1) return true;
        in.setLbl(Lbl2, QStringLiteral("暗号通信準備が ON になっていない"));
        return false;
    };
    // The entry itself becomes the value of the control field, so only tested entries may come
    // here. Lbl4 is written after the change and shows the new state.
    auto setSource = [&] {
        m.CmcSndBDt = entry;
        in.setLbl(Lbl2, QStringLiteral("CmCnt⑥ を ") + entry + QStringLiteral(" に変更"));
        in.setLbl(Lbl4, controlText(w));
    };
    // These entries change the send source without the preparation being on.
    static const char16_t* const plain[] = {u"BF", u"PF", u"SF", u"VF", u"P", u"p", u"B0", u"B1", u"B2", u"B3"};
    if (entry == u"[") {
        m.CmcQSw = 1;
        m.PrintStep = 4;
        in.FrmSz(3, 0);
        in.setLbl(Lbl2, QStringLiteral("暗号通信準備"));
        in.h.hideDataBox();
        // The box is cleared before the help lines are printed, so they start on an empty picture.
        in.PctrBClr();
        for (const char* l : kHelp) w.pic.print(QString::fromUtf8(l));
        return;
    }
    if (entry == u"QF" || entry == u"QT" || entry == u"QD") {
        if (needs()) setSource();
        return;
    }
    for (const char16_t* p : plain)
        if (entry == QStringView(p)) return setSource();
    // Only the switch for received data changes; textToBinary reads it in mode 1, so it takes
    // effect with the next conversion of a reception.
    if (entry == u"QON" || entry == u"QOF") {
        if (!needs()) return;
        m.CmcRcvQSw = entry == u"QON" ? 1 : 0;
        return in.setLbl(Lbl2, entry == u"QON" ? QStringLiteral("元のデータに変換する") : QStringLiteral("元のデータに変換しない"));
    }
    if (entry == u"FQT") {
        // Shares its remembered folder with the plain menu conversion; the kind QF makes the text
        // enciphered.
        if (needs()) toText(in, m.dirToText, QStringLiteral("QF"), QStringLiteral("CmmBQBFTF"));
        return;
    }
    if (entry == u"QTF") {
        if (needs()) toBinary(in, 10);
        return;
    }
    // An unknown or empty entry changes no setting and only clears the message.
    in.clearLbl(Lbl2);
}

// Must run before openPreparation is used, since the mode is looked up by this name.
void registerEntryModes(Core& in) { in.entryModes[QStringLiteral("BnryQ")] = preparationEntered; }

} // namespace morva::comm
