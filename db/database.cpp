/*
 * Opens one data source at a time for the database window and runs SQL on it through Qt's SQL
 * module. DtFlOpnTr closes the old source, picks an opener from the text or the file and, on
 * success, stores the connection name in DbState, where connection looks it up. SQLite files,
 * PostgreSQL and ODBC are used in place; other kinds are copied into an in-memory SQLite database
 * by the import functions further down. A search needs TblName and fields from FldVw first; its
 * Sql then goes to openRecordSet. report returns false, so that callers can return its result
 * directly.
 */
#include "db/database.h"
#include "db/import.h"
#include "base/filename.h"
#include "base/numtext.h"
#include "base/safe_write.h"
#include "base/workbench.h"
#include "base/cp932.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

namespace morva::db {
namespace {

const QString kOpen = QStringLiteral("DtFlOpnTr");
const QString kConn = QStringLiteral("CnnctnStrngTr");
const QString kOpnTr = QStringLiteral("DtBsOpnTr");
// Passed as the kind of a message, in place of kErMsg, when no database is open. The three names
// above are passed as the procedure.
const QString kNoDb = QStringLiteral("DBNOpn");

// A message of the window: in LMssg3 and through the one error report.
bool report(Core& in, const QString& text, const QString& kind, const QString& proc) {
    in.w.db.LMssg3 = text;
    in.err(text, kind, proc);
    return false;
}
bool message(Core& in, const QString& text, const QString& proc) { return report(in, text, kErMsg, proc); }

QString newConnectionName() {
    // The counter makes each name new. Qt replaces a connection when its name is added again, so a
    // reused name would disturb a source still held under it.
    static int n = 0;
    return QStringLiteral("morva_db_%1").arg(++n);
}

bool isSqliteFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The signature is 16 bytes long including its closing NUL, hence the explicit length. An
    // empty file does not match, so DtFlOpnTr tests for that case separately.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

Dialect dialectOf(DbBackend b) {
    switch (b) {
    case DbBackend::SQLite: return Dialect::SQLite;
    case DbBackend::PostgreSQL: return Dialect::PostgreSQL;
    default: return Dialect::Other;
    }
}

QString sqlError(const QSqlError& e) {
    // The database's own words come first; the general text of Qt is the fallback when the driver
    // gave none.
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// A text without any password it carried (URL user info, PWD=...).
QString withoutPassword(const QString& text) {
    QString t = text;
    // The braced form is tried first because a value in braces may hold a semicolon:
    // `DSN=x;PWD={a;b};UID=u` becomes `DSN=x;PWD=***;UID=u`.
    static const QRegularExpression pwd(QStringLiteral("(PWD|PASSWORD)\\s*=\\s*(\\{[^}]*\\}|[^;]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    t.replace(pwd, QStringLiteral("\\1=***"));
    return t;
}

QSqlDatabase memoryDb(const QString& name) {
    // Such a database lives only as long as its connection is open, and another connection to
    // `:memory:` would see a different, empty one. The import must therefore run on this same
    // connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    return db;
}

bool readAll(const QString& path, QByteArray& bytes, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why) *why = f.errorString();
        return false;
    }
    bytes = f.readAll();
    // QFile::readAll has no failure result of its own, so a read that broke off shows only in
    // error(). On failure `bytes` may hold a part of the file.
    if (f.error() != QFileDevice::NoError) {
        if (why) *why = f.errorString();
        return false;
    }
    return true;
}

QString baseName(const QString& path) {
    QString n = splitPath(path).name;
    // The result becomes the table name: `a.b.csv` gives `a.b`. With a dot only at the start, as
    // in `.csv`, the name is kept whole.
    const qsizetype dot = n.lastIndexOf(QChar('.'));
    return dot > 0 ? n.left(dot) : n;
}

// --- opening by kind ---

bool openSqliteFile(Core& in, const QString& path, const QString& name) {
    DbState& d = in.w.db;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // The option must be set before open(), since Qt applies connect options only when the
    // connection is opened.
    if (!d.allowChange) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) return message(in, QStringLiteral("開けない: ") + sqlError(db.lastError()), kOpen);
    d.backend = DbBackend::SQLite;
    d.readOnly = !d.allowChange;
    return true;
}

} // namespace

bool readDataFile(Core& in, QSqlDatabase& db, const QString& path, int kind, QString* why) {
    // Fills an open SQLite connection from one file, choosing the importer by `kind`. The steps
    // are chained with &&, so the first one that fails ends the work and leaves its reason in
    // `why`.
    QByteArray bytes;
    const QString table = baseName(path);
    if (kind == KindCsv || kind == KindTxt) {
        CsvTable t;
        return readAll(path, bytes, why) && parseCsv(bytes, t, why) && importCsv(db, table, t, why);
    }
    // 105 and 106 are the two kinds DtFlOpnTr sets from its dBase or FoxPro question; both are
    // read by the same importer as KindDbf.
    if (kind == 105 || kind == 106 || kind == KindDbf)
        return readAll(path, bytes, why) && importDbf(db, table, bytes, why);
    if (kind == KindXls) return importXls(db, path, why);
    if (kind == KindDb) return importParadox(db, table, path, why);
    if (kind == KindMdb) {
        QByteArray schema, list;
        QString e;
        // The schema is run first because the exported rows are INSERT statements that need their
        // tables. The || chain stops at the first failure, whose reason is then in `e`.
        if (!in.h.runTool(QStringLiteral("mdb-schema"), {path, QStringLiteral("sqlite")}, &schema, &e) ||
            !importSqlScript(db, schema, &e) ||
            !in.h.runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path}, &list, &e)) {
            if (why) *why = QStringLiteral("MDB を読めない: ") + e;
            return false;
        }
        // The list has one table name on a line, and splitting leaves an empty piece after the
        // last line break. Each table is exported and inserted by itself, so an error can name the
        // table.
        for (const QByteArray& line : list.split('\n')) {
            const QString name = QString::fromUtf8(line).trimmed();
            if (name.isEmpty()) continue;
            QByteArray rows;
            if (!in.h.runTool(QStringLiteral("mdb-export"),
                              {QStringLiteral("-I"), QStringLiteral("sqlite"), QStringLiteral("-q"),
                               QStringLiteral("'"), QStringLiteral("-b"), QStringLiteral("hex"), path, name},
                              &rows, &e) ||
                !importSqlScript(db, rows, &e)) {
                if (why) *why = QStringLiteral("MDB を読めない (") + name + QStringLiteral("): ") + e;
                return false;
            }
        }
        return true;
    }
    if (why) *why = QStringLiteral("処理できないファイル");
    return false;
}

