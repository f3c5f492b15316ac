#pragma once
// Runs programs as F12 does, with the engine library built beside the program.
#include "support/runner.h"

#include <QDir>
#include <QFileInfo>

namespace morva::test {

inline QString kepPath() {
    return QFileInfo(QStringLiteral(MORVA_BIN)).dir().absoluteFilePath(QStringLiteral("libkep.so"));
}

struct EngineRunner : Runner {
    EngineRunner() { wb->en.kepPath = kepPath(); }
    // F12 on the given text; a halt is resumed at once unless told otherwise.
    QStringList f12(const QString& program, bool resumeHalts = true) {
        printed.clear();
        host.edit(program);
        host.clearTfxChanged();
        in.KepStDll_Click();
        while (resumeHalts && wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0)
            in.KepStDll_Click();
        return printed;
    }
};

} // namespace morva::test
