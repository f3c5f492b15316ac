// The Help menu of the real window: F1 starts the HlpBP browser at the entry
// of the word at the caret, Shift+F1 at the contents.
#include "app/fmain.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>
#include <gtest/gtest.h>

using namespace morva;

namespace {
// The browser is a shell that writes the address it was given.
std::string browse(FMain& w, const QString& text, int caret, const char* action) {
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("url"));
    w.state().set.HlpBP = QStringLiteral("sh -c 'printf %s $0 > ") + out + QChar('\'');
    w.TFX()->setPlainText(text);
    QTextCursor c = w.TFX()->textCursor();
    c.setPosition(caret);
    w.TFX()->setTextCursor(c);
    w.findChild<QAction*>(QString::fromLatin1(action))->trigger();
    QFile f(out);
    for (int i = 0; i < 100 && !(f.exists() && f.size() > 0); ++i) QTest::qWait(50);
    if (!f.open(QIODevice::ReadOnly)) return "<no browser>";
    const QString url = QString::fromUtf8(f.readAll());
    return QUrl(url).fileName().toStdString() + (QUrl(url).hasFragment() ? "#" + QUrl(url).fragment().toStdString() : "");
}
} // namespace

TEST(HelpMenu, F1OpensTheEntryOfTheWordAtTheCaret) {
    FMain w;
    EXPECT_EQ(browse(w, QStringLiteral("G1"), 0, "HlpKeyWrd"), "ref.html#k-G");
    EXPECT_EQ(browse(w, QStringLiteral("5>A"), 1, "HlpKeyWrd"), "ref.html#k-_003E");
    EXPECT_EQ(browse(w, QString(), 0, "HlpKeyWrd"), "index.html");
    EXPECT_EQ(browse(w, QStringLiteral("G1"), 0, "HlpCntnts"), "index.html");
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("HlpKeyWrd"))->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(w.findChild<QAction*>(QStringLiteral("HlpCntnts"))->shortcut(),
              QKeySequence(Qt::SHIFT | Qt::Key_F1));
    for (const char* name : {"HlpRfrnc", "HlpVrsn", "HlpFlInf"})
        EXPECT_NE(w.findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
}
