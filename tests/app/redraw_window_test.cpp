// The picture box's redraw option in the window: what the screen shows after
// the window system repaints the box (uncovered, shown again).
#include "app/fmain.h"
#include "base/color.h"
#include "lang/startup.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace morva;

namespace {

constexpr uint32_t kGreen = 0x00FF00;

struct Window {
    QTemporaryDir dir;
    AppPaths paths = AppPaths::under(dir.path());
    std::unique_ptr<FMain> w;
    explicit Window(bool show = true) {
        ensureDir(paths.configDir, true);
        QFile f(paths.iniPath());
        f.open(QIODevice::WriteOnly);
        f.write("[Main]\r\n");
        f.close();
        w = std::make_unique<FMain>(paths);
        w->startUp({});
        if (show) this->show();
    }
    void show() {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
    }
    QWidget* box() { return w->pictureBox(); }
    PictureBox& pic() { return w->state().pic; }
    // A green stroke down the box at a fraction of its width.
    void stroke(double at) {
        pic().setScale(0, 0, 1, 1);
        pic().drawWidth = 1;
        pic().line(at, 0, at, 1, kGreen);
        pic().setPrintScale();
        QCoreApplication::processEvents();
    }
    // The window system repaints part of the box (box pixels).
    void expose(const QRect& inBox) {
        QExposeEvent ev(QRegion(inBox.translated(box()->mapTo(w.get(), QPoint(0, 0)))));
        QCoreApplication::sendEvent(w->windowHandle(), &ev);
        QCoreApplication::processEvents();
    }
    // Green pixels on the screen in the left and the right half of the box.
    std::pair<int, int> green() {
        const QImage img = box()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb c = toQColor(kGreen).rgb() & 0xFFFFFF;
        int left = 0, right = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == c) ++(x < img.width() / 2 ? left : right);
        return {left, right};
    }
};

} // namespace

TEST(RedrawWindow, UncoveredAndShownAgainFollowTheOption) {
    for (const char* item : {"RdrwON", "RdrwOFF"}) {
        SCOPED_TRACE(item);
        const bool on = std::string(item) == "RdrwON";
        Window win;
        win.w->action(item)->trigger();
        ASSERT_TRUE(win.w->action(item)->isChecked());
        win.stroke(0.25);
        win.stroke(0.75);
        const auto [left, right] = win.green();
        ASSERT_GT(left, 0);
        ASSERT_GT(right, 0);

        // Another window covered the left half and went away.
        win.expose(QRect(0, 0, win.box()->width() / 2, win.box()->height()));
        EXPECT_EQ(win.green(), std::make_pair(on ? left : 0, right));

        // Minimised and restored, or hidden and shown again.
        win.w->hide();
        win.show();
        EXPECT_EQ(win.green(), std::make_pair(on ? left : 0, on ? right : 0));
    }
}

// What was drawn before the window first appeared (start-up's own texts)
// is there when it appears, with the option off too, and a repaint of the
// whole window that stayed on the screen (a new size) keeps it.
TEST(RedrawWindow, TheFirstAppearanceShowsWhatStartUpDrew) {
    Window win(false);
    win.w->action("RdrwOFF")->trigger();
    win.stroke(0.05);
    win.show();
    const auto drawn = win.green();
    EXPECT_GT(drawn.first, 0);
    QExposeEvent whole{QRegion(QRect(QPoint(0, 0), win.w->size()))};
    QCoreApplication::sendEvent(win.w->windowHandle(), &whole);
    EXPECT_EQ(win.green(), drawn);
}
