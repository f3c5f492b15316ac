/*
 * Carries out the user's commands on the program text in TFX, the data box and the four text
 * memories: opening, saving, copying between them, appearance, status labels and the recent files.
 * A typical menu handler asks refuseWhileRunning and beginUserOp, holds a Busy while it works and
 * then calls a plain worker that makes no such checks. Text for TFX is put in w.TFXAll and shown
 * by pages::firstPage; text for the data box is put in DtTxAll and shown by pages::cutData. Before
 * TFX is saved or copied, its box has to be gathered into TFXAll.
 */
#include "text/textops.h"
#include "base/core.h"
#include "base/workbench.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "text/pages.h"
#include "base/textfile.h"
#include "text/textmem.h"

#include <QFileInfo>
#include <cctype>
#include <cmath>

namespace morva {
namespace {

// Clears BusySw however the operation ends.
struct Busy {
    // Nothing is set here. Handlers create a Busy only after beginUserOp has let them in, so a
    // refused call does not clear the flag of the operation that is still running.
    Workbench& w;
    ~Busy() { w.BusySw = false; }
};

QString hex(uint32_t v) { return QString::number(v, 16).toUpper(); }
// Fifteen significant digits keep binary rounding out of the text: 0.1 is written as 0.1.
QString num(double v) { return QString::number(v, 'g', 15); }

QString memName(int n) { return QStringLiteral("TxtM") + QString::number(n); }

} // namespace

TextOps::TextOps(Core& i) : in(i), w(i.w), h(i.h) {}

// ---------------------------------------------------------------- files

QString TextOps::resolve(const QString& path, const QString& folder) const {
    // A path that carries a folder, or an empty one, is returned unchanged. A bare name goes under
    // `folder`, or under the data folder when `folder` is empty.
    if (path.isEmpty() || !splitPath(path).folder.isEmpty()) return path;
    const QString dir = folder.isEmpty() ? w.paths.dataDir : folder;
    return withSlash(dir) + path;
}

bool TextOps::readText(const QString& path, const QString& proc, QString& text, qint64* bytes) {
    h.setPointer(Pointer::Hourglass);
    const textfile::ReadResult r = textfile::read(path);
    // The pointer goes back to normal before any message is shown.
    h.setPointer(Pointer::Default);
    // `text` and `bytes` are written only on success, so after a failed read the caller's values
    // are untouched.
    if (r.fault == 0) {
        text = r.text;
        if (bytes) *bytes = r.bytes;
        return true;
    }
    // A file that cannot be found gets just a label; fault 62 gets a message with the reader's
    // reason, and the other faults go to the general handler.
    if (textfile::isFileFault(r.fault)) {
        in.setLbl(Lbl2, QStringLiteral("ファイルが見つからない"));
    } else if (r.fault == 62) {
        in.err(QStringLiteral("標準のテキストファイルでない  (CP932 (Shift_JIS), ") + r.why + QStringLiteral(")"),
               kErMsg, proc);
    } else {
        in.fault(r.fault, proc);
    }
    return false;
}

bool TextOps::writeText(const QString& path, const QString& text, const QString& proc) {
    h.setPointer(Pointer::Hourglass);
    const textfile::WriteResult r = textfile::write(path, text);
    h.setPointer(Pointer::Default);
    if (r.badIndex >= 0) {
        // Name the character instead of writing a look-alike or "?".
        const char32_t c = QStringView(text).mid(r.badIndex).toUcs4().value(0);
        // toUcs4 joins a surrogate pair, so a character outside the basic plane is named whole.
        // The index is 0-based and reported from 1: badIndex 4 is character 5. The code has at
        // least four digits, such as U+00E9.
        in.err(QStringLiteral("CP932 (Shift_JIS) で書けない文字 「") + QString::fromUcs4(&c, 1) +
                   QStringLiteral("」 U+") +
                   QStringLiteral("%1").arg(uint(c), 4, 16, QChar('0')).toUpper() +
                   QStringLiteral(" (") + QString::number(r.badIndex + 1) +
                   QStringLiteral("字目) があるので保存しない"),
               QStringLiteral("ErMsgNPg"), proc);
        return false;
    }
    if (r.fault != 0) {
        w.PendFault = r.fault;
        in.err(QStringLiteral("保存できない  ") + path + QStringLiteral("  (") + r.why +
                   QStringLiteral(")"),
               QStringLiteral("ErMsgNPg"), proc);
        return false;
    }
    return true;
}

std::optional<QString> TextOps::dialog(bool save, const FileDialogRequest& r, const QString& proc) {
    FileDialogRequest req = r;
    req.folder = localPath(req.folder);
    // A remembered folder may have been removed since, so anything that is no directory now is
    // replaced by the data folder.
    if (req.folder.isEmpty() || !QFileInfo(req.folder).isDir()) req.folder = w.paths.dataDir;
    std::optional<QString> a = save ? h.saveFileDialog(req) : h.openFileDialog(req);
    // Cancel and an empty file name both come back as nullopt, so callers test one thing; only
    // cancel sets ErrStop, and only the empty name brings up a message.
    if (!a) {
        in.clearLbl(Lbl2);
        w.ErrStop = 32755;
        return std::nullopt;
    }
    if (a->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), kErMsg, proc);
        return std::nullopt;
    }
    return a;
}

