#include "lang/startup.h"
#include "comm/line.h"
#include "graphics/picture.h"
#include "lang/interp.h"
#include "lang/iniops.h"
#include "base/filename.h"
#include "search/search.h"
#include "text/pages.h"
#include "base/safe_write.h"
#include "text/textops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace morva {

LabelMetrics labelMetrics(double h, double wd) {
    LabelMetrics m;
    if (h < 10500) { m.heightTw = 0.02 * h; m.fontSize = 9; }
    else if (h > 15000) { m.heightTw = 0.0155 * h; m.fontSize = 11; }
    else { m.heightTw = 0.018 * h; m.fontSize = 10; }
    if (wd < 15000) m.widthTw = 0.02 * wd;
    else if (wd > 18000) m.widthTw = 0.0155 * wd;
    else m.widthTw = 0.018 * wd;
    return m;
}

bool prepareUserIni(const QString& configDir, const QString& iniPath, const QString& shippedIni) {
    if (QFileInfo(configDir).isDir()) return true;
    if (!ensureDir(configDir, true)) return false;
    QFile shipped(shippedIni);
    if (!shippedIni.isEmpty() && shipped.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = shipped.readAll();
        if (shipped.error() == QFileDevice::NoError) safewrite::write(iniPath, bytes, 0600);
    }
    return true;
}

QStringList ownTemporaryFiles() {
    QStringList n{QStringLiteral("EdtrTemp.TXT")};
    for (const char* ext : {"TXT", "INI", "CSV", "MPG", "MP4", "MP3", "MPA", "WMA", "GIF", "JPG",
                            "AVI", "WAV", "BMP"})
        n << QStringLiteral("BnryTemp.") + QLatin1String(ext);
    for (int src = 1; src <= 5; ++src)
        for (int m = 0; m <= 7; ++m)
            n << QStringLiteral("Pctr%1Temp%2.BMP").arg(src).arg(m);
    return n;
}

namespace {

bool isStripLead(QChar c) {
    return c.unicode() < 0x20 || c == QChar(' ') || c == QChar('!') || c == QChar('"') ||
           c == QChar('\'');
}

// Phase 1 of command-line loading: the layout by kind (and the media player).
void loadPhase1(Interp& in) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    const int k = tx.cmdKind;
    const bool given = tx.FlFrmSz != -10;
    auto unlessGiven = [&](int n) { if (!given) w.set.WndSt = n; };
    if (k == KindTxt) {
        unlessGiven(tx.LdDlPgSt ? 0 : 4);
    } else if (isTextKind(k)) {
        tx.LdDlPgSt = 0;
        unlessGiven(4);
    } else if (isDatabaseKind(k)) {
        tx.LdDlPgSt = 0;
        unlessGiven(0);
    } else if (isPictureKind(k)) {
        tx.LdDlPgSt = 0;
        unlessGiven(3);
    } else if (isMediaKind(k)) {
        tx.LdDlPgSt = 0;
        if (k == KindWav || k == KindWma || k == KindMpa) w.set.WndSt = 0;
        else if (k != KindMp3) w.set.WndSt = 1;
        const ProgramLine pl = programLine(w.set.MdPyP);
        QString why;
        if (!pl.program.isEmpty() &&
            !in.h.startProgram(pl.program, pl.args + QStringList{localPath(tx.LdCmmndStrng)},
                               WindowMode::Normal, &why))
            in.err(helperNotStarted(QStringLiteral("メディアプレーヤー"), "MdPyP", pl.program, why),
                   QStringLiteral("ErMsgNPg"), QStringLiteral("LoadCmmndTr"));
    }
}

// Phase 2: show the file.
void loadPhase2(Interp& in, TextOps& text) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    const int k = tx.cmdKind;
    if (isTextKind(k)) {
        if (text.TxtFOpn(tx.LdCmmndStrng) && k == KindTxt) w.KEPFLoadSt = 2;
    } else if (isDatabaseKind(k)) {
        // The database window opens with it at the first Activate.
        w.KEPFLoadSt = 0;
        tx.dbFromCmdLine = true;
    }
    // A picture loads once the picture box is first painted (the window
    // watches addPicturePending), so it is centred in the final layout.
}

} // namespace

