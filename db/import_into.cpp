// Importing a data file's records into the current table: the file is read
// into a scratch SQLite database the way it is opened, then its records go
// into the table in one transaction, fields matched by name.
#include "db/database.h"
#include "db/import.h"
#include "base/filename.h"
#include "base/workbench.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace morva::db {
namespace {

const QString kProc = QStringLiteral("DtImprtTr");

bool fail(Core& in, const QString& text) {
    in.w.db.LMssg3 = text;
    in.err(text, kErMsg, kProc);
    return false;
}

// Prefers the database's own message; Qt's text serves when the driver gave none.
QString errorText(const QSqlError& e) {
    return e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
}

// Pairs the source table's columns with d.fields, then copies record by record through one
// prepared INSERT. The two tables sit on different connections, so a single INSERT ... SELECT
// cannot reach both.
bool copyRecords(Core& in, QSqlDatabase& src, const QString& from) {
    DbState& d = in.w.db;
    QSqlDatabase dst = connection(d);
    const Target t = target(d);
    const QSqlRecord have = src.record(from);
    QStringList srcCols, dstCols, marks, left;
    for (int i = 0; i < have.count(); ++i) {
        const QString n = have.fieldName(i);
        const auto f = std::find_if(d.fields.begin(), d.fields.end(),
                                    [&](const DbField& x) { return x.name.compare(n, Qt::CaseInsensitive) == 0; });
        // A source field stays out when the table has no such field or an earlier one has taken
        // it, since an INSERT may not name a column twice. Name and memo against a table with NAME
        // and AGE: Name goes to NAME, memo is listed in left, and AGE is not named in the INSERT.
        if (f == d.fields.end() || dstCols.contains(quoteName(t, f->name))) {
            left << n;
            continue;
        }
        // The three lists grow together, so position i means the same field in the SELECT, the
        // INSERT and the binding. Each side is quoted by the rules of its own database.
        srcCols << src.driver()->escapeIdentifier(n, QSqlDriver::FieldName);
        dstCols << quoteName(t, f->name);
        marks << QStringLiteral("?");
    }
    if (dstCols.isEmpty())
        return fail(in, QStringLiteral("テーブルの列と同じ名前の列がない (見出しの行を列名に合わせる)"));
    QSqlQuery read(src);
    // Has to be set before exec; the records are then read one after another without Qt caching
    // those already passed.
    read.setForwardOnly(true);
    if (!read.exec(QStringLiteral("SELECT ") + srcCols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                   src.driver()->escapeIdentifier(from, QSqlDriver::TableName)))
        return fail(in, QStringLiteral("読めない: ") + errorText(read.lastError()));
    QSqlQuery put(dst);
    if (!put.prepare(QStringLiteral("INSERT INTO ") + quoteName(t, d.TblName) + QStringLiteral(" (") +
                     dstCols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                     marks.join(QStringLiteral(", ")) + QChar(')')))
        return fail(in, QStringLiteral("SQL エラー: ") + errorText(put.lastError()));
    // All or nothing: a driver without transactions is not written to.
    if (!dst.driver()->hasFeature(QSqlDriver::Transactions) || !dst.transaction())
        return fail(in, QStringLiteral("トランザクションを使えないので取り込まない"));
    Checkpoint cp(in);
    int n = 0;
    while (read.next()) {
        for (int i = 0; i < dstCols.size(); ++i) put.bindValue(i, read.value(i));
        if (!put.exec()) {
            const QString e = errorText(put.lastError());
            dst.rollback();
            // n counts the records already put in, so after two good ones a failure names record
            // 3.
            return fail(in, QStringLiteral("レコード %1 を取り込めない (何も取り込んでいない): ").arg(n + 1) + e);
        }
        ++n;
        if (!cp.ok()) {
            dst.rollback();
            return fail(in, QStringLiteral("中止した (何も取り込んでいない)"));
        }
    }
    if (!dst.commit()) {
        const QString e = errorText(dst.lastError());
        dst.rollback();
        return fail(in, QStringLiteral("取り込めない: ") + e);
    }
    d.LMssg3 = QStringLiteral("%1 件のレコードを取り込んだ").arg(n);
    if (!left.isEmpty()) d.LMssg3 += QStringLiteral("  (取り込まなかった列: ") + left.join(QStringLiteral(", ")) + QChar(')');
    in.setLbl(Lbl2, d.LMssg3);
    return true;
}

} // namespace

bool importInto(Core& in, const QString& path) {
    DbState& d = in.w.db;
    // Reported under the kind DBNOpn, so it does not go through fail, which reports kErMsg.
    if (!isOpen(d)) {
        in.w.db.LMssg3 = QStringLiteral("データベースが開いていない");
        in.err(in.w.db.LMssg3, QStringLiteral("DBNOpn"), kProc);
        return false;
    }
    if (!d.allowChange) return fail(in, QStringLiteral("データ変更 が 0 (しない) なので取り込めない"));
    if (d.imported) return fail(in, QStringLiteral("取り込んだデータは読み取り専用 (SQLite で保存すると変更できる)"));
    if (d.TblName.isEmpty()) return fail(in, QStringLiteral("テーブルが選ばれていない"));
    if (d.fields.empty()) return fail(in, QStringLiteral("フィールドがない"));
    const QString file = localPath(path);
    int kind = FlKind(file);
    // A KindDb file goes on only if its header reads as a Paradox table; otherwise kind 0 sends it
    // to the refusal below.
    if (kind == KindDb && !isParadoxFile(file)) kind = 0;
    if (kind != KindCsv && kind != KindTxt && kind != KindMdb && kind != KindXls && kind != KindDb && kind != KindDbf)
        return fail(in, QStringLiteral("処理できないファイル"));
    // Adding a connection under a name in use would replace the older one, so each import counts
    // up to a fresh name.
    static int serial = 0;
    const QString name = QStringLiteral("morva_import_%1").arg(++serial);
    bool ok = false;
    {
        QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        src.setDatabaseName(QStringLiteral(":memory:"));
        QString why;
        if (!src.open()) {
            fail(in, errorText(src.lastError()));
        } else if (!readDataFile(in, src, file, kind, &why)) {
            fail(in, splitPath(file).name + QStringLiteral(": ") + why);
        } else {
            const QStringList tables = src.tables(QSql::Tables);
            std::optional<QString> from;
            // A single table is taken without asking. A cancelled choice sets ErrStop and leaves
            // from empty, so nothing is copied and the result is false without a message.
            if (tables.size() == 1) from = tables.front();
            else if (tables.isEmpty()) fail(in, QStringLiteral("取り込むデータがない"));
            else if (!(from = in.h.askChoice(QStringLiteral("取り込むテーブル"), tables))) in.w.ErrStop = 32755;
            if (from && !tables.contains(*from)) fail(in, QStringLiteral("テーブルがない: ") + *from);
            else if (from) ok = copyRecords(in, src, *from);
        }
        src.close();
    }
    // Stands after the block because Qt wants the QSqlDatabase object and its queries gone before
    // their connection is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace morva::db
