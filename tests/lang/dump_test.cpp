// The batch-mode dumps.
#include "lang/dump.h"
#include "rec_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cstring>

using namespace morva;
using morva::test::RecRunner;

// Cells holding zero and empty strings get no line; the others follow in the order N, M, X, J, by
// rising cell number within each group.
TEST(Dump, MemoriesOneLineEach) {
    RecRunner r;
    r.wb->NMmry[12] = 1.5;
    r.wb->NMmry[2050] = -1e-20;
    r.wb->MMmry[3] = 7;
    r.wb->MMmry[20050] = -2147483647 - 1;
    r.wb->XMmry[4] = 2.25;
    // Backslash, CR and LF must come out escaped, or this one cell would spread over two lines of
    // the dump.
    r.rc().JMmry[5] = QStringLiteral("a\\b\r\nc");
    r.rc().JMmry[22000] = QString::fromUtf8("あ");
    EXPECT_EQ(memDump(*r.wb).toStdString(),
              "N12=1.5\nN2050=-1E-20\nM3=7\nM20050=-2147483648\nX4=2.25\n"
              "J5=a\\\\b\\r\\nc\nJ22000=\xe3\x81\x82\n");
    EXPECT_TRUE(memDump(Workbench()).isEmpty());
}

// With true as second argument the X values come from XMmryExt, so the 9 put in XMmry must not
// show up.
TEST(Dump, EngineXCellsFromExtendedSlots) {
    RecRunner r;
    r.wb->XMmry[1] = 9;   // the interpreter's X is not the engine's
    // 2.25 = 0x4000 9000000000000000, -0.1 rounded from its extended form.
    const unsigned char x225[10] = {0, 0, 0, 0, 0, 0, 0, 0x90, 0x00, 0x40};
    const unsigned char xm01[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0xBF};
    auto* bytes = reinterpret_cast<unsigned char*>(r.wb->XMmryExt.data());
    // Slots are 10 bytes wide without padding, so cell 4 starts at byte 40 and cell 1050 at byte
    // 10500.
    std::memcpy(bytes + 4 * 10, x225, 10);
    std::memcpy(bytes + 1050 * 10, xm01, 10);
    EXPECT_EQ(memDump(*r.wb, true).toStdString(), "X4=2.25\nX1050=-0.1\n");
    EXPECT_EQ(extendedToDouble(xm01), -0.1);
}

// The result has 999 + 2 + 3 + 2 + 1 = 1007 characters, more than the 1000 in TxtEx, and still
// comes out whole.
TEST(Dump, DataTextAndFile) {
    RecRunner r;
    r.wb->set.TxtEx = 1000;
    r.rc().DtTxBox = QString(999, QChar(u'a'));
    r.run("1.5\" 2\"");
    EXPECT_EQ(dataDump(*r.wb), QString(999, QChar(u'a')) + QStringLiteral("\r\n1.5\r\n2"));

    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    QString why;
    ASSERT_TRUE(writeUtf8File(path, QString::fromUtf8("あ\r\n"), &why)) << why.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reading back in binary mode shows that no byte order mark is added and that CR LF is not
    // translated.
    EXPECT_EQ(f.readAll(), QByteArray("\xe3\x81\x82\r\n"));
    EXPECT_FALSE(writeUtf8File(dir.filePath("no/such/out.txt"), QString(), &why));
    EXPECT_FALSE(why.isEmpty());
}
