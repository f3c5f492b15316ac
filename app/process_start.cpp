/*
 * Rules out the usual launch failures first, then starts the program detached, so that the caller
 * gets a specific reason instead of a bare refusal.
 */
#include "app/process_start.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace morva {

bool startOutsideProgram(const QString& program, const QStringList& args, QString* why,
                         ChildStreams streams, qint64* pid) {
    auto fail = [why](const char* reason) {
        if (why) *why = QString::fromUtf8(reason);
        return false;
    };
    if (program.isEmpty()) return fail("プログラム名がない");
    // A detached start only says whether it worked: find the usual reasons first.
    if (program.contains(QChar('/'))) {
        const QFileInfo fi(program);
        if (!fi.exists()) return fail("見つからない");
        // A directory can carry the execute bit too, hence the separate isFile() test.
        if (!fi.isFile() || !fi.isExecutable()) return fail("実行できない");
    } else if (QStandardPaths::findExecutable(program).isEmpty()) {
        return fail("見つからない");
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    // Set on the object itself, since the member startDetached() honours its redirections; Inherit
    // sets none and the child keeps this process's streams.
    if (streams == ChildStreams::Discard) {
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
    }
    if (!p.startDetached(pid)) return fail("起動できない");
    return true;
}

} // namespace morva
