#pragma once
// What the database tests read back: the records of the current display
// query as the data box shows them, or "<message>" when it failed.
#include "db/database.h"

#include <QSqlQuery>
#include <QString>
#include <optional>

namespace morva::test {

template <class R>
QString shownRecords(R& r) {
    QSqlQuery q;
    const std::optional<db::Sql> s = db::displaySql(r.in);
    if (!s || !db::openRecordSet(r.in, *s, false, q)) return QStringLiteral("<") + r.wb->LastMsg + QChar('>');
    QString t;
    db::recordText(r.in, q, t);
    return t;
}

} // namespace morva::test
