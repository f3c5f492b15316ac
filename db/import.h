#pragma once
// Inside db/: what the readers of data files share. Every reader ends in
// createAndFill, so names are made unique and values bound the same way.
#include "base/core.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace morva::db {

// Field names made usable as column names: blanks become F<n>, repeats get _2, _3...
QString uniqueNames(QStringList& names);
// A new table of db with these columns (types as SQLite takes them) and rows.
bool createAndFill(QSqlDatabase& db, const QString& table, const QStringList& names, const QStringList& types,
                   const std::vector<QVariantList>& rows, QString* why);

// Record processing yields now and then: Esc pauses, Program Off stops.
class Checkpoint {
public:
    explicit Checkpoint(Core& in);
    // False once Program Off was asked for.
    bool ok();

private:
    Core& in_;
    int n_ = 0;
};

} // namespace morva::db