bool TextOps::TxtFOpn(const QString& path) {
    TextState& tx = w.tx;
    QString text;
    // Reading comes first, so a file that cannot be read leaves the shown text, its name and the
    // memories as they were.
    if (!readText(path, QStringLiteral("TxtFOpn"), text)) return false;
    w.TFXAll = text;
    tx.TFXFilePath = path;
    in.setLbl(Lbl2, path);
    const QString folder = splitPath(path).folder;
    // A bare file name has no folder part and must not wipe the remembered folder.
    if (!folder.isEmpty()) tx.TxtBoxFDr = folder;
    // Very large files are shown but not copied.
    if (text.size() <= 1000000) setTextMemory(w, 0, text, path);
    in.searchTextShown(true, false);
    pages::firstPage(in);
    tx.TxtFlOpen = true;
    addRecent(path, QStringLiteral("T"));
    in.searchTextShown(false, true);
    in.clearLbl(Lbl1);
    // The row's hiding emptied it.
    if (tx.InsrtKy) in.setLbl(Lbl5, QStringLiteral("上書"));
    h.setCaret(0);
    // showPage carries the changed flag over from the text shown before, so the flag has to be
    // cleared after firstPage and before the cursor line is drawn again.
    h.clearTfxChanged();
    in.showCursorPos();
    if (h.tfxVisible()) h.focusTfx();
    return true;
}

void TextOps::FlTxtOpn_Click() {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    FileDialogRequest r{w.tx.dirF5, QString(), QString::fromLatin1(kOpenTextFilter)};
    // TxtFOpn has just stored the file's folder in TxtBoxFDr. A cancel or a failed read leaves
    // dirF5 alone.
    if (auto p = dialog(false, r, QStringLiteral("TxtFlOpnCmDlg")); p && TxtFOpn(*p))
        w.tx.dirF5 = w.tx.TxtBoxFDr;
}

void TextOps::TxtFlOpn_Click() {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    FileDialogRequest r{w.tx.dirF7, QString(), QString::fromLatin1(kOpenTextFilter)};
    // Runs like FlTxtOpn_Click but keeps its folder in dirF7, so the two dialogs remember their
    // places separately.
    if (auto p = dialog(false, r, QStringLiteral("TxtFlOpnCmDlg")); p && TxtFOpn(*p))
        w.tx.dirF7 = w.tx.TxtBoxFDr;
}

bool TextOps::TxtFSv(const QString& path) {
    // The box holds just one page and perhaps edits; gathering makes TFXAll the complete text that
    // is written below.
    pages::gather(in);
    if (w.TFXAll.isEmpty() && !h.askOkCancel(QStringLiteral("テキストボックスにデータがなくても保存")))
        return false;
    if (!writeText(path, w.TFXAll, QStringLiteral("TxtFSv"))) return false;
    TextState& tx = w.tx;
    // Name, folder and changed flag are updated only after the write succeeded, so a failed save
    // still counts as unsaved under the old name.
    tx.TFXFilePath = path;
    in.setLbl(Lbl2, QStringLiteral("保存 ") + path);
    h.clearTfxChanged();
    in.showCursorPos();
    const QString folder = splitPath(path).folder;
    if (!folder.isEmpty()) tx.TxtBoxFDr = folder;
    return true;
}

