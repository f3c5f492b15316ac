// One table on every backend: a SQLite file, a throwaway PostgreSQL and a
// CP932 CSV file give the same data-box text for the same searches; the
// mends (bound values, quoted names, read-only sources, confirmed DROPs).
#include "db/database.h"
#include "db/dbset.h"
#include "base/cp932.h"
#include "pg_cluster.h"
#include "support/runner.h"

#include <QSqlError>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace morva::test {
namespace {

using namespace morva::db;

// One source record, from which fill and makeCsv both build their tables, so every backend starts
// from the same values. An invalid qty stands for SQL NULL.
struct Row {
    QVariant id, name, qty;
    QByteArray blob;
    // This flag, not an empty blob, decides whether NULL is stored and whether the CSV field stays
    // empty.
    bool blobNull;
};
// The tests below are tied to these values: six records, one name with an apostrophe, one missing
// quantity, and the quantities 9 and 25 outside the range 10 to 20. A change here means changing
// the expected texts and the counts of 6 and 7.
const std::vector<Row> kRows = {
    {1, QStringLiteral("りんご"), 12.5, QByteArray("\x01\x02\x03", 3), false},
    {2, QStringLiteral("みかん"), 15.0, QByteArray("\x04", 1), false},
    {3, QStringLiteral("O'Brien"), 25.0, {}, true},
    {4, QStringLiteral("ばなな"), 9.0, QByteArray("\x05\x06", 2), false},
    {5, QStringLiteral("れもん"), QVariant(), {}, true},
    {6, QStringLiteral("ぶどう"), 18.0, QByteArray("\x07", 1), false},
};

// The table through a connection of the test's own, the same on SQLite and
// PostgreSQL but for the names of the types.
void fill(QSqlDatabase& db, const QString& realType, const QString& blobType) {
    // A failed ASSERT returns from this helper only; the failure is recorded, but the caller goes
    // on.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"品目\" (\"番号\" INTEGER, \"名前\" TEXT, \"数量\" ") + realType +
                       QStringLiteral(", \"画像\" ") + blobType + QChar(')')))
        << q.lastError().text().toStdString();
    // The space makes quotes necessary around this table name in any statement. Its single record
    // gives the expected text "a\r\n7\r\n".
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"Order Details\" (\"a\" INTEGER)")));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO \"Order Details\" VALUES (7)")));
    // One binary column and no records, so the same table serves for a character search that has
    // no field to look in and for a display that finds nothing.
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE \"blobs\" (\"x\" ") + blobType + QChar(')')));
    // Prepared once and executed for each row with new bindings. Positions 0 to 3 follow the
    // column order of the CREATE TABLE above, and the apostrophe in O'Brien needs no escaping
    // because it is bound.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO \"品目\" VALUES (?, ?, ?, ?)")));
    for (const Row& r : kRows) {
        q.bindValue(0, r.id);
        q.bindValue(1, r.name);
        // The invalid QVariant of kRows is replaced by a null that carries the type double, so the
        // driver still learns the type of the parameter. The blob below gets the same treatment.
        q.bindValue(2, r.qty.isNull() ? QVariant(QMetaType::fromType<double>()) : r.qty);
        q.bindValue(3, r.blobNull ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(r.blob));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

// Works once per directory: the CREATE TABLE statements in fill would fail on a file that already
// has the tables.
QString makeSqlite(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("data.db"));
    {
        // The inner scope destroys this handle before removeDatabase runs; Qt warns that the
        // connection is still in use if a QSqlDatabase for it is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        fill(db, QStringLiteral("REAL"), QStringLiteral("BLOB"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
    return path;
}

// A CSV has no binary kind: its last column holds what the data box shows.
QString makeCsv(const QTemporaryDir& dir) {
    // The base name is the table name that open() chooses by default, so the CSV can be opened
    // with the same call as the databases.
    const QString path = dir.filePath(QStringLiteral("品目.csv"));
    QString text = QStringLiteral("番号,名前,数量,画像\r\n");
    for (const Row& r : kRows) {
        const QString blob = r.blobNull ? QString() : QStringLiteral("(バイナリ %1 バイト)").arg(r.blob.size());
        // The name with an apostrophe is written as a quoted CSV field, to have one such field in
        // the file. The literal is fixed, so a second name with an apostrophe in kRows would come
        // out as O'Brien too. A missing quantity becomes an empty field, and 15.0 is written as
        // 15.
        text += r.id.toString() + QChar(',') + (r.name.toString().contains(QChar('\'')) ? QStringLiteral("\"O'Brien\"") : r.name.toString()) +
                QChar(',') + (r.qty.isNull() ? QString() : QString::number(r.qty.toDouble())) + QChar(',') + blob +
                QStringLiteral("\r\n");
    }
    // The destructor closes the file on return, so the caller gets a path to complete contents.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932::encode(text).bytes);
    return path;
}

// The PostgreSQL cluster is made and filled once for the whole suite, while dir_ is new for each
// test, so the SQLite and CSV sources are built again from kRows every time.
class Backends : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The object is kept even when the cluster did not come up, because sources() asks it for
        // ok() and why().
        pg_ = new PgCluster;
        if (!pg_->ok()) return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgfixture"));
        // QSqlDatabase takes host, port and user separately, so the URL is split here; the tests
        // themselves pass it whole to DtFlOpnTr.
        const QUrl u(pg_->url());
        db.setHostName(u.host());
        db.setPort(u.port());
        db.setUserName(u.userName());
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) fill(db, QStringLiteral("DOUBLE PRECISION"), QStringLiteral("BYTEA"));
        db.close();
        // Assigning an empty handle drops the last reference to the connection, which must be gone
        // before removeDatabase. makeSqlite gets the same with a scope.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("pgfixture"));
    }
    static void TearDownTestSuite() {
        delete pg_;
        pg_ = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so no test works with an unusable
    // directory.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // The sources that can be had here; PostgreSQL only when its cluster ran.
    std::vector<QString> sources(bool withCsv = true) {
        // Call this once per test, since it creates the files anew in dir_.
        std::vector<QString> s{makeSqlite(dir_)};
        if (withCsv) s.push_back(makeCsv(dir_));
        // Without a cluster the test is marked as failed, so the gap is noticed, but the other
        // sources are still returned and tested.
        if (pg_->ok()) s.push_back(pg_->url());
        else ADD_FAILURE_AT(__FILE__, __LINE__) << "PostgreSQL not tested: " << pg_->why().toStdString();
        return s;
    }

    static PgCluster* pg_;
    // As a fixture member it outlives the Runners in a test body, and its files are removed after
    // them.
    QTemporaryDir dir_;
};
PgCluster* Backends::pg_ = nullptr;

