// The control commands "%".
#include "lang/interp.h"
#include "lang/numtext.h"
#include "lang/records.h"
#include "lang/sendkeys.h"
#include "lang/textarg.h"
#include "text/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace morva {

namespace {

const QString kErMsg = QStringLiteral("ErMsg");
const QString kCntrlTr = QStringLiteral("CntrlTr");
const QString kCntrlJ = QStringLiteral("CntrlJ");

// A file-system failure the file commands answer with X = 0 and go on.
struct FileFault {
    int number;
};

bool isDigitAt(const QString& s, qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; }

// The file name rule: surrounding blanks and quotes, the "n#" window mode
// and the "*" start mark taken off.
QString nameRule(const QString& text, int16_t& layout, int16_t& start) {
    auto trimmable = [](QChar c) { return c == u' ' || c == u'"' || c == u'\''; };
    QString t = text;
    auto trimEnd = [&] {
        while (t.size() >= 2 && trimmable(t.back())) t.chop(1);
    };
    while (t.size() >= 2 && trimmable(t.front())) t.remove(0, 1);
    trimEnd();
    layout = -10;
    start = 0;
    if (t.endsWith(u'#')) {
        const QChar d = t.size() >= 2 ? t[t.size() - 2] : QChar();
        layout = (d >= u'0' && d <= u'5') ? int16_t(d.unicode() - u'0') : int16_t(0);
        t.chop(std::min<qsizetype>(2, t.size()));
        trimEnd();
    }
    if (t.endsWith(u'*')) {
        start = 1;
        t.chop(1);
        trimEnd();
    }
    return t;
}

// Names written for the original platform use "\" between folders.
QString localName(const QString& name) {
    if (name.contains(u'/')) return name;
    QString t = name;
    t.replace(u'\\', u'/');
    return t;
}

// The fault number of a path that cannot be used.
int pathFault(const QString& path) {
    if (path.isEmpty()) return 52;
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists()) return 76;
    if (!fi.exists()) return 53;
    return 75;
}

QString readText(const QString& path, qint64* bytes = nullptr) {
    QFile f(path);
    if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly)) throw FileFault{pathFault(path)};
    const QByteArray b = f.readAll();
    if (bytes) *bytes = b.size();
    const cp932::Decoded d = cp932::decode(b);
    if (!d.ok) throw VbFault{62};
    return d.text;
}

// Writes beside the target and renames over it, so a failure leaves the
// old file as it was. False after a report.
bool writeText(Interp& in, const QString& path, const QString& text) {
    const cp932::Encoded e = cp932::encode(text);
    if (!e.ok) {
        in.err(QStringLiteral("Shift_JIS で書けない文字 [") + text[e.badIndex] + u']', kErMsg, kCntrlJ);
        return false;
    }
    QSaveFile f(path);
    if (QFileInfo(path).isDir() || !f.open(QIODevice::WriteOnly)) throw FileFault{pathFault(path)};
    f.write(e.bytes);
    if (!f.commit()) throw VbFault{57};
    return true;
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void copyFile(const QString& from, const QString& to) {
    QFile src(from);
    if (QFileInfo(from).isDir() || !src.open(QIODevice::ReadOnly)) throw FileFault{pathFault(from)};
    QSaveFile dst(to);
    if (QFileInfo(to).isDir() || !dst.open(QIODevice::WriteOnly)) throw FileFault{pathFault(to)};
    QByteArray buf;
    while (!(buf = src.read(1 << 20)).isEmpty())
        if (dst.write(buf) != buf.size()) throw VbFault{61};
    if (!dst.commit()) throw VbFault{57};
}

// Deletes the files matching the last path component ("*" and "?").
void deleteFiles(const QString& pattern) {
    const QFileInfo fi(pattern);
    QDir dir = fi.absoluteDir();
    if (!dir.exists()) throw FileFault{76};
    const QString name = fi.fileName();
    if (name.isEmpty()) throw FileFault{52};
    QStringList hits;
    if (name.contains(u'*') || name.contains(u'?')) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name));
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (re.match(f).hasMatch()) hits << f;
    } else if (QFileInfo(dir.filePath(name)).isFile()) {
        hits << name;
    }
    if (hits.isEmpty()) throw FileFault{53};
    for (const QString& f : hits)
        if (!dir.remove(f)) throw FileFault{75};
}

