// The picture box's redraw option on a real X server with a window manager:
// a program draws green axes, the window goes to its icon and comes back,
// and a screenshot shows whether the axes came back with it.
#include "xvfb/x_session.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The session with the window's state and the colours on the screen.
class Desktop : public xvfb::XSession {
public:
    bool start(QString* why) { return xvfb::XSession::start(why, {"xdotool", "xprop", "import"}); }
    // The workbench with a home of its own, starting `program` at once.
    bool startApp(const QString& home, const QString& program) {
        if (!xvfb::XSession::startApp(home, {program + QChar('*')})) return false;
        QThread::msleep(1000);
        return true;
    }
    bool state(const char* word) {
        QString out;
        run("xprop", {QStringLiteral("-id"), window(), QStringLiteral("WM_STATE")}, &out);
        return out.contains(QLatin1String(word));
    }
    // To the icon and back, as a task bar does it; false when the window
    // manager did not answer within some seconds.
    bool iconifyAndRestore() {
        run("xdotool", {QStringLiteral("windowminimize"), QStringLiteral("--sync"), window()});
        for (int i = 0; i < 30 && !state("Iconic"); ++i) QThread::msleep(100);
        if (!state("Iconic")) return false;
        for (int i = 0; i < 10 && !state("Normal"); ++i) {
            run("xdotool", {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window()});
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
