// Excel workbooks (FreeXL) and Paradox tables (pxlib) read into SQLite, a
// ".db" that is neither SQLite nor Paradox refused, and the records of
// MDB, text and Excel files imported into an existing table.
#include "db/database.h"
#include "db/dbset.h"
#include "base/cp932.h"
#include "db/db_support.h"
#include "support/runner.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QTemporaryDir>
#include <gtest/gtest.h>
// The header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace morva::test {
namespace {

using namespace morva::db;

// The workbook written by Spreadsheet::WriteExcel (BIFF8, strings in the
// shared table, numbers as NUMBER records): a table, an empty sheet and a
// column of numbers and texts mixed.
const char* const kWorkbookScript = R"(
use utf8;
use Spreadsheet::WriteExcel;
my $wb = Spreadsheet::WriteExcel->new($ARGV[0]) or die "cannot write";
my $s = $wb->add_worksheet('品目');
my @head = ('番号', '名前', '数量');
$s->write_string(0, $_, $head[$_]) for 0..2;
my @rows = ([1, 'りんご', 12.5], [2, "O'Brien", undef], [3, 'らーめん', 25]);
for my $r (0..$#rows) {
    $s->write_number($r + 1, 0, $rows[$r][0]);
    $s->write_string($r + 1, 1, $rows[$r][1]);
    $s->write_number($r + 1, 2, $rows[$r][2]) if defined $rows[$r][2];
}
$wb->add_worksheet('空');
my $m = $wb->add_worksheet('混在');
$m->write_string(0, 0, '値');
$m->write_number(1, 0, 1);
$m->write_string(2, 0, 'a');
$m->write_number(3, 0, 2.5);
$wb->close();
)";

