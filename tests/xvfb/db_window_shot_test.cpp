// The database window as a real window under Xvfb and openbox: started with
// a CSV file on the command line, it shows the table in the grid. The
// screenshot is kept as screenshots/FDtBs.png in the build folder.
#include "base/cp932.h"
#include "xvfb/x_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

TEST(DbWindowShot, TableInTheGridUnderXvfb) {
    const QString tool = xvfb::XSession::missing({"Xvfb", "openbox", "xwininfo", "import"});
    if (!tool.isEmpty())
        GTEST_SKIP() << tool.toStdString() << " is missing (packages xvfb openbox x11-utils imagemagick)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("品目.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(morva::cp932::encode(QStringLiteral("番号,名前,数量\r\n1,りんご,12.5\r\n2,みかん,15\r\n3,O'Brien,25\r\n")).bytes);
    f.close();

    xvfb::XSession x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    // The window is activated, and so opens the database window, only once
    // the window manager runs: start() waits for that.
    ASSERT_TRUE(x.launchApp(dir.path(), {csv}));

    // Wait for the window "データベース".
    QString id, tree;
    for (int i = 0; i < 50 && id.isEmpty(); ++i) {
        QThread::msleep(200);
        x.run("xwininfo", {QStringLiteral("-root"), QStringLiteral("-tree")}, &tree);
        for (const QString& line : tree.split(QChar('\n')))
            if (line.contains(QStringLiteral("\"データベース\""))) id = line.trimmed().section(QChar(' '), 0, 0);
    }
    QThread::msleep(800);
    const QString out = QFileInfo(QStringLiteral(MORVA_BIN)).absolutePath() + QStringLiteral("/../screenshots/FDtBs.png");
    QDir().mkpath(QFileInfo(out).absolutePath());
    const bool shot = !id.isEmpty() && x.run("import", {QStringLiteral("-window"), id, out}, nullptr, 20000);
    x.stop();
    ASSERT_FALSE(id.isEmpty()) << "no database window appeared: " << x.appOutput().toStdString() << tree.toStdString();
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
