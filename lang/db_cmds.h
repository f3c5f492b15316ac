#pragma once
// The database window's operations that reach beyond the database: records
// into the data box, the settings line at window start, the command-line
// data file, and the same path for batch mode.
#include "base/core.h"
#include "db/database.h"

namespace morva::dbcmd {

// What fills the grid or the data box.
enum class Mode { Display, CharSearch, FieldSearch, Sql, SqlSelect };

// The window is loaded: DBSet is read (its report, if any, stands), the
// window is in use (F2 brings it back).
void windowLoaded(Core& in);

// Runs a mode on the current table and field. A record set ends in q;
// with `toText` its records go into the data box too. False after a report
// (or for a statement that changed something: Done in *run).
bool DtBsOpnTr(Core& in, Mode mode, const QString& query, bool toText, QSqlQuery& q,
               db::SqlRun* run = nullptr);

// The data box gets `text` (and is shown).
void showInDataBox(Core& in, const QString& text);

// Batch mode: opens source, chooses table and field, runs the query; the SQL
// it ran in *sql and the data-box text in *text. False after a report (the
// message in w.LastMsg).
bool batchQuery(Core& in, const QString& source, const QString& table, const QString& field, Mode mode,
                const QString& query, QString* sql, QString* text);

} // namespace morva::dbcmd