// Session requests: the desktop session's own tools; the system decides
// whether this user may do it.
QStringList sessionCommand(const QString& c) {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    const QStringList session = id.isEmpty() ? QStringList{QStringLiteral("terminate-user"), qEnvironmentVariable("USER")}
                                             : QStringList{QStringLiteral("terminate-session"), id};
    if (c == u"WLO") return QStringList{QStringLiteral("loginctl")} + session;
    if (c == u"WPE")
        return id.isEmpty() ? QStringList{QStringLiteral("loginctl")} + session
                            : QStringList{QStringLiteral("loginctl"), QStringLiteral("kill-session"), id};
    if (c == u"WSD" || c == u"WPO") return {QStringLiteral("systemctl"), QStringLiteral("poweroff")};
    return {QStringLiteral("systemctl"), QStringLiteral("reboot")};
}

// The keystroke setting and the cursor memories belong to the settings of
// the "#" commands; they read as empty until those fields exist.
template <class S>
QString sndKy(const S& s) {
    if constexpr (requires { s.SndKy; }) return s.SndKy;
    else return QString();
}
template <class S>
int32_t crsJ(const S& s, int n) {
    if constexpr (requires { s.CrsJ; }) return s.CrsJ[size_t(n)];
    else return 0;
}
template <class S>
int32_t crsG(const S& s, int n) {
    if constexpr (requires { s.CrsG; }) return s.CrsG[size_t(n)];
    else return 0;
}

} // namespace

// ------------------------------------------------------------------ entry

void Interp::CntrlTr() {
    ChrTr(1, 0, u" ,", LineEnd::Sr, EndMode::ED);
    if (w.ErrStop) return;
    w.rc.CntrlSX = w.rc.ArgText;
    // The delimiter is executed next: a "," halts the run.
    --w.PgPt;
    CntrlExec();
}

namespace {

// Runs one outside program line, started detached when no hook is set.
bool startLine(Interp& in, const QString& line, int layout, QString* why) {
    const QStringList parts = QProcess::splitCommand(line);
    if (parts.isEmpty()) {
        if (why) *why = QStringLiteral("コマンドがない");
        return false;
    }
    const QString program = parts.front();
    const QStringList args = parts.mid(1);
    if (in.w.rc.startProgram) return in.w.rc.startProgram(program, args, layout, why);
    if (!QProcess::startDetached(program, args)) {
        if (why) *why = program + QStringLiteral(" を起動できない");
        return false;
    }
    return true;
}

struct Control {
    Interp& in;
    Workbench& w;
    Host& h;
    const QString& s;

    void lbl2(const QString& t) { in.setLbl(Lbl2, t); }
    bool clip(const QString& t) {
        if (h.setClipboardText(t)) return true;
        in.fault(521, kCntrlTr);
        return false;
    }
    // "n" written as the digit at position i, within lo..hi.
    int digitAt(qsizetype i, int lo, int hi) const {
        if (!isDigitAt(s, i)) return -1;
        const int n = s[i].unicode() - u'0';
        return n >= lo && n <= hi ? n : -1;
    }
    bool is(const char16_t* name) const { return s == QStringView(name); }
    bool nDigitName(const char16_t* before, const char16_t* after, int lo, int hi, int& n) const {
        const QStringView b(before), a(after);
        if (s.size() != b.size() + 1 + a.size() || !s.startsWith(b) || !s.endsWith(a)) return false;
        n = digitAt(b.size(), lo, hi);
        return n >= 0;
    }

