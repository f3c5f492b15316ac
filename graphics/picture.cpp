// Pictures and picture memories.
#include "graphics/picture.h"
#include "graphics/graph.h"
#include "base/textfile.h"
#include "base/core.h"
#include "base/workbench.h"
#include "base/numtext.h"
#include "base/filename.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace morva::picture {
namespace {

// The margins PctrTrLft, PctrTrTp, PctrTrRght and PctrTrDwn are held in this unit; an entry of 150
// cuts 10 pixels.
constexpr double kTwips = 15;   // twips to a pixel
const QString kOpenFilter = QStringLiteral("All( *.* )|*.*|BMP, JPG, GIF|*.Bmp;*.Jpg;*.Gif|");
const QString kSaveFilter = QStringLiteral("All ( *.* )|*.*|");

QString depthText(int bits) {
    switch (bits) {
    case 1: return QStringLiteral("2色");
    case 4: return QStringLiteral("16色");
    case 8: return QStringLiteral("256色");
    case 16: return QStringLiteral("64K色");
    case 24: return QStringLiteral("16M色");
    // Any depth not listed above ends up here too, not just 32.
    default: return QStringLiteral("32bit");
    }
}

// Size of the pixel data of a bottom-up DIB: rows padded to 4 bytes.
qint64 dibSize(int width, int height, int bits) {
    // Width 10 at 24 bits is 240 bits, which rounds up to 8 words or 32 bytes a row; 5 rows take
    // 160 bytes. The 64-bit type keeps large pictures from overflowing.
    return (qint64(width) * bits + 31) / 32 * 4 * height;
}

// Bits per pixel as the file says (BMP header), else as decoded.
int fileBits(const QString& path, const QImage& img) {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // 30 bytes reach just past the bit count, which a BMP with the usual info header stores at
        // offset 28, low byte first. A shorter file, or one of another format, is judged by its
        // decoded image.
        const QByteArray h = f.read(30);
        if (h.size() >= 30 && h.startsWith("BM"))
            return uchar(h[28]) | (uchar(h[29]) << 8);
    }
    // Qt decodes plain colour pictures into 32-bit pixels with an unused byte, so without an alpha
    // channel the depth is reported as 24.
    if (img.depth() == 32) return img.hasAlphaChannel() ? 32 : 24;
    return img.depth();
}

void setInfo(Core& in, int width, int height, int bits) {
    GraphState& s = in.w.gr;
    s.BtMpHdrWdth = width;
    s.BtMpHdrHght = height;
    s.BtMpBits = bits;
    // This is the size of the unpacked pixels, not of the file. keepInMemory0 checks it, so
    // setInfo has to run first.
    s.BtMpSize = dibSize(width, height, bits);
    in.setLbl(Lbl4, depthText(bits) + QChar(' ') + QString::number(s.BtMpSize) +
                        QStringLiteral("[B]  ") + QString::number(width) + QStringLiteral("×") +
                        QString::number(height) + QStringLiteral("[Pixel]"));
}

QString sizePath(const QString& path) {
    return QString::number(QFileInfo(localPath(path)).size()) + QStringLiteral("[B]  ") + path;
}

// Reads a picture file; 0, 53 (missing) or -1 (not a picture).
int readPicture(const QString& path, QImage& img) {
    const QString p = localPath(path);
    // A folder counts as missing as well, because isFile() is false for it.
    if (!QFileInfo(p).isFile()) return 53;
    QImageReader r(p);
    // The format is taken from the content, so a picture with the wrong extension still opens.
    r.setDecideFormatFromContent(true);
    img = r.read();
    return img.isNull() ? -1 : 0;
}

// The bytes of the picture file into memory 0, without the menu's texts.
void keepInMemory0(Core& in, const QString& path) {
    // The limit is 200 MiB of unpacked pixels as last recorded by setInfo, so a small but strongly
    // compressed file can exceed it. Memory 0 then keeps its old content.
    if (in.w.gr.BtMpSize > 209715200) return;
    QFile f(localPath(path));
    if (!f.open(QIODevice::ReadOnly)) return;
    BinaryMemory& m = in.w.tx.bnry[0];
    m.bytes = f.readAll();
    m.length = double(m.bytes.size());
    m.flag = 1;
    m.name = path;
}