// kind 0: F6 (no overwrite prompt), 1: named save (prompt), 2: overwrite.
void TextOps::saveTfx(int kind) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    const TextState& tx = w.tx;
    QString path;
    if (kind == 2) {
        // Overwriting asks for no name, so it needs a known one. A bare name is placed in
        // TxtBoxFDr, or in the data folder when that is empty.
        if (tx.TFXFilePath.isEmpty()) {
            in.setLbl(Lbl2, QStringLiteral("ファイル名がない"));
            return;
        }
        path = resolve(tx.TFXFilePath, tx.TxtBoxFDr);
    } else {
        FileDialogRequest r;
        if (!tx.TFXFilePath.isEmpty()) {
            const PathSplit s = splitPath(tx.TFXFilePath);
            // The dialog starts where the current file lies; a name without a folder, such as one
            // from a memory, starts in the folder of the last text file.
            r.folder = s.folder.isEmpty() ? tx.TxtBoxFDr : s.folder;
            r.name = s.name;
        } else {
            r.folder = tx.TxtBoxFDr;
        }
        r.filter = QString::fromLatin1(kSaveFilter);
        r.overwritePrompt = kind == 1;
        const auto p = dialog(true, r, QStringLiteral("TxtSvCmDlg"));
        if (!p) return;
        path = *p;
    }
    TxtFSv(path);
}

void TextOps::TxtFlSv_Click() { saveTfx(0); }
void TextOps::FlTxtSvNm_Click() { saveTfx(1); }
void TextOps::FlTxtSv_Click() { saveTfx(2); }

// ---------------------------------------------------------------- memories

void TextOps::MRcTxt(int n) {
    // Cutting the page puts the caret at 0, so its place in the whole text is read first and
    // restored afterwards. The cut gathers the box, which brings the edits into the TFXAll that is
    // copied below.
    const int caret = pages::wholeCaret(in);
    pages::cutPage(in, w.tx.TFXPage, true);
    pages::moveCaret(in, caret);
    // A text without a name gets one from the memory number, "Tmp2.TXT" for n = 2. It has no
    // folder, and EDIT_Click relies on that to tell it from a real file.
    const QString name = w.tx.TFXFilePath.isEmpty()
                             ? QStringLiteral("Tmp") + QString::number(n) + QStringLiteral(".TXT")
                             : w.tx.TFXFilePath;
    setTextMemory(w, n, w.TFXAll, name);
    in.setLbl(Lbl2, memName(n) + QStringLiteral(" = ") + name);
}

void TextOps::MAddDtTxt(int n) {
    // The memory keeps its name, which stays empty if it had none; TxtFMSv_Click then proposes one
    // made from the memory number.
    appendTextMemory(w, n, pages::dataWhole(in));
    in.setLbl(Lbl2, QStringLiteral("[DtTxtBx]  ") + memName(n) + QStringLiteral(" に追記"));
}

void TextOps::MCpyDtTxt(int n) {
    // dataWhole adds the part that did not fit the box, so the copy is complete.
    setTextMemory(w, n, pages::dataWhole(in), QStringLiteral("DtTxtBxCpy.TXT"));
    in.setLbl(Lbl2, QStringLiteral("[DtTxtBx]  ") + memName(n) + QStringLiteral(" にコピー"));
}

void TextOps::TxtM0Cpy(int n) {
    // An empty TxtM0 is refused, so it cannot erase memory n.
    if (w.TxtM[0].isEmpty()) {
        in.setLbl(Lbl2, QStringLiteral("TxtM0 にデータがない"));
        return;
    }
    setTextMemory(w, n, w.TxtM[0], w.TxtMName[0]);
    in.setLbl(Lbl2, memName(n) + QStringLiteral(" = TxtM0"));
}

void TextOps::MShwTxt(int n) {
    w.TFXAll = w.TxtM[size_t(n)];
    // firstPage cuts whatever TFXAll holds, so the memory text has to be there before the call.
    pages::firstPage(in);
    w.tx.TFXFilePath = w.TxtMName[size_t(n)];
    in.searchTextShown(false, true);
    in.setLbl(Lbl2, w.TxtMName[size_t(n)] + QStringLiteral("  ( ") + memName(n) + QStringLiteral(" )"));
    h.setCaret(0);
    h.clearTfxChanged();
    in.showCursorPos();
    h.focusTfx();
}

