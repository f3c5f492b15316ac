// Qt's own dialogs as a user of the Japanese window sees them: their texts
// translated and the program's file filters shown once.
#include "app/fmain.h"
#include "app/qt_translation.h"

#include <QApplication>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace morva;

TEST(QtDialogs, QtsOwnTextsAreJapanese) {
    // make deps installs qt6-translations-l10n: a missing file is a fault here.
    QString why;
    QTranslator* t = installQtJapanese(*qApp, &why);
    ASSERT_NE(t, nullptr) << why.toStdString();
    // The buttons of message boxes and file dialogs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "キャンセル");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), QStringLiteral("File &name:"));
    QCoreApplication::removeTranslator(t);
    delete t;
}

TEST(QtDialogs, FileFiltersShowTheirPatternsOnce) {
    struct Case { const char* filter; const char* qt; };
    for (const Case& c : std::vector<Case>{
             {"All ( *.* )|*.*|", "All ( *.* )"},
             {"All( *.* )|*.*|TXT, INI, CSV|*.Txt;*.Ini;*.Csv|",
              "All( *.* );;TXT, INI, CSV (*.Txt *.txt *.TXT *.Ini *.ini *.INI *.Csv *.csv *.CSV)"},
             {"BMP, JPG, GIF|*.Bmp;*.Jpg;*.Gif|All( *.* )|*.*|",
              "BMP, JPG, GIF (*.Bmp *.bmp *.BMP *.Jpg *.jpg *.JPG *.Gif *.gif *.GIF);;All( *.* )"},
             // A caption whose bracket names other patterns gets the real ones.
             {"Text ( *.txt )|*.Txt|", "Text (*.Txt *.txt *.TXT)"}}) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(FMain::qtFilter(QString::fromUtf8(c.filter)).toStdString(), c.qt);
    }
}