// Opens a source with a DBSet line and chooses the table.
bool open(Runner& r, const QString& source, const char* dbset = "1,0,C,0,1,500,;,|,~",
          const QString& table = QStringLiteral("品目")) {
    // The order matters: the settings first, then the source, then a table of that source. The
    // first step that fails ends the call. The first field of the DBSet line permits data changes
    // with 1 and refuses them with 0.
    if (!DBSetTr(r.in, QString::fromUtf8(dbset))) return false;
    if (!DtFlOpnTr(r.in, source)) return false;
    return FldVw(r.in, table);
}

// Failures come back as text in angle brackets, so a table of cases can expect a message as easily
// as records. "<no sql: " means that the builder gave no statement; a plain "<" means that
// openRecordSet failed, which includes an empty result. The search flag affects the message for
// that: 該当するレコードがない for a search, レコードがない for a display.
QString text(Runner& r, const std::optional<Sql>& sql, bool search = true) {
    if (!sql) return QStringLiteral("<no sql: ") + r.wb->LastMsg + QChar('>');
    QSqlQuery q;
    if (!openRecordSet(r.in, *sql, search, q)) return QStringLiteral("<") + r.wb->LastMsg + QChar('>');
    QString t;
    EXPECT_TRUE(recordText(r.in, q, t));
    return t;
}

