#pragma once
// A runner that also keeps the procedure name of the last report (the
// report empties ErrProc before it shows the window) and its message line.
#include "support/runner.h"

#include <string>

namespace morva::test {

struct ProcHost : HeadlessHost {
    const Workbench* wb = nullptr;
    bool startOk = true;   // false: outside programs fail to start
    bool startProgram(const QString& p, const QStringList& a, WindowMode m, QString* why) override {
        HeadlessHost::startProgram(p, a, m, why);
        if (!startOk && why) *why = QStringLiteral("no such program");
        return startOk;
    }
};

struct RecRunner {
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
    ProcHost host;
    Interp in{*wb, host};
    QStringList printed;

    RecRunner() {
        host.wb = wb.get();
        wb->pic.onPrintLine = [this](const QString& l) { printed << l; };
    }
    RecordState& rc() { return wb->rc; }

    void run(const QString& program, bool resumeHalts = true) {
        printed.clear();
        host.edit(program);
        host.clearTfxChanged();
        in.KepStVB_Click();
        while (resumeHalts && wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0)
            in.KepStVB_Click();
    }
    void run(const char* utf8, bool resumeHalts = true) { run(QString::fromUtf8(utf8), resumeHalts); }

    // Halts on a "," in front of the text, so scanners can be called
    // directly on a captured program; PgPt stays on the ",".
    void capture(const QString& text) {
        run(QStringLiteral(",") + text, false);
        wb->PgPt = 1;
    }

    bool failed() const { return wb->ErrStop == 10000; }
    // The message line of the last report, without its leading blank.
    std::string report() const {
        const QString r = wb->TxtM[0];
        const qsizetype e = r.indexOf(QStringLiteral("\r\n"));
        return (e < 0 ? r : r.left(e)).mid(1).toStdString();
    }
    std::string lbl(LabelId id) const { return wb->lbl[id].toStdString(); }
    std::string J(int k) const { return wb->rc.JMmry[size_t(k)].toStdString(); }
    double X() const { return wb->TmpReg[0]; }
    double Y() const { return wb->TmpReg[1]; }
    int32_t IntX() const { return wb->IntReg[0]; }
};

inline QString q(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace morva::test