// Shows the add picture with the current cut; "範囲外" leaves it as it was.
bool transform(Core& in) {
    // Callers change the margins, magnification or state first and put them back when this returns
    // false; nothing is touched here before the check.
    GraphState& s = in.w.gr;
    const Cut c = cutOf(s);
    if (!c.ok) {
        in.setLbl(Lbl2, QStringLiteral("範囲外"));
        return false;
    }
    // Always cut afresh from addFull, so repeated changes do not pile up scaling losses.
    s.addView = s.addFull.copy(c.source).scaled(c.box, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Centred across the box and placed at its top. The left position is negative for a picture
    // wider than the box.
    s.PctrVLft = (in.w.pic.image().width() - c.box.width()) / 2;
    s.PctrVTp = 0;
    return true;
}

bool numberList(const QString& text, int count, std::vector<double>& out) {
    const QStringList parts = text.split(QChar(','));
    // The list always has count entries: missing numbers are 0, extra ones are ignored and signs
    // are dropped. With count 4, "30,0,-15" gives 30, 0, 15, 0.
    out.assign(size_t(count), 0);
    for (int i = 0; i < count && i < parts.size(); ++i) out[size_t(i)] = std::fabs(valOf(parts[i]));
    return true;
}

} // namespace

QByteArray bmpBytes(const QImage& img) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    // The conversion discards any alpha channel. The buffer writes straight into bytes, so nothing
    // has to be copied out afterwards.
    img.convertToFormat(QImage::Format_RGB32).save(&b, "BMP");
    return bytes;
}


// The numbers match boxImage up to 3; the copies 4 and 5 have no file and give an empty name.
QString boxFile(const Core& in, int source) {
    const GraphState& s = in.w.gr;
    switch (source) {
    case 1: return s.pctrFile;
    case 2: return s.addFile;
    case 3: return s.mFile;
    default: return QString();
    }
}


QImage boxImage(const Core& in, int source) {
    const GraphState& s = in.w.gr;
    switch (source) {
    case 1: return in.w.pic.image();
    // Source 2 is the picture as shown, cut and scaled; source 3 is the whole picture as loaded.
    case 2: return s.addView;
    case 3: return s.addFull;
    case 4: return s.cpy1;
    case 5: return s.cpy2;
    default: return QImage();
    }
}


void notShown(Core& in) { in.setLbl(Lbl2, QStringLiteral("追加ピクチャーが表示されてない")); }


// The order of the states carries meaning: everything from AddShown upwards counts as shown, so a
// new state must be placed accordingly.
bool addShown(const GraphState& s) { return s.BxPctrVVsbl >= AddShown; }


// Works out which part of addFull is used and how large it appears. The state tells whether
// margins or magnification came first, since the same numbers give different cuts. Box and source
// are filled in even when ok is false, so callers must test ok.
Cut cutOf(const GraphState& s) {
    Cut c;
    const int W = s.addFull.width(), H = s.addFull.height();
    const double l = s.PctrTrLft / kTwips, r = s.PctrTrRght / kTwips;
    const double t = s.PctrTrTp / kTwips, b = s.PctrTrDwn / kTwips;
    // Zero or a negative magnification counts as 1, which also protects the divisions below.
    const double d = s.PctrTrDX > 0 ? s.PctrTrDX : 1;
    double bw, bh, sx, sy, sw, sh;
    switch (s.BxPctrVVsbl) {
    case AddMagnified: case AddMagCut:
        // Margins come off the original before it is enlarged. Width 200, left and right 10 pixels
        // and magnification 2 take 180 source pixels from x 10 and show them 360 wide.
        bw = (W - l - r) * d;
        bh = (H - t - b) * d;
        sx = l; sy = t; sw = W - l - r; sh = H - t - b;
        break;
    case AddCut: case AddCutMag:
        // The box shows the magnified picture less the margins, so its source
        // is the box divided by the magnification.
        bw = W * d - l - r;
        bh = H * d - t - b;
        sx = l / d; sy = t / d; sw = bw / d; sh = bh / d;
        break;
    default:
        // In the plain state margins and magnification are ignored and the whole picture is used.
        bw = W; bh = H; sx = 0; sy = 0; sw = W; sh = H;
        break;
    }
    const QRect src(int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)),
                    int(std::lround(sh)));
    c.box = QSize(int(std::lround(bw)), int(std::lround(bh)));
    c.source = src;
    // Rounding position and size separately can push the source a pixel over the edge, so the
    // rounded rectangle itself is tested against the picture. Margins that leave nothing fail here
    // as well.
    c.ok = W > 0 && H > 0 && c.box.width() > 0 && c.box.height() > 0 && l <= W && t <= H &&
           src.width() > 0 && src.height() > 0 && QRect(0, 0, W, H).contains(src);
    return c;
}