TEST_F(Backends, SameSearchSameTextOnEveryBackend) {
    const QString head = QStringLiteral("番号\t名前\t数量\t画像\r\n");
    // In a field query the number before the bracket is the column, counted from 1. "3[>10;<20]"
    // needs both conditions on 数量, so 12.5, 15 and 18 pass while 9, 25 and the NULL do not.
    // "1[I2,4] | 3[B20 AND 30]" takes records 2 and 4 by their number and adds record 3, whose 25
    // lies between 20 and 30.
    const struct {
        const char* what;
        QString query;
        QString expected;
    } cases[] = {
        {"char", QStringLiteral("%ん%"),
         head + QStringLiteral("1\tりんご\t12.5\t(バイナリ 3 バイト)\r\n2\tみかん\t15\t(バイナリ 1 バイト)\r\n5\tれもん\t\t\r\n")},
        {"field", QStringLiteral("3[>10;<20]"),
         head + QStringLiteral("1\tりんご\t12.5\t(バイナリ 3 バイト)\r\n2\tみかん\t15\t(バイナリ 1 バイト)\r\n6\tぶどう\t18\t(バイナリ 1 バイト)\r\n")},
        // ASCII letters in either case; the quote is an ordinary character.
        {"char", QStringLiteral("%o'b%"), head + QStringLiteral("3\tO'Brien\t25\t\r\n")},
        {"field", QStringLiteral("2[='O''Brien']"), head + QStringLiteral("3\tO'Brien\t25\t\r\n")},
        {"field", QStringLiteral("1[I2,4] | 3[B20 AND 30]"),
         head + QStringLiteral("2\tみかん\t15\t(バイナリ 1 バイト)\r\n3\tO'Brien\t25\t\r\n4\tばなな\t9\t(バイナリ 2 バイト)\r\n")},
        // A value that would widen a pasted query finds nothing.
        {"char", QStringLiteral("x' OR '1'='1"), QStringLiteral("<該当するレコードがない>")},
        {"field", QStringLiteral("2[='x'' OR ''1''=''1']"), QStringLiteral("<該当するレコードがない>")},
    };
    for (const QString& src : sources()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(src.toStdString() + " " + c.query.toStdString());
            // A new Runner for each case keeps settings and messages of one search out of the
            // next.
            Runner r;
            ASSERT_TRUE(open(r, src)) << r.wb->LastMsg.toStdString();
            const QString got = QString(c.what) == QStringLiteral("char") ? text(r, charSearchSql(r.in, c.query))
                                                                          : text(r, fieldSearchSql(r.in, c.query));
            EXPECT_EQ(got.toStdString(), c.expected.toStdString());
        }
    }
}

TEST_F(Backends, NamesNeedingQuotesAndTablesOfBinaryFieldsOnly) {
    // The CSV is left out because it holds only the table 品目.
    for (const QString& src : sources(false)) {
        SCOPED_TRACE(src.toStdString());
        Runner r;
        ASSERT_TRUE(open(r, src, "1,0,C,0,1,500,;,|,~", QStringLiteral("Order Details")));
        EXPECT_EQ(text(r, displaySql(r.in), false).toStdString(), "a\r\n7\r\n");
        ASSERT_TRUE(FldVw(r.in, QStringLiteral("blobs")));
        // A character search leaves binary fields out, so here no statement is built at all. The
        // display on the next line does get a statement and fails only for lack of records.
        EXPECT_EQ(text(r, charSearchSql(r.in, QStringLiteral("%a%"))).toStdString(), "<no sql: バイナリフィールドしかない>");
        EXPECT_EQ(text(r, displaySql(r.in), false).toStdString(), "<レコードがない>");
    }
}

