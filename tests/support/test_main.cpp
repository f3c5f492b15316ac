#ifdef MORVA_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv) {
    // Before any Qt object: widgets and fonts without a display, and the
    // user's settings, data and cache folders somewhere of the tests' own.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(var));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(var, QFile::encodeName(dir).constData(), 1);
    }
#ifdef MORVA_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    // The core's tests link no widgets: one slipping into the core fails to link.
    QGuiApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