void TextOps::MShwDTxt(int n) {
    w.tx.DtTxAll = w.TxtM[size_t(n)];
    w.rc.DtTxName = w.TxtMName[size_t(n)];
    in.setLbl(Lbl4, w.rc.DtTxName + QStringLiteral(" (DtTxtBx)"));
    // cutData reads DtTxAll, set above, and replaces both the box part and the rest.
    pages::cutData(in);
    h.setDataBoxVisible(true);
    in.setLbl(Lbl2, QStringLiteral("[") + memName(n) + QStringLiteral("]  DtTxtBx にコピー"));
}

void TextOps::KepDtToM1(bool append) {
    if (!append) {
        setTextMemory(w, 1, w.KepDt, QStringLiteral("M1Dt.TXT"));
        in.setLbl(Lbl2, QStringLiteral("TxtM１にメモリデータを記録  M1Dt.TXT"));
        return;
    }
    // The four characters are removed from KepDt itself, not from a copy, so later readers of
    // KepDt find it without them. "F1xxABC" appends "ABC". Recording without append keeps them.
    if (w.KepDt.startsWith(QStringLiteral("F1"))) w.KepDt.remove(0, 4);
    appendTextMemory(w, 1, w.KepDt);
    in.setLbl(Lbl2, QStringLiteral("TxtM１にメモリデータを追記"));
}

void TextOps::KepDtToData(bool append) {
    if (!append) {
        setData(w.KepDt, QStringLiteral("KepMmryDt.TXT"));
        in.setLbl(Lbl2, QStringLiteral("DtTxtBx にメモリデータを記録"));
        return;
    }
    // appendData leaves DtTxName alone, so the box keeps the name of the text it held before.
    appendData(w.KepDt);
    in.setLbl(Lbl2, QStringLiteral("DtTxtBx にメモリデータを追記"));
}

void TextOps::menuRecord(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    // MRcTxt makes no checks of its own, so the two tests above must come first. The other menu
    // methods wrap their workers in the same way.
    MRcTxt(n);
}

void TextOps::menuAppendData(int n) {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    MAddDtTxt(n);
}

void TextOps::menuCopyM0(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    TxtM0Cpy(n);
}

void TextOps::menuShowMemory(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    MShwTxt(n);
}

void TextOps::menuShowMemoryData(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    MShwDTxt(n);
}

void TextOps::TxtMINITr_Click() {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    clearTextMemories(w);
    in.setLbl(Lbl2, QStringLiteral("テキストメモリ(TxtM0～3)を消去"));
}

void TextOps::TxtFMOpn_Click(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    FileDialogRequest r{w.tx.dirMem, QString(), QString::fromLatin1(kOpenTextFilter)};
    const auto p = dialog(false, r, QStringLiteral("TxtFlOpnMCmDlg"));
    if (!p) return;
    w.TxtM[size_t(n)].clear();
    QString text;
    qint64 bytes = 0;
    if (!readText(*p, QStringLiteral("TxtFMOpn"), text, &bytes)) return;
    // Text and name are set together, so the memory is now known by the file it came from, and
    // TxtFMSv_Click will propose that file again.
    setTextMemory(w, n, text, *p);
    const QString folder = splitPath(*p).folder;
    if (!folder.isEmpty()) w.tx.dirMem = folder;
    in.setLbl(Lbl2, QString::number(bytes) + QStringLiteral("[B]"));
    in.setLbl(Lbl4, *p + QStringLiteral(" (") + memName(n) + QStringLiteral(")"));
}