namespace {

bool openImported(Core& in, const QString& path, int kind, const QString& name) {
    DbState& d = in.w.db;
    QSqlDatabase db = memoryDb(name);
    if (!db.open()) return message(in, sqlError(db.lastError()), kOpen);
    // The copy is an ordinary SQLite database from here on, so searches and saveAsSqlite treat it
    // as one. `imported` is what makes runSql refuse changes, which would reach only the copy in
    // memory and not the file.
    d.backend = DbBackend::SQLite;
    d.imported = true;
    d.readOnly = true;
    QString why;
    if (readDataFile(in, db, path, kind, &why)) return true;
    // The tools' reports name the file themselves.
    if (kind == KindMdb) return message(in, why, kOpen);
    return message(in, splitPath(path).name + QStringLiteral(": ") + why, kOpen);
}

bool openPostgres(Core& in, const QString& text, const QString& name) {
    DbState& d = in.w.db;
    QUrl u(text);
    if (!u.isValid() || u.path().size() < 2)
        return message(in, QStringLiteral("接続文字列が正しくない (postgresql://ユーザー@ホスト:ポート/データベース)"), kConn);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const QUrlQuery query(u);
    // A `host` item in the query part wins over the host in the URL, which allows hosts that
    // cannot stand there, such as a socket directory.
    db.setHostName(query.hasQueryItem(QStringLiteral("host")) ? query.queryItemValue(QStringLiteral("host"))
                                                              : u.host());
    // QUrl gives -1 when the text has no port; the driver's default is then left in place.
    if (u.port() > 0) db.setPort(u.port());
    db.setDatabaseName(u.path().mid(1));
    db.setUserName(u.userName());
    // A password in the text is used for this connection only; none is kept.
    if (!u.password().isEmpty()) db.setPassword(u.password());
    // Asks the server to start transactions as read-only by default, in addition to the check of
    // allowChange in runSql.
    if (!d.allowChange)
        db.setConnectOptions(QStringLiteral("options='-c default_transaction_read_only=on'"));
    bool ok = db.open();
    // Only an error that speaks of a password leads to the question; an unknown host or database
    // is reported at once.
    if (!ok && sqlError(db.lastError()).contains(QStringLiteral("password"), Qt::CaseInsensitive)) {
        // libpq found no password in ~/.pgpass: ask, and forget it after.
        const std::optional<QString> pw = in.h.askPassword(u.userName() + QChar('@') + u.host() +
                                                           QStringLiteral(" のパスワード"));
        // Cancelling is not an error message: ErrStop takes the same value as for a cancelled
        // dBase question, and the caller sees a plain false.
        if (!pw) {
            in.w.ErrStop = 32755;
            return false;
        }
        db.setPassword(*pw);
        ok = db.open();
        // The connection object outlives this function, so the typed password is cleared whether
        // or not the second attempt succeeded.
        db.setPassword(QString());
    }
    if (!ok) return message(in, QStringLiteral("接続できない: ") + sqlError(db.lastError()), kConn);
    // CnnctnSet receives the URL without its password part.
    u.setPassword(QString());
    d.CnnctnSet = u.toString();
    d.backend = DbBackend::PostgreSQL;
    d.readOnly = !d.allowChange;
    return true;
}

bool openOdbc(Core& in, const QString& text, const QString& name) {
    DbState& d = in.w.db;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    // The ODBC driver of Qt accepts a whole connection string in place of a data source name, so
    // the text goes in unchanged. Only the copy kept in CnnctnSet is masked.
    db.setDatabaseName(text);
    if (!d.allowChange) db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
    if (!db.open()) return message(in, QStringLiteral("接続できない: ") + sqlError(db.lastError()), kConn);
    d.CnnctnSet = withoutPassword(text);
    d.backend = DbBackend::ODBC;
    d.readOnly = !d.allowChange;
    return true;
}

bool isOdbcText(const QString& s) {
    // A loose test by content. DtFlOpnTr asks first whether a file of that name exists, so a file
    // whose name contains `DSN=` is still opened as a file.
    return s.contains(QStringLiteral("DRIVER="), Qt::CaseInsensitive) ||
           s.contains(QStringLiteral("DSN="), Qt::CaseInsensitive);
}

enum class Kind { Select, Drop, Change, Other };
Kind statementKind(const QString& s) {
    // Sorts a statement by its first word, after any opening brackets: `(select 1)` gives Select,
    // `DROP TABLE t` gives Drop and `CREATE TABLE t` gives Other. Comments must be gone already,
    // which splitStatements sees to.
    QString t = s.trimmed();
    while (t.startsWith(QChar('('))) t = t.mid(1).trimmed();
    const QString word = t.section(QRegularExpression(QStringLiteral("[^A-Za-z_]")), 0, 0).toUpper();
    if (word == QStringLiteral("SELECT") || word == QStringLiteral("WITH") || word == QStringLiteral("VALUES"))
        return Kind::Select;
    if (word == QStringLiteral("DROP")) return Kind::Drop;
    if (word == QStringLiteral("INSERT") || word == QStringLiteral("UPDATE") || word == QStringLiteral("DELETE"))
        return Kind::Change;
    return Kind::Other;
}

} // namespace

Checkpoint::Checkpoint(Core& in) : in_(in) {
    // Both requests are cleared at the start, so a key pressed or a stop asked for before the loop
    // does not end the new one.
    in.w.db.offRequested = false;
    in.w.EscKey = 0;
}

