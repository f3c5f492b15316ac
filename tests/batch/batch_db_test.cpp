// Batch mode's database search: the SQL on standard error, the records on
// standard output as the data box shows them.
#include "batch_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace morva::test {
namespace {

// Opens a two-record CSV file as a database and runs one batch search per case. All cases share
// that file and the base arguments; each gives its exit status, its whole standard output and a
// fragment that standard error must contain.
TEST(BatchDb, SearchesPrintSqlAndRecords) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("t.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The quoted name holds a comma and an apostrophe: the comma must not split the field, and the
    // apostrophe must survive as part of the pattern %o'b%.
    f.write("id,name\r\n1,\"O'Brien, Pat\"\r\n2,x\r\n");
    f.close();
    struct Case {
        QStringList args;
        int exit;
        std::string out, errHas;
    };
    const QStringList base{QStringLiteral("--batch"), QStringLiteral("--db"), csv, QStringLiteral("--db-table"),
                           QStringLiteral("t")};
    // Status 1 is a search that cannot be done, here field 3 of a table with two; status 2 is a
    // command line without any search.
    const Case cases[] = {
        {base + QStringList{QStringLiteral("--db-char"), QStringLiteral("%o'b%")}, 0,
         "id\tname\r\n1\tO'Brien, Pat\r\n", "SQL: SELECT * FROM \"t\" WHERE (("},
        {base + QStringList{QStringLiteral("--db-field"), QStringLiteral("id"), QStringLiteral("--db-field-search"),
                            QStringLiteral("1[>1]")},
         0, "id\tname\r\n2\tx\r\n", "values: 1"},
        {base + QStringList{QStringLiteral("--db-field-search"), QStringLiteral("3[=1]")}, 1, "",
         "morva: フィールドNo. が不正"},
        {QStringList{QStringLiteral("--batch"), QStringLiteral("--db"), csv, QStringLiteral("--db-sql"),
                     QStringLiteral("SELECT count(*) AS n FROM t")},
         0, "n\r\n2\r\n", "SQL: SELECT count(*) AS n FROM t"},
        {base, 2, "", "give one of --db-char"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QChar(' ')).toStdString());
        const Result r = runMorva(c.args);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace morva::test
