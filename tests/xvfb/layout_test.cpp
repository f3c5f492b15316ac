// The layouts on a real X server with a window manager: the workbench runs
// under Xvfb (1280 x 1024) and openbox, keys come from xdotool, geometry from
// xwininfo and xprop, the proportions from a screenshot.
#include "xvfb/x_session.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The session with the window's geometry and keys.
class LayoutSession : public xvfb::XSession {
public:
    bool start(QString* why) { return xvfb::XSession::start(why, {"xdotool", "xwininfo", "xprop", "import"}); }
    bool startApp(const QString& home) {
        if (!xvfb::XSession::startApp(home)) return false;
        settle();
        return true;
    }
    // Waits until the window's frame stops changing.
    void settle() {
        QRect last;
        for (int i = 0, same = 0; i < 40 && same < 4; ++i) {
            QThread::msleep(100);
            const QRect r = frame();
            same = r == last ? same + 1 : 0;
            last = r;
        }
    }
    void key(const char* chord) {
        run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window()}, nullptr);
        run("xdotool", {QStringLiteral("key"), QStringLiteral("--window"), window(), QString::fromLatin1(chord)},
            nullptr);
        QThread::msleep(300);
        settle();
    }
    void activate() {
        run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window()}, nullptr);
        QThread::msleep(300);
        settle();
    }
    QString prop(const char* name, const QString& id = {}) {
        QString out;
        run("xprop", {QStringLiteral("-id"), id.isEmpty() ? window() : id, QString::fromLatin1(name)}, &out);
        return out;
    }
    // The window with its frame, from the client geometry and the extents.
    QRect frame(const QString& id = {}) {
        QString info;
        if (!run("xwininfo", {QStringLiteral("-id"), id.isEmpty() ? window() : id}, &info)) return {};
        auto num = [&](const char* label) {
            const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        const QRect client(num("Absolute upper-left X"), num("Absolute upper-left Y"), num("Width"), num("Height"));
        const QStringList e = prop("_NET_FRAME_EXTENTS", id).section(QChar('='), 1).split(QChar(','));
        if (e.size() != 4) return client;
        const int l = e[0].trimmed().toInt(), r = e[1].trimmed().toInt(), t = e[2].trimmed().toInt(),
                  b = e[3].trimmed().toInt();
        return client.adjusted(-l, -t, r, b);
    }
    QImage screenshot(const QString& path) {
        run("import", {QStringLiteral("-window"), QStringLiteral("root"), path}, nullptr);
        return QImage(path);
    }
};

// Rows of a column of the screenshot in the text box's white and in the
// picture box's grey.
std::pair<int, int> boxRows(const QImage& img, int x) {
    int white = 0, grey = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb c = img.pixel(x, y) & 0xFFFFFF;
        if (c == 0xFFFFFF) ++white;
        else if (c == 0x8F8F8F) ++grey;
    }
    return {white, grey};
}

} // namespace

TEST(XvfbLayout, PlacedMaximisedIconifiedAndRestored) {
    LayoutSession x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << "no X session for the window layout: " << why.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(x.startApp(home.path()));

    // Layout 0 on 1280 x 1024: 704 x 528 at (288, 248).
    const QRect start = x.frame();
    EXPECT_NEAR(start.x(), 288, 1);
    EXPECT_NEAR(start.y(), 248, 1);
    EXPECT_NEAR(start.width(), 704, 1);
    EXPECT_NEAR(start.height(), 528, 1);
    // TFX : picture = 0.4 : 0.6 of the shared height.
    const auto [w0, g0] = boxRows(x.screenshot(home.filePath(QStringLiteral("l0.png"))), start.x() + 100);
    ASSERT_GT(w0 + g0, 0);
    EXPECT_NEAR(double(w0) / (w0 + g0), 0.4, 0.02);

    // Ctrl+F7: maximised, TFX : picture about 15 : 85.
    x.key("ctrl+F7");
    EXPECT_TRUE(x.prop("_NET_WM_STATE").contains(QStringLiteral("MAXIMIZED_VERT")));
    const auto [w3, g3] = boxRows(x.screenshot(home.filePath(QStringLiteral("l3.png"))), 100);
    ASSERT_GT(w3 + g3, 0);
    EXPECT_NEAR(double(w3) / (w3 + g3), 0.15, 0.02);

    // Ctrl+F5 from the maximised window gives the rectangle of the start.
    x.key("ctrl+F5");
    EXPECT_FALSE(x.prop("_NET_WM_STATE").contains(QStringLiteral("MAXIMIZED")));
    const QRect back = x.frame();
    EXPECT_NEAR(back.x(), start.x(), 1);
    EXPECT_NEAR(back.y(), start.y(), 1);
    EXPECT_NEAR(back.width(), start.width(), 1);
    EXPECT_NEAR(back.height(), start.height(), 1);

    // Ctrl+F9: iconified.
    x.key("ctrl+F9");
    EXPECT_TRUE(x.prop("WM_STATE").contains(QStringLiteral("Iconic")));

    // Back from the icon as a task bar does it: the window manager is asked to
    // activate it. The server then repeats the Ctrl+F9 still down to the window
    // with the focus back: the repeat must not iconify it again.
    // A loaded machine can keep the window manager from answering the first
    // request in time: ask again while the state has not come, for 5 s.
    bool normal = false;
    for (int i = 0; i < 10 && !normal; ++i) {
        x.activate();
        normal = x.prop("WM_STATE").contains(QStringLiteral("Normal"));
        if (!normal) QThread::msleep(200);
    }
    EXPECT_TRUE(normal) << x.prop("WM_STATE").toStdString();
    const QRect restored = x.frame();
    EXPECT_NEAR(restored.x(), start.x(), 1);
    EXPECT_NEAR(restored.y(), start.y(), 1);
    EXPECT_NEAR(restored.width(), start.width(), 1);
    EXPECT_NEAR(restored.height(), start.height(), 1);
}

// The search window stands centred at the bottom of the main window in each
// layout and goes with the main window's icon.
TEST(XvfbLayout, SearchWindowFollowsTheLayout) {
    LayoutSession x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << "no X session for the window layout: " << why.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(x.startApp(home.path()));
    // 1024 pixels = 15360 twips: a label is 0.0158 of the screen high.
    const double lbl = 0.0158 * 1024;
    auto expectAtBottom = [&](const QString& id, const char* where) {
        SCOPED_TRACE(where);
        const QRect m = x.frame(), s = x.frame(id);
        ASSERT_FALSE(s.isEmpty());
        EXPECT_NEAR(s.x(), m.x() + (m.width() - s.width()) / 2.0, 2);
        EXPECT_NEAR(s.y() + s.height(), m.y() + m.height() - 1.5 * lbl, 2);
    };
    x.key("ctrl+f");
    const QString search = x.visibleWindow(QStringLiteral("検索"));
    ASSERT_FALSE(search.isEmpty());
    expectAtBottom(search, "layout 0");
    // Through a maximised layout (its placement is checked offscreen: under
    // load openbox may still be maximising when the layout measures).
    x.key("ctrl+F7");
    x.key("ctrl+F4");
    expectAtBottom(search, "layout 5");
    x.key("ctrl+F9");
    EXPECT_TRUE(x.visibleWindow(QStringLiteral("検索")).isEmpty());
}
