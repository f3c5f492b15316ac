#pragma once
// An X server of a test's own (Xvfb) with a window manager (openbox), and the
// workbench on it with a home of its own. Ready only once the window manager
// manages windows: a window mapped before that may stay unmanaged.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <xcb/xcb.h>

namespace xvfb {

class XSession {
public:
    explicit XSession(int width = 1280, int height = 1024) : width_(width), height_(height) {}
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;
    ~XSession() { stop(); }

    static QString find(const char* tool) { return QStandardPaths::findExecutable(QString::fromLatin1(tool)); }
    // The first of the tools that is not installed, empty when all are.
    static QString missing(std::initializer_list<const char*> tools) {
        for (const char* t : tools)
            if (find(t).isEmpty()) return QString::fromLatin1(t);
        return {};
    }

    // Xvfb and openbox, besides the tools the test uses; false with the
    // reason when the session cannot be had.
    bool start(QString* why, std::initializer_list<const char*> tools = {}) {
        for (const QString& t : {missing({"Xvfb", "openbox"}), missing(tools)})
            if (!t.isEmpty()) return *why = QStringLiteral("%1 is missing (make deps)").arg(t), false;
        // Xvfb picks a free display itself and prints its number. Its log and
        // the window manager's go nowhere: an unread pipe that fills stops them.
        xvfb_.setStandardErrorFile(QProcess::nullDevice());
        xvfb_.start(find("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width_).arg(height_),
                                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000)) return *why = QStringLiteral("Xvfb did not start"), false;
        QByteArray number;
        for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
            xvfb_.waitForReadyRead(100);
            number += xvfb_.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty()) return *why = QStringLiteral("Xvfb gave no display"), false;
        const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert(QStringLiteral("DISPLAY"), display);
        c_ = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(c_)) return *why = QStringLiteral("no connection to Xvfb"), false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;

        wm_.setProcessEnvironment(env_);
        wm_.setStandardOutputFile(QProcess::nullDevice());
        wm_.setStandardErrorFile(QProcess::nullDevice());
        wm_.start(find("openbox"), {});
        if (!wm_.waitForStarted(5000)) return *why = QStringLiteral("openbox did not start"), false;
        // It manages windows once a window of ours is in its list. A window
        // mapped while it starts can stay unmanaged (even one mapped after it
        // has announced itself): the probe is mapped again each second.
        const xcb_window_t probe = xcb_generate_id(c_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        xcb_map_window(c_, probe);
        xcb_flush(c_);
        auto listed = [&] {
            const std::vector<uint32_t> l = values(root_, "_NET_CLIENT_LIST");
            return std::find(l.begin(), l.end(), probe) != l.end();
        };
        bool up = false;
        for (int i = 0; i < 150 && !(up = listed()); ++i) {
            if (i % 10 == 9) {
                xcb_unmap_window(c_, probe);
                xcb_map_window(c_, probe);
                xcb_flush(c_);
            }
            QThread::msleep(100);
        }
        xcb_destroy_window(c_, probe);
        xcb_flush(c_);
        if (!up) return *why = QStringLiteral("openbox did not come up"), false;
        return eventually([&] { return !listed(); }) || (*why = QStringLiteral("openbox hangs"), false);
    }

    // Everything started here ends, the workbench first. Terminated, not
    // killed: Xvfb removes its lock file on the way out.
    void stop() {
        if (c_) xcb_disconnect(c_);
        c_ = nullptr;
        for (qint64 pid : detached_) ::kill(pid_t(pid), SIGTERM);
        detached_.clear();
        for (QProcess* p : {&app_, &wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) p->kill();
            p->waitForFinished(1000);
        }
    }

    // Runs a tool on this display to its end; false when it failed.
    bool run(const char* tool, const QStringList& args, QString* out = nullptr, int timeoutMs = 10000) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(find(tool), args);
        if (!p.waitForFinished(timeoutMs) || p.exitCode() != 0) return false;
        if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }
    // Starts a program on this display, with a home of its own when one is
    // given, and leaves it; its process id, 0 when it did not start.
    qint64 launch(const QString& program, const QStringList& args, const QString& home = {}) {
        QProcess p;
        p.setProgram(program);
        p.setArguments(args);
        p.setProcessEnvironment(home.isEmpty() ? env_ : appEnvironment(home));
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!p.startDetached(&pid)) return 0;
        detached_.push_back(pid);
        return pid;
    }

    // The workbench with a home of its own; its output is kept for
    // appOutput().
    bool launchApp(const QString& home, const QStringList& args = {}) {
        app_.setProcessEnvironment(appEnvironment(home));
        app_.setProcessChannelMode(QProcess::MergedChannels);
        app_.setStandardOutputFile(log_.filePath(QStringLiteral("app.log")));
        app_.start(QStringLiteral(MORVA_BIN), args);
        return app_.waitForStarted(5000);
    }
    // The same, until its main window shows.
    bool startApp(const QString& home, const QStringList& args = {}) {
        if (!launchApp(home, args)) return false;
        window_ = visibleWindow(QStringLiteral("MORVA"), 100);
        return !window_.isEmpty();
    }
    QByteArray appOutput() const {
        QFile f(log_.filePath(QStringLiteral("app.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The workbench's main window.
    const QString& window() const { return window_; }

    // A visible window by its title, the last one when there are more;
    // empty when none came in the tries, 100 ms apart.
    QString visibleWindow(const QString& title, int tries = 30) {
        for (int i = 0; i < tries; ++i) {
            QString out;
            if (run("xdotool", {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^%1$").arg(title)}, &out) &&
                !out.trimmed().isEmpty())
                return out.split(QChar('\n'), Qt::SkipEmptyParts).last();
            QThread::msleep(100);
        }
        return {};
    }

    xcb_connection_t* connection() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // A property of 32-bit values (windows, atoms, cardinals).
    std::vector<uint32_t> values(xcb_window_t w, const char* name) {
        std::vector<uint32_t> out;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    // Waits for the window manager to answer: a loaded machine can keep it
    // from answering for a few seconds.
    template <class F>
    bool eventually(F f) {
        for (int i = 0; i < 150; ++i) {
            if (f()) return true;
            QThread::msleep(100);
        }
        return f();
    }

private:
    QProcessEnvironment appEnvironment(const QString& home) const {
        // Qt wants its runtime folder for the owner alone.
        QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment e = env_;
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return e;
    }

    int width_, height_;
    QProcess xvfb_, wm_, app_;
    QProcessEnvironment env_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    std::vector<qint64> detached_;
    QTemporaryDir log_;
    QString window_;
};

} // namespace xvfb
