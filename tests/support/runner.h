#pragma once
// Runs program texts through the real interpreter on the headless host and
// keeps what a user would see: printed lines, labels, registers.
#include "lang/headless_host.h"
#include "lang/interp.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace morva::test {

template <class HostT>
struct BasicRunner {
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
    HostT host;
    Interp in{*wb, host};
    QStringList printed;   // every text line printed into the picture box

    BasicRunner() {
        host.onPrintLine = [this](const QString& l) { printed << l; };
    }

    // F11 on the given text; a halt is resumed at once, as batch mode does.
    // Returns what was printed during this run.
    QStringList run(const QString& program, bool resumeHalts = true) {
        printed.clear();
        host.edit(program);
        host.clearTfxChanged();
        in.KepStVB_Click();
        while (resumeHalts && wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0)
            in.KepStVB_Click();
        return printed;
    }
    QStringList run(const char* utf8, bool resumeHalts = true) {
        return run(QString::fromUtf8(utf8), resumeHalts);
    }

    // Printed text joined by "\n", convenient for EXPECT_EQ.
    std::string out() const { return printed.join(QChar('\n')).toStdString(); }
    std::string lbl(LabelId id) const { return wb->lbl[id].toStdString(); }
    double X() const { return wb->TmpReg[0]; }
    double Y() const { return wb->TmpReg[1]; }
    int32_t IntX() const { return wb->IntReg[0]; }
    bool failed() const { return wb->ErrStop == 10000; }
    // The procedure named by the last report.
    std::string proc() const { return wb->ErrProcRpt.toStdString(); }
};

using Runner = BasicRunner<HeadlessHost>;

// A run that hands back its printed text.
struct ProcRunner : Runner {
    std::string run(const char* program) {
        Runner::run(program);
        return out();
    }
};

// A program whose run ends in a report, and the report's two lines.
struct ReportCase {
    const char* program;
    const char* first;
    const char* second;
};

inline std::string line(const QStringList& l, int i) {
    return i < l.size() ? l[i].toStdString() : "<none>";
}

inline void expectReports(const std::vector<ReportCase>& cases) {
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.program);
        Runner r;
        const QStringList out = r.run(c.program);
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(line(out, 0), c.first);
        EXPECT_EQ(line(out, 1), c.second);
    }
}

} // namespace morva::test
