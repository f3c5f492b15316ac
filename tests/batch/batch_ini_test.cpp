// Batch mode and the settings file: --ini, the user's file, the shipped one,
// and nothing written into the user's folders.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "batch/batch_support.h"

namespace {

// Finds out which settings file a batch run obeys by looking at the colour it paints. Home points
// the three XDG folders into a temporary directory, file() puts settings and programs there, and
// run() starts the program in that environment. background() saves the picture box as a PNG and
// returns its corner pixel, which the first test compares with the colour each settings file asks
// for.
struct Home {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Home() {
        // The folders are only named here, not created, so a test can tell whether a run made one.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            env.insert(QLatin1String(v), dir.filePath(QLatin1String(v)));
    }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString p = dir.filePath(name);
        // A name may contain folders, as XDG_CONFIG_HOME/morva/KEP.INI does, and opening a file
        // for writing does not create them.
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return p;
    }
    using Result = morva::test::Result;
    Result run(QStringList args) const {
        args.prepend(QStringLiteral("--batch"));
        return morva::test::runMorva(args, {}, env);
    }
    // The picture box background after a run, from --png.
    QColor background(const QStringList& extra) const {
        const QString png = dir.filePath(QStringLiteral("out.png"));
        // Without this, a run that wrote no picture would be judged by the one before it.
        QFile::remove(png);
        const Result r = run(extra + QStringList{QStringLiteral("--png"), png, file(QStringLiteral("p.txt"), "5")});
        EXPECT_EQ(r.exit, 0) << r.err;
        QImage img(png);
        // The bottom right corner is far from the printed 5. A picture that cannot be read gives
        // an invalid colour, which equals none of the expected ones.
        return img.isNull() ? QColor() : QColor(img.pixel(img.width() - 1, img.height() - 1));
    }
};

} // namespace

TEST(BatchSettings, IniOptionUserFileAndShippedDefault) {
    Home h;
    // No file of the user's: the shipped default, and no folder is made.
    EXPECT_EQ(h.background({}), QColor(0x8F, 0x8F, 0x8F));
    EXPECT_FALSE(QFileInfo::exists(h.dir.filePath(QStringLiteral("XDG_CONFIG_HOME/morva"))));
    EXPECT_FALSE(QFileInfo::exists(h.dir.filePath(QStringLiteral("XDG_CACHE_HOME/morva"))));
    EXPECT_FALSE(QFileInfo::exists(h.dir.filePath(QStringLiteral("XDG_DATA_HOME/morva"))));

    // The user's KEP.INI is read, never written. PBClr is blue-green-red.
    const QByteArray user("[Window]\r\nPBClr=0000FF\r\n");
    const QString userIni = h.file(QStringLiteral("XDG_CONFIG_HOME/morva/KEP.INI"), user);
    EXPECT_EQ(h.background({}), QColor(0xFF, 0, 0));
    QFile f(userIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), user);

    // --ini wins.
    const QString other = h.file(QStringLiteral("other.ini"), "PBClr=00FF00\r\n");
    // The user's red KEP.INI is still in place, so green can only come from the --ini file.
    EXPECT_EQ(h.background({QStringLiteral("--ini"), other}), QColor(0, 0xFF, 0));
}

TEST(BatchSettings, ASettingsReportGoesToStandardErrorWithStatus2) {
    Home h;
    const QString prog = h.file(QStringLiteral("p.txt"), "5");
    struct Case { QByteArray ini; std::string report; };
    // The offset in the last report counts from the start of the file: "[Main]" with its CR LF is
    // 8 bytes and "SndKy=" 6, so the bad pair begins at byte 14.
    for (const Case& c : std::vector<Case>{{"Foo=1\r\n", " KEP.INI  Foo"},
                                           {"TFClr=GG\r\n", " カラーの設定文字が &, H, 0～9, A～F 以外　[GG] "},
                                           {"[Main]\r\nSndKy=\x85\x40\r\n",
                                            " KEP.INI が CP932 (Shift_JIS) のテキストでない  (byte offset 14)"}}) {
        SCOPED_TRACE(c.report);
        const Home::Result r = h.run({QStringLiteral("--ini"), h.file(QStringLiteral("bad.ini"), c.ini), prog});
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        // rfind with position 0 matches only at the start, so the report must come first and fill
        // its line.
        EXPECT_EQ(r.err.rfind(c.report + "\n", 0), 0u) << r.err;
    }
    const Home::Result missing = h.run({QStringLiteral("--ini"), h.dir.filePath(QStringLiteral("none.ini")), prog});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_EQ(missing.err.rfind(" パスが正しくない\n", 0), 0u) << missing.err;
    // Here --ini is the last argument and has no file name after it.
    const Home::Result noName = h.run({prog, QStringLiteral("--ini")});
    EXPECT_EQ(noName.exit, 2);
}
