// Binary memories and binary files.
#include "graphics/binary_memory.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/interp.h"
#include "text/filename.h"
#include "text/pages.h"
#include "text/safe_write.h"
#include "text/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace morva::bnry {
namespace {

QString memName(int n) { return QStringLiteral("BnryM") + QString::number(n); }

// Only sets the label; callers that hold BusySw must clear it themselves.
void noData(Interp& in, int n) {
    in.setLbl(Lbl2, memName(n) + QStringLiteral(" にデータがない"));
}

// File faults of the "not found" family are a label text, with the reason
// when there is one; others a report.
void fileFailure(Interp& in, int fault, const QString& proc, const QString& why = {}) {
    // The label path ends the operation here by clearing BusySw. The other path leaves that flag
    // alone and hands the fault to the interpreter.
    if (textfile::isFileFault(fault)) {
        in.setLbl(Lbl2, textfile::notFoundText(why));
        in.w.BusySw = false;
        return;
    }
    in.fault(fault, proc);
}

bool startOp(Interp& in) { return graph::beginOp(in); }

const QString kAllFilter = QStringLiteral("All ( *.* )|*.*|");

// The display file of a kind; empty for the kinds that cannot be shown.
QString displayName(int kind) {
    // There is one fixed name for each kind, so showing another memory of the same kind overwrites
    // the previous display file.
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

} // namespace

QString folder(const Workbench& w) {
    // The folder of the last load or save wins, then the configured data folder, then the built-in
    // one.
    if (!w.gr.BnryDr.isEmpty()) return w.gr.BnryDr;
    return w.set.DtFDr.isEmpty() ? w.paths.dataDir : w.set.DtFDr;
}

QString tempFolder(const Workbench& w) { return tmpFolder(w.set.TmpDr, w.paths); }

int writeBytes(const QString& path, const QByteArray& bytes, QString* why) {
    const safewrite::Result r = safewrite::write(path, bytes);
    // The reason is copied on success too, so callers must judge by the returned number and not by
    // the text.
    if (why) *why = r.why;
    return textfile::writeFault(r.err);
}

// The memory is touched only after the whole file has been read, so a failed load keeps its former
// contents. The name is stored as given, while localPath() is applied just for the file access.
bool loadFile(Interp& in, int n, const QString& name, const QString& proc) {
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
    // readAll() has no failure result of its own and may return part of the data, so the error
    // state has to be asked separately. A directory is reported as 75, other read errors as 57.
    if (f.error() != QFileDevice::NoError) {
        fileFailure(in, QFileInfo(path).isDir() ? 75 : 57, proc);
        return false;
    }
    BinaryMemory& m = w.gr.bnry[size_t(n)];
    m.bytes = bytes;
    m.length = double(bytes.size());
    // flag means "loaded" and is set even for an empty file. Such a memory has flag 1 and length
    // 0: copyFromM0() accepts it, while saveFile() reports that it has no data.
    m.flag = 1;
    m.name = name;
    in.setLbl(Lbl4, name + QStringLiteral(" (BnryM") + QString::number(n) + QChar(')'));
    w.gr.BnryDr = splitPath(name).folder;
    return true;
}

// The memory's name and the remembered folder change only after a successful write, so a failed
// save leaves both as they were.
bool saveFile(Interp& in, int n, const QString& name, const QString& proc, OnFileFault onFault) {
    Workbench& w = in.w;
    if (n < 0 || n > 7) return false;
    BinaryMemory& m = w.gr.bnry[size_t(n)];
    if (m.length == 0) {
        noData(in, n);
        return false;
    }
    QString why;
    if (const int fault = writeBytes(localPath(name), m.bytes, &why)) {
        if (onFault == OnFileFault::Label) {
            fileFailure(in, fault, proc, why);
        } else {
            w.PendFault = fault;
            in.err(QStringLiteral("保存できない  ") + name + QStringLiteral("  (") + why + QChar(')'),
                   QStringLiteral("ErMsgNPg"), proc);
        }
        return false;
    }
    m.name = name;
    w.gr.BnryDr = splitPath(name).folder;
    in.setLbl(Lbl2, QStringLiteral("[BnryM") + QString::number(n) + QStringLiteral("] ") + name +
                        QStringLiteral(" に保存"));
    return true;
}

void copyFromM0(Interp& in, int n) {
    Workbench& w = in.w;
    if (n < 1 || n > 7) return;
    const BinaryMemory& m0 = w.gr.bnry[0];
    // Tests flag and not length, so a loaded empty file is copied like any other. Numbers outside
    // 1..7 are ignored silently, which also rules out copying memory 0 onto itself.
    if (m0.flag == 0) {
        noData(in, 0);
        return;
    }
    BinaryMemory& m = w.gr.bnry[size_t(n)];
    m.length = m0.length;
    m.bytes = m0.bytes;
    m.flag = 1;
    m.name = m0.name;
}

void clear(Interp& in, int n) {
    if (n >= 0 && n <= 7) in.w.gr.bnry[size_t(n)].clear();
}

void clearAll(Workbench& w) {
    // Walks the whole array, so the display copy and the work memories are emptied along with the
    // numbered ones.
    for (BinaryMemory& m : w.gr.bnry) m.clear();
}

void clearAll(Interp& in) {
    clearAll(in.w);
    in.setLbl(Lbl2, QStringLiteral("バイナリメモリ(BnryM0～3)を消去"));
}

void openDialog(Interp& in, int n) {
    if (!startOp(in)) return;
    FileDialogRequest r;
    r.folder = folder(in.w);
    r.filter = kAllFilter;
    const auto path = in.h.openFileDialog(r);
    // No value means the dialog was cancelled, which stops the run without a report; an empty
    // string means it returned without a name, which is an error.
    if (!path) {
        in.clearLbl(Lbl4);
        in.w.ErrStop = 32755;
        in.w.BusySw = false;
        return;
    }
    if (path->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), QStringLiteral("ErMsg"),
               QStringLiteral("BnryMOpnCmDlg"));
        return;
    }
    // The result can be dropped because loadFile() reports its own failures; BusySw is cleared
    // either way.
    loadFile(in, n, *path);
    in.w.BusySw = false;
}