bool Checkpoint::ok() {
    // Only every 256th call lets the window handle its events; the others return at once to keep
    // long loops fast. A stop is therefore noticed up to 255 records after it was asked for.
    if (++n_ % 256) return true;
    Workbench& w = in_.w;
    in_.h.yield();
    if (w.EscKey) {
        // The key is reset before waiting, or the Esc that began the pause would also end it.
        w.EscKey = 0;
        const QString saved = w.db.LMssg3;
        w.db.LMssg3 = QStringLiteral("一時停止  Esc で再開、Program Off で中止");
        in_.setLbl(Lbl2, w.db.LMssg3);
        // Waits for a second Esc or a stop request. yield() lets those arrive, and the short sleep
        // keeps the wait from using a whole processor.
        while (!w.EscKey && !w.db.offRequested) {
            in_.h.yield();
            QThread::msleep(20);
        }
        w.EscKey = 0;
        w.db.LMssg3 = saved;
        in_.setLbl(Lbl2, saved);
    }
    // After a pause ended by Esc this is true and the loop goes on from the same record; after a
    // stop request it is false.
    return !w.db.offRequested;
}

// Tests that the name is set and registered with Qt, not that the server still answers. DtFlOpnTr
// sets the name only after an opener succeeded.
bool isOpen(const DbState& d) { return !d.connName.isEmpty() && QSqlDatabase::contains(d.connName); }

QSqlDatabase connection(const DbState& d) {
    // The `false` keeps Qt from reopening a closed connection by itself. Without a source the
    // result is an invalid QSqlDatabase.
    return isOpen(d) ? QSqlDatabase::database(d.connName, false) : QSqlDatabase();
}