bool makeXls(const QString& path, std::string* why) {
    QProcess p;
    p.start(QStringLiteral("perl"), {QStringLiteral("-e"), QString::fromUtf8(kWorkbookScript), path});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *why = "the .xls fixture needs perl with Spreadsheet::WriteExcel (package libspreadsheet-writeexcel-perl, "
               "make deps): " + p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// A Paradox table written by pxlib: a long, an alpha in the table's code
// page 932 (pxlib writes the bytes as given), a number and a date; the
// second record has no number.
bool makeParadox(const QString& path) {
    pxdoc_t* p = PX_new();
    if (!p) return false;
    const QByteArray names[] = {cp932::encode(QStringLiteral("番号")).bytes, cp932::encode(QStringLiteral("名前")).bytes,
                                cp932::encode(QStringLiteral("数量")).bytes, cp932::encode(QStringLiteral("日付")).bytes};
    pxfield_t f[4] = {{const_cast<char*>(names[0].constData()), pxfLong, 4, 0},
                      {const_cast<char*>(names[1].constData()), pxfAlpha, 20, 0},
                      {const_cast<char*>(names[2].constData()), pxfNumber, 8, 0},
                      {const_cast<char*>(names[3].constData()), pxfDate, 4, 0}};
    // pxlib takes over the field array and frees it: give it its own copy.
    auto* fields = static_cast<pxfield_t*>(p->malloc(p, sizeof f, "fields"));
    for (int i = 0; i < 4; ++i) {
        fields[i] = f[i];
        fields[i].px_fname = PX_strdup(p, f[i].px_fname);
    }
    if (PX_create_file(p, fields, 4, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(p);
        return false;
    }
    PX_set_parameter(p, "tablename", "T");
    PX_set_value(p, "codepage", 932);
    struct R { long id; const char* name; double qty; bool qtyNull; int y, m, d; };
    const R rows[] = {{1, "りんご", 12.5, false, 2024, 2, 29}, {2, "O'Brien", 0, true, 1999, 12, 31},
                      {3, "らーめん", 25, false, 2000, 1, 1}};
    bool ok = true;
    for (const R& r : rows) {
        pxval_t v[4] = {};
        pxval_t* ptr[4] = {&v[0], &v[1], &v[2], &v[3]};
        v[0].type = pxfLong;
        v[0].value.lval = r.id;
        v[1].type = pxfAlpha;
        QByteArray name = cp932::encode(QString::fromUtf8(r.name)).bytes;
        v[1].value.str.val = name.data();
        v[1].value.str.len = int(name.size());
        v[2].type = pxfNumber;
        v[2].isnull = r.qtyNull;
        v[2].value.dval = r.qty;
        v[3].type = pxfDate;
        v[3].value.lval = PX_GregorianToSdn(r.y, r.m, r.d) - 1721425;
        ok = ok && PX_insert_record(p, ptr) >= 0;
    }
    PX_close(p);
    PX_delete(p);
    return ok;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

template <class R>
QString records(R& r, const QString& table) {
    if (!FldVw(r.in, table)) return QStringLiteral("<") + r.wb->LastMsg + QChar('>');
    return shownRecords(r);
}

TEST(FileKinds, XlsSheetsBecomeReadOnlyTables) {
    QTemporaryDir dir;
    const QString xls = dir.filePath(QStringLiteral("Book.xls"));
    std::string why;
    ASSERT_TRUE(makeXls(xls, &why)) << why;
    Runner r;
    ASSERT_TRUE(DtFlOpnTr(r.in, xls)) << r.wb->LastMsg.toStdString();
    EXPECT_EQ(r.wb->db.DBFlTyp, 102);
    EXPECT_TRUE(r.wb->db.imported);
    // The empty sheet gives no table.
    EXPECT_EQ(r.wb->db.tables, (QStringList{QStringLiteral("品目"), QStringLiteral("混在")}));
    EXPECT_EQ(records(r, QStringLiteral("品目")).toStdString(),
              "番号\t名前\t数量\r\n1\tりんご\t12.5\r\n2\tO'Brien\t\r\n3\tらーめん\t25\r\n");
    QSqlQuery q;
    std::optional<Sql> s = charSearchSql(r.in, QStringLiteral("%ん%"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(openRecordSet(r.in, *s, true, q));
    EXPECT_EQ(r.wb->db.RcrdSum, 2);
    s = fieldSearchSql(r.in, QStringLiteral("3[>10;<20]"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(openRecordSet(r.in, *s, true, q));
    EXPECT_EQ(r.wb->db.RcrdSum, 1);
    // Numbers in a column of texts read as the data box writes them.
    EXPECT_EQ(records(r, QStringLiteral("混在")).toStdString(), "値\r\n1\r\na\r\n2.5\r\n");
    EXPECT_EQ(runSql(r.in, QStringLiteral("DELETE FROM \"品目\""), q, false), SqlRun::Failed);

    // Not a workbook: the reason, nothing open.
    const QString bad = dir.filePath(QStringLiteral("bad.xls"));
    writeFile(bad, QByteArray(2048, 'x'));
    Runner b;
    EXPECT_FALSE(DtFlOpnTr(b.in, bad));
    EXPECT_EQ(b.wb->LastMsg.toStdString(), "bad.xls: XLS ファイルではない");
    EXPECT_FALSE(isOpen(b.wb->db));
}

TEST(FileKinds, ParadoxTablesAndOtherDbFiles) {
    QTemporaryDir dir;
    const QString px = dir.filePath(QStringLiteral("T.db"));
    ASSERT_TRUE(makeParadox(px));
    EXPECT_TRUE(isParadoxFile(px));
    Runner r;
    ASSERT_TRUE(DtFlOpnTr(r.in, px)) << r.wb->LastMsg.toStdString();
    EXPECT_EQ(r.wb->db.DBFlTyp, 103);
    EXPECT_TRUE(r.wb->db.imported);
    EXPECT_EQ(r.wb->db.tables, QStringList{QStringLiteral("T")});
    EXPECT_EQ(records(r, QStringLiteral("T")).toStdString(),
              "番号\t名前\t数量\t日付\r\n1\tりんご\t12.5\t2024-02-29\r\n2\tO'Brien\t\t1999-12-31\r\n"
              "3\tらーめん\t25\t2000-01-01\r\n");

    // Neither SQLite nor Paradox: refused, the table list emptied.
    const struct { const char* name; QByteArray bytes; } others[] = {
        {"text.db", QByteArray("just some text, long enough to have a header of sorts\r\n").repeated(8)},
        {"zeros.db", QByteArray(4096, '\0')},
        {"short.db", QByteArray("SQLite format 3")},   // one byte short of the mark
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        const QString path = dir.filePath(QString::fromUtf8(o.name));
        writeFile(path, o.bytes);
        EXPECT_FALSE(isParadoxFile(path));
        Runner x;
        x.wb->db.tables = QStringList{QStringLiteral("old")};
        EXPECT_FALSE(DtFlOpnTr(x.in, path));
        EXPECT_EQ(x.wb->LastMsg.toStdString(), "処理できないファイル");
        EXPECT_TRUE(x.wb->db.tables.isEmpty());
        EXPECT_EQ(x.wb->db.DtBsFlOpnSw, -1);
    }
    // A Paradox header whose blocks were cut off: the reason, no garbage records.
    QFile f(px);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    const int header = int(uchar(whole[2])) | int(uchar(whole[3])) << 8;
    const QString cut = dir.filePath(QStringLiteral("cut.db"));
    writeFile(cut, whole.left(header));
    Runner c;
    EXPECT_FALSE(DtFlOpnTr(c.in, cut));
    EXPECT_EQ(c.wb->LastMsg.toStdString(), "cut.db: Paradox のテーブルが途中で切れている");
}

// mdb-schema / mdb-export output as in the MDB import's test, and a host
// that answers the table question.
class ImportHost : public HeadlessHost {
public:
    std::optional<QString> choice;
    QStringList asked;
    std::optional<QString> askChoice(const QString& prompt, const QStringList& items) override {
        asked << prompt + QChar(':') + items.join(QChar(','));
        return choice;
    }
    bool runTool(const QString& program, const QStringList&, QByteArray* out, QString*) override {
        if (program == QStringLiteral("mdb-schema"))
            *out = "CREATE TABLE `品目`\n (\n\t`番号`\t\t\tINTEGER, \n\t`名前`\t\t\tTEXT\n);\n";
        else if (program == QStringLiteral("mdb-tables"))
            *out = "品目\n";
        else if (program == QStringLiteral("mdb-export"))
            *out = "INSERT INTO `品目` (`番号`, `名前`) VALUES (7,'なし');\n";
        else
            return false;
        return true;
    }
};

TEST(FileKinds, ImportIntoATableFromMdbTextAndExcel) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("importfixture"));
        db.setDatabaseName(target);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"在庫\" (\"番号\" INTEGER, \"名前\" TEXT, \"数量\" REAL)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("importfixture"));
    const QString xls = dir.filePath(QStringLiteral("Book.xls"));
    std::string why;
    ASSERT_TRUE(makeXls(xls, &why)) << why;
    const QString mdb = dir.filePath(QStringLiteral("a.mdb"));
    writeFile(mdb, QByteArray(64, '\0'));
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    writeFile(csv, cp932::encode(QStringLiteral("名前,メモ\r\nO'Brien,x\r\n")).bytes);

    BasicRunner<ImportHost> r;
    ASSERT_TRUE(DtFlOpnTr(r.in, target));
    ASSERT_TRUE(FldVw(r.in, QStringLiteral("在庫")));
    // Two sheets with data: the user picks one; Cancel imports nothing.
    EXPECT_FALSE(importInto(r.in, xls));
    EXPECT_EQ(r.wb->ErrStop, 32755);
    ASSERT_EQ(r.host.asked.size(), 1);
    EXPECT_EQ(r.host.asked[0].toStdString(), "取り込むテーブル:品目,混在");
    r.wb->ErrStop = 0;
    r.host.choice = QStringLiteral("品目");
    ASSERT_TRUE(importInto(r.in, xls)) << r.wb->LastMsg.toStdString();
    EXPECT_EQ(r.wb->db.LMssg3.toStdString(), "3 件のレコードを取り込んだ");
    ASSERT_TRUE(importInto(r.in, mdb)) << r.wb->LastMsg.toStdString();
    ASSERT_TRUE(importInto(r.in, csv)) << r.wb->LastMsg.toStdString();
    EXPECT_EQ(r.wb->db.LMssg3.toStdString(), "1 件のレコードを取り込んだ  (取り込まなかった列: メモ)");
    EXPECT_EQ(records(r, QStringLiteral("在庫")).toStdString(),
              "番号\t名前\t数量\r\n1\tりんご\t12.5\r\n2\tO'Brien\t\r\n3\tらーめん\t25\r\n7\tなし\t\r\n\tO'Brien\t\r\n");

    // Refused: a file with no field of the table's names, a kind that is no
    // data file, an imported (read-only) source, data changes off.
    const QString none = dir.filePath(QStringLiteral("none.csv"));
    writeFile(none, "x,y\r\n1,2\r\n");
    const QString pic = dir.filePath(QStringLiteral("a.bmp"));
    writeFile(pic, "BM");
    const struct { QString file; const char* message; } refused[] = {
        {none, "テーブルの列と同じ名前の列がない (見出しの行を列名に合わせる)"},
        {pic, "処理できないファイル"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(importInto(r.in, c.file));
        EXPECT_EQ(r.wb->LastMsg.toStdString(), c.message);
    }
    BasicRunner<ImportHost> ro;
    ASSERT_TRUE(DBSetTr(ro.in, QStringLiteral("0,0,C,0,1,500,;,|,~")));
    ASSERT_TRUE(DtFlOpnTr(ro.in, target));
    ASSERT_TRUE(FldVw(ro.in, QStringLiteral("在庫")));
    EXPECT_FALSE(importInto(ro.in, csv));
    EXPECT_EQ(ro.wb->LastMsg.toStdString(), "データ変更 が 0 (しない) なので取り込めない");
    BasicRunner<ImportHost> im;
    ASSERT_TRUE(DtFlOpnTr(im.in, csv));
    ASSERT_TRUE(FldVw(im.in, QStringLiteral("a")));
    EXPECT_FALSE(importInto(im.in, csv));
    EXPECT_EQ(im.wb->LastMsg.toStdString(), "取り込んだデータは読み取り専用 (SQLite で保存すると変更できる)");
}

} // namespace
} // namespace morva::test