void TextOps::TxtFMSv_Click(int n) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    // Tested before the dialog opens, so the user is not asked for a file name when there is
    // nothing to save.
    if (w.TxtM[size_t(n)].isEmpty()) {
        in.setLbl(Lbl2, memName(n) + QStringLiteral(" に文字がない"));
        return;
    }
    FileDialogRequest r;
    r.filter = QString::fromLatin1(kSaveFilter);
    const QString& name = w.TxtMName[size_t(n)];
    if (!name.isEmpty()) {
        const PathSplit s = splitPath(name);
        r.folder = s.folder.isEmpty() ? w.tx.dirMem : s.folder;
        r.name = s.name;
    } else {
        // A memory without a name starts in the database folder once the database window has been
        // opened, otherwise in the program folder, with a name such as "TxtM1.TXT".
        r.folder = w.tx.dbWindowInUse ? w.set.DtBDr : w.set.PrgDr;
        r.name = memName(n) + QStringLiteral(".TXT");
    }
    const auto p = dialog(true, r, QStringLiteral("TxtSvMCmDlg"));
    if (!p) return;
    if (!writeText(*p, w.TxtM[size_t(n)], QStringLiteral("TxtFMSv"))) return;
    // Set only after a successful write; from then on the memory carries the name of the saved
    // file.
    w.TxtMName[size_t(n)] = *p;
    const QString folder = splitPath(*p).folder;
    if (!folder.isEmpty()) w.tx.dirMem = folder;
    in.setLbl(Lbl2, QStringLiteral("[") + memName(n) + QStringLiteral("] ") + *p + QStringLiteral(" に保存"));
}

// ---------------------------------------------------------------- entry box

void TextOps::showMemoryEntry(bool data) {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    // The entry box is shared by several commands. TInputSw tells inputEnter which of them the
    // next Enter belongs to.
    w.tx.TInputSw = data ? QStringLiteral("MDTxtShw") : QStringLiteral("MTxtShw");
    h.showInput(QStringLiteral("0"), true, true);
    in.setLbl(Lbl2, data ? QStringLiteral("TxtM データを DtTxtBox に表示　( OFF ⇒  Escキー )")
                         : QStringLiteral("TxtM データを TxtBox に表示　( OFF ⇒  Escキー )"));
}

void TextOps::MmryTxtShw_Click() { showMemoryEntry(false); }
void TextOps::MmryDTxtShw_Click() { showMemoryEntry(true); }

void TextOps::inputEnter() {
    const QString mode = w.tx.TInputSw;
    const QString text = h.inputText();
    // Registered modes are looked up first, so one registered under the name of a memory mode
    // would take its place.
    if (const auto m = in.entryModes.find(mode); m != in.entryModes.end()) return m->second(in, text);
    if (mode == u"MTxtShw" || mode == u"MDTxtShw") {
        // A blank entry does nothing and leaves the box open in the same mode.
        if (text.trimmed().isEmpty()) return;
        if (refuseWhileRunning(in, true)) return;
        // fabs and the limit of 3 turn the typed number into a valid memory index: "-2" gives 2
        // and "7" gives 3.
        const int n = std::min(roundEven(std::fabs(valOf(text))), 3);
        // MShwTxt ends by giving the focus to TFX, so the entry box has to be shown again for the
        // next number; MShwDTxt does not move the focus.
        if (mode == u"MTxtShw") {
            MShwTxt(n);
            h.showInput(text, true, true);   // stays open, keeps the focus
        } else {
            MShwDTxt(n);
        }
    }
}

void TextOps::inputEscape() {
    h.hideInput();
    // With the mode empty, a later Enter no longer matches either memory mode.
    w.tx.TInputSw.clear();
    in.clearLbl(Lbl2);
    if (h.tfxVisible()) h.focusTfx();
}

// ---------------------------------------------------------------- data box

void TextOps::setData(const QString& text, const QString& name) {
    // The text must be stored before cutData runs, which divides it into the box part and the
    // rest.
    w.tx.DtTxAll = text;
    w.rc.DtTxName = name;
    pages::cutData(in);
}

void TextOps::appendData(const QString& text) {
    // Starts from the box and the rest, not from DtTxAll, which is merely the text last put there.
    // The longer text is then cut afresh, so the cut can move.
    w.tx.DtTxAll = pages::dataWhole(in) + text;
    pages::cutData(in);
}

bool TextOps::TxtFOpnD(const QString& path) {
    QString text;
    qint64 bytes = 0;
    if (!readText(path, QStringLiteral("TxtFOpnD"), text, &bytes)) return false;
    // Reached only after a good read, so a failure keeps the old data text. Unlike TxtFOpn, this
    // neither fills a memory nor adds to the recent files.
    setData(text, path);
    in.setLbl(Lbl2, QString::number(bytes) + QStringLiteral("[B]"));
    in.setLbl(Lbl4, path + QStringLiteral(" (DtTxtBx)"));
    return true;
}

