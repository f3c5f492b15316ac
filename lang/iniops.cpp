/*
 * Loads the settings file into the live state, shows the settings, records them and opens the file
 * for editing. INILoad() parses the file into a result, copies it to w.setI and w.set, and
 * applyLive() then spreads it to the graph, text, print and folder state. Recording goes the other
 * way, from w.set through settingsBlocks() to the file. The click handlers first check for a busy
 * state or a running program, then call beginUserOp(), and hold a Busy until they return.
 */
#include "lang/iniops.h"
#include "comm/line.h"
#include "text/binary_memory.h"
#include "base/color.h"
#include "graphics/graph.h"
#include "lang/interp.h"
#include "lang/print_cmds.h"
#include "settings/inifile.h"
#include "base/filename.h"
#include "text/pages.h"
#include "print/print.h"
#include "base/textfile.h"
#include "text/textops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace morva {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Clears BusySw on every way out of a handler, early returns included. It does not set the flag,
// and it is created only after beginUserOp() has agreed, so a refused click leaves the flag of the
// operation under way alone.
struct Busy {
    Workbench& w;
    ~Busy() { w.BusySw = false; }
};

QString crsMvWord(const QString& mode) {
    if (mode == u"G") return QStringLiteral("行数");
    if (mode == u"R") return QStringLiteral("列数");
    return QStringLiteral("字数");
}

// Recording writes through a link only into a regular file of this user:
// empty when the file may be written, otherwise the reason it may not.
QString recordRefusal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0) return QString();   // written anew
    if (!S_ISLNK(st.st_mode))
        return S_ISREG(st.st_mode) ? QString() : QStringLiteral("通常のファイルでない");
    const QString target = QStringLiteral("  ⇒  ") + QFileInfo(path).symLinkTarget();
    struct stat to {};
    // stat() follows the link, where lstat() above described the link itself. A dangling link
    // therefore fails here and is refused instead of having its target created.
    if (::stat(name.constData(), &to) != 0) return QStringLiteral("リンク先がない") + target;
    if (!S_ISREG(to.st_mode)) return QStringLiteral("リンク先が通常のファイルでない") + target;
    if (to.st_uid != ::geteuid()) return QStringLiteral("リンク先が他のユーザーのファイル") + target;
    return QString();
}

// Prints lines one below the other at x; returns the y after the last.
double printColumn(PictureBox& p, double x, double y, const QStringList& lines) {
    // Both coordinates are set again for each line, which keeps the column at x whatever print()
    // does to currentX. An empty list returns y unchanged.
    for (const QString& l : lines) {
        p.currentX = x;
        p.currentY = y;
        p.print(l);
        y = p.currentY;
    }
    return y;
}

} // namespace

// iniPath is read through the parameter i and not through the member w, so it does not depend on
// the order in which the members are declared.
IniOps::IniOps(Interp& i, TextOps& t) : iniPath(i.w.paths.iniPath()), in(i), text(t), w(i.w) {}

Settings IniOps::defaults() const {
    Settings s;
    for (QString* f : {&s.TxFDr, &s.PrgDr, &s.DtFDr, &s.DtBDr}) *f = w.paths.dataDir;
    s.TmpDr = w.paths.tmpDir;
    return s;
}

QString IniOps::tmpFolder() const { return morva::tmpFolder(w.set.TmpDr, w.paths); }