// Gives -1 when the record set cannot be opened. That covers an empty table as well, so this never
// reports 0 for one.
int count(Runner& r) {
    QSqlQuery q;
    Sql s{QStringLiteral("SELECT * FROM \"品目\""), {}};
    return openRecordSet(r.in, s, false, q) ? r.wb->db.RcrdSum : -1;
}

TEST_F(Backends, ReadOnlyWhenDataChangesAreOff) {
    for (const QString& src : sources()) {
        SCOPED_TRACE(src.toStdString());
        Runner r;
        ASSERT_TRUE(open(r, src, "0,0,C,0,1,500,;,|,~"));
        // OK is ready for any question, so the refusals below cannot be the result of a cancelled
        // confirmation.
        r.host.okAnswers = {true, true};
        QSqlQuery q;
        for (const char* stmt : {"DROP TABLE \"品目\"", "DELETE FROM \"品目\"", "PRAGMA writable_schema=1"}) {
            EXPECT_EQ(runSql(r.in, QString::fromUtf8(stmt), q, false), SqlRun::Failed);
            EXPECT_EQ(r.wb->LastMsg.toStdString(), "データ変更 が 0 (しない) なので SELECT文 だけ実行できる");
        }
        // Two statements in one text are refused as a whole.
        EXPECT_EQ(runSql(r.in, QStringLiteral("SELECT 1; DROP TABLE \"品目\""), q, false), SqlRun::Failed);
        EXPECT_EQ(r.wb->LastMsg.toStdString(), "SQL文は一度に一つ");
        // The connection itself refuses a change hidden in a SELECT.
        if (src.startsWith(QStringLiteral("postgresql"))) {
            // The text is a single statement and ends in a SELECT, and the refusal carries the
            // server's own read-only wording. This shows that the session is read-only too, apart
            // from the check of the statement text.
            EXPECT_EQ(runSql(r.in, QStringLiteral("WITH d AS (DELETE FROM \"品目\" RETURNING *) SELECT * FROM d"), q,
                             false),
                      SqlRun::Failed);
            EXPECT_TRUE(r.wb->LastMsg.contains(QStringLiteral("read-only"))) << r.wb->LastMsg.toStdString();
        }
        // All six records are left, so none of the refused statements took effect in part.
        EXPECT_EQ(count(r), 6);
    }
}

TEST_F(Backends, ChangesReportRowsAndDropsAreConfirmed) {
    // No CSV here, since imported data cannot be changed.
    for (const QString& src : sources(false)) {
        SCOPED_TRACE(src.toStdString());
        Runner r;
        ASSERT_TRUE(open(r, src));
        QSqlQuery q;
        // Numbers 1 and 2 are below 3, hence the two rows in the message.
        EXPECT_EQ(runSql(r.in, QStringLiteral("UPDATE \"品目\" SET \"数量\" = 1 WHERE \"番号\" < 3"), q, false),
                  SqlRun::Done);
        EXPECT_EQ(r.wb->db.LMssg3.toStdString(), "2 行を変更した");
        EXPECT_EQ(runSql(r.in, QStringLiteral("INSERT INTO \"品目\" (\"番号\") VALUES (7)"), q, false), SqlRun::Done);
        EXPECT_EQ(r.wb->db.LMssg3.toStdString(), "1 行を変更した");
        // "SQL_SELECT" runs SELECTs only.
        EXPECT_EQ(runSql(r.in, QStringLiteral("DELETE FROM \"品目\""), q, true), SqlRun::Failed);
        // Six records plus the one inserted; the refused DELETE took none.
        EXPECT_EQ(count(r), 7);
        // Cancel keeps the table; OK drops it.
        EXPECT_EQ(runSql(r.in, QStringLiteral("DROP TABLE \"品目\""), q, false), SqlRun::Failed);
        // Just one question so far: the DELETE was refused without asking. No answer had been
        // queued for the DROP, which counts as Cancel.
        ASSERT_EQ(r.host.questions.size(), 1u);
        EXPECT_EQ(count(r), 7);
        r.host.okAnswers = {true};
        EXPECT_EQ(runSql(r.in, QStringLiteral("DROP TABLE \"品目\""), q, false), SqlRun::Done);
        // The list of tables must follow the DROP without the source being opened again.
        EXPECT_FALSE(r.wb->db.tables.contains(QStringLiteral("品目")));
        EXPECT_EQ(runSql(r.in, QStringLiteral("SELECT * FROM \"Order Details\""), q, false), SqlRun::Records);
    }
}

