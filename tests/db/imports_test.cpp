// Files without a driver here, read into SQLite: MDB through the mdbtools
// output, DBF by our reader, CSV with its column commands; DSN files; long
// record processing under Esc and Program Off.
#include "db/database.h"
#include "db/dbset.h"
#include "base/cp932.h"
#include "db/db_support.h"
#include "support/runner.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morva::test {
namespace {

using namespace morva::db;

// mdb-schema FILE sqlite and mdb-export -I sqlite -q "'" -b hex, as mdbtools
// 1.0 print them; the tools' output is all the import sees.
const char* const kSchema =
    "-- ----------------------------------------------------------\n"
    "-- MDB Tools - A library for reading MS Access database files\n"
    "-- ----------------------------------------------------------\n\n"
    "CREATE TABLE `品目`\n (\n\t`番号`\t\t\tINTEGER, \n\t`名前`\t\t\tTEXT, \n\t`画像`\t\t\tBLOB\n);\n\n"
    "CREATE UNIQUE INDEX `品目_pk` ON `品目` (`番号`);\n"
    "ATTACH DATABASE '/tmp/morva-should-not-exist.db' AS x;\n";
// The second row holds a semicolon and doubled quotes inside its text, so cutting the output at
// each semicolon would break the statement in two.
const char* const kExport =
    "INSERT INTO `品目` (`番号`, `名前`, `画像`) VALUES (1,'りんご',X'010203');\n"
    "INSERT INTO `品目` (`番号`, `名前`, `画像`) VALUES (2,'O''Brien; the ''best''',NULL);\n";

// Plays the mdbtools programs by handing out the fixed texts above, and keeps the program names in
// order of call. An unknown program returns false and leaves the output untouched.
class ToolHost : public HeadlessHost {
public:
    QStringList calls;
    bool runTool(const QString& program, const QStringList& args, QByteArray* out, QString* why) override {
        calls << program;
        if (program == QStringLiteral("mdb-schema")) *out = kSchema;
        else if (program == QStringLiteral("mdb-tables")) *out = "品目\n";
        else if (program == QStringLiteral("mdb-export")) *out = kExport;
        else return false;
        return true;
    }
};

// Reads the current display query, so FldVw has to choose the table before this is called.
QString records(BasicRunner<ToolHost>& r) { return shownRecords(r); }

TEST(Imports, MdbThroughTheToolsOutput) {
    QTemporaryDir dir;
    const QString mdb = dir.filePath(QStringLiteral("a.mdb"));
    QFile f(mdb);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The 64 zero bytes hold no table, so the records expected below can come only from ToolHost.
    f.write(QByteArray(64, '\0'));
    f.close();
    BasicRunner<ToolHost> r;
    ASSERT_TRUE(DtFlOpnTr(r.in, mdb)) << r.wb->LastMsg.toStdString();
    // The equality fixes the order of the tools and also that each one ran a single time for the
    // one table.
    EXPECT_EQ(r.host.calls, (QStringList{"mdb-schema", "mdb-tables", "mdb-export"}));
    EXPECT_TRUE(r.wb->db.imported);
    ASSERT_TRUE(FldVw(r.in, QStringLiteral("品目")));
    EXPECT_TRUE(r.wb->db.fields[2].binary);
    // X'010203' is shown by its size of 3 bytes, the doubled quotes come back as single ones, and
    // NULL gives an empty text.
    EXPECT_EQ(records(r).toStdString(), "番号\t名前\t画像\r\n1\tりんご\t(バイナリ 3 バイト)\r\n2\tO'Brien; the 'best'\t\r\n");
    // Only definitions and rows were taken from the tools' output.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/morva-should-not-exist.db")));
}

QByteArray dbf() {
    // dBase III: two fields C(8) and N(5,1), three records, the second deleted.
    QByteArray b(32, '\0');
    b[0] = 0x03;
    b[4] = 3;
    // The header is 32 bytes, two field descriptors of 32 and one end byte, 97 in all. A record is
    // a flag byte plus 8 and 5, which makes 14.
    const int header = 32 + 2 * 32 + 1, recSize = 1 + 8 + 5;
    // Both sizes are 16-bit little-endian values; 97 and 14 fit in the low byte, and the high
    // bytes stay zero from the fill.
    b[8] = char(header);
    b[10] = char(recSize);
    auto field = [&](const char* name, char type, int len, int dec) {
        QByteArray d(32, '\0');
        // Replacing as many bytes as the name has keeps the descriptor at 32 bytes, with zeros
        // after the name. The offsets set below rely on that length.
        d.replace(0, int(strlen(name)), name);
        d[11] = type;
        d[16] = char(len);
        d[17] = char(dec);
        b += d;
    };
    field("NAME", 'C', 8, 0);
    field("QTY", 'N', 5, 1);
    // This is the end byte counted by the "+ 1" in the header size.
    b += '\r';
    // The leading blank marks a live record. The three kana take 6 bytes in code page 932, so two
    // blanks fill the field to 8, and the number takes 5.
    b += " " + cp932::encode(QStringLiteral("りんご  ")).bytes + " 12.5";
    // The star marks the record as deleted; it still takes its 14 bytes and counts among the 3 in
    // the header.
    b += QByteArray("*gone      1.0");
    // The number is five blanks, which has to read as an empty value and not as 0.
    b += QByteArray(" x       " "     ");
    return b;
}

TEST(Imports, DbfAfterTheKindQuestion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("T.DBF"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dbf());
    f.close();
    // The same bytes are opened twice, so the answer alone decides between kind 105 and kind 106,
    // and the records must come out alike.
    for (const auto& [answer, kind] : {std::pair{true, 105}, std::pair{false, 106}}) {
        // The question goes through the door: a host that answers.
        class Answering : public HeadlessHost {
        public:
            bool yes = true;
            QStringList asked;
            std::optional<bool> askYesNo(const QString& t) override {
                asked << t;
                return yes;
            }
        };
        BasicRunner<Answering> a;
        // A local class cannot use the loop's variables, so the answer is handed over through the
        // host's member before the file is opened.
        a.host.yes = answer;
        ASSERT_TRUE(DtFlOpnTr(a.in, path)) << a.wb->LastMsg.toStdString();
        EXPECT_EQ(a.host.asked, QStringList{QStringLiteral("dBaseならYes、FoxProならNo")});
        EXPECT_EQ(a.wb->db.DBFlTyp, kind);
        ASSERT_TRUE(FldVw(a.in, QStringLiteral("T")));
        QSqlQuery q;
        ASSERT_TRUE(openRecordSet(a.in, *displaySql(a.in), false, q));
        QString t;
        recordText(a.in, q, t);
        // The deleted record is absent, and the blanks that pad the name and the number are gone.
        EXPECT_EQ(t.toStdString(), "NAME\tQTY\r\nりんご\t12.5\r\nx\t\r\n");
    }
    // Cancel opens nothing.
    Runner c;
    EXPECT_FALSE(DtFlOpnTr(c.in, path));
    EXPECT_EQ(c.wb->ErrStop, 32755);
    // A file too short for its records is refused with the reason.
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(dbf().left(110));
    g.close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dbfcut"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    QString why;
    // 110 bytes are the 97 of the header and 13 of the first record, one byte short of its 14.
    // Calling the reader directly gives the reason in why.
    EXPECT_FALSE(importDbf(db, QStringLiteral("T"), dbf().left(110), &why));
    EXPECT_EQ(why.toStdString(), "DBF ファイルが途中で切れている");
}

TEST(Imports, CsvReadAndColumnCommandsWriteBack) {
    CsvTable t;
    QString why;
    // The input mixes both line ends and puts a comma, a doubled quote and a line break inside
    // quotes. The last row has one field and is filled up with empty ones to the header's three.
    ASSERT_TRUE(parseCsv(cp932::encode(QStringLiteral("a,\"b,c\",d\r\n1,\"x\"\"y\r\nz\",\n2\n")).bytes, t, &why));
    EXPECT_EQ(t.header, (QStringList{"a", "b,c", "d"}));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0], (QStringList{"1", "x\"y\r\nz", ""}));
    EXPECT_EQ(t.rows[1], (QStringList{"2", "", ""}));
    EXPECT_FALSE(parseCsv("a,\"b\r\n", t, &why));
    EXPECT_EQ(why.toStdString(), "\" が閉じていない");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(QStringLiteral("名前,数\r\nりんご,1\r\n")).bytes);
    f.close();
    Runner r;
    ASSERT_TRUE(DtFlOpnTr(r.in, path));
    ASSERT_TRUE(FldVw(r.in, QStringLiteral("c")));
    // The steps build on each other: each expected text is the file as left by the step before,
    // changed by one command. The fourth is refused because the last column holds 1, and the file
    // stays as it was.
    const struct { CsvColumn what; bool ok; const char* file; } steps[] = {
        {CsvColumn::AddFirst, true, ",名前,数\r\n,りんご,1\r\n"},
        {CsvColumn::AddLast, true, ",名前,数,\r\n,りんご,1,\r\n"},
        {CsvColumn::DeleteLast, true, ",名前,数\r\n,りんご,1\r\n"},
        {CsvColumn::DeleteLast, false, ",名前,数\r\n,りんご,1\r\n"},   // it has data
        {CsvColumn::DeleteFirst, true, "名前,数\r\nりんご,1\r\n"},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(csvColumnCommand(r.in, s.what), s.ok) << r.wb->LastMsg.toStdString();
        QFile g(path);
        // Reading the file again after each command shows that the change reached the disk and not
        // just the open table.
        ASSERT_TRUE(g.open(QIODevice::ReadOnly));
        EXPECT_EQ(cp932::decode(g.readAll()).text.toStdString(), s.file);
    }
    // This message comes from the refused fourth step; the successful fifth one left it in place.
    EXPECT_EQ(r.wb->LastMsg.toStdString(), "最後列にデータがある");
    EXPECT_EQ(r.wb->db.TblName.toStdString(), "c");
}

