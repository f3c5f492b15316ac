#pragma once
// The two query languages of the database window (character search and
// field search) compiled to SQL. User text never becomes SQL text: names
// are quoted and every value is bound.
#include "db/state_db.h"

#include <QString>
#include <QVariantList>
#include <vector>

class QSqlDriver;

namespace morva::db {

enum class Dialect { SQLite, PostgreSQL, Other };

// A statement with its bound values, in the order of its "?" marks.
struct Sql {
    QString text;
    QVariantList binds;
};

struct Symbols {
    QString andSym, orSym, notSym;
};

// What a query runs against: the table, its fields, how names are quoted.
struct Target {
    QString table;
    std::vector<DbField> fields;
    Dialect dialect = Dialect::SQLite;
    const QSqlDriver* driver = nullptr;   // quotes names for Dialect::Other
};

// A compiled query, or the message that says why the text is not one.
struct Compiled {
    Sql sql;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// A name quoted as an identifier of the dialect. SQLite and PostgreSQL get
// standard double quotes with doubled inner quotes (the drivers' own
// escapeIdentifier leaves names with brackets or outer quotes as they are).
QString quoteName(const Target& t, const QString& name);

// "SELECT * FROM table" (with a chosen field: its records with a value).
Sql selectAll(const Target& t, const QString& field);

// Character search: LIKE patterns joined by the AND/OR symbols, each
// perhaps negated; over one field or every non-binary field ("*"). Letters
// A..Z match either case, every other character only itself, on every
// backend; "\" is an ordinary character.
Compiled charSearch(const Target& t, const QString& field, const QString& query, const Symbols& s);

// Field search: "n[op value;op value]" groups joined by the AND/OR symbols.
Compiled fieldSearch(const Target& t, const QString& query, const Symbols& s);

// The case rule's folding of a pattern: A..Z to a..z, nothing else.
QString foldAscii(const QString& s);

} // namespace morva::db
