// The print window FPrnt on the real main window: its boxes and labels, the
// slot labels, the check messages, and the preview in BxPctrCpy1.
#include "app/fmain.h"
#include "app/fprnt.h"
#include "base/color.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace morva;

namespace {

struct Window {
    FMain w;
    FPrnt* p = nullptr;
    Window() {
        w.show();
        (void)QTest::qWaitForWindowExposed(&w);
    }
    void open() {
        w.action("FlPrnt")->trigger();
        p = w.findChild<FPrnt*>(QStringLiteral("FPrnt"));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isVisible());
    }
    void set(const char* box, const QString& text) {
        auto* e = p->findChild<QLineEdit*>(QString::fromLatin1(box));
        ASSERT_NE(e, nullptr) << box;
        e->setText(text);
        emit e->editingFinished();
    }
    QString label(const char* name) {
        auto* l = p->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    void click(const char* name) {
        auto* b = p->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        b->click();
    }
    void a4TwentyTen() {
        for (const char* b : {"TUSp", "TDSp", "TLSp", "TRSp"}) set(b, QStringLiteral("20"));
        set("TFnSz", QStringLiteral("10"));
    }
};

QString text(int lines) {
    QString t;
    for (int i = 1; i <= lines; ++i) t += QStringLiteral("line %1\n").arg(i);
    return t;
}

} // namespace

TEST(PrintWindow, BoxesLabelsAndChecks) {
    Window win;
    win.w.TFX()->setPlainText(QString(100, QChar(u'あ')) + QChar('\n') + text(10));
    win.open();
    // Every box, label and button of the window is there.
    for (const char* name : {"TPagS", "TPagE", "TStPgNmbr", "TLNo", "TPctrY", "TUSp", "TDSp", "TLSp", "TRSp",
                             "TUDf", "TLDf", "TSDf", "TEDf", "TPprSz1", "TPprSz2"})
        EXPECT_NE(win.p->findChild<QLineEdit*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(win.p->findChildren<QPushButton*>().size(), 11);
    EXPECT_EQ(win.label("LDrvrSzNm"), QStringLiteral("Ａ４"));
    EXPECT_EQ(win.label("LPprSz1"), QStringLiteral("縦"));
    win.a4TwentyTen();
    EXPECT_NE(win.label("LMssgPr").indexOf(QStringLiteral("１行 = 80 文字(半角文字)")), -1)
        << win.label("LMssgPr").toStdString();
    // 100 full-width characters take 3 rows: 40, 40 and 20.
    EXPECT_NE(win.label("LblPgA").indexOf(QStringLiteral("( 13 )")), -1) << win.label("LblPgA").toStdString();

    win.set("TPagS", QStringLiteral("3"));
    win.set("TPagE", QStringLiteral("2"));
    EXPECT_EQ(win.label("LMssgPr"), QStringLiteral("最後ページ＜最前ページ"));
    win.set("TPagS", QStringLiteral("1"));
    win.set("TPagE", QStringLiteral("E"));

    win.p->findChild<QRadioButton*>(QStringLiteral("OPrDrc2"))->click();
    EXPECT_EQ(win.label("LPprSz1"), QStringLiteral("横"));
    EXPECT_EQ(win.label("LPprSz2"), QStringLiteral("縦"));

    auto* ul = win.p->findChild<QLabel*>(QStringLiteral("LUL"));
    EXPECT_EQ(ul->text(), QStringLiteral("ページ数"));
    for (const char* next : {"日付", "なし", "ファイル名", "ページ数"}) {
        QTest::mouseClick(ul, Qt::LeftButton);
        EXPECT_EQ(ul->text(), QString::fromUtf8(next));
    }
}

// The preview takes the picture box's place in layout 3 and shows the page
// with its header, its numbered rows and its footer; ending it brings the
// picture box and the layout back.
TEST(PrintWindow, PreviewInThePictureBoxPlace) {
    Window win;
    win.w.TFX()->setPlainText(text(130));
    win.open();
    win.a4TwentyTen();
    win.set("TLNo", QStringLiteral("5"));
    win.click("BPrvw");
    EXPECT_EQ(win.w.state().set.WndSt, 3);
    QWidget* preview = win.w.printPreview();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_FALSE(win.w.pictureBox()->isVisible());
    EXPECT_FALSE(win.p->findChild<QPushButton*>(QStringLiteral("BPrntSt"))->isEnabled());
    EXPECT_EQ(win.w.state().pr.PrntSt, 12);
    preview->resize(600, 800);
    const QImage shot = preview->grab().toImage();
    // The page is white with dark ink in its header, text and footer bands.
    int white = 0, dark = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const int g = qGray(shot.pixel(x, y));
            white += g > 250;
            dark += g < 160;
        }
    EXPECT_GT(white, 10000);
    EXPECT_GT(dark, 100);

    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(win.w.state().pr.previewSheet, 1);
    win.click("BPrvwEnd");
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(win.w.pictureBox()->isVisible());
    EXPECT_EQ(win.w.state().set.WndSt, 0);
    EXPECT_EQ(win.w.state().pr.PrntSt, 0);
}