TEST(Imports, DsnFilesBecomeDriverTextsWithoutPasswords) {
    QString out, why;
    // PWD is dropped, the driver name gets braces, and the keys of the following section are not
    // taken over.
    ASSERT_TRUE(dsnConnection("[ODBC]\r\nDRIVER=PostgreSQL Unicode\r\nSERVER=127.0.0.1\r\nPWD=secret\r\n"
                              "DATABASE=db\r\n[Other]\r\nX=1\r\n",
                              out, &why));
    EXPECT_EQ(out.toStdString(), "DRIVER={PostgreSQL Unicode};SERVER=127.0.0.1;DATABASE=db");
    EXPECT_FALSE(dsnConnection("[Other]\r\nX=1\r\n", out, &why));
    EXPECT_EQ(why.toStdString(), "[ODBC] セクション がない");
}

TEST(Imports, EscPausesAndProgramOffStopsRecordText) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    // One plain column with the same line ends as the data box lets this text serve both as the
    // file and as the expected output.
    QString text = QStringLiteral("n\r\n");
    for (int i = 0; i < 3000; ++i) text += QString::number(i) + QStringLiteral("\r\n");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toLatin1());
    f.close();
    for (bool stop : {false, true}) {
        Runner r;
        ASSERT_TRUE(DtFlOpnTr(r.in, path));
        ASSERT_TRUE(FldVw(r.in, QStringLiteral("big")));
        int yields = 0;
        QString paused;
        // Set after the table is open, so the count starts with the record query. The first yield
        // pauses, the fifth keeps the label shown meanwhile, and the sixth resumes or stops. The
        // paused loop has to go on yielding, or the sixth would not come.
        r.host.onYield = [&] {
            ++yields;
            if (yields == 1) r.in.EscKeyDown();                 // pause
            else if (yields == 5 && paused.isEmpty()) paused = r.wb->lbl[Lbl2];
            else if (yields == 6) stop ? r.in.ProgramOff() : r.in.EscKeyDown();   // stop or go on
        };
        QSqlQuery q;
        ASSERT_TRUE(openRecordSet(r.in, *displaySql(r.in), false, q));
        QString out;
        EXPECT_EQ(recordText(r.in, q, out), !stop);
        EXPECT_EQ(paused.toStdString(), "一時停止  Esc で再開、Program Off で中止");
        // A stopped run keeps the part built so far, which must be shorter than the whole; a
        // resumed run must lose nothing.
        if (stop) EXPECT_LT(out.size(), text.size());
        else EXPECT_EQ(out.toStdString(), text.toStdString());
    }
}

} // namespace
} // namespace morva::test
