#pragma once
// A runner for the record and control commands: outside programs that can
// be made to fail, memory J and the report's message line.
#include "support/runner.h"

#include <string>

namespace morva::test {

struct ProcHost : HeadlessHost {
    bool startOk = true;   // false: outside programs fail to start
    bool startProgram(const QString& p, const QStringList& a, WindowMode m, QString* why) override {
        HeadlessHost::startProgram(p, a, m, why);
        if (!startOk && why) *why = QStringLiteral("no such program");
        return startOk;
    }
    bool sessionOk = true;   // false: session requests are refused
    bool sessionAllowed(const QString&, QString* why) override {
        if (!sessionOk && why) *why = QStringLiteral("refused here");
        return sessionOk;
    }
};

struct RecRunner : BasicRunner<ProcHost> {
    RecordState& rc() { return wb->rc; }

    // Halts on a "," in front of the text, so scanners can be called
    // directly on a captured program; PgPt stays on the ",".
    void capture(const QString& text) {
        run(QStringLiteral(",") + text, false);
        wb->PgPt = 1;
    }

    // The message line of the last report, without its leading blank.
    std::string report() const {
        const QString r = wb->TxtM[0];
        const qsizetype e = r.indexOf(QStringLiteral("\r\n"));
        return (e < 0 ? r : r.left(e)).mid(1).toStdString();
    }
    std::string J(int k) const { return wb->rc.JMmry[size_t(k)].toStdString(); }
};

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace morva::test
