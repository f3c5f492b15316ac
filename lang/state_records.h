#pragma once
// Memory J, the text-argument scanner, the data box and what the control
// commands keep.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace morva {

// The print format of the memory-data print, parsed from the setting MDtRc.
struct MDtFormat {
    QString label = QStringLiteral("MN");     // 0, N, MN, MN=
    QString value = QStringLiteral("0");      // 0, C, CC, D, DC, DCC, T, TC, TCC
    int32_t lineLen = 80;                      // 10..1000
    int32_t itemWidth = 0;                     // 0: chosen by the command
    QString align = QStringLiteral("RS");     // LZ, LS, RS
    QString lineMode = QStringLiteral("L");   // L, +, *, #, +L, *L, #L
    int32_t firstLen = 0;
    QString dest = QStringLiteral("Z");       // 0, Z, P, M, M+, T, T+, F, MF, TF
};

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

    MDtFormat mdt;

    // --- control commands ---
    QString CntrlSX;           // the command text after "%"
    bool AppEnd = false;       // "%E": the application is to end
    int64_t V0Until = 0;       // ms clock at which the hidden window returns
    QString MdFlName;          // the selected media file ("%J**", "%*S")
};

} // namespace morva