bool TextOps::TxtFSvD(const QString& path) {
    // Writes box and rest together. DtTxName is not changed, so the data text keeps the name it
    // had before the save.
    if (!writeText(path, pages::dataWhole(in), QStringLiteral("TxtFSvD"))) return false;
    in.setLbl(Lbl2, QStringLiteral("[DtTxtBx] ") + path + QStringLiteral(" に保存"));
    return true;
}

void TextOps::DtTxtBxVw(bool show) {
    h.setDataBoxVisible(show);
    if (show) h.focusDataBox();
}

void TextOps::toggleDataBox() { DtTxtBxVw(!h.dataBoxVisible()); }

void TextOps::DtTxtClr() {
    // The whole text and its two cut parts are emptied together; a leftover rest would come back
    // through dataWhole.
    w.tx.DtTxAll.clear();
    w.rc.DtTxBox.clear();
    w.rc.DtTxRest.clear();
    w.rc.DtTxName.clear();
    h.dataBoxChanged();
    // While the box is hidden the label is the only sign that it was cleared.
    if (!h.dataBoxVisible()) in.setLbl(Lbl2, QStringLiteral("DtTxtBx クリア"));
}

// ---------------------------------------------------------------- TFX

void TextOps::TxtBxClrTr_Click() {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    pages::clear(in);
    // Without a name, the overwrite command reports that there is none instead of writing the now
    // empty text over the old file.
    w.tx.TFXFilePath.clear();
    in.clearLbl(Lbl1);
    in.clearLbl(Lbl2);
    in.clearLbl(Lbl3);
    in.searchTextShown(true, false);
}

void TextOps::DtTxtExchngTxt_Click() {
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    TextState& tx = w.tx;
    // Brings the edits of the shown page into TFXAll, so that they move to the data box with the
    // text.
    pages::gather(in);
    const QString oldAll = w.TFXAll;
    // Both texts are copied before either is replaced: cutData overwrites the box part and the
    // rest from which this one is joined.
    const QString oldData = pages::dataWhole(in);
    tx.DtTxAll = oldAll;
    w.TFXAll = oldData;
    h.setTfxText(QString());
    pages::cutData(in);
    pages::firstPage(in);
    // The names travel with their texts; the folder, the proposed file name and both labels below
    // follow from the swapped names.
    std::swap(w.rc.DtTxName, tx.TFXFilePath);
    const PathSplit s = splitPath(tx.TFXFilePath);
    if (!s.folder.isEmpty()) tx.TxtBoxFDr = s.folder;
    tx.dlgName = s.name;
    in.setLbl(Lbl2, tx.TFXFilePath);
    in.setLbl(Lbl4, w.rc.DtTxName);
    h.setCaret(0);
    // firstPage kept the changed flag of the text that has just left TFX, so it is cleared here.
    h.clearTfxChanged();
    in.showCursorPos();
}

void TextOps::EDIT_Click() {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    if (w.set.EdtrP.trimmed().isEmpty()) {
        in.setLblColor(Lbl2, w.set.Lbl2Clr);
        in.setLbl(Lbl2, QStringLiteral("エディターのパスがない"));
        return;
    }
    const ProgramLine pl = programLine(w.set.EdtrP);
    // A memory name ("Tmp1.TXT", "M0Er.TXT") is no file the editor could open.
    QString file = localPath(w.tx.TFXFilePath);
    // No name, a name without a full path and a path with no file behind it all lead to the
    // temporary file. An existing file is handed over directly, so the editor sees its state on
    // disk, not the edits in the box.
    if (file.isEmpty() || !QFileInfo(file).isAbsolute() || !QFileInfo(file).isFile()) {
        pages::gather(in);
        file = withSlash(tmpFolder(w.set.TmpDr, w.paths)) + QStringLiteral("EdtrTemp.TXT");
        if (!writeText(file, w.TFXAll, QStringLiteral("EDIT_Click"))) return;
    }
    // Layout 1 starts the editor minimized, 2 to 4 maximized, and other values in a normal window.
    const WindowMode mode = pl.layout == 1 ? WindowMode::Minimized
                            : (pl.layout >= 2 && pl.layout <= 4) ? WindowMode::Maximized
                                                                 : WindowMode::Normal;
    QString why;
    // The file follows the arguments configured with the editor, as one separate list item, so
    // blanks in its path need no quoting here.
    if (!h.startProgram(pl.program, pl.args + QStringList{file}, mode, &why))
        in.err(helperNotStarted(QStringLiteral("エディター"), "EdtrP", pl.program, why),
               QStringLiteral("ErMsgNPg"), QStringLiteral("EDIT_Click"));
}

