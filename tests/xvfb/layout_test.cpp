// The layouts on a real X server with a window manager: the workbench runs
// under Xvfb (1280 x 1024) and openbox, keys come from xdotool, geometry from
// xwininfo and xprop, the proportions from a screenshot.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

struct Tool {
    static QString find(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }
};

class XSession {
public:
    bool start(QString* why) {
        for (const char* t : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"})
            if (Tool::find(t).isEmpty()) {
                *why = QStringLiteral("%1 is missing (make deps)").arg(QLatin1String(t));
                return false;
            }
        env_ = QProcessEnvironment::systemEnvironment();
        // A display number of our own.
        for (int n = 90 + int(QCoreApplication::applicationPid() % 100); n < 400; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            break;
        }
        xvfb_.start(Tool::find("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                         QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000)) return *why = QStringLiteral("Xvfb did not start"), false;
        env_.insert(QStringLiteral("DISPLAY"), display_);
        for (int i = 0; i < 50 && !run("xprop", {QStringLiteral("-root")}, nullptr); ++i) QThread::msleep(100);
        wm_.setProcessEnvironment(env_);
        wm_.start(Tool::find("openbox"), {});
        if (!wm_.waitForStarted(5000)) return *why = QStringLiteral("openbox did not start"), false;
        for (int i = 0; i < 50; ++i) {
            QString out;
            run("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out);
            if (out.contains(QStringLiteral("window id"))) return true;
            QThread::msleep(100);
        }
        return *why = QStringLiteral("openbox did not come up"), false;
    }
    ~XSession() {
        for (QProcess* p : {&app_, &wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
    }
    bool run(const char* tool, const QStringList& args, QString* out) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(Tool::find(tool), args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return false;
        if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }
    bool startApp(const QString& home) {
        QProcessEnvironment e = env_;
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app_.setProcessEnvironment(e);
        app_.start(QStringLiteral(MORVA_BIN), {});
        if (!app_.waitForStarted(5000)) return false;
        for (int i = 0; i < 100; ++i) {
            QString out;
            if (run("xdotool", {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^MORVA$")}, &out)) {
                const QStringList ids = out.split(QChar('\n'), Qt::SkipEmptyParts);
                if (!ids.isEmpty()) {
                    window_ = ids.last();
                    settle();
                    return true;
                }
            }
            QThread::msleep(100);
        }
        return false;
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
        run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_}, nullptr);
        run("xdotool", {QStringLiteral("key"), QStringLiteral("--window"), window_, QString::fromLatin1(chord)},
            nullptr);
        QThread::msleep(300);
        settle();
    }
    void activate() {
        run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_}, nullptr);
        QThread::msleep(300);
        settle();
    }
    QString prop(const char* name, const QString& id = {}) {
        QString out;
        run("xprop", {QStringLiteral("-id"), id.isEmpty() ? window_ : id, QString::fromLatin1(name)}, &out);
        return out;
    }
    // A visible window of the program by its title, empty when none.
    QString visibleWindow(const QString& title) {
        for (int i = 0; i < 30; ++i) {
            QString out;
            if (run("xdotool", {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^%1$").arg(title)}, &out) &&
                !out.trimmed().isEmpty())
                return out.split(QChar('\n'), Qt::SkipEmptyParts).last();
            QThread::msleep(100);
        }
        return {};
    }
    // The window with its frame, from the client geometry and the extents.
    QRect frame(const QString& id = {}) {
        QString info;
        if (!run("xwininfo", {QStringLiteral("-id"), id.isEmpty() ? window_ : id}, &info)) return {};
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

private:
    QProcessEnvironment env_;
    QString display_, window_;
    QProcess xvfb_, wm_, app_;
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
    XSession x;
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
    XSession x;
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
