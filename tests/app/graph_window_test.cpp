// The window's side of the graphs and pictures: menu actions by their item
// names, the coordinate boxes, the mouse on the picture box and the
// add-picture box drawn over it. All folders are below a scratch folder.
#include "app/fmain.h"
#include "base/color.h"
#include "graphics/graph.h"
#include "graphics/picture.h"
#include "lang/startup.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Desk {
    QTemporaryDir dir;
    AppPaths paths = AppPaths::under(dir.path());
    Desk() {
        ensureDir(paths.configDir, true);
        QFile f(paths.iniPath());
        f.open(QIODevice::WriteOnly);
        f.write("[Main]\r\n");
    }
    QString picture(const QString& name, QColor c, QSize size) const {
        QImage img(size, QImage::Format_RGB32);
        img.fill(c);
        const QString p = dir.filePath(name);
        img.save(p);
        return p;
    }
};

struct Window {
    Desk desk;
    FMain w{desk.paths};
    explicit Window(const QString& commandLine = {}) {
        w.startUp(commandLine);
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
        QCoreApplication::processEvents();
    }
    void trigger(const char* name) {
        QAction* a = w.action(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    QWidget* box() { return w.pictureBox(); }
    QLineEdit* txyz(int i) { return w.findChild<QLineEdit*>(QStringLiteral("TXYZ%1").arg(i)); }
    void move(QPoint p) {
        QMouseEvent ev(QEvent::MouseMove, QPointF(p), box()->mapToGlobal(QPointF(p)), Qt::NoButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(box(), &ev);
    }
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
    // Pixels of the picture box as the screen shows them, overlay included.
    QImage shown() { return box()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

int countColor(const QImage& img, QRgb c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

} // namespace

TEST(GraphWindow, SineDemoPositionDisplayAndPictureMemoryClear) {
    Window win;
    const QRgb sine = toQColor(graph::paletteColor(14)).rgb();
    ASSERT_EQ(countColor(win.w.state().pic.image(), sine), 0);
    win.trigger("Grf1Shw");
    // Over 4π in steps of 0.01 most points land on distinct pixels.
    EXPECT_GT(countColor(win.w.state().pic.image(), sine), 200);
    EXPECT_GT(countColor(win.shown(), sine), 200);
    EXPECT_EQ(win.w.state().gr.GrfPtSw, 2);

    // The graph's origin is the box's centre.
    const QPoint centre(win.box()->width() / 2, win.box()->height() / 2);
    win.move(centre);
    EXPECT_EQ(win.lbl(Lbl3), "0   0");
    EXPECT_EQ(win.box()->cursor().shape(), Qt::CrossCursor);

    QTest::mouseClick(win.box(), Qt::LeftButton, Qt::ShiftModifier, centre);
    EXPECT_EQ(win.w.state().gr.GrfPtSw, 0);
    EXPECT_EQ(win.lbl(Lbl3), "");
    win.move(centre + QPoint(20, 0));
    EXPECT_EQ(win.lbl(Lbl3), "");
    EXPECT_NE(win.box()->cursor().shape(), Qt::CrossCursor);
    QTest::mouseClick(win.box(), Qt::LeftButton, Qt::ShiftModifier, centre);
    EXPECT_EQ(win.w.state().gr.GrfPtSw, 2);
    win.move(centre + QPoint(0, -win.box()->height() / 4));
    // A quarter of the box height upwards is one Y axis length, shown upwards
    // positive, to the pixel (the layout gives the box any height).
    const QStringList xy = QString::fromStdString(win.lbl(Lbl3)).split(QStringLiteral("   "));
    ASSERT_EQ(xy.size(), 2);
    EXPECT_EQ(xy[0], QStringLiteral("0"));
    EXPECT_NEAR(xy[1].toDouble(), 1.0, 4.0 / win.box()->height());

    // While busy the menus do nothing.
    win.w.state().BusySw = true;
    win.trigger("PctrMmryClr");
    EXPECT_GT(countColor(win.w.state().pic.image(), sine), 200);
    win.w.state().BusySw = false;

    win.trigger("PctrMmryClr");
    EXPECT_EQ(countColor(win.w.state().pic.image(), sine), 0);
    EXPECT_EQ(countColor(win.shown(), sine), 0);
    EXPECT_EQ(win.w.state().gr.GrfPtSw, 0);
    EXPECT_EQ(win.lbl(Lbl2), "ピクチャーメモリを消去");
    // The key is its own action beside the item whose caption names it.
    EXPECT_EQ(win.w.action("PctrMmryClrKey")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F9));
    EXPECT_EQ(win.w.action("PctrOpnCpy")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F7));
    EXPECT_EQ(win.w.action("PctrOpnCpy")->text(), QStringLiteral("ファイル表示 [ PctrBx ] (&7)"));
    // Two actions on one key would both stay silent.
    QHash<QString, QString> owner;
    for (QAction* a : win.w.findChildren<QAction*>()) {
        if (a->shortcut().isEmpty()) continue;
        const QString k = a->shortcut().toString();
        EXPECT_FALSE(owner.contains(k)) << k.toStdString() << " " << owner.value(k).toStdString() << " "
                                        << a->objectName().toStdString();
        owner.insert(k, a->objectName());
    }
    // F9 is one action, in the run menu and the Graph menu.
    EXPECT_EQ(win.w.findChildren<QAction*>(QStringLiteral("PctrBClr")).size(), 1);
    EXPECT_GE(win.w.action("PctrBClr")->associatedObjects().size(), 2);
}

TEST(GraphWindow, CoordinateBoxesAndLineWidthEntry) {
    Window win;
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(win.txyz(i)->isHidden()) << i;

    win.w.TFX()->setFocus();
    QTest::keyClick(win.w.TFX(), Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(win.w.state().gr.GrfPSwTxt, 2);
    EXPECT_FALSE(win.txyz(1)->isHidden());
    EXPECT_FALSE(win.txyz(2)->isHidden());
    EXPECT_TRUE(win.txyz(3)->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), win.txyz(1));
    EXPECT_EQ(win.txyz(1)->selectedText(), QStringLiteral("1"));
    // Typing replaces the selection and re-applies the graph scale.
    QTest::keyClicks(win.txyz(1), QStringLiteral("3"));
    EXPECT_EQ(win.w.state().GrfCell[4], 3);
    EXPECT_EQ(win.lbl(Lbl2), "X = 3   Y = 1");
    QTest::keyClick(win.txyz(1), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), win.txyz(2));
    QTest::keyClick(win.txyz(2), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), win.txyz(1));

    win.trigger("GrfXYZSet");
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(win.txyz(i)->isHidden()) << i;
    EXPECT_EQ(win.txyz(1)->text(), QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), win.txyz(1));

