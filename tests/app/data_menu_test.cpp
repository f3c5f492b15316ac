// The Memory menu's items for the data of the memory print.
#include "app/fmain.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

TEST(DataMenus, RecordTheMemoryPrintDataWhereAsked) {
    FMain w;
    w.show();
    (void)QTest::qWaitForWindowExposed(&w);
    EXPECT_EQ(w.action("DtFlRc")->text().toStdString(), "データをファイルに保存 [ P* ] (&F)");
    EXPECT_EQ(w.action("DtClpBRc")->text().toStdString(), "データをクリップボードに記録 (&C)");
    EXPECT_EQ(w.action("DtDTxtBoxRc")->text().toStdString(), "データを DtTxBx に記録 (&T)");

    // Triggered before any program has run, while there is nothing to record.
    w.action("DtClpBRc")->trigger();
    EXPECT_EQ(w.label(Lbl2)->text().toStdString(), "データがない");

    w.state().set.MDtRc = QStringLiteral("N,0,80,20,RS,L,0,Z");
    w.TFX()->setPlainText(QStringLiteral("4n1 1 P1*N E"));
    w.action("KepStVB")->trigger();
    const QString data = w.state().KepDt;
    // Stops the test when the run gave no data; two empty texts would otherwise pass as equal
    // below.
    ASSERT_TRUE(data.startsWith(QStringLiteral("    1 4"))) << data.toStdString();

    w.action("DtClpBRc")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), data);
    w.action("DtDTxtBoxRc")->trigger();
    EXPECT_TRUE(w.BxTxD()->isVisible());
    // KepDt ends its lines with CR LF, while the widget returns LF. replace works in place, so it
    // is given a copy and data stays as it was.
    EXPECT_EQ(w.BxTxD()->toPlainText(), QString(data).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
