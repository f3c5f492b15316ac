/*
 * Runs an external program to its end and hands back its standard output only when it exited
 * normally with code 0.
 */
#include "base/host.h"

#include <QProcess>

namespace morva {

bool Host::runTool(const QString& program, const QStringList& args, QByteArray* out, QString* why) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    // A tool that reads its input gets end of file at once instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(10000)) {
        if (why) *why = program + QStringLiteral(" を起動できない: ") + p.errorString();
        return false;
    }
    QByteArray bytes;
    // Read as it comes: a large table must not fill the pipe and stall.
    while (!p.waitForFinished(100)) {
        bytes += p.readAllStandardOutput();
        // waitForFinished also returns false for a process that has already ended, so without this
        // test the loop would not stop.
        if (p.state() == QProcess::NotRunning) break;
        yield();
    }
    bytes += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (why)
            *why = program + QStringLiteral(" が失敗した: ") +
                   QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (out) *out = bytes;
    return true;
}

} // namespace morva