    win.trigger("GrfPtTxtOFF");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(win.txyz(i)->isHidden()) << i;
    win.trigger("GrfXYSet");
    win.trigger("GrfPtOFF");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(win.txyz(i)->isHidden()) << i;

    win.trigger("PctrLnSzSrt");
    ASSERT_TRUE(win.w.inputVisible());
    EXPECT_EQ(win.w.state().tx.TInputSw, QStringLiteral("PctrLnSz"));
    win.w.TInput()->setText(QStringLiteral("3, 2000"));
    QTest::keyClick(win.w.TInput(), Qt::Key_Return);
    EXPECT_EQ(win.w.state().set.PXYSz, 3);
    EXPECT_EQ(win.w.state().set.PGrSz, 1000);
    EXPECT_EQ(win.lbl(Lbl2), "PXYSz = 3 ,  PGrSz = 1000");
}

TEST(GraphWindow, AddPictureFromTheCommandLineIsDrawnMovedAndCleared) {
    Desk d;
    const QString bmp = d.picture(QStringLiteral("red.bmp"), Qt::red, QSize(40, 30));
    FMain w(d.paths);
    w.startUp(bmp);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The first paint of the box asks for the load; no clock involved.
    for (int i = 0; i < 20 && w.state().tx.addPicturePending; ++i) QCoreApplication::processEvents();
    const GraphState& s = w.state().gr;
    EXPECT_FALSE(w.state().tx.addPicturePending);
    ASSERT_EQ(s.BxPctrVVsbl, int(AddShown));
    QWidget* box = w.pictureBox();
    // Centred over the box as the shown window sized it.
    EXPECT_EQ(s.PctrVLft, (box->width() - 40) / 2);
    EXPECT_EQ(s.PctrVTp, (box->height() - 30) / 2);
    const QRgb red = QColor(Qt::red).rgb();
    QImage img = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(countColor(img, red), 40 * 30);
    EXPECT_EQ(img.pixel(s.PctrVLft, s.PctrVTp) & 0xFFFFFF, red & 0xFFFFFF);
    // Only the overlay: the picture box's own image stays clear.
    EXPECT_EQ(countColor(w.state().pic.image(), red), 0);

    // A second picture through the loader replaces it; Alt+arrows move it by the step.
    const QString png = d.picture(QStringLiteral("blue.png"), Qt::blue, QSize(20, 10));
    ASSERT_TRUE(picture::loadAdd(w.interp(), png));
    const int left = s.PctrVLft, top = s.PctrVTp;
    w.TFX()->setFocus();
    QTest::keyClick(w.TFX(), Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(w.TFX(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(s.PctrVLft, left + 10);
    EXPECT_EQ(s.PctrVTp, top + 10);
    const QRgb blue = QColor(Qt::blue).rgb();
    img = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(countColor(img, blue), 20 * 10);
    EXPECT_EQ(countColor(img, red), 0);
    EXPECT_EQ(img.pixel(left + 10, top + 10) & 0xFFFFFF, blue & 0xFFFFFF);
    EXPECT_NE(img.pixel(left + 9, top + 10) & 0xFFFFFF, blue & 0xFFFFFF);
    // Arrows without Alt stay the text box's.
    QTest::keyClick(w.TFX(), Qt::Key_Right);
    EXPECT_EQ(s.PctrVLft, left + 10);

    // A right click on the add-picture box reports the full-size add picture's file.
    QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, QPoint(left + 15, top + 15));
    EXPECT_TRUE(w.label(Lbl2)->text().endsWith(png)) << w.label(Lbl2)->text().toStdString();
    // Painting it into the box keeps its pixels after the overlay is gone.
    w.action("AddPctrAddTr")->trigger();
    EXPECT_EQ(countColor(w.state().pic.image(), blue), 20 * 10);
    w.action("PctrMmryClr")->trigger();
    EXPECT_EQ(s.BxPctrVVsbl, int(AddNever));
    img = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(countColor(img, blue), 0);
}