// False does not mean that nothing changed. The resets of step 1 are done in any case; a read
// fault or a bad colour then returns with w.set untouched, but a bad digit table, a failing
// MDtRcTr() or an unknown key returns after the new settings are live.
bool IniOps::INILoad() {
    // 1. Reset what belongs to the settings.
    in.h.hideInput();
    w.tx.TInputSw.clear();
    for (QString& a : w.rc.AMmry) a.clear();
    w.KepDtAutoSave = false;
    graph::settingsReset(in);
    bnry::clearAll(w);
    w.lf = LineFontState{};   // the per-line print fonts off
    w.BusySw = false;
    w.DLLSt = -1;
    in.h.setPointer(Pointer::Default);

    // 2. and 3.
    const textfile::ReadResult file = textfile::read(iniPath);
    if (file.fault != 0) {
        // Three kinds of fault: file faults get the path message and leave their number in
        // PendFault, 62 is a text that is not CP932 and shows the detail from file.why, and other
        // numbers go to in.fault().
        if (textfile::isFileFault(file.fault)) {
            w.PendFault = file.fault;
            in.err(QStringLiteral("パスが正しくない"), QStringLiteral("ErMsgNPg"), QStringLiteral("INILoad"));
        } else if (file.fault == 62) {
            in.err(QStringLiteral("KEP.INI が CP932 (Shift_JIS) のテキストでない  (") + file.why +
                       QStringLiteral(")"),
                   QStringLiteral("ErMsgNPg"), QStringLiteral("INILoad"));
        } else {
            in.fault(file.fault, QStringLiteral("INILoad"));
        }
        return false;
    }
    const bool empty = file.text.isEmpty();
    // An empty text is replaced by two bare headings, so that readIni() takes the same way as for
    // a real file and the values come from defaults().
    const IniRead r = readIni(empty ? QStringLiteral("[Main]\r\n[Comment]") : file.text, defaults());
    // 6. A bad colour stops the load before anything is applied.
    if (!r.colorError.isEmpty()) {
        in.err(r.colorError, QStringLiteral("ErMsgNPg"), QStringLiteral("INILoad"));
        return false;
    }

    // 7. Apply.
    w.setI = r.values;
    w.set = w.setI;
    w.rc.AMmry = r.AMmry;
    applyLive();
    in.RunReset();
    if (empty) {
        // Said after the apply, which clears the picture box.
        const uint32_t colour = w.pic.foreColor;
        w.pic.foreColor = kYellow;
        w.pic.currentX = w.pic.currentY = 0;
        w.pic.print(QStringLiteral("[KEP.INI がない]  or  [初期化データがない]"));
        w.pic.print(QStringLiteral("既定値で初期化"));
        w.pic.foreColor = colour;
    }
    comm::settingsLoaded(in);
    if (!checkDigitTable()) return false;
    if (!prnt::MDtRcTr(in, w.set.MDtRc)) return false;

    // 8.
    if (!r.unknownKey.isEmpty()) {
        // Reported last, because an unknown key does not keep the other settings from being
        // applied.
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.err(QStringLiteral("KEP.INI  ") + r.unknownKey, QStringLiteral("ErMsgNPg"),
               QStringLiteral("INILoad"));
        return false;
    }
    return true;
}

void IniOps::applyLive() {
    Settings& s = w.set;
    // Only the live value is limited: 0 becomes 1 and 5000 becomes 1000, while w.setI keeps what
    // the file said.
    s.TbStp = std::clamp(s.TbStp, 1, 1000);
    graph::applyPictureSettings(in);
    w.pic.setPrintScale();
    w.pic.setAutoRedraw(s.PctrR != 0);
    w.pic.clear();
    // Cells 0 and 10 are the ones that gc and gLc write, so a load replaces colours chosen by a
    // program with those of the settings.
    w.GrfCell[0] = s.PFClr;
    w.GrfCell[10] = s.PLClr;
    w.IntReg[kep::cell::Quota] = s.OtCnt;
    text.applyLook();
    print::load(in);
    in.setLbl(LPgMssg, s.PgStP == 1 ? QStringLiteral("CrsSt") : QString());
    in.setLbl(LCrMv, crsMvWord(s.CrsMv));

    // Folders: the dialogs start where the settings say.
    TextState& tx = w.tx;
    tx.dirF5 = s.TxFDr;
    tx.dirF7 = s.PrgDr;
    tx.dirDb = s.DtBDr;
    tx.dirMem = tx.dirData = tx.dirPic = s.DtFDr;
    tx.TxtBoxFDr = s.PrgDr;
    // A new page length cuts the pages again.
    if (w.tx.TFXPage != -1) pages::cutPage(in, std::max(w.tx.TFXPage, 1), true);
}

bool IniOps::checkDigitTable() {
    const QString msg = comm::digitTableFault(w.set.CmcBT);
    if (msg.isEmpty()) return true;
    // Both copies are replaced, so neither the run nor a later recording from w.set uses the
    // rejected table. The result is still false, which makes INILoad() stop and report failure.
    w.set.CmcBT = w.setI.CmcBT = QString::fromLatin1(kDefaultCmcBT);
    in.err(msg, QStringLiteral("ErMsgNPg"), QStringLiteral("CmmcBTTB"));
    // The table is a key: the restored value is not shown.
    w.pic.print(QStringLiteral("CmcBT = ") + QString(w.set.CmcBT.size(), QChar('*')));
    return false;
}