void closeSource(Core& in) {
    DbState& d = in.w.db;
    if (!d.connName.isEmpty()) {
        {
            // The handle lives in an inner block so that it is destroyed before removeDatabase,
            // which requires that no QSqlDatabase of that name is still in use.
            QSqlDatabase db = QSqlDatabase::database(d.connName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(d.connName);
    }
    // The state returns to that of an empty window, with readOnly true and the field choice at
    // `*`. DtSrcName and DBFlTyp are not reset here; DtFlOpnTr gives them new values.
    d.connName.clear();
    d.backend = DbBackend::None;
    d.imported = false;
    d.readOnly = true;
    d.tables.clear();
    d.fields.clear();
    d.TblName.clear();
    d.FldName = QStringLiteral("*");
    d.FldSum = d.RcrdSum = d.RcrdCnt = 0;
    d.DtBsFlOpnSw = 0;
}

bool DtFlOpnTr(Core& in, const QString& source) {
    DbState& d = in.w.db;
    // The old source is closed before the new one is tried, so a failed opening leaves the window
    // with no source rather than the former one.
    closeSource(in);
    const QString name = newConnectionName();
    const QString s = source.trimmed();
    d.DtSrcName = s;
    d.CnnctnSet = s;
    bool ok = false;
    // The order of the tests decides: a PostgreSQL URL first, then ODBC text that names no
    // existing file, and a file path for all else.
    if (s.startsWith(QStringLiteral("postgresql://")) || s.startsWith(QStringLiteral("postgres://"))) {
        d.DBFlTyp = 0;
        ok = openPostgres(in, s, name);
    } else if (!QFileInfo::exists(localPath(s)) && isOdbcText(s)) {
        d.DBFlTyp = 0;
        ok = openOdbc(in, s, name);
    } else {
        const QString path = localPath(s);
        const QFileInfo fi(path);
        if (!fi.isFile()) {
            in.w.db.LMssg3 = QStringLiteral("ファイルが見つからない");
            in.setLbl(Lbl2, in.w.db.LMssg3);
            in.err(in.w.db.LMssg3, kErMsg, kOpen);
            return false;
        }
        int kind = FlKind(path);
        d.DBFlTyp = kind;
        // Content goes before the kind, so an SQLite file opens directly under any extension. An
        // empty file has no signature; it counts as a new SQLite database for KindMdb and KindDb,
        // and is not given to their importers.
        if (isSqliteFile(path) || (fi.size() == 0 && (kind == KindMdb || kind == KindDb))) {
            ok = openSqliteFile(in, path, name);
        } else if (fi.suffix().compare(QStringLiteral("dsn"), Qt::CaseInsensitive) == 0) {
            QByteArray bytes;
            QString text, why;
            // A .dsn file only describes a connection, so its text is built here and then opened
            // by way of ODBC.
            if (!readAll(path, bytes, &why) || !dsnConnection(bytes, text, &why)) {
                message(in, QStringLiteral("DSNファイルを読めない: ") + why, QStringLiteral("DSNFlTr"));
            } else {
                d.DSNFlUsSw = 1;
                ok = openOdbc(in, text, name);
            }
        } else if (kind == KindDbf) {
            // The two formats share the extension, so the user decides; the answer is kept in
            // DBFlTyp as 105 or 106.
            const std::optional<bool> dbase = in.h.askYesNo(QStringLiteral("dBaseならYes、FoxProならNo"));
            if (!dbase) {
                in.w.ErrStop = 32755;
                QSqlDatabase::removeDatabase(name);
                return false;
            }
            d.DBFlTyp = *dbase ? 105 : 106;
            ok = openImported(in, path, d.DBFlTyp, name);
        } else if (kind == KindCsv || kind == KindTxt || kind == KindMdb || kind == KindXls ||
                   (kind == KindDb && isParadoxFile(path))) {
            ok = openImported(in, path, kind, name);
        } else {
            d.DtBsFlOpnSw = -1;
            d.tables.clear();
            message(in, QStringLiteral("処理できないファイル"), kOpen);
        }
    }
    if (!ok) {
        // The opener may have registered the name before it failed. Its own handle went out of
        // scope when it returned, so the name can be removed here.
        if (QSqlDatabase::contains(name)) QSqlDatabase::removeDatabase(name);
        d.backend = DbBackend::None;
        return false;
    }
    d.connName = name;
    // DtBsFlOpnSw is 2 for an ODBC source and 1 for the others. openRecordSet later sets 4, and
    // closeSource sets it back to 0.
    d.DtBsFlOpnSw = d.backend == DbBackend::ODBC ? 2 : 1;
    return TblVw(in);
}

bool TblVw(Core& in) {
    DbState& d = in.w.db;
    if (!isOpen(d)) return report(in, QStringLiteral("データベースが開いていない"), kNoDb, QStringLiteral("TblVw"));
    QSqlDatabase db = connection(d);
    // Tables and views share one sorted list; a driver that gives a name in both groups would
    // otherwise show it twice.
    d.tables = db.tables(QSql::Tables) + db.tables(QSql::Views);
    d.tables.sort();
    d.tables.removeDuplicates();
    return true;
}

bool FldVw(Core& in, const QString& table) {
    DbState& d = in.w.db;
    if (!isOpen(d)) return report(in, QStringLiteral("データベースが開いていない"), kNoDb, QStringLiteral("FldVw"));
    // An unknown table yields an empty record, not an error. That ends in the message below with
    // `fields` empty, which ready() tests again before a search.
    const QSqlRecord r = connection(d).record(table);
    d.TblName = table;
    d.fields.clear();
    for (int i = 0; i < r.count(); ++i) {
        const QSqlField f = r.field(i);
        d.fields.push_back({f.name(), f.metaType().id() == QMetaType::QByteArray});
    }
    d.FldSum = int32_t(d.fields.size());
    // A field chosen in the previous table may not exist in this one; the choice then falls back
    // to `*`, which stands for no single field.
    if (d.FldName != QStringLiteral("*") &&
        std::none_of(d.fields.begin(), d.fields.end(), [&](const DbField& f) { return f.name == d.FldName; }))
        d.FldName = QStringLiteral("*");
    if (d.fields.empty()) return message(in, QStringLiteral("フィールドがない"), QStringLiteral("FldVw"));
    return true;
}

Target target(const DbState& d) {
    Target t;
    t.table = d.TblName;
    t.fields = d.fields;
    t.dialect = dialectOf(d.backend);
    // The driver belongs to the connection, so a Target with this pointer must not be used after
    // closeSource. For SQLite and PostgreSQL the dialect is enough and the pointer is not set
    // here.
    if (t.dialect == Dialect::Other) t.driver = connection(d).driver();
    return t;
}

namespace {

bool ready(Core& in, const QString& proc) {
    DbState& d = in.w.db;
    // The order matters to the user: the first condition not met gives the message, from no
    // database through no table to no field.
    if (!isOpen(d)) return report(in, QStringLiteral("データベースが開いていない"), kNoDb, proc);
    if (d.TblName.isEmpty()) return message(in, QStringLiteral("テーブルが選ばれていない"), proc);
    if (d.fields.empty()) return message(in, QStringLiteral("フィールドがない"), proc);
    return true;
}

Symbols symbols(const DbState& d) { return {d.SrchDvAnd, d.SrchDvOr, d.SrchDvNot}; }

} // namespace

std::optional<Sql> displaySql(Core& in) {
    if (!ready(in, QStringLiteral("SrcSetFld"))) return std::nullopt;
    return selectAll(target(in.w.db), in.w.db.FldName);
}

std::optional<Sql> charSearchSql(Core& in, const QString& query) {
    if (!ready(in, QStringLiteral("SrcSetFld"))) return std::nullopt;
    DbState& d = in.w.db;
    // The query is stored before it is compiled, so it is kept even when it contains an error. The
    // same holds in fieldSearchSql.
    d.DBSrchRtrnTxt = query;
    const Compiled c = charSearch(target(d), d.FldName, query, symbols(d));
    if (!c.ok()) {
        message(in, c.error, QStringLiteral("SrcSetFld"));
        return std::nullopt;
    }
    return c.sql;
}

std::optional<Sql> fieldSearchSql(Core& in, const QString& query) {
    if (!ready(in, QStringLiteral("SrcSetFld"))) return std::nullopt;
    DbState& d = in.w.db;
    d.DBSrchRtrnTxt = query;
    Target t = target(d);
    // Unlike charSearch, this takes no field name: FldName plays no part, and the query is
    // compiled against the whole field list of the target.
    const Compiled c = fieldSearch(t, query, symbols(d));
    if (!c.ok()) {
        message(in, c.error, QStringLiteral("SrcSetFld"));
        return std::nullopt;
    }
    return c.sql;
}

bool openRecordSet(Core& in, const Sql& sql, bool search, QSqlQuery& q) {
    DbState& d = in.w.db;
    if (!isOpen(d)) return report(in, QStringLiteral("データベースが開いていない"), kNoDb, kOpnTr);
    // The text and its values are recorded before the query runs, so SrcSet and SrcBinds also
    // describe a statement that failed.
    d.SrcSet = sql.text;
    d.SrcBinds.clear();
    for (const QVariant& v : sql.binds) d.SrcBinds << v.toString();
    q = QSqlQuery(connection(d));
    if (!q.prepare(sql.text)) return message(in, QStringLiteral("SQL エラー: ") + sqlError(q.lastError()), kOpnTr);
    // The values are bound in the order of the placeholders in the text, so Sql.binds must keep
    // that order.
    for (const QVariant& v : sql.binds) q.addBindValue(v);
    if (!q.exec()) return message(in, QStringLiteral("SQL エラー: ") + sqlError(q.lastError()), kOpnTr);
    // A statement may run and still return no columns; it has nothing to show as records.
    if (q.record().count() == 0) return message(in, QStringLiteral("フィールドがない"), kOpnTr);
    // Counting: QSQLITE knows no size.
    int n = q.size();
    if (n < 0) {
        // Going to the last row gives the count, since at() starts from 0: with five rows it is 4,
        // and n becomes 5. The query must then go back before the first row, or a reader using
        // next() would find nothing. This needs a query that can move backwards.
        n = q.last() ? q.at() + 1 : 0;
        q.seek(QSql::BeforeFirstRow);
    }
    d.RcrdSum = n;
    d.RcrdCnt = n > 0 ? 1 : 0;
    d.DtBsFlOpnSw = 4;
    // No rows counts as a failure for the caller, although the SQL itself ran. `search` only
    // chooses the wording.
    if (n == 0)
        return message(in, search ? QStringLiteral("該当するレコードがない") : QStringLiteral("レコードがない"),
                       kOpnTr);
    return true;
}

QString valueText(const QVariant& v) {
    // Null becomes an empty string, so in the text it looks the same as an empty value.
    if (v.isNull()) return QString();
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        // Raw bytes could hold tabs or line breaks, so only their number is shown.
        return QStringLiteral("(バイナリ %1 バイト)").arg(v.toByteArray().size());
    case QMetaType::Double:
    case QMetaType::Float:
        return numText(v.toDouble());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    QString s = v.toString();
    // One record, one line.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // The pair CR LF was replaced first and became one space. Tabs go as well, because recordText
    // uses them between the columns.
    s.replace(QChar('\r'), QChar(' '));
    s.replace(QChar('\n'), QChar(' '));
    s.replace(QChar('\t'), QChar(' '));
    return s;
}

bool recordText(Core& in, QSqlQuery& q, QString& text) {
    text.clear();
    // The columns come from the record of the query, so the heading and the rows have the same
    // number and order of cells.
    const QSqlRecord r = q.record();
    QStringList names;
    for (int i = 0; i < r.count(); ++i) names << r.fieldName(i);
    text = names.join(QChar('\t')) + QStringLiteral("\r\n");
    Checkpoint cp(in);
    // openRecordSet or an earlier reader may have moved the query; going back makes the text start
    // at the first record each time.
    q.seek(QSql::BeforeFirstRow);
    QStringList vals;
    while (q.next()) {
        vals.clear();
        for (int i = 0; i < r.count(); ++i) vals << valueText(q.value(i));
        text += vals.join(QChar('\t')) + QStringLiteral("\r\n");
        // After a stop, `text` keeps the lines gathered so far, and false tells the caller that it
        // is incomplete.
        if (!cp.ok()) {
            in.w.db.LMssg3 = QStringLiteral("中止した");
            in.setLbl(Lbl2, in.w.db.LMssg3);
            return false;
        }
    }
    return true;
}

SqlRun runSql(Core& in, const QString& statement, QSqlQuery& q, bool selectOnly) {
    DbState& d = in.w.db;
    const QString proc = QStringLiteral("SQLTr");
    if (!isOpen(d)) {
        report(in, QStringLiteral("データベースが開いていない"), kNoDb, proc);
        return SqlRun::Failed;
    }
    // Comments are removed and empty pieces dropped here, so `SELECT 1; -- end` counts as one
    // statement.
    const QStringList parts = splitStatements(statement);
    if (parts.isEmpty()) {
        message(in, QStringLiteral("文字列がない"), proc);
        return SqlRun::Failed;
    }
    if (parts.size() > 1) {
        message(in, QStringLiteral("SQL文は一度に一つ"), proc);
        return SqlRun::Failed;
    }
    const QString stmt = parts.front();
    const Kind k = statementKind(stmt);
    if (k == Kind::Select) {
        Sql s;
        s.text = stmt;
        // Nothing is bound, since the user's text is run as it stands. openRecordSet does its own
        // reporting, so no second message is needed.
        return openRecordSet(in, s, true, q) ? SqlRun::Records : SqlRun::Failed;
    }
    // The refusals run from the general to the particular, and all stand before the question about
    // DROP, so the user is not asked to confirm something that would be refused.
    if (selectOnly) {
        message(in, QStringLiteral("SELECT文 だけ実行できる"), proc);
        return SqlRun::Failed;
    }
    if (!d.allowChange) {
        message(in, QStringLiteral("データ変更 が 0 (しない) なので SELECT文 だけ実行できる"), proc);
        return SqlRun::Failed;
    }
    if (d.imported) {
        message(in, QStringLiteral("取り込んだデータは読み取り専用 (SQLite で保存すると変更できる)"), proc);
        return SqlRun::Failed;
    }
    if (k == Kind::Drop && !in.h.askOkCancel(QStringLiteral("削除する: ") + stmt)) {
        message(in, QStringLiteral("削除を取り消した"), proc);
        return SqlRun::Failed;
    }
    q = QSqlQuery(connection(d));
    d.SrcSet = stmt;
    d.SrcBinds.clear();
    if (!q.exec(stmt)) {
        message(in, QStringLiteral("SQL エラー: ") + sqlError(q.lastError()), proc);
        return SqlRun::Failed;
    }
    if (k == Kind::Change) {
        // A negative number means that the driver cannot tell how many rows changed, which is not
        // an error.
        const int n = q.numRowsAffected();
        d.LMssg3 = n >= 0 ? QStringLiteral("%1 行を変更した").arg(n)
                          : QStringLiteral("実行した (変更した行の数は不明)");
    } else {
        d.LMssg3 = QStringLiteral("実行した");
    }
    in.setLbl(Lbl2, d.LMssg3);
    // The statement may have created, dropped or renamed a table, so the list is read again.
    TblVw(in);
    return SqlRun::Done;
}

bool saveAsSqlite(Core& in, const QString& path) {
    DbState& d = in.w.db;
    const QString proc = QStringLiteral("SvSQLiteTr");
    // Files opened as SQLite and imported data both have this backend, so this is also how an
    // imported file becomes a changeable database.
    if (!isOpen(d) || d.backend != DbBackend::SQLite)
        return message(in, QStringLiteral("SQLite で保存できるデータがない"), proc);
    // VACUUM INTO refuses an existing file: write beside it, then replace.
    const QString tmp = path + QStringLiteral(".morva-new");
    // A file left behind by an interrupted run would make VACUUM INTO fail, as it demands a target
    // that does not exist or is empty.
    QFile::remove(tmp);
    QSqlQuery q(connection(d));
    if (!q.prepare(QStringLiteral("VACUUM INTO ?"))) return message(in, sqlError(q.lastError()), proc);
    q.addBindValue(tmp);
    if (!q.exec()) {
        QFile::remove(tmp);
        return message(in, QStringLiteral("保存できない: ") + sqlError(q.lastError()), proc);
    }
    QByteArray bytes;
    QString why;
    const bool read = readAll(tmp, bytes, &why);
    // The copy is in memory by now, so the temporary file can go before the result is tested, and
    // no path leaves it behind. The whole database must fit into memory for this.
    QFile::remove(tmp);
    if (!read) return message(in, QStringLiteral("保存できない: ") + why, proc);
    const safewrite::Result r = safewrite::write(path, bytes);
    if (!r.ok()) return message(in, QStringLiteral("保存できない: ") + r.why, proc);
    d.LMssg3 = QStringLiteral("SQLite ファイルに保存した: ") + path;
    in.setLbl(Lbl2, d.LMssg3);
    return true;
}

bool createDataFile(Core& in, const QString& path) {
    const QString proc = QStringLiteral("MDBCrtTr");
    // Refuses an existing file, because the write below would replace its contents with nothing.
    if (QFileInfo::exists(path)) return message(in, QStringLiteral("同じ名前のファイルがある"), proc);
    // An empty file is a valid SQLite database.
    const safewrite::Result r = safewrite::write(path, QByteArray());
    if (!r.ok()) return message(in, QStringLiteral("作成できない: ") + r.why, proc);
    if (!DtFlOpnTr(in, path)) return false;
    // Set after DtFlOpnTr, since opening may put its own text into LMssg3.
    in.w.db.LMssg3 = QStringLiteral("SQLite のデータファイルを作成した");
    in.setLbl(Lbl2, in.w.db.LMssg3);
    return true;
}

bool csvColumnCommand(Core& in, CsvColumn what) {
    DbState& d = in.w.db;
    const QString proc = QStringLiteral("CSVClmnTr");
    if (!isOpen(d) || (d.DBFlTyp != KindCsv && d.DBFlTyp != KindTxt))
        return message(in, QStringLiteral("CSVファイルが開いていない"), proc);
    // Works on the file and not on the imported table, where column names may have been changed
    // and cells turned into numbers. The file is rewritten in the form of formatCsv, so quotes
    // that are not needed disappear.
    const QString path = localPath(d.DtSrcName);
    QByteArray bytes;
    QString why;
    CsvTable t;
    // Nothing is written unless all four steps succeed; the first that fails supplies the reason.
    if (!readAll(path, bytes, &why) || !parseCsv(bytes, t, &why) || !changeColumns(t, what, &why) ||
        !formatCsv(t, bytes, &why))
        return message(in, why, proc);
    const safewrite::Result r = safewrite::write(path, bytes);
    if (!r.ok()) return message(in, QStringLiteral("保存できない: ") + r.why, proc);
    // Kept in a copy because DtFlOpnTr clears TblName while closing the source. The file is
    // reopened to bring the new columns into memory, and the table is then chosen again.
    const QString table = d.TblName;
    if (!DtFlOpnTr(in, path)) return false;
    if (!table.isEmpty() && d.tables.contains(table)) FldVw(in, table);
    return true;
}

// ---------------------------------------------------------------- pieces

bool dsnConnection(const QByteArray& bytes, QString& out, QString* why) {
    // Builds an ODBC connection string from a file DSN. The lines `[ODBC]`, `DRIVER=My Driver`,
    // `UID=u` and `PWD=x` give `DRIVER={My Driver};UID=u`.
    const cp932::Decoded dec = cp932::decode(bytes);
    if (!dec.ok) {
        if (why) *why = QStringLiteral("CP932 のテキストではない (バイト位置 %1)").arg(dec.badOffset);
        return false;
    }
    // A lone CR ends a line as well as CR LF and LF do.
    QString text = dec.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar('\n'));
    bool inOdbc = false, found = false;
    QStringList parts;
    for (QString line : text.split(QChar('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QChar('['))) {
            // Any other section heading turns this off again, so only keys under [ODBC] are taken.
            // `found` stays set, which tells a missing section from an empty one.
            inOdbc = line.compare(QStringLiteral("[ODBC]"), Qt::CaseInsensitive) == 0;
            found = found || inOdbc;
            continue;
        }
        if (!inOdbc || line.isEmpty() || line.startsWith(QChar(';'))) continue;
        const qsizetype eq = line.indexOf(QChar('='));
        // Skips lines with no equals sign and lines with nothing before it.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // A password in the file is left out of the connection string.
        if (key.compare(QStringLiteral("PWD"), Qt::CaseInsensitive) == 0 ||
            key.compare(QStringLiteral("PASSWORD"), Qt::CaseInsensitive) == 0)
            continue;
        // A semicolon would end the value early, so such values are put in braces; one that
        // already begins with a brace is left alone.
        if (value.contains(QChar(';')) || value.contains(QChar('{')) || value.contains(QChar(' ')))
            if (!value.startsWith(QChar('{'))) value = QChar('{') + value + QChar('}');
        parts << key + QChar('=') + value;
    }
    if (!found) {
        if (why) *why = QStringLiteral("[ODBC] セクション がない");
        return false;
    }
    out = parts.join(QChar(';'));
    return true;
}

QStringList splitStatements(const QString& text) {
    QStringList out;
    QString cur;
    qsizetype i = 0;
    auto flush = [&] {
        // Pieces of blanks only are dropped, so `a; ;b` gives two statements and a semicolon at
        // the end adds none.
        if (!cur.trimmed().isEmpty()) out << cur.trimmed();
        cur.clear();
    };
    while (i < text.size()) {
        const QChar c = text[i];
        // Quoted text and names are copied whole, so a semicolon or `--` inside them has no
        // effect. A quote that is never closed takes the rest of the text with it.
        if (c == QChar('\'') || c == QChar('"') || c == QChar('`') || c == QChar('[')) {
            const QChar close = c == QChar('[') ? QChar(']') : c;
            cur += c;
            ++i;
            while (i < text.size()) {
                cur += text[i];
                if (text[i] == close) {
                    // A doubled quote stands for the character itself and does not end the text:
                    // `'it''s; ok'` stays in one piece. A square bracket ends at the first `]`.
                    if (close != QChar(']') && i + 1 < text.size() && text[i + 1] == close) {
                        cur += text[++i];
                    } else {
                        ++i;
                        break;
                    }
                }
                ++i;
            }
            continue;
        }
        // The line break after the comment is not skipped; it is copied on the next round and
        // keeps the words on both sides apart.
        if (c == QChar('-') && i + 1 < text.size() && text[i + 1] == QChar('-')) {
            while (i < text.size() && text[i] != QChar('\n')) ++i;
            continue;
        }
        if (c == QChar('/') && i + 1 < text.size() && text[i + 1] == QChar('*')) {
            const qsizetype e = text.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? text.size() : e + 2;
            cur += QChar(' ');
            continue;
        }
        if (c == QChar(';')) {
            flush();
            ++i;
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

bool importSqlScript(QSqlDatabase& db, const QByteArray& script, QString* why) {
    // Anchored at the start, which works because splitStatements has removed leading comments and
    // blanks.
    static const QRegularExpression allowed(
        QStringLiteral("^(CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX)|INSERT\\s+INTO|DROP\\s+TABLE\\s+IF\\s+EXISTS)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    QSqlQuery q(db);
    // One transaction spares SQLite a commit for each row and lets a failure undo the whole
    // script. BEGIN or COMMIT in the script does not match `allowed`, so it cannot end this
    // transaction early.
    db.transaction();
    for (const QString& stmt : splitStatements(QString::fromUtf8(script))) {
        // The tools write table definitions and rows; anything else (a
        // pragma, an ATTACH that would reach the file system) is left out.
        if (!allowed.match(stmt).hasMatch()) continue;
        if (!q.exec(stmt)) {
            // The statement is cut to 80 characters, since an INSERT may carry very long values.
            if (why) *why = sqlError(q.lastError()) + QStringLiteral(": ") + stmt.left(80);
            db.rollback();
            return false;
        }
    }
    db.commit();
    return true;
}

QString uniqueNames(QStringList& names) {
    // Changes the list in place: `Id`, `id` and an empty name become `Id`, `id_2` and `F3`. Case
    // is ignored because SQLite ignores it in column names.
    QStringList seen;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString n = names[i].trimmed();
        if (n.isEmpty()) n = QStringLiteral("F%1").arg(i + 1);
        QString u = n;
        for (int k = 2; seen.contains(u, Qt::CaseInsensitive); ++k) u = n + QStringLiteral("_%1").arg(k);
        seen << u;
        names[i] = u;
    }
    return QString();
}

namespace {
QString quoted(const QString& n) {
    // Names come from files and may hold any character. Doubling the inner quotes keeps `a"b` one
    // name: `"a""b"`.
    QString s = n;
    s.replace(QChar('"'), QStringLiteral("\"\""));
    return QChar('"') + s + QChar('"');
}
} // namespace

bool createAndFill(QSqlDatabase& db, const QString& table, const QStringList& names, const QStringList& types,
                   const std::vector<QVariantList>& rows, QString* why) {
    // `names` and `types` must have the same length, and so must each row. Types go into the SQL
    // unquoted, so they must be fixed words such as the importers pass, not text from a file.
    QStringList cols, marks;
    for (qsizetype i = 0; i < names.size(); ++i) {
        cols << quoted(names[i]) + QChar(' ') + types[i];
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("CREATE TABLE ") + quoted(table) + QStringLiteral(" (") +
                cols.join(QStringLiteral(", ")) + QChar(')'))) {
        if (why) *why = sqlError(q.lastError());
        return false;
    }
    if (!q.prepare(QStringLiteral("INSERT INTO ") + quoted(table) + QStringLiteral(" VALUES (") +
                   marks.join(QStringLiteral(", ")) + QChar(')'))) {
        if (why) *why = sqlError(q.lastError());
        return false;
    }
    // The transaction covers the rows only; the table was created before it and remains, empty,
    // after a rollback.
    db.transaction();
    for (const QVariantList& r : rows) {
        // The statement is prepared once and run for each row. Every position is bound anew, and
        // an invalid QVariant is stored as NULL.
        for (qsizetype i = 0; i < r.size(); ++i) q.bindValue(int(i), r[i]);
        if (!q.exec()) {
            if (why) *why = sqlError(q.lastError());
            db.rollback();
            return false;
        }
    }
    db.commit();
    return true;
}

bool importCsv(QSqlDatabase& db, const QString& table, const CsvTable& t, QString* why) {
    if (t.header.isEmpty()) {
        if (why) *why = QStringLiteral("見出しの行がない");
        return false;
    }
    QStringList names = t.header;
    uniqueNames(names);
    // A column of numbers only (empty cells aside) is numeric.
    QStringList types;
    // The numbers are ordered so that std::max can only widen a type: the cells `1`, `2.5` and `3`
    // give 0, 1 and 1, so the column is REAL. A single word makes it TEXT for good.
    std::vector<int> kind(size_t(names.size()), 0);   // 0 integer, 1 real, 2 text
    for (qsizetype c = 0; c < names.size(); ++c) {
        bool any = false;
        for (const QStringList& r : t.rows) {
            const QString v = r.value(c).trimmed();
            if (v.isEmpty()) continue;
            any = true;
            bool ok = false;
            v.toLongLong(&ok);
            if (ok) continue;
            v.toDouble(&ok);
            if (ok && !v.contains(QStringLiteral("n"), Qt::CaseInsensitive)) kind[size_t(c)] = std::max(kind[size_t(c)], 1);
            else kind[size_t(c)] = 2;
        }
        // A column without any value gives no hint of a type and becomes TEXT.
        if (!any) kind[size_t(c)] = 2;
        types << (kind[size_t(c)] == 0 ? QStringLiteral("INTEGER") : kind[size_t(c)] == 1 ? QStringLiteral("REAL")
                                                                                         : QStringLiteral("TEXT"));
    }
    std::vector<QVariantList> rows;
    rows.reserve(t.rows.size());
    for (const QStringList& r : t.rows) {
        QVariantList v;
        for (qsizetype c = 0; c < names.size(); ++c) {
            const QString s = r.value(c);
            const int k = kind[size_t(c)];
            // Text is stored as read, outer blanks included; numbers are trimmed first. An empty
            // cell is NULL in a numeric column but an empty string in a text column.
            if (k == 2) v << s;
            else if (s.trimmed().isEmpty()) v << QVariant();
            else if (k == 0) v << s.trimmed().toLongLong();
            else v << s.trimmed().toDouble();
        }
        rows.push_back(v);
    }
    return createAndFill(db, table, names, types, rows, why);
}

bool importDbf(QSqlDatabase& db, const QString& table, const QByteArray& b, QString* why) {
    // Numbers in the header have their low byte first: the bytes 0x41 0x01 give 65 + 256 = 321.
    // The uchar casts keep bytes above 127 from turning negative.
    auto u16 = [&](int o) { return int(uchar(b[o])) | int(uchar(b[o + 1])) << 8; };
    auto u32 = [&](int o) { return quint32(u16(o)) | quint32(u16(o + 2)) << 16; };
    auto bad = [&](const char* what) {
        if (why) *why = QString::fromUtf8(what);
        return false;
    };
    // The fixed header is 32 bytes and a terminator follows it, so nothing shorter can be valid.
    // This test also covers the fixed positions read next.
    if (b.size() < 33) return bad("DBF ファイルではない (短すぎる)");
    const quint32 count = u32(4);
    const int headerSize = u16(8), recordSize = u16(10);
    if (headerSize < 33 || headerSize > b.size() || recordSize < 1) return bad("DBF ファイルではない (ヘッダーが正しくない)");
    struct Fld { QString name; char type; int len, dec, off; };
    std::vector<Fld> flds;
    // Offset 0 of a record is its deletion mark, so fields start at 1. Widths of 10 and 5 give the
    // offsets 1 and 11 and leave `off` at 16, the least record size the test below accepts.
    int off = 1;
    // Each field is described in 32 bytes, ending at a 0x0D byte. The bound by headerSize, already
    // checked against the file size, keeps a missing terminator from reading past the end.
    for (int p = 32; p + 32 <= headerSize && uchar(b[p]) != 0x0D; p += 32) {
        QByteArray nm = b.mid(p, 11);
        const qsizetype z = nm.indexOf('\0');
        if (z >= 0) nm.truncate(z);
        Fld f{cp932::decode(nm).text.trimmed(), b[p + 11], int(uchar(b[p + 16])), int(uchar(b[p + 17])), off};
        off += f.len;
        flds.push_back(f);
    }
    if (flds.empty() || off > recordSize) return bad("DBF ファイルではない (フィールドが正しくない)");
    // Computed in 64 bits so that a large record count cannot overflow. Once this holds, every
    // record read below lies inside the file.
    if (qint64(headerSize) + qint64(count) * recordSize > b.size()) return bad("DBF ファイルが途中で切れている");
    QStringList names, types;
    for (const Fld& f : flds) {
        names << f.name;
        switch (f.type) {
        case 'N': case 'F': types << (f.dec == 0 ? QStringLiteral("INTEGER") : QStringLiteral("REAL")); break;
        case 'I': case 'L': types << QStringLiteral("INTEGER"); break;
        case 'B': case 'Y': case 'O': types << QStringLiteral("REAL"); break;
        default: types << QStringLiteral("TEXT"); break;
        }
    }
    uniqueNames(names);
    std::vector<QVariantList> rows;
    for (quint32 r = 0; r < count; ++r) {
        // With a header of 97 bytes and records of 16, record 2 starts at 97 + 32 = 129.
        const int base = headerSize + int(r) * recordSize;
        if (b[base] == '*') continue;   // deleted
        QVariantList v;
        for (const Fld& f : flds) {
            const QByteArray raw = b.mid(base + f.off, f.len);
            switch (f.type) {
            case 'N': case 'F': {
                const QString s = QString::fromLatin1(raw).trimmed();
                bool ok = false;
                const double x = s.toDouble(&ok);
                // A blank or unreadable number becomes NULL, not 0. Whole numbers are stored as
                // integers below 9e15, just under 2^53, up to which a double holds every integer
                // exactly.
                if (!ok) v << QVariant();
                else if (f.dec == 0 && std::fabs(x) < 9e15) v << qlonglong(x);
                else v << x;
                break;
            }
            case 'L': {
                // Neither list contains `?` or a blank, so an unset logical value becomes NULL.
                const char c = raw.isEmpty() ? '?' : raw[0];
                if (QByteArray("TtYy").contains(c)) v << 1;
                else if (QByteArray("FfNn").contains(c)) v << 0;
                else v << QVariant();
                break;
            }
            case 'D': {
                const QString s = QString::fromLatin1(raw).trimmed();
                // `20240131` becomes `2024-01-31`, which sorts correctly as text. Anything not
                // eight characters long is kept as it is, so a blank date is an empty string.
                v << (s.size() == 8 ? s.left(4) + QChar('-') + s.mid(4, 2) + QChar('-') + s.mid(6, 2) : s);
                break;
            }
            case 'I':
                // Put together byte by byte with the low byte first: 01 02 00 00 gives 513. The
                // cast to qint32 at the end restores negative values.
                v << (raw.size() == 4 ? qint32(quint32(uchar(raw[0])) | quint32(uchar(raw[1])) << 8 |
                                               quint32(uchar(raw[2])) << 16 | quint32(uchar(raw[3])) << 24)
                                      : QVariant());
                break;
            case 'B': case 'O': {
                double x = 0;
                if (raw.size() == 8) std::memcpy(&x, raw.constData(), 8);
                v << x;
                break;
            }
            case 'Y': {
                qint64 x = 0;
                if (raw.size() == 8) std::memcpy(&x, raw.constData(), 8);
                // The amount is stored as a whole number of ten-thousandths: 123400 gives 12.34.
                v << double(x) / 10000.0;
                break;
            }
            case 'M': case 'G': case 'P':
                // Memo blocks live in a .DBT/.FPT file of their own, not read.
                v << QVariant();
                break;
            default: {
                QByteArray t = raw;
                while (!t.isEmpty() && (t.endsWith(' ') || t.endsWith('\0'))) t.chop(1);
                // The padding was removed while the data were still bytes, so only the text itself
                // is decoded; blanks at the start are kept.
                v << cp932::decode(t).text;
                break;
            }
            }
        }
        rows.push_back(v);
    }
    return createAndFill(db, table, names, types, rows, why);
}

} // namespace morva::db