// A CHECK condition on a table with records, an index and a view; imported
// records are held to it, all or none.
TEST_F(Backends, CheckConstraintsAndImportsIntoATable) {
    const QString csv = dir_.filePath(QStringLiteral("in.csv"));
    const QString bad = dir_.filePath(QStringLiteral("bad.csv"));
    // The first file has a column メモ that the table lacks; the second breaks the condition only in
    // its second record.
    for (const auto& [path, text] : {std::pair{csv, "名前,数量,メモ\r\nO'Brien,2.5,x\r\nん,10,y\r\n"},
                                     std::pair{bad, "名前,数量\r\na,1\r\nb,-3\r\n"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp932::encode(QString::fromUtf8(text)).bytes);
    }
    for (const QString& src : sources(false)) {
        SCOPED_TRACE(src.toStdString());
        Runner r;
        ASSERT_TRUE(open(r, src));
        QSqlQuery q;
        for (const char* stmt : {"CREATE TABLE \"在庫\" (\"名前\" TEXT, \"数量\" REAL)",
                                 "CREATE INDEX \"在庫_名前\" ON \"在庫\" (\"名前\")",
                                 "CREATE VIEW \"在庫一覧\" AS SELECT * FROM \"在庫\"",
                                 "INSERT INTO \"在庫\" VALUES ('りんご', 1)"})
            ASSERT_EQ(runSql(r.in, QString::fromUtf8(stmt), q, false), SqlRun::Done) << r.wb->LastMsg.toStdString();
        // editTable and importInto take no table name; they work on the table chosen here.
        ASSERT_TRUE(FldVw(r.in, QStringLiteral("在庫")));
        // Conditions the records already break, or that are more than one
        // expression, change nothing.
        EXPECT_FALSE(editTable(r.in, Edit::Check, QStringLiteral("\"数量\" > 5")));
        const char* notOne = "条件は式ひとつ (; -- /* と対にならない括弧は使えない)";
        EXPECT_FALSE(editTable(r.in, Edit::Check, QStringLiteral(" ")));
        EXPECT_EQ(r.wb->LastMsg.toStdString(), "条件がない");
        // "1) OR (1" has as many opening as closing brackets, but the first one closes before any
        // is open. Counting alone would let it through, and inside CHECK (...) it would end the
        // condition early.
        for (const char* e : {"1); DROP TABLE \"在庫\"; --", "1) OR (1", "1 -- x", "(1"}) {
            EXPECT_FALSE(editTable(r.in, Edit::Check, QString::fromUtf8(e)));
            EXPECT_EQ(r.wb->LastMsg.toStdString(), notOne);
        }
        // The last argument names the constraint, which is how the refused INSERT below can be
        // recognised by its message.
        ASSERT_TRUE(editTable(r.in, Edit::Check, QStringLiteral("\"数量\" >= 0"), QStringLiteral("数量は正")))
            << r.wb->LastMsg.toStdString();
        EXPECT_EQ(runSql(r.in, QStringLiteral("INSERT INTO \"在庫\" VALUES ('x', -1)"), q, false), SqlRun::Failed);
        EXPECT_TRUE(r.wb->LastMsg.contains(QStringLiteral("数量は正"))) << r.wb->LastMsg.toStdString();
        ASSERT_TRUE(importInto(r.in, csv)) << r.wb->LastMsg.toStdString();
        EXPECT_EQ(r.wb->db.LMssg3.toStdString(), "2 件のレコードを取り込んだ  (取り込まなかった列: メモ)");
        // Record 1 satisfies the condition and record 2, with -3, does not. The name "a" is
        // missing from the view's text further down, so record 1 was taken back as well.
        EXPECT_FALSE(importInto(r.in, bad));
        EXPECT_TRUE(r.wb->LastMsg.startsWith(QStringLiteral("レコード 2 を取り込めない (何も取り込んでいない): ")))
            << r.wb->LastMsg.toStdString();
        // A key too (SQLite builds the table anew for it as well).
        ASSERT_TRUE(editTable(r.in, Edit::PrimaryKey, QStringLiteral("名前"))) << r.wb->LastMsg.toStdString();
        // ん came in with the import, and 3 satisfies the condition, so only the key can refuse
        // this record.
        EXPECT_EQ(runSql(r.in, QStringLiteral("INSERT INTO \"在庫\" VALUES ('ん', 3)"), q, false), SqlRun::Failed);
        // The view and the index are still there, over the same records.
        EXPECT_EQ(text(r, Sql{QStringLiteral("SELECT * FROM \"在庫一覧\" ORDER BY \"名前\""), {}}).toStdString(),
                  "名前\t数量\r\nO'Brien\t2.5\r\nりんご\t1\r\nん\t10\r\n");
        // sqlite_master exists only in SQLite. Its sql column is NULL for indexes SQLite makes by
        // itself, such as the one behind a key, so the query lists only the index created by
        // statement.
        if (src.startsWith(QStringLiteral("postgresql"))) continue;
        EXPECT_EQ(text(r, Sql{QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), {}}).toStdString(),
                  "name\r\n在庫_名前\r\n");
    }
}

