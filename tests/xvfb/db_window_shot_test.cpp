// The database window as a real window under Xvfb and openbox: started with
// a CSV file on the command line, it shows the table in the grid. The
// screenshot is kept as screenshots/FDtBs.png in the build folder.
#include "base/cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(DbWindowShot, TableInTheGridUnderXvfb) {
    for (const char* tool : {"Xvfb", "openbox", "xwininfo", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is missing (packages xvfb openbox x11-utils imagemagick)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("品目.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(morva::cp932::encode(QStringLiteral("番号,名前,数量\r\n1,りんご,12.5\r\n2,みかん,15\r\n3,O'Brien,25\r\n")).bytes);
    f.close();

    // Xvfb picks a free display itself and prints its number.
    QProcess xvfb, wm, app;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                        QStringLiteral("0"), QStringLiteral("1280x1024x24")});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray number;
    for (int i = 0; i < 100 && !number.contains('\n'); ++i) {
        xvfb.waitForReadyRead(100);
        number += xvfb.readAllStandardOutput();
    }
    ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb did not start";
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    wm.setProcessEnvironment(env);
    wm.start(QStringLiteral("openbox"), {});
    // The window is activated, and so opens the database window, only once
    // the window manager runs.
    auto windows = [&] {
        QProcess info;
        info.setProcessEnvironment(env);
        info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        info.waitForFinished();
        return QString::fromUtf8(info.readAll());
    };
    for (int i = 0; i < 50 && !windows().contains(QStringLiteral("\"Openbox\"")); ++i) QThread::msleep(100);
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(MORVA_BIN), {csv});
    ASSERT_TRUE(app.waitForStarted());

    // Wait for the window "データベース".
    QString id, tree;
    for (int i = 0; i < 50 && id.isEmpty(); ++i) {
        QThread::msleep(200);
        tree = windows();
        for (const QString& line : tree.split(QChar('\n')))
            if (line.contains(QStringLiteral("\"データベース\""))) id = line.trimmed().section(QChar(' '), 0, 0);
    }
    QThread::msleep(800);
    const QString out = QFileInfo(QStringLiteral(MORVA_BIN)).absolutePath() + QStringLiteral("/../screenshots/FDtBs.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    bool shot = false;
    if (!id.isEmpty()) {
        QProcess imp;
        imp.setProcessEnvironment(env);
        imp.start(QStringLiteral("import"), {QStringLiteral("-window"), id, out});
        shot = imp.waitForFinished(20000) && imp.exitCode() == 0;
    }
    // Terminated, not killed: Xvfb removes its lock file on the way out.
    for (QProcess* p : {&app, &wm, &xvfb}) {
        p->terminate();
        if (!p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished();
        }
    }
    ASSERT_FALSE(id.isEmpty()) << "no database window appeared: " << app.readAll().toStdString() << tree.toStdString();
    ASSERT_TRUE(shot);
    const QImage img(out);
    ASSERT_FALSE(img.isNull());
    EXPECT_GE(img.width(), 600);
    // Not one flat colour: the grid has its lines and texts.
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7) colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 3);
}

} // namespace