// ---------------------------------------------------------------- display

QString IniOps::settingsText(int mode) {
    // Mode 0 fills the data box; any other mode draws in the picture box. The display uses blocks
    // built with the last argument true, whereas the returned text is built with false, as
    // SetRc_Click() does for the file.
    const SettingsBlocks shown = settingsBlocks(w.set, w.rc.AMmry, w.tx.SprtFl, true);
    if (mode == 0) {
        text.setData(shown.joined(), QString());
        in.h.setDataBoxVisible(true);
        in.h.focusDataBox();
    } else {
        PictureBox& p = w.pic;
        p.setPrintScale();
        const auto lines = [](const QString& b) { return b.split(kCrLf); };
        // bottom follows the longest of the columns, so that the blocks printed at the left edge
        // afterwards start below all of them. The cursor block is split after 22 lines into two
        // columns.
        double bottom = printColumn(p, 0, 0, lines(shown.window));
        bottom = std::max(bottom, printColumn(p, 800, 0, lines(shown.printer)));
        const QStringList cur = lines(shown.cursor);
        bottom = std::max(bottom, printColumn(p, 1350, 0, cur.mid(0, 22)));
        bottom = std::max(bottom, printColumn(p, 1850, 0, cur.mid(22)));
        // [Main]: short keys share a line.
        QStringList mainLines, row;
        // Lines of up to 14 characters are gathered three to a row. A longer line first flushes
        // the row begun before it, which keeps the order: lengths 8, 9, 20, 5 give one row with
        // the first two, then the long line, then the last one alone.
        for (const QString& l : lines(shown.main)) {
            if (l.size() > 14) {
                if (!row.isEmpty()) { mainLines << row.join(QStringLiteral("  ")); row.clear(); }
                mainLines << l;
                continue;
            }
            row << l;
            if (row.size() == 3) { mainLines << row.join(QStringLiteral("  ")); row.clear(); }
        }
        if (!row.isEmpty()) mainLines << row.join(QStringLiteral("  "));
        bottom = std::max(bottom, printColumn(p, 2300, 0, mainLines));
        // Assigned without max, since this block already starts at the lowest point; the files
        // block goes directly below it.
        bottom = printColumn(p, 0, bottom, lines(shown.exctf));
        printColumn(p, 0, bottom, lines(shown.files));
        p.setPrintScale();
        in.h.setDataBoxVisible(false);
    }
    return settingsBlocks(w.set, w.rc.AMmry, w.tx.SprtFl, false).joined();
}

// True means that the caller must stop. A busy state is refused silently, a running program with a
// message on two labels. A program halted at VBCode or DllCode is let through. The display
// argument chooses the wording, not the test.
bool IniOps::refuse(bool display) {
    if (w.BusySw) return true;
    if (w.PgON > 0 && w.HLTON != Halt::VBCode && w.HLTON != Halt::DllCode) {
        const QString m = display ? QStringLiteral("プログラム終了かコード一時停止が必要")
                                  : QStringLiteral("プログラムの終了が必要");
        in.setLbl(Lbl2, m);
        in.setLbl(Lbl4, m);
        return true;
    }
    return false;
}

void IniOps::SetViewPctrBx_Click() {
    // The order matters: a refused click must not reach beginUserOp(), and Busy may be created
    // only once both have agreed.
    if (refuse(true) || !beginUserOp(in)) return;
    Busy b{w};
    in.FrmSzTr(3);
    in.PctrBClr();
    settingsText(1);
    in.setLbl(Lbl2, QStringLiteral("現在の設定を表示"));
}

void IniOps::SetViewDtTxtBx_Click() {
    if (refuse(true) || !beginUserOp(in)) return;
    Busy b{w};
    in.FrmSzTr(3);
    settingsText(0);
    in.setLbl(Lbl2, QStringLiteral("現在の設定を表示"));
}

