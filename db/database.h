#pragma once
// The database window's logic without widgets: opening a data file or a
// server, tables and fields, record sets of the display, the two searches
// and typed SQL, and the record text of the data box.
//
// Every source ends up as a Qt SQL connection: SQLite files directly, CSV,
// MDB and DBF files as a copy in an in-memory SQLite database (read-only:
// the window offers to save it as SQLite), PostgreSQL through QPSQL, other
// servers through QODBC with a DRIVER=... text (a .DSN file is read here).
#include "base/core.h"
#include "db/csv.h"
#include "db/query.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <optional>

namespace morva::db {

// Opens a data file (by its kind, a SQLite file by its first bytes) or a
// connection text (a PostgreSQL URL "postgresql://user@host:port/db", an
// ODBC text with DRIVER= or DSN=, a .DSN file); what was open is closed
// first. Lists the tables. False after a report.
bool DtFlOpnTr(Core& in, const QString& source);
void closeSource(Core& in);
bool isOpen(const DbState& d);
QSqlDatabase connection(const DbState& d);

// The tables of the source into d.tables, and the fields of one of them
// into d.fields (d.TblName, d.FldSum).
bool TblVw(Core& in);
bool FldVw(Core& in, const QString& table);
Target target(const DbState& d);

// The SQL of the display ("SlctG"/"SlctT") and of the two searches for the
// current table and field; std::nullopt after a report.
std::optional<Sql> displaySql(Core& in);
std::optional<Sql> charSearchSql(Core& in, const QString& query);
std::optional<Sql> fieldSearchSql(Core& in, const QString& query);

// Runs a SELECT with its values bound; d.SrcSet, RcrdSum. "レコードがない"
// (after a search "該当するレコードがない") and "フィールドがない" are
// reported. False after a report.
bool openRecordSet(Core& in, const Sql& sql, bool search, QSqlQuery& q);

// The records of q as the data box shows them: the field names, then one
// line per record, fields separated by a tab, lines ending in CR LF. Esc
// pauses (Esc again goes on), Program Off stops: false then, with what was
// made so far.
bool recordText(Core& in, QSqlQuery& q, QString& text);
// One value as the data box and the grid show it.
QString valueText(const QVariant& v);

// Typed SQL ("SQL (&Q)", "SQL_SELECT (&S)"): a SELECT gives a record set in q
// (Records); other statements run on the connection when data changes are
// allowed, DROP after a question, INSERT/UPDATE/DELETE with the rows they
// touched in the message (Done). Failed after a report or a refusal.
enum class SqlRun { Failed, Records, Done };
SqlRun runSql(Core& in, const QString& statement, QSqlQuery& q, bool selectOnly);

// The imported copy (or any SQLite source) saved as a SQLite file.
bool saveAsSqlite(Core& in, const QString& path);
// "データファイルを作成": a new, empty SQLite file, then opened.
bool createDataFile(Core& in, const QString& path);
// The CSV column commands on the open CSV file: the file is rewritten
// (CP932, CR LF) and opened again.
bool csvColumnCommand(Core& in, CsvColumn what);

// --- pieces, for tests ---
// The [ODBC] section of a DSN file as a connection text (passwords left out).
bool dsnConnection(const QByteArray& dsnBytes, QString& out, QString* why);
// The SQL a converting tool printed, run into db statement by statement;
// only table definitions, indexes and INSERTs are taken.
bool importSqlScript(QSqlDatabase& db, const QByteArray& script, QString* why);
// A CSV table as a table of db: columns holding only numbers get a numeric type.
bool importCsv(QSqlDatabase& db, const QString& table, const CsvTable& t, QString* why);
// A dBase/FoxPro file as a table of db.
bool importDbf(QSqlDatabase& db, const QString& table, const QByteArray& bytes, QString* why);
// An Excel workbook (.xls): each worksheet with data a table of its name.
bool importXls(QSqlDatabase& db, const QString& path, QString* why);
// A Paradox table (.db), told from other ".db" files by its header.
bool isParadoxFile(const QString& path);
bool importParadox(QSqlDatabase& db, const QString& table, const QString& path, QString* why);
// Any data file of these kinds (FlKind: 1, 101 text/CSV, 100 MDB, 102 XLS,
// 103 Paradox, 104-106 DBF) read into db, its tables named as the file has them.
bool readDataFile(Core& in, QSqlDatabase& db, const QString& path, int kind, QString* why);
// The statements of a text, split at ";" outside quotes and comments.
QStringList splitStatements(const QString& text);

} // namespace morva::db

namespace morva::db {

// Editing commands on the current table (names quoted, values bound),
// refused on read-only sources; deleting asks first. False after a report.
enum class Edit { AddRows, AddColumn, DropColumn, AddTable, DropTable, DropView, JoinColumns, CountSame, PrimaryKey,
                  Check };
// a, b, c: the names (or the count of rows) the command needs; for Check a
// is the condition (an SQL expression on the record) and b its name, if any.
// A SQLite table takes a key or a condition by being built anew with it,
// its records, indexes and triggers kept; records the condition refuses
// leave the table as it was.
bool editTable(Core& in, Edit what, const QString& a, const QString& b = {}, const QString& c = {});

// The records of a data file (text/CSV, MDB, Excel, and the other kinds
// readDataFile reads) added to the current table, fields matched by name;
// a file of several tables asks which one. All records or none. False
// after a report.
bool importInto(Core& in, const QString& path);

// Grid values as text for copying out: "0" tab-separated as they are, "L"
// with line breaks inside values made blanks, "CSV" as CSV lines.
QString copyText(const std::vector<QStringList>& rows, const QString& mode);

} // namespace morva::db
