// Binary memories and binary files.
#include "text/binary_memory.h"
#include "base/core.h"
#include "base/workbench.h"
#include "base/filename.h"
#include "text/pages.h"
#include "base/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace morva::bnry {
namespace {

QString memName(int n) { return QStringLiteral("BnryM") + QString::number(n); }

const QString kAllFilter = QStringLiteral("All ( *.* )|*.*|");

} // namespace

// The display file of a kind; empty for the kinds that cannot be shown.
QString displayName(int kind) {
    // A kind without a case here gives an empty name, so a caller has to test for that before
    // building a path from the result.
    switch (kind) {
    case KindTxt: return QStringLiteral("BnryTemp.TXT");
    case KindIni: return QStringLiteral("BnryTemp.INI");
    case KindCsv: return QStringLiteral("BnryTemp.CSV");
    case KindMpg: return QStringLiteral("BnryTemp.MPG");
    case KindMp4: return QStringLiteral("BnryTemp.MP4");
    case KindMp3: return QStringLiteral("BnryTemp.MP3");
    case KindMpa: return QStringLiteral("BnryTemp.MPA");
    case KindWma: return QStringLiteral("BnryTemp.WMA");
    case KindGif: return QStringLiteral("BnryTemp.GIF");
    case KindJpg: return QStringLiteral("BnryTemp.JPG");
    case KindAvi: return QStringLiteral("BnryTemp.AVI");
    case KindWav: return QStringLiteral("BnryTemp.WAV");
    case KindBmp: return QStringLiteral("BnryTemp.BMP");
    default: return QString();
    }
}


// File faults of the "not found" family are a label text, with the reason
// when there is one; others a report.
void fileFailure(Core& in, int fault, const QString& proc, const QString& why) {
    // This branch clears BusySw itself, so the caller only has to return after it.
    if (textfile::isFileFault(fault)) {
        in.setLbl(Lbl2, textfile::notFoundText(why));
        in.w.BusySw = false;
        return;
    }
    in.fault(fault, proc);
}


void noData(Core& in, int n) {
    in.setLbl(Lbl2, memName(n) + QStringLiteral(" にデータがない"));
}


// The file is read into a local buffer first and memory n is changed only after the read ended
// without error, so a failed load keeps the old contents. A number outside 0..7 returns false
// without any message.
bool loadFile(Core& in, int n, const QString& name, const QString& proc) {
    Workbench& w = in.w;
    if (n < 0 || n > 7) return false;
    const QString path = localPath(name);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fileFailure(in, textfile::openFault(path, false), proc);
        return false;
    }
    in.setLbl(Lbl2, QString::number(f.size()) + QStringLiteral("[B]  ") + name);
    in.h.setPointer(Pointer::Hourglass);
    const QByteArray bytes = f.readAll();
    in.h.setPointer(Pointer::Default);
    // The file was opened but could not be read to its end: a directory gives fault 75, anything
    // else 57.
    if (f.error() != QFileDevice::NoError) {
        fileFailure(in, QFileInfo(path).isDir() ? 75 : 57, proc);
        return false;
    }
    BinaryMemory& m = w.tx.bnry[size_t(n)];
    // The four fields are set together because the callers test different ones: saveFile looks at
    // length, copyFromM0 at flag. An empty file therefore gives flag 1 with length 0, a memory
    // that can be copied but not saved.
    m.bytes = bytes;
    m.length = double(bytes.size());
    m.flag = 1;
    m.name = name;
    in.setLbl(Lbl4, name + QStringLiteral(" (BnryM") + QString::number(n) + QChar(')'));
    w.tx.BnryDr = splitPath(name).folder;
    return true;
}

bool saveFile(Core& in, int n, const QString& name, const QString& proc, OnFileFault onFault) {
    Workbench& w = in.w;
    if (n < 0 || n > 7) return false;
    BinaryMemory& m = w.tx.bnry[size_t(n)];
    if (m.length == 0) {
        noData(in, n);
        return false;
    }
    QString why;
    // A nonzero result is the fault number, and why then holds the reason for the message. The
    // memory's name and BnryDr stay as they were in that case.
    if (const int fault = textfile::writeBytes(localPath(name), m.bytes, &why)) {
        if (onFault == OnFileFault::Label) {
            fileFailure(in, fault, proc, why);
        } else {
            // The number goes into PendFault separately, as the report text carries just the file
            // name and the reason.
            w.PendFault = fault;
            in.err(QStringLiteral("保存できない  ") + name + QStringLiteral("  (") + why + QChar(')'),
                   QStringLiteral("ErMsgNPg"), proc);
        }
        return false;
    }
    // After a successful save the memory belongs to the new file, and saveDialog will propose that
    // name next time.
    m.name = name;
    w.tx.BnryDr = splitPath(name).folder;
    in.setLbl(Lbl2, QStringLiteral("[BnryM") + QString::number(n) + QStringLiteral("] ") + name +
                        QStringLiteral(" に保存"));
    return true;
}

