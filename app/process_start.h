#pragma once
#include <QString>
#include <QStringList>

namespace morva {
// Starts an outside program with an argument list (never through a shell)
// and lets it run on its own; false with a reason when it did not start.
bool startOutsideProgram(const QString& program, const QStringList& args, QString* why);
}