// ---------------------------------------------------------------- opening

bool loadMain(Core& in, const QString& path) {
    // A missing or unreadable file returns before anything but the label has changed, so the old
    // picture stays.
    Workbench& w = in.w;
    GraphState& s = w.gr;
    QImage img;
    const int r = readPicture(path, img);
    if (r == 53) { in.setLbl(Lbl2, QStringLiteral("ファイルが見つからない")); return false; }
    in.setLbl(Lbl2, sizePath(path));
    if (r < 0) { in.setLbl(Lbl2, QStringLiteral("Open エラー")); return false; }
    w.pic.setPicture(img);
    s.PctrDr = splitPath(path).folder;
    s.pctrFile = path;
    s.pctrFileSize = QFileInfo(localPath(path)).size();
    in.setLbl(Lbl4, path);
    s.PctrOffX = s.PctrOffY = 0;
    // Replaces the path just put in Lbl4 by depth and size, and records BtMpSize, which
    // keepInMemory0 needs below.
    setInfo(in, img.width(), img.height(), fileBits(localPath(path), img));
    in.h.hideDataBox();
    keepInMemory0(in, path);
    return true;
}

bool loadAdd(Core& in, const QString& path) {
    GraphState& s = in.w.gr;
    QImage img;
    const int r = readPicture(path, img);
    if (r == 53) { in.setLbl(Lbl2, QStringLiteral("ファイルが見つからない")); return false; }
    in.setLbl(Lbl2, sizePath(path));
    if (r < 0) { in.setLbl(Lbl2, QStringLiteral("Open エラー")); return false; }
    // One fixed pixel format for the later cutting and painting. The depth is still taken from img
    // below, as addFull no longer tells whether there was an alpha channel.
    s.addFull = img.convertToFormat(QImage::Format_RGB32);
    s.mFile = s.addFile = path;
    s.addFileSize = QFileInfo(localPath(path)).size();
    in.setLbl(Lbl4, path);
    // Has to follow the assignment of addFull, which it copies and centres.
    showAddBox(in);
    s.BtMpBits = fileBits(localPath(path), img);
    setInfo(in, img.width(), img.height(), s.BtMpBits);
    return true;
}

namespace {
std::optional<QString> openDialog(Core& in) {
    FileDialogRequest r;
    // Starts in the folder of the last main picture or save, else in the binary folder.
    r.folder = in.w.gr.PctrDr.isEmpty() ? binaryFolder(in.w) : in.w.gr.PctrDr;
    r.filter = kOpenFilter;
    const auto path = in.h.openFileDialog(r);
    // Cancelling and an empty name both return nothing, so callers need no report of their own.
    if (!path) {
        in.clearLbl(Lbl2);
        in.w.ErrStop = 32755;
        return std::nullopt;
    }
    if (path->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), kErMsg,
               QStringLiteral("PctrOpnCmDlg"));
        return std::nullopt;
    }
    return path;
}
} // namespace

void PctrOpnCpy(Core& in) {
    if (!beginHaltOp(in)) return;
    if (const auto path = openDialog(in)) loadMain(in, *path);
    endUserOp(in);
}

