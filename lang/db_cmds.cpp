/*
 * Turns a query mode into a record set and, on request, into text for the data box. DtBsOpnTr is
 * the shared core: it runs the caller's own statement or one built from the current table and
 * field, and leaves the records in q. batchQuery first sets up the state in in.w.db that the core
 * works from, then collects the SQL and text from shared state.
 */
#include "lang/db_cmds.h"
#include "base/workbench.h"
#include "db/dbset.h"
#include "text/pages.h"

namespace morva::dbcmd {

void windowLoaded(Core& in) {
    in.w.tx.dbWindowInUse = true;
    in.w.db.windowLoaded = true;
    db::DBSetTr(in, in.w.set.DBSet);
}

void showInDataBox(Core& in, const QString& text) {
    in.w.tx.DtTxAll = text;
    // cutData gets no text argument, so DtTxAll must be filled before this call.
    pages::cutData(in);
    in.h.setDataBoxVisible(true);
}

bool DtBsOpnTr(Core& in, Mode mode, const QString& query, bool toText, QSqlQuery& q, db::SqlRun* run) {
    DbState& d = in.w.db;
    std::optional<db::Sql> sql;
    bool search = true;
    switch (mode) {
    case Mode::Display:
        d.DtBsOpnSw = toText ? QStringLiteral("SlctT") : QStringLiteral("SlctG");
        sql = db::displaySql(in);
        search = false;
        break;
    case Mode::CharSearch:
        d.DtBsOpnSw = toText ? QStringLiteral("SrchT") : QStringLiteral("SrchG");
        sql = db::charSearchSql(in, query);
        break;
    case Mode::FieldSearch:
        d.DtBsOpnSw = toText ? QStringLiteral("SrchT") : QStringLiteral("SrchG");
        sql = db::fieldSearchSql(in, query);
        break;
    case Mode::Sql:
    case Mode::SqlSelect: {
        d.DtBsOpnSw = QStringLiteral("Exct");
        d.DBSrchRtrnTxt = query;
        const db::SqlRun r = db::runSql(in, query, q, mode == Mode::SqlSelect);
        // Written before the early return, so a caller can tell a statement that returned no
        // records from one that failed.
        if (run) *run = r;
        if (r != db::SqlRun::Records) return false;
        break;
    }
    }
    if (mode != Mode::Sql && mode != Mode::SqlSelect) {
        // An empty sql means the builder gave no statement; testing it first keeps *sql from being
        // dereferenced.
        if (!sql || !db::openRecordSet(in, *sql, search, q)) return false;
        if (run) *run = db::SqlRun::Records;
    }
    d.LMssg3 = QStringLiteral("レコード数  %1").arg(d.RcrdSum);
    if (toText) {
        QString text;
        db::recordText(in, q, text);
        showInDataBox(in, text);
    }
    return true;
}

bool batchQuery(Core& in, const QString& source, const QString& table, const QString& field, Mode mode,
                const QString& query, QString* sql, QString* text) {
    DbState& d = in.w.db;
    if (!db::DBSetTr(in, in.w.set.DBSet)) return false;
    if (!db::DtFlOpnTr(in, source)) return false;
    // The SQL modes name their tables in the statement itself, so table and field are ignored for
    // them.
    if (mode != Mode::Sql && mode != Mode::SqlSelect) {
        if (!d.tables.contains(table)) {
            in.err(QStringLiteral("テーブルがない: ") + table, kErMsg, QStringLiteral("TblVw"));
            return false;
        }
        if (!db::FldVw(in, table)) return false;
        d.FldName = field.isEmpty() ? QStringLiteral("*") : field;
    }
    QSqlQuery q;
    const bool ok = DtBsOpnTr(in, mode, query, true, q);
    // The SQL is handed out even when the run failed, the text only on success; the early returns
    // above leave both untouched.
    if (sql) *sql = d.SrcSet;
    if (ok && text) *text = in.w.tx.DtTxAll;
    return ok;
}

} // namespace morva::dbcmd
