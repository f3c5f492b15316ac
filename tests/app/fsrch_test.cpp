// The search window FSrch and the main window's search keys, on the real
// widgets: the keys reach the search, not the main window's menus.
#include "app/fmain.h"
#include "app/fsrch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Window {
    FMain w;
    Window() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    void text(const QString& t, int caret = 0) {
        w.TFX()->setFocus();
        w.TFX()->setPlainText(t);
        QTextCursor c = w.TFX()->textCursor();
        c.setPosition(caret);
        w.TFX()->setTextCursor(c);
    }
    FSrch& f() { return *w.fsrch(); }
    QLineEdit* findEdit() { return f().CmbFnd()->lineEdit(); }
    void key(QWidget* to, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(to, Qt::Key(k), m);
        QApplication::processEvents();
    }
    void mainKey(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        w.activateWindow();
        w.TFX()->setFocus();
        key(w.TFX(), k, m);
    }
    void typeFind(const QString& t) {
        findEdit()->selectAll();
        QTest::keyClicks(findEdit(), t);
    }
    std::string lbl(LabelId id) { return w.label(id)->text().toStdString(); }
    std::string msg() { return f().message()->text().toStdString(); }
};

// Any modal dialog that a stray menu key opened is closed and counted.
struct ModalWatch {
    int seen = 0;
    QTimer t;
    ModalWatch() {
        t.setInterval(50);
        QObject::connect(&t, &QTimer::timeout, [this] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                ++seen;
                m->close();
            }
        });
        t.start();
    }
};

} // namespace

TEST(FSrchWindow, CtrlFOpensWithTheWordAndEnterFinds) {
    Window win;
    win.text(QStringLiteral("N1 it's\nit's"), 3);
    win.mainKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(win.f().isVisible());
    EXPECT_EQ(win.f().windowTitle().toStdString(), "検索");
    EXPECT_EQ(win.f().CmbFnd()->currentText().toStdString(), "it");   // cut before the quote
    EXPECT_EQ(win.lbl(Lbl2), "F3 ⇒ 検索 ( 計算ウィンドウ )");
    win.typeFind(QStringLiteral("it's"));
    win.key(win.findEdit(), Qt::Key_Return);
    EXPECT_EQ(win.msg(), "4    1 個検索");
    EXPECT_EQ(win.w.caret(), 3);
    ASSERT_EQ(win.w.TFX()->extraSelections().size(), 1);   // the hit is marked
    EXPECT_EQ(win.w.TFX()->extraSelections()[0].cursor.selectedText().toStdString(), "it's");
    EXPECT_EQ(win.f().CmbFnd()->itemText(0).toStdString(), "it's");
    // F3 in the main window: the next hit, then the totals and the first again.
    win.mainKey(Qt::Key_F3);
    EXPECT_EQ(win.lbl(Lbl2), "10    2 個検索");
    win.mainKey(Qt::Key_F3);
    EXPECT_EQ(win.lbl(Lbl3), "10    合計 2 個検索   [4] it's");
    EXPECT_EQ(win.lbl(Lbl2), "4    1 個検索");
    EXPECT_FALSE(win.f().isVisible());
}

TEST(FSrchWindow, ItsKeysAreNotTheMainWindowsMenus) {
    Window win;
    ModalWatch modal;
    win.text(QStringLiteral("aaaa"));
    win.mainKey(Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(win.f().isVisible());
    EXPECT_EQ(win.f().windowTitle().toStdString(), "置換え");
    EXPECT_TRUE(win.f().CmbRplc()->isVisible());
    win.typeFind(QStringLiteral("aa"));
    win.key(win.findEdit(), Qt::Key_F5);        // the main window's F5 opens a file
    EXPECT_EQ(win.msg(), "aa　　2 個");
    win.f().CmbRplc()->lineEdit()->setText(QStringLiteral("b"));
    win.key(win.findEdit(), Qt::Key_X, Qt::AltModifier);   // the main window's Alt+X exchanges texts
    EXPECT_EQ(win.f().CmbFnd()->currentText().toStdString(), "b");
    EXPECT_EQ(win.f().CmbRplc()->currentText().toStdString(), "aa");
    win.key(win.findEdit(), Qt::Key_X, Qt::AltModifier);
    win.key(win.findEdit(), Qt::Key_A, Qt::ShiftModifier | Qt::AltModifier);
    EXPECT_EQ(win.w.TFX()->toPlainText().toStdString(), "bb");
    EXPECT_EQ(win.msg(), "全領域 ( 1～4 ) 置換え　　aa　　2 個");
    // Alt after Shift may come as Meta on X11.
    win.key(win.findEdit(), Qt::Key_K, Qt::MetaModifier);
    EXPECT_EQ(win.msg(), "改行(CR+LF)");
    EXPECT_EQ(modal.seen, 0);
    EXPECT_EQ(win.w.TFX()->toPlainText().toStdString(), "bb");
}

TEST(FSrchWindow, EscCancelsAndTheRowComesBackOnAClick) {
    Window win;
    win.text(QStringLiteral("abc"));
    win.mainKey(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(win.lbl(Lbl7), "全領域");
    win.key(win.findEdit(), Qt::Key_F3, Qt::ControlModifier);
    EXPECT_EQ(win.lbl(Lbl7), "前領域");
    EXPECT_TRUE(win.f().findChild<QWidget*>(QStringLiteral("ChkFront"))->property("checked").toBool());
    win.key(win.findEdit(), Qt::Key_Escape);
    EXPECT_FALSE(win.f().isVisible());
    EXPECT_EQ(win.lbl(Lbl7), "");
    QTest::mouseClick(win.w.label(Lbl8), Qt::LeftButton);
    EXPECT_EQ(win.lbl(Lbl7), "前領域");   // the first click only shows the row
    EXPECT_EQ(win.lbl(Lbl8), "別字");
    QTest::mouseClick(win.w.label(Lbl8), Qt::LeftButton);
    EXPECT_EQ(win.lbl(Lbl8), "同字");
}

TEST(FSrchWindow, CodeSearchByTheLabelsRightClick) {
    Window win;
    win.text(QStringLiteral("xyAB"));
    win.mainKey(Qt::Key_F, Qt::ControlModifier);
    QLabel* label = win.f().findChild<QLabel*>(QStringLiteral("LFnd"));
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_EQ(label->text().toStdString(), "コード検索");
    win.typeFind(QStringLiteral("00410042"));
    win.key(win.findEdit(), Qt::Key_Return);
    EXPECT_EQ(win.msg(), "3    1 個検索");
    EXPECT_EQ(win.lbl(Lbl4), "2[字]   00410042  (65 66)  AB");
    QTest::mouseClick(label, Qt::RightButton);
    EXPECT_EQ(label->text().toStdString(), "検索 (&1)");
}

// F1 and Shift+F1 in the search window open the manual's contents, not the
// entry of the word at the main window's caret.
TEST(FSrchWindow, F1OpensTheContents) {
    for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        SCOPED_TRACE(int(m));
        Window win;
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("url"));
        // The browser is a shell that writes the address it was given.
        win.w.state().set.HlpBP = QStringLiteral("sh -c 'printf %s $0 > ") + out + QChar('\'');
        win.text(QStringLiteral("G1"));
        win.mainKey(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(win.f().isVisible());
        win.key(win.findEdit(), Qt::Key_F1, m);
        QFile f(out);
        for (int i = 0; i < 100 && !(f.exists() && f.size() > 0); ++i) QTest::qWait(50);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "no browser started";
        EXPECT_EQ(QUrl(QString::fromUtf8(f.readAll())).fileName().toStdString(), "index.html");
    }
}