void AddPctrOpn(Core& in) {
    if (!beginHaltOp(in)) return;
    // loadAdd runs only if a path came back. Memory 0 is filled here and not in loadAdd, after
    // setInfo has recorded the size of this picture.
    if (const auto path = openDialog(in); path && loadAdd(in, *path)) {
        keepInMemory0(in, *path);
        // Adds the hint on moving to the size and path that loadAdd left in Lbl2.
        in.setLbl(Lbl2, in.w.lbl[Lbl2] + QStringLiteral("　移動 Alt＋[ ←↓↑→ ]"));
    }
    endUserOp(in);
}

void showAddBox(Core& in) {
    GraphState& s = in.w.gr;
    // Every showing starts without cut or magnification; earlier values are lost. A picture 200
    // wide in a box of 640 gets the left position 220.
    s.PctrTrDX = 1;
    s.PctrTrLft = s.PctrTrDwn = s.PctrTrTp = s.PctrTrRght = 0;
    s.addView = s.addFull;
    const QImage& f = in.w.pic.image();
    s.PctrVLft = (f.width() - s.addView.width()) / 2;
    s.PctrVTp = (f.height() - s.addView.height()) / 2;
    s.BxPctrVVsbl = AddShown;
    in.h.hideDataBox();
}

// ---------------------------------------------------------------- transforming

void AddPctrShwEx(Core& in) {
    if (!addShown(in.w.gr)) { notShown(in); return; }
    const GraphState& s = in.w.gr;
    in.w.tx.TInputSw = QStringLiteral("PctrCut");
    // Left, bottom, top, right: marginsEntered reads the numbers back in this order.
    in.h.showInput(numText(s.PctrTrLft) + QChar(',') + numText(s.PctrTrDwn) + QChar(',') +
                       numText(s.PctrTrTp) + QChar(',') + numText(s.PctrTrRght),
                   true, true);
    in.setLbl(Lbl2, QStringLiteral("ピクチャー領域削除[左,下,上,右] ( OFF ⇒  Escキー )"));
}

void marginsEntered(Core& in, const QString& text) {
    GraphState& s = in.w.gr;
    if (!addShown(s)) { notShown(in); return; }
    std::vector<double> v;
    numberList(text, 4, v);
    // Copies the whole state, images included, but Qt shares pixel data between copies, so this is
    // cheap. Only the margins and the state are put back on failure.
    const GraphState keep = s;
    s.PctrTrLft = v[0];
    s.PctrTrDwn = v[1];
    s.PctrTrTp = v[2];
    s.PctrTrRght = v[3];
    // The first operation fixes the order. From the plain state margins lead to AddCut; on a
    // magnified picture they lead to AddMagCut. AddCutMag stays as it is.
    if (s.BxPctrVVsbl == AddShown || s.BxPctrVVsbl == AddCut) s.BxPctrVVsbl = AddCut;
    else if (s.BxPctrVVsbl == AddMagnified || s.BxPctrVVsbl == AddMagCut) s.BxPctrVVsbl = AddMagCut;
    if (!transform(in)) {
        s.PctrTrLft = keep.PctrTrLft;
        s.PctrTrDwn = keep.PctrTrDwn;
        s.PctrTrTp = keep.PctrTrTp;
        s.PctrTrRght = keep.PctrTrRght;
        s.BxPctrVVsbl = keep.BxPctrVVsbl;
        return;
    }
    in.setLbl(Lbl2, QStringLiteral("左,下,上,右 = ") + numText(s.PctrTrLft) + QChar(',') +
                        numText(s.PctrTrDwn) + QChar(',') + numText(s.PctrTrTp) + QChar(',') +
                        numText(s.PctrTrRght));
}

void AddPctrX(Core& in) {
    if (!addShown(in.w.gr)) { notShown(in); return; }
    in.w.tx.TInputSw = QStringLiteral("PctrX");
    in.h.showInput(numText(in.w.gr.PctrTrDX), true, true);
    in.setLbl(Lbl2, QStringLiteral("縮小拡大   ( OFF ⇒  Escキー )"));
}