void saveDialog(Interp& in, int n) {
    // Checked before startOp(), so an ignored number does not begin an operation that would have
    // to be ended.
    if (n < 0 || n > 3) return;
    if (!startOp(in)) return;
    Workbench& w = in.w;
    const BinaryMemory& m = w.gr.bnry[size_t(n)];
    if (m.length == 0) {
        noData(in, n);
        w.BusySw = false;
        return;
    }
    FileDialogRequest r;
    r.filter = kAllFilter;
    // A memory that has a name proposes its own folder and file name. Otherwise the folder depends
    // on whether the database window is in use, and the name is built from the number: memory 2
    // proposes "BnryM2.Bnr".
    if (!m.name.isEmpty()) {
        const PathSplit p = splitPath(m.name);
        r.folder = p.folder;
        r.name = p.name;
    } else {
        const bool db = w.tx.dbWindowInUse;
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

void showMenu(Interp& in, bool external) {
    if (!startOp(in)) return;
    // The number is entered later, in a separate call, so the choice between internal and external
    // display is kept here for showEntered().
    in.w.gr.bnryShowExternal = external;
    in.w.tx.TInputSw = QStringLiteral("BnryMShw");
    in.h.showInput(QStringLiteral("0"), true, true);
    in.setLbl(Lbl2, external ? QStringLiteral("BnryM データを外部表示　( OFF ⇒  Escキー )")
                             : QStringLiteral("BnryM データを内部表示　( OFF ⇒  Escキー )"));
    in.w.BusySw = false;
}

void showEntered(Interp& in, const QString& text) {
    // The sign is dropped and the value limited to 7 before the conversion to int, so a huge entry
    // cannot overflow it. An entry of 12 becomes 7, which show() then turns into 3.
    const double v = graph::roundHalfEven(std::fabs(graph::valOf(text)));
    show(in, v > 7 ? 7 : int(v), in.w.gr.bnryShowExternal);
}

// Copies the memory to a temporary file whose name fits its kind, then passes that file to the
// data box, the picture loader, the built-in player or an external program. The data is always
// shown from the file, so the write must succeed first.
void show(Interp& in, int n, bool external) {
    Workbench& w = in.w;
    if (n < 0) n = -n;
    // Memory 4 is the destination of the copy, so it cannot be the source. Other numbers are
    // folded into 0..3: -2 becomes 2 and 6 becomes 3, which also keeps m and m4 distinct.
    if (n == 4) return;
    if (n > 4) n = 3;
    const BinaryMemory& m = w.gr.bnry[size_t(n)];
    if (m.flag == 0) {
        noData(in, n);
        return;
    }
    const int kind = FlKind(m.name);
    const QString file = displayName(kind);
    // The kind is settled before memory 4 is changed, so an unsupported type leaves the previous
    // display copy intact.
    if (file.isEmpty()) {
        in.setLbl(Lbl2, QStringLiteral("処理できないファイルタイプ  ") + m.name);
        return;
    }
    BinaryMemory& m4 = w.gr.bnry[4];
    const QString path = QDir(tempFolder(w)).filePath(file);
    m4.name = path;
    in.setLbl(Lbl2, m.name);
    m4.length = m.length;
    m4.bytes = m.bytes;
    m4.flag = 1;
    QString why;
    const int fault = writeBytes(path, m4.bytes, &why);
    // The bytes are dropped as soon as the file is written, so large data is not held twice; the
    // name, length and flag stay to describe the shown copy.
    m4.bytes.clear();
    if (fault) {
        fileFailure(in, fault, QStringLiteral("BnryM4Cpy"), why);
        return;
    }
    // Tested after the write, so an empty memory still replaces the older display file; memory 4
    // is then marked as not loaded.
    if (m.length == 0) {
        noData(in, n);
        m4.flag = 0;
        return;
    }
    if (kind == KindTxt || kind == KindIni || kind == KindCsv) {
        const textfile::ReadResult r = textfile::read(path);
        if (r.fault) {
            fileFailure(in, r.fault, QStringLiteral("BnryMmryShw"));
            return;
        }
        // The text and its name are stored first because cutData() receives nothing but the
        // interpreter.
        w.tx.DtTxAll = r.text;
        w.rc.DtTxName = path;
        pages::cutData(in);
        in.h.setDataBoxVisible(true);
        return;
    }
    // Texts and pictures are finished before external is looked at, so that switch affects just
    // the remaining media kinds.
    if (isPictureKind(kind)) {
        if (picture::loadAdd(in, path)) {
            in.setLbl(Lbl2, path);
            in.h.hideDataBox();
        }
        return;
    }
    if (!external) {
        if (kind == KindMp3 || kind == KindMp4 || kind == KindMpg) {
            in.setLbl(Lbl2, QStringLiteral("処理できないファイルタイプ"));
            return;
        }
        if (kind == KindAvi) in.h.minimizeWindow();
        PictureHost* ph = w.gr.pictureHost;
        QString reason;
        // A missing host and a refused playback end in the same label; the general text stands in
        // when no reason was given.
        if (!ph || !ph->playMedia(path, &reason))
            in.setLbl(Lbl2, reason.isEmpty() ? QStringLiteral("メディア再生は使えない") : reason);
        return;
    }
    in.h.minimizeWindow();
    const ProgramLine pl = programLine(w.set.MdPyP);
    QStringList args = pl.args;
    // The path goes last, after the arguments that come from the configured player line.
    args << path;
    if (!in.h.startProgram(pl.program, args, WindowMode::Normal, &why))
        in.setLbl(Lbl2, helperNotStarted(QStringLiteral("メディアプレーヤー"), "MdPyP", pl.program, why));
}

} // namespace morva::bnry
