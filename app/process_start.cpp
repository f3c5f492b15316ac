#include "app/process_start.h"

#include <QProcess>

namespace morva {

bool startOutsideProgram(const QString& program, const QStringList& args, QString* why) {
    if (program.isEmpty()) {
        if (why) *why = QStringLiteral("プログラム名がない");
        return false;
    }
    if (!QProcess::startDetached(program, args)) {
        if (why) *why = QStringLiteral("起動できない");
        return false;
    }
    return true;
}

} // namespace morva
