// The window mode of started programs on a real X server with a window
// manager: xlogo under Xvfb and openbox, the state read back from the
// window manager's properties.
#include "app/x11_window_mode.h"
#include "xvfb/x_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cstdlib>
#include <cstring>

using morva::WindowMode;
using morva::X11WindowMode;

namespace {

// The session with the window manager's view of the windows.
class XServer : public xvfb::XSession {
public:
    XServer() : XSession(1024, 768) {}
    bool start(QString* why) { return xvfb::XSession::start(why, {"xlogo"}); }
    std::vector<uint32_t> windows(xcb_window_t w, const char* name) { return values(w, name); }
    // The managed window whose WM_CLASS instance is `instance`.
    xcb_window_t client(const char* instance) {
        xcb_connection_t* c = connection();
        for (uint32_t w : windows(root(), "_NET_CLIENT_LIST")) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
            const bool is = r && r->format == 8 && xcb_get_property_value_length(r) > 0 &&
                            std::strcmp(static_cast<const char*>(xcb_get_property_value(r)), instance) == 0;
            std::free(r);
            if (is) return w;
        }
        return XCB_WINDOW_NONE;
    }
    bool hasState(xcb_window_t w, const char* state) {
        const std::vector<uint32_t> s = values(w, "_NET_WM_STATE");
        return std::find(s.begin(), s.end(), atom(state)) != s.end();
    }
    // ICCCM WM_STATE: 1 normal, 3 iconic.
    uint32_t wmState(xcb_window_t w) {
        const std::vector<uint32_t> s = values(w, "WM_STATE");
        return s.empty() ? 0 : s[0];
    }
    uint32_t active() {
        const std::vector<uint32_t> a = values(root(), "_NET_ACTIVE_WINDOW");
        return a.empty() ? 0 : a[0];
    }
};

// Watches for the window of what `start` starts: the window asked, none
// when the watch gave up, nullopt when it never ended.
template <class Start>
std::optional<xcb_window_t> watchStart(XServer& x, WindowMode mode, Start start, int timeoutMs = 15000) {
    auto* w = new X11WindowMode(x.connection(), x.root(), mode);
    QSignalSpy done(w, &X11WindowMode::done);
    const qint64 pid = start();
    EXPECT_GT(pid, 0);
    w->watch(pid, timeoutMs);
    if (!done.wait(timeoutMs + 5000)) return std::nullopt;
    return done.at(0).at(0).value<quint32>();
}

} // namespace