    void run();
    void outsideProgram();
    void fileCommand();
    void cursor();
    void hideWindow();
    void showWindow();
    void endApplication();
    void sendKeys();
};

void Control::outsideProgram() {
    int32_t k = 0;
    if (s.startsWith(QStringLiteral("AN")) && isDigitAt(s, 2)) {
        const double n = std::nearbyint(leadingNumber(QStringView(s).mid(2)));
        if (!(n >= 0 && n <= 2050)) return in.err(QStringLiteral("%"), QStringLiteral("NEr"), kCntrlTr);
        const double v = std::nearbyint(w.NMmry[size_t(n)]);
        if (!(v >= 0 && v <= 1000)) return in.err(QStringLiteral("%"), QStringLiteral("AEr"), kCntrlTr);
        k = int32_t(v);
    } else if (isDigitAt(s, 1)) {
        const double v = std::nearbyint(leadingNumber(QStringView(s).mid(1)));
        if (!(v >= 0 && v <= 1000)) return in.err(QStringLiteral("%"), QStringLiteral("AEr"), kCntrlTr);
        k = int32_t(v);
    } else {
        return in.err(QStringLiteral("%A_"), kErMsg, kCntrlTr);
    }
    const QString& line = w.rc.AMmry[size_t(k)];
    lbl2(line);
    // The suffixes of the file name rule; the quotes stay for the split.
    QString t = line.trimmed();
    int16_t layout = -10;
    if (t.endsWith(u'#')) {
        const QChar d = t.size() >= 2 ? t[t.size() - 2] : QChar();
        layout = (d >= u'0' && d <= u'5') ? int16_t(d.unicode() - u'0') : int16_t(0);
        t.chop(std::min<qsizetype>(2, t.size()));
        t = t.trimmed();
    }
    if (t.endsWith(u'*')) {
        t.chop(1);
        t = t.trimmed();
    }
    w.rc.FlFrmSz = layout;
    QString why;
    if (!startLine(in, t, layout, &why)) {
        in.setLbl(Lbl4, why);
        in.fault(53, kCntrlTr);
    }
}

void Control::cursor() {
    // Positions count in the text box; a value <= 0 counts as 1.
    const QString text = h.tfxText();
    auto toLine = [&](double line) {
        int32_t l = line < 1 ? 1 : int32_t(std::min(line, 2147483647.0));
        int pos = 0;
        for (int32_t i = 1; i < l; ++i) {
            const qsizetype e = text.indexOf(QStringLiteral("\r\n"), pos);
            if (e < 0) break;
            pos = int(e + 2);
        }
        in.moveCaret(pos);
    };
    auto toChar = [&](double ch) {
        const double c = ch < 1 ? 1 : std::min(ch, double(text.size()) + 1);
        in.moveCaret(int(c) - 1);
    };
    int n = 0;
    if (is(u"CJ")) return toChar(std::trunc(w.X()));
    if (is(u"CG")) return toLine(std::trunc(w.X()));
    if (nDigitName(u"CJ", u"", 0, 9, n)) {
        toChar(crsJ(w.set, n));
        return lbl2(QStringLiteral("字数  ") + QString::number(crsJ(w.set, n)) + QStringLiteral(" ( M") +
                    QString::number(n) + QStringLiteral(" )"));
    }
    if (nDigitName(u"CG", u"", 0, 9, n)) {
        toLine(crsG(w.set, n));
        return lbl2(QStringLiteral("行数  ") + QString::number(crsG(w.set, n)) + QStringLiteral(" ( M") +
                    QString::number(n) + QStringLiteral(" )"));
    }
}

void Control::hideWindow() {
    const double t = std::clamp(w.X(), 0.1, 10000.0);
    RecordState& r = w.rc;
    r.V0Until = Interp::nowMs() + int64_t(std::llround(t * 1000));
    if (r.setMainVisible) r.setMainVisible(false);
    if (!r.Timer5) {
        r.Timer5 = std::make_shared<QTimer>();
        r.Timer5->setInterval(100);
        Workbench* wb = &w;
        Host* host = &h;
        QObject::connect(r.Timer5.get(), &QTimer::timeout, [wb, host] {
            if (Interp::nowMs() < wb->rc.V0Until) return;
            wb->rc.Timer5->stop();
            if (wb->rc.setMainVisible) wb->rc.setMainVisible(true);
            else host->showMainWindow();
        });
    }
    r.Timer5->start();
}

void Control::showWindow() {
    if (w.rc.Timer5) w.rc.Timer5->stop();
    if (w.rc.setMainVisible) w.rc.setMainVisible(true);
    else h.showMainWindow();
}

void Control::endApplication() {
    w.rc.AppEnd = true;
    if (w.PgON > 0 && w.PgSt == 1) {
        w.EEnd = 1;
        w.EndPt = w.PgPt;
        in.RunEnd();
    }
    if (w.rc.closeMain) w.rc.closeMain();
}

void Control::sendKeys() {
    const QString keys = sndKy(w.set);
    if (!keys.isEmpty()) {
        QString why;
        bool ok = false;
        if (w.rc.sendKeys) {
            ok = w.rc.sendKeys(keys, &why);
        } else {
            const std::vector<KeyStroke> strokes = parseKeys(keys, &why);
            ok = !strokes.empty() && sendKeysToFocus(strokes, &why);
        }
        if (!ok) return in.err(QStringLiteral("SK  ") + why, kErMsg, kCntrlTr);
    }
    h.yield();
}

void Control::run() {
    RecordState& r = w.rc;
    int n = 0;
    if (s.startsWith(u'A')) return outsideProgram();
    if (is(u"G")) return;
    if (s.startsWith(QStringLiteral("JC"))) {
        for (QString& t : r.JMmry) t.clear();
        return lbl2(QStringLiteral("Jメモリを消去"));
    }
    if (s.startsWith(u'J')) return fileCommand();
    if (is(u"*S") || is(u"*E") || is(u"*P")) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"DCb")) {
        records::setDataWhole(in, h.clipboardText());
        r.DtTxName = QStringLiteral("Clpbrd.TXT");
        r.DtBoxVisible = true;
        return lbl2(QStringLiteral("[クリップボード]  DtTxtBx にコピー"));
    }
    if (is(u"dCb")) {
        records::setDataWhole(in, records::dataWhole(w) + h.clipboardText());
        r.DtBoxVisible = true;
        return lbl2(QStringLiteral("[クリップボード]  DtTxtBx に追記"));
    }
    if (is(u"CbD")) {
        if (clip(records::dataWhole(w))) lbl2(QStringLiteral("[DtTxtBx]  クリップボードにコピー"));
        return;
    }
    if (nDigitName(u"DM", u"", 0, 3, n)) {
        records::setDataWhole(in, w.TxtM[size_t(n)]);
        r.DtTxName = w.TxtMName[size_t(n)];
        r.DtBoxVisible = true;
        return;
    }
    if (nDigitName(u"M", u"D", 1, 3, n)) {
        w.TxtM[size_t(n)] = records::dataWhole(w);
        w.TxtMName[size_t(n)] = r.DtTxName;
        return;
    }
    if (nDigitName(u"m", u"D", 1, 3, n)) {
        w.TxtM[size_t(n)] += records::dataWhole(w);
        return;
    }
    if (nDigitName(u"M", u"C", 1, 3, n)) {
        w.TxtM[size_t(n)] = h.clipboardText();
        w.TxtMName[size_t(n)] = QStringLiteral("ClpbrdCpy.TXT");
        return lbl2(QStringLiteral("[クリップボード]  TxtM") + QString::number(n) + QStringLiteral(" にコピー"));
    }
    if (nDigitName(u"m", u"C", 1, 3, n)) {
        w.TxtM[size_t(n)] += h.clipboardText();
        return lbl2(QStringLiteral("[クリップボード]  TxtM") + QString::number(n) + QStringLiteral(" に追記"));
    }
    if (nDigitName(u"CM", u"", 0, 3, n)) {
        if (clip(w.TxtM[size_t(n)]))
            lbl2(QStringLiteral("[TxtM") + QString::number(n) + QStringLiteral("]  クリップボードにコピー"));
        return;
    }
    if (nDigitName(u"TM", u"C", 1, 3, n)) {
        w.TxtM[size_t(n)].clear();
        w.TxtMName[size_t(n)].clear();
        return lbl2(QStringLiteral("TxtM") + QString::number(n) + QStringLiteral("をクリアー"));
    }
    if (nDigitName(u"BM", u"C", 1, 3, n)) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"DD")) return in.notAvailable(QStringLiteral("%DD"));
    if (is(u"D0")) {
        r.DtBoxVisible = false;
        return h.hideDataBox();
    }
    if (is(u"D1")) {
        r.DtBoxVisible = true;
        return;
    }
    if (is(u"CP")) return in.notAvailable(QStringLiteral("%CP"));
    if (is(u"CJ") || is(u"CG") || nDigitName(u"CJ", u"", 0, 9, n) || nDigitName(u"CG", u"", 0, 9, n))
        return cursor();
    static const char16_t* const serial[] = {u"CTS", u"CBS", u"MCS", u"CR",  u"MRC", u"MRD", u"CRJ",
                                             u"CR0", u"CRK", u"CRT", u"CE",  u"MA",  u"MCM", u"MDM",
                                             u"MH0", u"MH1"};
    for (const char16_t* c : serial)
        if (is(c)) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"CBF") || is(u"CTF")) {
        const double x = std::nearbyint(w.X());
        if (!(x >= 0 && x <= 22000)) return in.err(QStringLiteral("%"), QStringLiteral("JEr"), kCntrlTr);
        return in.notAvailable(QStringLiteral("%") + s);
    }
    if (is(u"SK")) return sendKeys();
    if (is(u"V0")) return hideWindow();
    if (is(u"V1")) return showWindow();
    if (is(u"CI")) return in.notAvailable(QStringLiteral("%CI"));
    if (is(u"MC")) {
        w.MMmry.fill(0);
        return lbl2(QStringLiteral("Mメモリを消去"));
    }
    if (is(u"NC")) {
        w.NMmry.fill(0);
        return lbl2(QStringLiteral("Nメモリを消去"));
    }
    if (is(u"XC")) {
        w.XMmry.fill(0);
        w.XMmryExt.fill(0);
        return lbl2(QStringLiteral("Xメモリを消去"));
    }
    if (is(u"PMC")) return in.notAvailable(QStringLiteral("%PMC"));
    if (is(u"MNXJC")) {
        in.MemoryClear();
        for (QString& t : r.JMmry) t.clear();
        return;
    }
    if (is(u"BMC")) return in.notAvailable(QStringLiteral("%BMC"));
    if (is(u"TMC")) {
        for (QString& t : w.TxtM) t.clear();
        for (QString& t : w.TxtMName) t.clear();
        return lbl2(QStringLiteral("テキストメモリ(TxtM0～3)を消去"));
    }
    if (is(u"TI") || is(u"PI") || is(u"AC")) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"PC")) return in.PctrBClr();
    if (is(u"DC")) {
        r.DtTxBox.clear();
        r.DtTxRest.clear();
        return;
    }
    if (is(u"TdOF") || is(u"TwOF")) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"E")) return endApplication();
    if (nDigitName(u"S", u"", 0, 5, n)) return in.notAvailable(QStringLiteral("%") + s);
    if (is(u"WLO") || is(u"WSD") || is(u"WRB") || is(u"WPO") || is(u"WPE")) {
        const QStringList cmd = sessionCommand(s);
        QString why;
        bool ok = false;
        if (r.startProgram) ok = r.startProgram(cmd.front(), cmd.mid(1), -10, &why);
        else ok = QProcess::startDetached(cmd.front(), cmd.mid(1));
        if (!ok) return in.err(QStringLiteral("%") + s + QStringLiteral("  ") +
                                   (why.isEmpty() ? cmd.front() + QStringLiteral(" を起動できない") : why),
                               kErMsg, kCntrlTr);
        return;
    }
    if (is(u"TC")) {
        if (w.PgON != 0) return in.err(QStringLiteral("プログラム処理中は無効"), kErMsg, kCntrlTr);
        w.TFXAll.clear();
        h.setTfxText(QString());
        return;
    }
    in.err(QStringLiteral("%_"), kErMsg, kCntrlTr);
}

