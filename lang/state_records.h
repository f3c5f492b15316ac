#pragma once
// Memory J, the text-argument scanner, the data box and what the control
// commands keep. The window's visibility, its closing and keystrokes go
// through the hooks at the end (unset: the host's nearest means).
#include "lang/host.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace morva {

struct RecordState {
    // Memory J: cells 0..22001, 0..22000 addressable.
    std::vector<QString> JMmry = std::vector<QString>(22002);
    // Memory A: command lines of outside programs, cells 0..1000 addressable.
    std::vector<QString> AMmry = std::vector<QString>(1002);

    // --- text-argument scanner and field readers ---
    QString ArgText;
    QString ScanStop;          // the stop character; empty at the end of the text
    int16_t ScanEnd = 0;
    QString WorkText;
    int32_t WorkPos = 0;

    // --- data text box BxTxD: whole data text = DtTxBox + DtTxRest ---
    QString DtTxBox, DtTxRest, DtTxName;

    // --- control commands ---
    QString CntrlSX;           // the command text after "%"
    bool AppEnd = false;       // "%E": the application is to end
    int64_t V0Until = 0;       // ms clock at which the hidden window returns
    std::shared_ptr<QTimer> Timer5;

    // Hides or shows the main window ("%V0", "%V1").
    std::function<void(bool visible)> setMainVisible;
    // Closes the main window, which ends the application ("%E").
    std::function<void()> closeMain;
    // Sends keystrokes in the key-text syntax; false with a reason.
    std::function<bool(const QString& keys, QString* why)> sendKeys;
};

} // namespace morva