// ---------------------------------------------------------------- appearance

void TextOps::applyLook() {
    // The settings are the single source of the look: the dialogs below store their choice in
    // w.set and then call this to pass it to the box.
    TextLook l;
    l.family = w.set.TFnNm;
    l.size = w.set.TFnSz;
    l.styles = w.set.TFnOt;
    l.color = w.set.TFClr;
    l.back = w.set.TBClr;
    h.setTextLook(l);
}

QString TextOps::lookText(bool background) const {
    // Size 12 with a background of 0xFFFFFF gives "  TFnSz=12  TBClr=FFFFFF". Colours are not
    // padded, so 0xFF appears as FF.
    return QStringLiteral("  TFnSz=") + num(w.set.TFnSz) + QStringLiteral("  ") +
           (background ? QStringLiteral("TBClr=") + hex(w.set.TBClr)
                       : QStringLiteral("TFClr=") + hex(w.set.TFClr));
}

void TextOps::TxtFont_Click() {
    TextLook cur;
    cur.family = w.set.TFnNm;
    cur.size = w.set.TFnSz;
    cur.styles = w.set.TFnOt;
    cur.color = w.set.TFClr;
    cur.back = w.set.TBClr;
    const auto r = h.fontDialog(cur);
    // Cancelling moves the caret to the start and leaves the settings as they were.
    if (!r) {
        h.setCaret(0);
        return;
    }
    // The background colour is not taken from the result; TxtBkColor_Click sets it.
    w.set.TFnNm = r->family;
    w.set.TFnSz = r->size;
    w.set.TFClr = r->color;
    w.set.TFnOt = r->styles;
    applyLook();
    in.setLbl(Lbl2, lookText(false));
}

void TextOps::TxtFntColor_Click() {
    const auto c = h.colorDialog(w.set.TFClr);
    if (!c) {
        h.setCaret(0);
        return;
    }
    // Only the low 24 bits are kept: 0xFF102030 is stored as 0x102030.
    w.set.TFClr = *c & 0xFFFFFF;
    applyLook();
    in.setLbl(Lbl2, lookText(false));
}

void TextOps::TxtBkColor_Click() {
    const auto c = h.colorDialog(0xFFFFFF);
    if (!c) return;
    w.set.TBClr = *c & 0xFFFFFF;
    applyLook();
    in.setLbl(Lbl2, lookText(true));
}

// ---------------------------------------------------------------- labels

