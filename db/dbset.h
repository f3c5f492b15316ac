#pragma once
// The settings line DBSet: nine fields, each applied as soon as it is read.
#include "base/core.h"

namespace morva::db {

// Reads `line` into the database state field by field; a bad field is
// reported (kind "ErMsg", procedure `proc`) and the fields after it keep
// their values. False after a report.
bool DBSetTr(Core& in, const QString& line, const QString& proc = QStringLiteral("DBSetTr"));

} // namespace morva::db
