/*
 * Changes the open database's tables, columns and rows on request, and turns rows into text for
 * the clipboard. editTable checks the database state and the names first, then builds SQL
 * statements and runs them, asking before a deletion. A primary key or a CHECK on SQLite leaves
 * that path for rebuildSqlite, which replaces the whole table. Refusals and SQL errors go through
 * one helper that keeps the message in DbState and returns false, so the caller has both. copyText
 * stands apart and touches no database.
 */
#include "db/database.h"
#include "base/workbench.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace morva::db {
namespace {

const QString kProc = QStringLiteral("DtEdtTr");

// The result is false in every case, so a check can report and leave in a single return statement.
bool fail(Core& in, const QString& text) {
    in.w.db.LMssg3 = text;
    in.err(text, kErMsg, kProc);
    return false;
}

// Where the table's name ends in its CREATE TABLE text (as SQLite keeps it).
qsizetype nameEnd(const QString& sql) {
    // A virtual table's text starts CREATE VIRTUAL TABLE and does not match; the -1 makes
    // rebuildSqlite refuse it.
    static const QRegularExpression head(QStringLiteral("^\\s*CREATE\\s+(TEMP\\w*\\s+)?TABLE\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) return -1;
    qsizetype i = m.capturedEnd();
    for (;;) {
        if (i >= sql.size()) return -1;
        const QChar c = sql[i];
        if (c == QChar('"') || c == QChar('`') || c == QChar('[') || c == QChar('\'')) {
            const QChar close = c == QChar('[') ? QChar(']') : c;
            for (++i; i < sql.size(); ++i)
                if (sql[i] == close) {
                    // A doubled quote belongs to the name, so "a""b" is one name. Brackets have no
                    // such escape and end at the first ].
                    if (close != QChar(']') && i + 1 < sql.size() && sql[i + 1] == close) ++i;
                    else break;
                }
            ++i;
        } else {
            while (i < sql.size() && !sql[i].isSpace() && sql[i] != QChar('(') && sql[i] != QChar('.')) ++i;
        }
        // A dot means another part follows, so the loop goes round again. In CREATE TABLE "a.b"
        // (x) the dot lies inside the quotes, and the result is 18, just after the closing one.
        if (i < sql.size() && sql[i] == QChar('.')) ++i;   // schema.table
        else return i;
    }
}

// A condition is one expression: no second statement, no parenthesis that
// closes the CHECK ( ... ) around it.
bool oneExpression(const QString& e) {
    // The comment marks are looked for in the whole text, so even a value like 'a--b' is refused.
    // A comment left in the condition would swallow the parenthesis that is put after it.
    if (splitStatements(e).size() != 1 || e.contains(QStringLiteral("--")) || e.contains(QStringLiteral("/*")))
        return false;
    // Counts parentheses outside quotes. x IN (1, 2) goes to 1, back to 0 and passes; a > 0) OR (b
    // > 0 drops to -1 at its first ) and is refused, although it has as many ) as (.
    int depth = 0;
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e[i];
        if (c == QChar('\'') || c == QChar('"')) {
            // A doubled quote reads as one text ending and the next starting at once, which skips
            // the same characters.
            for (++i; i < e.size() && e[i] != c; ++i) {}
            if (i >= e.size()) return false;
        } else if (c == QChar('(')) {
            ++depth;
        } else if (c == QChar(')') && --depth < 0) {
            return false;
        } else if (c == QChar(';')) {
            return false;
        }
    }
    return depth == 0;
}

// SQLite has no ALTER TABLE ... ADD CONSTRAINT: the table is made again
// with the clause, its records copied in, its indexes and triggers made
// again; all in one transaction.
bool rebuildSqlite(Core& in, const QString& table, const QString& clause) {
    QSqlDatabase db = connection(in.w.db);
    QSqlQuery q(db);
    // This comparison minds case, so the table has to be spelled as the database holds it.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    if (!q.exec() || !q.next()) return fail(in, QStringLiteral("テーブルの定義がない"));
    const QString create = q.value(0).toString();
    // The last ) closes the column list. What follows it, such as WITHOUT ROWID, is carried over
    // behind the new clause.
    const qsizetype end = nameEnd(create), close = create.lastIndexOf(QChar(')'));
    if (end < 0 || close < end) return fail(in, QStringLiteral("テーブルの定義を読めない"));
    QStringList tables = db.tables(QSql::AllTables);
    QString tmp = QStringLiteral("morva_new");
    for (int k = 2; tables.contains(tmp, Qt::CaseInsensitive); ++k) tmp = QStringLiteral("morva_new_%1").arg(k);
    const Target t = target(in.w.db);
    // From CREATE TABLE "t"(a TEXT) and PRIMARY KEY ("a") comes CREATE TABLE "morva_new"(a TEXT,
    // PRIMARY KEY ("a")). Types, defaults and older constraints survive because their text is
    // reused as it stands.
    const QString made = QStringLiteral("CREATE TABLE ") + quoteName(t, tmp) + create.mid(end, close - end) +
                         QStringLiteral(", ") + clause + create.mid(close);
    QStringList again;
    // Read before the DROP, which deletes indexes and triggers along with the table. Entries
    // without sql are the indexes SQLite makes by itself for UNIQUE and PRIMARY KEY; the new
    // CREATE TABLE brings those back.
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN ('index', 'trigger') "
                             "AND sql IS NOT NULL"));
    q.addBindValue(table);
    if (!q.exec()) return fail(in, QStringLiteral("SQL エラー: ") + q.lastError().text());
    while (q.next()) again << q.value(0).toString();
    q.finish();
    // SQLite ignores a change of foreign_keys inside a transaction, so it is read and switched off
    // before one starts. Left on, DROP TABLE would first delete the records, which can fail or
    // cascade into tables that refer to them.
    bool foreignKeys = false;
    if (q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next()) foreignKeys = q.value(0).toBool();
    q.finish();
    // The views that name the table keep naming it.
    q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    q.exec(QStringLiteral("PRAGMA legacy_alter_table = ON"));
    const QString name = quoteName(t, table);
    // The order matters: records are copied before the old table goes, the name is free only after
    // the DROP, and the indexes and triggers name the final table, so they come after the rename.
    // Triggers made that late do not fire on the copy either.
    QStringList steps{made, QStringLiteral("INSERT INTO ") + quoteName(t, tmp) + QStringLiteral(" SELECT * FROM ") + name,
                      QStringLiteral("DROP TABLE ") + name,
                      QStringLiteral("ALTER TABLE ") + quoteName(t, tmp) + QStringLiteral(" RENAME TO ") + name};
    steps += again;
    QString error;
    if (!db.transaction()) {
        error = db.lastError().text();
    } else {
        for (int i = 0; i < steps.size() && error.isEmpty(); ++i)
            if (!q.exec(steps[i])) {
                error = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
                // Step 1 is the copy, where the existing records first meet the new clause.
                if (i == 1) error = QStringLiteral("今のレコードが条件に合わない: ") + error;
            }
        if (error.isEmpty() && !db.commit()) error = db.lastError().text();
        // Also reached when the commit itself failed, so that the connection does not stay inside
        // the transaction.
        if (!error.isEmpty()) db.rollback();
    }
    // These settings belong to the connection and outlast the transaction, so they are put back
    // after success and failure alike; foreign_keys is switched on just where it was on before.
    q.exec(QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    if (foreignKeys) q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (!error.isEmpty()) return fail(in, QStringLiteral("変更できない: ") + error);
    return true;
}

} // namespace

