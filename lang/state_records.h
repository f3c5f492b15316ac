#pragma once
// Memory J, the text-argument scanner, the data box and what the control
// commands keep.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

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
};

} // namespace morva
