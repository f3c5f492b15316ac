#include "db/database.h"
#include "base/workbench.h"

#include <QSqlError>

namespace morva::db {
namespace {

const QString kProc = QStringLiteral("DtEdtTr");

bool fail(Core& in, const QString& text) {
    in.w.db.LMssg3 = text;
    in.err(text, kErMsg, kProc);
    return false;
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
    if ((what != Edit::AddRows && a.trimmed().isEmpty()) ||
        ((what == Edit::JoinColumns || what == Edit::CountSame) && b.trimmed().isEmpty()))
        return fail(in, QStringLiteral("名前がない"));
    QStringList stmts;
    switch (what) {
    case Edit::AddRows: {
        bool ok = false;
        const int n = a.isEmpty() ? 1 : a.toInt(&ok);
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
        if (d.backend == DbBackend::SQLite)
            return fail(in, QStringLiteral("SQLite では後からキーを設定できない (テーブルの追加で作る)"));
        stmts << QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD PRIMARY KEY (") + quoteName(t, a) +
                     QChar(')');
        break;
    }
    const bool deleting = what == Edit::DropColumn || what == Edit::DropTable || what == Edit::DropView;
    if (deleting && !in.h.askOkCancel(QStringLiteral("削除する: ") + stmts.front())) {
        d.LMssg3 = QStringLiteral("削除を取り消した");
        return false;
    }
    QSqlDatabase db = connection(d);
    QSqlQuery q(db);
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
    if (d.tables.contains(d.TblName)) FldVw(in, d.TblName);
    return true;
}

QString copyText(const std::vector<QStringList>& rows, const QString& mode) {
    if (mode == QStringLiteral("CSV")) {
        // The text itself, not its bytes: the clipboard takes Unicode.
        QString text;
        for (const QStringList& r : rows) {
            QStringList f;
            for (QString v : r) {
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
                v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                v.replace(QChar('\n'), QChar(' '));
                v.replace(QChar('\r'), QChar(' '));
            }
        text += f.join(QChar('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

} // namespace morva::db