void FMain_Load(Interp& in, TextOps& text, IniOps& ini, const QString& commandLine) {
    Workbench& w = in.w;
    TextState& tx = w.tx;
    // 3.
    w.set.ScrGX = w.set.ScrGY = 1;
    pages::clear(in);
    for (LabelId id : {Lbl1, Lbl2, Lbl3, Lbl5, Lbl6, Lbl9, Lbl10, Lbl11, Lbl12, LPgMssg, LCrMv,
                       LSrRrArLmt})
        in.clearLbl(id);
    // 4. and 5. The first start is known by the settings folder's absence,
    // so it is settled before the data folder is made: the two may be one
    // folder (XDG_CONFIG_HOME = XDG_DATA_HOME).
    if (!ini.readOnly) prepareUserIni(w.paths.configDir, ini.iniPath, w.paths.shippedIni);
    ensureDir(w.paths.dataDir, false);
    const QStringList v = QSysInfo::kernelVersion().split(QChar('.'));
    w.OSVr = QStringLiteral("OSVr ") + v.value(0) + QChar('.') + v.value(1) + QChar('_') +
             QSysInfo::kernelType();

    // 6.
    if (!ini.INILoad()) return;
    // 7. Whatever the list says, start-up goes on.
    ini.readRecentFiles(nullptr);
    w.ErrStop = 0;
    // 8. The dialog folders were set from the folder settings by the load.
    tx.dbWindowInUse = false;

    // 9.
    w.KEPFLoadSt = 0;
    QString cmd = commandLine;
    if (!cmd.isEmpty()) {
        in.setLbl(Lbl3, cmd);
        while (cmd.size() >= 2 && isStripLead(cmd[0])) cmd.remove(0, 1);
        while (cmd.size() >= 2 && (cmd.endsWith(QChar('"')) || cmd.endsWith(QChar('\'')))) cmd.chop(1);
        in.h.yield();
    }
    if (!cmd.trimmed().isEmpty()) {
        const FileNameRule rule = fileNameRule(cmd);
        tx.LdCmmndStrng = rule.name;
        tx.FlFrmSz = int16_t(rule.layout);
        tx.LdDlPgSt = rule.start ? 1 : 0;
        w.KEPFLoadSt = 1;
        w.set.WndSt = rule.layout;
        tx.cmdKind = FlKind(rule.name);
        const PathSplit sp = splitPath(rule.name);
        if (isTextKind(tx.cmdKind)) {
            if (!sp.folder.isEmpty()) tx.dirF5 = sp.folder;
            tx.dlgName = sp.name;
        } else if (isDatabaseKind(tx.cmdKind)) {
            if (!sp.folder.isEmpty()) tx.dirDb = sp.folder;
            tx.dbCmdFile = rule.name;
        } else if (isMediaKind(tx.cmdKind) || isPictureKind(tx.cmdKind)) {
            if (!sp.folder.isEmpty()) tx.dirData = sp.folder;
            tx.addPicturePending = isPictureKind(tx.cmdKind);
        }
        loadPhase1(in);
        if (w.ErrStop) return;
    }

    // 10.
    tx.lastSmallLayout = 0;
    tx.lastLargeLayout = 2;
    if (w.set.WndSt >= 2 && w.set.WndSt <= 4) tx.lastLargeLayout = w.set.WndSt;
    else if (w.set.WndSt == 5) tx.lastSmallLayout = 5;
    else if (w.set.WndSt < 1 || w.set.WndSt > 5) w.set.WndSt = w.setI.WndSt = 0;
    in.FrmSz(w.set.WndSt, 0);

    // 11.
    if (w.KEPFLoadSt) {
        in.h.yield();
        loadPhase2(in, text);
        // Only a shown text waits for the focus; a name that loaded nothing
        // must not leave the load flag standing (reports would skip the caret).
        if (!tx.LdDlPgSt || w.KEPFLoadSt != 2) w.KEPFLoadSt = 0;
        if (w.ErrStop) return;
    }

    // 12. and 13.
    ini.checkTmpOrReset(QStringLiteral("FMain_Load"));
}

void FMain_Activate(Interp& in) {
    // The command line's database file waits here for its window; the
    // search window, when open, says how to come back to it.
    TextState& tx = in.w.tx;
    if (tx.dbFromCmdLine) {
        tx.dbFromCmdLine = false;
        in.h.showDatabaseWindow(localPath(tx.dbCmdFile));
        in.setLbl(Lbl2, QStringLiteral("データベースウィンドウ  ⇒  F2  or  Ctrl + F2"));
        return;
    }
    switch (tx.lastTool) {
    case ToolWindow::Database:
        if (!tx.dbWindowInUse) break;
        if (tx.dbWindowVsbl) in.h.showToolWindowAgain(ToolWindow::Database);
        in.setLbl(Lbl2, QStringLiteral("データベースウィンドウ  ⇒  F2  or  Ctrl + F2"));
        break;
    case ToolWindow::Search: search::mainActivated(in); break;
    case ToolWindow::Print:
        if (!tx.printWindowInUse) break;
        if (in.w.pr.FPrntVsbl) in.h.showToolWindowAgain(ToolWindow::Print);
        in.setLbl(Lbl2, QStringLiteral("印刷ウィンドウ  ⇒  F2  or  Alt + F2"));
        break;
    case ToolWindow::None: break;
    }
}

void TFX_GotFocus(Interp& in) {
    Workbench& w = in.w;
    if (w.KEPFLoadSt != 2 || !w.tx.LdDlPgSt) return;
    w.KEPFLoadSt = 0;
    w.tx.LdDlPgSt = 0;
    in.KepStDll_Click();
}

void FMain_Unload(Interp& in, IniOps& ini) {
    Workbench& w = in.w;
    in.stopAllTimers();
    comm::shutDown(in);
    if (w.PgON > 0) in.ProgramOff();
    in.h.setPointer(Pointer::Default);
    // Only the program's own files: TmpDr may be a folder of the user's. A
    // private folder that failed its check is left alone.
    if (!ini.readOnly) {
        QStringList folders{tmpFolderInUse(w.set.TmpDr, w.paths)};
        if (!w.paths.freshTmp.isEmpty()) folders << w.paths.freshTmp;
        folders.removeDuplicates();
        for (const QString& folder : folders) {
            if (folder.isEmpty()) continue;
            const QDir dir(folder);
            for (const QString& name : ownTemporaryFiles())
                if (dir.exists(name)) QFile::remove(dir.filePath(name));
        }
        // The session's own folder goes when nothing else was left in it.
        if (!w.paths.freshTmp.isEmpty() && QDir().rmdir(w.paths.freshTmp)) w.paths.freshTmp.clear();
    }
    in.h.yield();
}

} // namespace morva
