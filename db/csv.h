#pragma once
// CSV and plain data texts as the database window reads and writes them:
// CP932, a header row of field names, fields in double quotes where they hold
// commas, quotes or line breaks, lines ending in CR LF (LF alone is read too).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace morva::db {

struct CsvTable {
    QStringList header;
    std::vector<QStringList> rows;   // each as long as the header
};

// False with the reason (bad CP932, an unclosed quote) when `bytes` are not
// such a text.
bool parseCsv(const QByteArray& bytes, CsvTable& out, QString* why);
// The file bytes; false with the reason when a text has a character CP932
// cannot write.
bool formatCsv(const CsvTable& t, QByteArray& out, QString* why);

// The column commands: add an empty column first or last; delete the first
// or last column when no record has data in it. False with the reason.
enum class CsvColumn { AddFirst, AddLast, DeleteFirst, DeleteLast };
bool changeColumns(CsvTable& t, CsvColumn what, QString* why);

} // namespace morva::db
