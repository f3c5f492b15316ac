// The database window on the real main window: opened by the command-line
// data file at the first Activate, the grid, the searches, the symbol menus.
#include "app/fDtBs.h"
#include "app/fmain.h"
#include "base/cp932.h"
#include "lang/startup.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace morva;

namespace {

// Makes the parent folder first, because QFile does not create it, and returns the path so that a
// call can stand where the path is needed.
QString write(const QString& p, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return p;
}

TEST(DatabaseWindow, CommandLineFileGridSearchesAndSymbols) {
    QTemporaryDir dir;
    const AppPaths paths = AppPaths::under(dir.path());
    ensureDir(paths.configDir, true);
    // Has to be on disk before FMain is built with these paths; the 900 comes back as colWidth
    // further down.
    write(paths.iniPath(), cp932::encode(QStringLiteral("[Main]\r\nDBSet=1,0,C,0,1,900,;,|,~\r\n")).bytes);
    const QString csv = write(dir.filePath(QStringLiteral("data/品目.csv")),
                              cp932::encode(QStringLiteral("番号,名前,数量\r\n1,りんご,12.5\r\n2,みかん,15\r\n3,O'Brien,25\r\n")).bytes);

    FMain w(paths);
    w.startUp(csv);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    FMain_Activate(w.interp());
    FDtBs* db = w.databaseWindow();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(w.label(Lbl2)->text().toStdString(), "データベースウィンドウ  ⇒  F2  or  Ctrl + F2");
    // The table is named after the file, without its folder and extension.
    EXPECT_EQ(db->tableCombo()->currentText().toStdString(), "品目");
    EXPECT_EQ(db->fieldCombo()->itemText(0).toStdString(), "*");
    // The three columns of the header line and the leading *.
    EXPECT_EQ(db->fieldCombo()->count(), 4);
    EXPECT_EQ(w.state().db.colWidth, 900);

    db->findChild<QPushButton*>(QStringLiteral("BShwG"))->click();
    // An ASSERT, since the lines below use the model pointer.
    ASSERT_NE(db->DBGrd()->model(), nullptr);
    EXPECT_EQ(db->DBGrd()->model()->rowCount(), 3);
    EXPECT_EQ(db->LMssg3()->text().toStdString(), "レコード数  3");

    db->findChild<QPushButton*>(QStringLiteral("BLst"))->click();
    // Rows count from 0, so the last of three records is row 2 and the one before it row 1.
    EXPECT_EQ(db->DBGrd()->currentIndex().row(), 2);
    db->findChild<QPushButton*>(QStringLiteral("BPrv"))->click();
    EXPECT_EQ(db->DBGrd()->currentIndex().row(), 1);

    // The apostrophe belongs to the text sought and must not end it, and the small b has to find
    // the capital of O'Brien.
    db->CmbSrch()->setEditText(QStringLiteral("%o'b%"));
    db->action("ChrSrch")->trigger();
    EXPECT_EQ(db->DBGrd()->model()->rowCount(), 1);
    EXPECT_EQ(db->DBGrd()->model()->index(0, 1).data().toString().toStdString(), "O'Brien");

    // The table has three fields, so there is no number 4.
    db->CmbSrch()->setEditText(QStringLiteral("4[=1]"));
    db->action("FldSrch")->trigger();
    EXPECT_EQ(db->LMssg3()->text().toStdString(), "フィールドNo. が不正");

    // The AND symbol from its menu: the field search takes it at once.
    db->action("Sym0_＆")->trigger();
    EXPECT_EQ(db->LMssg3()->text().toStdString(), "AND記号  ＆");
    // Field 3 is 数量: 12.5 and 15 lie between 10 and 20, while 25 does not, so two records reach
    // the text box.
    db->CmbSrch()->setEditText(QStringLiteral("3[>10＆<20]"));
    db->action("FldSrchT")->trigger();
    EXPECT_EQ(w.BxTxD()->toPlainText().toStdString(), "番号\t名前\t数量\n1\tりんご\t12.5\n2\tみかん\t15\n");
    db->action("Sym0_I")->trigger();
    EXPECT_EQ(db->LMssg3()->text().toStdString(), "AND記号  初期設定");
    // The reset brings back the ; that also stands in the DBSet line written above.
    EXPECT_EQ(w.state().db.SrchDvAnd.toStdString(), ";");

    // An imported CSV is read-only, and the window says so.
    EXPECT_NE(db->findChild<QLabel*>(QStringLiteral("LSource"))->text().indexOf(QStringLiteral("読み取り専用")), -1);
}

} // namespace
