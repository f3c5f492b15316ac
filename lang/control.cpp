// The control commands "%".
#include "text/binary_memory.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/comm_cmds.h"
#include "lang/interp.h"
#include "base/numtext.h"
#include "lang/print_cmds.h"
#include "lang/records.h"
#include "lang/sendkeys.h"
#include "lang/textarg.h"
#include "base/filename.h"
#include "text/pages.h"
#include "text/editor.h"
#include "base/safe_write.h"
#include "base/textfile.h"
#include "text/textmem.h"
#include "text/textops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace morva {

namespace {

// Runs the "%" commands. CntrlTr reads the name up to its delimiter and CntrlExec gives it to a
// Control, whose run takes the first test that matches: "A" names start outside programs, "J"
// names other than "JC" are file commands, and commControl is asked for the serial ones. The file
// helpers fail by throwing: a FileFault ends as X = 0 and a label, a TextFault or VbFault as X = 0
// and an error. Afterwards CntrlExec copies the text of Lbl2 into L2Cptn.
const QString kCntrlTr = QStringLiteral("CntrlTr");
const QString kCntrlJ = QStringLiteral("CntrlJ");

// A file-system failure the file commands answer with X = 0 and go on.
struct FileFault {
    int number;
    QString why = {};   // the reason shown after the label text, when known
};
// A file that is no CP932 text.
struct TextFault {};

// Past the end it answers false, so callers may ask about any index from 0 up without testing the
// length.
bool isDigitAt(const QString& s, qsizetype i) { return i < s.size() && s[i] >= u'0' && s[i] <= u'9'; }

// The fault number of a path that cannot be used.
int pathFault(const QString& path) {
    if (path.isEmpty()) return 52;
    const QFileInfo fi(path);
    if (!fi.absoluteDir().exists()) return 76;
    if (!fi.exists()) return 53;
    return 75;
}

QString readText(const QString& path) {
    const textfile::ReadResult r = textfile::read(path);
    // The three throws part the cases for fileCommand: a FileFault lets the program go on with X =
    // 0, the other two are reported as errors.
    if (textfile::isFileFault(r.fault)) throw FileFault{r.fault};
    if (r.fault == 62) throw TextFault{};
    if (r.fault) throw VbFault{r.fault};
    return r.text;
}

// Safe save: a failure leaves the old file as it was. False after a report.
bool writeText(Interp& in, const QString& path, const QString& text) {
    const textfile::WriteResult r = textfile::write(path, text);
    // A character that cannot be written is reported here and answered with false; the faults
    // below are thrown instead.
    if (r.badIndex >= 0) {
        const char32_t c = QStringView(text).mid(r.badIndex).toUcs4().value(0);
        in.err(QStringLiteral("CP932 (Shift_JIS) で書けない文字 「") + QString::fromUcs4(&c, 1) +
                   QStringLiteral("」 (") + QString::number(r.badIndex + 1) + QStringLiteral("字目) があるので保存しない"),
               kErMsg, kCntrlJ);
        return false;
    }
    if (textfile::isFileFault(r.fault)) throw FileFault{r.fault, r.why};
    if (r.fault) throw VbFault{r.fault};
    return true;
}

// The canonical path resolves links and is empty for a missing file. Two names of one file
// therefore match, while a target that does not exist yet never does.
bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Never returns, since both ways throw; callers need no return after it.
void throwWriteFault(const safewrite::Result& r) {
    const int n = textfile::writeFault(r.err);
    if (textfile::isFileFault(n)) throw FileFault{n, r.why};
    throw VbFault{n};
}

void copyFile(const QString& from, const QString& to) {
    QFile src(from);
    if (QFileInfo(from).isDir() || !src.open(QIODevice::ReadOnly)) throw FileFault{pathFault(from)};
    safewrite::Writer dst(to);
    // Copies in pieces of 1 MiB, so a large file is not held in memory whole.
    QByteArray buf;
    while (dst.ok() && !(buf = src.read(1 << 20)).isEmpty()) dst.write(buf);
    // An empty read means the end or an error alike. The test stands before commit so that a
    // source read only in part is not committed as a whole copy.
    if (src.error() != QFileDevice::NoError) throw VbFault{57};
    const safewrite::Result r = dst.commit();
    if (!r.ok()) throwWriteFault(r);
}

// Deletes the files matching the last path component ("*" and "?").
void deleteFiles(const QString& pattern) {
    // Wildcards count in the last component only; the folder part is taken literally.
    const QFileInfo fi(pattern);
    QDir dir = fi.absoluteDir();
    if (!dir.exists()) throw FileFault{76};
    const QString name = fi.fileName();
    // A path ending in a slash has no last component and names no file.
    if (name.isEmpty()) throw FileFault{52};
    QStringList hits;
    if (name.contains(u'*') || name.contains(u'?')) {
        // The expression is anchored and minds case: "*.txt" matches "a.txt" but neither "a.TXT"
        // nor "a.txt.bak".
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(name));
        for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (re.match(f).hasMatch()) hits << f;
    } else if (QFileInfo(dir.filePath(name)).isFile()) {
        hits << name;
    }
    // All hits are collected before the first removal, so a pattern without a match deletes
    // nothing and gives 53.
    if (hits.isEmpty()) throw FileFault{53};
    // Stops at the first file that cannot be removed; those before it stay deleted.
    for (const QString& f : hits)
        if (!dir.remove(f)) throw FileFault{75};
}

