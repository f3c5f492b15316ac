// Pictures: open, cut, magnify, paint, save, record and show again.
#include "lang/picture_memory.h"
#include "text/binary_memory.h"
#include "base/color.h"
#include "graphics/picture.h"
#include "graphics/state_graph.h"
#include "support/runner.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// 60 × 40, every pixel different, so a shifted source shows.
QImage pattern() {
    QImage img(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) img.setPixel(x, y, qRgb(x * 4, y * 6, 255 - x));
    // Red runs to 59 * 4 = 236 and green to 39 * 6 = 234, so neither overflows a byte. Red alone
    // gives the column and green the row.
    return img;
}

// A clipboard for pictures once a test turns it on; off, the host has none,
// as in batch mode.
struct FakeClipboard : HeadlessHost {
    bool on = false;
    bool text = false;
    std::optional<QImage> image;
    QImage copied;
    // Needs both switches: with the clipboard off, a text flag left set is not reported.
    bool clipboardHasText() const override { return on && text; }
    std::optional<QImage> clipboardImage() const override { return on ? image : std::nullopt; }
    bool setClipboardImage(const QImage& i) override {
        if (!on) return false;
        copied = i;
        return true;
    }
};

// The order of members matters: g refers into r's state, so r must be built before it, and dir,
// declared first, is destroyed last, after the runner that has its temporary path.
struct Fixture {
    QTemporaryDir dir;
    morva::test::BasicRunner<FakeClipboard> r;
    GraphState& g = r.wb->gr;
    QImage src = pattern();
    Fixture() {
        r.wb->set.TmpDr = dir.filePath(QStringLiteral("tmp"));
        // QTemporaryDir makes only its own directory, so the tmp folder below it has to be created
        // before a test records a picture.
        QDir().mkpath(r.wb->set.TmpDr);
    }
    // A failed save marks the test as failed but still returns the path. ASSERT_TRUE cannot be
    // used here, because it needs a function returning void.
    QString save(const char* name, const char* format) {
        const QString p = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(src.save(p, format));
        return p;
    }
    std::string lbl(LabelId id) const { return r.lbl(id); }
};

} // namespace

TEST(Picture, CutRecordSaveAndOpenAgain) {
    Fixture f;
    const QString bmp = f.save("a.BMP", "BMP");
    ASSERT_TRUE(picture::loadAdd(f.r.in, bmp));
    EXPECT_EQ(f.g.BxPctrVVsbl, AddShown);
    // The added picture opens centred in the 800 × 400 box, at 370, 180.
    EXPECT_EQ(f.g.PctrVLft, (800 - 60) / 2);
    EXPECT_EQ(f.g.PctrVTp, (400 - 40) / 2);

    // Left 10, bottom 5, top 2, right 20 pixels, entered in twips.
    picture::marginsEntered(f.r.in, QStringLiteral("150,75,30,300"));
    // At 15 twips a pixel, 150,75,30,300 is 10,5,2,20. That leaves 60 - 10 - 20 = 30 columns and
    // 40 - 5 - 2 = 33 rows.
    EXPECT_EQ(f.g.BxPctrVVsbl, AddCut);
    EXPECT_EQ(f.lbl(Lbl2), "左,下,上,右 = 150,75,30,300");
    ASSERT_EQ(f.g.addView.size(), QSize(30, 33));
    EXPECT_EQ(f.g.addView.pixel(0, 0), f.src.pixel(10, 2));
    // The last pixel of the view adds the left and top margins only: 29 + 10 = 39 and 32 + 2 = 34.
    EXPECT_EQ(f.g.addView.pixel(29, 32), f.src.pixel(39, 34));
    // The cut centres the view again across the box, but puts it at the top edge instead of
    // halfway down.
    EXPECT_EQ(f.g.PctrVTp, 0);
    EXPECT_EQ(f.g.PctrVLft, (800 - 30) / 2);

    // The 2 takes the added picture as it is cut, and the 1 is the memory's number. Both return in
    // the name of the temporary file.
    ASSERT_TRUE(picture::recordInto(f.r.in, 2, 1));
    const BinaryMemory& m = f.r.wb->tx.bnry[1];
    EXPECT_EQ(m.flag, 1);
    EXPECT_EQ(m.name, bmp);   // the name of the source's picture file
    EXPECT_TRUE(QFile::exists(f.r.wb->set.TmpDr + QStringLiteral("/Pctr2Temp1.BMP")));
    QImage recorded;
    ASSERT_TRUE(recorded.loadFromData(m.bytes, "BMP"));
    EXPECT_EQ(recorded.size(), QSize(30, 33));
    EXPECT_EQ(recorded.pixel(5, 5), f.src.pixel(15, 7));

    const QString out = f.dir.filePath(QStringLiteral("out.bmp"));
    ASSERT_TRUE(picture::saveBox(f.r.in, true, out));
    EXPECT_EQ(f.lbl(Lbl4), "保存 " + out.toStdString());
    ASSERT_TRUE(picture::loadMain(f.r.in, out));
    const QImage& shown = f.r.wb->pic.picture();
    ASSERT_EQ(shown.size(), QSize(30, 33));
    EXPECT_EQ(shown.pixel(29, 0), f.src.pixel(39, 2));
    // The opened picture is drawn unscaled from the box's top left corner, so box and picture
    // coordinates agree.
    EXPECT_EQ(f.r.wb->pic.image().pixel(29, 0), f.src.pixel(39, 2));
    // The size counts pixel data without the file's headers: a row of 30 × 3 = 90 bytes is padded
    // to 92, and 92 × 33 = 3036.
    EXPECT_EQ(f.lbl(Lbl4), "16M色 3036[B]  30×33[Pixel]");
    EXPECT_EQ(f.g.pctrFile, out);
    EXPECT_EQ(f.r.wb->tx.bnry[0].length, double(QFileInfo(out).size()));   // kept in BnryM0

    // Shown again from the memory, into BxPctrF.
    f.r.wb->pic.removePicture();
    ASSERT_TRUE(picture::showMemory(f.r.in, 1, false));
    EXPECT_EQ(f.r.wb->pic.picture().pixel(0, 0), f.src.pixel(10, 2));
}