void magnificationEntered(Core& in, const QString& text) {
    GraphState& s = in.w.gr;
    if (!addShown(s)) { notShown(in); return; }
    const double keepD = s.PctrTrDX;
    const int keepState = s.BxPctrVVsbl;
    const double v = std::fabs(valOf(text));
    const bool inRange = v >= 0.01 && v <= 10;
    // A number out of range is not refused: the magnification becomes 1 and Lbl2 shows the allowed
    // range.
    s.PctrTrDX = inRange ? v : 1;
    // The counterpart to marginsEntered: a cut picture becomes AddCutMag, an uncut one
    // AddMagnified, and AddMagCut stays.
    if (s.BxPctrVVsbl == AddShown || s.BxPctrVVsbl == AddMagnified) s.BxPctrVVsbl = AddMagnified;
    else if (s.BxPctrVVsbl == AddCut || s.BxPctrVVsbl == AddCutMag) s.BxPctrVVsbl = AddCutMag;
    // Margins that fitted before can be too large now. With width 200 and 120 pixels cut in all,
    // magnification 0.5 leaves 100 - 120, so the old values return.
    if (!transform(in)) {
        s.PctrTrDX = keepD;
        s.BxPctrVVsbl = keepState;
        return;
    }
    in.setLbl(Lbl2, inRange ? numText(v) + QStringLiteral(" 倍   ( OFF ⇒  Escキー )")
                            : QStringLiteral("0.01 ～ 10"));
}

void AddPctrMvDf(Core& in) {
    in.w.tx.TInputSw = QStringLiteral("PctrMv");
    in.h.showInput(QString::number(in.w.gr.PctrMvDfPs), true, true);
    in.setLbl(Lbl2, QStringLiteral("ピクチャー移動量   ( OFF ⇒  Escキー )"));
}

void stepEntered(Core& in, const QString& text) {
    const double v = roundHalfEven(std::fabs(valOf(text)));
    // Tested after rounding, so 0.6 is accepted as 1. Outside the range the old step stays.
    if (v < 1 || v > 100) {
        in.setLbl(Lbl2, QStringLiteral("1 ～ 100 [Pixel]"));
        return;
    }
    in.w.gr.PctrMvDfPs = int(v);
    in.setLbl(Lbl2, QStringLiteral("ピクチャー移動量 = ") + QString::number(int(v)) +
                        QStringLiteral(" [Pixel]"));
}

void moveAdd(Core& in, int dx, int dy) {
    GraphState& s = in.w.gr;
    if (!addShown(s)) return;
    // dx and dy count steps, not pixels: -1 with step 10 moves 10 pixels left. There is no stop at
    // the edge of the box.
    s.PctrVLft += dx * s.PctrMvDfPs;
    s.PctrVTp += dy * s.PctrMvDfPs;
}

void AddPctrAddTr(Core& in) {
    GraphState& s = in.w.gr;
    if (!addShown(s)) { notShown(in); return; }
    const Cut c = cutOf(s);
    if (!c.ok) { in.setLbl(Lbl2, QStringLiteral("範囲外")); return; }
    // Painted from addFull with the same cut that made addView, at the place where the added
    // picture is shown.
    in.w.pic.paintImage(QRect(QPoint(s.PctrVLft, s.PctrVTp), c.box), s.addFull, c.source);
    const double d = s.PctrTrDX, l = s.PctrTrLft, t = s.PctrTrTp, r = s.PctrTrRght, b = s.PctrTrDwn;
    // Only the view goes; addFull stays, so AddPctrOpnShw can show the picture again.
    AddPctrClr(in);
    in.w.pic.setPrintScale();
    in.setLbl(Lbl4, QStringLiteral("倍率 = ") + numText(d) + QStringLiteral("    左,上,右,下 = ") +
                        numText(l) + QChar(',') + numText(t) + QChar(',') + numText(r) + QChar(',') +
                        numText(b));
}

// ---------------------------------------------------------------- saving