void IniOps::SetRc_Click() {
    if (refuse(false) || !beginUserOp(in)) return;
    Busy b{w};
    in.PctrBClr();
    // Checked before the old file is read, so a refused path is neither read nor written.
    const QString refusal = recordRefusal(localPath(iniPath));
    if (!refusal.isEmpty()) {
        in.err(QStringLiteral("KEP.INI に記録しない  ") + iniPath + QStringLiteral("  (") + refusal +
                   QStringLiteral(")"),
               QStringLiteral("ErMsgNPg"), QStringLiteral("INIFSv"));
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, QStringLiteral("KEP.INI に記録しない"));
        return;
    }
    // A missing file is written anew; an unreadable one is not replaced.
    QString old;
    if (QFile::exists(localPath(iniPath))) {
        const textfile::ReadResult r = textfile::read(iniPath);
        if (r.fault != 0) {
            w.PendFaultWhy = QStringLiteral("KEP.INI を読めない  ") + iniPath;
            in.fault(r.fault, QStringLiteral("INIFSv"));
            return;
        }
        old = r.text;
    }
    const QString textOut = recordText(old, settingsBlocks(w.set, w.rc.AMmry, w.tx.SprtFl, false));
    // Mode 2 draws in the picture box like mode 1. It comes before the read-only test, so the
    // settings are shown even when they are not recorded.
    settingsText(2);
    if (readOnly) {
        in.setLbl(Lbl2, QStringLiteral("KEP.INI は読み取り専用"));
        return;
    }
    // Only the user may read it: it holds the cipher digit table.
    const textfile::WriteResult wr =
        textfile::write(iniPath, textOut, QFile::ReadOwner | QFile::WriteOwner);
    // A negative badIndex means that every character could be encoded. The bad character is tested
    // first because its message names it, which the general write fault cannot do.
    if (wr.badIndex >= 0 || wr.fault != 0) {
        if (wr.badIndex >= 0) {
            // Decoding from badIndex gives a whole code point, so a character held as a surrogate
            // pair, such as U+20BB7, is shown as one character.
            const char32_t c = QStringView(textOut).mid(wr.badIndex).toUcs4().value(0);
            in.err(QStringLiteral("CP932 (Shift_JIS) で書けない文字 「") + QString::fromUcs4(&c, 1) +
                       QStringLiteral("」 があるので記録しない"),
                   QStringLiteral("ErMsgNPg"), QStringLiteral("INIFSv"));
        } else {
            w.PendFault = wr.fault;
            w.PendFaultWhy = QStringLiteral("記録できない  ") + iniPath + QStringLiteral("  ") + wr.why;
            in.fault(wr.fault, QStringLiteral("INIFSv"));
        }
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, QStringLiteral("KEP.INI がない"));
        return;
    }
    in.setLbl(Lbl2, QStringLiteral("現在の設定をINIファイルに記録"));
}

void IniOps::INIF_Click() {
    if (refuse(false) || !beginUserOp(in)) return;
    Busy b{w};
    // With 1 the file opens in the program's own text box; otherwise the editor named in INIEP is
    // started.
    if (w.set.INIEd == 1) {
        in.FrmSzTr(4);
        text.TxtFOpn(iniPath);
        return;
    }
    // A file that is no CP932 text is just what the outside editor can mend.
    const textfile::ReadResult r = textfile::read(iniPath);
    if (r.fault != 0 && r.fault != 62) {
        w.PendFault = r.fault;
        in.err(QStringLiteral("パスが正しくない"), QStringLiteral("ErMsgNPg"), QStringLiteral("INIF_Click"));
        return;
    }
    in.h.minimizeWindow();
    if (w.set.INIEP.trimmed().isEmpty()) {
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, QStringLiteral("エディターのパスがない"));
        return;
    }
    // INIEP may carry arguments of its own. They stay in front, and the path of the settings file
    // is added as the last argument.
    const ProgramLine pl = programLine(w.set.INIEP);
    QString why;
    if (!in.h.startProgram(pl.program, pl.args + QStringList{localPath(iniPath)},
                           WindowMode::Maximized, &why))
        in.err(helperNotStarted(QStringLiteral("エディター"), "INIEP", pl.program, why),
               QStringLiteral("ErMsgNPg"), QStringLiteral("INIF_Click"));
}

