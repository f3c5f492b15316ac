// The picture box's redraw option on a real X server with a window manager:
// a program draws green axes, the window goes to its icon and comes back,
// and a screenshot shows whether the axes came back with it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

class Desktop {
public:
    bool start(QString* why) {
        for (const char* t : {"Xvfb", "openbox", "xdotool", "xprop", "import"})
            if (tool(t).isEmpty()) return *why = QStringLiteral("%1 is missing (make deps)").arg(QLatin1String(t)), false;
        env_ = QProcessEnvironment::systemEnvironment();
        for (int n = 500 + int(QCoreApplication::applicationPid() % 100); n < 800; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            display_ = QStringLiteral(":%1").arg(n);
            break;
        }
        xvfb_.start(tool("Xvfb"), {display_, QStringLiteral("-screen"), QStringLiteral("0"),
                                   QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted(5000)) return *why = QStringLiteral("Xvfb did not start"), false;
        env_.insert(QStringLiteral("DISPLAY"), display_);
        for (int i = 0; i < 50 && !run("xprop", {QStringLiteral("-root")}); ++i) QThread::msleep(100);
        wm_.setProcessEnvironment(env_);
        wm_.start(tool("openbox"), {});
        if (!wm_.waitForStarted(5000)) return *why = QStringLiteral("openbox did not start"), false;
        for (int i = 0; i < 50; ++i) {
            QString out;
            run("xprop", {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, &out);
            if (out.contains(QStringLiteral("window id"))) return true;
            QThread::msleep(100);
        }
        return *why = QStringLiteral("openbox did not come up"), false;
    }
    ~Desktop() {
        for (QProcess* p : {&app_, &wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
    }
    bool run(const char* name, const QStringList& args, QString* out = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(tool(name), args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return false;
        if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
        return true;
    }
    // The workbench with a home of its own, starting `program` at once.
    bool startApp(const QString& home, const QString& program) {
        QProcessEnvironment e = env_;
        e.insert(QStringLiteral("HOME"), home);
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app_.setProcessEnvironment(e);
        app_.start(QStringLiteral(MORVA_BIN), {program + QChar('*')});
        if (!app_.waitForStarted(5000)) return false;
        for (int i = 0; i < 100; ++i) {
            QString out;
            if (run("xdotool", {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^MORVA$")}, &out) &&
                !out.trimmed().isEmpty()) {
                window_ = out.split(QChar('\n'), Qt::SkipEmptyParts).last();
                QThread::msleep(1000);
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
    bool state(const char* word) {
        QString out;
        run("xprop", {QStringLiteral("-id"), window_, QStringLiteral("WM_STATE")}, &out);
        return out.contains(QLatin1String(word));
    }
    // To the icon and back, as a task bar does it; false when the window
    // manager did not answer within some seconds.
    bool iconifyAndRestore() {
        run("xdotool", {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window_});
        for (int i = 0; i < 30 && !state("Iconic"); ++i) QThread::msleep(100);
        if (!state("Iconic")) return false;
        for (int i = 0; i < 10 && !state("Normal"); ++i) {
            run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
            QThread::msleep(300);
        }
        QThread::msleep(700);
        return state("Normal");
    }
    // Pixels of a colour on the screen.
    int count(const QString& file, QRgb c) {
        run("import", {QStringLiteral("-window"), QStringLiteral("root"), file});
        const QImage img = QImage(file).convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
        return n;
    }

private:
    QProcessEnvironment env_;
    QString display_, window_;
    QProcess xvfb_, wm_, app_;
};

} // namespace

TEST(XvfbRedraw, AxesComeBackFromTheIconOnlyWithTheOptionOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Desktop x;
        QString why;
        if (!x.start(&why)) GTEST_SKIP() << "no X session for the redraw option: " << why.toStdString();
        QTemporaryDir home;
        const QString program = home.filePath(QStringLiteral("axes.txt"));
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Palette colour 10 is pure green: nothing else on the screen has it.
        f.write(on ? "1 #PctrR 10 gLC gSL gE E\r\n" : "0 #PctrR 10 gLC gSL gE E\r\n");
        f.close();
        ASSERT_TRUE(x.startApp(home.path(), program));
        const QRgb green = qRgb(0, 255, 0);
        const int drawn = x.count(home.filePath(QStringLiteral("before.png")), green);
        ASSERT_GT(drawn, 100);
        ASSERT_TRUE(x.iconifyAndRestore()) << "the window manager did not restore the window";
        EXPECT_EQ(x.count(home.filePath(QStringLiteral("after.png")), green), on ? drawn : 0);
    }
}