// Session requests: the desktop session's own tools; the system decides
// whether this user may do it. Without a session id the user is named by
// number: an empty or borrowed $USER would name nobody or someone else.
QStringList sessionCommand(const QString& c) {
    const QString id = qEnvironmentVariable("XDG_SESSION_ID");
    const QStringList session = id.isEmpty() ? QStringList{QStringLiteral("terminate-user"), QString::number(::getuid())}
                                             : QStringList{QStringLiteral("terminate-session"), id};
    if (c == u"WLO") return QStringList{QStringLiteral("loginctl")} + session;
    // Without an id there is no session to name, so WPE uses the same terminate-user command as
    // WLO.
    if (c == u"WPE")
        return id.isEmpty() ? QStringList{QStringLiteral("loginctl")} + session
                            : QStringList{QStringLiteral("loginctl"), QStringLiteral("kill-session"), id};
    if (c == u"WSD" || c == u"WPO") return {QStringLiteral("systemctl"), QStringLiteral("poweroff")};
    // Of the names run passes here only WRB is left. Any other string would end in a reboot too,
    // so a new name needs its own test above.
    return {QStringLiteral("systemctl"), QStringLiteral("reboot")};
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

struct Control {
    Interp& in;
    Workbench& w;
    Host& h;
    // Refers to CntrlSX itself, not to a copy. Code called by a command must not change that
    // string while the tests on it still run.
    const QString& s;

    void lbl2(const QString& t) { in.setLbl(Lbl2, t); }
    // False after the fault is raised; the callers then leave out their success label.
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
    // Matches before, one digit and after, with nothing else. With "M", "D", 1 and 3, "M2D"
    // matches and sets n to 2; "MD", "M0D" and "M12D" do not. A refused digit leaves -1 in n, so n
    // may be used only after true.
    bool nDigitName(const char16_t* before, const char16_t* after, int lo, int hi, int& n) const {
        const QStringView b(before), a(after);
        if (s.size() != b.size() + 1 + a.size() || !s.startsWith(b) || !s.endsWith(a)) return false;
        n = digitAt(b.size(), lo, hi);
        return n >= 0;
    }

    void run();
    void outsideProgram();
    void fileCommand();
    void media();
    bool playSelected();
    void cursor();
    void hideWindow();
    void showWindow();
    void endApplication();
    void sendKeys();
};

void Control::outsideProgram() {
    int32_t k = 0;
    // "A5" takes the line in AMmry[5]. "AN5" takes the line whose number stands in NMmry[5], so a
    // program can compute which one to start.
    if (s.startsWith(QStringLiteral("AN")) && isDigitAt(s, 2)) {
        const double n = std::nearbyint(leadingNumber(QStringView(s).mid(2)));
        if (!(n >= 0 && n <= 2050)) return in.err(QStringLiteral("%"), QStringLiteral("NEr"), kCntrlTr);
        const double v = std::nearbyint(w.NMmry[size_t(n)]);
        // The number from the memory can be any double, even NaN, so it is rounded and tested
        // again before it serves as an index.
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
    const ProgramLine pl = programLine(line);
    w.tx.FlFrmSz = int16_t(pl.layout);
    // Layout 1 starts the program minimised and 2 to 4 maximised; 0, 5 or any other value gives a
    // normal window.
    const WindowMode mode = pl.layout == 1 ? WindowMode::Minimized
                          : (pl.layout >= 2 && pl.layout <= 4) ? WindowMode::Maximized
                                                                 : WindowMode::Normal;
    QString why;
    if (pl.program.isEmpty()) why = QStringLiteral("コマンドがない");
    // The empty name is tested first, so startProgram is not called for it and why keeps the text
    // set above.
    if (pl.program.isEmpty() || !h.startProgram(pl.program, pl.args, mode, &why)) {
        in.setLbl(Lbl4, why);
        QString text = QStringLiteral("%") + s + QStringLiteral("  ");
        if (pl.program.isEmpty()) {
            text += why;
        } else {
            text += pl.program + QStringLiteral(" を起動できない (") + why + QChar(')');
            // "/my dir/prog" unquoted starts "/my" with the argument "dir/prog".
            if (!pl.args.isEmpty() && !QFileInfo::exists(pl.program))
                text += QStringLiteral("  空白を含むパスは \"…\" で囲む");
        }
        w.PendFault = 53;
        in.err(text, kErMsg, kCntrlTr);
    }
}

void Control::cursor() {
    // Positions in the whole program text; a value <= 0 counts as 1.
    pages::gather(in);
    auto toLine = [&](double line) { editor::toLine(in, line); };
    auto toChar = [&](double ch) { editor::toChar(in, ch); };
    auto memText = [](const char* word, int32_t v, int n) {
        return QString::fromUtf8(word) + QStringLiteral("  ") + QString::number(v) + QStringLiteral(" ( M") +
               QString::number(n) + QStringLiteral(" )");
    };
    int n = 0;
    if (is(u"CP")) {
        const double p = std::nearbyint(w.X());
        // The test also passes over NaN, and the limit keeps a huge X within int, where the cast
        // would otherwise be undefined.
        if (p > 0) pages::cutPage(in, int(std::min(p, 2147483647.0)), false);
        return;
    }
    // The plain names take the position from X. With a digit it comes from the settings: "CJ3"
    // uses CrsJ[3] and shows the value in Lbl2.
    if (is(u"CJ")) return toChar(w.X());
    if (is(u"CG")) return toLine(w.X());
    if (nDigitName(u"CJ", u"", 0, 9, n)) {
        toChar(w.set.CrsJ[size_t(n)]);
        return lbl2(memText("字数", w.set.CrsJ[size_t(n)], n));
    }
    if (nDigitName(u"CG", u"", 0, 9, n)) {
        toLine(w.set.CrsG[size_t(n)]);
        return lbl2(memText("行数", w.set.CrsG[size_t(n)], n));
    }
}

void Control::hideWindow() {
    const double x = w.X();
    const double t = x > 10000 ? 10000 : (x >= 0.1 ? x : 0.1);   // NaN counts as the least
    // X is in seconds and the end time in milliseconds: 2.5 hides the window for 2500 ms, 0 for
    // 100 ms and 20000 for 10000 seconds.
    w.rc.V0Until = Core::nowMs() + int64_t(std::llround(t * 1000));
    h.hideMainWindow(w.rc.V0Until);
}

void Control::showWindow() { h.showMainWindow(); }

void Control::endApplication() {
    // Set before RunEnd and the closing, so that both already find the application ending.
    w.rc.AppEnd = true;
    if (w.PgON > 0 && w.PgSt == 1) {
        // RunEnd comes after EEnd and EndPt, so the place where the program stopped is recorded
        // before the run is ended.
        w.EEnd = 1;
        w.EndPt = w.PgPt;
        in.RunEnd();
    }
    h.closeMainWindow();
}

void Control::sendKeys() {
    const QString keys = w.set.SndKy;
    // An empty key setting is no error: nothing is sent and only the yield below takes place.
    if (!keys.isEmpty()) {
        QString why;
        const std::vector<KeyStroke> strokes = parseKeys(keys, &why);
        // why comes from parseKeys or from the host, whichever failed; strokes that could not be
        // parsed are not sent.
        if (strokes.empty() || !h.sendKeys(strokes, &why)) return in.err(QStringLiteral("SK  ") + why, kErMsg, kCntrlTr);
    }
    h.yield();
}

// The order of the tests matters, because the first match returns. The prefix tests at the top
// take whole families of names, so a new name beginning with "A" or "J" must be handled there or
// in the method they lead to.
void Control::run() {
    RecordState& r = w.rc;
    int n = 0;
    if (s.startsWith(u'A')) return outsideProgram();
    // Accepted and without effect; this keeps it from the error for unknown names at the end.
    if (is(u"G")) return;
    // Must come before the "J" test, which would pass the name to fileCommand and have it refused
    // there.
    if (s.startsWith(QStringLiteral("JC"))) {
        for (QString& t : r.JMmry) t.clear();
        return lbl2(QStringLiteral("Jメモリを消去"));
    }
    if (s.startsWith(u'J')) return fileCommand();
    if (is(u"*S") || is(u"*E") || is(u"*P")) return media();
    TextOps ops(in);
    // In the clipboard and data commands a capital first letter replaces the target and a small
    // one appends to it.
    if (is(u"DCb")) {
        ops.setData(h.clipboardText(), QStringLiteral("Clpbrd.TXT"));
        h.setDataBoxVisible(true);
        return lbl2(QStringLiteral("[クリップボード]  DtTxtBx にコピー"));
    }
    if (is(u"dCb")) {
        ops.appendData(h.clipboardText());
        return lbl2(QStringLiteral("[クリップボード]  DtTxtBx に追記"));
    }
    if (is(u"CbD")) {
        if (clip(records::dataWhole(w))) lbl2(QStringLiteral("[DtTxtBx]  クリップボードにコピー"));
        return;
    }
    if (nDigitName(u"DM", u"", 0, 3, n)) return ops.MShwDTxt(n);
    if (nDigitName(u"M", u"D", 1, 3, n)) return ops.MCpyDtTxt(n);
    if (nDigitName(u"m", u"D", 1, 3, n)) return ops.MAddDtTxt(n);
    if (nDigitName(u"M", u"C", 1, 3, n)) {
        setTextMemory(w, n, h.clipboardText(), QStringLiteral("ClpbrdCpy.TXT"));
        return lbl2(QStringLiteral("[クリップボード]  TxtM") + QString::number(n) + QStringLiteral(" にコピー"));
    }
    if (nDigitName(u"m", u"C", 1, 3, n)) {
        appendTextMemory(w, n, h.clipboardText());
        return lbl2(QStringLiteral("[クリップボード]  TxtM") + QString::number(n) + QStringLiteral(" に追記"));
    }
    // Copying only reads the memory, so 0 is allowed here; the commands that write or clear a
    // single text memory take 1 to 3.
    if (nDigitName(u"CM", u"", 0, 3, n)) {
        if (clip(w.TxtM[size_t(n)]))
            lbl2(QStringLiteral("[TxtM") + QString::number(n) + QStringLiteral("]  クリップボードにコピー"));
        return;
    }
    // nDigitName compares the length, so "TMC", which clears all the text memories further down,
    // does not match here.
    if (nDigitName(u"TM", u"C", 1, 3, n)) {
        clearTextMemory(w, n);
        return lbl2(QStringLiteral("TxtM") + QString::number(n) + QStringLiteral("をクリアー"));
    }
    if (nDigitName(u"BM", u"C", 1, 3, n)) {
        bnry::clear(in, n);
        return lbl2(QStringLiteral("BnryM") + QString::number(n) + QStringLiteral("をクリアー"));
    }
    if (is(u"DD")) return prnt::recordToDataBox(in);
    if (is(u"D0") || is(u"D1")) return ops.DtTxtBxVw(is(u"D1"));
    // n serves only for the match here; cursor tests the name again and reads the digit itself.
    if (is(u"CP") || is(u"CJ") || is(u"CG") || nDigitName(u"CJ", u"", 0, 9, n) || nDigitName(u"CG", u"", 0, 9, n))
        return cursor();
    // True also comes back after commControl has reported an error, so the name must not be tested
    // any further.
    if (commControl(in, s)) return;
    if (is(u"SK")) return sendKeys();
    if (is(u"V0")) return hideWindow();
    if (is(u"V1")) return showWindow();
    if (is(u"MC")) {
        w.MMmry.fill(0);
        return lbl2(QStringLiteral("Mメモリを消去"));
    }
    if (is(u"NC")) {
        w.NMmry.fill(0);
        return lbl2(QStringLiteral("Nメモリを消去"));
    }
    if (is(u"XC")) {
        // The X memories lie in two arrays, and both must be cleared.
        w.XMmry.fill(0);
        w.XMmryExt.fill(0);
        return lbl2(QStringLiteral("Xメモリを消去"));
    }
    if (is(u"PMC")) return picture::PctrMmryClr(in);
    if (is(u"MNXJC")) {
        in.MemoryClear();
        for (QString& t : r.JMmry) t.clear();
        return;
    }
    if (is(u"BMC")) return bnry::clearAll(in);
    if (is(u"TMC")) {
        clearTextMemories(w);
        return lbl2(QStringLiteral("テキストメモリ(TxtM0～3)を消去"));
    }
    if (is(u"TI")) {
        // Only the look of the program text goes back from setI; the other settings keep their
        // values. applyLook gets no values passed, so it has to follow the copying. A TbStp of 0
        // is taken over as 1.
        Settings& l = w.set;
        const Settings& i = w.setI;
        l.TFnNm = i.TFnNm;
        l.TFnSz = i.TFnSz;
        l.TFnOt = i.TFnOt;
        l.TFClr = i.TFClr;
        l.TBClr = i.TBClr;
        l.TbStp = std::clamp(i.TbStp, 1, 1000);   // limited when applied, as at loading
        l.TxFDr = i.TxFDr;
        ops.applyLook();
        return lbl2(QStringLiteral("TxtBx(文字色, 背景色, フォント)を初期化"));
    }
    if (is(u"PI")) return graph::PctrINITr(in);
    if (is(u"AC")) return picture::AddPctrClr(in);
    if (is(u"PC")) return in.PctrBClr();
    if (is(u"DC")) return ops.DtTxtClr();
    if (is(u"TdOF")) return in.dateOff();
    if (is(u"TwOF")) return in.weeklyOff();
    if (is(u"E")) return endApplication();
    if (nDigitName(u"S", u"", 0, 5, n)) return in.FrmSz(n, 0);
    if (is(u"WLO") || is(u"WSD") || is(u"WRB") || is(u"WPO") || is(u"WPE")) {
        QString why;
        // A host that does not pass the request on says so; the run goes on.
        if (!h.sessionAllowed(s, &why)) return lbl2(QStringLiteral("%") + s + QStringLiteral("  ") + why);
        const QStringList cmd = sessionCommand(s);
        bool ok = false;
        ok = h.startProgram(cmd.front(), cmd.mid(1), WindowMode::Normal, &why);
        // The host's own reason is preferred; the command's name stands in when it gives none.
        if (!ok) return in.err(QStringLiteral("%") + s + QStringLiteral("  ") +
                                   (why.isEmpty() ? cmd.front() + QStringLiteral(" を起動できない") : why),
                               kErMsg, kCntrlTr);
        return;
    }
    if (is(u"TC")) {
        // The text of a program that is being run must not be cleared under it.
        if (w.PgON != 0) return in.err(QStringLiteral("プログラム処理中は無効"), kErMsg, kCntrlTr);
        pages::clear(in);
        return;
    }
    in.err(QStringLiteral("%_"), kErMsg, kCntrlTr);
}

// A playback the platform refuses is no run error: Lbl2 says why, in the
// warning colour, and the run goes on.
bool Control::playSelected() {
    const QString& name = w.rc.MdFlName;
    QString why;
    if (name.isEmpty()) why = QStringLiteral("メディアファイルが選択されていない");
    else if (h.playMedia(localPath(name), &why)) return true;
    in.setLblColor(Lbl2, w.set.Lbl2Clr);
    lbl2(why);
    return false;
}

void Control::media() {
    if (is(u"*S")) {
        if (playSelected()) lbl2(w.rc.MdFlName + QStringLiteral("  再生"));
        return;
    }
    // run lets only three names in, so here it is "*E" or "*P" and one test tells them apart.
    QString why;
    if (h.controlMedia(is(u"*E") ? MediaControl::Stop : MediaControl::Pause, &why)) {
        lbl2(is(u"*E") ? QStringLiteral("再生停止") : QStringLiteral("再生一時停止"));
    } else {
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        lbl2(why);
    }
}

// The name is a three-letter word, the number of the J memory holding the path and, for JFL and
// JFS, a two-character target. "JFL12T2" loads the file named in J12 into text memory 2. "JFSN3DT"
// saves the data text to the file named in the J memory whose number stands in N3.
void Control::fileCommand() {
    RecordState& r = w.rc;
    const QString word = s.left(3);
    static const char16_t* const words[] = {u"JFL", u"JFS", u"JFB", u"JFC", u"JFN", u"JFD",
                                            u"JDN", u"JMD", u"JRD", u"J**", u"J*S"};
    if (std::none_of(std::begin(words), std::end(words), [&](const char16_t* x) { return word == QStringView(x); }))
        return in.err(QStringLiteral("%J_"), kErMsg, kCntrlJ);
    // 1 is the answer for success. Each failure below sets 0, and JFB puts the file size in its
    // place.
    w.X() = 1;
    w.EngCtl[kep::cell::Mode] = 2;
    const bool loadSave = word == u"JFL" || word == u"JFS";
    QString rest = s.mid(3);
    QString target;
    int m = 0;
    if (loadSave) {
        // In "JFL5" the target takes the "5" and no number is left, so the name ends in the error
        // below.
        target = rest.right(2);
        rest.chop(std::min<qsizetype>(2, rest.size()));
        // m is also 0 when the target has no digit, so the tests below ask for the digit again;
        // otherwise "Tx" would pass for "T0".
        m = isDigitAt(target, 1) ? target[1].unicode() - u'0' : 0;
    }
    // Stands before err in the comma expressions, so X is already 0 when the error is reported.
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
    const FileNameRule rule = fileNameRule(r.JMmry[size_t(k)]);
    const QString& name = rule.name;
    const QString path = localPath(name);
    w.tx.FlFrmSz = int16_t(rule.layout);
    w.tx.LdDlPgSt = rule.start ? 1 : 0;
    lbl2(name);

    QString first, firstPath;
    // These three need two names. The J memory numbered by N0 holds the source or old name, the
    // one in the command the target: with N0 = 7, "JFC8" copies the file named in J7 to the name
    // in J8.
    if (word == u"JFC" || word == u"JFN" || word == u"JDN") {
        const double j = std::nearbyint(w.NMmry[0]);
        if (!(j >= 0 && j <= 22000)) return failed(), in.err(QStringLiteral("%"), QStringLiteral("JEr"), kCntrlJ);
        first = r.JMmry[size_t(j)];
        firstPath = localPath(first);
    }
    const bool folderWord = word == u"JDN" || word == u"JRD";
    TextOps ops(in);
    try {
        if (word == u"JFL") {
            if (target == u"Tx" || target == u"TE") {
                if (w.PgON >= 1) return failed(), in.err(QStringLiteral("プログラム処理中は無効"), kErMsg, kCntrlJ);
                if (!ops.TxtFOpn(path)) return failed();
                // A layout of -10 leaves the window as it is.
                if (rule.layout != -10) in.FrmSz(rule.layout, 0);
                if (target == u"TE") in.KepStDll_Click();
                return;
            }
            if (target == u"DT") {
                if (!ops.TxtFOpnD(path)) return failed();
                h.setDataBoxVisible(true);
                return;
            }
            // Loading refuses "T0", which falls through to the error, though JFS can save that
            // memory; "B0" is taken by both.
            if (target.startsWith(u'T') && m >= 1 && m <= 3 && isDigitAt(target, 1)) {
                setTextMemory(w, m, readText(path), path);
                return;
            }
            if (target == u"Pc" || target == u"AP") {
                // Applied before the picture is loaded, so a load that fails still leaves the new
                // layout. For a text the layout changes only after a good load.
                if (rule.layout != -10) in.FrmSz(rule.layout, 0);
                const bool ok = target == u"Pc" ? picture::loadMain(in, path) : picture::loadAdd(in, path);
                if (!ok) return failed();
                in.setLbl(Lbl4, name);
                return;
            }
            if (target.startsWith(u'B') && isDigitAt(target, 1) && m <= 3) {
                if (!bnry::loadFile(in, m, path, kCntrlJ)) failed();
                return;
            }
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
            if (target.startsWith(u'B') && isDigitAt(target, 1) && m <= 3) {
                if (!bnry::saveFile(in, m, path, kCntrlJ, bnry::OnFileFault::Label)) failed();
                return;
            }
            return failed(), in.err(QStringLiteral("%JFS_"), kErMsg, kCntrlJ);
        }
        if (word == u"JFB") {
            const QFileInfo fi(path);
            // A folder of that name is refused too, since the size is asked for files only.
            if (!fi.isFile()) throw FileFault{pathFault(path)};
            in.lift();
            // Here X ends as the size and not as the 1 set above: 2048 for a file of 2048 bytes.
            w.X() = double(fi.size());
            in.setLbl(Lbl4, QString::number(fi.size()) + QStringLiteral("[B]"));
            return;
        }
        if (word == u"JFC") {
            // Tested before the comparison, so a missing source is answered as such.
            if (!QFileInfo(firstPath).isFile()) throw FileFault{pathFault(firstPath)};
            // A copy onto itself would empty the file.
            if (sameFile(firstPath, path)) throw VbFault{70};
            copyFile(firstPath, path);
            return lbl2(first + QStringLiteral("を ") + name + QStringLiteral(" にコピー (上書き)"));
        }
        if (word == u"JFN" || word == u"JDN") {
            const QFileInfo fi(firstPath);
            // The kind must fit the word: JFN refuses a folder and JDN a file, even though the
            // path exists.
            if (word == u"JFN" ? !fi.isFile() : !fi.isDir()) throw FileFault{pathFault(firstPath)};
            // Renames never replace an existing file or folder.
            if (QFileInfo::exists(path)) throw VbFault{58};
            if (!QFileInfo(path).absoluteDir().exists()) throw FileFault{76};
            if (!QDir().rename(firstPath, path)) throw FileFault{75};
            return lbl2((word == u"JFN" ? QStringLiteral("ファイル名を ") : QStringLiteral("ディレクトリー名を ")) + name +
                        QStringLiteral(" に変更"));
        }
        if (word == u"JFD") {
            // The name may hold "*" or "?", and one command can then delete several files.
            deleteFiles(path);
            return lbl2(name + QStringLiteral("を削除"));
        }
        if (word == u"JRD") {
            if (!QFileInfo(path).isDir()) throw FileFault{76};
            // rmdir takes an empty folder only; one with content stays and ends in the FileFault.
            if (!QDir().rmdir(path)) throw FileFault{75};
            return lbl2(name + QStringLiteral("を削除"));
        }
        if (word == u"JMD") {
            if (!QFileInfo(path).absoluteDir().exists()) throw FileFault{76};
            // mkdir makes a single level, which is why the parent folder is tested first. A file
            // or folder already there counts as a failure.
            if (QFileInfo::exists(path) || !QDir().mkdir(path)) throw FileFault{75};
            return lbl2(name + QStringLiteral("を作成"));
        }
        // J** and J*S: the media file of "%*S", "%*E" and "%*P".
        const QFileInfo fi(path);
        if (!fi.isFile()) throw FileFault{pathFault(path)};
        // Stored before any playback, so the file stays selected for a later "%*S" even if "J*S"
        // cannot play it now.
        r.MdFlName = name;
        lbl2(QString::number(fi.size()) + QStringLiteral("[B]  ") + name);
        in.setLbl(Lbl4, name);
        if (word == u"J*S") {
            if (!playSelected()) return failed();
            if (rule.layout != -10) in.FrmSz(rule.layout, 0);
        }
    } catch (const TextFault&) {
        w.X() = 0;
        in.err(QStringLiteral("標準のテキストファイルでない"), kErMsg, kCntrlJ);
    } catch (const FileFault& f) {
        w.X() = 0;
        w.EngCtl[kep::cell::Mode] = 2;
        // No fault stays pending: the run goes on, and the program learns of the failure from X =
        // 0.
        w.PendFault = 0;
        lbl2(folderWord ? QStringLiteral("ディレクトリーが見つからない") : textfile::notFoundText(f.why));
    } catch (const VbFault& f) {
        w.X() = 0;
        // Caught here and not in CntrlExec, so that X is set to 0 and the report names CntrlJ as
        // its source.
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
        // Takes the faults of the commands outside fileCommand's try block and reports them under
        // CntrlTr.
        fault(f.number, kCntrlTr);
    }
    // Also reached after a caught fault, so L2Cptn follows the label whether the command succeeded
    // or not.
    w.tx.L2Cptn = w.lbl[Lbl2];
}

} // namespace morva