// Memory 0 is the source, so it is not accepted as a target. The test is on flag, not length, so a
// loaded empty file is copied too. The byte array is shared by Qt until one side changes, which
// keeps the copy cheap.
void copyFromM0(Core& in, int n) {
    Workbench& w = in.w;
    if (n < 1 || n > 7) return;
    const BinaryMemory& m0 = w.tx.bnry[0];
    if (m0.flag == 0) {
        noData(in, 0);
        return;
    }
    BinaryMemory& m = w.tx.bnry[size_t(n)];
    m.length = m0.length;
    m.bytes = m0.bytes;
    m.flag = 1;
    m.name = m0.name;
}

void clear(Core& in, int n) {
    if (n >= 0 && n <= 7) in.w.tx.bnry[size_t(n)].clear();
}

// This form sets no label and needs no Core, so it can serve during initialisation.
void clearAll(Workbench& w) {
    for (BinaryMemory& m : w.tx.bnry) m.clear();
}

void clearAll(Core& in) {
    clearAll(in.w);
    in.setLbl(Lbl2, QStringLiteral("バイナリメモリ(BnryM0～3)を消去"));
}

void clearAllMenu(Core& in) {
    if (in.w.BusySw) return;
    // The refusal is tested first, so no user operation is begun that would then lack its
    // endUserOp.
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    clearAll(in);
    endUserOp(in);
}

void openDialog(Core& in, int n) {
    if (!beginHaltOp(in)) return;
    FileDialogRequest r;
    r.folder = binaryFolder(in.w);
    r.filter = kAllFilter;
    const auto path = in.h.openFileDialog(r);
    // A missing value means the dialog was cancelled; an empty path is a different case and is
    // reported as an error below.
    if (!path) {
        in.clearLbl(Lbl4);
        in.w.ErrStop = 32755;
        in.w.BusySw = false;
        return;
    }
    if (path->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), kErMsg,
               QStringLiteral("BnryMOpnCmDlg"));
        return;
    }
    // The result is not needed here, since loadFile has already shown its own failure.
    loadFile(in, n, *path);
    in.w.BusySw = false;
}

void saveDialog(Core& in, int n) {
    // Narrower than the 0..7 of saveFile: the display copy and the work memories are not offered
    // for saving by menu.
    if (n < 0 || n > 3) return;
    if (!beginHaltOp(in)) return;
    Workbench& w = in.w;
    const BinaryMemory& m = w.tx.bnry[size_t(n)];
    // Tested before the dialog opens, so nobody is asked for a file name when there is nothing to
    // save.
    if (m.length == 0) {
        noData(in, n);
        w.BusySw = false;
        return;
    }
    FileDialogRequest r;
    r.filter = kAllFilter;
    // A memory that has a name proposes its own folder and file. Without one, memory 2 proposes
    // BnryM2.Bnr in the folder chosen below.
    if (!m.name.isEmpty()) {
        const PathSplit p = splitPath(m.name);
        r.folder = p.folder;
        r.name = p.name;
    } else {
        const bool db = w.tx.dbWindowInUse;
        // The folder setting depends on whether the database window is in use; an empty setting
        // falls back to the data folder.
        r.folder = db ? (w.set.DtBDr.isEmpty() ? w.paths.dataDir : w.set.DtBDr)
                      : (w.set.DtFDr.isEmpty() ? w.paths.dataDir : w.set.DtFDr);
        r.name = memName(n) + QStringLiteral(".Bnr");
    }
    const auto path = in.h.saveFileDialog(r);
    if (!path) {
        in.clearLbl(Lbl4);
        w.ErrStop = 32755;
        w.BusySw = false;
        return;
    }
    if (path->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), QStringLiteral("ErMsgNPg"),
               QStringLiteral("BnryMSvCmDlg"));
        return;
    }
    saveFile(in, n, *path);
    w.BusySw = false;
}

} // namespace morva::bnry