TEST(Picture, OpensThePlatformsFormatsAndRefusesOthers) {
    Fixture f;
    EXPECT_TRUE(picture::loadMain(f.r.in, f.save("p.png", "PNG")));
    EXPECT_EQ(f.r.wb->pic.picture().size(), QSize(60, 40));
    // JPEG is lossy, so only the size is compared, not the pixels.
    EXPECT_TRUE(picture::loadAdd(f.r.in, f.save("p.jpg", "JPG")));
    EXPECT_EQ(f.g.addFull.size(), QSize(60, 40));

    const QString text = f.dir.filePath(QStringLiteral("t.bmp"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("not a picture");
    t.close();
    // The file exists and has the right extension, but its content cannot be decoded. This gives
    // another message than a missing file, and neither counts as a failed run.
    EXPECT_FALSE(picture::loadMain(f.r.in, text));
    EXPECT_EQ(f.lbl(Lbl2), "Open エラー");
    EXPECT_FALSE(picture::loadMain(f.r.in, f.dir.filePath(QStringLiteral("none.bmp"))));
    EXPECT_EQ(f.lbl(Lbl2), "ファイルが見つからない");
    EXPECT_FALSE(f.r.failed());
}

TEST(Picture, MagnificationAndItsLimits) {
    Fixture f;
    ASSERT_TRUE(picture::loadAdd(f.r.in, f.save("a.bmp", "BMP")));
    picture::magnificationEntered(f.r.in, QStringLiteral("2"));
    EXPECT_EQ(f.g.BxPctrVVsbl, AddMagnified);
    EXPECT_EQ(f.g.addView.size(), QSize(120, 80));
    EXPECT_EQ(f.lbl(Lbl2), "2 倍   ( OFF ⇒  Escキー )");
    // A factor below the limit does not leave the previous 2 in force: it goes back to 1, and the
    // view to 60 × 40.
    picture::magnificationEntered(f.r.in, QStringLiteral("0.005"));
    EXPECT_EQ(f.lbl(Lbl2), "0.01 ～ 10");
    EXPECT_EQ(f.g.PctrTrDX, 1);
    EXPECT_EQ(f.g.addView.size(), QSize(60, 40));

    // Margins wider than the picture: refused, the box as it was.
    picture::marginsEntered(f.r.in, QStringLiteral("600,0,0,400"));
    // 600 twips are 40 pixels and 400 are more than 26, together wider than the 60 of the picture.
    EXPECT_EQ(f.lbl(Lbl2), "範囲外");
    EXPECT_EQ(f.g.addView.size(), QSize(60, 40));
    EXPECT_EQ(f.g.PctrTrLft, 0);
    // The state stays magnified even though the factor is 1 again.
    EXPECT_EQ(f.g.BxPctrVVsbl, AddMagnified);

    picture::AddPctrClr(f.r.in);
    picture::magnificationEntered(f.r.in, QStringLiteral("2"));
    EXPECT_EQ(f.lbl(Lbl2), "追加ピクチャーが表示されてない");
}

TEST(Picture, MagnifiedCutShowsTheRegionOfTheBox) {
    Fixture f;
    ASSERT_TRUE(picture::loadAdd(f.r.in, f.save("a.bmp", "BMP")));
    picture::marginsEntered(f.r.in, QStringLiteral("150,0,0,0"));   // 10 pixels left
    picture::magnificationEntered(f.r.in, QStringLiteral("2"));
    EXPECT_EQ(f.g.BxPctrVVsbl, AddCutMag);
    // The margin is taken off after doubling: 60 × 2 - 10 = 110 wide, and the height is the full
    // 80.
    ASSERT_EQ(f.g.addView.size(), QSize(110, 80));
    // The box shows the doubled picture less 10 box pixels: its source
    // starts 5 picture pixels in and runs to the right edge.
    const picture::Cut c = picture::cutOf(f.g);
    EXPECT_EQ(c.source, QRect(5, 0, 55, 40));
    EXPECT_EQ(f.g.addView.pixel(0, 0), f.src.pixel(5, 0));
    // Column 109 lies at (109 + 10) / 2 = 59.5, inside the last source column, 59.
    EXPECT_EQ(f.g.addView.pixel(109, 79), f.src.pixel(59, 39));

    // A source that would leave the picture is refused.
    f.g.PctrTrTp = 15 * 90;
    // 90 box pixels are 45 picture pixels at factor 2, below the last of the 40 rows. The margin
    // is set directly in the state, so cutOf itself has to refuse it.
    EXPECT_FALSE(picture::cutOf(f.g).ok);
}

TEST(Picture, PaintMoveAndClear) {
    Fixture f;
    ASSERT_TRUE(picture::loadAdd(f.r.in, f.save("a.bmp", "BMP")));
    picture::stepEntered(f.r.in, QStringLiteral("101"));
    EXPECT_EQ(f.lbl(Lbl2), "1 ～ 100 [Pixel]");
    picture::stepEntered(f.r.in, QStringLiteral("20"));
    EXPECT_EQ(f.lbl(Lbl2), "ピクチャー移動量 = 20 [Pixel]");
    // The arguments are directions, multiplied by the step of 20: left from 370 to 350, down from
    // 180 to 200.
    picture::moveAdd(f.r.in, -1, 1);
    EXPECT_EQ(f.g.PctrVLft, 370 - 20);
    EXPECT_EQ(f.g.PctrVTp, 180 + 20);

    // Painting copies the added picture into the main box where it stands, then clears it from
    // view. The painted pixels stay.
    picture::AddPctrAddTr(f.r.in);
    const QImage& img = f.r.wb->pic.image();
    EXPECT_EQ(img.pixel(350, 200), f.src.pixel(0, 0));
    EXPECT_EQ(img.pixel(350 + 59, 200 + 39), f.src.pixel(59, 39));
    EXPECT_EQ(f.g.BxPctrVVsbl, AddCleared);
    EXPECT_EQ(f.lbl(Lbl4), "倍率 = 1    左,上,右,下 = 0,0,0,0");

    // Unlike the clear after painting, this also drops the loaded picture and wipes the main box
    // back to its background.
    picture::PctrMmryClr(f.r.in);
    EXPECT_EQ(f.g.BxPctrVVsbl, AddNever);
    EXPECT_TRUE(f.g.addFull.isNull());
    EXPECT_EQ(f.r.wb->pic.image().pixel(350, 200), toQColor(0x8F8F8F).rgb());
    EXPECT_EQ(f.lbl(Lbl2), "ピクチャーメモリを消去");
}

TEST(Picture, ClipboardAndMemoryNumbers) {
    Fixture f;
    FakeClipboard& clip = f.r.host;
    clip.on = true;
    clip.text = true;
    clip.image = f.src;
    picture::pasteFromClipboard(f.r.in, false);   // text on the clipboard: nothing
    EXPECT_TRUE(f.g.pctrFile.isEmpty());
    clip.text = false;
    picture::pasteFromClipboard(f.r.in, true);
    // A pasted image has no file, so it gets a fixed name in place of one.
    EXPECT_EQ(f.g.addFile, QStringLiteral("ClpBrd.BMP"));
    EXPECT_EQ(f.g.BxPctrVVsbl, AddShown);
    picture::copyToClipboard(f.r.in, true);
    EXPECT_EQ(clip.copied.size(), QSize(60, 40));
    EXPECT_EQ(f.lbl(Lbl2), "AddPctrBx からクリップボードにコピー");

    // The 1 records the main box, not the pasted picture, which is why showing the memory below
    // gives 800 × 400 instead of 60 × 40.
    ASSERT_TRUE(picture::recordInto(f.r.in, 1, 3));
    f.r.wb->tx.bnry[3].name = QStringLiteral("x.BMP");
    picture::showMemoryMenu(f.r.in, 9, true);   // 9 shows BnryM3
    EXPECT_EQ(f.lbl(Lbl2), "x.BMP");
    EXPECT_EQ(f.g.addFull.size(), QSize(800, 400));
    // A marker text: if it is still there afterwards, the menu call wrote no message.
    f.r.in.setLbl(Lbl2, QStringLiteral("before"));
    picture::showMemoryMenu(f.r.in, 4, true);   // 4: nothing
    EXPECT_EQ(f.lbl(Lbl2), "before");
    picture::showMemoryMenu(f.r.in, 2, false);
    EXPECT_EQ(f.lbl(Lbl2), "BnryM2 にデータがない");
    // The memory now holds data, so the refusal comes from the name, which is not that of a
    // picture file.
    f.r.wb->tx.bnry[2] = {QByteArray("x"), 1, 1, QStringLiteral("a.txt")};
    picture::showMemoryMenu(f.r.in, 2, false);
    EXPECT_EQ(f.lbl(Lbl2), "ピクチャーファイルでない  a.txt");
}