bool saveBox(Core& in, bool add, const QString& path) {
    GraphState& s = in.w.gr;
    // Saves what is seen: the added picture goes out with its cut and magnification, not as
    // loaded.
    const QImage img = add ? s.addView : in.w.pic.image();
    QString why;
    if (const int fault = textfile::writeBytes(localPath(path), bmpBytes(img), &why)) {
        in.fault(fault, add ? QStringLiteral("PctrFSvAddPctrBx") : QStringLiteral("PctrFSvPctrBx"));
        return false;
    }
    s.PctrDr = splitPath(path).folder;
    // Only the main picture takes over the new name; addFile still names the file that addFull
    // came from.
    if (!add) s.pctrFile = path;
    in.setLbl(Lbl4, QStringLiteral("保存 ") + path);
    return true;
}

namespace {
void saveMenu(Core& in, bool add) {
    if (!beginHaltOp(in)) return;
    GraphState& s = in.w.gr;
    // Checked before the dialog opens, so no name is asked for when there is nothing to save.
    if (add && (!addShown(s) || s.addView.isNull())) {
        in.setLbl(Lbl2, QStringLiteral("追加ピクチャーデータがない"));
        endUserOp(in);
        return;
    }
    FileDialogRequest r;
    r.filter = kSaveFilter;
    const QString file = add ? s.addFile : s.pctrFile;
    // The dialog proposes folder and name of the current file; without one it gets just a folder.
    if (!file.isEmpty()) {
        const PathSplit p = splitPath(file);
        r.folder = p.folder;
        r.name = p.name;
    } else {
        r.folder = s.PctrDr.isEmpty() ? binaryFolder(in.w) : s.PctrDr;
    }
    const auto path = in.h.saveFileDialog(r);
    if (!path) {
        in.clearLbl(Lbl4);
        in.w.ErrStop = 32755;
    } else if (path->isEmpty()) {
        in.err(QStringLiteral("ファイル名がない"), kErMsg,
               add ? QStringLiteral("PctrFSvAddPctrBx") : QStringLiteral("PctrFSvPctrBx"));
    } else {
        saveBox(in, add, *path);
    }
    endUserOp(in);
}
} // namespace

void PctrFSvPctrBx(Core& in) { saveMenu(in, false); }
void PctrFSvAddPctrBx(Core& in) { saveMenu(in, true); }

// ---------------------------------------------------------------- memories

void copyToClipboard(Core& in, bool add) {
    if (!beginHaltOp(in)) return;
    GraphState& s = in.w.gr;
    if (add && (!addShown(s) || s.addView.isNull())) {
        in.setLbl(Lbl2, QStringLiteral("ピクチャーファイルデータがない"));
    } else if (!in.h.setClipboardImage(add ? s.addView : in.w.pic.image())) {
        in.fault(521, add ? QStringLiteral("ClpBGrfRcPctr") : QStringLiteral("ClpBGrfRcImg"));
    } else {
        in.setLbl(Lbl2, add ? QStringLiteral("AddPctrBx からクリップボードにコピー")
                            : QStringLiteral("PctrBx からクリップボードにコピー"));
    }
    endUserOp(in);
}

void pasteFromClipboard(Core& in, bool add) {
    if (!beginHaltOp(in)) return;
    GraphState& s = in.w.gr;
    // Text on the clipboard takes precedence: an image beside it is ignored, and nothing changes.
    const auto img = in.h.clipboardHasText() ? std::nullopt : in.h.clipboardImage();
    if (img && !img->isNull()) {
        // Stored in place of a path; with an empty name pixelInfo would report that there is no
        // file data.
        const QString name = QStringLiteral("ClpBrd.BMP");
        if (add) {
            s.addFull = img->convertToFormat(QImage::Format_RGB32);
            s.addFile = s.mFile = name;
            showAddBox(in);
        } else {
            in.w.pic.setPicture(*img);
            s.pctrFile = name;
            setInfo(in, img->width(), img->height(), 32);
            in.h.hideDataBox();
        }
    }
    endUserOp(in);
}

// ---------------------------------------------------------------- clearing

void AddPctrOpnShw(Core& in) {
    if (!beginHaltOp(in)) return;
    // Shows the loaded picture again with margins 0 and magnification 1. After PctrMmryClr there
    // is none, and nothing happens.
    if (!in.w.gr.addFull.isNull()) showAddBox(in);
    endUserOp(in);
}

