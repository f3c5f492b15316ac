// Qt's own dialogs as a user of the Japanese window sees them: their texts
// translated and the program's file filters shown once.
#include "app/fmain.h"
#include "app/qt_translation.h"

#include <QApplication>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>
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

TEST(QtDialogs, TheFontDialogOpensWithTheFocusInTheSizeField) {
    FMain win;
    TextLook cur;
    cur.family = QStringLiteral("IPAGothic");
    cur.size = 11;
    cur.color = 0x0000FF;
    QString focused;
    QTimer::singleShot(200, [&] {
        QWidget* d = QApplication::activeModalWidget();
        if (!d) return;
        if (auto* e = qobject_cast<QLineEdit*>(d->focusWidget())) focused = e->text();
        // Enter takes the font as it stands.
        if (auto* fd = qobject_cast<QFontDialog*>(d)) fd->accept();
    });
    const std::optional<TextLook> r = win.fontDialog(cur);
    EXPECT_EQ(focused.toStdString(), "11");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->size, 11);
    EXPECT_EQ(r->color, 0x0000FFu);   // the dialog has no colour: it stays
}
