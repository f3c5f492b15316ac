// Pictures through the application clipboard of the real window.
#include "app/fmain.h"
#include "graphics/picture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace morva;

TEST(PictureClipboard, ApplicationClipboardCarriesPictures) {
    QTemporaryDir dir;
    FMain w;
    Workbench& wb = w.state();
    wb.set.TmpDr = dir.filePath(QStringLiteral("tmp"));
    // QTemporaryDir creates only dir itself, so the folder named in TmpDr has to be made here.
    QDir().mkpath(wb.set.TmpDr);
    QImage src(60, 40, QImage::Format_RGB32);
    // The colour changes from pixel to pixel, and the factors keep each channel below 256; pixel
    // (7, 3) is (28, 18, 248).
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) src.setPixel(x, y, qRgb(x * 4, y * 6, 255 - x));
    const QString bmp = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(src.save(bmp, "BMP"));

    ASSERT_TRUE(picture::loadAdd(w.interp(), bmp));
    picture::copyToClipboard(w.interp(), true);
    EXPECT_EQ(wb.lbl[Lbl2].toStdString(), "AddPctrBx からクリップボードにコピー");
    picture::pasteFromClipboard(w.interp(), false);
    EXPECT_EQ(wb.gr.pctrFile, QStringLiteral("ClpBrd.BMP"));
    EXPECT_EQ(wb.pic.picture().pixel(7, 3), src.pixel(7, 3));

    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    // The first paste left ClpBrd.BMP here; without clearing it the last check could not tell an
    // ignored text from a pasted picture.
    wb.gr.pctrFile.clear();
    picture::pasteFromClipboard(w.interp(), false);   // text: nothing
    EXPECT_TRUE(wb.gr.pctrFile.isEmpty());
}