void TextOps::labelClick(int id, bool alt) {
    TextState& tx = w.tx;
    if (alt) {
        // The label id is the index, so the entries must stay in the order Lbl1 to Lbl4.
        static const char16_t* const empty[] = {u"メッセージ欄 (中左)", u"メッセージ欄 (中右)",
                                                u"メッセージ欄 (下左)", u"メッセージ欄 (下右)"};
        // Ids outside the table are turned away here, before they index it or w.lbl.
        if (id < Lbl1 || id > Lbl4) return;
        const QString& t = w.lbl[size_t(id)];
        h.messageBox(t.isEmpty() ? QString::fromUtf16(empty[id]) : t);
        return;
    }
    if (id == Lbl2) {
        const QString off = QStringLiteral("RS-232C OFF");
        // Steps 0, 1, 2, 3 and then back to 1; 0 occurs only before the first click.
        tx.lbl2Cycle = tx.lbl2Cycle % 3 + 1;
        // The third state is skipped when its caption is empty or would merely repeat the text for
        // the switched-off port.
        if (tx.lbl2Cycle == 3 && (tx.L2Cptn.isEmpty() || tx.L2Cptn == off)) tx.lbl2Cycle = 1;
        switch (tx.lbl2Cycle) {
        case 1:
            in.setLbl(Lbl2, w.cm.CmcON == 112 && h.serialPort() ? eventLineText(w.cm.sndEventText, h.serialPort()->lastEvent()) : off);
            break;
        case 2: in.setLbl(Lbl2, tx.TFXFilePath + QStringLiteral("  TFnSz=") + num(w.set.TFnSz) +
                                    QStringLiteral("  TFClr=") + hex(w.set.TFClr));
                break;
        default: in.setLbl(Lbl2, tx.L2Cptn); break;
        }
    } else if (id == Lbl3) {
        in.setLbl(Lbl3, w.L3Cptn);
    } else if (id == Lbl4) {
        // States whose subject is empty are skipped.
        for (int tries = 0; tries < 6; ++tries) {
            // Six tries reach each state once, so the loop ends even if nothing else has a text.
            // State 1 is always empty. If the files and captions of states 3 to 6 are empty too, a
            // click in state 2 passes 3, 4, 5, 6 and 1 and shows 2 again on the sixth try.
            tx.lbl4Cycle = tx.lbl4Cycle % 6 + 1;
            QString t;
            switch (tx.lbl4Cycle) {
            case 2:
                t = w.gr.pctrFile + QStringLiteral("  PFnSz=") + num(w.set.PFnSz) +
                    QStringLiteral("  PFClr=") + hex(w.pic.foreColor);
                break;
            case 3:
                if (!w.gr.addFile.isEmpty()) t = w.gr.addFile + QStringLiteral(" (AddPctrBx)");
                break;
            case 4:
                if (!w.rc.DtTxName.isEmpty()) t = w.rc.DtTxName + QStringLiteral(" (DtTxtBx)");
                break;
            case 5: t = w.rc.MdFlName; break;
            case 6: t = tx.L4Cptn; break;
            default: break;
            }
            if (!t.isEmpty()) {
                in.setLbl(Lbl4, t);
                return;
            }
        }
    }
}

// ---------------------------------------------------------------- recent files

void TextOps::addRecent(const QString& path, const QString& letter) {
    std::vector<QString>& list = w.tx.SprtFl;
    // The kind letter is part of the comparison, so the same path under two letters makes two
    // entries.
    const QString tail = path + QStringLiteral("  ") + letter;
    std::vector<QString> kept;
    for (const QString& c : list)
        if (c.mid(2) != tail) kept.push_back(c.mid(2));
    // The newest file goes in front; an older entry for it was dropped above, so it moves up
    // instead of appearing twice.
    kept.insert(kept.begin(), tail);
    // Ten entries keep the numbers at 0 to 9, one digit each. The mid(2) above and the path cut in
    // recentClick depend on that.
    if (kept.size() > 10) kept.resize(10);
    list.clear();
    for (size_t i = 0; i < kept.size(); ++i)
        list.push_back(QString::number(i) + QChar(' ') + kept[i]);
    h.recentFilesChanged();
}

void TextOps::recentClick(int index) {
    if (index < 0 || index >= int(w.tx.SprtFl.size())) return;
    // An operation is still running; the click is dropped without a message.
    if (w.BusySw) return;
    if (refuseWhileRunning(in, false) || !beginUserOp(in)) return;
    Busy b{w};
    // A copy, because opening the file calls addRecent, which rebuilds the list.
    const QString caption = w.tx.SprtFl[size_t(index)];
    // Two characters in front and three behind are not path: "0 A.TXT  T" has 10, so 5 are taken
    // from position 2, giving "A.TXT".
    const QString path = caption.mid(2, caption.size() - 5);
    const QString kind = caption.right(1);
    // Pictures and the database window register their kinds.
    if (kind == u"T") TxtFOpn(path);
    else if (const auto o = in.recentOpeners.find(kind); o != in.recentOpeners.end()) o->second(in, path);
}

void TextOps::PrvsFDlt_Click() {
    if (refuseWhileRunning(in, true) || !beginUserOp(in)) return;
    Busy b{w};
    w.tx.SprtFl.clear();
    h.recentFilesChanged();
}

} // namespace morva