bool editTable(Core& in, Edit what, const QString& a, const QString& b, const QString& c) {
    DbState& d = in.w.db;
    if (!isOpen(d)) return fail(in, QStringLiteral("データベースが開いていない"));
    if (!d.allowChange) return fail(in, QStringLiteral("データ変更 が 0 (しない) なので変更できない"));
    if (d.imported) return fail(in, QStringLiteral("取り込んだデータは読み取り専用 (SQLite で保存すると変更できる)"));
    const Target t = target(d);
    const QString table = quoteName(t, d.TblName);
    const bool needsTable = what != Edit::AddTable && what != Edit::DropTable && what != Edit::DropView;
    if (needsTable && d.TblName.isEmpty()) return fail(in, QStringLiteral("テーブルが選ばれていない"));
    // AddRows may come with an empty a, which means one row. For Check, a is the condition and not
    // a name, hence the other message.
    if ((what != Edit::AddRows && a.trimmed().isEmpty()) ||
        ((what == Edit::JoinColumns || what == Edit::CountSame) && b.trimmed().isEmpty()))
        return fail(in, what == Edit::Check ? QStringLiteral("条件がない") : QStringLiteral("名前がない"));
    QStringList stmts;
    switch (what) {
    case Edit::AddRows: {
        bool ok = false;
        const int n = a.isEmpty() ? 1 : a.toInt(&ok);
        // Text that is no number, or one too large for int, leaves ok false and is refused like 0
        // or 100001.
        if ((!a.isEmpty() && !ok) || n < 1 || n > 100000) return fail(in, QStringLiteral("行数が正しくない (1～100000)"));
        for (int i = 0; i < n; ++i) stmts << QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
        break;
    }
    case Edit::AddColumn:
        stmts << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + quoteName(t, a) +
                     QStringLiteral(" TEXT");
        break;
    case Edit::DropColumn:
        stmts << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP COLUMN ") + quoteName(t, a);
        break;
    case Edit::AddTable:
        stmts << QStringLiteral("CREATE TABLE ") + quoteName(t, a) + QStringLiteral(" (") +
                     quoteName(t, b.isEmpty() ? QStringLiteral("F1") : b) + QStringLiteral(" TEXT)");
        break;
    case Edit::DropTable:
        stmts << QStringLiteral("DROP TABLE ") + quoteName(t, a);
        break;
    case Edit::DropView:
        stmts << QStringLiteral("DROP VIEW ") + quoteName(t, a);
        break;
    case Edit::JoinColumns:
        // a and b joined, recorded in c.
        if (c.trimmed().isEmpty()) return fail(in, QStringLiteral("名前がない"));
        // || with a NULL gives NULL, so each side is turned into an empty text first: 'ab' and
        // NULL are recorded as 'ab'.
        stmts << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + quoteName(t, c) +
                     QStringLiteral(" = COALESCE(CAST(") + quoteName(t, a) +
                     QStringLiteral(" AS TEXT), '') || COALESCE(CAST(") + quoteName(t, b) +
                     QStringLiteral(" AS TEXT), '')");
        break;
    case Edit::CountSame:
        // How many records hold the same value of a, recorded in b.
        stmts << QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + quoteName(t, b) +
                     QStringLiteral(" = (SELECT COUNT(*) FROM ") + table + QStringLiteral(" AS morva_t2 WHERE morva_t2.") +
                     quoteName(t, a) + QStringLiteral(" = ") + table + QChar('.') + quoteName(t, a) + QChar(')');
        break;
    case Edit::PrimaryKey:
    case Edit::Check: {
        QString clause;
        if (what == Edit::PrimaryKey) {
            clause = QStringLiteral("PRIMARY KEY (") + quoteName(t, a) + QChar(')');
        } else {
            // The condition enters the statement as text, because a constraint cannot take bound
            // values; it must therefore stay within its own parentheses.
            if (!oneExpression(a)) return fail(in, QStringLiteral("条件は式ひとつ (; -- /* と対にならない括弧は使えない)"));
            clause = (b.trimmed().isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + quoteName(t, b.trimmed()) + QChar(' ')) +
                     QStringLiteral("CHECK (") + a.trimmed() + QChar(')');
        }
        // SQLite leaves here, with no statement for the loop below, so the message and the TblVw
        // and FldVw calls of the common ending are made here too.
        if (d.backend == DbBackend::SQLite) {
            if (!rebuildSqlite(in, d.TblName, clause)) return false;
            d.LMssg3 = QStringLiteral("実行した");
            TblVw(in);
            if (d.tables.contains(d.TblName)) FldVw(in, d.TblName);
            return true;
        }
        stmts << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + clause;
        break;
    }
    }
    const bool deleting = what == Edit::DropColumn || what == Edit::DropTable || what == Edit::DropView;
    // Each kind of deletion builds exactly one statement, so the question shows the very SQL that
    // will run.
    if (deleting && !in.h.askOkCancel(QStringLiteral("削除する: ") + stmts.front())) {
        d.LMssg3 = QStringLiteral("削除を取り消した");
        return false;
    }
    QSqlDatabase db = connection(d);
    QSqlQuery q(db);
    // AddRows with a count above 1 is the one case with several statements. They share a
    // transaction, so a failing INSERT is answered by rolling back the ones before it.
    const bool many = stmts.size() > 1;
    if (many) db.transaction();
    for (const QString& s : stmts)
        if (!q.exec(s)) {
            const QString e = q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText();
            if (many) db.rollback();
            return fail(in, QStringLiteral("SQL エラー: ") + e);
        }
    if (many) db.commit();
    d.LMssg3 = QStringLiteral("実行した");
    TblVw(in);
    // The current table may be the one just dropped, so its fields are asked for only while it is
    // still listed.
    if (d.tables.contains(d.TblName)) FldVw(in, d.TblName);
    return true;
}

// Rows end in CRLF, the last one too. CSV parts fields with commas, any other mode with tabs; mode
// L also flattens line breaks, so that a record stays on one line.
QString copyText(const std::vector<QStringList>& rows, const QString& mode) {
    if (mode == QStringLiteral("CSV")) {
        // The text itself, not its bytes: the clipboard takes Unicode.
        QString text;
        for (const QStringList& r : rows) {
            QStringList f;
            for (QString v : r) {
                // a"b becomes "a""b", while a plain ab stays without quotes.
                if (v.contains(QChar(',')) || v.contains(QChar('"')) || v.contains(QChar('\n')) || v.contains(QChar('\r')))
                    v = QChar('"') + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
                f << v;
            }
            text += f.join(QChar(',')) + QStringLiteral("\r\n");
        }
        return text;
    }
    QString text;
    for (const QStringList& r : rows) {
        QStringList f = r;
        if (mode == QStringLiteral("L"))
            for (QString& v : f) {
                // The pair has to go first, or each CRLF would leave two spaces.
                v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                v.replace(QChar('\n'), QChar(' '));
                v.replace(QChar('\r'), QChar(' '));
            }
        text += f.join(QChar('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace morva::db