void Control::fileCommand() {
    RecordState& r = w.rc;
    const QString word = s.left(3);
    static const char16_t* const words[] = {u"JFL", u"JFS", u"JFB", u"JFC", u"JFN", u"JFD",
                                            u"JDN", u"JMD", u"JRD", u"J**", u"J*S"};
    if (std::none_of(std::begin(words), std::end(words), [&](const char16_t* x) { return word == QStringView(x); }))
        return in.err(QStringLiteral("%J_"), kErMsg, kCntrlJ);
    w.X() = 1;
    w.EngCtl[150] = 2;
    const bool loadSave = word == u"JFL" || word == u"JFS";
    QString rest = s.mid(3);
    QString target;
    int m = 0;
    if (loadSave) {
        target = rest.right(2);
        rest.chop(std::min<qsizetype>(2, rest.size()));
        m = isDigitAt(target, 1) ? target[1].unicode() - u'0' : 0;
    }
    auto failed = [&] { w.X() = 0; };
    double k = 0;
    if (isDigitAt(rest, 0)) {
        k = std::nearbyint(leadingNumber(rest));
    } else if (rest.startsWith(u'N') && isDigitAt(rest, 1)) {
        const double nk = std::nearbyint(leadingNumber(QStringView(rest).mid(1)));
        if (!(nk >= 0 && nk <= 2050)) return failed(), in.err(QStringLiteral("%"), QStringLiteral("NEr"), kCntrlJ);
        k = std::nearbyint(w.NMmry[size_t(nk)]);
    } else {
        return failed(), in.err(QStringLiteral("%") + word + u'_', kErMsg, kCntrlJ);
    }
    if (!(k >= 0 && k <= 22000)) return failed(), in.err(QStringLiteral("%"), QStringLiteral("JEr"), kCntrlJ);
    const QString name = nameRule(r.JMmry[size_t(k)], r.FlFrmSz, r.LdDlPgSt);
    const QString path = localName(name);
    lbl2(name);

    QString first, firstPath;
    if (word == u"JFC" || word == u"JFN" || word == u"JDN") {
        const double j = std::nearbyint(w.NMmry[0]);
        if (!(j >= 0 && j <= 22000)) return failed(), in.err(QStringLiteral("%"), QStringLiteral("JEr"), kCntrlJ);
        first = r.JMmry[size_t(j)];
        firstPath = localName(first);
    }
    const bool folderWord = word == u"JDN" || word == u"JRD";
    try {
        if (word == u"JFL") {
            if (target == u"Tx" || target == u"TE") {
                if (w.PgON >= 1) return failed(), in.err(QStringLiteral("プログラム処理中は無効"), kErMsg, kCntrlJ);
                const QString text = readText(path);
                w.TFXAll = text;
                h.setTfxText(text);
                h.clearTfxChanged();
                if (target == u"TE") in.KepStDll_Click();
                return;
            }
            if (target == u"DT") {
                const QString text = readText(path);
                records::setDataWhole(in, text);
                r.DtTxName = QFileInfo(path).fileName();
                r.DtBoxVisible = true;
                return;
            }
            if (target.startsWith(u'T') && m >= 1 && m <= 3 && isDigitAt(target, 1)) {
                w.TxtM[size_t(m)] = readText(path);
                w.TxtMName[size_t(m)] = QFileInfo(path).fileName();
                return;
            }
            if (target == u"Pc" || target == u"AP" || (target.startsWith(u'B') && isDigitAt(target, 1) && m <= 3))
                return failed(), in.notAvailable(QStringLiteral("%") + s);
            return failed(), in.err(QStringLiteral("%JFL_"), kErMsg, kCntrlJ);
        }
        if (word == u"JFS") {
            if (target == u"DT") {
                if (!writeText(in, path, records::dataWhole(w))) failed();
                return;
            }
            if (target.startsWith(u'T') && isDigitAt(target, 1) && m <= 3) {
                if (!writeText(in, path, w.TxtM[size_t(m)])) failed();
                return;
            }
            if (target.startsWith(u'B') && isDigitAt(target, 1) && m <= 3)
                return failed(), in.notAvailable(QStringLiteral("%") + s);
            return failed(), in.err(QStringLiteral("%JFS_"), kErMsg, kCntrlJ);
        }
        if (word == u"JFB") {
            const QFileInfo fi(path);
            if (!fi.isFile()) throw FileFault{pathFault(path)};
            in.lift();
            w.X() = double(fi.size());
            in.setLbl(Lbl4, QString::number(fi.size()) + QStringLiteral("[B]"));
            return;
        }
        if (word == u"JFC") {
            if (!QFileInfo(firstPath).isFile()) throw FileFault{pathFault(firstPath)};
            // A copy onto itself would empty the file.
            if (sameFile(firstPath, path)) throw VbFault{70};
            copyFile(firstPath, path);
            return lbl2(first + QStringLiteral("を ") + name + QStringLiteral(" にコピー (上書き)"));
        }
        if (word == u"JFN" || word == u"JDN") {
            const QFileInfo fi(firstPath);
            if (word == u"JFN" ? !fi.isFile() : !fi.isDir()) throw FileFault{pathFault(firstPath)};
            // Renames never replace an existing file or folder.
            if (QFileInfo::exists(path)) throw VbFault{58};
            if (!QFileInfo(path).absoluteDir().exists()) throw FileFault{76};
            if (!QDir().rename(firstPath, path)) throw FileFault{75};
            return lbl2((word == u"JFN" ? QStringLiteral("ファイル名を ") : QStringLiteral("ディレクトリー名を ")) + name +
                        QStringLiteral(" に変更"));
        }
        if (word == u"JFD") {
            deleteFiles(path);
            return lbl2(name + QStringLiteral("を削除"));
        }
        if (word == u"JRD") {
            if (!QFileInfo(path).isDir()) throw FileFault{76};
            if (!QDir().rmdir(path)) throw FileFault{75};
            return lbl2(name + QStringLiteral("を削除"));
        }
        if (word == u"JMD") {
            if (!QFileInfo(path).absoluteDir().exists()) throw FileFault{76};
            if (QFileInfo::exists(path) || !QDir().mkdir(path)) throw FileFault{75};
            return lbl2(name + QStringLiteral("を作成"));
        }
        // J** and J*S: media files.
        failed();
        in.notAvailable(QStringLiteral("%") + s);
    } catch (const FileFault&) {
        w.X() = 0;
        w.EngCtl[150] = 2;
        w.PendFault = 0;
        lbl2(folderWord ? QStringLiteral("ディレクトリーが見つからない") : QStringLiteral("ファイルが見つからない"));
    } catch (const VbFault& f) {
        w.X() = 0;
        in.fault(f.number, kCntrlJ);
    }
}

} // namespace

void Interp::CntrlExec() {
    if (w.ErrStop == 32755) w.ErrStop = 0;
    Control c{*this, w, h, w.rc.CntrlSX};
    try {
        c.run();
    } catch (const VbFault& f) {
        fault(f.number, kCntrlTr);
    }
    w.rc.KeptMsg = w.lbl[Lbl2];
}

} // namespace morva