void AddPctrClr(Core& in) {
    GraphState& s = in.w.gr;
    if (!addShown(s)) return;
    s.addView = QImage();
    if (in.h.dataBoxVisible()) in.setLbl(Lbl2, QStringLiteral("追加ピクチャーボックス クリア"));
    s.BxPctrVVsbl = AddCleared;
}

void PctrMmryClr(Core& in) {
    GraphState& s = in.w.gr;
    graph::PctrBClr(in);
    // Called while the state still says shown, as it does nothing otherwise. The AddCleared it
    // leaves is then replaced by AddNever.
    AddPctrClr(in);
    s.addFull = QImage();
    s.addView = QImage();
    s.addFile.clear();
    s.mFile.clear();
    s.BxPctrVVsbl = AddNever;
    in.setLbl(Lbl2, QStringLiteral("ピクチャーメモリを消去"));
}

void setRedraw(Core& in, bool on) {
    if (!beginHaltOp(in)) return;
    in.w.set.PctrR = on ? 1 : 0;
    in.w.pic.setAutoRedraw(on);
    in.setLbl(Lbl2, on ? QStringLiteral("画像自動記録 ON  ( PctrR = 1 )")
                       : QStringLiteral("画像自動記録 OFF  ( PctrR = 0 )"));
    endUserOp(in);
}

void pixelInfo(Core& in, bool add, bool ctrl) {
    GraphState& s = in.w.gr;
    // With ctrl the box itself is measured, as displayed and at 32 bits; without it, the picture
    // last loaded into it.
    if (!add && ctrl) {
        const QImage& img = in.w.pic.image();
        setInfo(in, img.width(), img.height(), 32);
        in.setLbl(Lbl2, QStringLiteral("ピクチャーボックス"));
        return;
    }
    if (add && ctrl) {
        if (s.addView.isNull()) return;
        setInfo(in, s.addView.width(), s.addView.height(), 32);
        in.setLbl(Lbl2, QStringLiteral("Addピクチャーボックス"));
        return;
    }
    const QString file = add ? s.addFile : s.pctrFile;
    const QImage img = add ? s.addFull : in.w.pic.picture();
    if (file.isEmpty() || img.isNull()) {
        in.setLbl(Lbl2, QStringLiteral("ファイルデータがない"));
        return;
    }
    setInfo(in, img.width(), img.height(), fileBits(localPath(file), img));
    // Comes after setInfo, which writes only Lbl4, so both texts stay visible.
    in.setLbl(Lbl2, sizePath(file));
}

void addBoxClick(Core& in, QPoint px) {
    const GraphState& s = in.w.gr;
    if (s.GrfPtSw == 0) return;
    // These are pixels of the added picture's box, not graph coordinates; y is negated so that
    // upwards is positive.
    in.setLbl(Lbl4, QString::number(px.x()) + QStringLiteral("  ") + QString::number(-px.y()) +
                        QStringLiteral("    ピクチャー⊿ = ") + QString::number(s.PctrMvDfPs) +
                        QStringLiteral("  倍率 = ") + numText(s.PctrTrDX));
}

void registerEntryModes(Core& in) {
    // The keys are the texts that AddPctrShwEx, AddPctrX and AddPctrMvDf put in TInputSw; a change
    // has to be made in both places.
    in.entryModes[QStringLiteral("PctrCut")] = marginsEntered;
    in.entryModes[QStringLiteral("PctrX")] = magnificationEntered;
    in.entryModes[QStringLiteral("PctrMv")] = stepEntered;
    // The case of the key matters: "P" opens the main picture, "p" the added one. The result is
    // dropped, since both loaders report failures in Lbl2 themselves.
    in.recentOpeners[QStringLiteral("P")] = [](Core& c, const QString& path) { loadMain(c, path); };
    in.recentOpeners[QStringLiteral("p")] = [](Core& c, const QString& path) { loadAdd(c, path); };
}

} // namespace morva::picture
