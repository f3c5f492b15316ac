/*
 * Moves pictures between the main and added picture boxes and the binary memories, and shows what
 * a memory holds. Transfers go through files in the temp folder: a box image is written as BMP and
 * loaded into a memory, and a memory is written out for the picture loader, the text reader or a
 * media player. The menu functions call beginHaltOp first and give up if it refuses; recordInto,
 * showMemory and show leave that to their callers. Memory 4 is the work area of show, which
 * therefore ignores a request for it.
 */
#include "lang/picture_memory.h"
#include "base/core.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "base/textfile.h"
#include "base/workbench.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "text/binary_memory.h"
#include "text/pages.h"

#include <QDir>
#include <cmath>

namespace morva {

namespace picture {

// Source 1 is the main box, 2 the added one. Returns true only when the memory is filled and
// named, so callers can chain showMemory to it.
bool recordInto(Core& in, int source, int n) {
    if (n < 0 || n > 7) return false;
    const QImage img = boxImage(in, source);
    if (img.isNull()) {
        in.setLbl(Lbl2, QStringLiteral("ピクチャーファイルデータがない"));
        return false;
    }
    // Source and memory number are both in the name, as in Pctr2Temp6.BMP.
    const QString path = QDir(tempFolder(in.w))
                             .filePath(QStringLiteral("Pctr") + QString::number(source) +
                                       QStringLiteral("Temp") + QString::number(n) +
                                       QStringLiteral(".BMP"));
    QString why;
    if (const int fault = textfile::writeBytes(path, bmpBytes(img), &why)) {
        in.fault(fault, QStringLiteral("PctrBnryMRc"));
        return false;
    }
    // Loading from the temp folder should not change the remembered BnryDr, so it is put back
    // afterwards.
    const QString keepDr = in.w.tx.BnryDr;
    if (!bnry::loadFile(in, n, path, QStringLiteral("PctrBnryMRc"))) return false;
    in.w.tx.BnryDr = keepDr;
    const QString file = boxFile(in, source);
    BinaryMemory& m = in.w.tx.bnry[size_t(n)];
    // The memory takes the name of the box's own file, or the temp path if it has none; showMemory
    // later judges the kind by this name.
    m.name = file.isEmpty() ? path : file;
    in.setLbl(Lbl2, m.name);
    return true;
}


void recordMenu(Core& in, bool add, int n) {
    if (!beginHaltOp(in)) return;
    if (add && !addShown(in.w.gr)) notShown(in);
    else recordInto(in, add ? 2 : 1, n);
    endUserOp(in);
}


bool showMemory(Core& in, int n, bool intoAdd) {
    Workbench& w = in.w;
    if (n < 0 || n > 7) return false;
    const BinaryMemory& m = w.tx.bnry[size_t(n)];
    if (m.flag == 0 || m.length == 0) {
        in.setLbl(Lbl2, QStringLiteral("BnryM") + QString::number(n) + QStringLiteral(" にデータがない"));
        return false;
    }
    // Written under the display name of its kind; a recorded drawing keeps
    // the name of the picture it came from, the reader looks at the content.
    const int kind = FlKind(m.name);
    if (!isPictureKind(kind)) {
        in.setLbl(Lbl2, QStringLiteral("ピクチャーファイルでない  ") + m.name);
        return false;
    }
    static const char* const ext[] = {"BMP", "JPG", "GIF"};
    const char* e = kind == KindBmp ? ext[0] : kind == KindJpg ? ext[1] : ext[2];
    const QString path = QDir(tempFolder(w)).filePath(QStringLiteral("BnryTemp.") + QLatin1String(e));
    QString why;
    if (const int fault = textfile::writeBytes(path, m.bytes, &why)) {
        in.fault(fault, QStringLiteral("BnryMmryShw"));
        return false;
    }
    const bool ok = intoAdd ? loadAdd(in, path) : loadMain(in, path);
    if (ok) {
        // The box was loaded from the temp path; the recorded name replaces it, so the picture
        // keeps its origin.
        if (intoAdd) w.gr.addFile = w.gr.mFile = m.name;
        else w.gr.pctrFile = m.name;
        in.setLbl(Lbl2, m.name);
    }
    return ok;
}


void showMemoryMenu(Core& in, int n, bool intoAdd) {
    // The sign is dropped, 4 does nothing and anything above counts as 3: -2 shows memory 2, 6
    // shows memory 3.
    if (n < 0) n = -n;
    if (n == 4) return;
    if (n > 4) n = 3;
    if (!beginHaltOp(in)) return;
    showMemory(in, n, intoAdd);
    endUserOp(in);
}


void PctrBxShwAddPctrBx(Core& in) {
    if (!beginHaltOp(in)) return;
    // The picture travels through memory 0, whose former content is lost.
    if (recordInto(in, 1, 0)) showMemory(in, 0, true);
    endUserOp(in);
}


void AddPctrChngRc(Core& in) {
    if (!beginHaltOp(in)) return;
    if (!addShown(in.w.gr)) notShown(in);
    else if (recordInto(in, 2, 6)) showMemory(in, 6, true);
    endUserOp(in);
}


} // namespace picture

namespace bnry {

void showMenu(Core& in, bool external) {
    if (!beginHaltOp(in)) return;
    // The entry handler receives only the typed text, so the choice made in the menu is kept here.
    in.w.tx.bnryShowExternal = external;
    in.w.tx.TInputSw = QStringLiteral("BnryMShw");
    in.h.showInput(QStringLiteral("0"), true, true);
    in.setLbl(Lbl2, external ? QStringLiteral("BnryM データを外部表示　( OFF ⇒  Escキー )")
                             : QStringLiteral("BnryM データを内部表示　( OFF ⇒  Escキー )"));
    in.w.BusySw = false;
}


void showEntered(Core& in, const QString& text) {
    // Halves go to the even number: "-2.5" gives 2, "3.5" gives 4, which show ignores. "9" is cut
    // to 7, which show turns into 3.
    const double v = roundHalfEven(std::fabs(valOf(text)));
    show(in, v > 7 ? 7 : int(v), in.w.tx.bnryShowExternal);
}


void show(Core& in, int n, bool external) {
    Workbench& w = in.w;
    if (n < 0) n = -n;
    if (n == 4) return;
    if (n > 4) n = 3;
    const BinaryMemory& m = w.tx.bnry[size_t(n)];
    if (m.flag == 0) {
        noData(in, n);
        return;
    }
    const int kind = FlKind(m.name);
    const QString file = displayName(kind);
    if (file.isEmpty()) {
        in.setLbl(Lbl2, QStringLiteral("処理できないファイルタイプ  ") + m.name);
        return;
    }
    // n cannot be 4 here, so m and m4 are different memories and the copy does not disturb the
    // source.
    BinaryMemory& m4 = w.tx.bnry[4];
    const QString path = QDir(tempFolder(w)).filePath(file);
    m4.name = path;
    in.setLbl(Lbl2, m.name);
    m4.length = m.length;
    m4.bytes = m.bytes;
    m4.flag = 1;
    QString why;
    const int fault = textfile::writeBytes(path, m4.bytes, &why);
    // Once written, the content is read from the file; memory 4 keeps just its name, length and
    // flag.
    m4.bytes.clear();
    if (fault) {
        fileFailure(in, fault, QStringLiteral("BnryM4Cpy"), why);
        return;
    }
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
        // cutData works on the text just stored, so it runs after the assignments and before the
        // box appears.
        w.tx.DtTxAll = r.text;
        w.rc.DtTxName = path;
        pages::cutData(in);
        in.h.setDataBoxVisible(true);
        return;
    }
    // Pictures go to the added box and text to the data box whatever external says; the flag
    // matters only for the kinds handled below.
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
        QString reason;
        if (!in.h.playMedia(path, &reason))
            in.setLbl(Lbl2, reason.isEmpty() ? QStringLiteral("メディア再生は使えない") : reason);
        return;
    }
    in.h.minimizeWindow();
    const ProgramLine pl = programLine(w.set.MdPyP);
    // The arguments from the MdPyP setting come first, the file last.
    QStringList args = pl.args;
    args << path;
    if (!in.h.startProgram(pl.program, args, WindowMode::Normal, &why))
        in.setLbl(Lbl2, helperNotStarted(QStringLiteral("メディアプレーヤー"), "MdPyP", pl.program, why));
}


// The key must equal the TInputSw value set in showMenu.
void registerEntryModes(Core& in) { in.entryModes[QStringLiteral("BnryMShw")] = showEntered; }

} // namespace bnry
} // namespace morva