TEST_F(Backends, ImportedCopiesAreReadOnlyAndSaveAsSqlite) {
    Runner r;
    ASSERT_TRUE(open(r, makeCsv(dir_)));
    QSqlQuery q;
    // The DBSet line permits changes here; the refusal comes from the data being imported, as its
    // message says.
    EXPECT_EQ(runSql(r.in, QStringLiteral("DELETE FROM \"品目\""), q, false), SqlRun::Failed);
    EXPECT_EQ(r.wb->LastMsg.toStdString(), "取り込んだデータは読み取り専用 (SQLite で保存すると変更できる)");
    const QString saved = dir_.filePath(QStringLiteral("saved.db"));
    ASSERT_TRUE(saveAsSqlite(r.in, saved)) << r.wb->LastMsg.toStdString();
    // A second Runner opens the saved file from scratch, so the result rests on what was written
    // to disk and not on the state of the first.
    Runner s;
    ASSERT_TRUE(open(s, saved));
    EXPECT_FALSE(s.wb->db.imported);
    EXPECT_EQ(count(s), 6);
}

TEST_F(Backends, UnknownKindsAndMissingFiles) {
    Runner r;
    const QString other = dir_.filePath(QStringLiteral("a.xyz"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    // A leftover name is planted to show that a failed open also clears the tables of an earlier
    // source.
    r.wb->db.tables = QStringList{QStringLiteral("old")};
    EXPECT_FALSE(DtFlOpnTr(r.in, other));
    EXPECT_EQ(r.wb->LastMsg.toStdString(), "処理できないファイル");
    EXPECT_TRUE(r.wb->db.tables.isEmpty());
    EXPECT_EQ(r.wb->db.DtBsFlOpnSw, -1);
    EXPECT_FALSE(DtFlOpnTr(r.in, dir_.filePath(QStringLiteral("none.csv"))));
    EXPECT_EQ(r.wb->LastMsg.toStdString(), "ファイルが見つからない");
    // A query without an open source.
    EXPECT_FALSE(charSearchSql(r.in, QStringLiteral("%a%")));
    // Both opens above failed, so the builder returns no statement and leaves the reason in
    // LastMsg.
    EXPECT_EQ(r.wb->LastMsg.toStdString(), "データベースが開いていない");
}

} // namespace
} // namespace morva::test