// Stricter than refuse(): even a program halted in code blocks this, since INILoad() resets the
// run and replaces the settings under it. Every failing step returns early, so the success text
// appears only after the load and PrgrmINI() went through. The temporary folder is checked last,
// and its error can follow that text.
void IniOps::INIFNew_Click() {
    if (w.BusySw) return;
    if (w.PgON > 0) {
        in.setLbl(Lbl2, QStringLiteral("プログラムの終了が必要"));
        in.setLbl(Lbl4, QStringLiteral("プログラムの終了が必要"));
        return;
    }
    if (!beginUserOp(in)) return;
    Busy b{w};
    in.clearLbl(Lbl3);
    in.setLblColor(Lbl2, w.set.LblClr);
    if (!INILoad()) return;
    if (!prnt::MDtRcTr(in, w.set.MDtRc)) return;
    // The port check and the database window join with their Parts.
    in.PrgrmINI();
    if (w.ErrStop) return;
    in.setLbl(Lbl2, QStringLiteral("INIファイルで初期化"));
    checkTmpOrReset(QStringLiteral("INIFNew_Click"));
}

// Any nonzero value becomes 1, the value INIF_Click() compares with. Only the live copy changes.
void IniOps::setINIEd(int v) { w.set.INIEd = v ? 1 : 0; }

// ---------------------------------------------------------------- recent files

bool IniOps::readRecentFiles(QString* message) {
    const textfile::ReadResult r = textfile::read(iniPath);
    if (r.fault != 0) {
        if (message) *message = QStringLiteral("パスが正しくない");
        return false;
    }
    std::vector<QString> list;
    const bool ok = readRecentList(r.text, list, message);
    // The list is replaced even if readRecentList() reports a problem; only a file that cannot be
    // read leaves the former list in place. The message pointer may be null for a read fault.
    w.tx.SprtFl = list;
    in.h.recentFilesChanged();
    return ok;
}

void IniOps::PrvsFShw_Click() {
    if (refuse(false) || !beginUserOp(in)) return;
    Busy b{w};
    QString msg;
    if (!readRecentFiles(&msg)) {
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, msg);
    }
}

// ---------------------------------------------------------------- temporary folder

int IniOps::tmpDirFault() {
    if (readOnly) return 0;
    const QString dir = tmpFolder();
    if (!QDir(dir).exists()) return 76;
    // A name of its own: a user's "Tmp.TXT" in that folder stays untouched.
    QTemporaryFile f(withSlash(dir) + QStringLiteral("Tmp-XXXXXX.TXT"));
    // flush() is needed because write() may only fill the buffer; a full disk can show up just
    // here. On a failure the QTemporaryFile removes its file when it goes out of scope.
    if (!f.open() || f.write("Tmp") != 3 || !f.flush()) return 75;
    f.close();
    in.h.yield();
    if (!f.remove()) return 75;
    in.h.yield();
    return 0;
}

bool IniOps::SetTmpCh(const QString& proc) {
    const int fault = tmpDirFault();
    if (fault == 0) return true;
    in.fault(fault, proc);
    return false;
}

bool IniOps::checkTmpOrReset(const QString& proc) {
    // Taken before TmpDr is overwritten below, as the choice of message depends on the folder that
    // was in use.
    const bool wasDefault = isDefaultTmp(w.set.TmpDr, w.paths);
    const int fault = tmpDirFault();
    if (fault != 0) {
        w.set.TmpDr = w.setI.TmpDr = w.paths.tmpDir;
        // Called for its effect, not its result, and before w.paths.tmpRefusal is taken below.
        tmpFolder();
    }
    // The default folder was refused (a link, another user's): said once.
    const QString refusal = std::exchange(w.paths.tmpRefusal, QString());
    if (fault == 0 && refusal.isEmpty()) return true;
    QString text = refusal;
    // If the default folder itself failed and there is a refusal, the refusal alone is the
    // message. If another folder failed, the text says that TmpDr was changed and adds a refusal
    // of the default folder, if there is one. With no fault, the refusal stands by itself.
    if (fault != 0 && !(wasDefault && !refusal.isEmpty())) {
        w.PendFault = fault;
        text = QStringLiteral("TmpDr のパスが正しくないので規定値に変更") +
               (refusal.isEmpty() ? QString() : QStringLiteral("  ") + refusal);
    }
    in.err(text, QStringLiteral("ErMsgNPg"), proc);
    return false;
}

} // namespace morva
