#pragma once
#include <QString>
#include <QStringList>

namespace morva {
// What a started program's standard streams are: the terminal the workbench
// was started from, or nothing (batch mode, whose standard output is the
// run's printed lines).
enum class ChildStreams { Inherit, Discard };

// Starts an outside program with an argument list (never through a shell)
// and lets it run on its own; false with a reason when it did not start
// ("見つからない" when there is no such program). *pid, when asked for, is
// the started process.
bool startOutsideProgram(const QString& program, const QStringList& args, QString* why,
                         ChildStreams streams = ChildStreams::Inherit, qint64* pid = nullptr);
}