// F9 anywhere in the window hides it, clears its visible flag and minimises
// the main window; an open preview stays. Ctrl+Alt+End stops a running
// program and ends the window's job through the report of fault 11.
TEST(PrintWindow, F9AndCtrlAltEnd) {
    Window win;
    QStringList printed;
    win.w.onPrintLine = [&](const QString& l) { printed << l; };
    win.w.TFX()->setPlainText(text(130));
    win.open();
    win.a4TwentyTen();
    auto* box = win.p->findChild<QLineEdit*>(QStringLiteral("TLNo"));
    QTest::keyClick(box, Qt::Key_F9);
    EXPECT_FALSE(win.p->isVisible());
    EXPECT_FALSE(win.w.state().pr.FPrntVsbl);
    EXPECT_TRUE(win.w.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(win.w.state().set.WndSt, 0);

    win.w.showNormal();
    win.open();
    win.click("BPrvw");
    EXPECT_EQ(win.w.state().pr.PrntSt, 12);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(win.w.state().pr.PrntSt, 0);
    EXPECT_EQ(win.w.state().ErrStop, 10000);
    EXPECT_EQ(win.w.state().ErrProcRpt, QStringLiteral("FPrnt_KeyDown"));

    // During a run: Program Off, then the stop's report.
    QString program;
    for (int i = 0; i < 30000; ++i) program += QStringLiteral("7 ");
    win.w.TFX()->setPlainText(program);
    printed.clear();
    QTimer::singleShot(0, &win.w, [&] { QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier); });
    win.w.action("KepStVB")->trigger();
    EXPECT_EQ(win.w.state().PgON, 0);
    EXPECT_FALSE(win.w.state().BusySw);
    EXPECT_EQ(win.w.state().ErrStop, 10000);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed[0].toStdString(), "MORVA.EXEの処理中止");
}

// The labels in the status colour; LFntLn says when a program switched the
// per-line fonts on; an empty text is noticed in the message.
TEST(PrintWindow, LabelsFollowTheState) {
    Window win;
    win.w.TFX()->setPlainText(QString());
    win.open();
    win.a4TwentyTen();
    EXPECT_TRUE(win.label("LMssgPr").startsWith(QStringLiteral("テキストに文字がない"))) << win.label("LMssgPr").toStdString();
    EXPECT_EQ(win.label("LFntLn"), QString());
    auto* msg = win.p->findChild<QLabel*>(QStringLiteral("LMssgPr"));
    EXPECT_EQ(msg->palette().color(QPalette::WindowText), toQColor(win.w.state().set.LblClr));
    win.p->close();
    win.w.TFX()->setPlainText(QStringLiteral("3 #PrFSE E"));
    win.w.action("KepStVB")->trigger();
    ASSERT_TRUE(win.w.state().lf.on);
    win.open();
    EXPECT_EQ(win.label("LFntLn"), QStringLiteral("設定ＯＮ"));
}