TEST(XvfbWindowMode, StartedProgramGetsTheModeFromTheWindowManager) {
    XServer x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << "no X session for the window mode: " << why.toStdString();
    const QString xlogo = QStandardPaths::findExecutable(QStringLiteral("xlogo"));

    // Maximised, while another program's window has come since the watch
    // began: only the started program's window is asked.
    xcb_window_t other = XCB_WINDOW_NONE;
    const std::optional<xcb_window_t> maxW = watchStart(x, WindowMode::Maximized, [&] {
        x.launch(xlogo, {QStringLiteral("-geometry"), QStringLiteral("120x90+10+10")});
        EXPECT_TRUE(x.eventually([&] { return x.windows(x.root(), "_NET_CLIENT_LIST").size() == 1; }));
        other = x.windows(x.root(), "_NET_CLIENT_LIST").at(0);
        return x.launch(xlogo, {QStringLiteral("-geometry"), QStringLiteral("100x80+300+300")});
    });
    ASSERT_TRUE(maxW && *maxW != XCB_WINDOW_NONE);
    const xcb_window_t max = *maxW;
    EXPECT_NE(max, other);
    EXPECT_TRUE(x.eventually([&] {
        return x.hasState(max, "_NET_WM_STATE_MAXIMIZED_VERT") && x.hasState(max, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
    EXPECT_TRUE(x.eventually([&] { return x.active() == max; })) << x.active();
    EXPECT_FALSE(x.hasState(other, "_NET_WM_STATE_MAXIMIZED_VERT"));

    // Minimised: iconic and hidden.
    const std::optional<xcb_window_t> minW = watchStart(x, WindowMode::Minimized, [&] { return x.launch(xlogo, {}); });
    ASSERT_TRUE(minW && *minW != XCB_WINDOW_NONE);
    const xcb_window_t min = *minW;
    EXPECT_TRUE(x.eventually([&] { return x.wmState(min) == 3 && x.hasState(min, "_NET_WM_STATE_HIDDEN"); }))
        << x.wmState(min);
    EXPECT_FALSE(x.hasState(min, "_NET_WM_STATE_MAXIMIZED_VERT"));

    // Normal: shown as the program asks, with the focus.
    const std::optional<xcb_window_t> normalW = watchStart(x, WindowMode::Normal, [&] { return x.launch(xlogo, {}); });
    ASSERT_TRUE(normalW && *normalW != XCB_WINDOW_NONE);
    const xcb_window_t normal = *normalW;
    EXPECT_TRUE(x.eventually([&] { return x.active() == normal; }));
    EXPECT_EQ(x.wmState(normal), 1u);
    EXPECT_FALSE(x.hasState(normal, "_NET_WM_STATE_MAXIMIZED_VERT"));

    // A program whose window belongs to a child of the started process (a
    // wrapper script) is found too.
    const std::optional<xcb_window_t> childW = watchStart(x, WindowMode::Maximized, [&] {
        return x.launch(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), xlogo + QStringLiteral("; true")});
    });
    ASSERT_TRUE(childW && *childW != XCB_WINDOW_NONE);
    const xcb_window_t child = *childW;
    EXPECT_TRUE(x.eventually([&] { return x.hasState(child, "_NET_WM_STATE_MAXIMIZED_HORZ"); }));

    // No window at all: the watch gives up quietly at its time.
    EXPECT_EQ(watchStart(x, WindowMode::Maximized, [&] { return x.launch(QStringLiteral("/bin/true"), {}); }, 500),
              std::optional<xcb_window_t>(XCB_WINDOW_NONE));
}

// From the program text to the window manager: the workbench started with a
// program that runs at once, whose "%A" lines ask for a maximised and a
// minimised xlogo.
TEST(XvfbWindowMode, ControlCommandStartsProgramsMaximisedAndMinimised) {
    XServer x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << "no X session for the window mode: " << why.toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString prog = home.filePath(QStringLiteral("start.txt"));
    QFile f(prog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("5 #ExctF;xlogo -name big 2#\r\n6 #ExctF;xlogo -name small 1#\r\n%A5 %A6 E\r\n");
    f.close();
    ASSERT_GT(x.launch(QStringLiteral(MORVA_BIN), {prog + QStringLiteral(" *0#")}, home.path()), 0);

    xcb_window_t big = XCB_WINDOW_NONE, small = XCB_WINDOW_NONE;
    ASSERT_TRUE(x.eventually([&] { return (big = x.client("big")) && (small = x.client("small")); }))
        << "the programs' windows did not come";
    EXPECT_TRUE(x.eventually([&] {
        return x.hasState(big, "_NET_WM_STATE_MAXIMIZED_VERT") && x.hasState(big, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
    EXPECT_TRUE(x.eventually([&] { return x.wmState(small) == 3; })) << x.wmState(small);
    EXPECT_FALSE(x.hasState(small, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_EQ(x.wmState(big), 1u);
}

// A dialog or a splash that comes first is not the program's window.
TEST(XvfbWindowMode, DialogsAndSplashesAreLeftAlone) {
    XServer x;
    QString why;
    if (!x.start(&why)) GTEST_SKIP() << "no X session for the window mode: " << why.toStdString();
    xcb_connection_t* c = x.connection();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto window = [&](auto&& before) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x.root(), 0, 0, 50, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        before(w);
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    };
    // Windows of this process, so the watch is given its own process id;
    // the one the dialog stands for comes before the watch begins.
    const xcb_window_t owner = window([](xcb_window_t) {});
    ASSERT_TRUE(x.eventually([&] { return x.windows(x.root(), "_NET_CLIENT_LIST").size() == 1; }));
    xcb_window_t dialog = XCB_WINDOW_NONE, splash = XCB_WINDOW_NONE, main = XCB_WINDOW_NONE;
    const std::optional<xcb_window_t> asked = watchStart(x, WindowMode::Maximized, [&] {
        dialog = window([&](xcb_window_t w) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                                &owner);
        });
        splash = window([&](xcb_window_t w) {
            const xcb_atom_t type = x.atom("_NET_WM_WINDOW_TYPE_SPLASH");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                &type);
        });
        EXPECT_TRUE(x.eventually([&] { return x.windows(x.root(), "_NET_CLIENT_LIST").size() == 3; }));
        main = window([](xcb_window_t) {});
        return qint64(QCoreApplication::applicationPid());
    });
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(*asked, main);
    EXPECT_TRUE(x.eventually([&] { return x.hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT"); }));
    EXPECT_FALSE(x.hasState(dialog, "_NET_WM_STATE_MAXIMIZED_VERT"));
    EXPECT_FALSE(x.hasState(splash, "_NET_WM_STATE_MAXIMIZED_VERT"));
}
